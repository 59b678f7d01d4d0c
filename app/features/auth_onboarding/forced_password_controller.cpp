#include "features/auth_onboarding/forced_password_controller.h"

#include "core/common/app_dialog.h"
#include "core/logging/logging.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/forced_password_migration.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include <QLoggingCategory>

#include <chrono>
#include <exception>

Q_LOGGING_CATEGORY(lcForcedChange, "ferrolyn.auth.forced_change")

namespace ferrolyn {

namespace {

QString dialogTextFor(std::optional<ChangePasswordError> error)
{
    if (error == ChangePasswordError::rateLimited)
        return QStringLiteral("Too many attempts. Please try again in a few minutes.");
    if (error == ChangePasswordError::network)
        return QStringLiteral("No internet connection. Please try again.");
    return accountGenericErrorText();
}

} // namespace

ForcedPasswordChangeController::ForcedPasswordChangeController(ProviderContainer& container, QObject* view)
    : QObject(view), m_container(container)
{
    m_locked = container.read(loginAuthProvider.key()).takeManualLoginPassword();
    InitialPasswordMigrationNotifier& migration = container.read(initialPasswordMigrationProvider.key());
    m_migration = &migration;
    m_busyListener = migration.listen([this](const bool&, const bool&) { Q_EMIT changed(); });
}

ForcedPasswordChangeController::~ForcedPasswordChangeController()
{
    m_busyListener.reset();
    if (m_locked)
        wipeText(*m_locked);
}

bool ForcedPasswordChangeController::isSubmitting() const
{
    return m_migration && m_migration->state();
}

void ForcedPasswordChangeController::clearCurrentPasswordError()
{
    if (!m_currentError)
        return;
    m_currentError.reset();
    Q_EMIT changed();
}

void ForcedPasswordChangeController::placeFailure(const ChangePasswordResult& result)
{
    const QString message = result.message.value_or(accountGenericErrorText());
    switch (result.error.value_or(ChangePasswordError::unknown)) {
    case ChangePasswordError::wrongCurrentPassword:
        m_currentError = message;
        break;
    case ChangePasswordError::samePassword:
    case ChangePasswordError::mismatch:
    case ChangePasswordError::passwordRule:
        m_newError = message;
        break;
    default:
        return;
    }
    Q_EMIT changed();
}

QCoro::Task<void> ForcedPasswordChangeController::showError(QString message)
{
    std::vector<AppDialogAction<bool>> actions{{QStringLiteral("Ok"), true}};
    const std::optional<QString> title;
    const std::optional<std::chrono::milliseconds> noAutoClose;
    co_await showAppDialog<bool>(parent(), std::move(actions), message, AppDialogStatus::error, title, noAutoClose);
}

QCoro::Task<void> ForcedPasswordChangeController::submit(QString currentPassword, QString newPassword,
                                                         QString confirmPassword)
{
    const AliveGuard alive(this);
    if (m_currentError || m_newError) {
        m_currentError.reset();
        m_newError.reset();
        Q_EMIT changed();
    }
    const std::optional<PostLoginUser> user = m_container.read(currentUserProvider.key()).state();
    if (!user) {
        authGo(QStringLiteral("/login"));
        co_return;
    }
    InitialPasswordMigrationNotifier& migration = m_container.read(initialPasswordMigrationProvider.key());
    std::optional<ChangePasswordResult> result;
    try {
        result.emplace(co_await migration.submit(confirmPassword, currentPassword, newPassword, *user));
    } catch (...) {
        qCWarning(lcForcedChange).noquote() << "[AUTH] forced password change failed: "
                                                   + describeException(std::current_exception());
    }
    wipeText(currentPassword);
    wipeText(confirmPassword);
    if (!alive) {
        wipeText(newPassword);
        co_return;
    }
    if (!result) {
        wipeText(newPassword);
        co_await showError(accountGenericErrorText());
        co_return;
    }
    if (!result->ok) {
        wipeText(newPassword);
        placeFailure(*result);
        const ChangePasswordError kind = result->error.value_or(ChangePasswordError::unknown);
        const bool inForm = kind == ChangePasswordError::wrongCurrentPassword || kind == ChangePasswordError::samePassword
            || kind == ChangePasswordError::mismatch || kind == ChangePasswordError::passwordRule;
        if (!inForm)
            co_await showError(dialogTextFor(kind));
        co_return;
    }

    std::vector<AppDialogAction<bool>> ok{{QStringLiteral("Ok"), true}};
    const std::optional<QString> title;
    const std::optional<std::chrono::milliseconds> autoClose = std::chrono::milliseconds(5000);
    co_await showAppDialog<bool>(parent(), std::move(ok), QStringLiteral("Password Changed Successfully"),
                                 AppDialogStatus::success, title, autoClose);
    if (!alive) {
        wipeText(newPassword);
        co_return;
    }
    std::optional<QString> route;
    try {
        route = co_await migration.proceedWithAutoLogin(user->emailId, newPassword);
    } catch (...) {
        qCWarning(lcForcedChange).noquote() << "[AUTH] automatic login after the password change failed: "
                                                   + describeException(std::current_exception());
    }
    wipeText(newPassword);
    if (!alive)
        co_return;
    if (route) {
        authGo(*route);
        co_return;
    }
    co_await showError(accountGenericErrorText());
    if (!alive)
        co_return;
    authGo(QStringLiteral("/login"));
}

} // namespace ferrolyn
