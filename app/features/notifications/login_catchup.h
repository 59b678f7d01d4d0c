#pragma once

// Catching up on notifications missed while logged out or in the background.
// After login: the unread list, an OS notification for each recent row (a
// seller's last day, everyone else's last week; at most 20, newest first),
// all of them marked read in one request, the seller's viewed-orders list
// handed to the badge, then the custom-toast catch-up. On every return from
// the background: the custom-toast catch-up alone (the newest custom row not
// yet presented as an in-app toast; every fetched row marked read). Rows go
// through the presented ids that realtime and push share, so no notification
// shows twice.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/storage/preferences.h"
#include "features/notifications/notification_models.h"

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ferrolyn {

struct UnreadCatchupResult {
    std::vector<AppNotification> notifications;
    std::optional<QStringList> viewedOrders;
};

class LoginCatchupNotificationService {
public:
    explicit LoginCatchupNotificationService(ApiClient client) : m_client(std::move(client)) {}

    // GET "notifications/unread"; request failures propagate; rows that
    // cannot be read are dropped and logged.
    QCoro::Task<UnreadCatchupResult> fetchUnread() const;
    // GET "notifications/custom?device_id=..."; request failures propagate.
    QCoro::Task<std::vector<AppNotification>> fetchCustom(QString deviceId) const;

private:
    ApiClient m_client;
};

// The rows' time: the created date (ISO-8601) else the sent date; none when neither reads.
std::optional<QDateTime> catchupRowTime(const AppNotification& n);
// (older, recent): recent = no time, or at/after now - 1 day (seller) / 7 days.
std::pair<std::vector<AppNotification>, std::vector<AppNotification>>
splitCatchupByRecency(const std::vector<AppNotification>& rows, bool isSeller, const QDateTime& now);
// At most 20: all in reply order, else dated rows newest first then undated
// rows in reverse reply order, cut at 20.
std::vector<AppNotification> latestCatchupForDisplay(const std::vector<AppNotification>& recent);

// The device id once the device information is read (empty when none).
using NotificationDeviceIdReader = std::function<QCoro::Task<QString>()>;
extern const Provider<NotificationDeviceIdReader> notificationDeviceIdReaderProvider;
extern const Provider<LoginCatchupNotificationService> loginCatchupNotificationServiceProvider;

// Never throws; failures are logged.
QCoro::Task<void> runLoginCatchupNotifications(ProviderContainer& container);
QCoro::Task<void> runCustomToastCatchup(ProviderContainer& container);

// The push registration's record of its user binding (local preferences
// "login_catchup_push_bound" and "login_catchup_banners_shown").
struct CatchupBannerGate {
    static void write(PreferenceStore& store, bool bound);
    static void reset(PreferenceStore& store);
    static std::optional<bool> bound(PreferenceStore& store);
};

} // namespace ferrolyn
