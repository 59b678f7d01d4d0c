/*
 * Reports the kind of network in use, from NetworkManager over D-Bus when it answers and from the
 * kernel's route tables otherwise. load() runs after the first frame, subscribes to signals and
 * asks for the current properties; a missing bus or a failed answer leads to followRoutes(), which
 * reads the tables again whenever the netlink socket wakes it. m_follows records which source is
 * in charge, and the D-Bus signal handlers act only while that is NetworkManager. Both ways end in
 * report(), which emits only on a change.
 */
#include "core/network/system_connectivity.h"

#include "core/async/after_first_frame.h"
#include "core/network/connectivity_signals.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ferrolyn {

namespace connectivity_detail {

namespace {

constexpr unsigned kRouteUp = 0x0001;     // RTF_UP
constexpr unsigned kRouteReject = 0x0200; // RTF_REJECT

// Calls `row` with the white-space separated fields of each line.
template <typename F>
bool anyRow(QByteArrayView table, F row)
{
    while (!table.isEmpty()) {
        // The last line may lack its newline; min() below then keeps the slice inside the table.
        qsizetype end = table.indexOf('\n');
        if (end < 0)
            end = table.size();
        QByteArrayView line = table.first(end);
        table = table.sliced(std::min(end + 1, table.size()));
        // Fields after the twelfth are dropped. The views point into `table`, so `row` must not
        // keep them.
        QByteArrayView fields[12];
        int count = 0;
        while (count < 12) {
            qsizetype i = 0;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            line = line.sliced(i);
            if (line.isEmpty())
                break;
            qsizetype j = 0;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t')
                ++j;
            fields[count++] = line.first(j);
            line = line.sliced(j);
        }
        // A blank line arrives with a count of 0, so `row` has to check the count before it reads
        // a field. The first match ends the scan.
        if (row(fields, count))
            return true;
    }
    return false;
}

bool allZeros(QByteArrayView hex)
{
    // An empty field must not pass for a zero address.
    if (hex.isEmpty())
        return false;
    for (char c : hex) {
        if (c != '0')
            return false;
    }
    return true;
}

// A route's flags in hexadecimal; false when the field is not a number.
bool usableFlags(QByteArrayView hex)
{
    bool ok = false;
    const unsigned flags = QByteArray(hex.data(), hex.size()).toUInt(&ok, 16);
    // 0003 passes; 0002 fails because the route is not up, and 0201 because it rejects traffic.
    return ok && (flags & kRouteUp) && !(flags & kRouteReject);
}

} // namespace

bool hasIpv4DefaultRoute(QByteArrayView table)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    return anyRow(table, [](const QByteArrayView* f, int n) {
        return n >= 8 && f[1].size() == 8 && allZeros(f[1]) && f[7].size() == 8 && allZeros(f[7]) &&
               usableFlags(f[3]);
    });
}

bool hasIpv6DefaultRoute(QByteArrayView table)
{
    // Destination, its prefix length, source, its prefix length, next hop,
    // metric, reference count, use, flags, device.
    return anyRow(table, [](const QByteArrayView* f, int n) {
        // The prefix length does the work of the mask here: 32 zeros with length "00" is the
        // default route. The flags matter as well, since a default entry that rejects traffic
        // gives no connection.
        return n >= 10 && f[0].size() == 32 && allZeros(f[0]) && f[1].size() == 2 && allZeros(f[1]) &&
               usableFlags(f[8]);
    });
}

QStringList routeKinds(bool defaultRoute)
{
    // The tables are searched only for a default route, not for the type of link, so a connection
    // is just "other".
    return {defaultRoute ? QStringLiteral("other") : QStringLiteral("none")};
}

QStringList networkManagerKinds(uint state, const QString& primaryConnectionType)
{
    constexpr uint kDisconnected = 20, kDisconnecting = 30;
    // Only these two states mean offline. Any other value, even the 0 of a missing "State", goes
    // on to the connection type, and an unknown or empty type counts as connected with "other".
    if (state == kDisconnected || state == kDisconnecting)
        return {QStringLiteral("none")};
    if (primaryConnectionType == QLatin1String("802-3-ethernet"))
        return {QStringLiteral("ethernet")};
    if (primaryConnectionType == QLatin1String("802-11-wireless"))
        return {QStringLiteral("wifi")};
    if (primaryConnectionType == QLatin1String("gsm") || primaryConnectionType == QLatin1String("cdma"))
        return {QStringLiteral("mobile")};
    if (primaryConnectionType == QLatin1String("bluetooth"))
        return {QStringLiteral("bluetooth")};
    return {QStringLiteral("other")};
}

// Returns a non-blocking socket that the caller must close, or -1 on failure.
int openRouteNotifierSocket()
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Subscribes to route changes of both address families, so the socket becomes readable when
    // either changes.
    address.nl_groups = RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace connectivity_detail

namespace {

const QString kNmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kNmInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// NetworkManager's answer, or the bus's error, within this time.
constexpr int kNmAnswerMs = 5000;

} // namespace

SystemConnectivitySource::SystemConnectivitySource(QObject* parent)
    : SystemConnectivitySource(SystemConnectivityPaths{}, parent)
{
}

SystemConnectivitySource::SystemConnectivitySource(SystemConnectivityPaths paths, QObject* parent)
    : ConnectivitySource(parent), m_paths(std::move(paths))
{
    // Nothing on the first frame needs it; until it is loaded the network
    // counts as connected.
    runAfterFirstFrame(this, [this] { load(); });
}

SystemConnectivitySource::~SystemConnectivitySource()
{
    stopNetworkManager();
    if (m_routeFd >= 0)
        ::close(m_routeFd);
}

QCoro::Task<QStringList> SystemConnectivitySource::checkConnectivity()
{
    co_return currentKinds();
}

void SystemConnectivitySource::load()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!m_paths.busAddress.isEmpty()) {
        // The object's address makes the name unique among live sources, so closing one connection
        // does not cut off another source.
        m_busName = QStringLiteral("ferrolyn-connectivity-%1").arg(quintptr(this), 0, 16);
        bus = QDBusConnection::connectToBus(m_paths.busAddress, m_busName);
    }
    if (!bus.isConnected()) {
        stopNetworkManager();
        followRoutes();
        return;
    }
    // Set before the subscriptions so that the handlers ignore early signals and
    // stopNetworkManager() knows there is something to disconnect.
    m_follows = Follows::pending;
    // Subscribing before the query leaves no gap in which a change after the answer could go
    // unheard.
    bus.connect(kNmService, kNmPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(onNetworkManagerPropertiesChanged(QString, QVariantMap, QStringList)));
    bus.connect(kNmService, kNmPath, kNmInterface, QStringLiteral("StateChanged"), this,
                SLOT(onNetworkManagerStateChanged(uint)));
    QDBusMessage call = QDBusMessage::createMethodCall(kNmService, kNmPath, kPropertiesInterface, QStringLiteral("GetAll"));
    call << kNmInterface;
    // Where NetworkManager is not running, the bus must not start it.
    call.setAutoStartService(false);
    // The watcher is a child of this object, so a source destroyed while waiting gets no late
    // callback.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kNmAnswerMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // Covers a NetworkManager that is not running as well as an answer that took too long.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            stopNetworkManager();
            followRoutes();
            return;
        }
        const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().first());
        // From here on the signal handlers take effect, updating the full set of values stored
        // next.
        m_follows = Follows::networkManager;
        m_nmState = properties.value(QStringLiteral("State")).toUInt();
        m_nmPrimaryType = properties.value(QStringLiteral("PrimaryConnectionType")).toString();
        report(connectivity_detail::networkManagerKinds(m_nmState, m_nmPrimaryType));
    });
}

void SystemConnectivitySource::stopNetworkManager()
{
    if (m_follows == Follows::pending || m_follows == Follows::networkManager) {
        // This has to be the connection load() subscribed on: the named one if there is a name,
        // else the system bus.
        QDBusConnection bus = m_busName.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(m_busName);
        bus.disconnect(kNmService, kNmPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                       SLOT(onNetworkManagerPropertiesChanged(QString, QVariantMap, QStringList)));
        bus.disconnect(kNmService, kNmPath, kNmInterface, QStringLiteral("StateChanged"), this,
                       SLOT(onNetworkManagerStateChanged(uint)));
    }
    m_follows = Follows::nothing;
    // Only the private connection is closed, because the system bus connection is shared by the
    // whole process.
    if (!m_busName.isEmpty()) {
        QDBusConnection::disconnectFromBus(m_busName);
        m_busName.clear();
    }
}

void SystemConnectivitySource::onNetworkManagerPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                                 const QStringList&)
{
    // Signals before the first answer are older than it.
    if (m_follows != Follows::networkManager || interface != kNmInterface)
        return;
    // The signal lists just the properties that changed, so a value not in it keeps its last known
    // state. A switch from wifi to ethernet may bring the type alone.
    if (auto it = changed.find(QStringLiteral("State")); it != changed.end())
        m_nmState = it->toUInt();
    if (auto it = changed.find(QStringLiteral("PrimaryConnectionType")); it != changed.end())
        m_nmPrimaryType = it->toString();
    report(connectivity_detail::networkManagerKinds(m_nmState, m_nmPrimaryType));
}

void SystemConnectivitySource::onNetworkManagerStateChanged(uint state)
{
    if (m_follows != Follows::networkManager)
        return;
    // This signal has no connection type, so the last known one is used.
    m_nmState = state;
    report(connectivity_detail::networkManagerKinds(m_nmState, m_nmPrimaryType));
}

void SystemConnectivitySource::followRoutes()
{
    // Without a way to hear of changes the tables would go stale: the
    // network then counts as connected.
    m_routeFd = m_paths.openRouteNotifier ? m_paths.openRouteNotifier() : connectivity_detail::openRouteNotifierSocket();
    // Only the IPv4 table is required; a missing IPv6 table simply yields no default route.
    if (m_routeFd < 0 || !QFile::exists(m_paths.ipv4Routes)) {
        if (m_routeFd >= 0)
            ::close(m_routeFd);
        // Keeps the destructor from closing the same descriptor again.
        m_routeFd = -1;
        return;
    }
    m_follows = Follows::routes;
    auto* notifier = new QSocketNotifier(m_routeFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        // Every message is a route change; one reading covers them all.
        char buffer[8192];
        // Empties the socket, as the notifier fires again while data is left. The limit stops a
        // flood of messages from holding up the event loop; what remains causes another
        // activation.
        for (int i = 0; i < 1024; ++i) {
            const ssize_t n = ::recv(m_routeFd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n == 0)
                break;
            // ENOBUFS: messages were lost; the reading below covers them too.
        }
        readRoutes();
    });
    // The first reading comes after the socket is open, so a route that changes in between still
    // wakes the notifier.
    readRoutes();
}

void SystemConnectivitySource::readRoutes()
{
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The IPv6 table is read only if the IPv4 one has no default route. A file that cannot be
    // opened reads as empty.
    const bool defaultRoute = connectivity_detail::hasIpv4DefaultRoute(read(m_paths.ipv4Routes)) ||
                              connectivity_detail::hasIpv6DefaultRoute(read(m_paths.ipv6Routes));
    report(connectivity_detail::routeKinds(defaultRoute));
}

void SystemConnectivitySource::report(QStringList kinds)
{
    // StateChanged and PropertiesChanged can both announce one change; the second then ends here.
    if (kinds == m_kinds)
        return;
    // Stored before the signal goes out, so a slot that leads back here is compared with the new
    // kinds.
    m_kinds = std::move(kinds);
    Q_EMIT connectivityChanged(m_kinds);
}

} // namespace ferrolyn
