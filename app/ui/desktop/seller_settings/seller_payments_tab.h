/*
 * Declares a Qt widget that holds a payments form as two copies, the edited m_value and the
 * m_baseline it is compared with. The accessors lend out raw pointers to controllers and fields
 * that the screen keeps as members, and save() is a coroutine whose bool arrives only when it
 * finishes.
 */
#pragma once

// The payments tab: bank details and remittance addressees.

#include "ui/desktop/seller_settings/seller_settings_tab_common.h"

namespace ferrolyn {

class SellerPaymentsTabScreen : public QWidget {
    Q_OBJECT
public:
    SellerPaymentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerPaymentsTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }
    const seller::PaymentsFormModel& value() const { return m_value; }
    // Compares whole models, so typing a change and then undoing it makes the form clean again.
    bool isDirty() const { return m_value != m_baseline; }
    TextController* bankNameText() const { return m_bankText; }
    TextController* routingText() const { return m_routingText; }
    TextController* accountText() const { return m_accountText; }
    FormInputField* routingField() const { return m_routing; }
    EmailTagInput* remittanceField() const { return m_remittance; }
    QCoro::Task<bool> save();

private:
    void bankEdited(SellerBankField field, const QString& text);
    void reseed();
    void refreshErrors();
    void rebuildEmails();
    EmailTagInputInputs emailInputs(bool hasError);
    QCoro::Task<void> promptForMissingDetails();

    // Turns null when the container is destroyed, so test it before use, above all after a
    // co_await.
    QPointer<ProviderContainer> m_container;
    // A plain reference has no such check: the router must outlive this screen.
    AppRouter& m_router;
    SellerSettingsShell* m_shell = nullptr;
    seller::PaymentsFormModel m_value;
    seller::PaymentsFormModel m_baseline;
    TextController* m_bankText = nullptr;
    TextController* m_routingText = nullptr;
    TextController* m_accountText = nullptr;
    FocusHandle* m_bankFocus = nullptr;
    FocusHandle* m_routingFocus = nullptr;
    FocusHandle* m_accountFocus = nullptr;
    FormInputField* m_bank = nullptr;
    FormInputField* m_routing = nullptr;
    FormInputField* m_account = nullptr;
    QWidget* m_emailsHost = nullptr;
    EmailTagInput* m_remittance = nullptr;
    bool m_prompted = false;
    bool m_applying = false;
    ListenerHandle m_modelWatch;
    ListenerHandle m_errorWatch;
};

} // namespace ferrolyn
