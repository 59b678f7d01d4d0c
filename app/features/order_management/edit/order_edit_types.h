#pragma once

// What edit mode reads of the selected order, and the working copy it hands
// out. The order is filled from the selected order detail; the edit logic
// never changes it.

#include "features/order_management/models/dispute_line_info.h"
#include "features/purchase_order/models/create_po_line.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct OrderEditAddress {
    QString line1;
    std::optional<QString> line2;
    QString city;
    QString stateCode;
    QString zip;
    bool operator==(const OrderEditAddress&) const = default;
};

struct OrderEditCancelDispute {
    QString counterId;
    std::optional<double> latestFee;
    bool operator==(const OrderEditCancelDispute&) const = default;
};

struct OrderEditOrder {
    QString orderId;
    QString buyerPoNumber;
    QString buyerInternalPo;
    // None when the backend's text could not be read; `deliveryDateRaw` keeps that text.
    std::optional<QDateTime> deliveryDate;
    std::optional<QString> deliveryDateRaw;
    std::optional<QDateTime> createdDate;
    OrderEditAddress address;
    std::optional<QString> deliveryAddressId;
    // The seller company; empty while no seller has claimed the order.
    QString counterpartyCompanyName;
    QString sellerPoNumber;
    std::vector<CreatePoLine> createPoLines;
    QSet<int> canceledLines;
    std::optional<int> currentVolumeBracket;
    std::optional<QString> freightTerm;
    std::optional<QString> paymentMethod;
    std::optional<double> deposit;
    std::optional<double> originalAmount;
    QMap<int, DisputeLineInfo> lineDisputes;
    std::optional<OrderEditCancelDispute> cancelOrderDispute;

    bool isClaimed() const { return !counterpartyCompanyName.isEmpty(); }
    // The order line of that number, canceled or not.
    const CreatePoLine* baseLine(int lineNumber) const;
};

// The working copy as the buyer's panel shows it.
struct OrderEditSnapshot {
    QString internalPo;
    std::optional<QDateTime> deliveryDate;
    OrderEditAddress address;
    std::optional<QString> deliveryAddressId;
    std::vector<CreatePoLine> lines;
};

// One cart item of a line as the charges and unclaimed-order requests send it:
// id, (po_line,) line_id, product_id, qty, units, tag, domestic flag, status, bundle fee.
Json orderEditCartItem(const CreatePoLine& line, const Json& id, bool withPoLine);

// Month/day/two-digit year without leading zeros ("1/5/26").
QString orderEditShortDate(const QDate& date);

} // namespace ferrolyn
