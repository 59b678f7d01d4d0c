/*
 * Carries out the toast's three actions, all built on dismiss, which starts the mark-read in the
 * background, empties the slot and hands back a Completer for the outcome. A tap ignores that
 * outcome and navigates at once, while a refresh waits on it for a limited time before restarting.
 */
#include "features/notifications/notification_toast_controller.h"

#include "core/logging/logging.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/notifications/in_app_notifications.h"

namespace ferrolyn {

NotificationToastController::NotificationToastController(ProviderContainer& container, AppRestartCallback restart)
    : m_container(&container), m_restart(std::move(restart))
{
}

Completer<bool> NotificationToastController::dismiss(const AppNotification& notification)
{
    Completer<bool> result;
    // The container is held weakly, so once it is gone the call reports false and touches nothing.
    if (!m_container) {
        result.complete(false);
        return result;
    }
    if (!notification.notificationId.isEmpty()) {
        ApiClient client = m_container->read(apiClientProvider);
        const QString deviceId = m_container->read(notificationDeviceIdProvider).state();
        // The coroutine owns copies of the id, client and device id, so it can finish after this
        // call has returned and the toast is gone.
        launch(QStringLiteral("toast mark read"),
               [result, id = notification.notificationId, client, deviceId]() mutable -> QCoro::Task<void> {
                   const bool ok = co_await NotificationReadService::markAsRead(id, client, deviceId);
                   result.complete(ok);
               });
    } else {
        result.complete(false);
    }
    m_container->read(notificationToastQueueProvider).clear(notification);
    return result;
}

void NotificationToastController::tap(const AppNotification& notification)
{
    dismiss(notification);
    if (m_container)
        handleNotificationClick(*m_container, notification, std::nullopt);
}

QCoro::Task<void> NotificationToastController::refresh(AppNotification notification)
{
    if (!m_container)
        co_return;
    const Completer<bool> markRead = dismiss(notification);
    Scheduler& scheduler = m_container->read(schedulerProvider);
    // Copied before the wait, so that nothing after the co_await reads this controller, which may
    // be gone by then.
    const AppRestartCallback restart = m_restart;

    // Whichever comes first: the mark-read result or the 3 s limit.
    Completer<void> settled;
    // With a reply after 400 ms the restart begins at 400 ms; with no reply it begins at 3000 ms.
    launch(QStringLiteral("toast refresh wait"), [markRead, settled]() mutable -> QCoro::Task<void> {
        co_await markRead;
        settled.complete();
    });
    TimerHandle limit = scheduler.callLater(kRefreshMarkReadWaitMs, [settled]() mutable { settled.complete(); });
    co_await settled;
    limit.cancel();
    if (restart)
        co_await restart();
}

} // namespace ferrolyn
