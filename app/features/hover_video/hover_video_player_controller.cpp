/*
 * Turns the inputs into player calls and a cue list. setInputs drops repeats and hands over to
 * openVideo, which starts the video and passes this object to SubtitleService as the player to
 * caption. Setting or disabling a track raises m_captionGeneration and empties the cues, and a
 * download that finishes late compares its own number with that counter before it may fill them.
 */
#include "features/hover_video/hover_video_player_controller.h"

#include "core/async/async.h"
#include "core/logging/logging.h"
#include "core/network/http_client.h"
#include "features/video_library/video_library_media.h"

namespace ferrolyn {

HoverVideoPlayerController::HoverVideoPlayerController(HoverVideoMedia& media, HoverVideoCaptionFetcher fetch,
                                                       QObject* parent)
    : QObject(parent), m_media(media), m_fetch(std::move(fetch))
{
}

void HoverVideoPlayerController::setInputs(const QString& videoId, const QString& videoUrl,
                                           const std::optional<QString>& captionUrl)
{
    // Without m_hasInputs, a first call with empty values would match the empty members and be
    // taken for a repeat.
    if (m_hasInputs && videoId == m_videoId && videoUrl == m_videoUrl && captionUrl == m_captionUrl)
        return;
    m_hasInputs = true;
    m_videoId = videoId;
    m_videoUrl = videoUrl;
    m_captionUrl = captionUrl;
    openVideo();
}

void HoverVideoPlayerController::openVideo()
{
    ++m_generation;
    if (m_videoUrl.isEmpty())
        return;
    m_media.stop();
    if (!isAllowedVideoLibraryMediaUrl(m_videoUrl)) {
        // Only https (or http on this machine) reaches the media player: a file: or other
        // scheme from the server would open local files or other handlers.
        qCWarning(lcApp).noquote() << "[HoverVideo] refused a video address that is not https";
        disableSubtitles();
        return;
    }
    m_media.play(m_videoUrl);
    SubtitleService::instance().applyTo(*this, m_captionUrl.value_or(QString()), QStringLiteral("English"));
}

void HoverVideoPlayerController::setSubtitleTrack(const QString& url, const QString& title)
{
    const int generation = ++m_captionGeneration;
    m_trackTitle = title;
    // The old cues go before the new address is checked or fetched, so a refused or failed track
    // shows none rather than those of the track before.
    if (!m_cues.empty()) {
        m_cues.clear();
        Q_EMIT captionsChanged();
    }
    if (!m_fetch)
        return;
    if (!isAllowedVideoLibraryMediaUrl(url)) {
        qCWarning(lcApp).noquote() << "[HoverVideo] refused a caption address that is not https";
        return;
    }
    // The controller can be destroyed while the download runs, so the coroutine holds a guarded
    // pointer and its own copy of the fetcher.
    const QPointer<HoverVideoPlayerController> self(this);
    auto fetch = m_fetch;
    launch(QStringLiteral("hover video captions"), [self, generation, fetch, url]() -> QCoro::Task<void> {
        QByteArray data;
        try {
            data = co_await fetch(url);
        } catch (...) {
            // The video plays without captions.
            qCWarning(lcApp).noquote() << "[HoverVideo] captions not loaded: "
                                              + describeException(std::current_exception());
            co_return;
        }
        // If track 1 is still loading when track 2 is set, the counter reads 2 and the bytes of
        // track 1 are dropped.
        if (!self || self->m_captionGeneration != generation)
            co_return;
        self->m_cues = parseWebVtt(data);
        Q_EMIT self->captionsChanged();
    });
}

void HoverVideoPlayerController::disableSubtitles()
{
    // Raising the counter also discards a download still under way, which would otherwise bring
    // captions back.
    ++m_captionGeneration;
    m_trackTitle.clear();
    if (!m_cues.empty()) {
        m_cues.clear();
        Q_EMIT captionsChanged();
    }
}

const Provider<HoverVideoCaptionFetcher> hoverVideoCaptionFetcherProvider("hoverVideoCaptionFetcher", [](Ref&) {
    return std::make_shared<HoverVideoCaptionFetcher>([](QString url) -> QCoro::Task<QByteArray> {
        HttpClient client;
        RequestOptions options;
        options.responseType = ResponseType::Bytes;
        const HttpResponse reply = co_await client.get(url, options);
        co_return reply.raw;
    });
});

} // namespace ferrolyn
