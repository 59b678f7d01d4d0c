/*
 * Holds the widget of the company settings tab: raw pointers to its shell and input fields, a
 * shared controller and two listener handles. Saving and the picking and viewing of a W-9 are
 * coroutines, so they can still be suspended when the widget is closed. The accessors hand out the
 * objects the widget itself goes on using, not copies.
 */
#pragma once

#include "ui/desktop/buyer_settings/buyer_settings_tab_common.h"

namespace ferrolyn {

// "VIEW" is offered for a named W-9 that is stored or picked.
bool canViewW9(const CompanyTabValue& value);

class CompanyTabScreen : public QWidget {
    Q_OBJECT
public:
    CompanyTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~CompanyTabScreen() override;

    BuyerSettingsShell* shell() const { return m_shell; }
    // Dereferences m_controller unchecked, so it may be called only once that pointer is set.
    CompanyTabController& controller() { return *m_controller; }
    SettingsMenuField* typeField() const { return m_type; }
    FileUploadViewLink* w9ViewLink() const { return m_w9View; }
    FormInputField* apNameField() const { return m_apName; }
    TextController* apNameText() const { return m_apNameText; }
    FocusHandle* apNameFocus() const { return m_apNameFocus; }
    AddressInput* addressField() const { return m_address; }

private:
    void edit(CompanyTabValue next);
    FileUploadInput::Inputs w9Inputs();
    void refreshFields(const QList<int>& fields);
    void refreshErrors();
    void scheduleHandle();
    QCoro::Task<bool> save();
    QCoro::Task<void> pickW9();
    QCoro::Task<void> viewW9();

    // Turns null when the container is destroyed, so it has to be tested before use.
    QPointer<ProviderContainer> m_container;
    std::shared_ptr<CompanyTabController> m_controller;
    BuyerSettingsShell* m_shell = nullptr;
    SettingsMenuField* m_type = nullptr;
    AddressInput* m_address = nullptr;
    FileUploadInput* m_w9 = nullptr;
    FileUploadViewLink* m_w9View = nullptr;
    TextController* m_apNameText = nullptr;
    FocusHandle* m_apNameFocus = nullptr;
    FormInputField* m_apName = nullptr;
    EmailTagInput* m_apEmails = nullptr;
    EmailTagInput* m_invoiceEmails = nullptr;
    EmailTagInput* m_statementEmails = nullptr;
    ListenerHandle m_modelWatch;
    ListenerHandle m_errorWatch;
    // A holder of a copy of this pointer can still read the flag after the widget is gone, which a
    // plain bool member would not allow.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace ferrolyn
