#pragma once

// Operating-system notifications on Linux: the desktop's notification service
// ("org.freedesktop.Notifications" on the session bus). A notification is
// sent with a default action and one action per button; when the user clicks
// it, the service's ActionInvoked signal hands back the notification's launch
// link (or the button's), which goes to `onLink` (the deep-link listener).
// Bodies are sent as plain text: markup is escaped where the service reads
// body markup.

#include "features/notifications/notification_presenter.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace ferrolyn {

class FreedesktopNotificationSurface final : public QObject, public OsNotificationSurface {
    Q_OBJECT

public:
    FreedesktopNotificationSurface(QDBusConnection bus, QString appName, QString scheme, QString iconName,
                                   std::function<void(const QString& link)> onLink);
    ~FreedesktopNotificationSurface() override;

    // Throws when the service is missing or refuses the notification.
    QCoro::Task<void> show(AppNotification notification) override;

    // The service's id of the last notification shown for a notification id.
    std::optional<uint> serviceIdFor(const QString& notificationId) const;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Shown {
        QString notificationId;
        QString launchLink;
        QHash<QString, QString> actionLinks;
    };

    QCoro::Task<bool> bodyMarkup();

    QDBusConnection m_bus;
    QString m_appName;
    QString m_scheme;
    QString m_iconName;
    std::function<void(const QString&)> m_onLink;
    QHash<uint, Shown> m_shown;
    QHash<QString, uint> m_byNotification;
    std::optional<bool> m_bodyMarkup;
};

} // namespace ferrolyn
