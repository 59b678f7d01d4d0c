#pragma once

// The admin preview of an unsaved video: the loaded library with the draft
// merged in, the fixed data holder that serves it, the navigator through which
// the phone-sized views open a video inside the preview, and the API that the
// preview's views talk to, which sends nothing.

#include "features/video_library/video_library_data.h"

#include <QUrl>

#include <functional>

namespace ferrolyn {

// What the merge needs of the admin form's draft.
struct VideoLibraryPreviewSource {
    std::optional<QString> videoId;    // none for a new video
    QStringList sectionKeys;           // tag keys the draft is filed under
    bool showInLibrary = true;
    // The draft as a video of `section`, with the view count to show (none: the draft's own).
    std::function<VideoItem(const QString& section, std::optional<std::int64_t> viewCount)> toVideoItem;
    // The chosen video file on this machine, before it is uploaded; none for a stored video.
    std::optional<QString> localVideoFile;
};

// A copy of `library` in which the draft replaces its own rows, is filed in
// its visible sections by sequence, and only visible sections and videos stay.
VideoLibraryData buildVideoLibraryPreview(const VideoLibraryData& library, const VideoLibraryPreviewSource& draft);

// How the library views open and close a video's page inside the preview.
class VideoLibraryPreviewNavigator {
public:
    virtual ~VideoLibraryPreviewNavigator() = default;
    virtual void openDetail(const QString& videoKey) = 0;
    virtual void closeDetail() = 0;
};

struct VideoLibraryPreviewNavigatorHandle {
    VideoLibraryPreviewNavigator* navigator = nullptr;
};
// None outside the admin preview.
extern const Provider<VideoLibraryPreviewNavigatorHandle> videoLibraryPreviewNavigatorProvider;

// Files on this machine that the players inside the preview may open: the
// chosen video of the admin's draft. Empty outside the preview, so a local
// path or file: address from the server is still refused there.
struct VideoLibraryPreviewLocalMedia {
    QStringList files;
};
extern const Provider<VideoLibraryPreviewLocalMedia> videoLibraryPreviewLocalMediaProvider;

// `address` (an absolute path or a file: URL) as the local file to play when
// it names one of `media.files`; none otherwise.
std::optional<QUrl> videoLibraryPreviewLocalFile(const VideoLibraryPreviewLocalMedia& media, const QString& address);

// A draft's playable source as a local file: an absolute path or a file: URL.
std::optional<QString> videoLibraryLocalFileOf(const std::optional<QString>& source);

inline VideoLibraryPreviewNavigator* videoLibraryPreviewNavigatorOf(ProviderContainer& container)
{
    return container.read(videoLibraryPreviewNavigatorProvider).navigator;
}

// Thrown by the preview's API: nothing leaves the preview.
class VideoLibraryPreviewOnlyError : public std::runtime_error {
public:
    VideoLibraryPreviewOnlyError() : std::runtime_error("Nothing is shared or saved from the preview.") {}
};

// Reads nothing and sends nothing; every write throws VideoLibraryPreviewOnlyError.
class VideoLibraryPreviewApi : public VideoLibraryApi {
public:
    QCoro::Task<std::vector<VideoLibraryTag>> fetchTags() override;
    QCoro::Task<VideoPanel> fetchVideosByTags(QStringList sectionKeys) override;
    QCoro::Task<void> saveViewCount(QString userId, QString videoKey) override;
    QCoro::Task<void> updateWatchlist(bool member, QString videoKey) override;
    QCoro::Task<void> saveShareVideoAnalytics(QString channel, QString videoKey,
                                              std::optional<QString> receiver) override;
};

// The library holder of the preview: the merged library as loaded data.
class PreviewVideoLibraryDataNotifier : public VideoLibraryDataNotifier {
public:
    PreviewVideoLibraryDataNotifier(ProviderContainer& container, VideoLibraryData library)
        : VideoLibraryDataNotifier(container, std::move(library), std::make_shared<VideoLibraryPreviewApi>())
    {
    }
};

} // namespace ferrolyn
