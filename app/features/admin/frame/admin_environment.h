#pragma once

// Admin environments: on six admin screens a super admin of a tenant with the
// external API chooses between the sandbox and the production backend. This
// holds the per-screen choice, the rule that offers it, and the factory of the
// REST client for an environment.
//
// A direct sandbox on a backend of its own gets the sandbox's publishable
// key, security header, tenant and a session of the sandbox itself: the main
// backend's bearer token never goes to the sandbox host.

#include "core/async/async.h"
#include "core/network/interceptors/header_interceptors.h"
#include "core/providers/provider.h"
#include "core/config/client_config.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace ferrolyn {

class ApiClient;
class SandboxTenantKeys;

enum class AdminEnvironmentScreen { listUsers, pendingUsers, bnplApprove, bnplLimitIncrease, achOrders, resaleCertificates, videoLibrary, videoTooltips };

enum class ExternalApiKeyEnvironment { sandbox, prod };
// "SANDBOX" / "PROD": the tabs' texts and the partner keys' wire values.
QString externalApiKeyEnvironmentWire(ExternalApiKeyEnvironment env);
// "sandbox" / "prod": the "env" parameter.
QString externalApiKeyEnvironmentName(ExternalApiKeyEnvironment env);

bool adminEnvironmentTabsAllowed(bool externalApiEnabled, const std::optional<QString>& role);

// True while the signed-in user may switch environments.
extern const Provider<ValueNotifier<bool>> adminEnvironmentTabsEnabledProvider;

class AdminScreenEnvironmentController : public Notifier<ExternalApiKeyEnvironment> {
public:
    explicit AdminScreenEnvironmentController(ValueNotifier<bool>& tabsEnabled);
    // Takes effect only while switching is allowed.
    void select(ExternalApiKeyEnvironment env);

private:
    ValueNotifier<bool>& m_tabsEnabled;
};
// One choice per screen, released when the screen goes; it starts on the sandbox for a user who may switch.
extern const ProviderFamily<AdminScreenEnvironmentController, AdminEnvironmentScreen> adminScreenEnvironmentProvider;

// The sandbox's own session for the signed-in staff user, made from the stored
// login on the sandbox's auth service and kept until shortly before it expires
// (or until another login is stored).
class SandboxAdminSession {
public:
    struct Login {
        QString email;
        QString password;
    };
    // The signed-in staff user's e-mail (cheap, asked on every request).
    using EmailSource = std::function<QString()>;
    // The login to sign in with (the stored one, or asked for); none: no session.
    using LoginSource = std::function<QCoro::Task<std::optional<Login>>(QString email)>;
    // POSTs the password grant; returns the session reply.
    using TokenRequest = std::function<QCoro::Task<Json>(QString email, QString password)>;

    SandboxAdminSession(EmailSource email, LoginSource login, TokenRequest request, std::function<qint64()> nowSeconds);

    // Fails when there is no stored login or the sandbox refuses it.
    QCoro::Task<QString> accessToken();

    // "<sandbox project>/auth/v1/token?grant_type=password" with the sandbox publishable key.
    static TokenRequest defaultTokenRequest();

private:
    QCoro::Task<QString> signIn(QString email);

    EmailSource m_email;
    LoginSource m_login;
    TokenRequest m_request;
    std::function<qint64()> m_now;
    struct Held {
        QString email;
        QString accessToken;
        qint64 expiresAt = 0;
    };
    std::optional<Held> m_token;
    SingleFlight<QString> m_signIn;
};
extern const Provider<SandboxAdminSession> sandboxAdminSessionProvider;


// Sets "authorization" to the sandbox session's bearer; a failing source rejects the request.
class SandboxBearerInterceptor final : public HttpInterceptor {
public:
    explicit SandboxBearerInterceptor(AsyncTextSource source) : m_source(std::move(source)) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    AsyncTextSource m_source;
};

// The sandbox project's base URL: its functions URL without "/functions/v1".
QString adminSandboxProjectUrl();

// The config asks for the direct sandbox and a sandbox functions URL exists.
bool adminSandboxDirect(Ref& ref);
bool adminSandboxDirect(const ClientConfig& config);

// What a direct sandbox on a separate backend overrides.
struct AdminSandboxOverrides {
    AsyncTextSource securityHash;
    AsyncTextSource tenantRef;
    AsyncTextSource bearer;
};

std::shared_ptr<ApiClient> adminApiClientFor(ExternalApiKeyEnvironment env, bool sandboxDirect,
                                             const std::optional<AdminSandboxOverrides>& overrides);
std::shared_ptr<ApiClient> adminApiClient(Ref& ref, ExternalApiKeyEnvironment env);

} // namespace ferrolyn
