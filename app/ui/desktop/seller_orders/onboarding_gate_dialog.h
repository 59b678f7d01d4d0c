#pragma once

// Asks a seller for the company address and phone a claim needs, saves them
// to the seller settings, and then lets the claim go on.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/purchase_order/models/address_input_value.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ferrolyn {

class AddressInput;
class FocusHandle;
class FormInputField;
class SettingsFormRow;
class TextController;

// Digits only: "" / "123" / "123-456" / "123-456-7890" (cut to ten digits).
QString formatSellerGatePhone(const QString& text);

class SellerOnboardingGateDialog : public QWidget {
    Q_OBJECT
public:
    explicit SellerOnboardingGateDialog(ProviderContainer& container, QWidget* parent = nullptr);

    AddressInput* address() const { return m_address; }
    // Replaces the edited address, as the address editor reports an edit.
    void setAddress(const AddressInputValue& value);
    AddressInputValue addressValue() const { return m_value; }
    FormInputField* phoneField() const { return m_phone; }
    QLineEdit* phone() const;
    // The "required" line under the address row and under the phone row (empty while none).
    QLabel* addressMessage() const { return m_addressMessage; }
    QLabel* phoneMessage() const { return m_phoneMessage; }
    SettingsFormRow* addressRow() const { return m_addressRow; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* closeButton() const { return m_close; }
    // The fields marked "required", by key ("line1", "city", "state", "zip", "phone").
    QStringList errorKeys() const { return m_errors.keys(); }
    QString statusText() const;
    // Seconds between "Saved" and `saved`.
    void setSavedPauseMs(int ms) { m_savedPauseMs = ms; }

signals:
    void closeRequested();
    void saved();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> save();
    void showErrors();

    QPointer<ProviderContainer> m_container;
    AddressInputValue m_value;
    AddressInput* m_address = nullptr;
    SettingsFormRow* m_addressRow = nullptr;
    SettingsFormRow* m_phoneRow = nullptr;
    TextController* m_phoneText = nullptr;
    FocusHandle* m_phoneFocus = nullptr;
    FormInputField* m_phone = nullptr;
    QLabel* m_addressMessage = nullptr;
    QLabel* m_phoneMessage = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_status = nullptr;
    QMap<QString, QString> m_errors;
    bool m_saving = false;
    int m_savedPauseMs = 2000;
    Lifetime m_lifetime;
};

} // namespace ferrolyn
