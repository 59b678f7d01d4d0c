#pragma once

// A configured HTTP client for the backend functions: base URL, the standard
// header chain and the failure mapping.

#include "core/network/app_network_state.h"
#include "core/network/http_client.h"
#include "core/network/models/api_exception.h"

#include <functional>

namespace ferrolyn {

struct ApiClientOptions {
    // Base URL of every relative path; `ServiceConfig::domain()` when empty.
    QString baseUrl;
    // Called each time a request fails with a connection error.
    std::function<void()> onConnectionError;
    // Called each time the backend answers, whatever the status.
    std::function<void()> onBackendReached;
    // Flags for every request of this client (merged under each request's own).
    Json extra = Json::object();
    // Header values; the process-wide instance when null.
    AppNetworkState* state = nullptr;
    // Idle time-out and the scheduler that runs it (system when null).
    int idleTimeoutMs = 30000;
    Scheduler* scheduler = nullptr;
};

class ApiClient {
public:
    explicit ApiClient(ApiClientOptions options = {});

    // The configured HTTP client; copies share it.
    HttpClient transport;
};

} // namespace ferrolyn
