/*
 * Fetches the in-app notification list and posts read and clear requests for it. The posting
 * methods share one path: blank ids are dropped, an empty rest counts as success without a
 * request, and `postQuietly` turns a refusal or an exception into a logged false. `fetch` is the
 * exception and lets a failed request throw, so its caller can tell a failure from an empty list.
 */
#include "features/notifications/in_app_notification_service.h"

#include "core/logging/logging.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInAppNotifications, "ferrolyn.notifications")

namespace ferrolyn {

namespace {

// The ids that are not blank (untrimmed); says how many were dropped.
QStringList nonBlankNotificationIds(const QStringList& ids, const QString& operation)
{
    // Trimming serves the test alone: "a", " " and " b" give "a" and " b", with one reported as
    // dropped.
    QStringList out;
    for (const auto& id : ids) {
        if (!id.trimmed().isEmpty())
            out.push_back(id);
    }
    if (out.size() != ids.size()) {
        qCInfo(lcInAppNotifications).noquote()
            << QStringLiteral("[InAppNotificationService] %1 dropped %2 blank id(s) the backend would 400 on; %3 left")
                   .arg(operation)
                   .arg(ids.size() - out.size())
                   .arg(out.size());
    }
    return out;
}

// Posts `body`; false (logged) on a failure or a reply carrying "error_message".
QCoro::Task<bool> postQuietly(ApiClient client, QString path, Json body, QString tag)
{
    // `client`, `path` and `body` are taken by value, so they live in the coroutine's frame and
    // stay valid while the request is under way.
    try {
        const HttpResponse reply = co_await client.transport.post(path, HttpBody(std::move(body)));
        // A reply can arrive without an exception and still be a refusal, so the body is looked at
        // before true is returned.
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
    // A copy in the coroutine's frame: the service may be destroyed while the request is awaited.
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
    const QStringList kept = nonBlankNotificationIds(ids, QStringLiteral("markAsReadBatch"));
    // Nothing to mark is a success, not a failure, and saves a request.
    if (kept.isEmpty())
        co_return true;
    // This endpoint takes the bare array, such as ["a","b"], where the other two wrap the ids in
    // an object.
    Json body = kept;
    co_return co_await postQuietly(m_client, QStringLiteral("notifications/in-app/read"), std::move(body),
                                   QStringLiteral("[InAppNotificationService]"));
}

QCoro::Task<bool> InAppNotificationService::clear(QStringList ids) const
{
    const QStringList kept = nonBlankNotificationIds(ids, QStringLiteral("clear"));
    if (kept.isEmpty())
        co_return true;
    Json body = Json::object();
    body["notification_id"] = kept;
    co_return co_await postQuietly(m_client, QStringLiteral("notifications/in-app/clear"), std::move(body),
                                   QStringLiteral("[InAppNotificationService]"));
}

QCoro::Task<bool> InAppNotificationService::markAsRead(QString deviceId, QStringList ids) const
{
    // Tested before the ids, so a blank device id gives false even when the id list is empty.
    if (deviceId.trimmed().isEmpty()) {
        qCInfo(lcInAppNotifications) << "[InAppNotificationService] markAsRead skipped: blank device_id";
        co_return false;
    }
    const QStringList kept = nonBlankNotificationIds(ids, QStringLiteral("markAsRead"));
    if (kept.isEmpty())
        co_return true;
    Json body = Json::object();
    body["device_id"] = deviceId;
    body["notification_id"] = kept;
    co_return co_await postQuietly(m_client, QStringLiteral("notifications/mark-as-read"), std::move(body),
                                   QStringLiteral("[InAppNotificationService]"));
}

QCoro::Task<bool> NotificationReadService::markAsRead(QString notificationId, ApiClient client, QString deviceId)
{
    // The service is a local of this coroutine, so the call is awaited here; handing its task back
    // unawaited would let the service die first.
    const InAppNotificationService service(std::move(client));
    QStringList ids;
    ids.push_back(notificationId);
    const bool ok = co_await service.markAsRead(deviceId, ids);
    co_return ok;
}

} // namespace ferrolyn
