#pragma once

// An AdminService on a loopback test server.

#include "features/admin/frame/admin_service.h"
#include "support/loopback_http_server.h"

namespace ferrolyn::test {

// Paths are relative to the server's root; `idleTimeoutMs` ends a silent request.
inline AdminService adminServiceOn(const LoopbackHttpServer& server, AppNetworkState& state, int idleTimeoutMs = 30000)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    options.idleTimeoutMs = idleTimeoutMs;
    return AdminService(ApiClient(options));
}

} // namespace ferrolyn::test
