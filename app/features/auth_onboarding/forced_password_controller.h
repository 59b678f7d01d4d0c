#pragma once

// What the forced change-password view does, without widgets: it takes the
// password of the manual login that led here once, places a refused
// change's message under the right field or in a dialog, and after a
// change logs the user in again and moves on.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/account/account_results.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace ferrolyn {

class InitialPasswordMigrationNotifier;

class ForcedPasswordChangeController : public QObject {
    Q_OBJECT
public:
    // `view` is the dialogs' context and the parent: the controller goes with it.
    ForcedPasswordChangeController(ProviderContainer& container, QObject* view);
    ~ForcedPasswordChangeController() override;

    const std::optional<QString>& lockedCurrentPassword() const { return m_locked; }
    bool showCurrentPasswordField() const { return !m_locked.has_value(); }
    const std::optional<QString>& currentPasswordError() const { return m_currentError; }
    const std::optional<QString>& newPasswordError() const { return m_newError; }
    bool isSubmitting() const;

    void clearCurrentPasswordError();
    // The form's submit (it sends the locked password as the current one when the field is hidden).
    QCoro::Task<void> submit(QString currentPassword, QString newPassword, QString confirmPassword);

Q_SIGNALS:
    void changed();

private:
    void placeFailure(const ChangePasswordResult& result);
    QCoro::Task<void> showError(QString message);

    ProviderContainer& m_container;
    QPointer<InitialPasswordMigrationNotifier> m_migration;
    std::optional<QString> m_locked;
    std::optional<QString> m_currentError;
    std::optional<QString> m_newError;
    ListenerHandle m_busyListener;
};

} // namespace ferrolyn
