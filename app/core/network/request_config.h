#pragma once

#include "core/network/models/http_types.h"

namespace ferrolyn {

// Per-request options for long-running requests: the four skip flags present
// and false, one hour to send and one hour to receive.
struct RequestConfig {
    static RequestOptions build()
    {
        RequestOptions options;
        options.extra = Json::object({{"skipAuth", false}, {"skipTenant", false}, {"skipApiKey", false}, {"skipCommonHeaders", false}});
        options.sendTimeoutMs = 3600 * 1000;
        options.receiveTimeoutMs = 3600 * 1000;
        return options;
    }
};

} // namespace ferrolyn
