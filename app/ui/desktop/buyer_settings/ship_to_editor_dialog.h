#pragma once

#include "ui/desktop/buyer_settings/buyer_settings_tab_common.h"

namespace ferrolyn {

// The ship-to editor: a new location (no `existing`) or a saved one, with its
// address, receiving hours, appointment and contact, documents e-mails and the
// default flag. Saves and deletes go through the settings actions; the dialog
// closes once the backend's echo has come back.
class ShipToEditorDialog : public QDialog {
    Q_OBJECT
public:
    // `prefill` is the address a new location starts with (the company's).
    ShipToEditorDialog(ProviderContainer& container, std::optional<ShipmentFormModel> existing, QWidget* parent = nullptr,
                       std::optional<CompanyAddressValue> prefill = std::nullopt);

    // The location as the form holds it now.
    ShipmentFormModel value() const;
    QLineEdit* nicknameField() const { return m_nickname; }
    AddressInput* addressField() const { return m_address; }
    SettingsMenuField* appointmentField() const { return m_appointment; }
    void setAppointmentRequired(bool required);
    // First name, last name, phone; null where the tenant has no contact rows.
    QLineEdit* contactField(int index) const { return m_contact[index]; }
    EmailTagInput* contactEmailField() const { return m_contactEmail; }
    EmailTagInput* docsField() const { return m_docs; }
    SettingsMenuField* hoursFrom(int day) const { return m_from[day]; }
    SettingsMenuField* hoursTo(int day) const { return m_to[day]; }
    const QList<ReceivingHoursRow>& hours() const { return m_hours; }
    QLabel* errorsLabel() const { return m_errors; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }
    // Delete does something (at least two locations and this one not the default).
    bool deleteActive() const { return m_deleteActive; }
    QComboBox* defaultField() const { return m_default; }
    SameAsCompanyAddressCheckbox* sameAsCompanyBox() const { return m_sameAsCompany; }
    // The "Status" row's text, null when the row is absent.
    QLabel* statusValue() const { return m_status; }

    QCoro::Task<bool> save();
    QCoro::Task<bool> remove();

private:
    void refreshErrors();
    void refreshHours(int day);
    void setBusy(bool busy);
    void toggleSameAsCompany();

    QPointer<ProviderContainer> m_container;
    std::optional<ShipmentFormModel> m_existing;
    CompanyAddressValue m_addressValue;
    std::optional<CompanyAddressValue> m_company;
    bool m_sameAsCompanyChecked = false;
    SameAsCompanyAddressCheckbox* m_sameAsCompany = nullptr;
    QLabel* m_status = nullptr;
    bool m_deleteActive = false;
    QStringList m_docsEmails;
    QStringList m_contactEmails;
    EmailTagInput* m_contactEmail = nullptr;
    QLineEdit* m_nickname = nullptr;
    AddressInput* m_address = nullptr;
    SettingsMenuField* m_appointment = nullptr;
    bool m_apptRequired = false;
    QList<ReceivingHoursRow> m_hours;
    QLineEdit* m_contact[3] = {};
    EmailTagInput* m_docs = nullptr;
    SettingsMenuField* m_from[5] = {};
    SettingsMenuField* m_to[5] = {};
    QComboBox* m_default = nullptr;
    QLabel* m_errors = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    ListenerHandle m_errorWatch;
};

// Opens the ship-to editor for a new location from outside the settings
// pages, prefilled with the company address when it has a first line;
// finishes when the editor closes, saved or not.
QCoro::Task<void> showShipmentEditorDialog(QPointer<ProviderContainer> container, QPointer<QWidget> opener);

} // namespace ferrolyn
