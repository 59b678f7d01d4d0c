#pragma once

// What the toast's controls do: dismiss (mark read without waiting, empty the
// slot), tap (dismiss and open the notification's page) and refresh (dismiss,
// give the mark-read at most 3 s, then restart the app through the injected
// callback, which flushes open editors first).

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/notifications/notification_models.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

namespace ferrolyn {

using AppRestartCallback = std::function<QCoro::Task<void>()>;

class NotificationToastController {
public:
    static constexpr int kRefreshMarkReadWaitMs = 3000;

    NotificationToastController(ProviderContainer& container, AppRestartCallback restart);

    // The mark-read result (false at once for a notification without an id).
    Completer<bool> dismiss(const AppNotification& notification);
    void tap(const AppNotification& notification);
    QCoro::Task<void> refresh(AppNotification notification);

private:
    QPointer<ProviderContainer> m_container;
    AppRestartCallback m_restart;
};

} // namespace ferrolyn
