#include "core/services/subtitle_service.h"

namespace ferrolyn {

SubtitleService& SubtitleService::instance()
{
    static SubtitleService service;
    return service;
}

void SubtitleService::applyTo(SubtitlePlayer& player, const QString& captionUrl, const QString& title) const
{
    try {
        if (!captionUrl.isEmpty())
            player.setSubtitleTrack(captionUrl, title);
        else
            player.disableSubtitles();
    } catch (...) {
        // The player's own failure leaves the video playing without captions.
    }
}

} // namespace ferrolyn
