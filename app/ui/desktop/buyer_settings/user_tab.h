/*
 * Declares a settings widget that pairs an e-mail and a phone field with a shared controller, and
 * exposes both so that callers can reach the fields, their text and the save flows. State is split
 * between the controller and the widget's own pointers, and two listener handles are kept as
 * members for as long as the widget lives.
 */
#pragma once

#include "ui/desktop/buyer_settings/buyer_settings_tab_common.h"

namespace ferrolyn {

// The e-mail change's code dialog (also the seller user tab's): the verified
// address, or none when it was closed.
QCoro::Task<std::optional<QString>> runEmailChangeCodeDialog(QPointer<QWidget> parent, QPointer<ProviderContainer> container,
                                                             QString email);

class UserTabScreen : public QWidget {
    Q_OBJECT
public:
    UserTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~UserTabScreen() override;

    BuyerSettingsShell* shell() const { return m_shell; }
    UserTabController& controller() { return *m_controller; }
    TextController* emailText() const { return m_emailText; }
    TextController* phoneText() const { return m_phoneText; }
    FormInputField* emailField() const { return m_email; }
    FormInputField* phoneField() const { return m_phone; }
    FocusHandle* emailFocus() const { return m_emailFocus; }
    SettingsChangePasswordChip* passwordChip() const { return m_password; }

    // The flows the save runs (the e-mail confirmation, code and logout); tests replace them.
    UserTabController::Ports& ports() { return m_ports; }

private:
    void refreshFields(const QList<int>& fields);
    void refreshErrors();
    void scheduleHandle();

    // Becomes null when the container is destroyed, so test it before use; the router below is a
    // plain reference and has to outlive this widget.
    QPointer<ProviderContainer> m_container;
    AppRouter& m_router;
    std::shared_ptr<UserTabController> m_controller;
    UserTabController::Ports m_ports;
    BuyerSettingsShell* m_shell = nullptr;
    TextController* m_emailText = nullptr;
    TextController* m_phoneText = nullptr;
    FocusHandle* m_emailFocus = nullptr;
    FocusHandle* m_phoneFocus = nullptr;
    FormInputField* m_email = nullptr;
    FormInputField* m_phone = nullptr;
    SettingsChangePasswordChip* m_password = nullptr;
    ListenerHandle m_modelWatch;
    ListenerHandle m_errorWatch;
    // A copy of this pointer keeps the bool readable after the widget is gone, which a plain
    // member could not do.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace ferrolyn
