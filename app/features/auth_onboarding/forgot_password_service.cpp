#include "features/auth_onboarding/forgot_password_service.h"

#include "core/logging/logging.h"
#include "core/network/interceptors/header_interceptors.h"
#include "core/network/network_providers.h"
#include "core/network/service_config.h"
#include "features/account/account_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPasswordReset, "ferrolyn.auth.password_reset")

namespace ferrolyn {

namespace {

const QString kRequest = QStringLiteral("auth/password-reset");
const QString kVerify = QStringLiteral("auth/password-reset/verification");
const QString kSetPassword = QStringLiteral("auth/password-reset/set-password");

RequestOptions noRecovery()
{
    RequestOptions options;
    options.extra[request_flags::skipAuthRecovery] = true;
    return options;
}

void logFailure(const QString& path, const ApiException& error)
{
    const auto* server = dynamic_cast<const ServerApiException*>(&error);
    qCWarning(lcPasswordReset).noquote() << QStringLiteral("[AUTH] POST %1 failed — status=%2 type=%3")
                                                .arg(path, server ? QString::number(server->statusCode())
                                                                  : QStringLiteral("null"),
                                                     error.typeName());
}

} // namespace

ForgotPasswordError forgotPasswordErrorFor(const ApiException& error)
{
    if (dynamic_cast<const RateLimitException*>(&error))
        return ForgotPasswordError::rateLimited;
    if (dynamic_cast<const UnauthorizedException*>(&error))
        return ForgotPasswordError::invalidCode;
    if (dynamic_cast<const TimeoutApiException*>(&error) || dynamic_cast<const NetworkException*>(&error))
        return ForgotPasswordError::network;
    if (const auto* server = dynamic_cast<const ServerApiException*>(&error); server && server->statusCode() == 400)
        return ForgotPasswordError::invalidCode;
    return ForgotPasswordError::unknown;
}

namespace {

// Throws `error` as the first of `Kinds` it is, else as an unknown failure.
template <typename... Kinds>
[[noreturn]] void throwAsOneOf(const ApiException& error)
{
    const auto throwIf = [&error]<typename Kind>() {
        if (const auto* e = dynamic_cast<const Kind*>(&error))
            throw *e;
    };
    (throwIf.template operator()<Kinds>(), ...);
    throw UnknownApiException(error.message());
}

} // namespace

void throwApiException(const ApiException& error)
{
    throwAsOneOf<ServerApiException, RateLimitException, UnauthorizedException, TimeoutApiException, NetworkException,
                 BusinessFailureException, UnknownApiException>(error);
}

ForgotPasswordService::ForgotPasswordService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<void> ForgotPasswordService::requestOtp(QString email)
{
    const ApiClient client = m_client;
    const RequestOptions options = noRecovery();
    const QString url = ServiceConfig::url(kRequest).toString();
    Json body{{"email", email}};
    std::shared_ptr<const ApiException> failure;
    try {
        co_await client.transport.post(url, std::move(body), options);
    } catch (const HttpFailure& f) {
        failure = apiExceptionOrUnknown(f);
    }
    if (failure) {
        logFailure(kRequest, *failure);
        throwApiException(*failure);
    }
    qCInfo(lcPasswordReset).noquote() << QStringLiteral("[AUTH] password reset code sent to ") + maskEmail(email);
}

QCoro::Task<ForgotPasswordResult> ForgotPasswordService::verifyOtp(QString email, QString key, QString code)
{
    const ApiClient client = m_client;
    const RequestOptions options = noRecovery();
    const QString url = ServiceConfig::url(kVerify).toString();
    Json payload{{"email", email}, {"otp", code}};
    Json body = sealSecretPayload(payload, key);
    wipeText(code);
    Json reply;
    std::shared_ptr<const ApiException> failure;
    try {
        reply = (co_await client.transport.post(url, std::move(body), options)).data;
    } catch (const HttpFailure& f) {
        failure = apiExceptionOrUnknown(f);
    }
    if (failure) {
        logFailure(kVerify, *failure);
        co_return ForgotPasswordResult::failure(forgotPasswordErrorFor(*failure));
    }
    QString token;
    if (reply.is_object()) {
        const auto it = reply.find("reset_token");
        if (it != reply.end() && it->is_string())
            token = fromStd(it->get<std::string>());
    }
    if (token.isEmpty()) {
        qCWarning(lcPasswordReset).noquote() << QStringLiteral("[AUTH] POST %1 gave no reset token").arg(kVerify);
        co_return ForgotPasswordResult::failure(ForgotPasswordError::unknown);
    }
    co_return ForgotPasswordResult::success(std::move(token));
}

QCoro::Task<ForgotPasswordResult> ForgotPasswordService::submitNewPassword(QString key, QString newPassword,
                                                                           QString resetToken)
{
    const ApiClient client = m_client;
    RequestOptions options = noRecovery();
    options.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + resetToken);
    const QString url = ServiceConfig::url(kSetPassword).toString();
    Json payload{{"new_password", newPassword}};
    Json body = sealSecretPayload(payload, key);
    wipeText(newPassword);
    std::shared_ptr<const ApiException> failure;
    try {
        co_await client.transport.post(url, std::move(body), options);
    } catch (const HttpFailure& f) {
        failure = apiExceptionOrUnknown(f);
    }
    if (failure) {
        logFailure(kSetPassword, *failure);
        co_return ForgotPasswordResult::failure(forgotPasswordErrorFor(*failure));
    }
    co_return ForgotPasswordResult::success();
}

const Provider<ForgotPasswordService> forgotPasswordServiceProvider("forgotPasswordServiceProvider", [](Ref& ref) {
    return std::make_shared<ForgotPasswordService>(ref.watch(apiClientProvider));
});

} // namespace ferrolyn
