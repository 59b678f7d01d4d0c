#pragma once

// The buyer settings pages: company, user, ship-to locations and payments,
// each inside its own `BuyerSettingsShell`, and their registration with the
// screen registry.

#include "core/providers/provider.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "ui/desktop/buyer_settings/buyer_settings_shell.h"
#include "ui/desktop/buyer_settings/payments_tab.h"
#include "ui/desktop/settings_form/settings_form_row.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "ui/desktop/buyer_settings/settings_tab_controllers.h"
#include "ui/desktop/common/file_upload_input.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QLineEdit;

namespace ferrolyn {

class AppRouter;
class AddressInput;
class EmailTagInput;
class SameAsCompanyAddressCheckbox;
class FileUploadInput;
class FormInputField;
class FocusHandle;
class ScreenRegistry;
class TextController;

// The e-mail change's code dialog (also the seller user tab's): the verified
// address, or none when it was closed.
QCoro::Task<std::optional<QString>> runEmailChangeCodeDialog(QPointer<QWidget> parent, QPointer<ProviderContainer> container,
                                                             QString email);

// "VIEW" is offered for a named W-9 that is stored or picked.
bool canViewW9(const CompanyTabValue& value);

class CompanyTabScreen : public QWidget {
    Q_OBJECT
public:
    CompanyTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~CompanyTabScreen() override;

    BuyerSettingsShell* shell() const { return m_shell; }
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
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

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
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The ship-to rows as a table model: one row per location, texts built when a
// cell is painted, so 500 locations cost 500 small records, not 500 widgets.
class ShipToTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nickname, address, hours, appointment, contact, docs, isDefault, status, edit, columnCount_ };

    explicit ShipToTableModel(QObject* parent = nullptr);
    // Rows matched by id: changed rows repaint, new and gone rows are inserted and removed.
    void setLocations(const QList<ShipmentFormModel>& locations);
    const QList<ShipmentFormModel>& locations() const { return m_rows; }
    // The approval column instead of appointment, contact and documents (the ZDX tenant).
    void setShowStatus(bool showStatus);
    bool showStatus() const { return m_showStatus; }
    // The column shown at `section`.
    Column columnAt(int section) const { return m_columns.value(section, columnCount_); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ShipmentFormModel> m_rows;
    QList<Column> m_columns;
    bool m_showStatus = false;
};


class ShipmentsTabScreen : public QWidget {
    Q_OBJECT
public:
    ShipmentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~ShipmentsTabScreen() override;

    BuyerSettingsShell* shell() const { return m_shell; }
    ShipToTableModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QPushButton* createButton() const { return m_create; }
    QLabel* emptyState() const { return m_empty; }

private:
    void refresh();

    QPointer<ProviderContainer> m_container;
    BuyerSettingsShell* m_shell = nullptr;
    ShipToTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_create = nullptr;
    QLabel* m_empty = nullptr;
    ListenerHandle m_modelWatch;
};

void registerBuyerSettingsScreens(ScreenRegistry& screens);

} // namespace ferrolyn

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

namespace ferrolyn {

// The resale certificates as a table model: certificate link, states,
// expiration, status and the delete control of approved, deletable ones.
class ResaleCertTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { certificate, states, expiration, status, remove, columnCount_ };
    explicit ResaleCertTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setRecords(const QList<ResaleCertRecord>& records);
    const QList<ResaleCertRecord>& records() const { return m_rows; }
    // The certificate shows its delete control.
    static bool canDelete(const ResaleCertRecord& record);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columnCount_; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ResaleCertRecord> m_rows;
};

class ResaleCertsTabScreen : public QWidget {
    Q_OBJECT
public:
    ResaleCertsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~ResaleCertsTabScreen() override;

    BuyerSettingsShell* shell() const { return m_shell; }
    ResaleCertTableModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QLabel* emptyState() const { return m_empty; }

    // The delete control of row `row`: the certificate is fixed at the tap,
    // whatever the list becomes while the question is open.
    QCoro::Task<bool> confirmDelete(int row);
    QCoro::Task<void> view(int row);
    // "Add New Cert": the form, then the save; false when cancelled or refused.
    QCoro::Task<bool> addCertificate();
    QPushButton* addButton() const { return m_add; }

private:
    void refresh();
    // The list dimmed while a save or delete runs; its failure shown.
    QCoro::Task<bool> runListChange(std::function<QCoro::Task<bool>()> call);

    QPointer<ProviderContainer> m_container;
    BuyerSettingsShell* m_shell = nullptr;
    ResaleCertTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_add = nullptr;
    bool m_busy = false;
    ListenerHandle m_modelWatch;
};

} // namespace ferrolyn
