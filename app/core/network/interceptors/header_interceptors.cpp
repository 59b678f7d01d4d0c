/*
 * Adds the backend's headers and the env value to an outgoing request, one small hook per concern.
 * The security, tenant, token and impersonator values are read from the shared network state at
 * each call, so a change there reaches the next request. Standard headers written with putIfAbsent
 * let a value from the caller win, while the override hooks use set and replace it. Flags in the
 * request's extra values switch hooks off, and a failing awaited override ends the request with an
 * HttpFailure.
 */
#include "core/network/interceptors/header_interceptors.h"

#include "core/network/service_config.h"

#include <exception>
#include <stdexcept>

namespace ferrolyn {

using namespace request_flags;

// skipCommonHeaders drops the API key too, because the return comes before it; skipApiKey drops
// that key alone. An empty security value adds no header rather than an empty one.
QCoro::Task<void> CommonHeadersInterceptor::onRequest(HttpRequest& request)
{
    if (request.flag(skipCommonHeaders))
        co_return;
    if (!m_state.securityHeader.isEmpty())
        request.headers.putIfAbsent(QStringLiteral("security"), m_state.securityHeader);
    applySecurityOrigin(request.headers);
    if (!request.flag(skipApiKey))
        request.headers.putIfAbsent(QStringLiteral("apikey"), ServiceConfig::settings().publishableKey);
}

QCoro::Task<void> RegionHeaderInterceptor::onRequest(HttpRequest& request)
{
    if (!request.flag(skipCommonHeaders))
        request.headers.putIfAbsent(QStringLiteral("x-region"), ServiceConfig::settings().region);
    co_return;
}

QCoro::Task<void> TenantHeaderInterceptor::onRequest(HttpRequest& request)
{
    if (!request.flag(skipTenant) && !m_state.tenantId.isEmpty())
        request.headers.putIfAbsent(QStringLiteral("x-tenant-id"), m_state.tenantId);
    co_return;
}

QCoro::Task<void> AuthHeaderInterceptor::onRequest(HttpRequest& request)
{
    if (!request.flag(skipAuth) && m_state.hasAccessToken())
        request.headers.putIfAbsent(QStringLiteral("authorization"), QStringLiteral("Bearer ") + m_state.accessToken);
    co_return;
}

QCoro::Task<void> ImpersonatorHeaderInterceptor::onRequest(HttpRequest& request)
{
    // No skip flag is read here. While nobody is impersonated, a header already on the request
    // stays as it is.
    if (m_state.isImpersonating())
        request.headers.set(QStringLiteral("x-impersonator"), m_state.impersonatorId);
    co_return;
}

QCoro::Task<void> EnvParamInterceptor::onRequest(HttpRequest& request)
{
    const std::string env = toStd(m_environment);
    auto putQuery = [&] {
        if (!request.hasQueryItem(QStringLiteral("env")))
            request.query.append({QStringLiteral("env"), m_environment});
    };
    // Outside GET the body decides: a POST with no body gets {"env": ...} as its JSON body, a JSON
    // object or form gains a field, and a JSON list, text or raw bytes, which have no place for a
    // named field, use the query. An env already found in the chosen place is kept.
    if (httpMethodName(request.method).toUpper() == QLatin1String("GET")) {
        putQuery();
    } else if (std::holds_alternative<std::monostate>(request.body)) {
        request.body = Json::object({{"env", env}});
    } else if (auto* json = std::get_if<Json>(&request.body); json && json->is_object()) {
        if (!json->contains("env")) {
            Json copy = *json;
            copy["env"] = env;
            request.body = std::move(copy);
        }
    } else if (auto* form = std::get_if<MultipartBody>(&request.body)) {
        if (!form->hasField(QStringLiteral("env")))
            form->addField(QStringLiteral("env"), m_environment);
    } else {
        putQuery();
    }
    co_return;
}

QCoro::Task<void> ApiKeyOverrideInterceptor::onRequest(HttpRequest& request)
{
    // This key wins on either side of the common headers hook: set replaces a key added earlier,
    // and a later putIfAbsent leaves it alone.
    if (!request.flag(skipCommonHeaders) && !request.flag(skipApiKey))
        request.headers.set(QStringLiteral("apikey"), m_apiKey);
    co_return;
}

namespace {

// Awaits `source`; its failure rejects the request with `message`.
QCoro::Task<QString> awaitOverride(const AsyncTextSource& source, const HttpRequest& request, const char* message)
{
    std::shared_ptr<const std::exception> cause;
    try {
        co_return co_await source();
    } catch (const std::exception& e) {
        // The original failure itself, kept alive by its exception pointer.
        auto held = std::make_shared<std::exception_ptr>(std::current_exception());
        cause = std::shared_ptr<const std::exception>(held, &e);
    } catch (...) {
        // failure.error can only hold a std::exception, so anything else thrown is replaced by one
        // carrying the message.
        cause = std::make_shared<std::runtime_error>(message);
    }
    HttpFailure failure(request, HttpFailureKind::Unknown, QString::fromUtf8(message));
    failure.error = cause;
    throw failure;
}

} // namespace

QCoro::Task<void> SecurityOverrideInterceptor::onRequest(HttpRequest& request)
{
    // Returning before the await means that a skipped request never calls the source and cannot
    // fail because of it.
    if (request.flag(skipCommonHeaders))
        co_return;
    const QString value = co_await awaitOverride(m_source, request, "sandbox security header unavailable");
    request.headers.set(QStringLiteral("security"), value);
}

QCoro::Task<void> TenantOverrideInterceptor::onRequest(HttpRequest& request)
{
    if (request.flag(skipTenant))
        co_return;
    const QString value = co_await awaitOverride(m_source, request, "sandbox tenant id unavailable");
    request.headers.set(QStringLiteral("x-tenant-id"), value);
}

void applySupabaseAdapterHeaders(HttpHeaders& headers, const AppNetworkState& state)
{
    if (!state.securityHeader.isEmpty())
        headers.putIfAbsent(QStringLiteral("security"), state.securityHeader);
    applySecurityOrigin(headers);
    headers.putIfAbsent(QStringLiteral("x-region"), ServiceConfig::settings().region);
}

QCoro::Task<void> SupabaseAdapterInterceptor::onRequest(HttpRequest& request)
{
    applySupabaseAdapterHeaders(request.headers, m_state);
    co_return;
}

} // namespace ferrolyn
