/*
 * Connects notifications to the session: it marks ids read at once or queues them, and fills the
 * steps that run at login and logout. An id that comes in without a ready session goes to the
 * pending queue, and the listener on the login state empties that queue when the session turns
 * ready. Both paths end in the same detached mark-read coroutine. The link gate and the listener
 * hold the container weakly, while the registry steps hold a plain pointer.
 */
#include "features/notifications/notification_wiring.h"

#include "core/async/async.h"
#include "core/logging/logging.h"
#include "core/navigation/app_link_gate.h"
#include "core/network/network_providers.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/in_app_notifications.h"
#include "features/notifications/login_catchup.h"
#include "features/notifications/notification_realtime_feed.h"
#include "features/notifications/notification_settings.h"
#include "features/notifications/push_registration.h"

#include <QPointer>

namespace ferrolyn {

namespace notification_wiring_detail {

bool sessionReady(const LoginAuthState& state)
{
    // Both parts are needed: a user alone, with the session flag still false, does not count as
    // ready.
    return state.user.has_value() && state.sessionReady;
}

// Runs detached, so nobody awaits its outcome: every exception ends in the log here. The container
// comes as a QPointer by value because it can be destroyed while the device id is being read.
QCoro::Task<void> markReadNow(QPointer<ProviderContainer> c, QString notificationId)
{
    if (!c)
        co_return;
    try {
        const NotificationDeviceIdReader readDevice = c->read(notificationDeviceIdReaderProvider);
        const QString deviceId = co_await readDevice();
        // The container is checked again after the suspension. A device id that is empty or only
        // spaces ends the attempt without a request, and the notification id is not queued again.
        if (!c || deviceId.trimmed().isEmpty())
            co_return;
        const ApiClient client = c->read(apiClientProvider);
        co_await NotificationReadService::markAsRead(notificationId, client, deviceId);
        qCInfo(lcInAppNotifications).noquote() << "[PushDebug] [MarkAsRead] marked read: " + notificationId;
    } catch (...) {
        qCWarning(lcInAppNotifications).noquote() << "[PushDebug] [MarkAsRead] " + notificationId + " failed: "
                                                         + describeException(std::current_exception());
    }
}

} // namespace notification_wiring_detail

void PendingMarkReadNotifier::add(const QString& notificationId)
{
    // A second click on the same notification before login adds nothing, so each id is sent once
    // when the queue drains.
    if (state().contains(notificationId))
        return;
    QStringList next = state();
    next.push_back(notificationId);
    setState(next);
}

// Empties the queue before the caller starts any request, so an id is handed out only once even if
// the login state changes again meanwhile.
QStringList PendingMarkReadNotifier::takeAll()
{
    QStringList taken = state();
    setState({});
    return taken;
}

const Provider<PendingMarkReadNotifier> pendingMarkReadProvider(
    "pendingMarkRead", [](Ref&) { return std::make_shared<PendingMarkReadNotifier>(); });

void markNotificationReadWhenReady(ProviderContainer& container, const QString& notificationId)
{
    namespace d = notification_wiring_detail;
    if (notificationId.isEmpty())
        return;
    if (d::sessionReady(container.read(loginAuthProvider).state())) {
        launchDetached(QStringLiteral("mark notification read"), d::markReadNow(&container, notificationId));
        return;
    }
    container.read(pendingMarkReadProvider).add(notificationId);
    qCInfo(lcInAppNotifications).noquote() << "[MarkAsRead] queued until login completes: " + notificationId;
}

std::shared_ptr<void> installNotificationWiring(ProviderContainer& container)
{
    namespace d = notification_wiring_detail;
    QPointer<ProviderContainer> c(&container);
    container.read(appLinkGateProvider).setNotificationReadMarker([c](const QString& id) {
        if (c)
            markNotificationReadWhenReady(*c, id);
    });
    // The handle is returned as shared_ptr<void>, so callers can keep the listener alive without
    // knowing its type.
    auto drain = std::make_shared<ListenerHandle>(container.read(loginAuthProvider).listen(
        [c](const LoginAuthState& previous, const LoginAuthState& now) {
            // Drains only on the step from not ready to ready. A later change within a ready
            // session, such as an updated user, has both states ready and returns here.
            if (!c || !d::sessionReady(now) || d::sessionReady(previous))
                return;
            const QStringList ids = c->read(pendingMarkReadProvider).takeAll();
            if (ids.isEmpty())
                return;
            qCInfo(lcInAppNotifications).noquote()
                << QStringLiteral("[MarkAsRead] session ready: marking %1 queued notification(s) read").arg(ids.size());
            for (const auto& id : ids)
                launchDetached(QStringLiteral("mark notification read"), d::markReadNow(c, id));
        }));
    return drain;
}

void installNotificationSteps(AuthFeatureRegistry& r, ProviderContainer& container)
{
    // The steps capture this plain pointer and do not check it, so the container must outlive
    // every call made through the registry.
    ProviderContainer* c = &container;
    r.onNotificationRealtimeConnect = [c](const PostLoginUser& user) -> QCoro::Task<void> {
        c->read(notificationRealtimeFeedProvider).connect(user.userId, user.isSeller());
        co_return;
    };
    r.onNotificationRealtimeClear = [c] { c->read(notificationRealtimeFeedProvider).clear(); };
    r.onLoginCatchupNotifications = [c]() -> QCoro::Task<void> {
        // Detached, so this login step completes at once and does not wait for the catch-up,
        // unlike the settings fetch and the push registration below, which are awaited.
        launchDetached(QStringLiteral("login catch-up"), runLoginCatchupNotifications(*c));
        co_return;
    };
    r.onNotificationSettingsFetch = [c](const PostLoginUser& user) -> QCoro::Task<void> {
        co_await c->read(notificationSettingsProvider).fetch(user.userId);
    };
    r.onNotificationSettingsClear = [c] { c->read(notificationSettingsProvider).clear(); };
    r.onPushRegistration = [c](const PostLoginUser& user) -> QCoro::Task<void> {
        co_await c->read(pushRegistrationProvider).registerUser(user.userId, user.isSeller());
    };
    r.onPushRegistrationClear = [c] {
        // The clear step is a plain function that cannot await, so the deregistration goes on in
        // the background after it returns.
        launchDetached(QStringLiteral("push deregister"), c->read(pushRegistrationProvider).deregister());
    };
    r.onNotificationPanelClear = [c] {
        // The existence check keeps logout from reading a list that was not created during the
        // session.
        if (c->exists(inAppNotificationListProvider.key()))
            c->read(inAppNotificationListProvider).clear();
        // A toast of the session that ended is not shown over the next one.
        if (c->exists(notificationToastQueueProvider.key()))
            c->read(notificationToastQueueProvider).reset();
    };
}

} // namespace ferrolyn
