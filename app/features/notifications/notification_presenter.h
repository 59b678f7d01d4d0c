#pragma once

// The one entry to the notification surfaces. Every road a notification comes
// by (realtime topics, login and resume catch-up, push messages) presents it
// through `presentNotification`, which shows each notification id once per
// login: one set of presented ids for all roads. The presenter shows an
// in-app toast (the toast slot) and an operating-system notification through
// the platform's `OsNotificationSurface`; a failed OS notification is caught
// here and logged once, never raised.

#include "core/providers/provider.h"
#include "features/notifications/notification_models.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace ferrolyn {

// An operating-system notification service (the freedesktop notification
// service on Linux, Windows toasts on Windows). `show` fails by throwing.
class OsNotificationSurface {
public:
    virtual ~OsNotificationSurface() = default;
    virtual QCoro::Task<void> show(AppNotification notification) = 0;
};

// A surface that shows nothing (a platform without one, and tests).
class NoOsNotificationSurface final : public OsNotificationSurface {
public:
    QCoro::Task<void> show(AppNotification) override { co_return; }
};

class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    virtual void showToast(const AppNotification& notification) = 0;
    // Never throws: a failure of the surface is logged.
    virtual QCoro::Task<void> showOsNotification(AppNotification notification) = 0;
};

// The desktop presenter: the toast slot and the platform surface. Logs the
// first failure of the surface, then stays quiet until a notification shows
// again.
class DesktopNotificationPresenter final : public NotificationPresenter {
public:
    DesktopNotificationPresenter(std::function<void(const AppNotification&)> onShowToast,
                                 std::shared_ptr<OsNotificationSurface> surface);
    void showToast(const AppNotification& notification) override;
    QCoro::Task<void> showOsNotification(AppNotification notification) override;

    int failuresSinceLastShown() const { return *m_failures; }

private:
    std::function<void(const AppNotification&)> m_onShowToast;
    std::shared_ptr<OsNotificationSurface> m_surface;
    std::shared_ptr<int> m_failures = std::make_shared<int>(0);
};

// The ids presented in this login, shared by every road; emptied at logout.
class PresentedNotificationIds {
public:
    // True the first time an id is seen; an empty id is never recorded and
    // always counts as new.
    bool markPresented(const QString& notificationId);
    bool contains(const QString& notificationId) const { return m_ids.contains(notificationId); }
    void clear() { m_ids.clear(); }
    int size() const { return static_cast<int>(m_ids.size()); }

private:
    QSet<QString> m_ids;
};

enum class PresentAs { osOnly, toastOnly, toastAndOs };

// Presents `n` unless its id was presented already in this login (then it
// logs "<tag> duplicate notificationId <id>, skipping" and returns false). The
// OS notification is started, not awaited.
bool presentNotification(ProviderContainer& container, const AppNotification& n, PresentAs as, const QString& tag);

// The platform's surface: the freedesktop service on Linux, Windows toasts on
// Windows, else none. Tests override it.
extern const Provider<OsNotificationSurface> osNotificationSurfaceProvider;
extern const Provider<NotificationPresenter> notificationPresenterProvider;
extern const Provider<PresentedNotificationIds> presentedNotificationIdsProvider;

} // namespace ferrolyn
