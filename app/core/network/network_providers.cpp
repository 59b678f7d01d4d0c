#include "core/network/network_providers.h"

#include "core/network/connectivity_signals.h"
#include "core/network/interceptors/header_interceptors.h"
#include "core/providers/core_providers.h"

namespace ferrolyn {

namespace network_providers_detail {

QCoro::Task<void> probeBackend(HttpClient transport, RequestOptions options)
{
    try {
        co_await transport.get(QStringLiteral("/health"), options);
    } catch (...) {
        // Still unreachable, or answered with an error status: the interceptor has seen it.
    }
}

} // namespace network_providers_detail

const Provider<AppNetworkState> appNetworkStateProvider("appNetworkState", [](Ref&) {
    return std::shared_ptr<AppNetworkState>(&AppNetworkState::instance(), [](AppNetworkState*) {});
});

const Provider<ApiClient> apiClientProvider("apiClient", [](Ref& ref) {
    ApiClientOptions options;
    options.state = &ref.watch(appNetworkStateProvider);
    options.scheduler = &ref.watch(schedulerProvider);
    ProviderContainer* container = &ref.container();
    QPointer<ProviderContainer> guard(container);
    options.onConnectionError = [guard] {
        if (guard)
            guard->read(apiFailureDueToNoInternetProvider).reportConnectionError();
    };
    // A call that got an answer ends the connection-lost state by itself.
    options.onBackendReached = [guard] {
        if (guard)
            guard->read(apiFailureDueToNoInternetProvider).clear();
    };
    auto client = std::make_shared<ApiClient>(std::move(options));
    // Any answer to the probe clears the connection-lost state (a 404 or 401 too);
    // it never starts a session refresh.
    HttpClient::Weak weak = client->transport.weak();
    ref.read(apiFailureDueToNoInternetProvider).setProbe(ref.read(schedulerProvider), kBackendProbeIntervalMs, [weak] {
        std::optional<HttpClient> transport = weak.lock();
        if (!transport)
            return;
        RequestOptions probe;
        probe.extra[request_flags::skipAuthRecovery] = true;
        launchDetached(QStringLiteral("backend reachability probe"), network_providers_detail::probeBackend(*transport, probe));
    });
    return client;
});

} // namespace ferrolyn
