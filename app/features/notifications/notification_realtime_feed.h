#pragma once

// Live notifications after login, on three topics: the user's own ("user:" +
// tenant + ":" + user id) and the tenant's two broadcast topics
// ("broadcast:" + tenant, and "broadcast-seller:" or "broadcast-buyer:" +
// tenant). Every notification event goes through `presentNotification` (one
// set of presented ids shared with catch-up and push) and adds a row to the
// in-app list; a chat message flags its order's chat unread. The user topic
// also carries the account events: a changed password or e-mail and a forced
// logout end the session and return to "/login" (while impersonating they
// only warn), a rotated security key re-derives the security header, and a
// changed price spread reprices the open drafts. Payloads are outside input:
// a payload that cannot be read is dropped and logged once.

#include "core/providers/provider.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/realtime/resync_signal.h"
#include "core/utils/json.h"
#include "features/notifications/in_app_notifications.h"

#include <QCoroTask>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>

namespace ferrolyn {

class Scheduler;

// "MOBILE_UPDATE": listed in the in-app list, never shown as a toast.
bool isMobileOnlyNotificationEvent(const QString& event);

// The first PO-like token ("P" or "S", then at least three of A-Z, 0-9, "-")
// of a chat notification's title and body, upper-cased, when it carries no
// reference id.
std::optional<QString> chatOrderReference(const AppNotification& n);

// The "discountRate" of a price-factor event: a number, or a text holding one
// (read as the login reads the user's rate); absent is 1.0. A value that is
// neither, not finite or not above 0 gives none.
std::optional<double> priceFactorRate(const Json& payload);

class NotificationRealtimeFeed {
public:
    explicit NotificationRealtimeFeed(ProviderContainer& container);
    ~NotificationRealtimeFeed();

    // Joins the user topic and, when the tenant is not empty, both broadcast
    // topics; again on the same topics does nothing. Starts the resume
    // watcher that runs the custom-toast catch-up.
    void connect(std::int64_t userId, bool isSeller);
    // Logout: leaves all topics, forgets the presented ids and the resume watcher.
    void clear();
    void dispose() { clear(); }

    // The user topic's status; none when no topic is joined.
    std::optional<RealtimeConnStatus> status() const;
    std::optional<QString> userTopic() const { return m_user.topic(); }
    std::optional<QString> broadcastAllTopic() const { return m_broadcastAll.topic(); }
    std::optional<QString> broadcastRoleTopic() const { return m_broadcastRole.topic(); }
    // True once the user topic is connected; false without a topic or after `timeoutMs`.
    QCoro::Task<bool> awaitConnected(Scheduler& scheduler, std::int64_t timeoutMs);

    // One event as a channel delivers it (the payload may sit under "payload").
    void handle(const QString& event, const Json& raw);

    // After a gap: re-reads the buyer's spread and applies it when it changed.
    QCoro::Task<void> checkSpreadAfterGap();

private:
    void handleNotification(const QString& event, const Json& payload);
    void onSecurityChanged(const QString& event, const Json& payload);
    void onForceLogout(const Json& payload);
    void onSecurityKeyRotated(const Json& payload);
    void onPriceFactorChanged(const Json& payload);
    void warnImpersonator(const QString& event, const Json& payload, const QString& body);
    void endSession(const QString& why);

    QPointer<ProviderContainer> m_container;
    RealtimeChannelManager m_user;
    RealtimeChannelManager m_broadcastAll;
    RealtimeChannelManager m_broadcastRole;
    std::unique_ptr<ResumeAfterBackground> m_resume;
    // Keeps the list alive while live rows can arrive.
    ProviderSubscription<InAppNotificationListNotifier> m_list;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<NotificationRealtimeFeed> notificationRealtimeFeedProvider;

} // namespace ferrolyn
