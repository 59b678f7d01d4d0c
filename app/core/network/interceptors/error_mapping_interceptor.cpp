#include "core/network/interceptors/error_mapping_interceptor.h"

#include "core/async/async.h"
#include "core/network/interceptors/header_interceptors.h"
#include "core/network/network_seams.h"
#include "core/network/session_recovery.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNetwork, "ferrolyn.network")

namespace ferrolyn {

bool isAttestationSwallow(const Json& body, std::optional<int> statusCode)
{
    if (statusCode && *statusCode != 200)
        return false;
    if (body.is_string())
        return body.get<std::string>() == "Success";
    if (body.is_object()) {
        const auto it = body.find("data");
        return it != body.end() && it->is_string() && it->get<std::string>() == "Success";
    }
    return false;
}

QString endpointOf(const HttpRequest& request)
{
    return httpMethodName(request.method).toUpper() + QLatin1Char(' ') + request.uri().path();
}

namespace {

std::optional<QString> requestIdOf(const HttpResponse& response)
{
    const QString id = response.headers.value(QStringLiteral("x-request-id"));
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

std::optional<QString> backendMessageOf(const Json& body)
{
    if (body.is_object()) {
        const auto it = body.find("error");
        if (it != body.end() && it->is_string())
            return fromStd(it->get<std::string>());
    }
    return std::nullopt;
}

void report(const HttpFailure& failure, const QString& tag, const Json& data)
{
    if (auto reporter = networkCrashReporter()) {
        reporter->report(failure, tag, data);
        return;
    }
    qCWarning(lcNetwork).noquote() << QStringLiteral("[network] %1: %2 (%3)")
                                          .arg(tag, endpointOf(failure.request), httpFailureKindName(failure.kind));
}

std::shared_ptr<ApiException> byStatus(const HttpFailure& failure)
{
    const int status = failure.response ? failure.response->statusCode : 0;
    if (status == 401)
        return std::make_shared<UnauthorizedException>(QStringLiteral("Unauthorized"));
    if (status == 429)
        return std::make_shared<RateLimitException>();
    const Json body = failure.response ? failure.response->data : Json();
    const std::optional<QString> requestId = failure.response ? requestIdOf(*failure.response) : std::nullopt;
    const std::optional<QString> backendMessage = backendMessageOf(body);
    const QString endpoint = endpointOf(failure.request);
    if (status < 400 || status > 499) {
        Json data = Json::object();
        data["url"] = failure.request.uri().toString();
        data["endpoint"] = endpoint;
        data["statusCode"] = status;
        if (requestId)
            data["requestId"] = *requestId;
        if (backendMessage)
            data["backendMessage"] = *backendMessage;
        report(failure, QStringLiteral("has-response"), data);
    }
    return std::make_shared<ServerApiException>(status, body, endpoint, requestId,
                                                backendMessage.value_or(QStringLiteral("Server error")));
}

void reportNoResponse(const HttpFailure& failure)
{
    Json data = Json::object();
    data["url"] = failure.request.uri().toString();
    data["endpoint"] = endpointOf(failure.request);
    data["failureKind"] = httpFailureKindName(failure.kind);
    report(failure, QStringLiteral("no-request/response"), data);
}

} // namespace

std::shared_ptr<ApiException> classifyFailure(const HttpFailure& failure, const std::function<void()>& onConnectionError)
{
    switch (failure.kind) {
    case HttpFailureKind::ConnectionTimeout:
    case HttpFailureKind::SendTimeout:
    case HttpFailureKind::ReceiveTimeout:
        return std::make_shared<TimeoutApiException>(failure.message.isEmpty() ? QStringLiteral("Request timed out") : failure.message);
    case HttpFailureKind::ConnectionError:
        if (onConnectionError)
            onConnectionError();
        return std::make_shared<NetworkException>(failure.message.isEmpty() ? QStringLiteral("Connection error") : failure.message);
    case HttpFailureKind::BadResponse:
        return byStatus(failure);
    case HttpFailureKind::Cancelled:
        return std::make_shared<UnknownApiException>(QStringLiteral("Request was cancelled"));
    case HttpFailureKind::BadCertificate:
        reportNoResponse(failure);
        return std::make_shared<NetworkException>(QStringLiteral("Invalid certificate"));
    case HttpFailureKind::Unknown:
        break;
    }
    reportNoResponse(failure);
    return std::make_shared<UnknownApiException>(failure.message.isEmpty() ? QStringLiteral("Unknown network error") : failure.message);
}

namespace error_mapping_detail {

// The claims of a bearer token that is a JWT; nothing for anything else.
std::optional<Json> bearerClaims(const QString& bearer)
{
    const QString token = bearer.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive) ? bearer.mid(7) : bearer;
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    std::optional<Json> claims = tryParseJson(payload);
    if (!claims || !claims->is_object())
        return std::nullopt;
    return claims;
}

QString bearerSubject(const QString& bearer)
{
    const std::optional<Json> claims = bearerClaims(bearer);
    if (!claims)
        return {};
    const auto sub = claims->find("sub");
    return sub != claims->end() && sub->is_string() ? fromStd(sub->get<std::string>()) : QString();
}

// Whether `subject` (a request's bearer's) is that of the session the app is ending.
bool isEndingSession(const QString& subject, const AppNetworkState& state)
{
    return !subject.isEmpty() && !state.endingAccessToken.isEmpty() && subject == bearerSubject(state.endingAccessToken);
}

bool bearerExpiredAt(const QString& bearer, qint64 nowMs)
{
    const std::optional<Json> claims = bearerClaims(bearer);
    if (!claims)
        return false;
    const auto exp = claims->find("exp");
    if (exp == claims->end() || !exp->is_number())
        return false;
    return exp->get<double>() * 1000.0 <= double(nowMs);
}

} // namespace error_mapping_detail

namespace {

// How often one request may be re-issued after a refresh, when each re-issue
// was refused only because its token had expired on the way.
constexpr int kMaxReissuesAfterRefresh = 3;
constexpr const char* kReissuesKey = "authReissuesAfterRefresh";

int reissueCount(const HttpRequest& request)
{
    const auto it = request.extra.find(kReissuesKey);
    return it != request.extra.end() && it->is_number_integer() ? it->get<int>() : 0;
}

} // namespace

QCoro::Task<void> ErrorMappingInterceptor::onResponse(HttpResponse&)
{
    if (m_onBackendReached)
        m_onBackendReached();
    co_return;
}

QCoro::Task<std::optional<HttpResponse>> ErrorMappingInterceptor::onFailure(HttpFailure& failure)
{
    // Any status is an answer: the backend is reachable again.
    if (failure.response && failure.response->statusCode > 0 && m_onBackendReached)
        m_onBackendReached();
    const bool is401 = failure.response && failure.response->statusCode == 401;
    const bool retried = failure.request.flag(request_flags::authRetriedAfterRefresh);
    const bool exempt = failure.request.flag(request_flags::skipAuthRecovery);
    const QString bearer = failure.request.headers.value(QStringLiteral("authorization"));
    const int reissues = reissueCount(failure.request);
    const QString sentFor = is401 ? error_mapping_detail::bearerSubject(bearer) : QString();

    if (is401 && retried && !exempt
        && error_mapping_detail::bearerExpiredAt(bearer, QDateTime::currentMSecsSinceEpoch())) {
        // The fresh token ran out while the request waited on a slow backend:
        // that says nothing of the session, which is refreshed once more.
        if (reissues >= kMaxReissuesAfterRefresh) {
            qCInfo(lcNetwork).noquote() << QStringLiteral("[AUTH] %1 refused again with an expired token; giving up")
                                               .arg(endpointOf(failure.request));
            failure.error = classifyFailure(failure, m_onConnectionError);
            co_return std::nullopt;
        }
    } else if (!is401 || retried || exempt) {
        if (is401 && retried && !error_mapping_detail::isEndingSession(sentFor, m_state))
            launchDetached(QStringLiteral("triggerForceLogout"), triggerForceLogout());
        failure.error = classifyFailure(failure, m_onConnectionError);
        co_return std::nullopt;
    }

    // A request sent under another user's session (an impersonation ended, a
    // switch, a logout since) says nothing about the current one: it fails
    // without refreshing or logging out whoever is signed in now.
    if (!sentFor.isEmpty()
        && (sentFor != error_mapping_detail::bearerSubject(m_state.accessToken)
            || error_mapping_detail::isEndingSession(sentFor, m_state))) {
        failure.error = std::make_shared<UnauthorizedException>(QStringLiteral("Session changed"));
        co_return std::nullopt;
    }

    const SessionRefreshOutcome outcome = co_await refreshSessionOutcome(m_state);
    if (outcome == SessionRefreshOutcome::unreachable) {
        // Not reaching the backend says nothing of the session: it is kept,
        // and the call fails as a connection failure.
        failure.error = std::make_shared<NetworkException>();
        co_return std::nullopt;
    }
    if (outcome != SessionRefreshOutcome::refreshed) {
        // Only the session the request was sent under is logged out: not one
        // signed in while the refresh ran, and not nobody.
        const bool sameSession = m_state.hasAccessToken()
            && (sentFor.isEmpty() || sentFor == error_mapping_detail::bearerSubject(m_state.accessToken))
            && !error_mapping_detail::isEndingSession(sentFor, m_state);
        if (sameSession)
            launchDetached(QStringLiteral("triggerForceLogout"), triggerForceLogout());
        failure.error = std::make_shared<UnauthorizedException>(QStringLiteral("Session expired"));
        co_return std::nullopt;
    }

    HttpRequest retry = failure.request;
    retry.setFlag(request_flags::authRetriedAfterRefresh, true);
    retry.extra[kReissuesKey] = reissues + 1;
    if (m_state.hasAccessToken())
        retry.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + m_state.accessToken);

    std::optional<HttpClient> client = m_client.lock();
    if (!client) {
        failure.error = std::make_shared<UnauthorizedException>(QStringLiteral("Unauthorized"));
        co_return std::nullopt;
    }
    std::optional<HttpFailure> retryFailure;
    try {
        co_return co_await client->send(std::move(retry));
    } catch (const HttpFailure& f) {
        retryFailure = f;
    } catch (const std::exception& e) {
        retryFailure = failure;
        retryFailure->error = std::make_shared<UnknownApiException>(QString::fromUtf8(e.what()));
    }
    // The retry went through the whole chain already: its failure is mapped.
    failure = std::move(*retryFailure);
    if (!failure.error)
        failure.error = classifyFailure(failure, m_onConnectionError);
    co_return std::nullopt;
}

namespace error_mapping_detail {
bool g_promptShowing = false;
// How far the refresh went: the prompt rebuilt the app, then (swallowed
// again) the session was ended. A reply the backend really answered under a
// security header starts over. Once ended, the rebuilt app cannot be helped
// by another prompt: later swallows are only logged.
enum class RefreshStage { none, rebuilt, ended };
RefreshStage g_refreshStage = RefreshStage::none;
} // namespace error_mapping_detail

bool SecurityRefreshPromptInterceptor::isPromptShowing() { return error_mapping_detail::g_promptShowing; }

void SecurityRefreshPromptInterceptor::resetForNewProcess()
{
    error_mapping_detail::g_promptShowing = false;
    error_mapping_detail::g_refreshStage = error_mapping_detail::RefreshStage::none;
}

QCoro::Task<void> SecurityRefreshPromptInterceptor::prompt()
{
    using namespace error_mapping_detail;
    if (g_promptShowing)
        co_return;
    if (g_refreshStage == RefreshStage::ended) {
        qCInfo(lcNetwork) << "[network] a stale security header again; the session already ended";
        co_return;
    }
    if (g_refreshStage == RefreshStage::rebuilt) {
        // The rebuilt app is refused the same way: prompting again would only
        // loop. The session ends instead, with the login screen's message.
        g_refreshStage = RefreshStage::ended;
        qCWarning(lcNetwork) << "[network] still refused after the refresh rebuild; ending the session";
        co_await triggerForceLogout();
        co_return;
    }
    std::shared_ptr<AppDialogHost> host = appDialogHost();
    if (!host || !host->hasContext())
        co_return;
    g_promptShowing = true;
    AppDialogRequest request;
    request.message = QStringLiteral("Your session needs to be refreshed.");
    request.status = HostDialogStatus::Info;
    request.actions = {HostDialogAction{QStringLiteral("Refresh"), true}};
    try {
        co_await host->showAppDialog(std::move(request));
    } catch (...) {
        // Closing the dialog in any way leads to the restart.
    }
    g_promptShowing = false;
    g_refreshStage = RefreshStage::rebuilt;
    host->restartApp();
}

QCoro::Task<void> SecurityRefreshPromptInterceptor::onResponse(HttpResponse& response)
{
    if (isAttestationSwallow(response.data, response.statusCode))
        launchDetached(QStringLiteral("securityRefreshPrompt"), prompt());
    else if (!response.request.headers.value(QStringLiteral("security")).isEmpty())
        error_mapping_detail::g_refreshStage = error_mapping_detail::RefreshStage::none; // the header is accepted again
    co_return;
}

} // namespace ferrolyn
