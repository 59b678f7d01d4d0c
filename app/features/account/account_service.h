#pragma once

// The backend's account endpoints: changing the login e-mail (code request,
// code check, new code) and the password. The two calls that carry a secret
// send their body sealed with the tenant key.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/account/account_results.h"

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace ferrolyn {

// A reply the client cannot read (a field of the wrong kind).
class AccountReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// {"enc": sealed payload} under `key`; the payload's texts are overwritten afterwards.
Json sealSecretPayload(Json& payload, const QString& key);

// Masks every e-mail address inside a text meant for a log line.
QString maskEmailsIn(const QString& text);

class AccountService {
public:
    explicit AccountService(ApiClient client);

    // Request failures become a failed result; anything else reaches the caller.
    QCoro::Task<EmailChangeResult> requestEmailChange(QString newEmail);
    QCoro::Task<EmailChangeResult> verifyEmailChange(QString key, QString newEmail, QString otp);
    QCoro::Task<EmailChangeResult> resendEmailChangeOtp(QString newEmail);
    QCoro::Task<ChangePasswordResult> changePassword(QString confirmPassword, QString currentPassword, QString key,
                                                     QString newPassword);

private:
    QCoro::Task<Json> post(QString path, Json body);

    ApiClient m_client;
};

// One for the process, over a client of its own.
extern const Provider<AccountService> accountServiceProvider;

} // namespace ferrolyn
