#pragma once

// The backend calls of the forgot-password flow: send a code to an address,
// check the code (giving a reset token), save the new password under that
// token. None of them answers a 401 with a session refresh.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/auth_onboarding/forgot_password_state.h"

#include <QCoroTask>
#include <QString>

namespace ferrolyn {

// Rate limit, then 401 and 400 as a wrong code, then time-outs and lost connections; the rest unknown.
ForgotPasswordError forgotPasswordErrorFor(const ApiException& error);

// Throws a copy of `error` with its own kind.
[[noreturn]] void throwApiException(const ApiException& error);

class ForgotPasswordService {
public:
    explicit ForgotPasswordService(ApiClient client);

    // Fails with the request's ApiException kind.
    QCoro::Task<void> requestOtp(QString email);
    // Request failures become a failed result.
    QCoro::Task<ForgotPasswordResult> verifyOtp(QString email, QString key, QString code);
    QCoro::Task<ForgotPasswordResult> submitNewPassword(QString key, QString newPassword, QString resetToken);

private:
    ApiClient m_client;
};

// Over the shared client of apiClientProvider.
extern const Provider<ForgotPasswordService> forgotPasswordServiceProvider;

} // namespace ferrolyn
