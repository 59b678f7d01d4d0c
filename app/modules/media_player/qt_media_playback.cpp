// The media module (libapp_media.so): MediaPlayback over Qt Multimedia. It
// links Qt only, never the app library.

#include "core/platform/media_playback.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <type_traits>

namespace ferrolyn {

namespace {

// StoppedState leaves the switch and shares the final return with values not listed, so the result
// is `stopped` unless the player reports playing or paused.
MediaPlayback::State stateOf(QMediaPlayer::PlaybackState s)
{
    switch (s) {
    case QMediaPlayer::PlayingState: return MediaPlayback::State::playing;
    case QMediaPlayer::PausedState: return MediaPlayback::State::paused;
    case QMediaPlayer::StoppedState: break;
    }
    return MediaPlayback::State::stopped;
}

// InvalidMedia shares the final return with values not listed, so an unknown status counts as
// invalid.
MediaPlayback::Status statusOf(QMediaPlayer::MediaStatus s)
{
    switch (s) {
    case QMediaPlayer::NoMedia: return MediaPlayback::Status::noMedia;
    case QMediaPlayer::LoadingMedia: return MediaPlayback::Status::loading;
    case QMediaPlayer::LoadedMedia: return MediaPlayback::Status::loaded;
    case QMediaPlayer::StalledMedia: return MediaPlayback::Status::stalled;
    case QMediaPlayer::BufferingMedia: return MediaPlayback::Status::buffering;
    case QMediaPlayer::BufferedMedia: return MediaPlayback::Status::buffered;
    case QMediaPlayer::EndOfMedia: return MediaPlayback::Status::endOfMedia;
    case QMediaPlayer::InvalidMedia: break;
    }
    return MediaPlayback::Status::invalid;
}

// Wraps an event function for connect(). The lambda keeps a reference, so `f` must live as long as
// the connection: pass members of m_events, not a temporary. It has the parameters of `f`, and Qt
// drops trailing signal arguments it doesn't take.
template <typename... Args>
auto call(const std::function<void(Args...)>& f)
{
    return [&f](std::decay_t<Args>... args) {
        // Tested on each call, so an event the owner left empty is simply skipped.
        if (f)
            f(args...);
    };
}

// Plays one source through a QMediaPlayer and passes its signals to the owner's functions. The
// constructor fixes the audio and frame setup; signals then arrive through m_context until the
// destructor cuts them off.
class QtMediaPlayback final : public MediaPlayback {
public:
    QtMediaPlayback(const Options& options, Events events) : m_events(std::move(events))
    {
        // Created even if it is never attached to the player, so the volume and mute methods have
        // an object to work on. The player is its parent and deletes it.
        m_audio = new QAudioOutput(&m_player);
        // The device check runs once, here: with `whenDevicePresent` and no device at this moment,
        // the player stays without an audio output even if one is plugged in later.
        if (options.audio == Audio::always
            || (options.audio == Audio::whenDevicePresent && !QMediaDevices::audioOutputs().isEmpty()))
            m_player.setAudioOutput(m_audio);
        if (options.frames) {
            m_sink = new QVideoSink(&m_player);
            m_player.setVideoSink(m_sink);
            QObject::connect(m_sink, &QVideoSink::videoFrameChanged, &m_context, [this](const QVideoFrame& frame) {
                // The test comes first because converting a frame to an image is costly and would
                // be wasted without a listener.
                if (m_events.frameChanged)
                    m_events.frameChanged(frame.toImage());
            });
        }
        QObject::connect(&m_player, &QMediaPlayer::positionChanged, &m_context, call(m_events.positionChanged));
        QObject::connect(&m_player, &QMediaPlayer::durationChanged, &m_context, call(m_events.durationChanged));
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, &m_context, call(m_events.stateChanged));
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_context, call(m_events.statusChanged));
        QObject::connect(m_audio, &QAudioOutput::volumeChanged, &m_context, call(m_events.volumeChanged));
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_context,
                         [this](QMediaPlayer::Error error, const QString& text) {
                             if (error != QMediaPlayer::NoError && m_events.errorOccurred)
                                 m_events.errorOccurred(text);
                         });
    }

    ~QtMediaPlayback() override
    {
        // No event reaches the owner while the player is torn down.
        QObject::disconnect(&m_player, nullptr, &m_context, nullptr);
        // The sink exists only when frames were asked for.
        if (m_sink)
            QObject::disconnect(m_sink, nullptr, &m_context, nullptr);
        QObject::disconnect(m_audio, nullptr, &m_context, nullptr);
        // Stopping can itself emit state and position changes, hence its place after the
        // disconnects.
        m_player.stop();
    }

    void setSource(const QUrl& url) override { m_player.setSource(url); }
    QUrl source() const override { return m_player.source(); }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    void setPosition(qint64 ms) override { m_player.setPosition(ms); }
    qint64 position() const override { return m_player.position(); }
    qint64 duration() const override { return m_player.duration(); }
    State state() const override { return stateOf(m_player.playbackState()); }
    Status status() const override { return statusOf(m_player.mediaStatus()); }
    float volume() const override { return m_audio->volume(); }
    void setVolume(float volume) override { m_audio->setVolume(volume); }
    bool isMuted() const override { return m_audio->isMuted(); }

    // The parent owns the widget; without a parent the caller does. The player feeds one video
    // output at a time, so this takes the frames away from m_sink if there is one.
    QWidget* createVideoWidget(QWidget* parent) override
    {
        auto* video = new QVideoWidget(parent);
        // Fills the widget and crops what sticks out: a 1600x900 video in a 400x400 widget is
        // scaled to about 711x400 and loses its sides.
        video->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        m_player.setVideoOutput(video);
        return video;
    }

    // The cast is needed because m_player is const inside a const method. The pointer is valid
    // only as long as this object.
    QMediaPlayer* qtPlayer() const override { return const_cast<QMediaPlayer*>(&m_player); }
    // Null unless the `frames` option was set.
    QVideoSink* qtVideoSink() const override { return m_sink; }

private:
    // The connections hold references to these functions, so this is declared first and destroyed
    // last.
    Events m_events;
    // Receives the player's signals; declared before the player so it
    // outlives it.
    QObject m_context;
    QMediaPlayer m_player;
    // This and the sink are children of m_player, so neither is deleted by hand.
    QAudioOutput* m_audio = nullptr;
    QVideoSink* m_sink = nullptr;
};

} // namespace

} // namespace ferrolyn

// The caller owns the result. Options are read during the call and events are copied, so neither
// argument has to outlive it.
extern "C" Q_DECL_EXPORT ferrolyn::MediaPlayback* ferrolyn_media_open(const ferrolyn::MediaPlayback::Options* options,
                                                                      const ferrolyn::MediaPlayback::Events* events)
{
    if (!options || !events)
        return nullptr;
    return new ferrolyn::QtMediaPlayback(*options, *events);
}

static_assert(std::is_same_v<decltype(&ferrolyn_media_open), ferrolyn::MediaPlaybackOpenFunction>,
              "the exported entry must match the app's declaration");
