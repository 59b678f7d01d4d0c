#include "core/network/network_providers.h"

#include "core/network/connectivity_signals.h"
#include "core/providers/core_providers.h"

namespace ferrolyn {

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
    return std::make_shared<ApiClient>(std::move(options));
});

} // namespace ferrolyn
