#pragma once

// The causes of the "CONNECTION LOST" overlay and the two values derived
// from them: whether the overlay shows and which action its button offers.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

#include <optional>

namespace ferrolyn {

// The platform's connectivity: lists of connection kinds ("wifi", "ethernet",
// "mobile", "none", ...).
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<QStringList> checkConnectivity() = 0;
Q_SIGNALS:
    void connectivityChanged(const QStringList& kinds);
};

// Where the system's connectivity is read; the defaults are the system's.
struct SystemConnectivityPaths {
    QString busAddress; // empty: the system bus
    QString ipv4Routes = QStringLiteral("/proc/net/route");
    QString ipv6Routes = QStringLiteral("/proc/net/ipv6_route");
    // A descriptor that turns readable when a route changes, or -1; the
    // source owns it. Empty: a NETLINK_ROUTE socket.
    std::function<int()> openRouteNotifier;
};

// Follows NetworkManager on the bus where it answers, else the kernel's
// routing table (a default route means reachable); with neither, the network
// counts as connected. Reports {"none"} while unreachable. Loads after the
// first frame; until then (and until NetworkManager's first answer) it
// reports {"other"}.
class SystemConnectivitySource final : public ConnectivitySource {
    Q_OBJECT
public:
    explicit SystemConnectivitySource(QObject* parent = nullptr);
    explicit SystemConnectivitySource(SystemConnectivityPaths paths, QObject* parent = nullptr);
    ~SystemConnectivitySource() override;
    QCoro::Task<QStringList> checkConnectivity() override;
    QStringList currentKinds() const { return m_kinds; }

private Q_SLOTS:
    void onNetworkManagerPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated);
    void onNetworkManagerStateChanged(uint state);

private:
    enum class Follows { nothing, pending, networkManager, routes };
    void load();
    void followRoutes();
    void readRoutes();
    void stopNetworkManager();
    void report(QStringList kinds);

    SystemConnectivityPaths m_paths;
    Follows m_follows = Follows::nothing;
    QStringList m_kinds{QStringLiteral("other")};
    QString m_busName; // the connection opened for `busAddress`
    uint m_nmState = 0;
    QString m_nmPrimaryType;
    int m_routeFd = -1;
};

class OnlineStatusNotifier final : public Notifier<bool> {
public:
    explicit OnlineStatusNotifier(ConnectivitySource& source);
    // Stops following the source.
    void dispose();

private:
    void apply(const QStringList& kinds);
    QCoro::Task<void> checkOnce(ConnectivitySource* source);
    std::optional<QStringList> m_previous;
    bool m_disposed = false;
    QMetaObject::Connection m_connection;
    Lifetime m_lifetime;
};

// Raised by a call that could not reach the backend, lowered by the next
// call that got an answer. While raised, the probe (a call through the
// client that lowers it) runs every interval, so the state ends by itself
// also when nothing else calls.
class ApiFailureNotifier final : public Notifier<bool> {
public:
    ApiFailureNotifier() : Notifier<bool>(false) {}
    ~ApiFailureNotifier() override { m_probeTimer.cancel(); }
    void setProbe(Scheduler& scheduler, std::int64_t intervalMs, std::function<void()> probe);
    void reportConnectionError();
    void clear();

private:
    Scheduler* m_scheduler = nullptr;
    std::int64_t m_probeIntervalMs = 0;
    std::function<void()> m_probe;
    TimerHandle m_probeTimer;
};

// How often the backend is asked while the connection-lost state is up.
inline constexpr std::int64_t kBackendProbeIntervalMs = 5000;

struct BootUnreachable {
    bool flag = false;
    std::optional<QString> clientId;
    std::optional<QString> displayName;
    bool operator==(const BootUnreachable&) const = default;
};

class BootUnreachableNotifier final : public Notifier<BootUnreachable> {
public:
    BootUnreachable report(std::optional<QString> displayName);
    void clear();
};

class SocketDisconnectNotifier final : public Notifier<bool> {
public:
    explicit SocketDisconnectNotifier(bool initial = false) : Notifier<bool>(initial) {}
    void clear() { setState(false); }
};

enum class NoInternetAction { refresh, retryBoot, reconnect };

bool noInternetVisible(bool online, bool apiFailure, bool bootUnreachable, bool socketDisconnected);
NoInternetAction noInternetAction(bool online, bool apiFailure, bool bootUnreachable, bool socketDisconnected);

// A value derived from the four causes, kept current while it lives.
template <typename T>
class DerivedNotifier final : public Notifier<T> {
public:
    explicit DerivedNotifier(T initial) : Notifier<T>(std::move(initial)) {}
    void update(T next) { this->setState(std::move(next)); }
};

extern const Provider<ConnectivitySource> connectivitySourceProvider;
extern const Provider<OnlineStatusNotifier> onlineStatusProvider;
extern const Provider<ApiFailureNotifier> apiFailureDueToNoInternetProvider;
extern const Provider<BootUnreachableNotifier> bootUnreachableProvider;
extern const Provider<SocketDisconnectNotifier> socketDisconnectAfterMaxRetriesProvider;
extern const Provider<DerivedNotifier<bool>> noInternetVisibleProvider;
extern const Provider<DerivedNotifier<NoInternetAction>> noInternetActionProvider;

} // namespace ferrolyn
