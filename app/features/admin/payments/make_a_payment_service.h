#pragma once

// The disbursement ledger of the admin payment screen and its calls: one row
// per PO with what each payee is owed, paid and still due, the PO seller's
// destination account, the ad-hoc payees, and the payment requests.
//
// Payment calls carry an idempotency key per submission (a header); the
// backend refuses a key it has seen, an amount above the balance due and a
// blocked payee, and the client checks the amount and the block before
// sending. A balance due that cannot be read pays nothing.

#include "core/network/api_client.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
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
    // The amount keys whose value was given but did not read (shown as 0).
    QStringList unreadableAmounts;
    bool operator==(const MakeAPaymentPo&) const = default;

    // Throws std::runtime_error when a text or the setup flag has another kind.
    static MakeAPaymentPo fromJson(const Json& row);

    // The balance due and the block of the payee paid by `method`
    // ("seller_payout", "mardex_holdings", "sales_tax", "bnpl"); no balance
    // when the ledger's value did not read.
    std::optional<double> balanceDueFor(const QString& method) const;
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
// be a number above 0 with at most two decimals and not above the balance;
// with no readable balance nothing may be paid.
std::optional<QString> makeAPaymentAmountProblem(const QString& text, std::optional<double> balanceDue);

// The payee CASS knows for an ad-hoc payment: for the PO's own seller the
// settings' "cass_seller_unique_identifier_prefix" + its seller id, else the
// payee's own id; none when that cannot be made.
std::optional<QString> adhocSellerCassUniqueId(const MakeAPaymentAdhocSeller& seller, const Json* generalSettings);

// The entry that stands for the PO's own seller in the payee picker, when
// the PO is claimed and its seller setup is loaded.
std::optional<MakeAPaymentAdhocSeller> makeAPaymentOwnSeller(const MakeAPaymentPo& po,
                                                             const std::optional<MakeAPaymentSellerSetup>& setup);

// The payees the picker offers for the typed text: all while it is empty,
// else those whose company, seller name or CASS id contains it (case ignored).
std::vector<MakeAPaymentAdhocSeller> makeAPaymentPayeeMatches(const std::vector<MakeAPaymentAdhocSeller>& payees,
                                                              const QString& typed);

// "xxxxx6789": a bank number with all but its last four characters hidden.
QString maskAdhocBankValue(const QString& value);

// The ad-hoc payees sorted by company name (character codes), then the
// marketplace sellers, from the reply of the payee list.
std::vector<MakeAPaymentAdhocSeller> makeAPaymentPayeesOf(const Json& reply);

class MakeAPaymentService {
public:
    explicit MakeAPaymentService(ApiClient client);

    QCoro::Task<std::vector<MakeAPaymentPo>> getTransactions() const;
    QCoro::Task<std::optional<MakeAPaymentSellerSetup>> getSellerSetup(QString poNumber) const;
    QCoro::Task<std::vector<MakeAPaymentAdhocSeller>> getAdhocSellers() const;
    // The payee record: masked numbers and the vault document that holds
    // the full ones. The reply is not read.
    QCoro::Task<void> createAdhocSeller(QString accountNumber, QString cassUniqueId, QString routingNumber,
                                        QString sellerCompany, QString truevaultDocumentId) const;
    // `idempotencyKey` names one submission; a retry of it reuses the key.
    QCoro::Task<MakeAPaymentSuccess> submitPayment(MakeAPaymentRequest request, QString idempotencyKey) const;
    QCoro::Task<MakeAPaymentSuccess> submitAdhocPayment(MakeAPaymentAdhocRequest request, QString idempotencyKey) const;

    static Json paymentBody(const MakeAPaymentRequest& request);
    static Json adhocPaymentBody(const MakeAPaymentAdhocRequest& request);

private:
    QCoro::Task<MakeAPaymentSuccess> postPayment(QString path, Json body, QString idempotencyKey) const;

    ApiClient m_client;
};

// The settings of the reference data ("general_settings"), fetched first
// when not loaded; none when they cannot be had.
using MakeAPaymentSettingsSource = std::function<QCoro::Task<std::optional<Json>>()>;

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
    // The payee's CASS id goes into the request; for the PO's own seller it
    // needs the settings, read only then.
    QCoro::Task<MakeAPaymentResult> submitAdhoc(MakeAPaymentAdhocSeller payee, MakeAPaymentAdhocRequest request,
                                                MakeAPaymentSettingsSource settings);

private:
    MakeAPaymentService* m_service;
    bool m_inFlight = false;
    std::optional<QString> m_submittingMethod;
};

} // namespace ferrolyn
