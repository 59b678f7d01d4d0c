/*
 * Shows notifications through the desktop's D-Bus notification service and turns clicks on them
 * back into links. Showing one first asks the service, once, whether it reads body markup, then
 * sends the Notify call and stores the links under the id the service returns. The two signal
 * handlers look that id up: an invoked action passes a link to the callback, and a close drops the
 * entry. Both maps are filled only after the reply, and each coroutine checks that the object
 * still exists after a wait before touching them.
 */
#include "features/notifications/os/freedesktop_notifications.h"

#include "core/async/async.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/os/notification_toast_form.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <stdexcept>

namespace ferrolyn {

namespace freedesktop_notifications_detail {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// In the notification protocol this key stands for a click on the notification itself rather than
// on one of its buttons.
const QString kDefaultAction = QStringLiteral("default");

// The reply of an asynchronous call, awaited on the event loop.
QCoro::Task<QDBusMessage> awaitCall(QDBusConnection bus, QDBusMessage call)
{
    Completer<QDBusMessage> done;
    // The call has a limit of 10000 ms; past it the watcher finishes with an error message, so the
    // awaiting coroutine goes on even when the service stays silent.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done](QDBusPendingCallWatcher* w) mutable {
        done.complete(w->reply());
        // Deleted later rather than here, because the watcher is still emitting the signal that
        // runs this lambda.
        w->deleteLater();
    });
    co_return co_await done;
}

QString markupEscaped(const QString& text)
{
    QString out = text;
    // The ampersand goes first. Done last, it would turn the "&lt;" made from "<" into "&amp;lt;",
    // and the reader would see the entity instead of the character.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

} // namespace freedesktop_notifications_detail

FreedesktopNotificationSurface::FreedesktopNotificationSurface(QDBusConnection bus, QString appName, QString scheme,
                                                               QString iconName,
                                                               std::function<void(const QString&)> onLink)
    : m_bus(std::move(bus)), m_appName(std::move(appName)), m_scheme(std::move(scheme)),
      m_iconName(std::move(iconName)), m_onLink(std::move(onLink))
{
    namespace d = freedesktop_notifications_detail;
    // The empty service name accepts the signal from any sender. The slots are matched by their
    // text signature, so a changed parameter type must be changed here and in the destructor too.
    m_bus.connect(QString(), d::kPath, d::kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QString(), d::kPath, d::kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

FreedesktopNotificationSurface::~FreedesktopNotificationSurface()
{
    namespace d = freedesktop_notifications_detail;
    m_bus.disconnect(QString(), d::kPath, d::kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(onActionInvoked(uint, QString)));
    m_bus.disconnect(QString(), d::kPath, d::kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(onNotificationClosed(uint, uint)));
}

QCoro::Task<bool> FreedesktopNotificationSurface::bodyMarkup()
{
    namespace d = freedesktop_notifications_detail;
    if (m_bodyMarkup) {
        const bool known = *m_bodyMarkup;
        co_return known;
    }
    // The surface can be destroyed during the call, so the answer is stored only if it still
    // exists, but it is returned in either case.
    const QPointer<FreedesktopNotificationSurface> self(this);
    const QDBusMessage reply = co_await d::awaitCall(
        m_bus, QDBusMessage::createMethodCall(d::kService, d::kPath, d::kInterface, QStringLiteral("GetCapabilities")));
    // Unknown capabilities: escape, which is harmless where markup is read.
    bool markup = true;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        markup = reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
    // The fallback is kept as well: after one failed query the bodies are escaped for the rest of
    // this object's life, and the service is not asked again.
    if (self)
        m_bodyMarkup = markup;
    co_return markup;
}

QCoro::Task<void> FreedesktopNotificationSurface::show(AppNotification n)
{
    namespace d = freedesktop_notifications_detail;
    const QPointer<FreedesktopNotificationSurface> self(this);
    const bool markup = co_await bodyMarkup();
    if (!self)
        co_return;

    Shown shown;
    shown.notificationId = n.notificationId;
    shown.launchLink = notificationLaunchLink(m_scheme, n);
    // The protocol takes a flat list of key and label pairs, so one button "reply" labelled
    // "Reply" gives default, Open, reply, Reply.
    QStringList actions{d::kDefaultAction, QStringLiteral("Open")};
    for (const auto& a : n.actions) {
        // An empty key could not be told apart on a click, and a second "default" would compete
        // with the entry for the notification itself.
        if (a.actionIdentifier.isEmpty() || a.actionIdentifier == d::kDefaultAction)
            continue;
        const std::optional<QString> id = a.actionIdentifier;
        shown.actionLinks.insert(a.actionIdentifier, notificationLaunchLink(m_scheme, n, id));
        actions << a.actionIdentifier << a.label;
    }
    const QString body = n.body.value_or(QString());
    // Zero asks for a new notification. A known id makes the service replace the one already on
    // screen, so showing the same notification twice does not stack two; without a notification id
    // there is nothing to match.
    const uint replaces = n.notificationId.isEmpty() ? 0u : m_byNotification.value(n.notificationId, 0u);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_scheme);

    QDBusMessage call = QDBusMessage::createMethodCall(d::kService, d::kPath, d::kInterface, QStringLiteral("Notify"));
    // The order and the D-Bus types of these arguments are fixed by the protocol, which is why the
    // last one is an explicit 32-bit integer. The value -1 leaves the display time to the service.
    call << m_appName << replaces << m_iconName << n.title << (markup ? d::markupEscaped(body) : body) << actions
         << hints << qint32(-1);
    const QDBusMessage reply = co_await d::awaitCall(m_bus, call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw std::runtime_error(("notification service: " + reply.errorName() + " " + reply.errorMessage())
                                     .trimmed()
                                     .toStdString());
    if (!self)
        co_return;
    const uint id = reply.arguments().constFirst().toUInt();
    // When a notification was replaced under the same service id, this overwrites its old links,
    // so a click follows the newest content.
    m_shown.insert(id, std::move(shown));
    if (!n.notificationId.isEmpty())
        m_byNotification.insert(n.notificationId, id);
}

std::optional<uint> FreedesktopNotificationSurface::serviceIdFor(const QString& notificationId) const
{
    const auto it = m_byNotification.constFind(notificationId);
    if (it == m_byNotification.constEnd())
        return std::nullopt;
    return *it;
}

void FreedesktopNotificationSurface::onActionInvoked(uint id, const QString& actionKey)
{
    namespace d = freedesktop_notifications_detail;
    const auto it = m_shown.constFind(id);
    // The service's signals also reach this object for notifications of other applications; an id
    // that was not stored here is ignored.
    if (it == m_shown.constEnd())
        return;
    // An unknown action key falls back to the launch link. The link is copied out, so the callback
    // may change the map without affecting it.
    const QString link = actionKey == d::kDefaultAction ? it->launchLink
                                                        : it->actionLinks.value(actionKey, it->launchLink);
    qCInfo(lcInAppNotifications).noquote() << "[NotificationClickHandler] OS notification clicked ("
                                                  + actionKey + ")";
    if (m_onLink)
        m_onLink(link);
}

void FreedesktopNotificationSurface::onNotificationClosed(uint id, uint)
{
    const auto it = m_shown.find(id);
    if (it == m_shown.end())
        return;
    // The id mapping goes only if it still points at the closed notification. If the same
    // notification was first shown as 7 and later as 9, closing 7 leaves the mapping to 9 in
    // place.
    if (m_byNotification.value(it->notificationId) == id)
        m_byNotification.remove(it->notificationId);
    m_shown.erase(it);
}

} // namespace ferrolyn
