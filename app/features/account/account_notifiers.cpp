/*
 * Wraps the account service's calls so that a boolean state is true while a call runs. Each
 * notifier method packs its call into a lambda and hands it to flagged(), which raises the flag,
 * awaits the call and lowers the flag again before returning the result or rethrowing. Calls that
 * carry secrets first wait for the tenant key through tenantKey(), and that wait counts as busy
 * time too.
 */
#include "features/account/account_notifiers.h"

#include "features/account/account_service.h"
#include "features/app_bootup/decryption_entity_notifier.h"

#include <exception>

namespace ferrolyn {

namespace {

// Sets `flag` for the life of one call and clears it when the call ends, also by a failure.
template <typename Result, typename Call>
QCoro::Task<Result> flagged(std::function<void(bool)> setFlag, AliveGuard alive, Call call)
{
    // QCoro tasks start running at once, so the flag is already up when the caller gets the task
    // back. `call` is taken by value: its closure then lives in this frame, which the lambda
    // coroutines below need for their captures across suspensions.
    setFlag(true);
    // Optional, so Result needs no default constructor; it is filled whenever no error was stored.
    std::optional<Result> result;
    std::exception_ptr error;
    try {
        result.emplace(co_await call());
    } catch (...) {
        // Kept for later, so that success and failure share the one place that lowers the flag.
        error = std::current_exception();
    }
    // The notifier may have been destroyed during the await, and setFlag captures its `this`.
    if (alive)
        setFlag(false);
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*result);
}

// Waits until the bundle has finished loading; an empty result means there is none, not that it is
// still on its way.
QCoro::Task<std::optional<QString>> tenantKey(ProviderContainer* container)
{
    const std::optional<DecryptionEntity> bundle =
        co_await container->read(decryptionEntityStateProvider.key()).awaitLoaded();
    if (!bundle)
        co_return std::nullopt;
    co_return bundle->decryption_key;
}

} // namespace

EmailChangeNotifier::EmailChangeNotifier(ProviderContainer& container) : Notifier<bool>(false), m_container(container)
{
}

QCoro::Task<EmailChangeResult> EmailChangeNotifier::request(QString newEmail)
{
    // Resolved before the first suspension and captured as a pointer, so the call itself does not
    // go through `this` later.
    AccountService* service = &m_container.read(accountServiceProvider.key());
    const std::function<void(bool)> set = [this](bool v) { setState(v); };
    const AliveGuard alive = m_lifetime.guard();
    const auto call = [service, newEmail] { return service->requestEmailChange(newEmail); };
    co_return co_await flagged<EmailChangeResult>(set, alive, call);
}

QCoro::Task<EmailChangeResult> EmailChangeNotifier::resend(QString newEmail)
{
    AccountService* service = &m_container.read(accountServiceProvider.key());
    const std::function<void(bool)> set = [this](bool v) { setState(v); };
    const AliveGuard alive = m_lifetime.guard();
    const auto call = [service, newEmail] { return service->resendEmailChangeOtp(newEmail); };
    co_return co_await flagged<EmailChangeResult>(set, alive, call);
}

QCoro::Task<EmailChangeResult> EmailChangeNotifier::verify(QString newEmail, QString otp)
{
    ProviderContainer* container = &m_container;
    const std::function<void(bool)> set = [this](bool v) { setState(v); };
    const AliveGuard alive = m_lifetime.guard();
    const auto call = [container, newEmail, otp]() -> QCoro::Task<EmailChangeResult> {
        const std::optional<QString> key = co_await tenantKey(container);
        // Ends as a normal failed result rather than an exception, so the screen handles it like a
        // refused request.
        if (!key)
            co_return EmailChangeResult::failure(EmailChangeError::unknown, accountGenericErrorText());
        co_return co_await container->read(accountServiceProvider.key()).verifyEmailChange(*key, newEmail, otp);
    };
    co_return co_await flagged<EmailChangeResult>(set, alive, call);
}

ChangePasswordNotifier::ChangePasswordNotifier(ProviderContainer& container)
    : Notifier<bool>(false), m_container(container)
{
}

QCoro::Task<ChangePasswordResult> ChangePasswordNotifier::changePassword(QString confirmPassword,
                                                                         QString currentPassword, QString newPassword)
{
    ProviderContainer* container = &m_container;
    const std::function<void(bool)> set = [this](bool v) { setState(v); };
    const AliveGuard alive = m_lifetime.guard();
    const auto call = [container, confirmPassword, currentPassword, newPassword]() -> QCoro::Task<ChangePasswordResult> {
        const std::optional<QString> key = co_await tenantKey(container);
        if (!key)
            co_return ChangePasswordResult::failure(ChangePasswordError::unknown, accountGenericErrorText());
        // All four arguments are QString, so a swapped order would still compile; the service
        // expects confirmation, current password, key, new password.
        co_return co_await container->read(accountServiceProvider.key())
            .changePassword(confirmPassword, currentPassword, *key, newPassword);
    };
    co_return co_await flagged<ChangePasswordResult>(set, alive, call);
}

// The notifier keeps a reference to the container, which must outlive it.
const Provider<EmailChangeNotifier> emailChangeProvider("emailChangeProvider", [](Ref& ref) {
    return std::make_shared<EmailChangeNotifier>(ref.container());
});

const Provider<ChangePasswordNotifier> changePasswordProvider("changePasswordProvider", [](Ref& ref) {
    return std::make_shared<ChangePasswordNotifier>(ref.container());
});

// Needs no container: it is a bare flag, false at first, that callers switch through set().
const Provider<SelfInitiatedSecurityChangeNotifier> selfInitiatedSecurityChangeProvider(
    "selfInitiatedSecurityChangeProvider", [](Ref&) { return std::make_shared<SelfInitiatedSecurityChangeNotifier>(); });

} // namespace ferrolyn
