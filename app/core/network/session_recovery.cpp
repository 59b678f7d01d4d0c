/*
 * Holds the process-wide handlers for auth recovery and runs refreshes and forced logouts so that
 * callers arriving during a run share it. refreshSessionOutcome() passes the installed refresher
 * to runRefresh(), which stores the new token in the given AppNetworkState and turns exceptions
 * into an outcome. The crash reporter and the dialog host sit in the same state, so one reset
 * clears everything.
 */
#include "core/network/session_recovery.h"

#include "core/async/async.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_seams.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuthRecovery, "ferrolyn.network.recovery")

namespace ferrolyn {

namespace {

// An empty function or a null pointer means that nothing is installed.
struct RecoveryState {
    SessionRefresher refresher;
    ForceLogoutHandler logoutHandler;
    SingleFlight<SessionRefreshOutcome> refresh;
    SingleFlight<void> logout;
    std::shared_ptr<NetworkCrashReporter> crashReporter;
    std::shared_ptr<AppDialogHost> dialogHost;
};

RecoveryState& recovery()
{
    static RecoveryState state;
    return state;
}

// The refresher is taken by value, so the coroutine keeps its own copy while suspended, even if
// another is registered meanwhile. `state` is a bare pointer and must outlive the run.
QCoro::Task<SessionRefreshOutcome> runRefresh(SessionRefresher refresher, AppNetworkState* state)
{
    QString failure;
    // Refused is the default: a missing refresher, an empty token and any exception other than
    // NetworkException end here.
    SessionRefreshOutcome outcome = SessionRefreshOutcome::refused;
    try {
        if (!refresher)
            throw std::runtime_error("no session refresher configured");
        const QString token = co_await refresher();
        if (token.isEmpty())
            co_return SessionRefreshOutcome::refused;
        state->accessToken = token;
        co_return SessionRefreshOutcome::refreshed;
    } catch (const NetworkException& e) {
        failure = e.message();
        outcome = SessionRefreshOutcome::unreachable;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    qCWarning(lcAuthRecovery).noquote() << "[AUTH] refreshSession failed: " + failure;
    co_return outcome;
}

QCoro::Task<void> runLogout(ForceLogoutHandler handler)
{
    try {
        co_await handler();
    } catch (const std::exception& e) {
        qCWarning(lcAuthRecovery).noquote() << "[AUTH_RECOVERY] forced logout failed: " + QString::fromUtf8(e.what());
    }
}

} // namespace

void configureSessionRefresher(SessionRefresher refresher) { recovery().refresher = std::move(refresher); }

void configureForceLogoutHandler(ForceLogoutHandler handler) { recovery().logoutHandler = std::move(handler); }

QCoro::Task<void> triggerForceLogout()
{
    RecoveryState& r = recovery();
    // A logout under way can be joined even after its handler was cleared; only a new run needs
    // one.
    if (!r.logout.running() && !r.logoutHandler) {
        qCWarning(lcAuthRecovery).noquote()
            << QStringLiteral("[AUTH_RECOVERY] triggerForceLogout() called before configureForceLogoutHandler — ignoring");
        co_return;
    }
    RecoveryState* state = &r;
    // The handler is read when a run starts, so the latest registration counts.
    auto start = [state] { return runLogout(state->logoutHandler); };
    co_await r.logout.run(start);
}

QCoro::Task<SessionRefreshOutcome> refreshSessionOutcome(AppNetworkState& state)
{
    RecoveryState& r = recovery();
    RecoveryState* self = &r;
    // The token goes to the state of the caller that started the refresh; callers that join see it
    // only if they share that state.
    AppNetworkState* target = &state;
    auto start = [self, target] { return runRefresh(self->refresher, target); };
    co_return co_await r.refresh.run(start);
}

QCoro::Task<bool> refreshSessionShared(AppNetworkState& state)
{
    const SessionRefreshOutcome outcome = co_await refreshSessionOutcome(state);
    co_return outcome == SessionRefreshOutcome::refreshed;
}

void resetSessionRecoveryForTesting()
{
    RecoveryState& r = recovery();
    r.refresher = {};
    r.logoutHandler = {};
    // Work still running from before finishes on its own, unshared.
    r.refresh = SingleFlight<SessionRefreshOutcome>();
    r.logout = SingleFlight<void>();
    r.crashReporter.reset();
    r.dialogHost.reset();
}

void setNetworkCrashReporter(std::shared_ptr<NetworkCrashReporter> reporter) { recovery().crashReporter = std::move(reporter); }
std::shared_ptr<NetworkCrashReporter> networkCrashReporter() { return recovery().crashReporter; }
void setAppDialogHost(std::shared_ptr<AppDialogHost> host) { recovery().dialogHost = std::move(host); }
std::shared_ptr<AppDialogHost> appDialogHost() { return recovery().dialogHost; }

} // namespace ferrolyn
