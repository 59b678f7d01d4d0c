/*
 * Declares the value behind the company form and the widget that edits it. The value converts from
 * and to the stored company model, and the widget compares two such values to decide whether there
 * is anything to save.
 */
#pragma once

// The company tab: type, address and the AR contact.

#include "ui/desktop/seller_settings/seller_settings_tab_common.h"

namespace ferrolyn {

struct SellerCompanyTabValue {
    QString companyName;
    // Empty means that no type has been chosen; toModel() then writes a null label.
    std::optional<SellerCompanyType> companyType;
    AddressInputValue companyAddress;
    QString arContactName;
    QStringList arContactEmails;
    QString sendInvoicesTo;
    QString shippingDocsTo;

    static SellerCompanyTabValue fromModel(const seller::CompanyFormModel& model);
    // The model to save: name and addressees always from `current`, never from the tab.
    seller::CompanyFormModel toModel(const seller::CompanyFormModel& current, const QList<StateRef>& states) const;
    // Compares member by member, so a member added to the struct counts towards isDirty() without
    // further code.
    bool operator==(const SellerCompanyTabValue&) const = default;
};

class SellerCompanyTabScreen : public QWidget {
    Q_OBJECT
public:
    SellerCompanyTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerCompanyTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }
    const SellerCompanyTabValue& value() const { return m_value; }
    bool isDirty() const { return m_value != m_initial; }
    SettingsMenuField* typeField() const { return m_type; }
    AddressInput* addressField() const { return m_address; }
    TextController* arNameText() const { return m_arNameText; }
    // reseed() can replace this widget, so fetch the pointer again rather than keeping it.
    EmailTagInput* arEmailsField() const { return m_arEmails; }
    QCoro::Task<bool> save();

private:
    void emitValue(SellerCompanyTabValue next);
    void addressChanged(const AddressInputValue& value);
    EmailTagInputInputs emailInputs(bool hasError);
    void reseed();
    void refreshErrors();
    void rebuildEmails();

    // Can turn null before the tab is destroyed, so methods test it before reading a provider.
    QPointer<ProviderContainer> m_container;
    SellerSettingsShell* m_shell = nullptr;
    SellerCompanyTabValue m_value;
    // The last value taken from the store; it moves only in the constructor, reseed() and a
    // successful save().
    SellerCompanyTabValue m_initial;
    SettingsReadOnlyDisplay* m_name = nullptr;
    SettingsMenuField* m_type = nullptr;
    AddressInput* m_address = nullptr;
    TextController* m_arNameText = nullptr;
    FocusHandle* m_arNameFocus = nullptr;
    FormInputField* m_arName = nullptr;
    QWidget* m_emailsHost = nullptr;
    EmailTagInput* m_arEmails = nullptr;
    SettingsReadOnlyDisplay* m_invoices = nullptr;
    SettingsReadOnlyDisplay* m_docs = nullptr;
    ListenerHandle m_modelWatch;
    ListenerHandle m_errorWatch;
};

} // namespace ferrolyn
