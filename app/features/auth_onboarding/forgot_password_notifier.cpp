#include "features/auth_onboarding/forgot_password_notifier.h"

#include "core/loading/submit_guard.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/forgot_password_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include <exception>

namespace ferrolyn {

namespace {

using Changes = ForgotPasswordState::Changes;

const QString kGeneric = QStringLiteral("Something went wrong. Please try again in sometime");

} // namespace

QString codeRequestErrorText(const ApiException& error)
{
    const ForgotPasswordError kind = forgotPasswordErrorFor(error);
    if (kind == ForgotPasswordError::rateLimited || kind == ForgotPasswordError::network)
        return forgotPasswordErrorText(kind);
    return forgotPasswordErrorText(ForgotPasswordError::unknown);
}

ForgotPasswordNotifier::ForgotPasswordNotifier(ProviderContainer& container) : m_container(container) {}

ForgotPasswordService& ForgotPasswordNotifier::service()
{
    return m_container.read(forgotPasswordServiceProvider.key());
}

bool ForgotPasswordNotifier::current(const AliveGuard& alive, std::uint64_t generation) const
{
    return alive && generation == m_generation;
}

void ForgotPasswordNotifier::restartWith(const QString& resetFlowError)
{
    Changes c;
    c.isBusy = false;
    c.step = ForgotPasswordStep::email;
    c.otp = QString();
    c.clearResetToken = true;
    c.resetFlowError = resetFlowError;
    setState(state().copyWith(c));
}

QCoro::Task<void> ForgotPasswordNotifier::submitEmail(QString email)
{
    SubmitGuardNotifier& guard = m_container.read(submitGuardProvider.key());
    const auto action = [this, email] { return submitEmailImpl(email); };
    const auto whenBusy = [] {};
    co_await guard.run(QStringLiteral("forgotPassword.email"), action, whenBusy);
}

QCoro::Task<void> ForgotPasswordNotifier::submitOtp(QString code)
{
    SubmitGuardNotifier& guard = m_container.read(submitGuardProvider.key());
    const auto action = [this, code] { return submitOtpImpl(code); };
    const auto whenBusy = [] {};
    co_await guard.run(QStringLiteral("forgotPassword.otp"), action, whenBusy);
}

QCoro::Task<void> ForgotPasswordNotifier::submitNewPassword(QString newPassword)
{
    SubmitGuardNotifier& guard = m_container.read(submitGuardProvider.key());
    const auto action = [this, newPassword] { return submitNewPasswordImpl(newPassword); };
    const auto whenBusy = [] {};
    co_await guard.run(QStringLiteral("forgotPassword.reset"), action, whenBusy);
    wipeText(newPassword);
}

QCoro::Task<void> ForgotPasswordNotifier::submitEmailImpl(QString email)
{
    const QString trimmed = email.trimmed();
    if (!isForgotPasswordEmail(trimmed)) {
        Changes c;
        c.emailError = QStringLiteral("Please enter valid email");
        setState(state().copyWith(c));
        co_return;
    }
    const AliveGuard alive = m_lifetime.guard();
    const std::uint64_t generation = m_generation;
    Changes busy;
    busy.isBusy = true;
    busy.clearEmailError = true;
    busy.clearResetFlowError = true;
    setState(state().copyWith(busy));

    co_await requestCode(trimmed, true, alive, generation);
    if (!current(alive, generation))
        co_return;
    Changes c;
    c.isBusy = false;
    c.step = ForgotPasswordStep::otp;
    c.email = trimmed;
    c.otp = QString();
    c.resendDisabled = true;
    setState(state().copyWith(c));
}

QCoro::Task<void> ForgotPasswordNotifier::submitOtpImpl(QString code)
{
    if (code.size() != 6) {
        Changes c;
        c.otpError = QStringLiteral("Incorrect OTP");
        setState(state().copyWith(c));
        co_return;
    }
    const AliveGuard alive = m_lifetime.guard();
    const std::uint64_t generation = m_generation;
    Changes busy;
    busy.isBusy = true;
    busy.clearOtpError = true;
    setState(state().copyWith(busy));

    const std::optional<DecryptionEntity> bundle =
        co_await m_container.read(decryptionEntityStateProvider.key()).awaitLoaded();
    if (!current(alive, generation))
        co_return;
    if (!bundle) {
        Changes c;
        c.isBusy = false;
        c.otpError = kGeneric;
        setState(state().copyWith(c));
        co_return;
    }
    const QString email = state().email;
    const ForgotPasswordResult result = co_await service().verifyOtp(email, bundle->decryption_key, code);
    if (!current(alive, generation))
        co_return;
    Changes c;
    c.isBusy = false;
    if (result.ok) {
        c.step = ForgotPasswordStep::password;
        c.otp = code;
        c.resetToken = result.resetToken;
    } else {
        c.otpError = forgotPasswordErrorText(result.error.value_or(ForgotPasswordError::unknown));
    }
    setState(state().copyWith(c));
}

QCoro::Task<void> ForgotPasswordNotifier::submitNewPasswordImpl(QString newPassword)
{
    if (!state().resetToken) {
        restartWith(QStringLiteral("Your session expired, please try again."));
        co_return;
    }
    const AliveGuard alive = m_lifetime.guard();
    const std::uint64_t generation = m_generation;
    Changes busy;
    busy.isBusy = true;
    setState(state().copyWith(busy));

    const std::optional<DecryptionEntity> bundle =
        co_await m_container.read(decryptionEntityStateProvider.key()).awaitLoaded();
    if (!current(alive, generation))
        co_return;
    if (!bundle) {
        restartWith(kGeneric);
        co_return;
    }
    const QString token = state().resetToken.value_or(QString());
    const ForgotPasswordResult result = co_await service().submitNewPassword(bundle->decryption_key, newPassword, token);
    wipeText(newPassword);
    if (!current(alive, generation))
        co_return;
    if (!result.ok) {
        restartWith(forgotPasswordErrorText(result.error.value_or(ForgotPasswordError::unknown)));
        co_return;
    }
    Changes c;
    c.isBusy = false;
    c.clearResetToken = true;
    c.completed = true;
    setState(state().copyWith(c));
}

QCoro::Task<void> ForgotPasswordNotifier::resendOtp()
{
    if (state().resendDisabled || state().isBusy)
        co_return;
    const AliveGuard alive = m_lifetime.guard();
    const std::uint64_t generation = m_generation;
    Changes busy;
    busy.isBusy = true;
    busy.clearOtpError = true;
    setState(state().copyWith(busy));

    // On failure the action stays available for another try.
    co_await requestCode(state().email, false, alive, generation);
    if (!current(alive, generation))
        co_return;
    Changes c;
    c.isBusy = false;
    c.resendDisabled = true;
    setState(state().copyWith(c));
}

QCoro::Task<void> ForgotPasswordNotifier::requestCode(QString email, bool onEmailStep, AliveGuard alive,
                                                     std::uint64_t generation)
{
    std::exception_ptr failure;
    try {
        co_await service().requestOtp(email);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        failCodeRequest(failure, current(alive, generation), onEmailStep);
}

void ForgotPasswordNotifier::failCodeRequest(std::exception_ptr failure, bool stillCurrent, bool onEmailStep)
{
    if (stillCurrent) {
        QString text = forgotPasswordErrorText(ForgotPasswordError::unknown);
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException& e) {
            text = codeRequestErrorText(e);
        } catch (...) {
        }
        Changes c;
        c.isBusy = false;
        if (onEmailStep)
            c.emailError = text;
        else
            c.otpError = text;
        setState(state().copyWith(c));
    }
    std::rethrow_exception(failure);
}

void ForgotPasswordNotifier::onOtpFieldEdited()
{
    if (!state().resendDisabled)
        return;
    Changes c;
    c.resendDisabled = false;
    setState(state().copyWith(c));
}

void ForgotPasswordNotifier::clearResetFlowError()
{
    if (!state().resetFlowError)
        return;
    Changes c;
    c.clearResetFlowError = true;
    setState(state().copyWith(c));
}

void ForgotPasswordNotifier::cancel()
{
    ++m_generation;
    setState(ForgotPasswordState{});
}

const Provider<ForgotPasswordNotifier> forgotPasswordProvider("forgotPasswordProvider", [](Ref& ref) {
    return std::make_shared<ForgotPasswordNotifier>(ref.container());
});

} // namespace ferrolyn
