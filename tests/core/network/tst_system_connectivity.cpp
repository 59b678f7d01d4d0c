/*
 * Tests how the connectivity source decides which kind of network is present and when it announces
 * a change. It asks NetworkManager on the bus first and falls back to the kernel's route tables,
 * so the fixture supplies both: a fake NetworkManager on a private bus, and table files in a
 * temporary directory with a socket pair to announce changes. A source starts out as connected and
 * emits a signal when a reading differs from what it last held. It loads after the first painted
 * frame, so a window is shown once before any test runs. Each test then writes its tables, creates
 * a source and waits on the event loop for the signals.
 */
#include "core/async/after_first_frame.h"
#include "core/network/connectivity_signals.h"
#include "core/network/system_connectivity.h"
#include "support/async_test.h"
#include "support/fake_notification_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

using namespace ferrolyn;
using namespace ferrolyn::connectivity_detail;
using ferrolyn::test::runTask;

namespace {

const QByteArray kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// A link route only: no default.
const QByteArray kIpv4Link = kIpv4Header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// A default route has destination and mask both zero. The flags 0003 combine up (1) and gateway
// (2).
const QByteArray kIpv4Default = kIpv4Link + "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
// Link-local and multicast routes, and the kernel's unreachable ::/0 on lo.
const QByteArray kIpv6NoDefault =
    "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000100 00000002 00000000 00000001     eth0\n"
    "ff000000000000000000000000000000 08 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000100 00000003 00000000 00000001     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "ffffffff 00000001 00000000 00200200       lo\n";
// The added row has the same all-zero destination and prefix length 00 as the lo row before it.
// What sets them apart is the flags field: 00000003 has the up bit and 00200200 does not.
const QByteArray kIpv6Default =
    kIpv6NoDefault +
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 "
    "00000400 00000006 00000000 00000003     eth0\n";

// NetworkManager's main object on a private bus: answers GetAll from
// `properties` and emits the signals a test asks for.
class FakeNetworkManagerObject final : public QDBusVirtualObject {
public:
    QVariantMap properties;
    // Lets a test tell whether the source queried the object again or worked from the signals.
    int getAllCalls = 0;
    QString introspect(const QString&) const override { return {}; }
    // Only a GetAll for NetworkManager's own interface gets the properties. Other calls get an
    // error reply, so that the caller is not left waiting for a timeout.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
            message.member() == QLatin1String("GetAll") &&
            message.arguments().value(0).toString() == QLatin1String("org.freedesktop.NetworkManager")) {
            ++getAllCalls;
            connection.send(message.createReply(QVariant::fromValue(properties)));
        } else {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     message.member()));
        }
        // Tells Qt that the message has been dealt with, so it sends no reply of its own.
        return true;
    }
};

QDBusMessage propertiesChanged(const QString& interface, const QVariantMap& changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/NetworkManager"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The order and types matter to the receiver: interface name, changed values, then the names
    // of invalidated properties, which are left empty here.
    signal << interface << changed << QStringList{};
    return signal;
}

QStringList kinds(const char* kind) { return {QString::fromLatin1(kind)}; }

} // namespace

class TestSystemConnectivity : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QWidget m_window;
    // The test's end of the socket pair, or -1 while no source has asked for a notifier. Tests
    // also read it as a sign that a source has started and turned to the route tables.
    int m_routeWriter = -1;

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Each file is closed at the end of its turn in the loop, so both are complete on disk before
    // a change is announced. Truncating keeps the tail of a longer earlier table from surviving.
    void writeTables(const QByteArray& ipv4, const QByteArray& ipv6)
    {
        for (const auto& [name, text] : {std::pair{"route", ipv4}, std::pair{"ipv6_route", ipv6}}) {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
    }

    // Route tables from the fixture files; changes are announced through a
    // datagram pair standing in for the netlink socket. No bus answers.
    SystemConnectivityPaths routePaths()
    {
        SystemConnectivityPaths paths;
        // Nothing creates a socket at this path, so connecting to the bus fails and the source
        // goes on to the tables.
        paths.busAddress = QStringLiteral("unix:path=") + path("no-bus");
        paths.ipv4Routes = path("route");
        paths.ipv6Routes = path("ipv6_route");
        paths.openRouteNotifier = [this] {
            int pair[2];
            // Datagrams keep each announcement a separate message, as on a netlink socket.
            if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0)
                return -1;
            // A source opened later gets a new pair, and the writer left from the earlier one
            // would otherwise leak.
            if (m_routeWriter >= 0)
                ::close(m_routeWriter);
            m_routeWriter = pair[1];
            return pair[0];
        };
        return paths;
    }

    // The byte says nothing about routes, so the source can learn the new state only by reading
    // the files again.
    void announceRouteChange()
    {
        QVERIFY(m_routeWriter >= 0);
        QCOMPARE(::send(m_routeWriter, "x", 1, 0), ssize_t(1));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The source loads after the first frame; with one painted, on the
        // next turn. The watch for it starts with the first request.
        bool painted = false;
        // The callback is queued before the window is shown, so the first paint can't be missed.
        runAfterFirstFrame(this, [&painted] { painted = true; });
        m_window.resize(40, 40);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        QTRY_VERIFY(painted);
    }

    void cleanup()
    {
        if (m_routeWriter >= 0)
            ::close(m_routeWriter);
        // Back to -1, so that the next row waits for its own source and isn't satisfied by an old
        // descriptor.
        m_routeWriter = -1;
    }

    void routeTables_data()
    {
        QTest::addColumn<QByteArray>("ipv4");
        QTest::addColumn<QByteArray>("ipv6");
        QTest::addColumn<bool>("defaultRoute");
        QTest::addRow("IPv4 default through a gateway") << kIpv4Default << kIpv6NoDefault << true;
        QTest::addRow("no default route") << kIpv4Link << kIpv6NoDefault << false;
        QTest::addRow("IPv6 only") << kIpv4Header << kIpv6Default << true;
        QTest::addRow("empty tables") << QByteArray() << QByteArray() << false;
        // The gateway is zero and the flags are 0001, up without a gateway. That still counts as a
        // default route, since a tunnel needs no next hop.
        QTest::addRow("a default without a gateway (a tunnel)")
            << kIpv4Header + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n" << QByteArray() << true;
        // The flags 0002 have the gateway bit but not the up bit, so the route doesn't count.
        QTest::addRow("a default route that is down")
            << kIpv4Header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" << kIpv6NoDefault << false;
        // The flags 0201 are up plus the reject bit 0200: the route exists in order to refuse
        // traffic.
        QTest::addRow("an unreachable IPv4 default")
            << kIpv4Header + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n" << QByteArray() << false;
        QTest::addRow("0.0.0.0/1 and 128.0.0.0/1 are not a default")
            << kIpv4Header + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000080\t0\t0\t0\n"
                             "tun0\t00000080\t00000000\t0001\t0\t0\t0\t00000080\t0\t0\t0\n"
            << QByteArray() << false;
        // The IPv6 counterpart: the destination is all zeros, but the prefix length in the second
        // field is 01.
        QTest::addRow("::/1 is not a default")
            << kIpv4Header
            << QByteArray("00000000000000000000000000000000 01 00000000000000000000000000000000 00 "
                          "00000000000000000000000000000000 00000400 00000001 00000000 00000001     tun0\n")
            << false;
        // The row ends right after the mask, the last field needed to recognise a default, so it
        // counts.
        QTest::addRow("a last line without its line feed")
            << QByteArray(kIpv4Header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000")
            << QByteArray() << true;
        // This row stops at the flags. Without a mask it can't be known to be a default, so it is
        // ignored.
        QTest::addRow("a cut row") << kIpv4Header + "eth0\t00000000\t010200C0\t0003\n" << QByteArray() << false;
    }

    void routeTables()
    {
        QFETCH(QByteArray, ipv4);
        QFETCH(QByteArray, ipv6);
        QFETCH(bool, defaultRoute);
        // A default route in either family is enough.
        QCOMPARE(hasIpv4DefaultRoute(ipv4) || hasIpv6DefaultRoute(ipv6), defaultRoute);

        // The same through the source, which reports "none" without one.
        writeTables(ipv4, ipv6);
        SystemConnectivitySource source(routePaths());
        QSignalSpy changes(&source, &ConnectivitySource::connectivityChanged);
        // The notifier is opened when the source loads, which happens on a later turn of the event
        // loop and not in the constructor.
        QTRY_VERIFY(m_routeWriter >= 0);
        QCoreApplication::processEvents();
        QCOMPARE(source.currentKinds(), routeKinds(defaultRoute));
        // The start counts as connected: only a difference is announced.
        QCOMPARE(changes.size(), defaultRoute ? 0 : 1);
    }

    // The table is read again on each announcement, and a reading that
    // changes the kinds is reported once.
    void routeChangesAreFollowed()
    {
        writeTables(kIpv4Link, kIpv6NoDefault);
        SystemConnectivitySource source(routePaths());
        QSignalSpy changes(&source, &ConnectivitySource::connectivityChanged);
        // There is no default route and the source starts as connected, so the first reading is
        // itself a change. Taking it out of the spy lets the steps below count from zero.
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.takeFirst().at(0).toStringList(), kinds("none"));

        struct Step {
            QByteArray ipv4, ipv6;
            const char* kind;
            bool reported;
        };
        // Each step starts from the state the previous one left, so the order matters. Steps two
        // and three move the default route from IPv4 to IPv6 by way of having both; the kind stays
        // "other" throughout and nothing may be reported.
        const Step steps[] = {
            {kIpv4Default, kIpv6NoDefault, "other", true},
            {kIpv4Default, kIpv6Default, "other", false},
            {kIpv4Link, kIpv6Default, "other", false},
            {kIpv4Link, kIpv6NoDefault, "none", true},
            {kIpv4Link, kIpv6Default, "other", true},
        };
        for (const Step& step : steps) {
            writeTables(step.ipv4, step.ipv6);
            announceRouteChange();
            announceRouteChange(); // a burst is one reading
            if (step.reported) {
                QTRY_COMPARE(changes.size(), 1);
                QCOMPARE(changes.takeFirst().at(0).toStringList(), kinds(step.kind));
            } else {
                // That no signal comes can be shown only by giving it time to arrive.
                QTest::qWait(30);
                QCOMPARE(changes.size(), 0);
            }
            QCOMPARE(source.currentKinds(), kinds(step.kind));
        }
    }

    // Without a way to hear of changes, or without the tables, the network
    // counts as connected, whatever the tables say.
    void nothingToFollowCountsAsConnected_data()
    {
        QTest::addColumn<bool>("notifier");
        QTest::addColumn<bool>("tables");
        QTest::addRow("no route notifications") << false << true;
        QTest::addRow("no routing table") << true << false;
    }

    void nothingToFollowCountsAsConnected()
    {
        QFETCH(bool, notifier);
        QFETCH(bool, tables);
        // These tables have no default route and would read as "none", so the answer "other" can't
        // have come from them.
        writeTables(kIpv4Link, kIpv6NoDefault);
        SystemConnectivityPaths paths = routePaths();
        bool asked = false;
        // The replacement never touches m_routeWriter, so a flag of its own shows that the source
        // asked and was refused.
        if (!notifier)
            paths.openRouteNotifier = [&asked] {
                asked = true;
                return -1;
            };
        // The IPv6 table stays in place without a default route. One missing table is enough to
        // make the reading unusable.
        if (!tables)
            paths.ipv4Routes = path("missing");
        SystemConnectivitySource source(paths);
        QSignalSpy changes(&source, &ConnectivitySource::connectivityChanged);
        QTRY_VERIFY(asked || m_routeWriter >= 0);
        QTest::qWait(30);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(source.currentKinds(), kinds("other"));
        QCOMPARE(runTask(source.checkConnectivity()), kinds("other"));
        // Asking does not use the answer up.
        QCOMPARE(runTask(source.checkConnectivity()), kinds("other"));
        QCOMPARE(source.currentKinds(), kinds("other"));
    }

    // The states 50, 60 and 70 take the kind from the connection type, and an unlisted or empty
    // type becomes "other". At 20 and 30 the type is ignored and the kind is "none".
    void networkManagerKinds_data()
    {
        QTest::addColumn<uint>("state");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::addRow("global, ethernet") << 70u << "802-3-ethernet" << "ethernet";
        QTest::addRow("global, wifi") << 70u << "802-11-wireless" << "wifi";
        QTest::addRow("site, gsm") << 60u << "gsm" << "mobile";
        QTest::addRow("local, cdma") << 50u << "cdma" << "mobile";
        QTest::addRow("global, bluetooth") << 70u << "bluetooth" << "bluetooth";
        QTest::addRow("global, vpn") << 70u << "vpn" << "other";
        QTest::addRow("global, no primary connection") << 70u << "" << "other";
        QTest::addRow("disconnected") << 20u << "802-11-wireless" << "none";
        QTest::addRow("disconnecting") << 30u << "802-3-ethernet" << "none";
        // Not known to be unreachable: counted as connected.
        QTest::addRow("connecting") << 40u << "802-11-wireless" << "wifi";
        QTest::addRow("asleep") << 10u << "" << "other";
        QTest::addRow("unknown") << 0u << "" << "other";
    }

    void networkManagerKinds()
    {
        QFETCH(uint, state);
        QFETCH(QString, type);
        QFETCH(QString, kind);
        // The namespace is spelled out because this test method has the same name and would hide
        // the function.
        QCOMPARE(connectivity_detail::networkManagerKinds(state, type), QStringList{kind});
    }

    // Against NetworkManager on a private bus: its first answer, then its
    // signals; the route tables (no default route) are not consulted.
    void followsNetworkManagerOnTheBus()
    {
        test::PrivateSessionBus bus;
        QVERIFY2(bus.start(), qPrintable(bus.error()));
        QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-nm"));
        FakeNetworkManagerObject manager;
        // State 70 with a wireless type gives "wifi", which differs from the starting "other" and
        // so produces the first signal. The numbers are unsigned because D-Bus keeps signed and
        // unsigned integers apart.
        manager.properties = {{QStringLiteral("State"), 70u},
                              {QStringLiteral("Connectivity"), 4u},
                              {QStringLiteral("PrimaryConnectionType"), QStringLiteral("802-11-wireless")}};
        // The object goes up before the name is claimed, so whoever finds the name also finds
        // something to answer it.
        QVERIFY(service.registerVirtualObject(QStringLiteral("/org/freedesktop/NetworkManager"), &manager));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.NetworkManager")));

        writeTables(kIpv4Link, kIpv6NoDefault);
        SystemConnectivityPaths paths = routePaths();
        paths.busAddress = bus.address();
        {
            // The enclosing block ends this source before the name leaves the bus, so the signals
            // counted after it belong to the fallback alone.
            SystemConnectivitySource source(paths);
            QSignalSpy changes(&source, &ConnectivitySource::connectivityChanged);
            QTRY_COMPARE(changes.size(), 1);
            QCOMPARE(changes.takeFirst().at(0).toStringList(), kinds("wifi"));
            QCOMPARE(manager.getAllCalls, 1);
            // The route notifier was never opened, so the tables played no part in the answer.
            QCOMPARE(m_routeWriter, -1);

            struct Step {
                QDBusMessage signal;
                const char* expected; // nullptr: nothing reported
            };
            QDBusMessage stateChanged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/NetworkManager"),
                                                                   QStringLiteral("org.freedesktop.NetworkManager"),
                                                                   QStringLiteral("StateChanged"));
            stateChanged << 70u;
            // The steps build on each other. State 20 gives "none"; the change to ethernet is
            // stored in silence; when the state returns to 70, the stored type makes it "ethernet"
            // and not the earlier "wifi". The Device step carries State 70 and would bring back
            // "wifi" if its interface name were ignored. The last step changes type and state
            // together and must give one signal.
            const Step steps[] = {
                {propertiesChanged(QStringLiteral("org.freedesktop.NetworkManager"), {{QStringLiteral("State"), 20u}}),
                 "none"},
                // Another interface's properties are not NetworkManager's.
                {propertiesChanged(QStringLiteral("org.freedesktop.NetworkManager.Device"),
                                   {{QStringLiteral("State"), 70u}}),
                 nullptr},
                // The type is kept while disconnected.
                {propertiesChanged(QStringLiteral("org.freedesktop.NetworkManager"),
                                   {{QStringLiteral("PrimaryConnectionType"), QStringLiteral("802-3-ethernet")}}),
                 nullptr},
                {stateChanged, "ethernet"},
                {propertiesChanged(QStringLiteral("org.freedesktop.NetworkManager"),
                                   {{QStringLiteral("Metered"), 4u}}),
                 nullptr},
                {propertiesChanged(QStringLiteral("org.freedesktop.NetworkManager"),
                                   {{QStringLiteral("PrimaryConnectionType"), QStringLiteral("gsm")},
                                    {QStringLiteral("State"), 60u}}),
                 "mobile"},
            };
            for (const Step& step : steps) {
                QVERIFY(service.send(step.signal));
                if (step.expected) {
                    QTRY_COMPARE(changes.size(), 1);
                    QCOMPARE(changes.takeFirst().at(0).toStringList(), kinds(step.expected));
                } else {
                    QTest::qWait(50);
                    QCOMPARE(changes.size(), 0);
                }
            }
            QCOMPARE(runTask(source.checkConnectivity()), kinds("mobile"));
        }

        // NetworkManager gone from the bus: the route tables are read.
        QVERIFY(service.unregisterService(QStringLiteral("org.freedesktop.NetworkManager")));
        // The bus address still works, but nobody owns the NetworkManager name there. The source
        // must then fall back just as it does without a bus.
        SystemConnectivitySource fallback(paths);
        QSignalSpy changes(&fallback, &ConnectivitySource::connectivityChanged);
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.takeFirst().at(0).toStringList(), kinds("none"));
        // This time the notifier was opened, so changes to the tables can be announced and
        // followed.
        QVERIFY(m_routeWriter >= 0);
        writeTables(kIpv4Default, kIpv6NoDefault);
        announceRouteChange();
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.takeFirst().at(0).toStringList(), kinds("other"));
        // Named connections are kept by Qt until they are disconnected by name.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-nm"));
    }

};

// The fixture holds a QWidget, so this test needs a main function with a GUI application.
FERROLYN_TEST_MAIN(TestSystemConnectivity)
#include "tst_system_connectivity.moc"
