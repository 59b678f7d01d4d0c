/*
 * Shows the library as it would look with a draft video in it, leaving the loaded data unchanged.
 * The builder copies the panel, swaps the stored version of the draft for the new one and filters
 * out what is hidden. The preview's API returns empty lists for reads and fails the writes, and
 * local files are opened only if they are listed for the preview.
 */
#include "features/video_library/video_library_preview.h"

#include <QDir>
#include <QSet>

namespace ferrolyn {

VideoLibraryData buildVideoLibraryPreview(const VideoLibraryData& library, const VideoLibraryPreviewSource& draft)
{
    QStringList visible;
    for (const auto& tag : library.tags)
        if (tag.isVisibleSection() && !visible.contains(tag.queryParam))
            visible << tag.queryParam;
    QSet<QString> draftSections;
    for (const QString& key : draft.sectionKeys)
        if (const QString t = key.trimmed(); !t.isEmpty())
            draftSections.insert(t);

    // Read from the loaded panel, before the stored copy is dropped below; stays empty for a draft
    // not found there.
    std::optional<std::int64_t> existingCount;
    if (draft.videoId)
        if (const auto found = findVideoInPanel(library.panel, *draft.videoId))
            existingCount = found->viewCount;

    VideoPanel start = library.panel;
    // The main loop walks existing sections only, so a visible section that the draft would be the
    // first to fill has to be added here, at the end.
    for (const QString& key : visible)
        if (draftSections.contains(key) && !findPanelSection(start, key))
            start.push_back({key, {}});

    const auto isDraft = [&](const VideoItem& v) { return draft.videoId && v.key() == *draft.videoId; };
    VideoPanel panel;
    for (const auto& section : start) {
        const bool watch = section.key == kVideoLibraryWatchListKey;
        if (!watch && !visible.contains(section.key))
            continue;
        std::vector<VideoItem> videos;
        if (watch) {
            // In the watch list the draft is replaced in place: the sections chosen for it neither
            // add nor remove it there.
            for (const auto& v : section.videos)
                videos.push_back(isDraft(v) && draft.toVideoItem ? draft.toVideoItem(section.key, existingCount) : v);
        } else {
            // The stored copy leaves every section before the draft is inserted into its chosen
            // ones. A video moved from "a" to "b" thus shows only under "b", and its old copy does
            // not affect the insert position.
            for (const auto& v : section.videos)
                if (!isDraft(v))
                    videos.push_back(v);
            if (draftSections.contains(section.key) && draft.showInLibrary && draft.toVideoItem) {
                VideoItem item = draft.toVideoItem(section.key, existingCount);
                const auto at = insertIndexBySequence(videos, item);
                videos.insert(videos.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
            }
        }
        // Runs after the insert, so a draft that is itself hidden goes too. A section left empty
        // stays in the panel.
        std::erase_if(videos, [](const VideoItem& v) { return !v.isVisible(); });
        panel.push_back({section.key, std::move(videos)});
    }
    return {library.mediaFlags, library.tags, std::move(panel)};
}

const Provider<VideoLibraryPreviewNavigatorHandle> videoLibraryPreviewNavigatorProvider(
    "videoLibraryPreviewNavigator", [](Ref&) { return std::make_shared<VideoLibraryPreviewNavigatorHandle>(); });

const Provider<VideoLibraryPreviewLocalMedia> videoLibraryPreviewLocalMediaProvider(
    "videoLibraryPreviewLocalMedia", [](Ref&) { return std::make_shared<VideoLibraryPreviewLocalMedia>(); });

std::optional<QString> videoLibraryLocalFileOf(const std::optional<QString>& source)
{
    if (!source || source->trimmed().isEmpty())
        return std::nullopt;
    const QString text = source->trimmed();
    const QUrl url(text);
    if (url.isLocalFile())
        return QDir::cleanPath(url.toLocalFile());
    if (!text.contains(QStringLiteral("://")) && QDir::isAbsolutePath(text))
        return QDir::cleanPath(text);
    return std::nullopt;
}

std::optional<QUrl> videoLibraryPreviewLocalFile(const VideoLibraryPreviewLocalMedia& media, const QString& address)
{
    const std::optional<QString> file = videoLibraryLocalFileOf(address);
    if (!file)
        return std::nullopt;
    // Both sides are compared as cleaned paths, so "/a/x/../b.png" matches a listed "/a/b.png".
    for (const QString& allowed : media.files)
        if (QDir::cleanPath(allowed) == *file)
            return QUrl::fromLocalFile(*file);
    return std::nullopt;
}

QCoro::Task<std::vector<VideoLibraryTag>> VideoLibraryPreviewApi::fetchTags()
{
    co_return std::vector<VideoLibraryTag>{};
}

QCoro::Task<VideoPanel> VideoLibraryPreviewApi::fetchVideosByTags(QStringList)
{
    co_return VideoPanel{};
}

QCoro::Task<void> VideoLibraryPreviewApi::saveViewCount(QString, QString)
{
    throw VideoLibraryPreviewOnlyError();
    // Never reached, but it makes the function a coroutine: the error is then kept in the task and
    // raised when that is awaited, not at the call itself.
    co_return;
}

QCoro::Task<void> VideoLibraryPreviewApi::updateWatchlist(bool, QString)
{
    throw VideoLibraryPreviewOnlyError();
    co_return;
}

QCoro::Task<void> VideoLibraryPreviewApi::saveShareVideoAnalytics(QString, QString, std::optional<QString>)
{
    throw VideoLibraryPreviewOnlyError();
    co_return;
}

} // namespace ferrolyn
