#pragma once

// The forgot-password flow: e-mail, one-time code, new password. It never
// logs the user in; `completed` tells the screen that the password was saved.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/auth_onboarding/forgot_password_state.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <exception>

namespace ferrolyn {

class ApiException;
class ForgotPasswordService;

// What the e-mail and code steps show when sending the code failed.
QString codeRequestErrorText(const ApiException& error);

class ForgotPasswordNotifier : public Notifier<ForgotPasswordState> {
public:
    explicit ForgotPasswordNotifier(ProviderContainer& container);

    // Each submit is single-flight under its own key: a call while one runs does nothing.
    // A failed code request (here and in resendOtp) fails with the request's ApiException.
    QCoro::Task<void> submitEmail(QString email);
    QCoro::Task<void> submitOtp(QString code);
    QCoro::Task<void> submitNewPassword(QString newPassword);
    // Only while the re-send action is available and nothing else runs.
    QCoro::Task<void> resendOtp();
    void onOtpFieldEdited();
    void clearResetFlowError();
    // Back to the initial state; results of calls still running are dropped.
    void cancel();

private:
    ForgotPasswordService& service();
    QCoro::Task<void> submitEmailImpl(QString email);
    QCoro::Task<void> submitOtpImpl(QString code);
    QCoro::Task<void> submitNewPasswordImpl(QString newPassword);
    // True when the flow was neither removed nor restarted since `generation`.
    bool current(const AliveGuard& alive, std::uint64_t generation) const;
    void restartWith(const QString& resetFlowError);
    // Asks for a code; a failure is shown on the e-mail or the code step, then rethrown.
    QCoro::Task<void> requestCode(QString email, bool onEmailStep, AliveGuard alive, std::uint64_t generation);
    // Not busy any more and the step's error shows what went wrong (unless the flow moved on); rethrows.
    [[noreturn]] void failCodeRequest(std::exception_ptr failure, bool stillCurrent, bool onEmailStep);

    ProviderContainer& m_container;
    std::uint64_t m_generation = 0;
    Lifetime m_lifetime;
};

// Lives as long as the container.
extern const Provider<ForgotPasswordNotifier> forgotPasswordProvider;

} // namespace ferrolyn
