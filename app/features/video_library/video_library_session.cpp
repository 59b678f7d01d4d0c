/*
 * Holds what the user is doing in the library: the selection, search text, share target,
 * picture-in-picture state, view counts and a pending deep link. Each change copies the state,
 * edits the copy and publishes it with one setState, so related fields change together. The panel
 * is not stored here but passed in, and the selection is matched against it through the panel
 * rules. A deep link starts as a placeholder video and is exchanged for a real row when a panel
 * arrives.
 */
#include "features/video_library/video_library_session.h"

namespace ferrolyn {

VideoItem videoLibraryDeepLinkPlaceholder(const QString& videoId)
{
    VideoItem v;
    v.id = videoId;
    v.videoId = videoId;
    return v;
}

// Records the count a video had when first selected; later selections do not overwrite it, so a
// count stored by setInteractedViewCount survives. Works on the caller's copy and leaves
// publishing to the caller.
void VideoLibrarySessionNotifier::seedCount(VideoLibrarySession& session, const std::optional<VideoItem>& video) const
{
    if (!video || video->key().isEmpty() || session.interactedViewCounts.contains(video->key()))
        return;
    session.interactedViewCounts.insert(video->key(), video->viewCount);
}

// An absent argument leaves that part of the selection as it was. The seek position goes back to
// zero so that the previous video's position is not applied to this one.
void VideoLibrarySessionNotifier::selectVideo(const std::optional<QString>& section, const std::optional<VideoItem>& video)
{
    VideoLibrarySession next = state();
    if (section)
        next.selectedSection = section;
    if (video)
        next.selectedVideo = video;
    next.seekTimeMs = 0;
    seedCount(next, video);
    setState(std::move(next));
}

// Unlike selectVideo, this overwrites the selected video even with none, so an unknown section or
// one without visible videos ends up with no selection.
void VideoLibrarySessionNotifier::selectSection(const QString& section, const VideoPanel& panel)
{
    VideoLibrarySession next = state();
    const auto* list = findPanelSection(panel, section);
    const auto first = firstVisibleVideoInSection(section, list ? list->videos : std::vector<VideoItem>{});
    next.selectedSection = section;
    next.selectedVideo = first;
    next.watchlistUpdating = false;
    seedCount(next, first);
    setState(std::move(next));
}

void VideoLibrarySessionNotifier::setSearchText(const QString& text)
{
    VideoLibrarySession next = state();
    next.searchText = text;
    setState(std::move(next));
}

// A video with a blank share link changes nothing, so an open share target always has a link.
void VideoLibrarySessionNotifier::openShare(const VideoItem& video)
{
    const QString link = video.shareVideoUrl.value_or(QString()).trimmed();
    if (link.isEmpty())
        return;
    VideoLibrarySession next = state();
    next.shareTarget = VideoLibraryShareTarget{video.key(), link};
    setState(std::move(next));
}

void VideoLibrarySessionNotifier::closeShare()
{
    VideoLibrarySession next = state();
    next.shareTarget.reset();
    setState(std::move(next));
}

void VideoLibrarySessionNotifier::openPip(std::int64_t positionMs)
{
    VideoLibrarySession next = state();
    next.showPip = true;
    next.seekTimeMs = positionMs;
    setState(std::move(next));
}

void VideoLibrarySessionNotifier::closePip(std::int64_t positionMs)
{
    VideoLibrarySession next = state();
    next.showPip = false;
    next.seekTimeMs = positionMs;
    setState(std::move(next));
}

void VideoLibrarySessionNotifier::setPipVisible(bool visible)
{
    VideoLibrarySession next = state();
    next.showPip = visible;
    setState(std::move(next));
}

void VideoLibrarySessionNotifier::setVideoFullscreen(bool fullscreen)
{
    VideoLibrarySession next = state();
    next.isVideoFullscreen = fullscreen;
    setState(std::move(next));
}

void VideoLibrarySessionNotifier::setWatchlistUpdating(bool updating)
{
    VideoLibrarySession next = state();
    next.watchlistUpdating = updating;
    setState(std::move(next));
}

void VideoLibrarySessionNotifier::setInteractedViewCount(const QString& videoKey, std::int64_t count)
{
    if (videoKey.isEmpty())
        return;
    VideoLibrarySession next = state();
    next.interactedViewCounts.insert(videoKey, count);
    setState(std::move(next));
}

// Starts from a fresh session and not from a copy, which drops the earlier selection, search,
// share target and counts. With no section selected, the link can resolve in any section.
void VideoLibrarySessionNotifier::setPendingDeepLink(const QString& videoId)
{
    const QString id = videoId.trimmed();
    if (id.isEmpty())
        return;
    VideoLibrarySession next;
    next.selectedVideo = videoLibraryDeepLinkPlaceholder(id);
    next.pendingDeepLink = id;
    setState(std::move(next));
}

void VideoLibrarySessionNotifier::resolvePendingDeepLinkIfNeeded(const VideoPanel& panel)
{
    if (!state().pendingDeepLink)
        return;
    const VideoItem video = state().selectedVideo.value_or(videoLibraryDeepLinkPlaceholder(*state().pendingDeepLink));
    const auto found = resolveVideoUnderTag(panel, state().selectedSection, video);
    // The link is cleared whether or not the video was found, so it gets one attempt. This happens
    // before selectVideo, which copies the state and would otherwise carry the link along.
    VideoLibrarySession cleared = state();
    cleared.pendingDeepLink.reset();
    setState(std::move(cleared));
    if (found)
        selectVideo(found->section, found->video);
}

// Keeps the selection if its section still shows the video; otherwise selects the panel's first
// visible one. That also replaces a placeholder whose link found nothing. A panel without visible
// videos leaves the selection alone.
void VideoLibrarySessionNotifier::ensureDefaultSelection(const VideoPanel& panel)
{
    if (state().pendingDeepLink)
        resolvePendingDeepLinkIfNeeded(panel);
    // Read after the link is resolved, so the check below sees the selection that it produced.
    const auto& s = state();
    if (s.selectedVideo && s.selectedSection) {
        if (const auto* list = findPanelSection(panel, *s.selectedSection)) {
            const QString& key = s.selectedVideo->key();
            for (const auto& v : list->videos) {
                if (v.key() == key && v.isVisible())
                    return;
            }
        }
    }
    if (const auto first = firstVisibleVideoLibrarySelection(panel))
        selectVideo(first->section, first->video);
}

// Brings the selected video up to date with a changed panel, moving to another section if the
// video is now visible only there.
void VideoLibrarySessionNotifier::refreshSelectedVideoFromPanel(const VideoPanel& panel)
{
    const auto& s = state();
    if (!s.selectedVideo)
        return;
    if (s.pendingDeepLink) {
        resolvePendingDeepLinkIfNeeded(panel);
        return;
    }
    const auto found = resolveVideoUnderTag(panel, s.selectedSection, *s.selectedVideo);
    if (!found) {
        // When the video is gone, the replacement comes from the same section only. If that
        // section has nothing visible, the old selection stays.
        if (s.selectedSection) {
            const auto* list = findPanelSection(panel, *s.selectedSection);
            if (list && !list->videos.empty()) {
                if (auto first = firstVisibleVideoInSection(*s.selectedSection, list->videos))
                    selectVideo(s.selectedSection, first);
            }
        }
        return;
    }
    // Nothing differs, so no state is published.
    if (s.selectedSection == found->section && *s.selectedVideo == found->video)
        return;
    // Edits the state directly instead of calling selectVideo, which would reset the seek position
    // although the video is still the same.
    VideoLibrarySession next = s;
    next.selectedSection = found->section;
    next.selectedVideo = found->video;
    setState(std::move(next));
}

const Provider<VideoLibrarySessionNotifier> videoLibrarySessionProvider(
    "videoLibrarySession", [](Ref&) { return std::make_shared<VideoLibrarySessionNotifier>(); });

} // namespace ferrolyn
