#pragma once

// The backend calls of the in-app notification list and of marking a
// notification read.

#include "core/network/api_client.h"
#include "features/notifications/notification_models.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QStringList>

#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcInAppNotifications)

namespace ferrolyn {

class InAppNotificationService {
public:
    explicit InAppNotificationService(ApiClient client) : m_client(std::move(client)) {}

    // GET "notifications/in-app": a list of objects (other items skipped); a
    // reply that is not a list gives an empty list. A failed request throws.
    QCoro::Task<std::vector<InAppNotification>> fetch() const;
    // POST "notifications/mark-as-read" with {"device_id", "notification_id":
    // ids}: false without posting for a blank device id; blank ids dropped,
    // true without posting when none is left. Never throws.
    QCoro::Task<bool> markAsRead(QString deviceId, QStringList ids) const;
    // POST "notifications/in-app/read" with the ids as a JSON array (blank ids
    // dropped; true without posting when none is left). Never throws.
    QCoro::Task<bool> markRead(QStringList ids) const;
    // POST "notifications/in-app/clear" with {"notification_id": ids}. Never throws.
    QCoro::Task<bool> clear(QStringList ids) const;

    const ApiClient& client() const { return m_client; }

private:
    ApiClient m_client;
};

class NotificationReadService {
public:
    // InAppNotificationService::markAsRead of one id. Never throws.
    static QCoro::Task<bool> markAsRead(QString notificationId, ApiClient client, QString deviceId);
};

} // namespace ferrolyn
