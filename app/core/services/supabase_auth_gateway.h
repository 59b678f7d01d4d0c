#pragma once

// The one place where the app talks to the "auth/" backend functions and to
// the hosted backend's authentication client: seals the credential-bearing
// payloads, turns failed replies into AuthEdgeException, hands a reply's
// refresh token to the client and mirrors the client's token into
// AppNetworkState.

#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "core/network/connectivity_signals.h"
#include "core/providers/provider.h"
#include "core/services/device_info.h"
#include "core/supabase/supabase_auth_client.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace ferrolyn {

class AuthEdgeException : public std::exception {
public:
    AuthEdgeException(QString authCode, std::optional<QString> message = std::nullopt,
                      std::optional<int> statusCode = std::nullopt);

    const QString& authCode() const { return m_authCode; }
    const std::optional<QString>& message() const { return m_message; }
    const std::optional<int>& statusCode() const { return m_statusCode; }

    // "AuthEdgeException(<code>)".
    QString toString() const;
    // {"authCode": code, "statusCode": status or null} for crash reports.
    Json raygunDetails() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_authCode;
    std::optional<QString> m_message;
    std::optional<int> m_statusCode;
    std::string m_what;
};

// What a call reports of the device; empty texts are left out.
struct AuthDeviceFields {
    QString deviceId;
    QString osVersion;
    QString uiVersion;
    // The release version when known, else the app version.
    QString lastLoginAppVersion;

    // The device information's fields, the release version standing for the app version when known.
    static AuthDeviceFields from(const DeviceInfo& info)
    {
        return {info.deviceId, info.osVersion, info.uiVersion, info.reportedAppVersion()};
    }
};

struct SupabaseAuthGatewayOptions {
    // The main backend project's publishable key, sent as the bearer of sealed calls.
    QString publishableKey;
    // Asked whether the computer is offline when a token refresh fails; online when null.
    QPointer<ConnectivitySource> connectivity;
    // Where the mirrored token goes; the process-wide state when null.
    AppNetworkState* state = nullptr;
    int logoutTimeoutMs = 5000;
    // Runs the logout time-out; the system scheduler when null.
    Scheduler* scheduler = nullptr;
};

class SupabaseAuthGateway {
public:
    SupabaseAuthGateway(ApiClient api, SupabaseAuthClient& auth, SupabaseAuthGatewayOptions options = {});
    ~SupabaseAuthGateway();
    SupabaseAuthGateway(const SupabaseAuthGateway&) = delete;
    SupabaseAuthGateway& operator=(const SupabaseAuthGateway&) = delete;

    QCoro::Task<Json> login(QString email, QString password, QString deviceId, QString osVersion, QString uiVersion,
                            QString appVersion, bool isManualLogin, QString tenantId, QString sealingKey);
    QCoro::Task<Json> signup(QString companyName, QString deviceId, QString email, QString sealingKey,
                             QString firstName, QString lastName, QString password, QString tenantId, int termsId,
                             QString termsVersion, QString userType, QString zipCode);
    QCoro::Task<Json> session(std::optional<AuthDeviceFields> device, QString tenantId);
    // Never fails.
    QCoro::Task<void> recordLogout(std::optional<AuthDeviceFields> device);
    // Never fails.
    QCoro::Task<void> reportLoginFailure(Json report, QString tenantId);
    QCoro::Task<bool> recoverSession(QString sessionJson);
    QCoro::Task<void> signOut();
    QCoro::Task<void> setSessionFromRefreshToken(QString refreshToken);

    bool hasSession() const { return m_auth.hasSession(); }
    std::optional<QString> accessToken() const { return m_auth.accessToken(); }
    std::optional<QString> currentAuthId() const { return m_auth.currentUserId(); }
    std::optional<QString> currentRefreshToken() const { return m_auth.refreshToken(); }

private:
    QCoro::Task<Json> invoke(QString path, Json payload, QString tenantId, QString sealingKey);
    QCoro::Task<void> hydrate(Json reply);
    void onAuthState(const AuthState& state);
    QCoro::Task<void> onAuthStreamError(std::exception_ptr error);

    ApiClient m_api;
    SupabaseAuthClient& m_auth;
    SupabaseAuthGatewayOptions m_options;
    AppNetworkState& m_state;
    ListenerHandle m_stateListener;
    ListenerHandle m_errorListener;
    Lifetime m_lifetime;
};

} // namespace ferrolyn
