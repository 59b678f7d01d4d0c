/*
 * Serves the sandbox key bundle, the values derived from it and the tenant reference read from an
 * app-config request. entity and tenantRef each keep a Completer as a memo: the first caller
 * starts a detached load and later callers wait on the same one. Loading the tenant reference
 * needs the security hash, which awaits entity, so one call to tenantRef can start both loads.
 * Both methods call followClient first, because the memos belong to a single client id.
 */
#include "features/app_bootup/sandbox_tenant_keys.h"

#include "core/config/runtime_client.h"
#include "core/encryption/crypto_routines.h"
#include "core/network/api_client.h"
#include "core/network/interceptors/header_interceptors.h"
#include "core/network/service_config.h"
#include "core/services/backend_crash_reports.h"
#include "features/app_bootup/key_bundle_errors.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSandboxKeys, "ferrolyn.sandbox")

namespace ferrolyn {

namespace {

// Wraps a text already at hand as a task for the interceptor's callback. Taking it by value keeps
// it in the coroutine's own frame.
QCoro::Task<QString> readyText(QString text)
{
    co_return text;
}

// The arguments are taken by value and the client is a local, so all of them live in the coroutine
// frame until the reply has arrived.
QCoro::Task<Json> fetchSandboxAppConfig(QString tenant, QString securityHash)
{
    ApiClientOptions options;
    options.baseUrl = ServiceConfig::sandboxFunctionsBaseUrl();
    ApiClient api(options);
    api.transport.addInterceptor(std::make_shared<ApiKeyOverrideInterceptor>(ServiceConfig::settings().sandboxPublishableKey));
    api.transport.addInterceptor(
        std::make_shared<SecurityOverrideInterceptor>([securityHash] { return readyText(securityHash); }));
    RequestOptions request;
    request.query.append({QStringLiteral("tenant"), tenant});
    request.extra["skipTenant"] = true;
    request.extra["skipAuthRecovery"] = true;
    const HttpResponse reply = co_await api.transport.get(QStringLiteral("/reference-data/app-config"), request);
    // A reply that is not an object becomes {}, which loadTenantRef then reports as a missing
    // tenant_ref.
    co_return reply.data.is_object() ? reply.data : Json::object();
}

} // namespace

SandboxTenantKeys::SandboxTenantKeys(ClientIdSource clientId, Vozov5Service& service, AppConfigFetch fetch)
    : m_clientId(std::move(clientId)), m_service(service), m_fetch(std::move(fetch))
{
}

SandboxTenantKeys::AppConfigFetch SandboxTenantKeys::defaultAppConfigFetch()
{
    return [](QString tenant, QString securityHash) {
        return fetchSandboxAppConfig(std::move(tenant), std::move(securityHash));
    };
}

// Only one client's memos are held, so going from "a" to "b" and back to "a" loads again. Dropping
// a memo does not cancel its load: the load holds the completer itself and still answers its
// earlier waiters.
void SandboxTenantKeys::followClient()
{
    const QString current = m_clientId ? m_clientId() : QString();
    if (current == m_memoClient)
        return;
    m_memoClient = current;
    m_entity.reset();
    m_tenantRef.reset();
}

QCoro::Task<DecryptionEntity> SandboxTenantKeys::entity()
{
    followClient();
    auto memo = m_entity;
    if (!memo) {
        memo = std::make_shared<Completer<DecryptionEntity>>();
        // Stored before the launch, so that a load failing at once finds its memo here and removes
        // it. Stored afterwards, the failed memo would stay and be handed to later callers.
        m_entity = memo;
        launchDetached(QStringLiteral("sandbox space_5 load"), loadEntity(m_memoClient, memo));
    }
    co_return co_await *memo;
}

QCoro::Task<void> SandboxTenantKeys::loadEntity(QString clientId, std::shared_ptr<Completer<DecryptionEntity>> memo)
{
    const AliveGuard alive = m_lifetime.guard();
    std::optional<DecryptionEntity> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await m_service.loadSandboxDecryptionEntity(clientId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (loaded) {
        // On success the memo stays in m_entity, and the completed completer serves as the cache
        // for later calls.
        memo->complete(*loaded);
        co_return;
    }
    qCWarning(lcSandboxKeys).noquote() << "[SANDBOX] space_5 load failed:" << describeFailure(failure);
    // The comparison protects a newer memo: a late failure for "a" must not drop the load for "b".
    // The reset comes before completeError, so a waiter that retries as soon as it wakes starts a
    // new load.
    if (alive && m_entity == memo)
        m_entity.reset();
    memo->completeError(failure);
}

QCoro::Task<QString> SandboxTenantKeys::securityHash()
{
    const DecryptionEntity bundle = co_await entity();
    // Only the bundle is memoised; the hash is worked out again on each call.
    co_return generateHashFromEncryptedData(bundle.security_token, bundle.decryption_key);
}

QCoro::Task<QString> SandboxTenantKeys::encryptionKey()
{
    const DecryptionEntity bundle = co_await entity();
    co_return bundle.decryption_key;
}

QCoro::Task<QString> SandboxTenantKeys::tenantRef()
{
    followClient();
    auto memo = m_tenantRef;
    if (!memo) {
        memo = std::make_shared<Completer<QString>>();
        m_tenantRef = memo;
        launchDetached(QStringLiteral("sandbox tenant_ref load"), loadTenantRef(m_memoClient, memo));
    }
    co_return co_await *memo;
}

QCoro::Task<void> SandboxTenantKeys::loadTenantRef(QString clientId, std::shared_ptr<Completer<QString>> memo)
{
    const AliveGuard alive = m_lifetime.guard();
    std::optional<QString> ref;
    std::exception_ptr failure;
    try {
        // A bundle failure surfaces here and is caught below, so callers of tenantRef receive that
        // same failure.
        const QString hash = co_await securityHash();
        const Json config = co_await m_fetch(clientId, hash);
        const auto it = config.is_object() ? config.find("tenant_ref") : config.end();
        // A tenant_ref that is not a text or holds only blanks counts as missing, while " t1 " is
        // accepted as "t1".
        const QString text = (it != config.end() && it->is_string()) ? fromStd(it->get<std::string>()).trimmed() : QString();
        if (text.isEmpty())
            throw KeyBundleStateError(QStringLiteral("sandbox app-config has no tenant_ref for ") + clientId);
        ref = text;
    } catch (...) {
        failure = std::current_exception();
    }
    if (ref) {
        memo->complete(*ref);
        co_return;
    }
    qCWarning(lcSandboxKeys).noquote() << "[SANDBOX] tenant_ref load failed:" << describeFailure(failure);
    // The same check and order as in loadEntity, for the same reasons.
    if (alive && m_tenantRef == memo)
        m_tenantRef.reset();
    memo->completeError(failure);
}

const Provider<SandboxTenantKeys> sandboxTenantKeysProvider{
    "sandboxTenantKeysProvider", [](Ref& ref) {
        auto& config = ref.watch(clientConfigProvider);
        auto* configRaw = &config;
        // The lambda reads the id afresh on each call, which is how followClient notices a change
        // of client.
        return std::make_shared<SandboxTenantKeys>([configRaw] { return configRaw->state().id; },
                                                   ref.watch(vozov5ServiceProvider));
    }};

} // namespace ferrolyn
