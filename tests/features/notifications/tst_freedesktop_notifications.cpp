// OS notifications on Linux, against a notification service of our own on a
// private session bus started for the test.

#include "features/notifications/os/freedesktop_notifications.h"
#include "support/async_test.h"
#include "support/fake_notification_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::FakeNotificationService;
using ferrolyn::test::runTask;

// The two named connections stand for the two sides: "service" carries the fake service and "app"
// the surface, so calls and signals cross the bus although both ends live in this process. The
// slots run in the order they are declared.
class TestFreedesktopNotifications : public QObject {
    Q_OBJECT

    ferrolyn::test::PrivateSessionBus m_bus;

    // Qt hands back the existing connection when the name is already taken, so both slots share
    // one "app" connection.
    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(m_bus.address(), name); }

private Q_SLOTS:
    void initTestCase()
    {
        // scripts/install-deps installs dbus: a bus that does not start is a failure, not a skip.
        QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
    }
    void cleanupTestCase()
    {
        // Qt keeps named connections in a process-wide table, so they outlive the slots and are
        // dropped here by name while m_bus still exists.
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    }

    void showsAndOpensTheClickedLink()
    {
        QDBusConnection serviceBus = connect(QStringLiteral("service"));
        QVERIFY(serviceBus.isConnected());
        FakeNotificationService service;
        QVERIFY(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        // The name is claimed after the object is registered, so whoever finds the name also finds
        // an object behind it.
        QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

        // The surface's callback holds a reference to this list, so it must be declared before the
        // surface and outlive it.
        QStringList links;
        FreedesktopNotificationSurface surface(connect(QStringLiteral("app")), QStringLiteral("Ferrolyn"),
                                               QStringLiteral("ferrolyn"), QStringLiteral("icon"),
                                               [&links](const QString& l) { links << l; });
        AppNotification n;
        n.notificationId = QStringLiteral("n1");
        n.title = QStringLiteral("Order claimed");
        n.body = QStringLiteral("PO-77 <b>claimed</b> & ready");
        n.route = QStringLiteral("order-management");
        n.referenceId = QStringLiteral("PO-77");
        n.actions = {{QStringLiteral("Mute"), QStringLiteral("mute")}};
        runTask(surface.show(n));
        QCOMPARE(service.calls.size(), std::size_t(1));
        const auto& call = service.calls.front();
        QCOMPARE(call.app, QStringLiteral("Ferrolyn"));
        QCOMPARE(call.summary, QStringLiteral("Order claimed"));
        // The service reads markup: the body stays plain text.
        QCOMPARE(call.body, QStringLiteral("PO-77 &lt;b&gt;claimed&lt;/b&gt; &amp; ready"));
        // The list is flat, identifier before label, the reverse of the label-first order in
        // n.actions. "default" comes first and stands for a click on the notification itself.
        QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open"), QStringLiteral("mute"),
                                            QStringLiteral("Mute")}));
        const uint id = *surface.serviceIdFor(QStringLiteral("n1"));

        // Signals from one sender arrive in order, so this foreign id has been delivered by the
        // time the next signal opens its link.
        emit service.ActionInvoked(id + 100, QStringLiteral("default")); // another app's notification
        emit service.ActionInvoked(id, QStringLiteral("default"));
        // The signal travels over the bus and is handled only once the event loop runs, so the
        // check has to poll.
        QTRY_COMPARE(links.size(), 1);
        QCOMPARE(links.front(),
                 QStringLiteral("ferrolyn://notification?notificationId=n1&route=order-management&referenceId=PO-77"));
        emit service.ActionInvoked(id, QStringLiteral("mute"));
        QTRY_COMPARE(links.size(), 2);
        QVERIFY(links.back().endsWith(QStringLiteral("&actionIdentifier=mute")));

        // Shown again: it replaces its earlier notification.
        runTask(surface.show(n));
        // Closing the first id below makes the surface forget n1, so the second show must have
        // left n1 on that same id.
        QCOMPARE(service.calls.back().replaces, id);
        emit service.NotificationClosed(id, 2);
        QTRY_VERIFY(!surface.serviceIdFor(QStringLiteral("n1")));

        // The name has to be free again, because noServiceFails needs a bus on which nobody owns
        // it.
        serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        serviceBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    void noServiceFails()
    {
        // The bus connection works here and only the service is absent. The empty link callback is
        // enough, since no notification gets as far as a click.
        FreedesktopNotificationSurface surface(connect(QStringLiteral("app")), QStringLiteral("Ferrolyn"),
                                               QStringLiteral("ferrolyn"), QString(), {});
        AppNotification n;
        n.title = QStringLiteral("x");
        bool threw = false;
        // The error leaves the coroutine through runTask, and a flag records it so that the check
        // stands outside the try block.
        try {
            runTask(surface.show(n));
        } catch (const std::exception&) {
            threw = true;
        }
        QVERIFY(threw);
    }
};

FERROLYN_TEST_MAIN(TestFreedesktopNotifications)
#include "tst_freedesktop_notifications.moc"
