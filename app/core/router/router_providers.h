#pragma once

// The router in the state container, the environment it reads its inputs
// from, the last visited page that is not header-only, and the header
// buttons' navigation.

#include "core/providers/provider.h"
#include "core/router/app_router.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

// Where the router's inputs come from. The default reads the runtime client
// state (applied flag, client id, external API flag) and knows no user, no
// boot answer but "/login", no impersonation and no admin navigation; the
// boot, login and impersonation holders are wired in here at start-up.
struct RouterEnvironment {
    // A fresh snapshot of the session and route state, read on every redirect pass.
    std::function<RedirectInput(Ref& ref)> readInput;
    // Runs a pass's request: BootNotifier.ensureStarted, or a mail link's hand-over.
    std::function<void(Ref& ref, const RouterAction& action)> runAction;
    // Calls `refresh` on every change of the boot and login states (the runtime
    // client state is followed by the router itself).
    std::function<void(Ref& ref, std::function<void()> refresh)> listenRefreshSources;
    // The exit guard of "/order-management" (confirmLeaveOrderManagementEditFor); none lets every exit pass.
    std::function<QCoro::Task<bool>(Ref& ref, const RouteMatch& leaving)> confirmLeave;
};

// The default environment over runtimeClientProvider.
RouterEnvironment defaultRouterEnvironment();
// The part of RedirectInput the runtime client state gives.
RedirectInput redirectInputFromRuntimeClient(Ref& ref);

extern const Provider<RouterEnvironment> routerEnvironmentProvider;

// One router per container, refreshed on every change of the runtime client
// state and of the environment's refresh sources. Not started: the navigator
// view (or the caller) starts it.
extern const Provider<AppRouter> appRouterProvider;

// The last path shown that is not header-only; none at first, kept for the life of the container.
class LastNonHeaderRouteNotifier : public Notifier<std::optional<QString>> {
public:
    LastNonHeaderRouteNotifier() : Notifier<std::optional<QString>>(std::nullopt) {}
    // Remembers `path` unless it is header-only.
    void onRouteChanged(const QString& path);
};
extern const Provider<LastNonHeaderRouteNotifier> lastNonHeaderRouteProvider;

// The header's settings and video-library buttons: on a header-only page with a
// remembered page, back to that page; otherwise to `target`, or `fallback` when
// `target` is empty.
void navigateHeaderDestination(AppRouter& router, const std::optional<QString>& lastNonHeaderPath,
                               const QString& fallback, const QString& target);
void navigateHeaderDestination(ProviderContainer& container, const QString& fallback, const QString& target);

} // namespace ferrolyn
