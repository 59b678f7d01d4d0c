#pragma once

#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "core/providers/provider.h"

namespace ferrolyn {

// The process-wide network state (not owned by the container).
extern const Provider<AppNetworkState> appNetworkStateProvider;

// The shared client: its connection errors raise the no-internet overlay.
extern const Provider<ApiClient> apiClientProvider;

} // namespace ferrolyn
