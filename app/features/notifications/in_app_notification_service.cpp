#include "features/notifications/in_app_notification_service.h"

#include "core/logging/logging.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInAppNotifications, "ferrolyn.notifications")

namespace ferrolyn {

namespace {

QStringList nonBlank(const QStringList& ids)
{
    QStringList out;
    for (const auto& id : ids) {
        if (!id.trimmed().isEmpty())
            out.push_back(id);
    }
    return out;
}

// Posts `body`; false (logged) on a failure or a reply carrying "error_message".
QCoro::Task<bool> postQuietly(ApiClient client, QString path, Json body, QString tag)
{
    try {
        const HttpResponse reply = co_await client.transport.post(path, HttpBody(std::move(body)));
        if (reply.data.is_object() && reply.data.contains("error_message")) {
            qCWarning(lcInAppNotifications).noquote()
                << tag + QStringLiteral(" ") + path + QStringLiteral(" refused: ")
                       + jsonToText(reply.data["error_message"]);
            co_return false;
        }
        co_return true;
    } catch (...) {
        qCWarning(lcInAppNotifications).noquote()
            << tag + QStringLiteral(" ") + path + QStringLiteral(" failed: ")
                   + describeException(std::current_exception());
        co_return false;
    }
}

} // namespace

QCoro::Task<std::vector<InAppNotification>> InAppNotificationService::fetch() const
{
    ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("notifications/in-app"));
    std::vector<InAppNotification> items;
    if (!reply.data.is_array())
        co_return items;
    for (const auto& item : reply.data) {
        if (item.is_object())
            items.push_back(InAppNotification::fromJson(item));
    }
    co_return items;
}

QCoro::Task<bool> InAppNotificationService::markRead(QStringList ids) const
{
    const QStringList kept = nonBlank(ids);
    if (kept.isEmpty())
        co_return false;
    Json body = kept;
    co_return co_await postQuietly(m_client, QStringLiteral("notifications/in-app/read"), std::move(body),
                                   QStringLiteral("[InAppNotificationService]"));
}

QCoro::Task<bool> InAppNotificationService::clear(QStringList ids) const
{
    const QStringList kept = nonBlank(ids);
    if (kept.isEmpty())
        co_return false;
    Json body = Json::object();
    body["notification_id"] = kept;
    co_return co_await postQuietly(m_client, QStringLiteral("notifications/in-app/clear"), std::move(body),
                                   QStringLiteral("[InAppNotificationService]"));
}

QCoro::Task<bool> NotificationReadService::markAsRead(QString notificationId, ApiClient client, QString deviceId)
{
    if (notificationId.trimmed().isEmpty() || deviceId.trimmed().isEmpty())
        co_return false;
    Json body = Json::object();
    body["device_id"] = deviceId;
    body["notification_id"] = QStringList{notificationId};
    co_return co_await postQuietly(std::move(client), QStringLiteral("notifications/mark-as-read"), std::move(body),
                                   QStringLiteral("[MarkAsRead]"));
}

} // namespace ferrolyn
