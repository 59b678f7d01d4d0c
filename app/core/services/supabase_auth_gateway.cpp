/*
 * Carries logins, sign-ups, session restores and logout records to the backend and keeps the
 * authentication client in step with the replies. Login and signup share one path: invoke seals
 * the payload, posts it, sorts the reply and passes it to hydrate, which gives the refresh token
 * to the client. The client then announces its state through a listener, and that listener alone
 * copies the access token into the shared network state. The other backend calls take their bearer
 * from the client's memory, so they depend on an earlier hydrate, recoverSession or
 * setSessionFromRefreshToken.
 */
#include "core/services/supabase_auth_gateway.h"

#include "core/encryption/credential_cipher.h"
#include "core/logging/logging.h"
#include "core/network/interceptors/error_mapping_interceptor.h"
#include "core/network/service_config.h"
#include "core/services/backend_crash_reports.h"
#include "core/services/tab_auth_verdict.h"
#include "core/supabase/supabase_errors.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSupabaseSdk, "ferrolyn.auth.gateway")

namespace ferrolyn {

namespace {

// Without noquote, QDebug would put the text in quotes and escape its special characters.
void log(const QString& text)
{
    qCDebug(lcSupabaseSdk).noquote() << "[SUPABASE_SDK] " + text;
}

// Null and empty texts both count as absent: the key is left out altogether rather than sent as
// "".
void putIfPresent(Json& map, const char* key, const QString& value)
{
    if (!value.isEmpty())
        map[key] = value;
}

// Turns a non-object body, such as an HTML error page, into JSON null, which edgeFailure then
// reports as "unknown".
Json copyOfMap(const Json& body)
{
    return body.is_object() ? body : Json();
}

// Reads "error" and "detail" only when they are strings, so an odd error body cannot raise a JSON
// type error here. For example, {"error": "locked"} with status 423 gives the code "locked", no
// message and status 423; a body that is no object gives "unknown" with the status kept.
AuthEdgeException edgeFailure(const Json& body, int status)
{
    QString code = QStringLiteral("unknown");
    std::optional<QString> detail;
    if (body.is_object()) {
        if (auto it = body.find("error"); it != body.end() && it->is_string())
            code = fromStd(it->get<std::string>());
        if (auto it = body.find("detail"); it != body.end() && it->is_string())
            detail = fromStd(it->get<std::string>());
    }
    return AuthEdgeException(code, detail, status);
}

} // namespace

// m_what is built by toString(), which reads m_authCode, so m_what has to stay declared after it
// in the class. Storing the text lets what() return a pointer that stays valid as long as the
// exception lives.
AuthEdgeException::AuthEdgeException(QString authCode, std::optional<QString> message, std::optional<int> statusCode)
    : m_authCode(std::move(authCode)), m_message(std::move(message)), m_statusCode(statusCode),
      m_what(toString().toStdString())
{
}

QString AuthEdgeException::toString() const
{
    return QStringLiteral("AuthEdgeException(") + m_authCode + QLatin1Char(')');
}

// The message is left out of the details. The status is JSON null when the exception was raised
// without one, as for "no_session".
Json AuthEdgeException::raygunDetails() const
{
    Json details = Json::object();
    details["authCode"] = m_authCode;
    details["statusCode"] = m_statusCode ? Json(*m_statusCode) : Json();
    return details;
}

// m_state is bound through m_options, so m_options must stay declared before it. The client is
// held by reference and has to outlive the gateway.
SupabaseAuthGateway::SupabaseAuthGateway(ApiClient api, SupabaseAuthClient& auth, SupabaseAuthGatewayOptions options)
    : m_api(std::move(api)), m_auth(auth), m_options(std::move(options)),
      m_state(m_options.state ? *m_options.state : AppNetworkState::instance())
{
    // Only a null key is replaced by the configured one; a key given as an empty, non-null text is
    // kept. The setting is read once, here.
    if (m_options.publishableKey.isNull())
        m_options.publishableKey = ServiceConfig::settings().publishableKey;
    m_stateListener = m_auth.onAuthStateChange([this](const AuthState& state) { onAuthState(state); });
    // The listener is a plain callback and cannot await, so the handling, which may wait for a
    // connectivity check, is launched as a task of its own.
    m_errorListener = m_auth.onAuthError([this](std::exception_ptr error) {
        launchDetached(QStringLiteral("auth stream error"), onAuthStreamError(error));
    });
}

// Members are destroyed in reverse order: m_lifetime goes first, then the two listener handles,
// while the options and the state reference the callbacks use are still there.
SupabaseAuthGateway::~SupabaseAuthGateway() = default;

void SupabaseAuthGateway::onAuthState(const AuthState& state)
{
    // Events judged to be neither this tab's own nor the same user's are dropped, so that another
    // account's token does not replace the one in use.
    const TabAuthVerdict verdict = classifyAuthEventForTab(state, m_state.authUserId);
    if (verdict != TabAuthVerdict::own && verdict != TabAuthVerdict::sameUser)
        return;
    // A state without a session, or with an empty token, leaves the mirrored token as it was; this
    // listener never clears it.
    if (state.session && !state.session->accessToken.isEmpty())
        m_state.accessToken = state.session->accessToken;
}

QCoro::Task<void> SupabaseAuthGateway::onAuthStreamError(std::exception_ptr error)
{
    // Taken before the first suspension: the gateway may be destroyed while the connectivity check
    // is pending, and the guard is tested on resuming.
    const AliveGuard alive = m_lifetime.guard();
    log(QStringLiteral("auth stream error (token refresh failed): ") + describeFailure(error));
    bool offline = false;
    if (QPointer<ConnectivitySource> source = m_options.connectivity) {
        try {
            const QStringList kinds = co_await source->checkConnectivity();
            // Offline means at least one entry and every entry "none": ["none"] is offline, while
            // [] and ["wifi", "none"] are not. The emptiness test is needed because all_of is true
            // for an empty list.
            offline = !kinds.isEmpty()
                      && std::all_of(kinds.begin(), kinds.end(), [](const QString& k) { return k == QLatin1String("none"); });
        } catch (const std::exception& e) {
            // A failed check leaves offline false, so the refresh failure is still reported.
            log(QStringLiteral("connectivity check failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!alive)
        co_return;
    // Only a refresh that never reached the backend is excused while offline.
    bool networkFailure = false;
    // An exception_ptr can be inspected only by rethrowing it. A retryable failure that carries an
    // HTTP status did get an answer, so it does not count as a network failure; errors of other
    // types do not either.
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseAuthException& e) {
        networkFailure = e.isRetryableNetworkFailure() && !e.status().has_value();
    } catch (...) {
    }
    if (offline && networkFailure) {
        log(QStringLiteral("device offline — not reporting refresh failure"));
        co_return;
    }
    reportBackendFailure(error, {QStringLiteral("auth-refresh-failed")});
}

QCoro::Task<Json> SupabaseAuthGateway::login(QString email, QString password, QString deviceId, QString osVersion,
                                             QString uiVersion, QString appVersion, bool isManualLogin,
                                             QString tenantId, QString sealingKey)
{
    log(QStringLiteral("login() — POST auth/login for ") + maskEmail(email.trimmed()) + QStringLiteral(" (tenant=")
        + tenantId + QLatin1Char(')'));
    Json payload = Json::object();
    payload["email"] = email.trimmed();
    payload["password"] = password;
    putIfPresent(payload, "device_id", deviceId);
    putIfPresent(payload, "os_version", osVersion);
    putIfPresent(payload, "ui_version", uiVersion);
    putIfPresent(payload, "last_login_app_version", appVersion);
    payload["is_manual_login"] = isManualLogin;
    try {
        // The session is already handed to the client when this returns, so an error from
        // setSession also fails the login. A reply without a refresh token still counts as
        // success, which is why the log line states hasSession.
        Json reply = co_await invoke(QStringLiteral("auth/login"), std::move(payload), tenantId, sealingKey);
        log(QStringLiteral("login() OK — session hydrated, hasSession=") + (hasSession() ? "true" : "false"));
        co_return reply;
    } catch (const AuthEdgeException& e) {
        // Only AuthEdgeException is logged here; an HttpFailure without a response passes to the
        // caller unlogged by this method.
        log(QStringLiteral("login() FAILED — ") + e.authCode());
        throw;
    }
}

QCoro::Task<Json> SupabaseAuthGateway::signup(QString companyName, QString deviceId, QString email,
                                              QString sealingKey, QString firstName, QString lastName,
                                              QString password, QString tenantId, int termsId, QString termsVersion,
                                              QString userType, QString zipCode)
{
    Json payload = Json::object();
    payload["email"] = email.trimmed();
    payload["password"] = password;
    payload["first_name"] = firstName;
    payload["last_name"] = lastName;
    payload["user_type"] = userType;
    payload["company_name"] = companyName;
    payload["zip_code"] = zipCode;
    payload["client_company"] = companyName;
    // Unlike login, signup sends the device id even when there is none, with a null text replaced
    // by an empty one.
    payload["device_id"] = deviceId.isNull() ? QString(QLatin1String("")) : deviceId;
    payload["terms_id"] = termsId;
    payload["terms_version"] = termsVersion;
    co_return co_await invoke(QStringLiteral("auth/signup"), std::move(payload), tenantId, sealingKey);
}

// Failures leave in two forms that callers can tell apart: HttpFailure when no reply came,
// AuthEdgeException when the backend answered but refused or sent something unusable. Only a JSON
// object that passes every check reaches hydrate.
QCoro::Task<Json> SupabaseAuthGateway::invoke(QString path, Json payload, QString tenantId, QString sealingKey)
{
    // Only the sealed text, in its envelope, goes into the request body; the plain payload with
    // the password is not posted.
    const QString sealed = CredentialCipher::sealWithNonce(payload, sealingKey);
    RequestOptions options;
    options.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
    options.headers.set(QStringLiteral("x-tenant-id"), tenantId);
    // The bearer is the publishable key and not a user's token, since a login or signup may start
    // with no session at all.
    options.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + m_options.publishableKey);
    options.extra["skipAuthRecovery"] = true;

    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    try {
        response = co_await m_api.transport.post(ServiceConfig::url(path).toString(),
                                                 CredentialCipher::envelope(sealed), options);
    } catch (const HttpFailure& f) {
        failure = f;
    }
    Json body;
    int status = 200;
    if (failure) {
        // No response, or status 0, means there is no backend verdict to translate, so the
        // transport's own failure goes on unchanged.
        if (!failure->response || failure->response->statusCode == 0)
            throw *failure;
        body = copyOfMap(failure->response->data);
        status = failure->response->statusCode;
    } else {
        body = response->data;
        // A status of 0 on a successful call is read as 200, so it passes the check below.
        status = response->statusCode == 0 ? 200 : response->statusCode;
    }
    if (status >= 400)
        throw edgeFailure(body, status);
    // This comes after the status check because such a reply arrives with a status below 400.
    // Without the test it could be returned to the caller as a successful login.
    if (isAttestationSwallow(body)) {
        log(path + QStringLiteral(" — attestation swallow (stale security hash), NOT a session"));
        throw AuthEdgeException(QStringLiteral("stale_security_hash"));
    }
    if (!body.is_object())
        throw AuthEdgeException(QStringLiteral("unknown"), QStringLiteral("reply is not a JSON object"), status);
    const Json reply = body;
    co_await hydrate(reply);
    co_return reply;
}

// Looks for session.refresh_token in the reply. A missing or non-string token ends quietly with
// the client untouched, while a failure of setSession is logged and rethrown to the caller of
// invoke.
QCoro::Task<void> SupabaseAuthGateway::hydrate(Json reply)
{
    QString refreshToken;
    if (auto session = reply.find("session"); session != reply.end() && session->is_object()) {
        if (auto token = session->find("refresh_token"); token != session->end() && token->is_string())
            refreshToken = fromStd(token->get<std::string>());
    }
    if (refreshToken.isEmpty()) {
        log(QStringLiteral("_hydrate() — response carried no refresh_token, SDK session NOT set"));
        co_return;
    }
    log(QStringLiteral("_hydrate() — setSession(refreshToken) — SDK will persist + auto-refresh"));
    try {
        co_await m_auth.setSession(refreshToken);
    } catch (...) {
        log(QStringLiteral("_hydrate() FAILED — setSession threw: ") + describeFailure(std::current_exception()));
        throw;
    }
    log(QStringLiteral("_hydrate() OK — hasSession=") + (hasSession() ? "true" : "false"));
}

// Confirms the client's current token with the backend and returns the reply as it came, without
// passing it to hydrate. With no token in memory it throws "no_session" before any request, so a
// persisted session has to be recovered first.
QCoro::Task<Json> SupabaseAuthGateway::session(std::optional<AuthDeviceFields> device, QString tenantId)
{
    const auto token = m_auth.accessToken();
    if (!token || token->isEmpty()) {
        log(QStringLiteral("session() — no SDK session/token in memory, declining restore"));
        throw AuthEdgeException(QStringLiteral("no_session"));
    }
    log(QStringLiteral("session() — GET auth/session (tenant=%1, token=%2 chars)").arg(tenantId).arg(token->size()));
    RequestOptions options;
    if (device) {
        const std::pair<const char*, QString> fields[] = {{"device_id", device->deviceId},
                                                          {"os_version", device->osVersion},
                                                          {"ui_version", device->uiVersion},
                                                          {"last_login_app_version", device->lastLoginAppVersion}};
        for (const auto& [key, value] : fields) {
            if (!value.isEmpty())
                options.query.append({QString::fromLatin1(key), value});
        }
    }
    options.headers.set(QStringLiteral("x-tenant-id"), tenantId);
    options.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + *token);

    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    try {
        response = co_await m_api.transport.get(ServiceConfig::url(QStringLiteral("auth/session")).toString(), options);
    } catch (const HttpFailure& f) {
        failure = f;
    }
    if (failure) {
        // The same split as in invoke: an unanswered request stays an HttpFailure, so a caller can
        // tell a lost connection from a rejected session.
        if (!failure->response || failure->response->statusCode == 0) {
            log(QStringLiteral("session() FAILED — no response (network/timeout)"));
            throw *failure;
        }
        const AuthEdgeException edge = edgeFailure(failure->response->data, failure->response->statusCode);
        log(QStringLiteral("session() FAILED — HTTP %1 (%2)").arg(failure->response->statusCode).arg(edge.authCode()));
        throw edge;
    }
    log(QStringLiteral("session() OK — HTTP %1").arg(response->statusCode));
    if (!response->data.is_object())
        throw AuthEdgeException(QStringLiteral("unknown"), QStringLiteral("reply is not a JSON object"),
                                response->statusCode);
    co_return response->data;
}

// Needs the token still in the client's memory, so it has to run before signOut. Request failures
// and the time-out are logged and swallowed, so they cannot hold up a logout.
QCoro::Task<void> SupabaseAuthGateway::recordLogout(std::optional<AuthDeviceFields> device)
{
    const auto token = m_auth.accessToken();
    if (!token || token->isEmpty()) {
        log(QStringLiteral("recordLogout() — no session, nothing to record"));
        co_return;
    }
    Json body = Json::object();
    if (device) {
        // Each number is the longest text sent for that field. A longer value is dropped whole,
        // not cut: an app version of 45 characters is sent, one of 46 is left out.
        const std::tuple<const char*, QString, int> fields[] = {{"device_id", device->deviceId, 255},
                                                                {"os_version", device->osVersion, 100},
                                                                {"ui_version", device->uiVersion, 225},
                                                                {"last_login_app_version", device->lastLoginAppVersion, 45}};
        for (const auto& [key, value, limit] : fields) {
            if (!value.isEmpty() && value.size() <= limit)
                body[key] = value;
        }
    }
    RequestOptions options;
    options.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
    options.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + *token);
    options.extra["skipAuth"] = true;
    options.extra["skipAuthRecovery"] = true;
    // The whole call gives up after the logout time-out.
    CancelToken giveUp;
    options.cancelToken = giveUp;
    Scheduler& scheduler = m_options.scheduler ? *m_options.scheduler : Scheduler::system();
    // The timer holds its own copy of the token given to the request. When it fires first, the
    // cancelled post ends in the catch below. The handle stays a local of the coroutine and so
    // lives through the await.
    const TimerHandle deadline = scheduler.callLater(m_options.logoutTimeoutMs, [giveUp]() mutable { giveUp.cancel(); });
    try {
        co_await m_api.transport.post(ServiceConfig::url(QStringLiteral("auth/logout")).toString(), body, options);
        log(QStringLiteral("recordLogout() OK"));
    } catch (...) {
        log(QStringLiteral("recordLogout() FAILED — ") + describeFailure(std::current_exception()));
    }
}

QCoro::Task<void> SupabaseAuthGateway::reportLoginFailure(Json report, QString tenantId)
{
    const auto token = m_auth.accessToken();
    RequestOptions options;
    options.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
    options.headers.set(QStringLiteral("x-tenant-id"), tenantId);
    // The bearer is optional, because a failed login often leaves no session; the report is then
    // sent without an authorization header.
    if (token && !token->isEmpty())
        options.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + *token);
    options.extra["skipAuth"] = true;
    options.extra["skipAuthRecovery"] = true;
    try {
        co_await m_api.transport.post(ServiceConfig::url(QStringLiteral("auth/login-failures")).toString(), report,
                                      options);
        log(QStringLiteral("reportLoginFailure() OK"));
    } catch (...) {
        log(QStringLiteral("reportLoginFailure() FAILED — ") + describeFailure(std::current_exception()));
    }
}

// The client's answer is passed on as it is, and an exception from the client reaches the caller.
// The access token is not copied here; that is left to the state listener.
QCoro::Task<bool> SupabaseAuthGateway::recoverSession(QString sessionJson)
{
    log(QStringLiteral("recoverSession() — restoring persisted session from disk"));
    co_return co_await m_auth.recoverSession(std::move(sessionJson));
}

QCoro::Task<void> SupabaseAuthGateway::signOut()
{
    log(QStringLiteral("signOut() — clearing SDK session (in-memory + persisted store)"));
    co_await m_auth.signOut();
}

QCoro::Task<void> SupabaseAuthGateway::setSessionFromRefreshToken(QString refreshToken)
{
    log(QStringLiteral("setSessionFromRefreshToken() — setSession(refreshToken)"));
    co_await m_auth.setSession(std::move(refreshToken));
}

} // namespace ferrolyn
