#pragma once

// Switches the caption track of a video player.

#include <QString>

namespace ferrolyn {

// What a video player offers for captions.
class SubtitlePlayer {
public:
    virtual ~SubtitlePlayer() = default;
    virtual void setSubtitleTrack(const QString& url, const QString& title) = 0;
    virtual void disableSubtitles() = 0;
};

class SubtitleService {
public:
    static SubtitleService& instance();

    // A caption track loaded from `captionUrl` titled `title`; subtitles off
    // when the URL is empty. A failure of the player is ignored.
    void applyTo(SubtitlePlayer& player, const QString& captionUrl, const QString& title) const;
};

} // namespace ferrolyn
