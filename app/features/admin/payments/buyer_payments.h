#pragma once

// Payments received from buyers, recorded against a purchase order: the
// server-paged list of what each order owes, the recording call, and the
// rules of the entry form (the amount never above the balance, nothing paid
// against a balance that cannot be read, no payment on a cancelled order,
// the close box following the balance until the admin sets it).

#include "core/network/api_client.h"
#include "features/admin/frame/admin_grid.h"

#include <QColor>
#include <QCoroTask>

#include <stdexcept>
#include <variant>

namespace ferrolyn {

struct BuyerPaymentRow {
    QString poNumber;
    double totalAmount = 0;
    double amountReceived = 0;
    double balanceAmount = 0;
    QString buyerCompany;
    QString buyerName;
    QString sellerCompany;
    QString sellerName;
    QString comment;
    QString status;
    bool cancelled = false;
    // False when "balance_amt" was a text that does not read as an amount.
    bool balanceReadable = true;
    bool operator==(const BuyerPaymentRow&) const = default;

    // Throws std::runtime_error for a member of the wrong kind. Amounts may
    // come as texts ("1,234.50").
    static BuyerPaymentRow fromJson(const Json& row);
};

// "$" + the admin money text of a number.
QString buyerPaymentMoney(double amount);
// Green for "paid", red for "unpaid", amber for anything else (case ignored).
QColor buyerPaymentStatusColor(const QString& status);

struct BuyerPaymentSuccess {
    QString message;
};
struct BuyerPaymentFailure {
    QString message;
};
using BuyerPaymentResult = std::variant<BuyerPaymentSuccess, BuyerPaymentFailure>;

class BuyerPaymentApiError : public std::runtime_error {
public:
    explicit BuyerPaymentApiError(QString message) : std::runtime_error(message.toStdString()), m_message(std::move(message)) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The state of the entry form for one order.
class BuyerPaymentEntry {
public:
    explicit BuyerPaymentEntry(const BuyerPaymentRow& row) : m_row(row) {}

    // A new amount text; the close box follows whether it settles the
    // balance, until the admin has set the box.
    void setAmountText(const QString& text);
    void setClose(bool close);

    const QString& amountText() const { return m_amountText; }
    bool close() const { return m_close; }
    bool closeTouched() const { return m_closeTouched; }
    // The trimmed text as a number; empty or unreadable: 0.
    double enteredAmount() const;
    // Balance minus the amount (a negative one counts as 0), not below 0.
    double balancePreview() const;
    // Why Save is refused, or empty.
    QString problem() const;
    bool canSubmit() const;
    QString confirmation() const;

private:
    BuyerPaymentRow m_row;
    QString m_amountText;
    bool m_close = false;
    bool m_closeTouched = false;
};

class BuyerPaymentsService {
public:
    explicit BuyerPaymentsService(ApiClient client) : m_client(std::move(client)) {}

    QCoro::Task<AdminGridPage<BuyerPaymentRow>> getPayments(AdminGridQuery query) const;
    // A refusal throws BuyerPaymentApiError; other failures pass.
    QCoro::Task<BuyerPaymentSuccess> recordPayment(QString poNumber, double amount, bool close, QString comment) const;
    // Never throws.
    QCoro::Task<BuyerPaymentResult> submit(double amount, bool close, QString comment, QString poNumber) const;

    static Json recordBody(const QString& poNumber, double amount, bool close, const QString& comment);

private:
    ApiClient m_client;
};

} // namespace ferrolyn
