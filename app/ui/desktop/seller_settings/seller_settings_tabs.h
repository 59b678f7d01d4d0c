#pragma once

// The seller settings pages: company, user, shipments (the pickup location
// for the Duvanel tenant), payments and notification preferences, each in
// its own `SellerSettingsShell`. Every tab edits a working copy of its part
// of the settings model against a baseline, registers its save handle with
// the shell and takes a new part from the server only while it has no
// unsaved edits.

#include "core/providers/provider.h"
#include "features/notifications/notification_settings.h"
#include "features/purchase_order/models/address_input_value.h"
#include "features/seller_settings/seller_settings_models.h"
#include "ui/shared/focus_handle.h"
#include "ui/desktop/common/email_tag_input.h" // after focus_handle.h: its inline accessors need the type
#include "ui/desktop/seller_settings/seller_settings_shell.h"

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ferrolyn {

class SettingsReadOnlyDisplay;

class AppRouter;
class AddressInput;
class EmailTagInput;
class FormInputField;
class FocusHandle;
class ScreenRegistry;
class SettingsFormRow;
class SettingsMenuField;
class TextController;

struct SellerCompanyTabValue {
    QString companyName;
    std::optional<SellerCompanyType> companyType;
    AddressInputValue companyAddress;
    QString arContactName;
    QStringList arContactEmails;
    QString sendInvoicesTo;
    QString shippingDocsTo;

    static SellerCompanyTabValue fromModel(const seller::CompanyFormModel& model);
    // The model to save: name and addressees always from `current`, never from the tab.
    seller::CompanyFormModel toModel(const seller::CompanyFormModel& current, const QList<StateRef>& states) const;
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
    EmailTagInput* arEmailsField() const { return m_arEmails; }
    QCoro::Task<bool> save();

private:
    void emitValue(SellerCompanyTabValue next);
    void addressChanged(const AddressInputValue& value);
    EmailTagInputInputs emailInputs(bool hasError);
    void reseed();
    void refreshErrors();
    void rebuildEmails();

    QPointer<ProviderContainer> m_container;
    SellerSettingsShell* m_shell = nullptr;
    SellerCompanyTabValue m_value;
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
    AppRouter& m_router;
    SellerSettingsShell* m_shell = nullptr;
    seller::UserFormModel m_initial;
    QString m_email;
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

class SellerShipmentsTabScreen : public QWidget {
    Q_OBJECT
public:
    SellerShipmentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerShipmentsTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }
    const seller::ShipmentFormModel& value() const { return m_value; }
    bool isDirty() const { return m_value != m_baseline; }
    QPushButton* stateCell(const QString& code) const;
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* deselectAllButton() const { return m_deselectAll; }
    QPushButton* claimSwitch() const { return m_claim; }
    AddressInput* addressField() const { return m_address; }
    QCoro::Task<bool> save();
    // Below 900 units of visible width the labels stand above their controls.
    bool isNarrow() const { return m_narrow; }
    static constexpr int kNarrowBelow = 900;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emitValue(seller::ShipmentFormModel next);
    void reseed();
    void refresh();
    void applyContentWidth(int width);

    QPointer<ProviderContainer> m_container;
    SellerSettingsShell* m_shell = nullptr;
    seller::ShipmentFormModel m_value;
    seller::ShipmentFormModel m_baseline;
    QWidget* m_content = nullptr;
    QBoxLayout* m_stockingRow = nullptr;
    QBoxLayout* m_fulfilRow = nullptr;
    bool m_narrow = false;
    AddressInput* m_address = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_deselectAll = nullptr;
    QPushButton* m_claim = nullptr;
    QList<QPair<StateRef, QPushButton*>> m_cells;
    ListenerHandle m_modelWatch;
    ListenerHandle m_errorWatch;
};

// The Duvanel tenant's Shipments tab: the pickup location.
// "Same As Company Address": shown checked only while enabled; disabled it is
// dimmed and takes no focus; Enter, numpad Enter and Space toggle it.
class SameAsCompanyAddressCheckbox : public QCheckBox {
    Q_OBJECT
public:
    explicit SameAsCompanyAddressCheckbox(QWidget* parent = nullptr);
    void setState(bool checked, bool enabled);

Q_SIGNALS:
    void toggleRequested();
    void focusChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void nextCheckState() override {}
};

class SellerPickupTabScreen : public QWidget {
    Q_OBJECT
public:
    SellerPickupTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerPickupTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }
    const seller::AlternateShipmentFormModel& value() const { return m_value; }
    bool isDirty() const { return m_value != m_baseline; }
    QCoro::Task<bool> save();
    SameAsCompanyAddressCheckbox* sameAsCompanyBox() const { return m_sameAsCompanyBox; }
    AddressInput* addressInput() const { return m_address; }
    bool isSameAsCompany() const { return m_sameAsCompany; }
    FormInputField* locationNameField() const { return m_nameField; }
    FormInputField* firstNameField() const { return m_firstField; }
    FormInputField* lastNameField() const { return m_lastField; }
    EmailTagInput* emailField() const { return m_emailInput; }
    QLabel* emailError() const { return m_emailError; }

private:
    void emitValue(seller::AlternateShipmentFormModel next);
    void reseed();
    void refresh();
    void toggleSameAsCompany();
    bool companyAddressPresent() const;
    EmailTagInputInputs emailInputs(bool hasError);
    void rebuildEmails();

    QPointer<ProviderContainer> m_container;
    SellerSettingsShell* m_shell = nullptr;
    seller::AlternateShipmentFormModel m_value;
    seller::AlternateShipmentFormModel m_baseline;
    TextController* m_name = nullptr;
    AddressInput* m_address = nullptr;
    SameAsCompanyAddressCheckbox* m_sameAsCompanyBox = nullptr;
    bool m_sameAsCompany = false; // local to the open tab, never saved
    QList<QPair<SettingsMenuField*, SettingsMenuField*>> m_hours;
    SettingsMenuField* m_appt = nullptr;
    TextController* m_first = nullptr;
    TextController* m_last = nullptr;
    TextController* m_phone = nullptr;
    TextController* m_instructions = nullptr;
    FormInputField* m_nameField = nullptr;
    FormInputField* m_firstField = nullptr;
    FormInputField* m_lastField = nullptr;
    QWidget* m_emailHost = nullptr;
    EmailTagInput* m_emailInput = nullptr;
    QLabel* m_phoneError = nullptr;
    QLabel* m_emailError = nullptr;
    ListenerHandle m_modelWatch;
    ListenerHandle m_errorWatch;
};

class SellerPaymentsTabScreen : public QWidget {
    Q_OBJECT
public:
    SellerPaymentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerPaymentsTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }
    const seller::PaymentsFormModel& value() const { return m_value; }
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

    QPointer<ProviderContainer> m_container;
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

// Events meant for sellers: no to-user type, "seller" or "user".
bool isSellerFacingEvent(const NotificationEventDef& event);

class SellerNotificationsTabScreen : public QWidget {
    Q_OBJECT
public:
    SellerNotificationsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerNotificationsTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }
    QPushButton* chip(const QString& column, NotificationChannelKind kind) const;
    void toggle(const QString& column, NotificationChannelKind kind);

private:
    void seed(const NotificationSettingsState& state);
    void rebuild();
    void scheduleHandle();

    QPointer<ProviderContainer> m_container;
    SellerSettingsShell* m_shell = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::optional<NotificationSettingsModel> m_draft;
    std::optional<NotificationSettingsModel> m_seed;
    ListenerHandle m_stateWatch;
};

void registerSellerSettingsScreens(ScreenRegistry& screens);

} // namespace ferrolyn
