#pragma once

// The line-level dispute of one PO line: its counters (oldest first, the last
// one is the current state) and what the line tiles ask of them.

#include "core/utils/json.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

struct DisputeLineCounterEntry {
    int index = 0; // position in the backend list
    std::optional<QString> createdBy;
    std::optional<QString> counterNumber;
    std::optional<double> qty;
    std::optional<QString> qtyUnit;
    std::optional<QString> priceUnit;
    std::optional<double> pricePerUnit; // the viewer's side
    std::optional<double> lineTotal;    // the viewer's side
    std::optional<QString> counterStatus;

    // The counter number when not blank, else the index.
    QString counterNumberOrIndex() const;
    // "Original" for the first entry or one without author; "Me" for the viewer's own side;
    // else "Buyer" (seller view) or "Supplier" (buyer view).
    QString labelFor(bool isSeller) const;
    // "" for the first entry, else " (" + number or index + ")".
    QString labelSuffix() const;

    bool operator==(const DisputeLineCounterEntry&) const = default;
};

struct DisputeLineInfo {
    std::vector<DisputeLineCounterEntry> counters;
    QString counterId;                       // latest "counter_id", "" when absent
    QString counterStatus = QStringLiteral("PENDING"); // latest "counter_status"
    std::optional<QString> createdBy;        // latest author
    std::optional<double> restockingFee;     // latest
    std::optional<double> previousRestockingFee;
    std::optional<QString> rejectReason;
    std::optional<double> originalQty;
    std::optional<QString> originalQtyUnit;
    std::optional<QString> originalDeliveryDate;
    std::optional<QString> lineDeliveryDate;
    std::optional<double> latestQty;
    std::optional<QString> latestQtyUnit;
    std::optional<QString> latestDeliveryDate;
    std::shared_ptr<const Json> product;
    std::optional<QString> priceUnit;
    std::optional<qint64> productId;
    std::optional<QString> event;
    std::optional<double> originalLineTotal;
    std::optional<bool> isBundleFeeApplied;
    bool domesticOnly = false;

    bool isRestockingFeeProposal() const { return restockingFee.value_or(0) > 0; }
    bool isCancelled() const { return counterStatus == QLatin1String("CANCELLED"); }
    bool isRejected() const { return counterStatus == QLatin1String("REJECTED"); }
    bool hasRejectReason() const { return rejectReason && !rejectReason->isEmpty(); }
    bool isDeliveryDateDispute() const { return originalDeliveryDate && !originalDeliveryDate->isEmpty(); }
    bool isCancelLineEvent() const { return event == QStringLiteral("cancel_line"); }
    // The buyer asked to cancel the line (its quantity then reads 0) and the
    // supplier has not answered yet.
    bool awaitsBuyerCancellation() const
    {
        return isCancelLineEvent() && createdBy.value_or(QString()).toUpper() == QLatin1String("BUYER") &&
               !isRestockingFeeProposal() &&
               counterStatus != QLatin1String("RESOLVED") && !isRejected() && !isCancelled();
    }
    // The product's "QUM_Dropdown_Options", else PC, LB, FT.
    QStringList quantityUnitOptions() const;
    // The product's "order_increment_" + unit ("ea" read as "pc"); none without product or value.
    std::optional<double> orderIncrementFor(const QString& unit) const;
    // The counters before the entry's index (all when it lies past the end), then the entry.
    DisputeLineInfo copyWithStagedCounter(const DisputeLineCounterEntry& entry) const;

    bool operator==(const DisputeLineInfo& other) const;
};

// Product id text -> the product's row, or null.
using OmProductLookup = std::function<std::shared_ptr<const Json>(const QString& productId)>;

// The line disputes of an order's cart items by PO line. Canceled lines and lines
// without counters have none. Throws PoRowTypeError when a text key holds another type.
QMap<int, DisputeLineInfo> mapLineDisputes(const Json& cartItems, const Json& productMapping, bool isSeller = false);
QMap<int, DisputeLineInfo> mapLineDisputes(const Json& cartItems, const OmProductLookup& products, bool isSeller);

// ISO date or date-time, else a leading month/day/year (a year up to 99 is 20xx) at
// local midnight; none otherwise.
std::optional<QDateTime> tryParseDisputeDate(const QString& text);
// None for an absent or empty value, else tryParseDisputeDate of its text.
std::optional<QDateTime> parseOmDisputeDate(const std::optional<QString>& value);

// A cancellation date for people: "M/dd/yy" when a date rule reads it, else the text as given.
QString formatOmCancelDate(const QString& text);

// "0.00" for 0 (and for an unreadable value); "-" when negative; grouped; two decimals.
QString formatToTwoDecimalPlaces(std::optional<double> value);

} // namespace ferrolyn
