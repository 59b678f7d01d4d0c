/*
 * Wires the router into the state container. When the router is built, the environment's callbacks
 * become its input reader, action handler and exit guard, and both the runtime client state and
 * the environment's own sources schedule refreshes on it. A separate notifier holds the last path
 * that is not header-only, which the header navigation uses as its way back.
 */
#include "core/router/router_providers.h"

#include "core/config/runtime_client.h"
#include "core/router/app_routes.h"

namespace ferrolyn {

namespace {

QString describeAction(const RouterAction& action)
{
    return std::visit(
        [](const auto& a) -> QString {
            using A = std::decay_t<decltype(a)>;
            // The final branch takes every remaining alternative, so a further action type would
            // be logged as a pending video until it has a branch here.
            if constexpr (std::is_same_v<A, BootStartRequest>)
                return QStringLiteral("boot start");
            else if constexpr (std::is_same_v<A, PendingOpenPo>)
                return QStringLiteral("pending order-management PO");
            else if constexpr (std::is_same_v<A, PendingSellerOrderPo>)
                return QStringLiteral("pending seller PO");
            else
                return QStringLiteral("pending video");
        },
        action);
}

} // namespace

RedirectInput redirectInputFromRuntimeClient(Ref& ref)
{
    const RuntimeClientState& state = ref.read(runtimeClientProvider).state();
    // Three fields are filled from the runtime client state; the others keep the defaults of
    // RedirectInput.
    RedirectInput input;
    input.environmentApplied = state.applied;
    input.clientId = state.config.id;
    input.externalApiEnabled = state.config.externalApiEnabled();
    return input;
}

RouterEnvironment defaultRouterEnvironment()
{
    RouterEnvironment env;
    env.readInput = [](Ref& ref) { return redirectInputFromRuntimeClient(ref); };
    env.runAction = [](Ref&, const RouterAction& action) {
        qCDebug(lcRouter).noquote() << "[Router] nobody takes the" << describeAction(action);
    };
    env.listenRefreshSources = [](Ref&, std::function<void()>) {};
    return env;
}

const Provider<RouterEnvironment> routerEnvironmentProvider("routerEnvironment", [](Ref&) {
    return std::make_shared<RouterEnvironment>(defaultRouterEnvironment());
});

const Provider<AppRouter> appRouterProvider("appRouter", [](Ref& ref) {
    const RouterEnvironment env = ref.read(routerEnvironmentProvider);
    Ref* self = &ref; // the holder's Ref lives as long as the router
    // An empty reader gives a default RedirectInput, since calling an empty std::function throws.
    // The other callbacks are likewise checked before they are connected.
    auto router = std::make_shared<AppRouter>([self, read = env.readInput] {
        return read ? read(*self) : RedirectInput{};
    });
    if (env.runAction)
        router->setActionHandler([self, run = env.runAction](const RouterAction& action) { run(*self, action); });
    if (env.confirmLeave) {
        router->setExitGuard([self, confirm = env.confirmLeave](const RouteMatch& leaving) {
            return confirm(*self, leaving);
        });
    }
    // The refresh callbacks capture a plain pointer, so they do not keep the router alive
    // themselves.
    AppRouter* raw = router.get();
    ref.listen(runtimeClientProvider,
               [raw](const RuntimeClientState&, const RuntimeClientState&) { raw->scheduleRefresh(); });
    if (env.listenRefreshSources)
        env.listenRefreshSources(ref, [raw] { raw->scheduleRefresh(); });
    return router;
});

void LastNonHeaderRouteNotifier::onRouteChanged(const QString& path)
{
    // A header-only path leaves the state alone, so moving between several header-only pages still
    // keeps the page shown before them.
    if (!isHeaderOnlyRoute(path))
        setState(path);
}

const Provider<LastNonHeaderRouteNotifier> lastNonHeaderRouteProvider(
    "lastNonHeaderRoute", [](Ref&) { return std::make_shared<LastNonHeaderRouteNotifier>(); });

void navigateHeaderDestination(AppRouter& router, const std::optional<QString>& lastNonHeaderPath,
                               const QString& fallback, const QString& target)
{
    const QString current = locationPath(router.location());
    // Going back ignores both target and fallback. With nothing remembered, as when the first page
    // shown is header-only, the call navigates forward instead.
    if (lastNonHeaderPath && isHeaderOnlyRoute(current)) {
        router.go(*lastNonHeaderPath);
        return;
    }
    router.go(target.isEmpty() ? fallback : target);
}

void navigateHeaderDestination(ProviderContainer& container, const QString& fallback, const QString& target)
{
    navigateHeaderDestination(container.read(appRouterProvider.key()),
                              container.read(lastNonHeaderRouteProvider.key()).state(), fallback, target);
}

} // namespace ferrolyn
