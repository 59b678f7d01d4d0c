/*
 * Puts notifications on screen, each non-empty id once. presentNotification records the id in the
 * shared set before it touches the presenter, then sends the notification to the in-app toast, the
 * operating system, or both. The toast runs at once through a callback into the toast queue, while
 * the OS notification runs as a detached coroutine that handles its own failures. The providers at
 * the end choose the platform's surface and wire it to the presenter.
 */
#include "features/notifications/notification_presenter.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/navigation/deep_link_listener.h"
#include "core/navigation/deep_link_scheme.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/in_app_notifications.h"
#include "features/notifications/os/freedesktop_notifications.h"
#include "features/notifications/os/windows_toast_surface.h"

#if defined(Q_OS_WIN)
#include "core/window/client_icons.h"
#include "core/window/platform_appearance.h"
#include "ferrolyn_win32/taskbar_integration.h"
#endif

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QPointer>

namespace ferrolyn {

// Either argument may be empty: the matching show method then does nothing.
DesktopNotificationPresenter::DesktopNotificationPresenter(std::function<void(const AppNotification&)> onShowToast,
                                                           std::shared_ptr<OsNotificationSurface> surface)
    : m_onShowToast(std::move(onShowToast)), m_surface(std::move(surface))
{
}

void DesktopNotificationPresenter::showToast(const AppNotification& notification)
{
    if (m_onShowToast)
        m_onShowToast(notification);
}

// Takes the notification by value because presentNotification does not wait for it: a reference
// could dangle once the caller returns.
QCoro::Task<void> DesktopNotificationPresenter::showOsNotification(AppNotification notification)
{
    // Members are copied into locals before the first suspension and nothing after it uses `this`,
    // so the presenter may be destroyed while a show is pending. The failure counter is shared for
    // the same reason.
    const std::shared_ptr<OsNotificationSurface> surface = m_surface;
    const std::shared_ptr<int> failures = m_failures;
    if (!surface)
        co_return;
    // Nothing may escape, since the caller does not await the result. A success sets the counter
    // back to 0, so in the run fail, fail, success, fail the first and the last failure are
    // logged.
    try {
        co_await surface->show(std::move(notification));
        *failures = 0;
    } catch (...) {
        // A missing or broken notification service fails every toast: say it once.
        if ((*failures)++ == 0) {
            qCWarning(lcInAppNotifications).noquote()
                << "[DesktopWebToastPresenter] OS notification failed (further failures not logged): "
                       + describeException(std::current_exception());
        }
    }
}

// Tests and records in one call, so a caller needs no separate contains check first.
bool PresentedNotificationIds::markPresented(const QString& notificationId)
{
    // Notifications without an id cannot be told apart; recording the empty id would suppress
    // every later one as a duplicate of the first.
    if (notificationId.isEmpty())
        return true;
    if (m_ids.contains(notificationId))
        return false;
    m_ids.insert(notificationId);
    return true;
}

bool presentNotification(ProviderContainer& container, const AppNotification& n, PresentAs as, const QString& tag)
{
    // The id is used up before anything is shown and whatever `as` says. After a toastOnly call,
    // an osOnly call with the same id is skipped, and an OS notification that fails is not tried
    // again under that id.
    if (!container.read(presentedNotificationIdsProvider).markPresented(n.notificationId)) {
        qCInfo(lcInAppNotifications).noquote() << tag + QStringLiteral(" duplicate notificationId ")
                                                      + n.notificationId + QStringLiteral(", skipping");
        return false;
    }
    NotificationPresenter& presenter = container.read(notificationPresenterProvider);
    // Both tests exclude the opposite single mode, so toastAndOs passes each of them, toast first.
    if (as != PresentAs::osOnly)
        presenter.showToast(n);
    if (as != PresentAs::toastOnly)
        launchDetached(QStringLiteral("os notification"), presenter.showOsNotification(n));
    // True means the id was new, not that the OS notification appeared; it may still be running or
    // fail later.
    return true;
}

const Provider<OsNotificationSurface> osNotificationSurfaceProvider(
    "osNotificationSurface", [](Ref& ref) -> std::shared_ptr<OsNotificationSurface> {
#if defined(Q_OS_LINUX)
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without a session bus the silent surface is used. Its show succeeds, so the presenter
        // counts no failures, and this line is the only trace in the log.
        if (!bus.isConnected()) {
            qCInfo(lcInAppNotifications) << "[NotificationPresenterProvider] no session bus: no OS notifications";
            return std::make_shared<NoOsNotificationSurface>();
        }
        // A link can arrive after the container is gone; the QPointer is null by then and the link
        // is dropped.
        QPointer<ProviderContainer> container(&ref.container());
        const AppEnv env = activeEnv();
        const QString appName = ref.read(clientConfigProvider).state().displayName(env);
        return std::make_shared<FreedesktopNotificationSurface>(
            bus, appName, schemeForEnv(env), QStringLiteral("mail-message-new"), [container](const QString& link) {
                if (container)
                    receiveDeepLink(*container, link);
            });
#elif defined(Q_OS_WIN)
        const AppEnv env = activeEnv();
        const QString appName = ref.read(clientConfigProvider).state().displayName(env);
        // The process may have no id of its own; an empty string is passed on in that case.
        const std::optional<std::wstring> processAumid = win32::ProcessAppUserModelId();
        // The icon path is picked once, while the surface is being built, from the appearance at
        // that moment.
        const QString icon = absoluteAssetPath(bannerIcon(PlatformAppearance::instance().current()));
        return std::make_shared<WindowsToastSurface>(
            makeNativeWindowsToastPlatform(),
            windowsToastIdentity(appName, processAumid ? QString::fromStdWString(*processAumid) : QString(), icon),
            schemeForEnv(env));
#else
        (void)ref;
        return std::make_shared<NoOsNotificationSurface>();
#endif
    });

const Provider<NotificationPresenter> notificationPresenterProvider(
    "notificationPresenter", [](Ref& ref) -> std::shared_ptr<NotificationPresenter> {
        // Guards the toast callback in the same way: once the container is destroyed, a toast is
        // dropped.
        QPointer<ProviderContainer> container(&ref.container());
        // Shared, not owned by the presenter's lifetime alone: a running show keeps it.
        std::shared_ptr<OsNotificationSurface> surface(&ref.read(osNotificationSurfaceProvider),
                                                       [](OsNotificationSurface*) {});
        return std::make_shared<DesktopNotificationPresenter>(
            [container](const AppNotification& n) {
                // The queue is looked up for each toast, so creating the presenter does not create
                // the queue.
                if (container)
                    container->read(notificationToastQueueProvider).show(n);
            },
            surface);
    });

// Duplicate detection works only while all callers read this same instance; a second set would
// start empty and let ids already shown through again.
const Provider<PresentedNotificationIds> presentedNotificationIdsProvider(
    "presentedNotificationIds", [](Ref&) { return std::make_shared<PresentedNotificationIds>(); });

} // namespace ferrolyn
