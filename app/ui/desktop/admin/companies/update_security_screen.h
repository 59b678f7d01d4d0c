#pragma once

// Update Security Token: the new token, a confirmation, and the rotation
// through the admin service; busy until the rotation ends.

#include "features/admin/companies/security_token_rotation.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;

namespace ferrolyn {

class AdminDialogButton;
class FormInputField;
class ScreenRegistry;

class UpdateSecurityView : public QWidget {
    Q_OBJECT
public:
    explicit UpdateSecurityView(SecurityTokenService service, QWidget* parent = nullptr);

    FormInputField* tokenField() const { return m_field; }
    QLabel* errorLabel() const { return m_error; }
    AdminDialogButton* updateButton() const { return m_update; }
    bool isBusy() const { return m_busy; }

    QCoro::Task<void> submit();

private:
    void setBusy(bool busy);
    void setError(const QString& error);

    SecurityTokenService m_service;
    FormInputField* m_field;
    QLabel* m_error;
    AdminDialogButton* m_update;
    bool m_busy = false;
};

void registerUpdateSecurityScreen(ScreenRegistry& screens);

} // namespace ferrolyn
