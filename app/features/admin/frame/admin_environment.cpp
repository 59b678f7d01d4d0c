#include "features/admin/frame/admin_environment.h"

#include "core/config/runtime_client.h"
#include "core/network/api_client.h"
#include "core/network/service_config.h"
#include "features/app_bootup/sandbox_tenant_keys.h"
#include "features/auth_onboarding/auth_credential_store.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include "core/logging/logging.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>

namespace ferrolyn {

namespace admin_environment_detail {

QString withoutOneTrailingSlash(QString url)
{
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// Renewed this long before the sandbox token's own expiry.
constexpr qint64 kSandboxTokenMarginSeconds = 30;

} // namespace admin_environment_detail

QString externalApiKeyEnvironmentWire(ExternalApiKeyEnvironment env)
{
    return env == ExternalApiKeyEnvironment::sandbox ? QStringLiteral("SANDBOX") : QStringLiteral("PROD");
}

QString externalApiKeyEnvironmentName(ExternalApiKeyEnvironment env)
{
    return env == ExternalApiKeyEnvironment::sandbox ? QStringLiteral("sandbox") : QStringLiteral("prod");
}

bool adminEnvironmentTabsAllowed(bool externalApiEnabled, const std::optional<QString>& role)
{
    return externalApiEnabled && role && *role == QLatin1String("super_admin");
}

const Provider<ValueNotifier<bool>> adminEnvironmentTabsEnabledProvider(
    "adminEnvironmentTabsEnabledProvider", [](Ref& ref) {
        const bool external = ref.watch(clientConfigProvider).state().externalApiEnabled();
        const std::optional<PostLoginUser>& user = ref.watch(currentUserProvider).state();
        const std::optional<QString> role = user ? user->role : std::nullopt;
        return std::make_shared<ValueNotifier<bool>>(adminEnvironmentTabsAllowed(external, role));
    });

AdminScreenEnvironmentController::AdminScreenEnvironmentController(ValueNotifier<bool>& tabsEnabled)
    : Notifier<ExternalApiKeyEnvironment>(tabsEnabled.state() ? ExternalApiKeyEnvironment::sandbox
                                                               : ExternalApiKeyEnvironment::prod),
      m_tabsEnabled(tabsEnabled)
{
}

void AdminScreenEnvironmentController::select(ExternalApiKeyEnvironment env)
{
    if (m_tabsEnabled.state())
        setState(env);
}

const ProviderFamily<AdminScreenEnvironmentController, AdminEnvironmentScreen> adminScreenEnvironmentProvider(
    "adminScreenEnvironmentProvider",
    [](Ref& ref, const AdminEnvironmentScreen&) {
        // Watching the rule rebuilds the choice (back to its default) when the right to switch changes.
        return std::make_shared<AdminScreenEnvironmentController>(ref.watch(adminEnvironmentTabsEnabledProvider));
    },
    ProviderOptions{true});

SandboxAdminSession::SandboxAdminSession(EmailSource email, LoginSource login, TokenRequest request,
                                         std::function<qint64()> nowSeconds)
    : m_email(std::move(email)), m_login(std::move(login)), m_request(std::move(request)), m_now(std::move(nowSeconds))
{
}

QCoro::Task<QString> SandboxAdminSession::accessToken()
{
    const QString email = m_email ? m_email() : QString();
    if (email.isEmpty())
        throw std::runtime_error("nobody is signed in");
    // A session of another staff user (a new login since) is not reused.
    if (m_token && m_token->email.compare(email, Qt::CaseInsensitive) == 0
        && m_token->expiresAt - admin_environment_detail::kSandboxTokenMarginSeconds > m_now()) {
        const QString kept = m_token->accessToken;
        co_return kept;
    }
    const auto start = [this, email] { return signIn(email); };
    co_return co_await m_signIn.run(start);
}

QCoro::Task<QString> SandboxAdminSession::signIn(QString email)
{
    std::optional<Login> login = co_await m_login(email);
    if (!login || login->password.isEmpty())
        throw std::runtime_error("no login to open a sandbox session with");
    qCInfo(lcApp).noquote() << "[ADMIN] opening a sandbox session for" << maskEmail(email);
    const Json reply = co_await m_request(login->email, login->password);
    login->password.fill(QChar(0));
    const auto token = reply.is_object() ? reply.find("access_token") : reply.end();
    if (token == reply.end() || !token->is_string() || token->get<std::string>().empty())
        throw std::runtime_error("the sandbox refused the session");
    Held held;
    held.email = email;
    held.accessToken = QString::fromStdString(token->get<std::string>());
    const auto expiresIn = reply.find("expires_in");
    held.expiresAt = m_now() + (expiresIn != reply.end() && expiresIn->is_number() ? expiresIn->get<qint64>() : 60);
    m_token = held;
    co_return held.accessToken;
}

SandboxAdminSession::TokenRequest SandboxAdminSession::defaultTokenRequest()
{
    return [](QString email, QString password) -> QCoro::Task<Json> {
        HttpClientOptions options;
        options.baseUrl = adminSandboxProjectUrl();
        HttpClient client(options);
        RequestOptions request;
        request.query.append({QStringLiteral("grant_type"), QStringLiteral("password")});
        request.headers.set(QStringLiteral("apikey"), ServiceConfig::settings().sandboxPublishableKey);
        Json body = Json::object();
        body["email"] = email.toStdString();
        body["password"] = password.toStdString();
        const HttpResponse response = co_await client.post(QStringLiteral("auth/v1/token"), HttpBody(body), request);
        co_return response.data;
    };
}

const Provider<SandboxAdminSession> sandboxAdminSessionProvider(
    "sandboxAdminSessionProvider", [](Ref& ref) {
        AuthCredentialStore* store = &ref.read(authCredentialStoreProvider);
        LoginAuthNotifier* login = &ref.read(loginAuthProvider);
        // The stored login of the signed-in staff user; without one (no keyring keeps the
        // password) there is no sandbox session and direct sandbox requests are refused.
        auto email = [login] { return login->state().user ? login->state().user->emailId : QString(); };
        auto source = [store](QString who) -> QCoro::Task<std::optional<SandboxAdminSession::Login>> {
            const std::optional<StoredLogin> stored = co_await store->readCredentials();
            if (stored && !stored->password.isEmpty() && stored->email.compare(who, Qt::CaseInsensitive) == 0)
                co_return SandboxAdminSession::Login{stored->email, stored->password};
            co_return std::nullopt;
        };
        return std::make_shared<SandboxAdminSession>(email, source, SandboxAdminSession::defaultTokenRequest(),
                                                     [] { return QDateTime::currentSecsSinceEpoch(); });
    });

QCoro::Task<void> SandboxBearerInterceptor::onRequest(HttpRequest& request)
{
    QString token;
    std::exception_ptr failed;
    try {
        token = co_await m_source();
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed || token.isEmpty()) {
        qCWarning(lcApp).noquote() << "[ADMIN] sandbox session unavailable:"
                                   << (failed ? describeException(failed) : QStringLiteral("empty token"));
        HttpFailure failure(request, HttpFailureKind::Unknown, QStringLiteral("sandbox session unavailable"));
        throw failure;
    }
    request.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + token);
}

QString adminSandboxProjectUrl()
{
    QString project = admin_environment_detail::withoutOneTrailingSlash(ServiceConfig::sandboxFunctionsBaseUrl());
    if (project.endsWith(QLatin1String("/functions/v1")))
        project.chop(int(qstrlen("/functions/v1")));
    return project;
}

bool adminSandboxDirect(const ClientConfig& config)
{
    return config.adminSandboxFromEnv()
        && !admin_environment_detail::withoutOneTrailingSlash(ServiceConfig::sandboxFunctionsBaseUrl()).isEmpty();
}

bool adminSandboxDirect(Ref& ref)
{
    return adminSandboxDirect(ref.read(clientConfigProvider).state());
}

std::shared_ptr<ApiClient> adminApiClientFor(ExternalApiKeyEnvironment env, bool sandboxDirect,
                                             const std::optional<AdminSandboxOverrides>& overrides)
{
    const QString sandboxUrl = admin_environment_detail::withoutOneTrailingSlash(ServiceConfig::sandboxFunctionsBaseUrl());
    const bool direct = sandboxDirect && env == ExternalApiKeyEnvironment::sandbox && !sandboxUrl.isEmpty();
    ApiClientOptions options;
    if (direct) {
        options.baseUrl = sandboxUrl;
        options.extra[request_flags::skipAuthRecovery] = true;
    }
    auto client = std::make_shared<ApiClient>(options);
    client->transport.addInterceptor(std::make_shared<EnvParamInterceptor>(externalApiKeyEnvironmentName(env)));
    if (!direct)
        return client;
    client->transport.addInterceptor(
        std::make_shared<ApiKeyOverrideInterceptor>(ServiceConfig::settings().sandboxPublishableKey));
    if (overrides && ServiceConfig::sandboxIsSeparateBackend()) {
        client->transport.addInterceptor(std::make_shared<SecurityOverrideInterceptor>(overrides->securityHash));
        client->transport.addInterceptor(std::make_shared<TenantOverrideInterceptor>(overrides->tenantRef));
        client->transport.addInterceptor(std::make_shared<SandboxBearerInterceptor>(overrides->bearer));
    }
    return client;
}

std::shared_ptr<ApiClient> adminApiClient(Ref& ref, ExternalApiKeyEnvironment env)
{
    const bool direct = adminSandboxDirect(ref);
    // Read at request time: the holders may be rebuilt while the client lives.
    const QPointer<ProviderContainer> c = &ref.container();
    const auto gone = [] { return std::runtime_error("the app was rebuilt"); };
    AdminSandboxOverrides overrides;
    overrides.securityHash = [c, gone]() -> QCoro::Task<QString> {
        if (!c)
            throw gone();
        co_return co_await c->read(sandboxTenantKeysProvider).securityHash();
    };
    overrides.tenantRef = [c, gone]() -> QCoro::Task<QString> {
        if (!c)
            throw gone();
        co_return co_await c->read(sandboxTenantKeysProvider).tenantRef();
    };
    overrides.bearer = [c, gone]() -> QCoro::Task<QString> {
        if (!c)
            throw gone();
        co_return co_await c->read(sandboxAdminSessionProvider).accessToken();
    };
    return adminApiClientFor(env, direct, overrides);
}

} // namespace ferrolyn
