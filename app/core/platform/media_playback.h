#pragma once

// Video playback through the media module (libapp_media.so, Qt Multimedia and
// the sound and codec libraries it loads), which is loaded the first time a
// player is made. The app never calls Qt Multimedia itself.

#include <QImage>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <memory>

class QMediaPlayer;
class QVideoSink;
class QWidget;

namespace ferrolyn {

class MediaPlayback {
public:
    enum class State { stopped, playing, paused };
    enum class Status { noMedia, loading, loaded, stalled, buffering, buffered, endOfMedia, invalid };
    enum class Audio {
        none,              // plays silently
        always,            // through the default output
        whenDevicePresent, // silently where there is no output device at all
    };
    struct Options {
        Audio audio = Audio::none;
        // Frames come through `Events::frameChanged`; otherwise they are
        // drawn only into a widget from `createVideoWidget`.
        bool frames = false;
    };
    // Called on the thread that made the player, never after it is deleted.
    struct Events {
        std::function<void()> positionChanged;
        std::function<void()> durationChanged;
        std::function<void()> stateChanged;
        std::function<void()> statusChanged;
        std::function<void(float)> volumeChanged;
        // A playback failure, with the back end's text (may be empty).
        std::function<void(const QString&)> errorOccurred;
        std::function<void(const QImage&)> frameChanged;
    };

    virtual ~MediaPlayback() = default;

    virtual void setSource(const QUrl& url) = 0;
    virtual QUrl source() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual State state() const = 0;
    virtual Status status() const = 0;
    // 0 to 1; kept even while no output device plays it.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual bool isMuted() const = 0;
    // A child of `parent` the video is drawn into, keeping its aspect ratio
    // and filling the widget; null when video cannot be shown.
    virtual QWidget* createVideoWidget(QWidget* parent) = 0;

    // The Qt objects behind the player, for tests that drive them; null when
    // the module could not be loaded.
    virtual QMediaPlayer* qtPlayer() const = 0;
    virtual QVideoSink* qtVideoSink() const = 0;
};

// A player from the media module. When the module cannot be loaded the
// player still exists: it plays nothing, and each `play` reports "The video
// player could not be loaded: <reason>" through `errorOccurred`.
std::unique_ptr<MediaPlayback> openMediaPlayback(const MediaPlayback::Options& options, MediaPlayback::Events events);
// The same from the module `module` ("lib<module>.so" beside the app library).
std::unique_ptr<MediaPlayback> openMediaPlaybackFrom(const char* module, const MediaPlayback::Options& options,
                                                     MediaPlayback::Events events);

// The C entry the module exports.
using MediaPlaybackOpenFunction = MediaPlayback* (*)(const MediaPlayback::Options* options,
                                                     const MediaPlayback::Events* events);
inline constexpr char kMediaModule[] = "app_media"; // libapp_media.so
inline constexpr char kMediaOpenSymbol[] = "ferrolyn_media_open";

} // namespace ferrolyn
