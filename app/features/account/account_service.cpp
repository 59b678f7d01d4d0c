/*
 * Sends the account requests for e-mail and password changes and turns the replies into result
 * values. Each public method builds a JSON body, sends it through post(), converts an HttpFailure
 * into a failed result and logs the outcome with addresses passed through maskEmail().
 * Verification and password change first seal their fields with the tenant key through
 * sealSecretPayload(). Exceptions other than HttpFailure, including the AccountReplyError raised
 * for a malformed reply, go on to the caller.
 */
#include "features/account/account_service.h"

#include "core/encryption/credential_cipher.h"
#include "core/logging/logging.h"
#include "core/network/network_providers.h"
#include "core/network/service_config.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcAccountApi, "ferrolyn.account.api")

namespace ferrolyn {

namespace {

const QString kEmailChange = QStringLiteral("account/email-change");
const QString kEmailVerification = QStringLiteral("account/email-change/verification");
const QString kEmailOtp = QStringLiteral("account/email-change/otp");
const QString kPassword = QStringLiteral("account/password");

void logOk(const QString& path, const QString& suffix = QString())
{
    qCInfo(lcAccountApi).noquote() << QStringLiteral("[ACCOUNT_API] POST ") + path + QStringLiteral(" ok") + suffix;
}

// The server's text may quote an address, so the message passes through maskEmailsIn() before it
// is logged; the status reads "null" when the failure is not a server error.
void logFailure(const QString& path, const ApiException& error)
{
    const auto* server = dynamic_cast<const ServerApiException*>(&error);
    const QString status = server ? QString::number(server->statusCode()) : QStringLiteral("null");
    const QString message = serverErrorText(error).value_or(error.message());
    qCWarning(lcAccountApi).noquote() << QStringLiteral("[ACCOUNT_API] POST %1 failed — status=%2 type=%3 message=\"%4\"")
                                             .arg(path, status, error.typeName(), maskEmailsIn(message));
}

// The reply's `key` as an optional integer; a value of another kind is refused.
std::optional<std::int64_t> optionalInteger(const Json& reply, const char* key)
{
    if (!reply.is_object())
        return std::nullopt;
    const auto it = reply.find(key);
    // A missing key and an explicit null mean the same: no value.
    if (it == reply.end() || it->is_null())
        return std::nullopt;
    // 300 is accepted, while 300.5 and "300" throw.
    if (!it->is_number_integer())
        throw AccountReplyError(std::string("account reply: \"") + key + "\" is not an integer");
    return it->get<std::int64_t>();
}

std::optional<QString> optionalText(const Json& reply, const char* key)
{
    if (!reply.is_object())
        return std::nullopt;
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw AccountReplyError(std::string("account reply: \"") + key + "\" is not a text");
    return fromStd(it->get<std::string>());
}

} // namespace

// Consumes `payload`: it is sealed first, then its strings are overwritten in place and the object
// is emptied, so the caller keeps only the sealed body. The loop reaches top-level strings only,
// so payloads must stay flat.
Json sealSecretPayload(Json& payload, const QString& key)
{
    Json body = CredentialCipher::envelope(CredentialCipher::sealWithNonce(payload, key));
    for (auto& [name, value] : payload.items()) {
        if (value.is_string()) {
            std::string& text = value.get_ref<std::string&>();
            std::fill(text.begin(), text.end(), '\0');
        }
    }
    payload = Json::object();
    return body;
}

QString maskEmailsIn(const QString& text)
{
    static const QRegularExpression address(QStringLiteral("[^\\s@\"'<>(),;:]+@[^\\s@\"'<>(),;:]+"));
    QString out;
    qsizetype last = 0;
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        out += maskEmail(m.captured());
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

AccountService::AccountService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<Json> AccountService::post(QString path, Json body)
{
    // A copy in the coroutine's frame, so the request does not reach through `this` after a
    // suspension.
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.post(ServiceConfig::url(path).toString(), std::move(body));
    co_return reply.data;
}

QCoro::Task<EmailChangeResult> AccountService::requestEmailChange(QString newEmail)
{
    Json body{{"new_email", newEmail}};
    Json reply;
    std::shared_ptr<const ApiException> failure;
    try {
        reply = co_await post(kEmailChange, std::move(body));
    } catch (const HttpFailure& f) {
        // Only HttpFailure becomes a result value; it is kept here and handled after the try
        // block.
        failure = apiExceptionOrUnknown(f);
    }
    if (failure) {
        logFailure(kEmailChange, *failure);
        co_return emailChangeFailure(*failure);
    }
    EmailChangeResult result = EmailChangeResult::success();
    // Read outside the try block: a wrong type throws to the caller although the request itself
    // succeeded, and no "ok" line is logged.
    result.expiresInSeconds = optionalInteger(reply, "expires_in_seconds");
    logOk(kEmailChange);
    co_return result;
}

QCoro::Task<EmailChangeResult> AccountService::verifyEmailChange(QString key, QString newEmail, QString otp)
{
    Json payload{{"new_email", newEmail}, {"otp", otp}};
    // Sealing must come before wipeText(), because the payload is built from the text that is then
    // wiped; both happen before the first suspension.
    Json body = sealSecretPayload(payload, key);
    wipeText(otp);
    Json reply;
    std::shared_ptr<const ApiException> failure;
    try {
        reply = co_await post(kEmailVerification, std::move(body));
    } catch (const HttpFailure& f) {
        failure = apiExceptionOrUnknown(f);
    }
    if (failure) {
        logFailure(kEmailVerification, *failure);
        co_return emailChangeFailure(*failure);
    }
    EmailChangeResult result = EmailChangeResult::success();
    result.emailId = optionalText(reply, "email_id");
    logOk(kEmailVerification, QStringLiteral(" — email_id=")
                                  + (result.emailId ? maskEmail(*result.emailId) : QStringLiteral("null")));
    co_return result;
}

QCoro::Task<EmailChangeResult> AccountService::resendEmailChangeOtp(QString newEmail)
{
    Json body{{"new_email", newEmail}};
    std::shared_ptr<const ApiException> failure;
    try {
        // The reply body is ignored, so unlike requestEmailChange() the result never carries
        // expiresInSeconds.
        co_await post(kEmailOtp, std::move(body));
    } catch (const HttpFailure& f) {
        failure = apiExceptionOrUnknown(f);
    }
    if (failure) {
        logFailure(kEmailOtp, *failure);
        co_return emailChangeFailure(*failure);
    }
    logOk(kEmailOtp);
    co_return EmailChangeResult::success();
}

QCoro::Task<ChangePasswordResult> AccountService::changePassword(QString confirmPassword, QString currentPassword,
                                                                 QString key, QString newPassword)
{
    Json payload{{"current_password", currentPassword},
                 {"new_password", newPassword},
                 {"confirm_password", confirmPassword}};
    // As with the verification, sealing precedes the wiping, and only the sealed body is left for
    // the request.
    Json body = sealSecretPayload(payload, key);
    wipeText(confirmPassword);
    wipeText(currentPassword);
    wipeText(newPassword);
    std::shared_ptr<const ApiException> failure;
    try {
        // Success is simply the absence of an HttpFailure; nothing is read from the reply.
        co_await post(kPassword, std::move(body));
    } catch (const HttpFailure& f) {
        failure = apiExceptionOrUnknown(f);
    }
    if (failure) {
        logFailure(kPassword, *failure);
        co_return changePasswordFailure(*failure);
    }
    logOk(kPassword);
    co_return ChangePasswordResult::success();
}

const Provider<AccountService> accountServiceProvider("accountServiceProvider", [](Ref& ref) {
    ApiClientOptions options;
    // The options take addresses, not copies, so the network state and the scheduler must live as
    // long as the client uses them.
    options.state = &ref.watch(appNetworkStateProvider);
    options.scheduler = &ref.watch(schedulerProvider);
    return std::make_shared<AccountService>(ApiClient(std::move(options)));
});

} // namespace ferrolyn
