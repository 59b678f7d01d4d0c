#include "features/auth_onboarding/forgot_password_state.h"

#include <QRegularExpression>

namespace ferrolyn {

QString forgotPasswordErrorText(ForgotPasswordError error)
{
    switch (error) {
    case ForgotPasswordError::invalidCode:
        return QStringLiteral("Invalid verification code provided, please try again.");
    case ForgotPasswordError::rateLimited:
        return QStringLiteral("Too many attempts. Please try again later.");
    case ForgotPasswordError::network:
        return QStringLiteral("Network error. Please check your connection and try again.");
    case ForgotPasswordError::unknown:
        break;
    }
    return QStringLiteral("Something went wrong. Please try again in sometime");
}

bool isForgotPasswordEmail(const QString& email)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return re.match(email).hasMatch();
}

ForgotPasswordState ForgotPasswordState::copyWith(const Changes& c) const
{
    ForgotPasswordState s = *this;
    if (c.step)
        s.step = *c.step;
    if (c.email)
        s.email = *c.email;
    if (c.otp)
        s.otp = *c.otp;
    if (c.resetToken)
        s.resetToken = c.resetToken;
    if (c.resendDisabled)
        s.resendDisabled = *c.resendDisabled;
    if (c.isBusy)
        s.isBusy = *c.isBusy;
    if (c.completed)
        s.completed = *c.completed;
    if (c.emailError)
        s.emailError = c.emailError;
    if (c.otpError)
        s.otpError = c.otpError;
    if (c.resetFlowError)
        s.resetFlowError = c.resetFlowError;
    if (c.clearResetToken)
        s.resetToken.reset();
    if (c.clearEmailError)
        s.emailError.reset();
    if (c.clearOtpError)
        s.otpError.reset();
    if (c.clearResetFlowError)
        s.resetFlowError.reset();
    return s;
}

} // namespace ferrolyn
