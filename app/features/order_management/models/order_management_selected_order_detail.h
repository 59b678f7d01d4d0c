#pragma once

// The selected order as every panel of order management reads it: header
// values, address, read-only and editable lines, canceled lines, disputes and
// money. Made by the detail mappers only and never changed afterwards.

#include "core/utils/json.h"
#include "features/order_management/models/dispute_line_info.h"
#include "features/order_management/models/order_header_dispute.h"
#include "features/order_management/models/order_preview_line.h"
#include "features/purchase_order/models/create_po_line.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct OrderDetailsAddress {
    QString line1;
    std::optional<QString> line2;
    QString city;
    QString stateCode;
    QString zip;
    bool operator==(const OrderDetailsAddress&) const = default;
};

struct OrderCanceledLine {
    std::optional<QString> cancelDate; // "M/dd/yy", or the text as sent
    std::optional<double> restockingFee;
    bool operator==(const OrderCanceledLine&) const = default;
};

struct OrderManagementSelectedOrderDetail {
    QString id;
    QString buyerInternalPo;
    QString buyerPoNumber;
    // The requested delivery date; none when the row sent none or text that
    // reads as no date. `deliveryDateRaw` is the row's value as sent, so an
    // unedited date goes back to the backend untouched.
    std::optional<QDateTime> deliveryDate;
    QString deliveryDateRaw;
    OrderDetailsAddress address;
    std::optional<QString> deliveryAddressId;
    QString counterpartyName;
    QString counterpartyCompanyName;
    QDateTime createdDate;
    std::vector<OrderPreviewLine> lines;
    std::vector<CreatePoLine> createPoLines;
    QMap<int, DisputeLineInfo> lineDisputes;
    QMap<int, OrderCanceledLine> canceledLines;
    bool allLinesInactive = false;
    bool isInDispute = false;
    bool isCanceled = false;
    bool isClosed = false;
    std::optional<QString> cancelDate;
    std::optional<QString> orderPdfUrl;
    std::optional<QString> invoiceUrl;
    std::optional<QString> orderPdfName;
    std::optional<QString> invoiceName;
    double poPrice = 0;
    double salesTax = 0;
    // The buyer's net-terms processing fee ("processing_fees"); 0 for a seller.
    double processingFees = 0;
    double deposit = 0;
    std::optional<double> restockingFee;
    double subscription = 0;
    double freightFee = 0;
    std::optional<double> totalPurchase;
    double totalWeight = 0;
    bool weightChangedByDispute = false;
    std::optional<QString> paymentMethod;
    std::optional<int> currentVolumeBracket;
    std::optional<OrderHeaderDispute> deliverByDispute;
    std::optional<OrderHeaderDispute> deliverToDispute;
    bool changesLocked = false;
    QString changesLockedMessage;
    bool hasVolumeBracketDispute = false;
    std::optional<QString> freightTerm;
    std::optional<QString> sellerPoNumber;
    bool hasOrderLevelDispute = false;
    std::optional<double> pendingAmount;
    std::optional<double> totalPendingAmount;
    std::optional<OrderHeaderDispute> cancelOrderDispute;
    std::optional<OrderHeaderDispute> sellerDeliverToDispute;
    bool hasStateZipDispute = false;
    std::optional<double> originalAmount;
    std::optional<OrderHeaderDispute> cancelLineDispute;

    // Empty when canceled, closed or locked, or in edit mode on an unclaimed
    // order; else the editable line numbers not yet canceled.
    QSet<int> cancelableLineNumbers(bool isEditing) const;
    // Duvanel only: the trimmed freight term, "Will Call" when blank.
    std::optional<QString> deliveryDatesFreightTerm(bool isDuvanel) const;
    // The editable lines then `addedLines`, those with a product, without canceled ones unless asked.
    std::vector<CreatePoLine> cancelCompareLines(const std::vector<CreatePoLine>& addedLines,
                                                 bool includeCanceled) const;
    // Whether the lines left after cancelling `cancelLineNumbers` fall below the current bracket.
    bool bracketDropsAfterCancel(const std::vector<WeightBracket>& brackets, const QSet<int>& cancelLineNumbers,
                                 const std::vector<CreatePoLine>& lines) const;
    // The seller PO number when set, else the buyer's.
    QString sellerPayloadPoNumber() const;
    bool hasLineCancellationDispute() const;
    bool hasPriceBracketCancellationGate() const;
    bool showsRestockingFeeRow() const;
};

} // namespace ferrolyn
