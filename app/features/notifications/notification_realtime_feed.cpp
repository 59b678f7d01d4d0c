#include "features/notifications/notification_realtime_feed.h"

#include "core/async/async.h"

#include "core/providers/core_providers.h"
#include "features/notifications/in_app_notifications.h"

namespace ferrolyn {

namespace {
const QString kToastEvent = QStringLiteral("TOAST_NOTIFICATION");
const QString kBroadcastEvent = QStringLiteral("NOTIFICATION_BROADCAST");
const QString kChatEvent = QStringLiteral("NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED");
} // namespace

NotificationRealtimeFeed::NotificationRealtimeFeed(ProviderContainer& container) : m_container(&container) {}

void NotificationRealtimeFeed::connect(const QString& topic)
{
    if (!m_channel) {
        m_channel = std::make_unique<RealtimeChannelManager>(
            QStringList{kBroadcastEvent, kChatEvent, kToastEvent},
            [this](const QString& event, const Json& payload) { handle(event, payload); },
            QStringLiteral("NotificationRealtime"));
    }
    if (m_container && !m_list)
        m_list = m_container->watch(inAppNotificationListProvider.key());
    m_channel->connect(topic);
}

std::optional<RealtimeConnStatus> NotificationRealtimeFeed::status() const
{
    return m_channel ? m_channel->status() : std::nullopt;
}

namespace {

struct ConnectWait {
    Completer<bool> done;
    ListenerHandle statuses;
    TimerHandle timeout;
};

} // namespace

QCoro::Task<bool> NotificationRealtimeFeed::awaitConnected(Scheduler& scheduler, std::int64_t timeoutMs)
{
    if (!m_channel || !m_channel->status())
        co_return false;
    if (m_channel->status() == RealtimeConnStatus::connected)
        co_return true;
    auto wait = std::make_shared<ConnectWait>();
    std::weak_ptr<ConnectWait> weak = wait;
    wait->statuses = m_channel->listenStatus(
        [weak](RealtimeConnStatus status) {
            if (auto w = weak.lock(); w && status == RealtimeConnStatus::connected)
                w->done.complete(true);
        },
        [weak] {
            if (auto w = weak.lock())
                w->done.complete(false);
        });
    wait->timeout = scheduler.callLater(timeoutMs, [weak] {
        if (auto w = weak.lock())
            w->done.complete(false);
    });
    const bool connected = co_await wait->done;
    wait->timeout.cancel();
    co_return connected;
}

void NotificationRealtimeFeed::dispose()
{
    if (m_channel)
        m_channel->dispose();
    m_channel.reset();
    m_list.reset();
}

void NotificationRealtimeFeed::handle(const QString& event, const Json& raw)
{
    if (!m_container)
        return;
    if (event != kToastEvent && event != kBroadcastEvent && event != kChatEvent)
        return;
    const Json* payload = &raw;
    if (raw.is_object()) {
        if (const auto it = raw.find("payload"); it != raw.end() && it->is_object())
            payload = &*it;
    }
    const auto notification = AppNotification::fromPayload(*payload);
    if (!notification || notification->notificationId.trimmed().isEmpty()) {
        qCWarning(lcInAppNotifications).noquote() << "[NotificationRealtime] ignored unreadable " + event;
        return;
    }
    if (event == kToastEvent)
        m_container->read(notificationToastQueueProvider).show(*notification);
    const QDateTime now = m_container->read(clockProvider).now();
    m_container->read(inAppNotificationListProvider)
        .pushLive(InAppNotification::fromAppNotification(*notification, now));
}

const Provider<NotificationRealtimeFeed> notificationRealtimeFeedProvider(
    "notificationRealtimeFeed", [](Ref& ref) { return std::make_shared<NotificationRealtimeFeed>(ref.container()); });

} // namespace ferrolyn
