#pragma once

// An ApiClient aimed at a loopback test server.

#include "core/network/api_client.h"
#include "support/loopback_http_server.h"

namespace ferrolyn::test {

// Requests go to `server` (paths relative to its root) and read `state`.
inline ApiClient apiClientOn(const LoopbackHttpServer& server, AppNetworkState& state)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    return ApiClient(options);
}

} // namespace ferrolyn::test
