#pragma once

// Pure rules over the library's panel: which videos a section shows and in
// which order, titles and number formats, and the patches that derive a new
// panel (or tag list) from one change. A patch that changes nothing returns
// its input unchanged, so the holder can skip the update by comparing.

#include "features/video_library/video_library_models.h"

#include <QHash>

namespace ferrolyn {

using VideoLibraryLabels = std::vector<std::pair<QString, QString>>;

struct VideoLibrarySelection {
    QString section;
    VideoItem video;
};

// Sequence ascending (none first), then newest first, then title by code.
int compareVideoLibraryItems(const VideoItem& a, const VideoItem& b);
// Visible videos whose title contains the trimmed search text (any case);
// the watch list keeps its order, other sections are sorted.
std::vector<VideoItem> visibleVideoLibraryItems(const QString& sectionKey, const std::vector<VideoItem>& videos,
                                                const QString& searchText = QString());
std::optional<VideoItem> firstVisibleVideoInSection(const QString& sectionKey, const std::vector<VideoItem>& videos);
std::optional<VideoLibrarySelection> firstVisibleVideoLibrarySelection(const VideoPanel& panel);
std::optional<VideoItem> findPanelVideoRow(const VideoPanel& panel, const QString& sectionKey, const QString& videoKey);
std::optional<VideoLibrarySelection> resolveVideoUnderTag(const VideoPanel& panel, const std::optional<QString>& preferred,
                                                          const VideoItem& video);
bool watchlistContainsVideo(const VideoPanel& panel, const VideoItem& video);
QStringList videoLibrarySectionPills(const VideoPanel& panel);
// Tags with a key and a non-blank name: key -> trimmed name, in tag order.
VideoLibraryLabels videoLibrarySectionLabels(const std::vector<VideoLibraryTag>& tags);
QString videoLibrarySectionTitle(const QString& sectionKey, const VideoLibraryLabels& labels);
std::int64_t videoLibraryDisplayViewCount(const VideoItem& video, const QMap<QString, std::int64_t>& interacted);
QString formatVideoViewCount(std::int64_t count);
// Seconds as m:ss or h:mm:ss; text as it is; anything else empty.
QString formatVideoDuration(const Json& value);

// Section keys of tags shown in the app, in tag order.
QStringList visibleVideoLibrarySectionKeys(const std::vector<VideoLibraryTag>& tags);

VideoPanel patchVideosOnPanel(const VideoPanel& panel, const std::vector<VideoItem>& patched, const QStringList& order);
std::vector<VideoLibraryTag> patchVideoLibraryTags(const std::vector<VideoLibraryTag>& tags,
                                                   const std::vector<VideoLibraryTag>& patch);
VideoPanel patchVideoViewCountOnPanelByTag(const VideoPanel& panel, const QString& section, const QString& videoKey,
                                           std::int64_t count);
VideoPanel patchVideoViewCountOnPanel(const VideoPanel& panel, const QString& videoKey, std::int64_t count);
VideoPanel patchIsInWatchlistOnPanel(const VideoPanel& panel, const QString& videoKey, bool member);
std::pair<std::optional<QString>, std::optional<VideoItem>>
reconcileVideoLibrarySelection(const VideoPanel& panel, const std::optional<QString>& section,
                               const std::optional<VideoItem>& video);
std::optional<VideoItem> findVideoInPanel(const VideoPanel& panel, const QString& key);
// Before the first video whose sequence is greater; appended without a sequence.
std::size_t insertIndexBySequence(const std::vector<VideoItem>& list, const VideoItem& video);
QStringList orderedVideoSectionKeys(const QStringList& present, const QStringList& added, const QStringList& order);

} // namespace ferrolyn
