#pragma once

// The rows of the admin order-action tools: orders offered for closing
// (cash in advance and terms), orders offered for cancellation, buyers'
// shipment addresses waiting for approval, resale certificates under review,
// open POs with sales tax and the economic nexus report. Readers throw
// std::runtime_error when a member has the wrong kind, which fails the load.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ferrolyn {

// A multi-line description: the first line as heading, the other non-empty
// lines (trimmed) as details. CR LF and lone CR count as line breaks.
struct AdminLineDescription {
    QString heading;
    QStringList details;
};
AdminLineDescription splitAdminLineDescription(const QString& description);

// A PO line number read from its text form: digits only (an optional sign),
// else 0.
qint64 adminPoLineNumber(const Json* value);

// ---- Amounts -------------------------------------------------------------

// Whole cents of a plain decimal text ("125", "125.5", "12.", " 0.50 "),
// rounded half up past two decimals; none for anything else (signs,
// separators, currency marks, exponents, empty text).
std::optional<qint64> adminAmountCents(const QString& text);
// The two-decimal text of `cents` ("12.00").
QString adminCentsText(qint64 cents);
// What an amount field may hold while typing: digits with at most one point.
bool adminAmountInputAllowed(const QString& text);

// ---- Cash in advance -----------------------------------------------------

struct AchCloseOrderLine {
    QString id;
    qint64 poLine = 0;
    QString description;
    QString buyerPaid;
    QString price;
    QString depositAmount;
    QString dueAmount;
    bool operator==(const AchCloseOrderLine&) const = default;
    static AchCloseOrderLine fromJson(const Json& row);
};

struct AchCloseOrderRow {
    QString buyerPoNumber;
    QString buyerInternalPo;
    QString paymentMethod;
    QString salesTax;
    QString buyerPoPrice;
    QString depositAmount;
    QString buyerCredit;
    QString totalBuyerPaid;
    QString totalDueAmount;
    std::vector<AchCloseOrderLine> lines;
    bool operator==(const AchCloseOrderRow&) const = default;
    static AchCloseOrderRow fromJson(const Json& row);
};
QStringList achCloseOrderSearchTexts(const AchCloseOrderRow& row);

// One line of a close request. The amount is the normalised two-decimal text;
// the due amount the dialog saw travels with it so the backend can refuse a
// line whose due amount changed meanwhile.
struct AchCloseOrderLineInput {
    QString id;
    qint64 poLine = 0;
    QString buyerPaidAmt;
    QString expectedDueAmount;
    bool operator==(const AchCloseOrderLineInput&) const = default;
};

// Why an entered amount cannot be sent; empty when it can.
QString achAmountProblem(const QString& entered, const QString& dueAmount);

// ---- Terms (BNPL) --------------------------------------------------------

struct BnplCloseOrderLine {
    QString id;
    qint64 poLine = 0;
    QString description;
    bool operator==(const BnplCloseOrderLine&) const = default;
    static BnplCloseOrderLine fromJson(const Json& row);
};

struct BnplCloseOrderRow {
    QString poNumber;
    QString internalPoNumber;
    QString mainCompany;
    QString poPrice;
    QString salesTax;
    QString totalPoPrice;
    std::vector<BnplCloseOrderLine> lines;
    bool operator==(const BnplCloseOrderRow&) const = default;
    static BnplCloseOrderRow fromJson(const Json& row);
};
QStringList bnplCloseOrderSearchTexts(const BnplCloseOrderRow& row);

struct BnplBatchCloseFailure {
    QString poNumber;
    QString reason;
    QString message;
    bool operator==(const BnplBatchCloseFailure&) const = default;
};
struct BnplBatchCloseResult {
    QString message;
    QStringList closed;
    std::vector<BnplBatchCloseFailure> failed;
    bool operator==(const BnplBatchCloseResult&) const = default;
    static BnplBatchCloseResult fromJson(const Json& reply);
};
// The lines of the summary dialog: the message, "Closed: …", one per failure.
QStringList bnplBatchSummaryLines(const BnplBatchCloseResult& result);

// ---- Cancellation --------------------------------------------------------

enum class CancelOrderAction { buyerCancel, sellerCancel, sellerClose };
QString cancelOrderActionLabel(CancelOrderAction action);
QString cancelOrderActionTitle(CancelOrderAction action);
// "BUYER_ORDER_CANCEL", "SELLER_ORDER_CANCEL"; empty for the seller close.
QString cancelOrderActionApiType(CancelOrderAction action);
QString cancelOrderActionVerb(CancelOrderAction action);

struct CancelOrderLine {
    QString purchaseOrderLineId;
    qint64 poLine = 0;
    QString description;
    std::optional<QString> status;
    bool operator==(const CancelOrderLine&) const = default;
    static CancelOrderLine fromJson(const Json& row);
};

struct CancelOrderRow {
    QString id;
    QString poNumber;
    QString internalPoNumber;
    QString freightTerm;
    QString price;
    QString salesTax;
    std::optional<QDateTime> fundingDate;
    bool isClaimed = false;
    std::vector<CancelOrderLine> lines;
    bool operator==(const CancelOrderRow&) const = default;
    // Reads a row of the backend's list ("buyer_po_number", "buyer_total_price", …).
    static CancelOrderRow fromWire(const Json& row);
    // The actions the order allows: the buyer cancel, and for a claimed order
    // also the seller cancel and the seller close.
    std::vector<CancelOrderAction> availableActions() const;
};

// ---- Shipment addresses --------------------------------------------------

struct AdminShipmentAddress {
    QString id;
    QString userName;
    QString locationNickname;
    QString line1;
    QString line2;
    QString city;
    std::optional<qint64> stateId;
    QString zip;
    bool operator==(const AdminShipmentAddress&) const = default;
    static AdminShipmentAddress fromJson(const Json& row);
};
QStringList adminShipmentSearchTexts(const AdminShipmentAddress& address);

// ---- Resale certificates -------------------------------------------------

struct AdminResaleCertReview {
    QString id;
    QString buyerName;
    QStringList states;
    QString status;
    std::optional<QString> documentUrl;
    QString expiryLimit;
    QString addedDate;
    QString addedBy;
    bool isTemporary = false;
    QString applyScope;
    bool operator==(const AdminResaleCertReview&) const = default;
    bool isPending() const { return status.toLower() == QLatin1String("pending"); }
    static AdminResaleCertReview fromJson(const Json& row);
};
QStringList adminResaleCertSearchTexts(const AdminResaleCertReview& cert);
// "03/07/25 09:05 PM" in local time; the text as sent when it is no date.
QString formatResaleCertAddedDate(const QString& text);
// True for an https address, or http to a loopback host.
bool adminDocumentUrlAllowed(const QString& url);

// ---- Sales tax -----------------------------------------------------------

struct OpenSalesTaxPo {
    QString buyerPoNumber;
    double salesTax = 0;
    bool operator==(const OpenSalesTaxPo&) const = default;
    static OpenSalesTaxPo fromJson(const Json& row);
};

struct SalesTaxNexusRow {
    QString stateName;
    std::optional<qint64> economicNexusThreshold;
    std::optional<qint64> economicNexusThresholdNumberTransactions;
    qint64 totalClosedOrders = 0;
    double totalClosedOrdersAmount = 0;
    bool nexusThresholdExceeded = false;
    bool operator==(const SalesTaxNexusRow&) const = default;
    static SalesTaxNexusRow fromJson(const Json& row);
};
QStringList salesTaxNexusSearchTexts(const SalesTaxNexusRow& row);
// "#,##0" and "#,##0.##" with US conventions.
QString formatNexusInteger(qint64 value);
QString formatNexusAmount(double value);

// ---- Shared --------------------------------------------------------------

// The rows of a list reply: null gives none, non-objects are skipped, any
// other body throws.
template <typename T>
std::vector<T> adminRowsOf(const Json& body, T (*read)(const Json&))
{
    std::vector<T> out;
    if (body.is_null())
        return out;
    if (!body.is_array())
        throw std::runtime_error("admin list: the reply is not a list");
    out.reserve(body.size());
    for (const Json& row : body)
        if (row.is_object())
            out.push_back(read(row));
    return out;
}

} // namespace ferrolyn
