#pragma once

// The settings' change-password dialog: the tenant's wordmark, "CHANGE YOUR
// PASSWORD" and the change-password form with the current password, over a
// blurred, darkened window. A successful change ends in the success message,
// the security logout and "/login"; "Forgot Password?" leaves for
// "/forgot-password".

#include "core/theme/app_theme.h"
#include "features/account/account_results.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace ferrolyn {

class AppRouter;
class ChangePasswordForm;
class ProviderContainer;
class ScaleBinding;

// The display face of the change-password titles and wordmark.
TextStyle changePasswordTitleStyle(double size);

// Where a failed change is shown: under the current password, under the new
// ones, or in an error dialog.
struct ChangePasswordFailureView {
    std::optional<QString> currentPasswordError;
    std::optional<QString> newPasswordError;
    std::optional<QString> dialogText;
    bool operator==(const ChangePasswordFailureView&) const = default;
};
ChangePasswordFailureView changePasswordFailureView(const ChangePasswordResult& result);

class ChangePasswordDialog : public QWidget {
    Q_OBJECT
public:
    struct Ports {
        std::function<QCoro::Task<ChangePasswordResult>(QString current, QString next, QString confirm)> change;
        // Raises or lowers the flag that keeps this device's own change from forcing a logout.
        std::function<void(bool)> setSelfInitiated;
        std::function<QCoro::Task<void>(QString message)> showError;
        std::function<QCoro::Task<bool>(QString question)> ask;
    };

    ChangePasswordDialog(QString wordmark, Ports ports, QWidget* parent = nullptr);
    ~ChangePasswordDialog() override;

    ChangePasswordForm* form() const { return m_form; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> currentPasswordError() const { return m_currentError; }
    std::optional<QString> newPasswordError() const { return m_newError; }

    QCoro::Task<void> savePassword(QString current, QString next, QString confirm);
    QCoro::Task<void> forgotPassword();
    // Closes without a change.
    void dismiss();

signals:
    // True after a successful change; false when closed otherwise.
    void finished(bool changed);
    // "Forgot Password?" was confirmed.
    void leaveForReset();

private:
    void applyInputs();
    void applyScale();
    void finish(bool changed, bool reset);

    Ports m_ports;
    ChangePasswordForm* m_form = nullptr;
    QLabel* m_wordmark = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_content = nullptr;
    ScaleBinding* m_scale = nullptr;
    bool m_busy = false;
    bool m_done = false;
    std::optional<QString> m_currentError;
    std::optional<QString> m_newError;
};

// The whole flow from the settings' password row.
QCoro::Task<void> showChangePasswordDialog(ProviderContainer& container, AppRouter& router, QWidget* context);

} // namespace ferrolyn
