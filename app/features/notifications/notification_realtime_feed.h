#pragma once

// Live notifications from the user's realtime topic: a toast event fills the
// toast slot and adds a row to the in-app list; a broadcast or chat event only
// adds the row. Payloads are outside input: anything that cannot be read as a
// notification is logged and ignored.

#include "core/providers/provider.h"
#include "features/notifications/in_app_notifications.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>

#include <QPointer>

#include <memory>

namespace ferrolyn {

class NotificationRealtimeFeed {
public:
    explicit NotificationRealtimeFeed(ProviderContainer& container);

    // Joins `topic` ("user:" + tenant + ":" + user id); again on the same topic does nothing.
    void connect(const QString& topic);
    void dispose();
    // The channel's status; none when no topic is joined.
    std::optional<RealtimeConnStatus> status() const;
    // True once the joined topic is connected; false without a topic or
    // after `timeoutMs`.
    QCoro::Task<bool> awaitConnected(Scheduler& scheduler, std::int64_t timeoutMs);

    // One event as the channel delivers it (the payload may sit under "payload").
    void handle(const QString& event, const Json& raw);

private:
    QPointer<ProviderContainer> m_container;
    std::unique_ptr<RealtimeChannelManager> m_channel;
    // Keeps the list alive while live rows can arrive.
    ProviderSubscription<InAppNotificationListNotifier> m_list;
};

extern const Provider<NotificationRealtimeFeed> notificationRealtimeFeedProvider;

} // namespace ferrolyn
