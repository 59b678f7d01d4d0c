#pragma once

// The last hooks of every ApiClient chain: the failure mapping (with the one
// session refresh and retry on a 401) and the refresh prompt on replies that
// answer a stale security header with a bare "Success".

#include "core/network/app_network_state.h"
#include "core/network/http_client.h"
#include "core/network/models/api_exception.h"

#include <functional>
#include <optional>

namespace ferrolyn {

// True for the backend's answer to a stale security header: status 200 (when
// given) and a body that is "Success" or {"data": "Success"}.
bool isAttestationSwallow(const Json& body, std::optional<int> statusCode = std::nullopt);

// "METHOD /path" of a request.
QString endpointOf(const HttpRequest& request);

// The ApiException for a failure, reporting unexpected ones to the crash
// reporter and calling `onConnectionError` on a connection error.
std::shared_ptr<ApiException> classifyFailure(const HttpFailure& failure, const std::function<void()>& onConnectionError);

class ErrorMappingInterceptor final : public HttpInterceptor {
public:
    ErrorMappingInterceptor(HttpClient::Weak client, AppNetworkState& state, std::function<void()> onConnectionError,
                            std::function<void()> onBackendReached = {})
        : m_client(std::move(client)), m_state(state), m_onConnectionError(std::move(onConnectionError)),
          m_onBackendReached(std::move(onBackendReached))
    {
    }
    QCoro::Task<void> onResponse(HttpResponse& response) override;
    QCoro::Task<std::optional<HttpResponse>> onFailure(HttpFailure& failure) override;

private:
    HttpClient::Weak m_client;
    AppNetworkState& m_state;
    std::function<void()> m_onConnectionError;
    std::function<void()> m_onBackendReached;
};

class SecurityRefreshPromptInterceptor final : public HttpInterceptor {
public:
    QCoro::Task<void> onResponse(HttpResponse& response) override;

    // Shows the refresh prompt unless it already shows (or nothing can show
    // it). A swallow again after the prompt's own rebuild, before any call with
    // the security header was answered, ends the session instead, and later
    // swallows are only logged: one prompt at most, never a loop.
    static QCoro::Task<void> prompt();
    static bool isPromptShowing();
    // Forgets the prompt and the rebuild it led to.
    static void resetForNewProcess();
};

} // namespace ferrolyn
