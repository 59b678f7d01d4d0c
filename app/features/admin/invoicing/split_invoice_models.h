#pragma once

// Records of admin invoicing: a row of the invoice order list, the extra
// e-mail recipients of an event, the outcome of an invoicing action, and the
// invoice data of one order with the request that saves its split.
// Decoders throw std::runtime_error when a member has the wrong kind.

#include "core/utils/json.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

struct InvoiceOrderRow {
    QString id;
    QString buyerPoNumber;
    QString buyerInternalPo;
    int itemsCount = 0; // lines not cancelled
    QString buyerEmail;
    QString claimedBy;
    QString buyerPoPrice;
    QString restockingFee;
    QString salesTax;
    QString totalWeight;
    QString sellerPoPrice;
    QString lastInvoiceSent;
    QString sendInvoiceTo;
    bool showAddEditButton = false;
    bool isOrderCancelled = false;
    Json order = Json::object(); // the whole item, for the edit-lines dialog
    bool operator==(const InvoiceOrderRow&) const = default;
    static InvoiceOrderRow fromJson(const Json& item);
};

struct InvoiceEmailRecipients {
    QString ccEmail;
    QString bccEmail;
    bool operator==(const InvoiceEmailRecipients&) const = default;
    static InvoiceEmailRecipients fromJson(const Json& object);
};

struct SplitInvoiceRecipients {
    InvoiceEmailRecipients split;    // "ADMIN_SPLIT_INVOICE"
    InvoiceEmailRecipients complete; // "ADMIN_SPLIT_INVOICE_COMPLETE"
    bool operator==(const SplitInvoiceRecipients&) const = default;
};

// The outcome an invoicing action shows: the success text or the failure text.
struct SendInvoiceEmailMessage {
    QString message;
    bool operator==(const SendInvoiceEmailMessage&) const = default;
};
struct SendInvoiceEmailFailure {
    QString message;
    bool operator==(const SendInvoiceEmailFailure&) const = default;
};
using SendInvoiceEmailResult = std::variant<SendInvoiceEmailMessage, SendInvoiceEmailFailure>;

struct SplitInvoiceAddress {
    QString line1, line2, city, state, zip;
    std::optional<int> stateId;
    bool operator==(const SplitInvoiceAddress&) const = default;
    static SplitInvoiceAddress fromJson(const Json& object);
    Json toJson() const;
};

struct SplitInvoiceParty {
    QString name, email, companyName;
    SplitInvoiceAddress address;
    bool operator==(const SplitInvoiceParty&) const = default;
    static SplitInvoiceParty fromJson(const Json& object);
};

struct SplitInvoiceHeader {
    QString invoiceNumber, buyerPoNumber, buyerInternalPoNumber, invoiceDate, paymentDueDate;
    bool operator==(const SplitInvoiceHeader&) const = default;
    static SplitInvoiceHeader fromJson(const Json& object);
};

struct SplitInvoiceLine {
    int productId = 0;
    int poLine = 0;
    QString description, descriptionLine1, descriptionOtherPart;
    bool domesticMaterialOnly = false;
    QString quantity, qtyType, priceType, lineWeight, lineWeightUnit, productTag, pricePerUnit, extended;
    Json weightParameter = Json::object();
    bool operator==(const SplitInvoiceLine&) const = default;
    static SplitInvoiceLine fromJson(const Json& object);
};

struct SplitInvoiceTotals {
    QString buyerId;
    QString salesTax;
    bool isSalesTaxExempt = false;
    QString paymentDueDate, paymentMethod, materialTotal;
    std::optional<QString> credit, restockFee, freightFee, deposit;
    QString totalPurchase, totalPounds;
    bool operator==(const SplitInvoiceTotals&) const = default;
    static SplitInvoiceTotals fromJson(const Json& object);
};

// Remit-to data printed on the documents. Never logged.
struct SplitInvoicePaymentInstructions {
    QString companyName, bankName, accountName, accountNumber, routingNumber, bankAddress;
    bool operator==(const SplitInvoicePaymentInstructions&) const = default;
    static SplitInvoicePaymentInstructions fromJson(const Json& object);
};

struct SplitInvoiceHistoryEntry {
    QString fileUrl, fileName, sentDate, fileType;
    bool operator==(const SplitInvoiceHistoryEntry&) const = default;
    static SplitInvoiceHistoryEntry fromJson(const Json& object);
};

struct SplitInvoicePoData {
    SplitInvoiceHeader invoiceDetails;
    SplitInvoiceParty billTo;
    SplitInvoiceAddress shippingDetails;
    std::vector<SplitInvoiceLine> items;
    SplitInvoiceTotals details;
    SplitInvoicePaymentInstructions paymentInstructions;
    SplitInvoiceParty orderFulfilledBy;
    bool hasOrderFulfilledBy = false;
    QString pdfName;
    std::vector<SplitInvoiceHistoryEntry> invoiceHistory;
    bool operator==(const SplitInvoicePoData&) const = default;
    static SplitInvoicePoData fromJson(const Json& object);
};

// The order buyer's price spread: multipliers of the buyer's and the
// seller's prices, used only when "is_buyer_spread" is the value true.
struct InvoiceBuyerSpread {
    bool isBuyerSpread = false;
    std::optional<double> buyerSpreadRate;
    std::optional<double> sellerSpreadRate;
    bool operator==(const InvoiceBuyerSpread&) const = default;
    // Throws when a rate is there but not a number.
    static InvoiceBuyerSpread fromJson(const Json& object);
};

enum class SplitInvoiceSendMode { Complete, Split };

struct SplitInvoiceSaveItem {
    int productId = 0;
    int poLine = 0;
    QString qty, qtyUnit, priceUnit, buyerPricePerUnit, lineTotalWeight, buyerLineTotal;
    bool domesticMaterialOnly = false;
    QString productTag;
    Json toJson() const;
};

struct SplitInvoiceSavePanel {
    SplitInvoiceHeader invoiceDetails;
    std::vector<SplitInvoiceSaveItem> items;
    bool sendEmail = false;
    std::optional<QString> credit, restockFee, freightFee;
    std::optional<SplitInvoiceParty> orderFulfilledBy;
    Json toJson() const;
};

struct SplitInvoiceSaveRequest {
    QString poNumber;
    SplitInvoiceSavePanel leftPanel;
    // None completes the active invoice alone.
    std::optional<SplitInvoiceSavePanel> rightPanel;
    Json toJson() const;
};

// Lenient readers of the invoicing replies.
namespace invoice_json {
QString text(const Json& object, const char* key);
int integer(const Json& object, const char* key);
bool flag(const Json& object, const char* key);
std::optional<QString> optionalText(const Json& object, const char* key);
// A nested object; absent or null gives an empty object, another kind throws.
const Json& object(const Json& object, const char* key);
} // namespace invoice_json

} // namespace ferrolyn
