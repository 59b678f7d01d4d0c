/*
 * Feeds the phone page's video requests into a VideoLibraryPlayer. VideoLibraryMobilePlayer::show
 * passes a request to the handle it reads from the container; the handle debounces it, calls the
 * surface's stop, waits out the grace time and calls open, and both callbacks end in setInputs on
 * the player. openVideo and dispose raise m_generation, and a delayed step that holds an older
 * number gives up. The widget attaches its surface when built and clears it when destroyed.
 */
#include "ui/desktop/video_library/mobile_video_player.h"

#include "core/logging/logging.h"
#include "ui/desktop/video_library/video_library_player.h"

#include <QResizeEvent>

namespace ferrolyn {

namespace mobile_video_player_detail {

// Shortens an address for the debug log to its last path piece without the query:
// media/clip.mp4?x=1 becomes clip.mp4.
QString shortUrl(const std::optional<QString>& url)
{
    if (!url || url->isEmpty())
        return QStringLiteral("<empty>");
    QString tail = url->section(QLatin1Char('/'), -1);
    return tail.section(QLatin1Char('?'), 0, 0);
}

} // namespace mobile_video_player_detail

VideoLibraryMobilePlayerHandle::~VideoLibraryMobilePlayerHandle()
{
    dispose();
}

QCoro::Task<void> VideoLibraryMobilePlayerHandle::openVideo(VideoLibraryMobileOpenRequest request)
{
    if (m_debounce) {
        m_debounce->stop();
        m_debounce->deleteLater();
    }
    m_debounce = nullptr;
    // A replaced caller ends normally, not with an error. m_latest is emptied first, so code that
    // runs on completion sees no pending request.
    if (auto previous = std::exchange(m_latest, nullptr))
        previous->complete();
    // With A asked at 0 ms and B at 200 ms, A's caller ends at 200, B's stop comes at 500 and its
    // open at 620.
    const int generation = ++m_generation;
    auto completion = std::make_shared<Completer<void>>();
    m_latest = completion;
#ifndef NDEBUG
    qCDebug(lcApp).noquote() << "openVideo requested: gen=" + QString::number(generation) + " url=" +
                                    mobile_video_player_detail::shortUrl(request.mediaUrl);
#endif
    if (m_disposed) {
        m_latest.reset();
        completion->complete();
    } else {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(kDebounceMs);
        connect(timer, &QTimer::timeout, this, [this, timer, request, generation] {
            timer->deleteLater();
            if (m_debounce == timer)
                m_debounce = nullptr;
            performOpen(request, generation);
        });
        m_debounce = timer;
        timer->start();
    }
    co_await completion->wait();
}

void VideoLibraryMobilePlayerHandle::performOpen(VideoLibraryMobileOpenRequest request, int generation)
{
    // Settles the waiting caller, unless a newer request has taken over; the older caller was then
    // already completed by openVideo or dispose.
    const auto finish = [this, generation](std::exception_ptr error) {
        if (generation != m_generation || !m_latest)
            return;
        auto done = std::exchange(m_latest, nullptr);
        if (error)
            done->completeError(error);
        else
            done->complete();
    };
    if (m_surface.stop)
        m_surface.stop();
    // The stop callback is outside code and may have asked for another video or disposed the
    // handle.
    if (generation != m_generation)
        return;
    // Without an address the request amounts to a stop and counts as done.
    if (!request.mediaUrl || request.mediaUrl->isEmpty()) {
        finish(nullptr);
        return;
    }
    QTimer::singleShot(kGraceMs, this, [this, request, generation, finish] {
        if (generation != m_generation || m_disposed)
            return;
        try {
            if (m_surface.open)
                m_surface.open(request);
            // Also reached when no surface is attached: nothing opens, yet the caller is released.
            finish(nullptr);
        } catch (...) {
            finish(std::current_exception());
        }
    });
}

void VideoLibraryMobilePlayerHandle::dispose()
{
    m_disposed = true;
    if (m_debounce) {
        m_debounce->stop();
        m_debounce->deleteLater();
    }
    m_debounce = nullptr;
    ++m_generation;
    // A waiting caller ends normally rather than hanging on a gone player.
    if (auto waiting = std::exchange(m_latest, nullptr))
        waiting->complete();
    if (m_surface.stop)
        m_surface.stop();
    m_surface = {};
}

std::shared_ptr<VideoLibraryMobilePlayerHandle> createVideoLibraryMobilePlayer(Ref&)
{
    return std::make_shared<VideoLibraryMobilePlayerHandle>();
}

const Provider<VideoLibraryMobilePlayerHandle> videoLibraryMobilePlayerProvider("videoLibraryMobilePlayer",
                                                                               &createVideoLibraryMobilePlayer);

VideoLibraryMobilePlayer::VideoLibraryMobilePlayer(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    setObjectName(QStringLiteral("videoLibraryMobilePlayer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_player = new VideoLibraryPlayer(container, VideoLibraryPlayer::Inputs{}, this);
    m_player->setAutoFillBackground(true);
    // The handle keeps these callbacks and can outlive the widget, so they hold a guarded pointer.
    const QPointer<VideoLibraryPlayer> player = m_player;
    container.read(videoLibraryMobilePlayerProvider)
        .setSurface({[player] {
                         if (!player)
                             return;
                         auto inputs = player->inputs();
                         // Taking away just the address makes setInputs see a change and run
                         // openSelectedVideo, which stops playback and clears the source; the
                         // poster stays.
                         inputs.videoUrl.reset();
                         player->setInputs(std::move(inputs));
                     },
                     [player](const VideoLibraryMobileOpenRequest& r) {
                         if (!player)
                             return;
                         VideoLibraryPlayer::Inputs inputs;
                         inputs.videoId = r.videoKey;
                         inputs.videoUrl = r.mediaUrl;
                         inputs.posterUrl = r.posterUrl;
                         inputs.subtitleUrl = r.captionUrl;
                         inputs.autoPlay = r.autoPlay;
                         inputs.hideFullscreenButton = false;
                         player->setInputs(std::move(inputs));
                     }});
}

VideoLibraryMobilePlayer::~VideoLibraryMobilePlayer()
{
    if (m_container)
        m_container->read(videoLibraryMobilePlayerProvider).clearSurface();
}

void VideoLibraryMobilePlayer::show(const VideoLibraryMobileOpenRequest& request)
{
    if (request.videoKey == m_lastKey && !m_lastKey.isEmpty())
        return;
    m_lastKey = request.videoKey;
    if (!m_container)
        return;
    VideoLibraryMobileOpenRequest r = request;
    // The caller's autoPlay is overwritten: a video with a poster waits for a tap, one without
    // starts by itself.
    r.autoPlay = !r.posterUrl || r.posterUrl->isEmpty();
    auto& handle = m_container->read(videoLibraryMobilePlayerProvider);
    // The handle and request are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would vanish with the temporary lambda.
    launchDetached(QStringLiteral("mobile video open"), [](VideoLibraryMobilePlayerHandle* h,
                                                           VideoLibraryMobileOpenRequest req) -> QCoro::Task<void> {
        try {
            co_await h->openVideo(std::move(req));
        } catch (...) {
            qCWarning(lcApp).noquote() << "[VideoLibrary] mobile open failed: " + describeException(std::current_exception());
        }
    }(&handle, std::move(r)));
}

void VideoLibraryMobilePlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_player->setGeometry(rect());
}

} // namespace ferrolyn
