#pragma once

// The payments page of the buyer settings: the net-terms section (the
// application form, the pending, approved and increase-pending summaries,
// the credit-line increase) and the cash-in-advance bank details.

#include "core/providers/provider.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "ui/shared/input_formatters.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace ferrolyn {

class AppRouter;
class BuyerSettingsShell;
class FocusHandle;
class FormInputField;
class SettingsFormRow;
class SettingsReadOnlyDisplay;
class TextController;

// "1234567" -> "1,234,567"; any text is grouped.
QString groupWithCommas(const QString& text);
// "$25,000.00", "$-1,500.00"; empty for none.
QString formatUsCurrency(std::optional<qint64> amount);
// As above with a blank after the dollar sign: "$ 25,000.00".
QString formatSettingsBalance(std::optional<qint64> amount);
// "12-3456789"; a masked EIN (with x) as stored.
QString formatEin(const QString& text);

// Digits only, at most nine, grouped with commas; the caret stays after the same digit.
class ThousandsSeparatorFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override;
};

class EinFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override;
};

// Digits only, at most `max`.
class DigitsFormatter final : public TextInputFormatter {
public:
    explicit DigitsFormatter(int max) : m_max(max) {}
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override;

private:
    int m_max;
};

// "Pending Review", "Approved", ...: the net-terms state in words.
QString netTermsStatusLabel(const PaymentsFormModel& payments);

// The tenant's shape of the payments page.
enum class PaymentsVariant {
    standard,
    // "zdx" and "kestrom": "Net Terms", credit line only, no increase, no cash in advance.
    netTerms,
    // "duvanel": the net-terms header row only.
    headerOnly,
};
PaymentsVariant paymentsVariantFor(const QString& clientId);

enum class Net30View { headerOnly, form, pending, approved, increasePending };
Net30View net30ViewFor(const PaymentsFormModel& payments, PaymentsVariant variant, bool editing);

// The badge of the net-terms state: label and colour; empty label for none.
struct Net30Badge {
    QString label;
    QColor color;
};
Net30Badge net30BadgeFor(const PaymentsFormModel& payments, Net30View view);

class PaymentsTabScreen : public QWidget {
    Q_OBJECT
public:
    PaymentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~PaymentsTabScreen() override;

    BuyerSettingsShell* shell() const { return m_shell; }
    Net30View view() const { return m_view; }
    PaymentsVariant variant() const { return m_variant; }
    const PaymentsFormModel& draft() const { return m_draft; }
    QLabel* statusValue() const { return m_badge; }
    QLabel* sectionTitle() const { return m_title; }
    FormInputField* dunsField() const { return m_duns; }
    FormInputField* einField() const { return m_ein; }
    FormInputField* limitField() const { return m_limit; }
    SettingsReadOnlyDisplay* limitDisplay() const { return m_limitDisplay; }
    FormInputField* increaseField() const { return m_increase; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelEditButton() const { return m_cancelEdit; }
    QPushButton* editButton() const { return m_edit; }
    // Cancels the pending application, or the pending increase.
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* requestIncreaseButton() const { return m_requestIncrease; }
    QPushButton* increaseSubmitButton() const { return m_increaseSubmit; }
    QWidget* cashInAdvance() const { return m_cia; }
    QPushButton* revealButton() const { return m_reveal; }
    QPushButton* copyButton() const { return m_copy; }
    SettingsReadOnlyDisplay* ciaValue(int index) const { return m_ciaValues[index]; }
    // The rows shown now, by label.
    QStringList visibleRowLabels() const;

    QCoro::Task<bool> apply();
    QCoro::Task<bool> cancelApplication();
    QCoro::Task<bool> requestIncrease();
    QCoro::Task<bool> cancelIncrease();
    void startEditing();
    void cancelEditing();
    void enterRequestMode();
    void setCreditEditing(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeModel(const PaymentsFormModel& model);
    void refresh();
    void refreshErrors();
    void refreshCia();
    QCoro::Task<bool> runAction(bool& flag, std::function<QCoro::Task<bool>()> call, QString errorKey);

    QPointer<ProviderContainer> m_container;
    BuyerSettingsShell* m_shell = nullptr;
    PaymentsVariant m_variant = PaymentsVariant::standard;
    Net30View m_view = Net30View::form;
    PaymentsFormModel m_model;
    PaymentsFormModel m_draft;
    bool m_editing = false;
    bool m_creditEditing = false;
    bool m_requestMode = false;
    bool m_revealed = false;
    bool m_applying = false;
    bool m_cancelling = false;
    bool m_requesting = false;
    bool m_cancellingIncrease = false;
    std::optional<qint64> m_requestedAmount;

    QLabel* m_title = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_increaseRow = nullptr;
    TextController* m_dunsText = nullptr;
    TextController* m_einText = nullptr;
    TextController* m_limitText = nullptr;
    TextController* m_increaseText = nullptr;
    FocusHandle* m_dunsFocus = nullptr;
    FocusHandle* m_einFocus = nullptr;
    FocusHandle* m_limitFocus = nullptr;
    FocusHandle* m_increaseFocus = nullptr;
    FormInputField* m_duns = nullptr;
    FormInputField* m_ein = nullptr;
    FormInputField* m_limit = nullptr;
    FormInputField* m_increase = nullptr;
    SettingsReadOnlyDisplay* m_limitDisplay = nullptr;
    QWidget* m_limitBox = nullptr;
    SettingsFormRow* m_dunsRow = nullptr;
    SettingsFormRow* m_einRow = nullptr;
    SettingsFormRow* m_limitRow = nullptr;
    SettingsFormRow* m_pendingRows[3] = {};
    SettingsReadOnlyDisplay* m_pendingValues[3] = {};
    SettingsFormRow* m_balanceRows[3] = {};
    SettingsReadOnlyDisplay* m_balanceValues[3] = {};
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancelEdit = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_requestIncrease = nullptr;
    QPushButton* m_increaseSubmit = nullptr;
    QWidget* m_cia = nullptr;
    QPushButton* m_reveal = nullptr;
    QPushButton* m_copy = nullptr;
    SettingsReadOnlyDisplay* m_ciaValues[4] = {};
    ListenerHandle m_modelWatch;
    ListenerHandle m_errorWatch;
};

} // namespace ferrolyn
