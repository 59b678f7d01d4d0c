#pragma once

// What a dispute line tile shows and offers, decided from the line dispute,
// the viewer's side and the seller's staged reply, without widgets.

#include "features/order_management/models/dispute_line_info.h"

#include <QDate>
#include <QString>

#include <optional>

namespace ferrolyn {

// The seller's not yet submitted reply for a line.
struct DisputeStagedReply {
    bool isStaged = false;
    std::optional<QString> action; // "accept", "reject", "counter", "edit_counter"
    std::optional<double> qty;
    std::optional<QString> qtyUnit;
    std::optional<double> restockingFee;
    std::optional<double> sellerPricePerUnit;
    std::optional<double> sellerLineTotal;
};

namespace dispute_rules {

// The dispute with a staged seller counter shown as its newest entry.
DisputeLineInfo countersWithStaged(const DisputeLineInfo& dispute, const DisputeStagedReply& staged);

// The buyer's own newest counter stands below the trail instead of in it.
bool showRepeatedLastCounter(const DisputeLineInfo& dispute, bool isSellerView);
bool slicesLatestCounter(const DisputeLineInfo& dispute, bool isSellerView);
int visibleCounterCount(const DisputeLineInfo& dispute, bool isSellerView, bool collapseCancelLineTrail);

// Trail numbers: no currency sign. 1200 -> "1,200", 12.5 -> "12.50", none -> "0".
QString counterQty(std::optional<double> qty);
// Four decimals for "lb" prices, else two.
QString counterMoney(std::optional<double> value, const std::optional<QString>& priceUnit = std::nullopt);

// Author label of a plain trail row.
QString counterLabel(const DisputeLineCounterEntry& entry, bool isSellerView);
// Author label of the repeated newest counter.
QString repeatedLabel(const DisputeLineCounterEntry& entry, bool isSellerView);
// Author of the newest delivery date, with its counter number.
QString newLineAuthorLabel(const DisputeLineInfo& dispute, bool isSellerView);

std::optional<QDateTime> parseDisputeDate(const std::optional<QString>& text);
// "Fri, March 7, 2025"; "-" when absent.
QString formatCounterDate(const std::optional<QDate>& date);
// "-" when empty, the long form when it parses, else the text unchanged.
QString formatDisputeDate(const std::optional<QString>& text);

enum class Tone { plain, green, amber, orange, red };
// Left edge of the buyer's description card.
Tone borderTone(const DisputeLineInfo& dispute, bool isSellerView);
// Colour of the newest row's quantity.
Tone statusTextTone(const QString& status);

enum class StatusIcon { check, redTriangle, orangeTriangle };
StatusIcon statusIconFor(const std::optional<QString>& status);

enum class CounterStatus { inSubmissionQueue, countered, rejected };
QString counterStatusText(CounterStatus status);

enum class BuyerNote { none, resolved, acceptedSupplierCounter, rejectReason, cancellationSent, ownFeeLedger, supplierFee };
BuyerNote buyerNote(const DisputeLineInfo& dispute, bool isSellerView, bool locked);
// The buyer's note over a settled line it accepted itself.
inline constexpr const char* kAcceptedSupplierCounterText = "You accepted the supplier's counter.";

enum class ActionArea { editor, none, seller, feeReply, ordinary };
ActionArea actionArea(const DisputeLineInfo& dispute, bool isSellerView, bool locked, bool counterMode);

enum class SellerArea { buyerCounteredFee, feePresented, cancelLineRequest, awaitingBuyer, ordinary };
SellerArea sellerArea(const DisputeLineInfo& dispute, const DisputeStagedReply& staged);

// The quantity is a positive multiple (within 1e-9) of a positive increment.
bool counterQtyValid(const QString& text, std::optional<double> increment);

struct CounterDraft {
    QString qtyText;
    QString unit;
    std::optional<QDate> date;
    bool qtyInvalid = false;
};
// True while the counter cannot be submitted.
bool disableSubmitCounter(const CounterDraft& draft, const DisputeLineInfo& dispute);
// "M/D/YY" without zero fill, for a delivery-date dispute with a date; none otherwise.
std::optional<QString> counterDateText(const DisputeLineInfo& dispute, const std::optional<QDate>& date);
// The quantity text as a number, none when it is not one.
std::optional<double> counterQtyNumber(const QString& text);

// A fee as its plain number text (no rounding, no grouping); "" when absent.
QString plainFeeText(std::optional<double> fee);

} // namespace dispute_rules
} // namespace ferrolyn
