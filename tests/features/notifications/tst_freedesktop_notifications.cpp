// OS notifications on Linux, against a notification service of our own on a
// private session bus started for the test.

#include "features/notifications/os/freedesktop_notifications.h"
#include "support/async_test.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::runTask;

// The notification service as the desktop offers it, recording each call.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString app, icon, summary, body;
        uint replaces = 0;
        QStringList actions;
        QVariantMap hints;
    };
    std::vector<Call> calls;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body-markup")};
    uint nextId = 40;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int)
    {
        calls.push_back({app, icon, summary, body, replaces, actions, hints});
        return replaces ? replaces : ++nextId;
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

class TestFreedesktopNotifications : public QObject {
    Q_OBJECT

    QProcess m_daemon;
    QString m_address;

    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(m_address, name); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(m_daemon.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, 5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }

    void showsAndOpensTheClickedLink()
    {
        QDBusConnection serviceBus = connect(QStringLiteral("service"));
        QVERIFY(serviceBus.isConnected());
        FakeNotificationService service;
        QVERIFY(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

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
        QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open"), QStringLiteral("mute"),
                                            QStringLiteral("Mute")}));
        const uint id = *surface.serviceIdFor(QStringLiteral("n1"));

        emit service.ActionInvoked(id + 100, QStringLiteral("default")); // another app's notification
        emit service.ActionInvoked(id, QStringLiteral("default"));
        QTRY_COMPARE(links.size(), 1);
        QCOMPARE(links.front(),
                 QStringLiteral("ferrolyn://notification?notificationId=n1&route=order-management&referenceId=PO-77"));
        emit service.ActionInvoked(id, QStringLiteral("mute"));
        QTRY_COMPARE(links.size(), 2);
        QVERIFY(links.back().endsWith(QStringLiteral("&actionIdentifier=mute")));

        // Shown again: it replaces its earlier notification.
        runTask(surface.show(n));
        QCOMPARE(service.calls.back().replaces, id);
        emit service.NotificationClosed(id, 2);
        QTRY_VERIFY(!surface.serviceIdFor(QStringLiteral("n1")));

        serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        serviceBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    void noServiceFails()
    {
        FreedesktopNotificationSurface surface(connect(QStringLiteral("app")), QStringLiteral("Ferrolyn"),
                                               QStringLiteral("ferrolyn"), QString(), {});
        AppNotification n;
        n.title = QStringLiteral("x");
        bool threw = false;
        try {
            runTask(surface.show(n));
        } catch (const std::exception&) {
            threw = true;
        }
        QVERIFY(threw);
    }
};

QTEST_MAIN(TestFreedesktopNotifications)
#include "tst_freedesktop_notifications.moc"
