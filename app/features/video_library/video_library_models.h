#pragma once

// The video library's values: one video with its thumbnail slots, a section
// (tag), the loaded library (sections and the panel: section key -> videos),
// the browsing session, the share target and the media-CDN flag. All are
// plain values compared by their fields; every change makes a new value.

#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ferrolyn {

// A backend row or payload had a value of the wrong kind.
class VideoLibraryFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline const QString kVideoLibraryWatchListKey = QStringLiteral("watchList");

struct VideoThumbnailMap {
    std::optional<QString> introMobile;
    std::optional<QString> introTablet;
    std::optional<QString> introDesktop;
    std::optional<QString> thumbnailApp;
    std::optional<QString> thumbnailSafe;
    std::optional<QString> electronPlayer;
    bool operator==(const VideoThumbnailMap&) const = default;

    // Each slot optional text; a present value that is not text throws VideoLibraryFormatError.
    static VideoThumbnailMap fromJson(const Json& object);
};

struct VideoItem {
    QString id;
    QString videoId;
    QString title;
    std::optional<QString> caption;
    std::optional<QString> description;
    std::optional<QString> videoS3Url;
    std::optional<VideoThumbnailMap> thumbnailS3UrlMap;
    std::optional<QString> thumbnailS3Url;
    std::optional<QString> subtitleS3Url;
    std::optional<QString> shareVideoUrl;
    std::int64_t showOnUi = 0;
    std::int64_t isActive = 0;
    std::optional<QString> sequence;
    std::optional<QString> createdDate;
    Json duration;      // null when absent
    std::int64_t viewCount = 0;
    std::int64_t isLargeFile = 0;
    Json isInWatchList; // null when absent; only `true` means membership
    std::optional<QString> tags;
    Json internalTags;  // null when absent
    // The console row's save count (sent back so a stale save is refused); none elsewhere.
    std::optional<std::int64_t> version;

    bool operator==(const VideoItem&) const = default;

    // Missing or null keys give the defaults; a present value of the wrong
    // kind throws VideoLibraryFormatError (the whole row fails).
    static VideoItem fromJson(const Json& object);

    // videoId, or id when videoId is empty.
    const QString& key() const { return videoId.isEmpty() ? id : videoId; }
    bool canShare() const { return shareVideoUrl && !shareVideoUrl->trimmed().isEmpty(); }
    bool hasRenderableMedia() const;
    bool isVisible() const { return showOnUi == 1 && isActive == 1; }
    bool inWatchListFlag() const { return isInWatchList.is_boolean() && isInWatchList.get<bool>(); }

    // Each given value replaces its field.
    struct Changes {
        std::optional<std::optional<QString>> videoS3Url;
        std::optional<std::optional<VideoThumbnailMap>> thumbnailS3UrlMap;
        std::optional<std::optional<QString>> thumbnailS3Url;
        std::optional<Json> isInWatchList;
    };
    VideoItem copyWith(const Changes& changes) const;
    VideoItem withViewCount(std::int64_t count) const
    {
        VideoItem copy = *this;
        copy.viewCount = count;
        return copy;
    }
};

struct VideoLibraryTag {
    QString id;
    QString name;
    QString displayTitle;
    QString displaySubtitle;
    QString queryParam;
    std::int64_t isActive = 0;
    std::int64_t showOnApp = 0;
    bool operator==(const VideoLibraryTag&) const = default;

    static VideoLibraryTag fromJson(const Json& object);
    bool isVisibleSection() const { return showOnApp == 1 && !queryParam.isEmpty(); }
};

// Section key -> that section's videos, in section order.
struct VideoPanelSection {
    QString key;
    std::vector<VideoItem> videos;
    bool operator==(const VideoPanelSection&) const = default;
};
using VideoPanel = std::vector<VideoPanelSection>;

const VideoPanelSection* findPanelSection(const VideoPanel& panel, const QString& key);

struct HomepageMediaFlags {
    bool useImageKit = false;
    bool operator==(const HomepageMediaFlags&) const = default;
};

struct VideoLibraryData {
    HomepageMediaFlags mediaFlags;
    std::vector<VideoLibraryTag> tags;
    VideoPanel panel;
    bool operator==(const VideoLibraryData&) const = default;
};

struct VideoLibraryShareTarget {
    QString videoId;
    QString shareUrl;
    bool operator==(const VideoLibraryShareTarget&) const = default;
};

struct VideoLibrarySession {
    QString searchText;
    std::optional<QString> selectedSection;
    std::optional<VideoItem> selectedVideo;
    std::optional<QString> pendingDeepLink;
    bool showPip = false;
    std::int64_t seekTimeMs = 0;
    QMap<QString, std::int64_t> interactedViewCounts;
    bool watchlistUpdating = false;
    std::optional<VideoLibraryShareTarget> shareTarget;
    bool isVideoFullscreen = false;
    bool operator==(const VideoLibrarySession&) const = default;
};

// The first active "USE_IMAGEKIT" entry decides; false when there is none.
HomepageMediaFlags homepageMediaFlagsFromConfigEntries(const Json& entries);

class HomepageMediaFlagsNotifier : public Notifier<HomepageMediaFlags> {
public:
    void set(HomepageMediaFlags flags) { setState(flags); }
    void reset() { setState({}); }
};

extern const Provider<HomepageMediaFlagsNotifier> homepageMediaFlagsProvider;

} // namespace ferrolyn
