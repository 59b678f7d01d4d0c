#pragma once

// The forced password change of accounts not yet migrated to a password of
// their own: the change itself (notification channels detached meanwhile,
// the stored login renewed) and the automatic login with the new password.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/account/account_results.h"
#include "features/auth_onboarding/post_login_user.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

// What the forced change needs of the user's notification channels; the
// notifications feature installs them. Without them nothing is detached.
struct NotificationChannelHooks {
    // Detaches the user's channel and both broadcast channels.
    std::function<void()> clear;
    std::function<void(bool isSeller, std::int64_t userId)> connect;
    // Returns once the user's channel is connected, or after 3 s at most.
    std::function<QCoro::Task<void>()> awaitConnected;
};
extern const Provider<ValueNotifier<std::shared_ptr<const NotificationChannelHooks>>> notificationChannelHooksProvider;

// Busy while a change runs.
class InitialPasswordMigrationNotifier : public Notifier<bool> {
public:
    explicit InitialPasswordMigrationNotifier(ProviderContainer& container);

    // Refusals and request failures are a failed result; other failures pass on.
    QCoro::Task<ChangePasswordResult> submit(QString confirmPassword, QString currentPassword, QString newPassword,
                                             PostLoginUser user);
    // The route after a new login with `password`; none when that login failed.
    QCoro::Task<std::optional<QString>> proceedWithAutoLogin(QString email, QString password);

private:
    QCoro::Task<ChangePasswordResult> change(QString confirmPassword, QString currentPassword, QString newPassword,
                                             PostLoginUser user);
    QCoro::Task<std::optional<QString>> relogin(QString email, QString password);
    std::shared_ptr<const NotificationChannelHooks> hooks() const;
    void reconnect(const PostLoginUser& user) const;

    ProviderContainer& m_container;
    Lifetime m_lifetime;
};

// Lives as long as the container.
extern const Provider<InitialPasswordMigrationNotifier> initialPasswordMigrationProvider;

} // namespace ferrolyn
