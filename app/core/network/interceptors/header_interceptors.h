#pragma once

// Request interceptors that add the backend's headers. The standard chain of
// every ApiClient, in order: common headers, region, tenant, bearer token,
// impersonator. The admin sandbox clients append the override interceptors.

#include "core/network/app_network_state.h"
#include "core/network/http_client.h"

#include <functional>

namespace ferrolyn {

namespace request_flags {
inline constexpr const char* skipAuth = "skipAuth";
inline constexpr const char* skipTenant = "skipTenant";
inline constexpr const char* skipApiKey = "skipApiKey";
inline constexpr const char* skipCommonHeaders = "skipCommonHeaders";
inline constexpr const char* skipAuthRecovery = "skipAuthRecovery";
inline constexpr const char* authRetriedAfterRefresh = "authRetriedAfterRefresh";
} // namespace request_flags

// "security", "origin", "referer" and "apikey", each only when absent.
class CommonHeadersInterceptor final : public HttpInterceptor {
public:
    explicit CommonHeadersInterceptor(AppNetworkState& state) : m_state(state) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    AppNetworkState& m_state;
};

// "x-region" when absent.
class RegionHeaderInterceptor final : public HttpInterceptor {
public:
    QCoro::Task<void> onRequest(HttpRequest& request) override;
};

// "x-tenant-id" when absent and known.
class TenantHeaderInterceptor final : public HttpInterceptor {
public:
    explicit TenantHeaderInterceptor(AppNetworkState& state) : m_state(state) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    AppNetworkState& m_state;
};

// "authorization: Bearer <token>" when absent and a token is known.
class AuthHeaderInterceptor final : public HttpInterceptor {
public:
    explicit AuthHeaderInterceptor(AppNetworkState& state) : m_state(state) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    AppNetworkState& m_state;
};

// "x-impersonator", always overwritten while an admin impersonates.
class ImpersonatorHeaderInterceptor final : public HttpInterceptor {
public:
    explicit ImpersonatorHeaderInterceptor(AppNetworkState& state) : m_state(state) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    AppNetworkState& m_state;
};

// Adds "env" (query, JSON body field or form field, by method and body).
class EnvParamInterceptor final : public HttpInterceptor {
public:
    explicit EnvParamInterceptor(QString environment) : m_environment(std::move(environment)) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    QString m_environment;
};

// Sets "apikey" to the given key.
class ApiKeyOverrideInterceptor final : public HttpInterceptor {
public:
    explicit ApiKeyOverrideInterceptor(QString apiKey) : m_apiKey(std::move(apiKey)) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    QString m_apiKey;
};

using AsyncTextSource = std::function<QCoro::Task<QString>()>;

// Sets "security" to the awaited value; a failing source rejects the request.
class SecurityOverrideInterceptor final : public HttpInterceptor {
public:
    explicit SecurityOverrideInterceptor(AsyncTextSource source) : m_source(std::move(source)) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    AsyncTextSource m_source;
};

// Sets "x-tenant-id" to the awaited value; a failing source rejects the request.
class TenantOverrideInterceptor final : public HttpInterceptor {
public:
    explicit TenantOverrideInterceptor(AsyncTextSource source) : m_source(std::move(source)) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    AsyncTextSource m_source;
};

// Request hook of the HTTP client that the hosted backend's own client
// library (authentication, storage) sends through: "security" (when absent
// and known), "origin", "referer" and "x-region" (when absent). It adds no
// API key, tenant, bearer or impersonator header and reads no flags.
void applySupabaseAdapterHeaders(HttpHeaders& headers, const AppNetworkState& state);

// The same headers as an interceptor of an HttpClient.
class SupabaseAdapterInterceptor final : public HttpInterceptor {
public:
    explicit SupabaseAdapterInterceptor(AppNetworkState& state) : m_state(state) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    AppNetworkState& m_state;
};

} // namespace ferrolyn
