#pragma once

// The client configuration in force: the build's values at start, replaced
// by the backend's app-config once boot applies it.

#include "core/config/client_config.h"
#include "core/providers/provider.h"

#include <functional>

namespace ferrolyn {

struct RuntimeClientState {
    ClientConfig config;
    AppEnv env = AppEnv::development;
    bool applied = false;

    bool operator==(const RuntimeClientState&) const = default;
};

// Where the tenant header value lives ("x-tenant-id" of the network state).
struct TenantIdSlot {
    std::function<QString()> read;
    std::function<void(const QString&)> write;
};

class RuntimeClientNotifier : public Notifier<RuntimeClientState> {
public:
    // Starts from the build's client; fills the tenant slot when it is empty.
    explicit RuntimeClientNotifier(TenantIdSlot tenant);

    // Applies a backend app-config map; false (state unchanged) when it
    // cannot be parsed. The build's client id and environment always win.
    bool applyFullEnv(const Json& map);

private:
    TenantIdSlot m_tenant;
};

class AppNetworkState;
// The slot of the network state's tenant id.
TenantIdSlot tenantIdSlotOf(AppNetworkState& state);

// Never auto-disposed; writes the tenant of appNetworkStateProvider's state.
extern const Provider<RuntimeClientNotifier> runtimeClientProvider;
// The `config` and `env` of runtimeClientProvider's state, kept in step.
extern const Provider<ValueNotifier<ClientConfig>> clientConfigProvider;
extern const Provider<ValueNotifier<AppEnv>> appEnvProvider;

} // namespace ferrolyn
