#pragma once

// Shared realtime topic channels. A `RealtimeChannelManager` is one feature's
// subscription (wanted broadcast events and a callback); every manager on the
// same topic shares one backend channel, which joins the union of the wanted
// events, retries on a fixed ladder, re-joins after token refreshes and
// resumes, and raises a resync after it came back from a drop or re-joined a
// joined topic for a new set of events (broadcasts in the gap are lost).

#include "core/providers/provider.h"
#include "core/supabase/supabase_realtime.h"
#include "core/utils/json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

enum class RealtimeConnStatus { connecting, connected, disconnected };

QString realtimeConnStatusName(RealtimeConnStatus status);

enum class ChannelErrorReport { transport, forgiveExpiry, report };

ChannelErrorReport classifyChannelError(const std::optional<RealtimeError>& error, bool expiryForgiven);

using RealtimeCallback = std::function<void(const QString& event, const Json& payload)>;
using RealtimeStatusListener = std::function<void(RealtimeConnStatus)>;

class SharedTopicChannel;

class RealtimeChannelManager {
public:
    RealtimeChannelManager(QStringList events, RealtimeCallback callback, QString label);
    ~RealtimeChannelManager();
    RealtimeChannelManager(const RealtimeChannelManager&) = delete;
    RealtimeChannelManager& operator=(const RealtimeChannelManager&) = delete;

    void connect(const QString& topic);
    void dispose();

    // Statuses published after this call, until the shared channel is torn
    // down (then `onDone`). Without a joined topic `onDone` runs at once.
    [[nodiscard]] ListenerHandle listenStatus(RealtimeStatusListener onStatus, std::function<void()> onDone = {});
    // Runs `onJoined` once: at the shared channel's next "connected", or at
    // once when it is already connected (another subscriber joined it, so no
    // status will come). For a list fetched before its join, whose gap only
    // a re-fetch fills.
    [[nodiscard]] ListenerHandle onceJoined(std::function<void()> onJoined);
    // The shared channel's status; none when no topic is joined.
    std::optional<RealtimeConnStatus> status() const;
    std::optional<QString> topic() const;
    const QString& label() const { return m_label; }

private:
    QStringList m_events;
    RealtimeCallback m_callback;
    QString m_label;
    std::shared_ptr<SharedTopicChannel> m_channel;
};

// Tells a feature when a status means "back after a drop": re-fetch then.
class RealtimeRejoinTracker {
public:
    explicit RealtimeRejoinTracker(bool wasConnected) : m_wasConnected(wasConnected) {}
    explicit RealtimeRejoinTracker(const RealtimeChannelManager& manager)
        : m_wasConnected(manager.status() == RealtimeConnStatus::connected)
    {
    }
    bool onStatus(RealtimeConnStatus status);

private:
    bool m_wasConnected;
    bool m_droppedSinceConnected = false;
};

// Payload readers for feature callbacks.
std::optional<QString> realtimeStringField(const Json& payload, const char* key);
std::optional<QString> realtimeBareStringPayload(const Json& payload);

// Whether a topic currently has a shared channel (for diagnostics and tests).
bool realtimeTopicIsOpen(const QString& topic);

} // namespace ferrolyn
