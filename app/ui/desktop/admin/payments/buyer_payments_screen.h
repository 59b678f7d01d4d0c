#pragma once

// "Buyer Payments": orders with what their buyers owe, page by page from the
// backend, and "Add Payment" on each order that is not cancelled, which
// records a payment received (part or all of the balance) and may close the
// order.

#include "features/admin/payments/buyer_payments.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/frame/admin_server_grid.h"

#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace ferrolyn {

class AdminFormDialogButtons;
class AdminGridRowWidgets;
class AdminTextLabel;
class FormInputField;
class ScreenRegistry;
class TextController;

// The form inside "Add Buyer Payment".
class AddBuyerPaymentForm : public QWidget {
    Q_OBJECT
public:
    AddBuyerPaymentForm(BuyerPaymentsService service, BuyerPaymentRow row, QWidget* parent = nullptr);

    FormInputField* amountField() const { return m_amountField; }
    QCheckBox* closeBox() const { return m_close; }
    QWidget* closeRow() const { return m_closeRow; }
    QPlainTextEdit* commentBox() const { return m_comment; }
    QLabel* balanceLabel() const { return m_balance; }
    // The error box's text; empty while hidden.
    QString errorText() const;
    AdminFormDialogButtons* buttons() const { return m_buttons; }
    const BuyerPaymentEntry& entry() const { return m_entry; }
    // The success message once a payment was recorded.
    const std::optional<QString>& recorded() const { return m_recorded; }

signals:
    void finished(bool recorded);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refresh();
    void save();

    BuyerPaymentsService m_service;
    BuyerPaymentRow m_row;
    BuyerPaymentEntry m_entry;
    TextController* m_amount = nullptr;
    FormInputField* m_amountField = nullptr;
    QLabel* m_balance = nullptr;
    QWidget* m_closeRow = nullptr;
    QCheckBox* m_close = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    AdminTextLabel* m_error = nullptr;
    AdminFormDialogButtons* m_buttons = nullptr;
    QString m_failure;
    bool m_saving = false;
    std::optional<QString> m_recorded;
};

class BuyerPaymentsScreen : public QWidget {
    Q_OBJECT
public:
    explicit BuyerPaymentsScreen(BuyerPaymentsService service, QWidget* parent = nullptr);
    ~BuyerPaymentsScreen() override;

    void reload();
    // Opens "Add Buyer Payment" for the row shown at `index` (not for a cancelled one).
    void addPayment(int index);
    AdminDataGrid* grid() const { return m_grid; }
    const AdminGridPage<BuyerPaymentRow>& page() const { return m_rows->page(); }

signals:
    void loaded();

private:
    BuyerPaymentsService m_service;
    AdminDataGrid* m_grid = nullptr;
    AdminGridRowWidgets* m_buttons = nullptr;
    std::unique_ptr<AdminServerGrid<BuyerPaymentRow>> m_rows;
};

void registerBuyerPaymentsScreen(ScreenRegistry& screens);

} // namespace ferrolyn
