/*
 * Declares the pickup location form and the checkbox it uses to copy the company address. The
 * checkbox reports a wish through toggleRequested; the screen changes m_sameAsCompany and sets the
 * look through setState(), so the tick follows the screen's flag. Edits gather in m_value, and
 * m_baseline marks the last state taken from the provider.
 */
#pragma once


#include "ui/desktop/seller_settings/seller_settings_tab_common.h"

namespace ferrolyn {

// The Duvanel tenant's Shipments tab: the pickup location.
// "Same As Company Address": shown checked only while enabled; disabled it is
// dimmed and takes no focus; Enter, numpad Enter and Space toggle it.
class SameAsCompanyAddressCheckbox : public QCheckBox {
    Q_OBJECT
public:
    explicit SameAsCompanyAddressCheckbox(QWidget* parent = nullptr);
    // A disabled box is drawn unchecked even when checked is true.
    void setState(bool checked, bool enabled);

Q_SIGNALS:
    void toggleRequested();
    void focusChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Empty on purpose for the class to work: Qt would otherwise flip the tick on a click before
    // the screen had agreed to it.
    void nextCheckState() override {}
};

class SellerPickupTabScreen : public QWidget {
    Q_OBJECT
public:
    SellerPickupTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerPickupTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }
    const seller::AlternateShipmentFormModel& value() const { return m_value; }
    // The same-as-company flag is not part of the comparison; only the address it copies can make
    // the form dirty.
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
    // Stores the model and registers the save handle, but redraws nothing.
    void emitValue(seller::AlternateShipmentFormModel next);
    void reseed();
    void refresh();
    void toggleSameAsCompany();
    bool companyAddressPresent() const;
    EmailTagInputInputs emailInputs(bool hasError);
    void rebuildEmails();

    // Null once the container is gone, so methods test it first.
    QPointer<ProviderContainer> m_container;
    SellerSettingsShell* m_shell = nullptr;
    seller::AlternateShipmentFormModel m_value;
    seller::AlternateShipmentFormModel m_baseline;
    TextController* m_name = nullptr;
    AddressInput* m_address = nullptr;
    SameAsCompanyAddressCheckbox* m_sameAsCompanyBox = nullptr;
    bool m_sameAsCompany = false; // local to the open tab, never saved
    // One pair per day, opening menu first, in the order of m_value.loadingHours.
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
    // Replaced by rebuildEmails(), so do not hold on to the pointer from emailField().
    EmailTagInput* m_emailInput = nullptr;
    QLabel* m_phoneError = nullptr;
    QLabel* m_emailError = nullptr;
    ListenerHandle m_modelWatch;
    ListenerHandle m_errorWatch;
};

} // namespace ferrolyn
