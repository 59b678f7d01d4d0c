#pragma once

// Order-level dispute trails ("deliver_by", "deliver_to", "cancel_order",
// "cancel_line"): counters oldest first, the last one is the current state.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

struct DisputeCounterEntry {
    QString author; // "Originally", "Me", "Buyer" or "Supplier"
    QString value;
    bool isLatest = false;
    std::optional<QString> counterStatus;
    bool operator==(const DisputeCounterEntry&) const = default;
};

struct OrderHeaderDispute {
    std::vector<DisputeCounterEntry> entries; // never empty
    std::optional<QString> counterId;
    std::optional<QString> counterStatus;
    std::optional<QString> createdBy; // raw "created_by" of the latest counter
    std::optional<Json> latestCounter;
    std::optional<Json> originalCounter;

    std::optional<QString> latestAuthor() const;
    // The latest counter is "PENDING" or "COUNTERED".
    bool isActionable() const;
    // The last entry's value as a number; none for "-" and other texts.
    std::optional<double> latestFee() const;

    bool operator==(const OrderHeaderDispute&) const = default;
};

enum class OrderDisputeFilter { allLines, acceptedBySupplier, counteredBySupplier, rejectedBySupplier };
// "All Lines", "Accepted by Supplier", "Countered by Supplier (requires your review)", "Rejected by Supplier".
QString orderDisputeFilterLabel(OrderDisputeFilter filter);
// "OrderDisputeFilter." + the member name.
QString orderDisputeFilterName(OrderDisputeFilter filter);

struct RestockingFeeLedgerRow {
    QString fee;   // "1,250.00"
    QString label; // "Original " or the author + "(k)"
    bool operator==(const RestockingFeeLedgerRow&) const = default;
};

using DisputeValueFormatter = std::function<QString(const Json& counter)>;

// None for an absent or empty list, or one without objects. Throws
// PoRowTypeError when "created_by", "counter_status" or "counter_id" holds another type.
std::optional<OrderHeaderDispute> mapHeaderDispute(const Json& counters, const DisputeValueFormatter& formatValue,
                                                   bool isSeller);

// "-" without a date; the date as "EEE, MMM dd, yyyy"; unreadable text unchanged.
QString formatOmDeliverByValue(const Json& counter);
// "Mon, Jan 05, 2026".
QString formatOmDeliverByTrailDate(const QDateTime& date);
// "line1, line2, City, ST ZIP" from the parts present; "-" when none is.
QString formatOmDeliverToValue(const Json& counter);
// The "restocking_fee" text, else "-".
QString formatOmCancelOrderValue(const Json& counter);

std::vector<RestockingFeeLedgerRow> restockingFeeLedger(const std::optional<OrderHeaderDispute>& dispute);

// The entries with a last one by "Me" holding `stagedValue`; unchanged without a value.
std::vector<DisputeCounterEntry> withStagedCounter(const std::vector<DisputeCounterEntry>& entries,
                                                   const std::optional<QString>& stagedValue);

} // namespace ferrolyn
