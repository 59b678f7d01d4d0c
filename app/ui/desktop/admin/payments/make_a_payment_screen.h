#pragma once

// "Make A Payment": behind a password check, the ledger of one chosen PO with
// a column per payee (seller, Mardex Holdings, sales tax, BNPL when financed)
// and an ad-hoc column. One payment runs at a time; a column whose payee is
// blocked, or whose amount is more than its (readable) balance due, cannot
// submit. Bank numbers are shown masked.

#include "features/admin/payments/make_a_payment_adhoc_account.h"
#include "features/admin/payments/make_a_payment_reauth.h"
#include "features/admin/payments/make_a_payment_service.h"
#include "ui/desktop/admin/payments/make_a_payment_columns.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QScrollArea;
class QStackedWidget;

namespace ferrolyn {

class AdminDialogButton;
class AdminStrictAutocomplete;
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

// What the view needs beyond the payment service; tests replace it.
struct MakeAPaymentViewPorts {
    // The reference data's settings (ad-hoc payments to the PO's own seller).
    MakeAPaymentSettingsSource settings;
    // New ad-hoc payees; the view sets `reloadPayees`.
    AdhocAccountPorts account;
    std::optional<QUrl> taxArt;
};

class MakeAPaymentView : public QWidget {
    Q_OBJECT
public:
    MakeAPaymentView(std::shared_ptr<MakeAPaymentService> service, MakeAPaymentViewPorts ports, QWidget* parent = nullptr);
    ~MakeAPaymentView() override;

    void reloadLedger();
    void choosePo(const std::optional<QString>& poNumber);
    const std::optional<MakeAPaymentPo>& chosenPo() const { return m_po; }
    const std::vector<MakeAPaymentPo>& ledger() const { return m_ledger; }
    AdminStrictAutocomplete* poChooser() const { return m_chooser; }
    MakeAPaymentPayeeColumn* column(const QString& method) const;
    MakeAPaymentAdhocColumn* adhocColumn() const { return m_adhoc; }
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
    QCoro::Task<void> loadPayees();
    void refreshButtons();
    void openCreateAccount();
    void loadTaxArt();

    std::shared_ptr<MakeAPaymentService> m_service;
    MakeAPaymentViewPorts m_ports;
    // Shared with the submissions in flight, which may end after the view.
    std::shared_ptr<MakeAPaymentActionController> m_actions;
    std::vector<MakeAPaymentPo> m_ledger;
    bool m_ledgerLoaded = false;
    std::optional<MakeAPaymentPo> m_po;
    std::optional<MakeAPaymentSellerSetup> m_setup;
    std::vector<MakeAPaymentAdhocSeller> m_payees; // as loaded
    bool m_payeesLoading = true;
    std::optional<MakeAPaymentAdhocSeller> m_payee;
    std::optional<QString> m_lastPo;
    bool m_descriptorLinked = true;
    int m_ledgerGeneration = 0;
    int m_setupGeneration = 0;
    int m_payeesGeneration = 0;

    AdminStrictAutocomplete* m_chooser = nullptr;
    AdminTextLabel* m_warnings = nullptr;
    AdminTextLabel* m_method = nullptr;
    AdminTextLabel* m_empty = nullptr;
    QScrollArea* m_area = nullptr;
    std::vector<MakeAPaymentPayeeColumn*> m_columns;
    MakeAPaymentAdhocColumn* m_adhoc = nullptr;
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

    ProviderContainer* m_container;
    std::shared_ptr<MakeAPaymentService> m_service;
    MakeAPaymentReauthController* m_reauth = nullptr;
    QStackedWidget* m_stack = nullptr;
    MakeAPaymentReauthGate* m_gate = nullptr;
    MakeAPaymentView* m_view = nullptr;
};

void registerMakeAPaymentScreen(ScreenRegistry& screens);

} // namespace ferrolyn
