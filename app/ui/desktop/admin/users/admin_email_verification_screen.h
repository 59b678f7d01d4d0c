#pragma once

// Look up and set the verification status of one e-mail address (super
// admins only, enforced by the backend): the address, "Check", the current
// status line, the status to set and "Save" after a confirmation.

#include "core/providers/provider.h"
#include "features/admin/users/email_verification.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;

namespace ferrolyn {

class AdminDialogButton;
class AdminDropdownField;
class FormInputField;
class ScreenRegistry;

class AdminEmailVerificationView : public QWidget {
    Q_OBJECT
public:
    explicit AdminEmailVerificationView(const EmailVerificationStatusService& service, QWidget* parent = nullptr);

    FormInputField* emailField() const { return m_email; }
    AdminDialogButton* checkButton() const { return m_check; }
    AdminDialogButton* saveButton() const { return m_save; }
    AdminDropdownField* statusField() const { return m_status; }
    QLabel* statusLine() const { return m_line; }

    QCoro::Task<void> check();
    QCoro::Task<void> save();

private:
    void refresh();

    const EmailVerificationStatusService& m_service;
    FormInputField* m_email;
    AdminDialogButton* m_check;
    AdminDialogButton* m_save;
    AdminDropdownField* m_status;
    QLabel* m_line;
    std::optional<EmailVerificationValue> m_chosen;
    std::optional<EmailVerificationLookup> m_lookup;
    bool m_looking = false;
    bool m_saving = false;
    int m_lookupGeneration = 0;
};

void registerAdminEmailVerificationScreen(ScreenRegistry& screens);

} // namespace ferrolyn
