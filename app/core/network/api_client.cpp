/*
 * Turns the client options into transport options and hangs the fixed interceptor chain on the
 * transport, in the order in which a request passes it.
 */
#include "core/network/api_client.h"

#include "core/network/interceptors/error_mapping_interceptor.h"
#include "core/network/interceptors/header_interceptors.h"
#include "core/network/service_config.h"

namespace ferrolyn {

namespace {
HttpClientOptions baseOptions(const ApiClientOptions& options)
{
    HttpClientOptions base;
    base.baseUrl = options.baseUrl.isEmpty() ? ServiceConfig::domain() : options.baseUrl;
    // Anything but a JSON object becomes an empty object, so later merging can rely on having
    // keys.
    base.extra = options.extra.is_object() ? options.extra : Json::object();
    base.idleTimeoutMs = options.idleTimeoutMs;
    base.scheduler = options.scheduler;
    return base;
}
} // namespace

ApiClient::ApiClient(ApiClientOptions options) : transport(baseOptions(options))
{
    AppNetworkState& state = options.state ? *options.state : AppNetworkState::instance();
    transport.addInterceptor(std::make_shared<CommonHeadersInterceptor>(state));
    transport.addInterceptor(std::make_shared<RegionHeaderInterceptor>());
    transport.addInterceptor(std::make_shared<TenantHeaderInterceptor>(state));
    transport.addInterceptor(std::make_shared<AuthHeaderInterceptor>(state));
    transport.addInterceptor(std::make_shared<ImpersonatorHeaderInterceptor>(state));
    transport.addInterceptor(std::make_shared<SecurityRefreshPromptInterceptor>());
    // The transport's core owns this interceptor, so it gets only a weak handle; a strong copy
    // would form a cycle that keeps both alive.
    transport.addInterceptor(std::make_shared<ErrorMappingInterceptor>(transport.weak(), state, std::move(options.onConnectionError),
                                                                        std::move(options.onBackendReached)));
}

} // namespace ferrolyn
