/*
 * Plays one video with a poster, captions and a control bar, driven by an Inputs value that the
 * owner replaces through setInputs. The media back end's reports end in refresh, which brings bar,
 * caption and layout in line with the player; frames go to m_frame and are painted by the widget
 * itself, beneath Surface, the caption and the bar. openSelectedVideo and loadPoster each raise a
 * counter, so an earlier call that is overtaken gives up. m_errorText marks a refused address,
 * m_streamError a failure reported by the back end; the next open clears both.
 */
#include "ui/desktop/video_library/video_library_player.h"

#include "core/async/async.h"
#include "core/logging/logging.h"
#include "core/platform/media_playback.h"
#include "features/video_library/video_library_media.h"
#include "features/video_library/video_library_preview.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/responsive/ui_scale.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

namespace ferrolyn {

namespace video_library_player_detail {

const QString kUnableToPlay = QStringLiteral("Unable to play this video.");

// Captions are fetched and parsed by the controller; playback is ours.
class NoMedia : public HoverVideoMedia {
public:
    void stop() override {}
    void play(const QString&) override {}
};

// An icon button that draws its asset centred with 2 px to spare on each side, so a 24 px button
// gets a 20 px icon. WA_Hover makes Qt repaint it when the pointer enters or leaves, which the
// hover tint needs.
class SvgButton : public QAbstractButton {
public:
    SvgButton(QString asset, QWidget* parent) : QAbstractButton(parent), m_asset(std::move(asset))
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    void setAsset(const QString& asset)
    {
        // ControlBar::sync sets the asset on every refresh, so an unchanged one must not cause a
        // repaint.
        if (asset != m_asset) {
            m_asset = asset;
            update();
        }
    }
    const QString& asset() const { return m_asset; }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabled() ? 1.0 : 0.35);
        if (isEnabled() && underMouse())
            p.fillRect(rect(), QColor(255, 255, 255, 30));
        const int side = qMin(width(), height()) - 4;
        const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        drawSvg(p, m_asset, box);
    }

private:
    QString m_asset;
};

} // namespace video_library_player_detail

namespace vlp_detail = video_library_player_detail;

// Formats milliseconds as m:ss, or h:mm:ss from one hour on. Part seconds are dropped and negative
// times count as 0: 65999 gives 1:05, and 3725000 is 3725 s and gives 1:02:05.
QString formatVideoPlayerTime(std::int64_t ms)
{
    const std::int64_t total = qMax<std::int64_t>(0, ms / 1000);
    const auto h = total / 3600;
    const auto m = (total % 3600) / 60;
    const auto s = total % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h == 0)
        return QString::number(m) + QLatin1Char(':') + ss;
    return QString::number(h) + QLatin1Char(':') + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) + QLatin1Char(':')
           + ss;
}

// Poster, error panel, spinner, the tap area and the big play button.
class VideoLibraryPlayer::Surface : public QWidget {
public:
    explicit Surface(VideoLibraryPlayer* owner) : QWidget(owner), m_owner(owner) { setMouseTracking(true); }

    bool hasVideo() const { return m_owner->m_inputs.videoUrl && !m_owner->m_inputs.videoUrl->isEmpty(); }
    bool playing() const { return m_owner->m_player->state() == MediaPlayback::State::playing; }
    // Loading, buffering and stalled all count as waiting, during which there is no tap area and
    // so no big play button.
    bool buffering() const
    {
        const auto s = m_owner->m_player->status();
        return s == MediaPlayback::Status::loading || s == MediaPlayback::Status::buffering
               || s == MediaPlayback::Status::stalled;
    }
    // After a hand-over the poster is wanted whatever its address; otherwise it is wanted when the
    // video is not playing, which includes a pause. paintEvent also needs m_poster to have loaded.
    bool posterShown() const
    {
        const auto& in = m_owner->m_inputs;
        return in.handedToPip || (!playing() && in.posterUrl && !in.posterUrl->isEmpty());
    }
    bool tapArea() const { return hasVideo() && !m_owner->m_inputs.handedToPip && !buffering(); }
    bool bigPlay() const { return tapArea() && !playing() && m_owner->m_errorText.isEmpty(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& owner = *m_owner;
        // Either error replaces everything else on the surface, and the same sentence is drawn for
        // both.
        const bool error = !owner.m_errorText.isEmpty() || !owner.m_streamError.isEmpty();
        if (error) {
            p.fillRect(rect(), Qt::black);
            p.setPen(QColor(0xBB, 0xBB, 0xBB));
            p.drawText(rect(), Qt::AlignCenter, vlp_detail::kUnableToPlay);
            return;
        }
        if (posterShown() && !owner.m_poster.isNull()) {
            p.fillRect(rect(), Qt::black);
            // A 1920 x 1080 poster in a 640 x 480 box becomes 640 x 360 and starts at y = 60.
            const QSize fitted = owner.m_poster.size().scaled(size(), Qt::KeepAspectRatio);
            const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            p.drawImage(target, owner.m_poster);
        }
        const double f = owner.m_scale->factor();
        if (buffering() && !owner.m_inputs.handedToPip) {
            const int r = scaledPx(14, f);
            p.setPen(QPen(Qt::white, scaledPxF(3, f)));
            // Qt counts arc angles in sixteenths of a degree, so this draws three quarters of a
            // circle.
            p.drawArc(QRect(width() / 2 - r, height() / 2 - r, 2 * r, 2 * r), 0, 270 * 16);
        }
        if (bigPlay()) {
            const int side = scaledPx(66, f);
            drawSvg(p, QStringLiteral("assets/video_library/mainWindowVideoPlayButton.svg"),
                    QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
        }
    }
    // A tap (press and release in place) toggles; a press that moves is a drag of whatever holds the player.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressAt = event->position();
        // The base class ignores the press, so it travels on to the parent widget as well.
        QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Horizontal and vertical distance are added: 2 + 2 px still counts as a tap, 3 + 2 px
        // does not.
        const bool tap = event->button() == Qt::LeftButton && m_pressAt
                         && (event->position() - *m_pressAt).manhattanLength() < 5;
        m_pressAt.reset();
        if (tap && tapArea()) {
            m_owner->togglePlay();
            event->accept();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    VideoLibraryPlayer* m_owner;
    std::optional<QPointF> m_pressAt;
};

// The seek slider above a row of buttons. The controls call the owner or its media player, and
// sync copies the resulting state back, so the bar keeps no playback state of its own.
class VideoLibraryPlayer::ControlBar : public QWidget {
public:
    explicit ControlBar(VideoLibraryPlayer* owner) : QWidget(owner), m_owner(owner)
    {
        using vlp_detail::SvgButton;
        setObjectName(QStringLiteral("videoLibraryControlBar"));
        auto* column = new QVBoxLayout(this);
        seek = new QSlider(Qt::Horizontal, this);
        seek->setObjectName(QStringLiteral("videoLibrarySeek"));
        column->addWidget(seek);
        auto* row = new QHBoxLayout;
        column->addLayout(row);
        play = new SvgButton(QStringLiteral("assets/video_library/Play.svg"), this);
        play->setObjectName(QStringLiteral("videoLibraryPlayPause"));
        mute = new SvgButton(QStringLiteral("assets/video_library/UnMute.svg"), this);
        mute->setObjectName(QStringLiteral("videoLibraryMute"));
        volume = new QSlider(Qt::Horizontal, this);
        volume->setObjectName(QStringLiteral("videoLibraryVolume"));
        volume->setRange(0, 100);
        time = new QLabel(this);
        time->setObjectName(QStringLiteral("videoLibraryTime"));
        skip = new SvgButton(QStringLiteral("assets/video_library/Skip.svg"), this);
        skip->setEnabled(false);
        popOut = new SvgButton(QStringLiteral("assets/video_library/icon-popout.svg"), this);
        popOut->setObjectName(QStringLiteral("videoLibraryPopOut"));
        fullscreen = new SvgButton(QStringLiteral("assets/video_library/Fullscreen.svg"), this);
        fullscreen->setObjectName(QStringLiteral("videoLibraryFullscreen"));
        row->addWidget(play);
        row->addWidget(mute);
        row->addWidget(volume);
        row->addWidget(time);
        row->addStretch(1);
        row->addWidget(skip);
        row->addWidget(popOut);
        row->addWidget(fullscreen);
        QPalette pal = time->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        time->setPalette(pal);
        QObject::connect(play, &QAbstractButton::clicked, owner, [owner] { owner->togglePlay(); });
        QObject::connect(mute, &QAbstractButton::clicked, owner, [owner] { owner->toggleMute(); });
        // sliderMoved reports dragging by the user and not setValue, so the values written by sync
        // do not come back as commands to the player.
        QObject::connect(volume, &QSlider::sliderMoved, owner, [owner](int v) { owner->setVolume(v); });
        QObject::connect(seek, &QSlider::sliderMoved, owner, [owner](int v) { owner->m_player->setPosition(v); });
        QObject::connect(popOut, &QAbstractButton::clicked, owner, [owner] { owner->popOut(); });
        QObject::connect(fullscreen, &QAbstractButton::clicked, owner, [owner] { owner->toggleFullscreen(); });
    }

    void applyScale(double f)
    {
        // The cast holds because the constructor installs a QVBoxLayout as this widget's layout.
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->setContentsMargins(scaledPx(12, f), scaledPx(4, f), scaledPx(12, f), scaledPx(6, f));
        column->setSpacing(scaledPx(2, f));
        for (auto* b : {play, mute, skip, popOut, fullscreen})
            b->setFixedSize(scaledPx(24, f), scaledPx(24, f));
        volume->setFixedWidth(scaledPx(78, f));
        time->setFont(scaledFont(TextStyle{QStringLiteral("Inter"), 12, 400, 0, 1.2, Qt::white}, f));
    }

    void sync()
    {
        const MediaPlayback* player = m_owner->m_player.get();
        const bool playingNow = player->state() == MediaPlayback::State::playing;
        play->setAsset(playingNow ? QStringLiteral("assets/video_library/Pause.svg")
                                  : QStringLiteral("assets/video_library/Play.svg"));
        // The player counts volume from 0 to 1, the slider from 0 to 100. A level that rounds to 0
        // shows the muted icon even without the mute flag.
        const int vol = qRound(m_owner->m_player->volume() * 100);
        mute->setAsset(vol == 0 || m_owner->m_player->isMuted() ? QStringLiteral("assets/video_library/Mute.svg")
                                                               : QStringLiteral("assets/video_library/UnMute.svg"));
        // A handle the user is holding must not be pulled back to the player's value; the seek
        // slider follows the same rule.
        if (!volume->isSliderDown())
            volume->setValue(std::clamp(vol, 0, 100));
        const auto duration = player->duration();
        // The range is set before the value because QSlider clamps a value to its range. A
        // duration of 0, as before the media is known, still gives the range 0 to 1.
        seek->setRange(0, static_cast<int>(qMax<qint64>(1, duration)));
        if (!seek->isSliderDown())
            seek->setValue(static_cast<int>(std::clamp<qint64>(player->position(), 0, qMax<qint64>(1, duration))));
        time->setText(formatVideoPlayerTime(player->position()) + QStringLiteral(" / ") + formatVideoPlayerTime(duration));
        const auto& in = m_owner->m_inputs;
        // These are the conditions of popOutEnabled without controlsShown; when that one fails,
        // refresh hides the whole bar anyway.
        popOut->setEnabled(in.showPopOutButton && !in.isPipDockMode && static_cast<bool>(in.onPopOut));
        fullscreen->setVisible(!(in.hideFullscreenButton || in.isPipDockMode));
        fullscreen->setAsset(m_owner->m_fullscreen ? QStringLiteral("assets/video_library/ExitFullScreen.svg")
                                                   : QStringLiteral("assets/video_library/Fullscreen.svg"));
    }

    QSlider* seek;
    vlp_detail::SvgButton* play;
    vlp_detail::SvgButton* mute;
    QSlider* volume;
    QLabel* time;
    vlp_detail::SvgButton* skip;
    vlp_detail::SvgButton* popOut;
    vlp_detail::SvgButton* fullscreen;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.7)));
    }

private:
    VideoLibraryPlayer* m_owner;
};

VideoLibraryPlayer::VideoLibraryPlayer(ProviderContainer& container, Inputs inputs, QWidget* parent)
    : QWidget(parent), m_container(&container), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("videoLibraryPlayer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    MediaPlayback::Events events;
    events.positionChanged = [this] { refresh(); };
    events.durationChanged = [this] { refresh(); };
    events.stateChanged = [this] { refresh(); };
    events.statusChanged = [this] { refresh(); };
    events.volumeChanged = [this](float v) {
        // Zero is not remembered, so toggleMute has an audible level to go back to.
        if (v > 0)
            m_lastVolume = qRound(v * 100);
        refresh();
    };
    events.errorOccurred = [this](const QString& text) {
        // An empty text would read as no error, because the surface tests this field for being
        // empty.
        m_streamError = text.isEmpty() ? vlp_detail::kUnableToPlay : text;
#ifndef NDEBUG
        qCDebug(lcApp).noquote() << "[VideoLibraryPlayer] playback error: " + text;
#endif
        refresh();
    };
    // Frames are painted here, fitted on black, so captions and controls draw over them.
    events.frameChanged = [this](const QImage& frame) {
        m_frame = frame;
        update();
    };
    // Without any audio device the media back end fails on its sound thread: play silently then.
    m_player = openMediaPlayback({MediaPlayback::Audio::whenDevicePresent, true}, std::move(events));
    m_captionMedia = std::make_unique<vlp_detail::NoMedia>();
    m_captions = std::make_unique<HoverVideoPlayerController>(*m_captionMedia,
                                                              container.read(hoverVideoCaptionFetcherProvider));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("videoLibraryCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setWordWrap(true);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setStyleSheet(QStringLiteral("QLabel{color:white;background:rgba(0,0,0,178);padding:2px 8px;}"));
    m_caption->hide();
    m_surface = new Surface(this);
    m_bar = new ControlBar(this);

    connect(m_captions.get(), &HoverVideoPlayerController::captionsChanged, this, [this] { refresh(); });
    m_scale = new ScaleBinding(this, [this] {
        m_bar->applyScale(m_scale->factor());
        layoutChildren();
    });
    // The bar needs its sizes before openSelectedVideo runs, since the refresh at its end measures
    // the bar through its size hint. That refresh also uses the caption, the surface and the
    // scale, so opening comes last.
    m_bar->applyScale(m_scale->factor());
    loadPoster();
    openSelectedVideo();
}

VideoLibraryPlayer::~VideoLibraryPlayer()
{
    ++m_openGeneration;
    // Stopped in the destructor's body, while the widgets that the callbacks reach through refresh
    // still exist.
    m_player->stop();
}

QMediaPlayer* VideoLibraryPlayer::mediaPlayer() const { return m_player->qtPlayer(); }

// An explicit autoPlay wins. Without one, a video with a poster waits for the user and a video
// without a poster starts by itself.
bool VideoLibraryPlayer::autoPlays() const
{
    if (m_inputs.autoPlay)
        return *m_inputs.autoPlay;
    return !m_inputs.posterUrl || m_inputs.posterUrl->isEmpty();
}

std::int64_t VideoLibraryPlayer::playbackPosition() const { return m_player->position(); }

// Loads the current inputs from scratch: clears errors and the last frame, sets the source, seeks,
// then plays or pauses and picks the captions. Each of its early exits for a missing or refused
// address leaves the player stopped with no source.
void VideoLibraryPlayer::openSelectedVideo()
{
    const int generation = ++m_openGeneration;
    m_errorText.clear();
    m_streamError.clear();
    m_frame = QImage();
    // VideoLibraryMobilePlayer relies on this branch: its stop callback removes the address to end
    // playback.
    if (!m_inputs.videoUrl || m_inputs.videoUrl->isEmpty()) {
        m_player->stop();
        m_player->setSource(QUrl());
        m_captions->disableSubtitles();
        refresh();
        return;
    }
    const QString url = *m_inputs.videoUrl;
    // Inside the admin preview, the draft's own chosen file plays from disk.
    const std::optional<QUrl> local =
        m_container ? videoLibraryPreviewLocalFile(m_container->read(videoLibraryPreviewLocalMediaProvider), url) : std::nullopt;
    if (!local && !isAllowedVideoLibraryMediaUrl(url)) {
        // Plain http from another host, a file or a bare path is never opened.
        m_player->stop();
        m_player->setSource(QUrl());
        m_errorText = vlp_detail::kUnableToPlay;
        refresh();
        return;
    }
    m_player->setSource(local ? *local : QUrl(url));
    // A video that has been handed to the floating card is loaded here but stays paused, so it
    // does not play in two places.
    const bool play = autoPlays() && !m_inputs.handedToPip;
    // If a callback during setSource has opened another video, that newer call has done the rest
    // and this one must not seek or play on its source.
    if (generation != m_openGeneration)
        return;
    // Set before play or pause, so playback is asked to go on from here and not from the
    // beginning.
    if (m_inputs.startPositionMs > 0) {
        m_player->setPosition(m_inputs.startPositionMs);
    }
    if (play)
        m_player->play();
    else
        m_player->pause();
    // A missing or refused subtitle address costs the captions alone; the video still plays.
    const auto& sub = m_inputs.subtitleUrl;
    if (sub && !sub->isEmpty() && isAllowedVideoLibraryMediaUrl(*sub))
        m_captions->setSubtitleTrack(*sub, QStringLiteral("Subtitles"));
    else
        m_captions->disableSubtitles();
    refresh();
}

// Plays whatever autoPlay says, as its callers in setInputs use it to continue at a position they
// were given.
void VideoLibraryPlayer::seekAndPlay(std::int64_t ms)
{
    m_player->setPosition(ms);
    m_player->play();
}

// Applies new inputs by comparing them with the previous ones and doing the least that is needed:
// reopen for another video, address or subtitle, otherwise seek when the position asks for it,
// otherwise just refresh. Passing equal inputs again leaves playback alone.
void VideoLibraryPlayer::setInputs(Inputs inputs)
{
    const Inputs previous = std::exchange(m_inputs, std::move(inputs));
    if (previous.posterUrl != m_inputs.posterUrl)
        loadPoster();
    if (previous.videoId != m_inputs.videoId || previous.videoUrl != m_inputs.videoUrl
        || previous.subtitleUrl != m_inputs.subtitleUrl) {
        // Opening already uses the new start position, so the seeking branches below must not run
        // as well.
        openSelectedVideo();
    } else if (previous.handedToPip && !m_inputs.handedToPip) {
        // Coming back from the card does not compare positions, so a return at the same position
        // as before still seeks and plays. At position 0 the video is left as it is.
        if (m_inputs.startPositionMs > 0)
            seekAndPlay(m_inputs.startPositionMs);
    } else if (previous.startPositionMs != m_inputs.startPositionMs && m_inputs.startPositionMs >= 1
               && !m_inputs.handedToPip) {
        seekAndPlay(m_inputs.startPositionMs);
    }
    // Comes after the branches above so that the hand-over has the last word and a playing video
    // is paused.
    if (m_inputs.handedToPip && m_player->state() == MediaPlayback::State::playing)
        m_player->pause();
    refresh();
}

void VideoLibraryPlayer::togglePlay()
{
    if (m_player->state() == MediaPlayback::State::playing)
        m_player->pause();
    else
        m_player->play();
    refresh();
}

// Mutes by setting the volume to 0: at 65 the level is stored and 0 is set, and the next call sets
// 0.65 again. The volumeChanged report for 0 leaves the stored level alone.
void VideoLibraryPlayer::toggleMute()
{
    const int vol = qRound(m_player->volume() * 100);
    if (vol > 0) {
        m_lastVolume = vol;
        m_player->setVolume(0);
    } else {
        m_player->setVolume(m_lastVolume / 100.0f);
    }
    refresh();
}

void VideoLibraryPlayer::setVolume(int volume)
{
    // Values outside the range are pulled in, so 130 becomes full volume.
    m_player->setVolume(std::clamp(volume, 0, 100) / 100.0f);
    refresh();
}

void VideoLibraryPlayer::popOut()
{
    if (!popOutEnabled())
        return;
    // The position is taken and playback paused before the owner hears of it, so the card can
    // continue from there without both sounding at once.
    const std::int64_t position = m_player->position();
    m_player->pause();
    m_inputs.onPopOut(position);
}

void VideoLibraryPlayer::toggleFullscreen()
{
    m_fullscreen = !m_fullscreen;
    // The whole top-level window changes, not just the player; owners that must rearrange
    // themselves are told afterwards through onFullscreenChanged.
    if (QWidget* top = window()) {
        if (m_fullscreen)
            top->showFullScreen();
        else
            top->showNormal();
    }
    refresh();
    if (m_inputs.onFullscreenChanged)
        m_inputs.onFullscreenChanged(m_fullscreen);
}

// Looks at m_errorText but not at m_streamError: a refused address hides the bar, while a playback
// failure leaves it in place.
bool VideoLibraryPlayer::controlsShown() const
{
    return m_surface->hasVideo() && !m_inputs.handedToPip && m_errorText.isEmpty();
}
bool VideoLibraryPlayer::posterShown() const { return m_surface->posterShown(); }
bool VideoLibraryPlayer::bigPlayShown() const { return m_surface->bigPlay(); }
bool VideoLibraryPlayer::popOutEnabled() const
{
    return controlsShown() && m_inputs.showPopOutButton && !m_inputs.isPipDockMode && static_cast<bool>(m_inputs.onPopOut);
}
bool VideoLibraryPlayer::fullscreenButtonShown() const
{
    return controlsShown() && !(m_inputs.hideFullscreenButton || m_inputs.isPipDockMode);
}
QString VideoLibraryPlayer::timeText() const { return m_bar->time->text(); }
// isVisibleTo asks whether the label would show once the player does, so the answer does not
// depend on the window being on screen.
QString VideoLibraryPlayer::shownCaption() const { return m_caption->isVisibleTo(this) ? m_caption->text() : QString(); }
int VideoLibraryPlayer::sliderMaximum() const { return m_bar->seek->maximum(); }

// Brings all the widgets in line with the inputs and the player. The bar and the caption are
// updated before layoutChildren, because their heights decide where they go.
void VideoLibraryPlayer::refresh()
{
    const bool error = !m_errorText.isEmpty();
    m_bar->setVisible(controlsShown());
    m_bar->sync();
    const QString caption = m_inputs.handedToPip || error ? QString() : m_captions->captionAt(m_player->position());
    // This runs on every position report, while the caption changes far less often, so an equal
    // text is not set again.
    if (caption != m_caption->text())
        m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
    layoutChildren();
    m_surface->update();
}

// Fetches the poster's bytes in the background with the fetcher that also serves the captions. The
// old picture is dropped at once, so a missing, refused or failed poster leaves none rather than
// the previous video's.
void VideoLibraryPlayer::loadPoster()
{
    const int generation = ++m_posterGeneration;
    m_poster = QImage();
    const auto url = m_inputs.posterUrl;
    if (!url || url->isEmpty() || !isAllowedVideoLibraryMediaUrl(*url) || !m_container)
        return;
    auto fetch = m_container->read(hoverVideoCaptionFetcherProvider);
    if (!fetch)
        return;
    const QPointer<VideoLibraryPlayer> self(this);
    launch(QStringLiteral("video library poster"), [self, generation, fetch, url = *url]() -> QCoro::Task<void> {
        QByteArray bytes;
        try {
            bytes = co_await fetch(url);
        } catch (...) {
            co_return; // a poster that cannot be loaded shows nothing
        }
        // The player may be gone, or a newer loadPoster call may have started during the fetch; a
        // late answer must not replace the newer poster.
        if (!self || self->m_posterGeneration != generation)
            co_return;
        // Bytes that are not an image give a null QImage, which the surface does not draw.
        self->m_poster = QImage::fromData(bytes);
        self->m_surface->update();
    });
}

QSize VideoLibraryPlayer::sizeHint() const { return {640, 360}; }

// Keeps 16:9, so a width of 640 asks for a height of 360.
int VideoLibraryPlayer::heightForWidth(int width) const { return qRound(width * 9.0 / 16.0); }

void VideoLibraryPlayer::layoutChildren()
{
    const double f = m_scale ? m_scale->factor() : 1.0;
    const QRect box = rect();
    m_surface->setGeometry(box);
    // A hidden bar takes no height. The caption's distance from the bottom is the larger of a
    // fixed gap and the bar plus 6: at scale 1 a bar of 60 lifts the caption by 66, and without a
    // bar it stays 52 up, or 40 in the docked card.
    const int barHeight = m_bar->isVisible() ? m_bar->sizeHint().height() : 0;
    m_bar->setGeometry(0, box.height() - barHeight, box.width(), barHeight);
    const int side = scaledPx(24, f);
    // Captions stay clear of the control bar.
    const int bottom = std::max(scaledPx(m_inputs.isPipDockMode ? 40 : 52, f), barHeight + scaledPx(6, f));
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(scaledPx(m_inputs.isPipDockMode ? 22 : 24, f));
    m_caption->setFont(font);
    const int width = qMax(0, box.width() - 2 * side);
    // A wrapping label's height depends on its width, so it is asked for this width; the size hint
    // serves when it gives none.
    const int height = m_caption->heightForWidth(width) > 0 ? m_caption->heightForWidth(width) : m_caption->sizeHint().height();
    m_caption->setGeometry(side, qMax(0, box.height() - bottom - height), width, height);
    // Raised from the bottom up: the surface first, then the caption over it, and the bar on top
    // so that it gets its clicks.
    m_surface->raise();
    m_caption->raise();
    m_bar->raise();
}

void VideoLibraryPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void VideoLibraryPlayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The docked card draws its video with square corners; elsewhere they are rounded by 15 scaled
    // pixels.
    const double radius = m_inputs.isPipDockMode ? 0 : scaledPxF(15, m_scale->factor());
    clip.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(clip, Qt::black);
    // The black ground stays when there is no frame yet, the address was refused or the video has
    // moved to the card.
    if (m_frame.isNull() || !m_errorText.isEmpty() || m_inputs.handedToPip)
        return;
    p.setClipPath(clip);
    // A 1920 x 1080 frame in a 343 x 240 box is drawn at 343 x 192, with 24 px of black above and
    // below.
    const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), m_frame);
}

} // namespace ferrolyn
