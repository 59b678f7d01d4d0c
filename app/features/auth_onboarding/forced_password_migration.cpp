#include "features/auth_onboarding/forced_password_migration.h"

#include "core/loading/global_loader.h"
#include "core/logging/logging.h"
#include "features/account/account_service.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/auth_credential_store.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

Q_LOGGING_CATEGORY(lcPasswordMigration, "ferrolyn.auth.password_migration")

namespace ferrolyn {

namespace {

// Holds the global loader up for its own lifetime.
class LoaderHold {
public:
    explicit LoaderHold(GlobalLoaderNotifier& loader) : m_loader(&loader) { loader.show(); }
    ~LoaderHold()
    {
        if (m_loader)
            m_loader->hide();
    }
    LoaderHold(const LoaderHold&) = delete;
    LoaderHold& operator=(const LoaderHold&) = delete;

private:
    QPointer<GlobalLoaderNotifier> m_loader;
};

} // namespace

const Provider<ValueNotifier<std::shared_ptr<const NotificationChannelHooks>>> notificationChannelHooksProvider(
    "notificationChannelHooksProvider", [](Ref&) {
        return std::make_shared<ValueNotifier<std::shared_ptr<const NotificationChannelHooks>>>(nullptr);
    });

InitialPasswordMigrationNotifier::InitialPasswordMigrationNotifier(ProviderContainer& container)
    : Notifier<bool>(false), m_container(container)
{
}

std::shared_ptr<const NotificationChannelHooks> InitialPasswordMigrationNotifier::hooks() const
{
    return m_container.read(notificationChannelHooksProvider.key()).state();
}

void InitialPasswordMigrationNotifier::reconnect(const PostLoginUser& user) const
{
    if (const auto h = hooks(); h && h->connect)
        h->connect(user.isSeller(), user.userId);
}

QCoro::Task<ChangePasswordResult> InitialPasswordMigrationNotifier::submit(QString confirmPassword,
                                                                           QString currentPassword,
                                                                           QString newPassword, PostLoginUser user)
{
    const AliveGuard alive = m_lifetime.guard();
    setState(true);
    std::optional<ChangePasswordResult> result;
    std::exception_ptr error;
    {
        LoaderHold loader(m_container.read(globalLoaderProvider.key()));
        try {
            result.emplace(co_await change(confirmPassword, currentPassword, newPassword, user));
        } catch (...) {
            error = std::current_exception();
        }
    }
    wipeText(confirmPassword);
    wipeText(currentPassword);
    wipeText(newPassword);
    if (alive)
        setState(false);
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*result);
}

QCoro::Task<ChangePasswordResult> InitialPasswordMigrationNotifier::change(QString confirmPassword,
                                                                           QString currentPassword,
                                                                           QString newPassword, PostLoginUser user)
{
    const AliveGuard alive = m_lifetime.guard();
    if (const auto h = hooks(); h && h->clear)
        h->clear();
    const std::optional<DecryptionEntity> bundle =
        co_await m_container.read(decryptionEntityStateProvider.key()).awaitLoaded();
    if (!alive)
        co_return ChangePasswordResult::failure(ChangePasswordError::unknown, accountGenericErrorText());
    if (!bundle) {
        qCWarning(lcPasswordMigration).noquote() << "[AUTH] password migration: no tenant key bundle";
        reconnect(user);
        co_return ChangePasswordResult::failure(ChangePasswordError::unknown, accountGenericErrorText());
    }
    AccountService& account = m_container.read(accountServiceProvider.key());
    const ChangePasswordResult result =
        co_await account.changePassword(confirmPassword, currentPassword, bundle->decryption_key, newPassword);
    wipeText(confirmPassword);
    wipeText(currentPassword);
    if (!alive)
        co_return result;
    if (result.ok) {
        qCInfo(lcPasswordMigration).noquote()
            << QStringLiteral("[AUTH] password migration: changed for ") + maskEmail(user.emailId);
        co_await m_container.read(authCredentialStoreProvider.key()).saveCredentials(user.emailId, newPassword);
    } else {
        reconnect(user);
    }
    wipeText(newPassword);
    co_return result;
}

QCoro::Task<std::optional<QString>> InitialPasswordMigrationNotifier::proceedWithAutoLogin(QString email,
                                                                                         QString password)
{
    LoaderHold loader(m_container.read(globalLoaderProvider.key()));
    co_return co_await relogin(std::move(email), std::move(password));
}

QCoro::Task<std::optional<QString>> InitialPasswordMigrationNotifier::relogin(QString email, QString password)
{
    const AliveGuard alive = m_lifetime.guard();
    LoginAuthNotifier& auth = m_container.read(loginAuthProvider.key());
    LoginSubmission submission{email, password};
    wipeText(password);
    co_await auth.submit(std::move(submission), true);
    if (!alive)
        co_return std::nullopt;
    if (auth.state().status != LoginAuthStatus::success) {
        qCWarning(lcPasswordMigration).noquote()
            << QStringLiteral("[AUTH] password migration: automatic login failed for ") + maskEmail(email);
        co_return std::nullopt;
    }
    if (const auto h = hooks(); h && h->awaitConnected)
        co_await h->awaitConnected();
    if (!alive)
        co_return std::nullopt;
    co_return auth.state().postLoginRoute;
}

const Provider<InitialPasswordMigrationNotifier> initialPasswordMigrationProvider(
    "initialPasswordMigrationProvider",
    [](Ref& ref) { return std::make_shared<InitialPasswordMigrationNotifier>(ref.container()); });

} // namespace ferrolyn
