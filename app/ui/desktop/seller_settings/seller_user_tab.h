/*
 * Declares a form widget that holds a user model as its baseline beside separately edited e-mail
 * and phone values. Edits stay in those members until save() sends them, and server changes are
 * taken over while nothing is edited. Saving and the password change are coroutines, and a changed
 * e-mail or password ends in a logout.
 */
#pragma once

// The user tab: e-mail, phone and the password change.

#include "ui/desktop/seller_settings/seller_settings_tab_common.h"

namespace ferrolyn {

class SellerUserTabScreen : public QWidget {
    Q_OBJECT
public:
    SellerUserTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerUserTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }
    TextController* emailText() const { return m_emailText; }
    TextController* phoneText() const { return m_phoneText; }
    FormInputField* phoneField() const { return m_phone; }
    bool isDirty() const;
    QPushButton* passwordChip() const { return m_password; }
    QCoro::Task<bool> save();
    // The change-password dialog; a change ends with a security logout and "/login".
    QCoro::Task<void> changePassword();

private:
    void reset();
    void refreshErrors();

    QPointer<ProviderContainer> m_container;
    // Held by reference, so the router must outlive the tab.
    AppRouter& m_router;
    SellerSettingsShell* m_shell = nullptr;
    // The last saved values. isDirty() compares the two edited members below with it.
    seller::UserFormModel m_initial;
    QString m_email;
    // Digits without formatting; m_phoneText holds the formatted form.
    QString m_phoneDigits;
    SettingsReadOnlyDisplay* m_first = nullptr;
    SettingsReadOnlyDisplay* m_last = nullptr;
    TextController* m_emailText = nullptr;
    FocusHandle* m_emailFocus = nullptr;
    FormInputField* m_emailField = nullptr;
    TextController* m_phoneText = nullptr;
    FocusHandle* m_phoneFocus = nullptr;
    FormInputField* m_phone = nullptr;
    QPushButton* m_password = nullptr;
    ListenerHandle m_modelWatch;
    ListenerHandle m_errorWatch;
};

} // namespace ferrolyn
