#pragma once

// The disbursement ledger of the admin payment screen and its calls: one row
// per PO with what each payee is owed, paid and still due, the PO seller's
// destination account, the ad-hoc payees, and the payment requests.
//
// Payment calls carry the payment token of the password check (held in
// memory only) and an idempotency key per submission; the backend refuses a
// key it has seen, an amount above the balance due and a blocked payee, and
// the client checks the amount and the block before sending.

#include "core/network/api_client.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

struct MakeAPaymentPo {
    QString poNumber;
    QString buyerMethodOfPayment;
    bool isBnpl = false;
    std::optional<QString> sellerMainCompanyName;
    qint64 sellerSetup = 0;
    bool rcdcPending = false;
    double extended = 0;
    double totalSellerSalesTax = 0;
    double rake = 0;
    double totalToSeller = 0;
    double totalPaidToSeller = 0;
    double balanceDueSeller = 0;
    std::optional<QString> sellerStatementDescriptor;
    std::optional<QString> sellerArEmail;
    double checkoutPrice = 0;
    double cassFee = 0;
    double bnplFee = 0;
    double totalToMardex = 0;
    double totalPaidToMardex = 0;
    double balanceDueMardex = 0;
    std::optional<QString> mardexHoldingStatementDescriptor;
    double materialSale = 0;
    double totalSalesTax = 0;
    double totalSalesTaxPaid = 0;
    double balanceDueSalesTax = 0;
    double totalPaidToBnpl = 0;
    double balanceDueBnpl = 0;
    std::optional<QString> bnplStatementDescriptor;
    double totalPaidToAdhoc = 0;
    bool sellerOverlay = false;
    bool mardexHoldingsOverlay = false;
    bool salesTaxOverlay = false;
    bool bnplOverlay = false;
    std::optional<QString> overlayMessage;
    bool operator==(const MakeAPaymentPo&) const = default;

    // Throws std::runtime_error when a text or the setup flag has another kind.
    static MakeAPaymentPo fromJson(const Json& row);

    // The balance due and the block of the payee paid by `method`
    // ("seller_payout", "mardex_holdings", "sales_tax", "bnpl").
    double balanceDueFor(const QString& method) const;
    bool blockedFor(const QString& method) const;
};

struct MakeAPaymentSellerSetup {
    std::optional<QString> routingNumber;
    std::optional<QString> accountNumber;
    std::optional<QString> paymentMethod;
    std::optional<QString> sellerId;
    bool operator==(const MakeAPaymentSellerSetup&) const = default;
    static MakeAPaymentSellerSetup fromJson(const Json& row);
};

struct MakeAPaymentAdhocSeller {
    std::optional<QString> sellerName;
    QString companyName;
    std::optional<QString> accountNumber;
    std::optional<QString> routingNumber;
    QString cassUniqueId;
    std::optional<QString> email;
    bool isCurrentSeller = false;
    std::optional<QString> sellerId;
    bool operator==(const MakeAPaymentAdhocSeller&) const = default;
    static MakeAPaymentAdhocSeller fromJson(const Json& row, bool isCurrentSeller = false);
    QString optionLabel() const;
};

struct MakeAPaymentSuccess {
    QString message;
};
struct MakeAPaymentFailure {
    QString message;
};
using MakeAPaymentResult = std::variant<MakeAPaymentSuccess, MakeAPaymentFailure>;

// A server refusal of a payment-screen call, with the server's message.
class MakeAPaymentApiError : public std::runtime_error {
public:
    explicit MakeAPaymentApiError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

struct MakeAPaymentRequest {
    double amount = 0;
    QString internalNote;
    QString paymentMethod;
    QString poNumber;
    std::optional<QString> sellerInvoiceNumber;
    std::optional<QString> sellerPaymentMethod;
    QString statementDescriptor;
    std::optional<QString> toEmail;
};

struct MakeAPaymentAdhocRequest {
    double amount = 0;
    QString cassUniqueId;
    QString internalNote;
    bool isCassDefaultBuyer = false;
    QString poNumber;
    std::optional<QString> sellerInvoiceNumber;
    QString statementDescriptor;
    std::optional<QString> toEmail;
};

// Why an amount text may not be paid against `balanceDue`, or none: it must
// be a number above 0 with at most two decimals and not above the balance.
std::optional<QString> makeAPaymentAmountProblem(const QString& text, double balanceDue);

// "xxxxx6789": a bank number with all but its last four characters hidden.
QString maskAdhocBankValue(const QString& value);

// The ad-hoc payees sorted by company name (character codes), then the
// marketplace sellers, from the reply of the payee list.
std::vector<MakeAPaymentAdhocSeller> makeAPaymentPayeesOf(const Json& reply);

class MakeAPaymentService {
public:
    explicit MakeAPaymentService(ApiClient client);

    // The token of the last passed password check; sent with every payment call.
    void setPaymentToken(QString token) { m_paymentToken = std::move(token); }
    bool hasPaymentToken() const { return !m_paymentToken.isEmpty(); }

    QCoro::Task<std::vector<MakeAPaymentPo>> getTransactions() const;
    QCoro::Task<std::optional<MakeAPaymentSellerSetup>> getSellerSetup(QString poNumber) const;
    QCoro::Task<std::vector<MakeAPaymentAdhocSeller>> getAdhocSellers() const;
    // The backend files the full numbers in the vault, registers the supplier
    // and keeps masked numbers; the reply is the new payee.
    QCoro::Task<MakeAPaymentAdhocSeller> createAdhocSeller(QString accountNumber, QString cassUniqueId,
                                                           QString routingNumber, QString sellerCompany) const;
    // `idempotencyKey` names one submission; a retry of it reuses the key.
    QCoro::Task<MakeAPaymentSuccess> submitPayment(MakeAPaymentRequest request, QString idempotencyKey) const;
    QCoro::Task<MakeAPaymentSuccess> submitAdhocPayment(MakeAPaymentAdhocRequest request, QString idempotencyKey) const;

private:
    QCoro::Task<MakeAPaymentSuccess> postPayment(QString path, Json body) const;

    ApiClient m_client;
    QString m_paymentToken;
};

// One payment at a time: a submission while another runs is refused before
// anything is sent; every failure becomes a MakeAPaymentFailure.
class MakeAPaymentActionController {
public:
    explicit MakeAPaymentActionController(MakeAPaymentService* service) : m_service(service) {}

    bool inFlight() const { return m_inFlight; }
    // The payment method of the payee-column payment in flight.
    const std::optional<QString>& submittingMethod() const { return m_submittingMethod; }

    // Checks the amount against the row's balance and block first.
    QCoro::Task<MakeAPaymentResult> submit(MakeAPaymentPo row, MakeAPaymentRequest request);
    QCoro::Task<MakeAPaymentResult> submitAdhoc(MakeAPaymentAdhocRequest request);

private:
    MakeAPaymentService* m_service;
    bool m_inFlight = false;
    std::optional<QString> m_submittingMethod;
};

} // namespace ferrolyn
