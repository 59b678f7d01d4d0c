/*
 * Collects four causes of a lost connection, each in its own notifier, and derives from them the
 * overlay's visibility and its button's action. Online status follows the connectivity source,
 * while API failure, boot failure and socket loss are raised and cleared by callers. The providers
 * at the end wire this up: derive reads all four causes and computes its value again whenever one
 * of them changes.
 */
#include "core/network/connectivity_signals.h"

#include "core/config/build_settings.h"

namespace ferrolyn {

OnlineStatusNotifier::OnlineStatusNotifier(ConnectivitySource& source) : Notifier<bool>(true)
{
    m_connection = QObject::connect(&source, &ConnectivitySource::connectivityChanged, this, [this](const QStringList& kinds) {
        // Drops a repeat of the last signalled list. The one-time check does not fill m_previous,
        // so the first signal is applied even when it brings the same list.
        if (m_previous && *m_previous == kinds)
            return;
        m_previous = kinds;
        apply(kinds);
    });
    launchDetached(QStringLiteral("onlineStatus"), checkOnce(&source));
}

QCoro::Task<void> OnlineStatusNotifier::checkOnce(ConnectivitySource* source)
{
    // Taken before the wait, since the notifier may be destroyed while the check is pending;
    // `apply` touches members and must not run then.
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ConnectivitySource> guardedSource(source);
    const QStringList kinds = co_await guardedSource->checkConnectivity();
    if (alive)
        apply(kinds);
}

void OnlineStatusNotifier::apply(const QStringList& kinds)
{
    if (m_disposed)
        return;
    // One kind other than "none" is enough: {"none", "wifi"} is online, while {"none"} and an
    // empty list are offline.
    bool online = false;
    for (const auto& kind : kinds) {
        if (kind != QLatin1String("none"))
            online = true;
    }
    setState(online);
}

void OnlineStatusNotifier::dispose()
{
    // Disconnecting stops the signals only; the flag also shuts out a one-time check that answers
    // later.
    m_disposed = true;
    QObject::disconnect(m_connection);
}

void ApiFailureNotifier::setProbe(Scheduler& scheduler, std::int64_t intervalMs, std::function<void()> probe)
{
    // The old timer has to go first, because reportConnectionError starts a timer only when none
    // is active. With the state already raised, the new probe and interval thus take effect at
    // once.
    m_probeTimer.cancel();
    m_scheduler = &scheduler;
    m_probeIntervalMs = intervalMs;
    m_probe = std::move(probe);
    if (state())
        reportConnectionError();
}

void ApiFailureNotifier::reportConnectionError()
{
    // Further failures leave a running timer alone, so frequent errors cannot keep pushing the
    // next probe back. Without a probe set, the state is raised but nothing polls.
    if (m_scheduler && m_probe && !m_probeTimer.isActive()) {
        std::function<void()> probe = m_probe;
        m_probeTimer = m_scheduler->callEvery(m_probeIntervalMs, [probe] { probe(); });
    }
    setState(true);
}

void ApiFailureNotifier::clear()
{
    m_probeTimer.cancel();
    setState(false);
}

BootUnreachable BootUnreachableNotifier::report(std::optional<QString> displayName)
{
    setState(BootUnreachable{true, BuildSettings::current().clientId, std::move(displayName)});
    return state();
}

void BootUnreachableNotifier::clear()
{
    if (state().flag)
        setState(BootUnreachable{});
}

bool noInternetVisible(bool online, bool apiFailure, bool bootUnreachable, bool socketDisconnected)
{
    return !online || apiFailure || bootUnreachable || socketDisconnected;
}

NoInternetAction noInternetAction(bool online, bool apiFailure, bool bootUnreachable, bool socketDisconnected)
{
    // The first match wins: online with both the boot and the socket failing gives retryBoot, and
    // reconnect is offered only when the socket is the sole cause.
    if (!online || apiFailure)
        return NoInternetAction::refresh;
    if (bootUnreachable)
        return NoInternetAction::retryBoot;
    if (socketDisconnected)
        return NoInternetAction::reconnect;
    return NoInternetAction::refresh;
}

const Provider<ConnectivitySource> connectivitySourceProvider(
    "connectivitySource", [](Ref&) -> std::shared_ptr<ConnectivitySource> { return std::make_shared<SystemConnectivitySource>(); });

const Provider<OnlineStatusNotifier> onlineStatusProvider("onlineStatus", [](Ref& ref) {
    auto notifier = std::make_shared<OnlineStatusNotifier>(ref.watch(connectivitySourceProvider));
    ref.onDispose([raw = notifier.get()] { raw->dispose(); });
    return notifier;
});

const Provider<ApiFailureNotifier> apiFailureDueToNoInternetProvider(
    "apiFailureDueToNoInternet", [](Ref&) { return std::make_shared<ApiFailureNotifier>(); });

const Provider<BootUnreachableNotifier> bootUnreachableProvider(
    "bootUnreachable", [](Ref&) { return std::make_shared<BootUnreachableNotifier>(); });

const Provider<SocketDisconnectNotifier> socketDisconnectAfterMaxRetriesProvider(
    "socketDisconnectAfterMaxRetries", [](Ref&) { return std::make_shared<SocketDisconnectNotifier>(); });

namespace {

// Builds a notifier of `compute(causes)` that follows every cause.
template <typename T, typename F>
std::shared_ptr<DerivedNotifier<T>> derive(Ref& ref, F compute)
{
    auto& online = ref.watch(onlineStatusProvider);
    auto& api = ref.watch(apiFailureDueToNoInternetProvider);
    auto& boot = ref.watch(bootUnreachableProvider);
    auto& socket = ref.watch(socketDisconnectAfterMaxRetriesProvider);
    auto value = [&online, &api, &boot, &socket, compute] {
        return compute(online.state(), api.state(), boot.state().flag, socket.state());
    };
    auto notifier = std::make_shared<DerivedNotifier<T>>(value());
    // Held weakly so that the listeners do not keep the notifier alive. They ignore the changed
    // value they are handed and read all four causes again, which lets one generic lambda serve
    // causes of different types.
    std::weak_ptr<DerivedNotifier<T>> weak = notifier;
    auto refresh = [weak, value](const auto&, const auto&) {
        if (auto n = weak.lock())
            n->update(value());
    };
    ref.listen(onlineStatusProvider, refresh);
    ref.listen(apiFailureDueToNoInternetProvider, refresh);
    ref.listen(bootUnreachableProvider, refresh);
    ref.listen(socketDisconnectAfterMaxRetriesProvider, refresh);
    return notifier;
}

} // namespace

const Provider<DerivedNotifier<bool>> noInternetVisibleProvider(
    "noInternetVisible", [](Ref& ref) { return derive<bool>(ref, &noInternetVisible); });

const Provider<DerivedNotifier<NoInternetAction>> noInternetActionProvider(
    "noInternetAction", [](Ref& ref) { return derive<NoInternetAction>(ref, &noInternetAction); });

} // namespace ferrolyn
