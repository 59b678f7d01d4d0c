#include "features/auth_onboarding/auth_service.h"

#include "core/logging/logging.h"
#include "core/network/connectivity_signals.h"
#include "core/network/network_providers.h"
#include "core/network/session_recovery.h"
#include "core/providers/core_providers.h"
#include "core/services/raygun_service.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_errors.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/login_failure_report.h"
#include "features/auth_onboarding/velk_auth_file_storage.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>
#include <vector>

Q_LOGGING_CATEGORY(lcAuthFlow, "ferrolyn.auth.flow")

namespace ferrolyn {

namespace {

const QString kUnableToComplete = QStringLiteral("Unable to complete login. Please try again.");
const QString kCouldNotSwitch = QStringLiteral("Could not switch session. Please try again.");
const QString kConnectionFailure = QStringLiteral("Something went wrong. Please check your connection and try again.");

void flow(const QString& message)
{
    qCInfo(lcAuthFlow).noquote() << "[AUTH_FLOW] " + message;
}

void service(const QString& message)
{
    qCInfo(lcAuthFlow).noquote() << "[AUTH] " + message;
}

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AuthEdgeException& e) {
        return e.toString();
    } catch (...) {
        return describeException(std::current_exception());
    }
}

int httpStatusOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure& f) {
        if (const auto* server = f.errorAs<ServerApiException>())
            return server->statusCode();
        return f.response ? f.response->statusCode : 0;
    } catch (const ServerApiException& e) {
        return e.statusCode();
    } catch (...) {
        return 0;
    }
}

// Runs the started tasks one after another: they already run side by side.
QCoro::Task<void> joinAll(std::vector<QCoro::Task<void>> tasks)
{
    for (auto& task : tasks)
        co_await std::move(task);
}

QCoro::Task<void> catalogueStep(FeatureStep step, std::shared_ptr<std::exception_ptr> failure)
{
    try {
        if (step)
            co_await step();
        else
            qCWarning(lcAuthFlow) << "[PRODUCT_CATALOG] no catalogue loader installed";
    } catch (...) {
        *failure = std::current_exception();
    }
}

QCoro::Task<void> runUserStep(UserFeatureStep step, PostLoginUser user)
{
    if (step)
        co_await step(user);
}

QCoro::Task<void> pickupAddress(AuthService* service, JsonFeatureStep loaded)
{
    const auto address = co_await service->fetchSellerPickupAddress();
    if (address && loaded)
        co_await loaded(*address);
}

QCoro::Task<void> hoverVideo(AuthService* service, JsonFeatureStep loaded)
{
    const Json reply = co_await service->fetchHoverVideo();
    if (loaded)
        co_await loaded(reply);
}

QCoro::Task<void> mediaFlags(AuthService* service, JsonFeatureStep loaded)
{
    const Json reply = co_await service->fetchHomepageMediaFlags();
    if (loaded)
        co_await loaded(reply);
}

QCoro::Task<void> duvanelOnly(std::function<bool()> isDuvanel, FeatureStep step)
{
    if (isDuvanel && isDuvanel() && step)
        co_await step();
}

QCoro::Task<void> recordLogoutRow(std::shared_ptr<SupabaseAuthGateway> gateway,
                                  std::function<QCoro::Task<DeviceInfo>()> load)
{
    std::optional<AuthDeviceFields> fields;
    try {
        if (load)
            fields = AuthDeviceFields::from(co_await load());
    } catch (...) {
        flow(QStringLiteral("device info unavailable for auth/logout: ") + describeException(std::current_exception()));
    }
    co_await gateway->recordLogout(fields);
}

} // namespace

AuthService::AuthService(AuthServiceDeps deps)
    : m_credentials(std::move(deps.credentials)), m_gateway(std::move(deps.gateway)), m_api(std::move(deps.api)),
      m_preferences(deps.preferences), m_state(deps.state ? *deps.state : AppNetworkState::instance()),
      m_registry(std::move(deps.registry)), m_loaders(std::move(deps.loaders))
{
}

const BootstrapDataLoaders& AuthService::loaders() const
{
    return m_loaders ? *m_loaders : bootstrapDataLoaders();
}

QString AuthService::accountBlockedLoginMessage(const QString& authCode, const QString& clientName)
{
    if (authCode.toLower().contains(QLatin1String("approved")))
        return QStringLiteral("Your account is not yet approved. Please contact %1.").arg(clientName);
    if (!authCode.isEmpty() && authCode != QLatin1String("unknown"))
        return authCode;
    return QStringLiteral("Your account cannot sign in right now. Please contact %1.").arg(clientName);
}

QCoro::Task<std::optional<DeviceInfo>> AuthService::deviceInfoOrNull(QString purpose)
{
    try {
        if (m_registry.loadDeviceInfo)
            co_return co_await m_registry.loadDeviceInfo();
    } catch (...) {
        flow(QStringLiteral("device info unavailable for ") + purpose + QStringLiteral(": ")
             + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<LoginAuthState> AuthService::login(LoginSubmission submission, bool isManualLogin, QString tenant,
                                               QString clientName)
{
    auto outcome = co_await loginOutcome(std::move(submission), isManualLogin, std::move(tenant), std::move(clientName));
    co_return outcome.state;
}

QCoro::Task<AuthService::LoginOutcome> AuthService::loginOutcome(LoginSubmission submission, bool isManualLogin,
                                                                 QString tenant, QString clientName)
{
    const AliveGuard alive = m_lifetime.guard();
    const auto device = co_await deviceInfoOrNull(QStringLiteral("login metadata"));
    if (!alive)
        co_return LoginOutcome{LoginAuthState::failure(kConnectionFailure)};
    const QString email = submission.email.trimmed();
    Json reply;
    std::exception_ptr failure;
    try {
        if (!m_registry.awaitDecryptionEntity)
            throw std::runtime_error("decryptionEntity unavailable (space_5 decode failed)");
        const DecryptionEntity bundle = co_await m_registry.awaitDecryptionEntity();
        const AuthDeviceFields fields = device ? AuthDeviceFields::from(*device) : AuthDeviceFields{};
        reply = co_await m_gateway->login(email, submission.password, fields.deviceId, fields.osVersion,
                                          fields.uiVersion, fields.lastLoginAppVersion, isManualLogin, tenant,
                                          bundle.decryption_key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return LoginOutcome{LoginAuthState::failure(kConnectionFailure)};

    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const AuthEdgeException& e) {
            if (e.authCode() != QLatin1String("stale_security_hash"))
                reportLoginFailure(submission.email, failure, isManualLogin, tenant, device);
            flow(QStringLiteral("login() — rejected: ") + e.toString());
            if (e.statusCode() == 403)
                co_return LoginOutcome{LoginAuthState::failure(accountBlockedLoginMessage(e.authCode(), clientName)),
                                       true};
            QString message = QStringLiteral("Incorrect username or password.");
            if (e.authCode() == QLatin1String("not_provisioned"))
                message = QStringLiteral("This account is not registered for %1. Use JOIN to sign up for this organization.")
                              .arg(clientName);
            else if (e.authCode() == QLatin1String("stale_security_hash"))
                message = QStringLiteral("This app needs to reload before you can sign in. Please refresh and try again.");
            // A stale hash means the app, not the login, is out of date.
            const bool rejected = e.statusCode().has_value();
            co_return LoginOutcome{LoginAuthState::failure(message, LoginErrorKind::wrongCredentials), rejected};
        } catch (...) {
            reportLoginFailure(submission.email, failure, isManualLogin, tenant, device);
            flow(QStringLiteral("login() — unexpected error, not an AuthEdgeException: ") + failureText(failure));
            co_return LoginOutcome{LoginAuthState::failure(kConnectionFailure)};
        }
    }

    LoginAuthState state = co_await completeEdgeSession(std::move(reply), false);
    if (!alive)
        co_return LoginOutcome{state};
    if (state.status == LoginAuthStatus::success)
        co_await m_credentials->saveCredentials(email, submission.password);
    co_return LoginOutcome{state};
}

QCoro::Task<LoginAuthState> AuthService::completeEdgeSession(Json reply, bool isImpersonating)
{
    const AliveGuard alive = m_lifetime.guard();
    std::exception_ptr failure;
    LoginAuthState result;
    try {
        if (!reply.is_object() || !reply.contains("user") || !reply.at("user").is_object())
            throw std::runtime_error("the reply carries no user");
        Json userMap = reply.at("user");
        userMap["role"] = reply.contains("role") ? reply.at("role") : Json();
        userMap["can_impersonate"] = reply.contains("can_impersonate") ? reply.at("can_impersonate") : Json();

        const auto token = m_gateway->accessToken();
        if (token) {
            m_state.accessToken = *token;
            m_state.authUserId = m_gateway->currentAuthId().value_or(QString());
        }
        PostLoginUser user = PostLoginUser::fromJson(userMap);
        RaygunService::setUser(user.emailId, user.firstName, (user.firstName + QLatin1Char(' ') + user.lastName).trimmed(),
                               QString::number(user.userId), m_state.tenantId);
        const InitialSessionResult initial = co_await runInitialSessionForUser(isImpersonating, user);
        result.status = LoginAuthStatus::success;
        result.user = std::move(user);
        result.accessToken = token;
        result.sessionReady = true;
        result.postLoginRoute = initial.postLoginRoute;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return result;
    flow(QStringLiteral("_completeEdgeSession() — failed: ") + failureText(failure));
    if (alive)
        co_await forceLogoutTeardown();
    co_return LoginAuthState::failure(kUnableToComplete);
}

QCoro::Task<std::optional<LoginAuthState>> AuthService::restoreSession(QString tenant, QString clientName)
{
    const AliveGuard alive = m_lifetime.guard();
    const auto stored = co_await m_credentials->readCredentials();
    const std::optional<QString> reportEmail = stored ? std::optional<QString>(stored->email) : std::nullopt;

    if (!m_gateway->hasSession()) {
        const auto persisted = co_await m_credentials->readSessionJson();
        if (!persisted) {
            flow(QStringLiteral("restoreSession() — no persisted session on disk"));
        } else {
            try {
                co_await m_gateway->recoverSession(*persisted);
            } catch (...) {
                flow(QStringLiteral("restoreSession() — session recovery skipped: ")
                     + failureText(std::current_exception()));
                reportLoginFailure(reportEmail, std::current_exception(), false, tenant, std::nullopt);
            }
        }
    }
    if (!alive)
        co_return std::nullopt;

    if (m_gateway->hasSession()) {
        const auto device = co_await deviceInfoOrNull(QStringLiteral("auth/session"));
        Json reply;
        std::exception_ptr failure;
        try {
            // Built outside the awaited call: GCC 12 destroys temporaries of a co_await expression twice.
            std::optional<AuthDeviceFields> fields;
            if (device)
                fields = AuthDeviceFields::from(*device);
            reply = co_await m_gateway->session(std::move(fields), tenant);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return std::nullopt;
        if (failure) {
            flow(QStringLiteral("restoreSession() — auth/session failed: ") + failureText(failure));
            reportLoginFailure(reportEmail, failure, false, tenant, std::nullopt);
        } else {
            LoginAuthState state = co_await completeEdgeSession(std::move(reply), false);
            if (state.status == LoginAuthStatus::success)
                co_return state;
        }
    }
    if (!alive)
        co_return std::nullopt;

    const auto login = co_await m_credentials->readCredentials();
    if (!login) {
        flow(QStringLiteral("restoreSession() — no stored credentials, showing login"));
        co_return std::nullopt;
    }
    LoginSubmission storedSubmission{login->email, login->password};
    LoginOutcome outcome = co_await loginOutcome(std::move(storedSubmission), false, tenant, clientName);
    if (outcome.state.status != LoginAuthStatus::failure)
        co_return outcome.state;
    if (!outcome.rejected) {
        // Offline or timed out: the stored login stays for the next start.
        flow(QStringLiteral("restoreSession() — stored-credential login could not reach the backend, keeping stored credentials"));
        co_return outcome.state;
    }
    flow(QStringLiteral("restoreSession() — stored-credential login failed, clearing stored credentials"));
    co_await m_credentials->clearCredentials();
    co_return std::nullopt;
}

QCoro::Task<LoginAuthState> AuthService::switchActiveSession(bool isImpersonating, QString refreshToken, QString tenant)
{
    const AliveGuard alive = m_lifetime.guard();
    clearFeatureState();
    Json reply;
    try {
        co_await m_gateway->setSessionFromRefreshToken(std::move(refreshToken));
        const auto device = co_await deviceInfoOrNull(QStringLiteral("auth/session"));
        std::optional<AuthDeviceFields> fields;
        if (device)
            fields = AuthDeviceFields::from(*device);
        reply = co_await m_gateway->session(std::move(fields), tenant);
        if (!reply.is_object() || !reply.contains("user"))
            throw std::runtime_error("the session reply carries no user");
    } catch (...) {
        service(QStringLiteral("switchActiveSession() — failed: ") + failureText(std::current_exception()));
        co_return LoginAuthState::failure(kCouldNotSwitch);
    }
    if (!alive)
        co_return LoginAuthState::failure(kCouldNotSwitch);
    co_return co_await completeEdgeSession(std::move(reply), isImpersonating);
}

std::optional<QString> AuthService::currentSessionRefreshToken() const
{
    return m_gateway->currentRefreshToken();
}

QCoro::Task<void> AuthService::soft(QString label, FeatureStep step)
{
    try {
        if (step)
            co_await step();
    } catch (...) {
        service(QLatin1Char('"') + label + QStringLiteral("\" failed (non-blocking): ")
                + describeException(std::current_exception()));
    }
}

QCoro::Task<InitialSessionResult> AuthService::runInitialSessionForUser(bool isImpersonating, PostLoginUser user)
{
    AuthFeatureRegistry& r = m_registry;
    const BootstrapDataLoaders& data = loaders();
    auto catalogueFailure = std::make_shared<std::exception_ptr>();

    auto forUser = [&user](const UserFeatureStep& step) -> FeatureStep {
        return [step, user] { return runUserStep(step, user); };
    };

    std::vector<QCoro::Task<void>> joined;
    joined.push_back(soft(QStringLiteral("referenceData"), r.onReferenceDataFetch));
    joined.push_back(soft(QStringLiteral("productTagMapping"), data.fetchProductTagMapping));
    joined.push_back(catalogueStep(data.fetchProductCatalog, catalogueFailure));
    if (user.isSeller()) {
        joined.push_back(soft(QStringLiteral("sellerOrders"), forUser(r.onSellerOrdersFetch)));
        joined.push_back(soft(QStringLiteral("sellerSettings"), forUser(r.onSellerSettingsFetch)));
    } else {
        const JsonFeatureStep pickupLoaded = r.onSellerPickupAddressLoaded;
        const FeatureStep pickup = [this, pickupLoaded] { return pickupAddress(this, pickupLoaded); };
        joined.push_back(soft(QStringLiteral("buyerSettings"), forUser(r.onBuyerSettingsFetch)));
        joined.push_back(soft(QStringLiteral("sellerPickupAddress"),
                              [isDuvanel = r.isDuvanelClient, pickup] { return duvanelOnly(isDuvanel, pickup); }));
        joined.push_back(soft(QStringLiteral("adminCheckoutConfig"),
                              [isDuvanel = r.isDuvanelClient, step = r.onAdminCheckoutConfigFetch] {
                                  return duvanelOnly(isDuvanel, step);
                              }));
        joined.push_back(soft(QStringLiteral("savedSearches"), forUser(r.onSavedSearchesFetch)));
        joined.push_back(soft(QStringLiteral("quotes"), forUser(r.onQuotesFetch)));
        joined.push_back(soft(QStringLiteral("deletedItemsReal"), r.onDeletedItemsFetch));
    }
    co_await joinAll(std::move(joined));
    if (*catalogueFailure)
        std::rethrow_exception(*catalogueFailure);

    const JsonFeatureStep hoverLoaded = r.onHoverVideoLoaded;
    const JsonFeatureStep flagsLoaded = r.onHomepageMediaFlagsLoaded;
    const auto background = [this](QString label, FeatureStep step) {
        launchDetached(label, soft(label, std::move(step)));
    };
    background(QStringLiteral("hoverVideo"), [this, hoverLoaded] { return hoverVideo(this, hoverLoaded); });
    background(QStringLiteral("homepageMediaFlags"), [this, flagsLoaded] { return mediaFlags(this, flagsLoaded); });
    background(QStringLiteral("notificationSettings"), forUser(r.onNotificationSettingsFetch));
    background(QStringLiteral("loginCatchupNotifications"), r.onLoginCatchupNotifications);
    if (!isImpersonating)
        background(QStringLiteral("teamsLink"), r.onTeamsLink);
    background(QStringLiteral("notificationRealtime"), forUser(r.onNotificationRealtimeConnect));
    background(QStringLiteral("pushRegistration"), forUser(r.onPushRegistration));
    background(QStringLiteral("onboardSourceRealtime"), forUser(r.onOnboardSourceRealtimeConnect));
    background(QStringLiteral("productTagRealtime"), forUser(r.onProductTagRealtimeConnect));
    if (!user.isSeller()) {
        background(QStringLiteral("catalogUpdateRealtime"), r.onCatalogUpdateRealtimeConnect);
        background(QStringLiteral("checkoutConfigRealtime"), forUser(r.onCheckoutConfigRealtimeConnect));
    }
    co_return InitialSessionResult{resolvePostLoginRoute(user, isImpersonating)};
}

QString AuthService::resolvePostLoginRoute(const PostLoginUser& user, bool isImpersonating)
{
    if (!isImpersonating && user.needsTncAcceptance())
        return QStringLiteral("/tnc");
    if (!isImpersonating && user.isMigratedToPassword <= 1)
        return QStringLiteral("/change-password");
    if (user.isSeller())
        return QStringLiteral("/preview-order");
    return QStringLiteral("/home");
}

QCoro::Task<Json> AuthService::fetchHomepageMediaFlags()
{
    const HttpResponse response = co_await m_api.transport.get(QStringLiteral("reference-data/imagekit-flags"));
    co_return response.data.is_array() ? response.data : Json::array();
}

QCoro::Task<Json> AuthService::fetchHoverVideo()
{
    const HttpResponse response = co_await m_api.transport.get(QStringLiteral("video/tooltips/hover"));
    co_return response.data.is_object() ? response.data : Json::object();
}

QCoro::Task<std::optional<Json>> AuthService::fetchSellerPickupAddress()
{
    std::optional<Json> result;
    std::exception_ptr failure;
    try {
        const HttpResponse response = co_await m_api.transport.get(QStringLiteral("buyer/pickup-address"));
        if (response.data.is_object())
            result = response.data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && httpStatusOf(failure) != 404)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<void> AuthService::recordLogout()
{
    std::vector<QCoro::Task<void>> steps;
    steps.push_back(soft(QStringLiteral("teamsUnlink"), m_registry.onTeamsUnlink));
    steps.push_back(recordLogoutRow(m_gateway, m_registry.loadDeviceInfo));
    try {
        co_await joinAll(std::move(steps));
    } catch (...) {
        flow(QStringLiteral("recordLogout failed: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<void> AuthService::forceLogoutTeardown()
{
    const auto start = [this] { return runTeardown(); };
    co_await m_teardown.run(start);
}

QCoro::Task<void> AuthService::runTeardown()
{
    const AliveGuard alive = m_lifetime.guard();
    m_state.clearSession();
    setSessionPersistenceSuppressed(false);
    if (m_gateway->hasSession()) {
        try {
            co_await m_gateway->signOut();
        } catch (...) {
            service(QStringLiteral("signOut error: ") + describeException(std::current_exception()));
        }
    }
    if (!alive)
        co_return;
    try {
        co_await m_credentials->clearAll();
    } catch (...) {
        service(QStringLiteral("credentials.clearAll skipped: ") + describeException(std::current_exception()));
    }
    if (m_preferences)
        LastLoginEmailStore(*m_preferences).clear();
    clearFeatureState();
}

void AuthService::clearFeatureState()
{
    for (const auto& [label, reset] : m_registry.resets()) {
        if (!*reset)
            continue;
        try {
            (*reset)();
        } catch (...) {
            service(QStringLiteral("_clearFeatureState: \"%1\" failed (non-blocking): ").arg(QLatin1String(label))
                    + describeException(std::current_exception()));
        }
    }
}

void AuthService::reportLoginFailure(std::optional<QString> email, std::exception_ptr error, bool isManualLogin,
                                     QString tenant, std::optional<DeviceInfo> deviceInfo)
{
    launchDetached(QStringLiteral("login failure report"),
                   sendLoginFailure(std::move(email), error, isManualLogin, std::move(tenant), std::move(deviceInfo)));
}

QCoro::Task<void> AuthService::sendLoginFailure(std::optional<QString> email, std::exception_ptr error,
                                                bool isManualLogin, QString tenant,
                                                std::optional<DeviceInfo> deviceInfo)
{
    const AliveGuard alive = m_lifetime.guard();
    try {
        if (!deviceInfo)
            deviceInfo = co_await deviceInfoOrNull(QStringLiteral("login failure report"));
        if (!alive)
            co_return;
        LoginFailureReport report{isManualLogin, LoginFailureError::from(error), email, deviceInfo};
        flow(QStringLiteral("reporting login failure — isManualLogin=%1, ").arg(isManualLogin ? "true" : "false")
             + report.error.name);
        co_await m_gateway->reportLoginFailure(report.toJson(), tenant);
    } catch (...) {
        flow(QStringLiteral("login failure report not sent: ") + describeException(std::current_exception()));
    }
}

const Provider<SupabaseAuthGateway> supabaseAuthGatewayProvider{
    "supabaseAuthGatewayProvider", [](Ref& ref) {
        ApiClient& api = ref.watch(apiClientProvider);
        SupabaseAuthGatewayOptions options;
        options.connectivity = &ref.read(connectivitySourceProvider);
        return std::make_shared<SupabaseAuthGateway>(api, SupabaseClient::instance().auth(), options);
    }};

namespace auth_service_detail {
// A forced logout for an app that is gone: there is nothing left to end.
QCoro::Task<void> nothingToLogOut()
{
    co_return;
}
} // namespace auth_service_detail

const Provider<AuthService> authServiceProvider{
    "authServiceProvider", [](Ref& ref) {
        AuthServiceDeps deps;
        deps.credentials = std::shared_ptr<AuthCredentialStore>(&ref.watch(authCredentialStoreProvider),
                                                                [](AuthCredentialStore*) {});
        deps.gateway = std::shared_ptr<SupabaseAuthGateway>(&ref.watch(supabaseAuthGatewayProvider),
                                                            [](SupabaseAuthGateway*) {});
        ref.watch(apiClientProvider);
        deps.preferences = &ref.read(preferenceStoreProvider);
        deps.registry = AuthFeatureRegistry::forApp(ref.container());
        auto service = std::make_shared<AuthService>(std::move(deps));
        // The handler is process-wide and outlives this container when the app is rebuilt or torn down.
        QPointer<ProviderContainer> container = &ref.container();
        configureForceLogoutHandler([container]() -> QCoro::Task<void> {
            if (!container)
                return auth_service_detail::nothingToLogOut();
            return container->read(loginAuthProvider.key()).endRefusedSession();
        });
        return service;
    }};

} // namespace ferrolyn
