#pragma once

// "Make A Payment": behind a password check, the ledger of one chosen PO with
// a column per payee (seller, Mardex Holdings, sales tax, BNPL when financed)
// and an ad-hoc column. One payment runs at a time; a column whose payee is
// blocked, or whose amount is more than its balance due, cannot submit. Bank
// numbers are shown masked.

#include "features/admin/make_a_payment_reauth.h"
#include "features/admin/make_a_payment_service.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ferrolyn {

class AdminDialogButton;
class AdminDropdownField;
class AdminTextLabel;
class FocusHandle;
class FormInputField;
class ProviderContainer;
class ScreenRegistry;
class TextController;

class MakeAPaymentReauthGate : public QWidget {
    Q_OBJECT
public:
    MakeAPaymentReauthGate(MakeAPaymentReauthController* controller, QString email, QWidget* parent = nullptr);

    FormInputField* passwordField() const { return m_field; }
    AdminDialogButton* enterButton() const { return m_enter; }
    AdminTextLabel* errorLine() const { return m_error; }

private:
    void sync();
    void submit();

    QPointer<MakeAPaymentReauthController> m_controller;
    TextController* m_password;
    FocusHandle* m_focus;
    FormInputField* m_field = nullptr;
    AdminDialogButton* m_enter = nullptr;
    AdminTextLabel* m_error = nullptr;
};

// One field of a payee column, with its label.
struct MakeAPaymentField {
    TextController* text = nullptr;
    FocusHandle* focus = nullptr;
    FormInputField* input = nullptr;
};

// A payee of the chosen PO: its totals, its payment fields and its button.
class MakeAPaymentPayeeColumn : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString label;
        std::optional<double> value; // none: "-"
        bool striped = false;
        bool bordered = false;
        std::optional<QString> text; // a row that is not money
    };

    MakeAPaymentPayeeColumn(QString method, QString title, QColor accent, bool withEmail, QWidget* parent = nullptr);

    const QString& method() const { return m_method; }
    void setTitle(const QString& title);
    void setRows(const std::vector<Row>& rows);
    // The overlay message of a blocked payee, or none.
    void setBlocked(const std::optional<QString>& message);
    void setLocked(bool locked);
    void setBalanceDue(double balance) { m_balance = balance; refreshButton(); }
    void setBusy(bool busy, bool anyInFlight);
    void resetFields(const QString& descriptor, const QString& email);
    void setEmailError(const std::optional<QString>& error);

    MakeAPaymentField amount, invoice, descriptor, note, email;
    AdminDialogButton* submitButton() const { return m_submit; }
    AdminTextLabel* problemLine() const { return m_problem; }
    QString rowValue(const QString& label) const;

signals:
    void submitRequested();
    void invoiceEdited(const QString& text);
    void descriptorEdited();

private:
    void refreshButton();
    MakeAPaymentField addField(const QString& label, const QString& hint, QWidget* parent, QVBoxLayout* layout);

    QString m_method;
    QColor m_accent;
    AdminTextLabel* m_title = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rows = nullptr;
    AdminTextLabel* m_banner = nullptr;
    AdminTextLabel* m_problem = nullptr;
    AdminTextLabel* m_emailError = nullptr;
    AdminDialogButton* m_submit = nullptr;
    double m_balance = 0;
    bool m_blocked = false;
    bool m_locked = false;
    bool m_busy = false;
    bool m_anyInFlight = false;
    bool m_resetting = false;
};

class MakeAPaymentView : public QWidget {
    Q_OBJECT
public:
    explicit MakeAPaymentView(std::shared_ptr<MakeAPaymentService> service, QWidget* parent = nullptr);
    ~MakeAPaymentView() override;

    void reloadLedger();
    void choosePo(const std::optional<QString>& poNumber);
    const std::optional<MakeAPaymentPo>& chosenPo() const { return m_po; }
    const std::vector<MakeAPaymentPo>& ledger() const { return m_ledger; }
    AdminDropdownField* poChooser() const { return m_chooser; }
    MakeAPaymentPayeeColumn* column(const QString& method) const;
    QWidget* adhocColumn() const { return m_adhoc; }
    AdminDropdownField* adhocPicker() const { return m_adhocPicker; }
    MakeAPaymentField adhocAmount, adhocInvoice, adhocDescriptor, adhocNote, adhocEmail, adhocAccount, adhocRouting;
    AdminDialogButton* adhocSubmit() const { return m_adhocSubmit; }
    AdminDialogButton* createAccountButton() const { return m_createAccount; }
    MakeAPaymentActionController& actions() { return *m_actions; }
    const std::optional<MakeAPaymentAdhocSeller>& chosenPayee() const { return m_payee; }
    void choosePayee(const std::optional<MakeAPaymentAdhocSeller>& payee);

private:
    void rebuild();
    void resetFields();
    void submitColumn(MakeAPaymentPayeeColumn* column);
    void submitAdhoc();
    void afterSubmit(const MakeAPaymentResult& result);
    void reloadSetup();
    void reloadPayees();
    void refreshButtons();
    void openCreateAccount();

    std::shared_ptr<MakeAPaymentService> m_service;
    // Shared with the submissions in flight, which may end after the view.
    std::shared_ptr<MakeAPaymentActionController> m_actions;
    std::vector<MakeAPaymentPo> m_ledger;
    std::optional<MakeAPaymentPo> m_po;
    std::optional<MakeAPaymentSellerSetup> m_setup;
    std::vector<MakeAPaymentAdhocSeller> m_payees;  // as loaded
    std::vector<MakeAPaymentAdhocSeller> m_offered; // the picker: own seller first
    std::optional<MakeAPaymentAdhocSeller> m_payee;
    std::optional<QString> m_lastPo;
    bool m_descriptorLinked = true;
    int m_ledgerGeneration = 0;
    int m_setupGeneration = 0;
    int m_payeesGeneration = 0;

    AdminDropdownField* m_chooser = nullptr;
    AdminTextLabel* m_warnings = nullptr;
    AdminTextLabel* m_method = nullptr;
    AdminTextLabel* m_empty = nullptr;
    QScrollArea* m_area = nullptr;
    std::vector<MakeAPaymentPayeeColumn*> m_columns;
    QWidget* m_adhoc = nullptr;
    AdminDropdownField* m_adhocPicker = nullptr;
    AdminTextLabel* m_adhocError = nullptr;
    QCheckBox* m_defaultBuyer = nullptr;
    AdminDialogButton* m_adhocSubmit = nullptr;
    AdminDialogButton* m_createAccount = nullptr;
};

// The gate until the password check passes, then the payment view.
class MakeAPaymentScreen : public QWidget {
    Q_OBJECT
public:
    MakeAPaymentScreen(ProviderContainer& container, QWidget* parent = nullptr);

    MakeAPaymentReauthGate* gate() const { return m_gate; }
    MakeAPaymentView* view() const { return m_view; }
    MakeAPaymentReauthController* reauth() const { return m_reauth; }

private:
    void onVerified();

    std::shared_ptr<MakeAPaymentService> m_service;
    MakeAPaymentReauthController* m_reauth = nullptr;
    QStackedWidget* m_stack = nullptr;
    MakeAPaymentReauthGate* m_gate = nullptr;
    MakeAPaymentView* m_view = nullptr;
};

void registerMakeAPaymentScreen(ScreenRegistry& screens);

} // namespace ferrolyn
