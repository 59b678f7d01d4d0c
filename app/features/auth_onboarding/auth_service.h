#pragma once

// Logs a user in and out: login, session restore and switch, the post-login
// bootstrap over the feature registry, and the forced-logout teardown.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "core/providers/provider.h"
#include "core/services/supabase_auth_gateway.h"
#include "core/storage/preferences.h"
#include "features/auth_onboarding/auth_credential_store.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/auth_onboarding/login_auth_state.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace ferrolyn {

struct InitialSessionResult {
    QString postLoginRoute;
};

struct AuthServiceDeps {
    std::shared_ptr<AuthCredentialStore> credentials;
    std::shared_ptr<SupabaseAuthGateway> gateway;
    // For the catalogue and feature reads.
    ApiClient api;
    // Holds "velk_last_login_email".
    PreferenceStore* preferences = nullptr;
    // The process-wide state when null.
    AppNetworkState* state = nullptr;
    AuthFeatureRegistry registry = AuthFeatureRegistry::noop();
    // The installed loaders when left empty.
    std::optional<BootstrapDataLoaders> loaders;
};

class AuthService {
public:
    explicit AuthService(AuthServiceDeps deps);

    QCoro::Task<LoginAuthState> login(LoginSubmission submission, bool isManualLogin, QString tenant, QString clientName);
    static QString accountBlockedLoginMessage(const QString& authCode, const QString& clientName);

    // A success; a failure only when the stored login could not be tried for
    // want of a connection (the stored login is kept); none when nothing was restored.
    QCoro::Task<std::optional<LoginAuthState>> restoreSession(QString tenant, QString clientName);
    QCoro::Task<LoginAuthState> switchActiveSession(bool isImpersonating, QString refreshToken, QString tenant);
    std::optional<QString> currentSessionRefreshToken() const;

    QCoro::Task<InitialSessionResult> runInitialSessionForUser(bool isImpersonating, PostLoginUser user);
    static QString resolvePostLoginRoute(const PostLoginUser& user, bool isImpersonating);

    // Never fails.
    QCoro::Task<void> recordLogout();
    // Callers during a running teardown join it. Never fails.
    QCoro::Task<void> forceLogoutTeardown();
    void clearFeatureState();

    QCoro::Task<Json> fetchHomepageMediaFlags();
    QCoro::Task<Json> fetchHoverVideo();
    QCoro::Task<std::optional<Json>> fetchSellerPickupAddress();

    AuthFeatureRegistry& registry() { return m_registry; }

private:
    struct LoginOutcome {
        LoginAuthState state;
        // The backend answered and refused the credentials.
        bool rejected = false;
    };

    QCoro::Task<LoginOutcome> loginOutcome(LoginSubmission submission, bool isManualLogin, QString tenant,
                                           QString clientName);
    QCoro::Task<LoginAuthState> completeEdgeSession(Json reply, bool isImpersonating);
    QCoro::Task<std::optional<DeviceInfo>> deviceInfoOrNull(QString purpose);
    QCoro::Task<void> runTeardown();
    QCoro::Task<void> soft(QString label, FeatureStep step);
    void reportLoginFailure(std::optional<QString> email, std::exception_ptr error, bool isManualLogin,
                            QString tenant, std::optional<DeviceInfo> deviceInfo);
    QCoro::Task<void> sendLoginFailure(std::optional<QString> email, std::exception_ptr error, bool isManualLogin,
                                       QString tenant, std::optional<DeviceInfo> deviceInfo);
    const BootstrapDataLoaders& loaders() const;

    std::shared_ptr<AuthCredentialStore> m_credentials;
    std::shared_ptr<SupabaseAuthGateway> m_gateway;
    ApiClient m_api;
    PreferenceStore* m_preferences;
    AppNetworkState& m_state;
    AuthFeatureRegistry m_registry;
    std::optional<BootstrapDataLoaders> m_loaders;
    SingleFlight<void> m_teardown;
    Lifetime m_lifetime;
};

// The hosted backend's authentication calls over the shared API client.
extern const Provider<SupabaseAuthGateway> supabaseAuthGatewayProvider;

// The one AuthService; building it also installs the forced-logout handler.
extern const Provider<AuthService> authServiceProvider;

} // namespace ferrolyn
