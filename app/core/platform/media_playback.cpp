/*
 * Makes a player by calling the media module's C entry, and falls back to a silent substitute when
 * the module, its entry or the player is missing. Callers therefore get a usable object either way
 * and learn of the failure from the log and from the error event raised by play().
 */
#include "core/platform/media_playback.h"

#include "core/logging/logging.h"
#include "core/platform/app_module.h"

namespace ferrolyn {

namespace {

// Stands in when the media module cannot be loaded: nothing plays and each
// play reports why.
class UnavailablePlayback final : public MediaPlayback {
public:
    // The reason is kept because it is reported later, on each play(), and not at construction.
    UnavailablePlayback(QString reason, Events events) : m_reason(std::move(reason)), m_events(std::move(events)) {}

    void setSource(const QUrl& url) override { m_source = url; }
    QUrl source() const override { return m_source; }
    void play() override
    {
        if (m_events.errorOccurred)
            m_events.errorOccurred(m_reason);
    }
    void pause() override {}
    void stop() override {}
    void setPosition(qint64) override {}
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    State state() const override { return State::stopped; }
    // Setting a source moves the status from noMedia to invalid, as nothing here can load it.
    Status status() const override { return m_source.isEmpty() ? Status::noMedia : Status::invalid; }
    float volume() const override { return m_volume; }
    void setVolume(float volume) override
    {
        // Out-of-range values are clamped, so 1.5 is stored and reported as 1.0. The event is
        // raised even when the value has not changed.
        m_volume = qBound(0.0f, volume, 1.0f);
        if (m_events.volumeChanged)
            m_events.volumeChanged(m_volume);
    }
    bool isMuted() const override { return false; }
    QWidget* createVideoWidget(QWidget*) override { return nullptr; }
    QMediaPlayer* qtPlayer() const override { return nullptr; }
    QVideoSink* qtVideoSink() const override { return nullptr; }

private:
    QString m_reason;
    Events m_events;
    QUrl m_source;
    float m_volume = 1.0f;
};

} // namespace

std::unique_ptr<MediaPlayback> openMediaPlaybackFrom(const char* module, const MediaPlayback::Options& options,
                                                     MediaPlayback::Events events)
{
    QString error;
    // The cast relies on the module exporting this symbol with exactly the signature of
    // MediaPlaybackOpenFunction.
    const auto open = reinterpret_cast<MediaPlaybackOpenFunction>(resolveAppModuleEntry(module, kMediaOpenSymbol, &error));
    if (open) {
        // The events are lent by pointer, not moved, because the fallback below still needs them
        // if the entry returns null. A player that is returned becomes the caller's to delete.
        if (MediaPlayback* player = open(&options, &events))
            return std::unique_ptr<MediaPlayback>(player);
        error = QStringLiteral("the media module made no player");
    }
    const QString reason = QStringLiteral("The video player could not be loaded: ") + error;
    qCWarning(lcApp).noquote() << reason;
    return std::make_unique<UnavailablePlayback>(reason, std::move(events));
}

std::unique_ptr<MediaPlayback> openMediaPlayback(const MediaPlayback::Options& options, MediaPlayback::Events events)
{
    return openMediaPlaybackFrom(kMediaModule, options, std::move(events));
}

} // namespace ferrolyn
