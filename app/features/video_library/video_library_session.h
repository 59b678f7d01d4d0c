#pragma once

// The user's browsing session of the library screens: search, selection,
// a deep link waiting for the library, picture-in-picture, the player's start
// position, counts the user caused, the watch-list busy flag, the share target
// and full screen. It never reads the library: operations get the panel.

#include "features/video_library/video_library_rules.h"

namespace ferrolyn {

class VideoLibrarySessionNotifier : public Notifier<VideoLibrarySession> {
public:
    void reset() { setState({}); }
    // A none argument leaves that field; the seek time goes back to zero.
    void selectVideo(const std::optional<QString>& section, const std::optional<VideoItem>& video);
    void selectSection(const QString& section, const VideoPanel& panel);
    void setSearchText(const QString& text);
    // Nothing for a video without a share link.
    void openShare(const VideoItem& video);
    void closeShare();
    void openPip(std::int64_t positionMs);
    void closePip(std::int64_t positionMs);
    void setPipVisible(bool visible);
    void setVideoFullscreen(bool fullscreen);
    void setWatchlistUpdating(bool updating);
    void setInteractedViewCount(const QString& videoKey, std::int64_t count);
    // "/video-library/<id>": the whole session starts anew around a placeholder.
    void setPendingDeepLink(const QString& videoId);
    void resolvePendingDeepLinkIfNeeded(const VideoPanel& panel);
    void ensureDefaultSelection(const VideoPanel& panel);
    void refreshSelectedVideoFromPanel(const VideoPanel& panel);

private:
    void seedCount(VideoLibrarySession& session, const std::optional<VideoItem>& video) const;
};

VideoItem videoLibraryDeepLinkPlaceholder(const QString& videoId);

extern const Provider<VideoLibrarySessionNotifier> videoLibrarySessionProvider;

} // namespace ferrolyn
