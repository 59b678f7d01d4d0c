/*
 * Decides what a dispute line shows and allows, as functions without state of their own. Each
 * takes the dispute's data, often with the viewer's side, a staged reply or a draft, and returns a
 * label, a tone, a count or the area to display. Authors and statuses are compared as exact
 * upper-case strings. Many functions are chains of early returns in which the first match wins, so
 * the order of the tests is part of the rule.
 */
#include "ui/desktop/line_items/dispute/dispute_line_rules.h"

#include "core/utils/number_text.h"

#include <QLocale>

#include <cmath>

namespace ferrolyn::dispute_rules {

namespace dispute_line_rules_detail {

// A missing author belongs to neither side, so this is false for both viewers.
bool isOwnSide(const std::optional<QString>& author, bool isSellerView)
{
    return author && *author == (isSellerView ? QLatin1String("SELLER") : QLatin1String("BUYER"));
}

bool authorIs(const std::optional<QString>& author, const char* who)
{
    return author && *author == QLatin1String(who);
}

} // namespace dispute_line_rules_detail

using dispute_line_rules_detail::authorIs;
using dispute_line_rules_detail::isOwnSide;

// Adds a staged seller counter to the dispute as a pending entry, so that it can be shown with the
// others. Without a staged counter, or without earlier counters to build on, the dispute comes
// back unchanged.
DisputeLineInfo countersWithStaged(const DisputeLineInfo& dispute, const DisputeStagedReply& staged)
{
    const bool counterAction = staged.action == QStringLiteral("counter") || staged.action == QStringLiteral("edit_counter");
    if (!staged.isStaged || !counterAction || dispute.counters.empty())
        return dispute;
    std::vector<DisputeLineCounterEntry> list = dispute.counters;
    // Editing replaces the seller's latest counter, so numbering and fallback prices must come
    // from the entries before it. With three counters, "counter" gives index 3 and number "3";
    // "edit_counter" on the seller's own gives index 2 and number "2".
    if (staged.action == QStringLiteral("edit_counter") && authorIs(dispute.createdBy, "SELLER"))
        list.pop_back();
    if (list.empty())
        return dispute;
    const DisputeLineCounterEntry& last = list.back();
    DisputeLineCounterEntry entry;
    entry.index = static_cast<int>(list.size());
    entry.createdBy = QStringLiteral("SELLER");
    entry.counterNumber = QString::number(list.size());
    // Values missing from the staged reply are filled in: quantity and unit from the dispute's
    // latest, prices from the last remaining entry.
    entry.qty = staged.qty ? staged.qty : dispute.latestQty;
    entry.qtyUnit = staged.qtyUnit ? staged.qtyUnit : dispute.latestQtyUnit;
    entry.priceUnit = last.priceUnit;
    entry.pricePerUnit = staged.sellerPricePerUnit ? staged.sellerPricePerUnit : last.pricePerUnit;
    entry.lineTotal = staged.sellerLineTotal ? staged.sellerLineTotal : last.lineTotal;
    entry.counterStatus = QStringLiteral("PENDING");
    return dispute.copyWithStagedCounter(entry);
}

bool showRepeatedLastCounter(const DisputeLineInfo& dispute, bool isSellerView)
{
    return !isSellerView && !dispute.counters.empty() && authorIs(dispute.createdBy, "BUYER")
        && dispute.counterStatus != QLatin1String("ORIGINAL") && !dispute.isRestockingFeeProposal();
}

// Delivery-date disputes keep their full trail even when the latest counter is repeated.
bool slicesLatestCounter(const DisputeLineInfo& dispute, bool isSellerView)
{
    return !dispute.isDeliveryDateDispute() && showRepeatedLastCounter(dispute, isSellerView);
}

// The latest counter is taken off first and the cap of two applied afterwards. Four counters with
// the latest sliced give 3; a collapsed line cancellation then shows 2.
int visibleCounterCount(const DisputeLineInfo& dispute, bool isSellerView, bool collapseCancelLineTrail)
{
    int count = static_cast<int>(dispute.counters.size());
    if (slicesLatestCounter(dispute, isSellerView) && count > 0)
        --count;
    if (collapseCancelLineTrail && dispute.isCancelLineEvent())
        count = std::min(count, 2);
    return count;
}

// Drops only a zero fraction: "12.00" becomes "12", while "12.50" keeps both places.
QString counterQty(std::optional<double> qty)
{
    QString text = formatToTwoDecimalPlaces(qty);
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    return text;
}

QString counterMoney(std::optional<double> value, const std::optional<QString>& priceUnit)
{
    // Prices per pound, in any letter case, go through formatGrouped() with 4 in place of the
    // usual two decimals. A missing or non-finite value takes the ordinary path below.
    if (value && std::isfinite(*value) && priceUnit && priceUnit->compare(QLatin1String("lb"), Qt::CaseInsensitive) == 0)
        return formatGrouped(*value, 4);
    return formatToTwoDecimalPlaces(value);
}

QString counterLabel(const DisputeLineCounterEntry& entry, bool isSellerView)
{
    return entry.labelFor(isSellerView) + entry.labelSuffix();
}

// The viewer's own side is tested first, so a buyer's entry reads "Me" to the buyer and "Buyer" to
// the seller. A supplier's entry numbered 2 reads "Supplier (2)" to the buyer; an original entry
// has no number.
QString repeatedLabel(const DisputeLineCounterEntry& entry, bool isSellerView)
{
    QString label;
    if (isOwnSide(entry.createdBy, isSellerView))
        label = QStringLiteral("Me");
    else if (authorIs(entry.createdBy, "BUYER"))
        label = QStringLiteral("Buyer");
    else if (authorIs(entry.createdBy, "SELLER"))
        label = QStringLiteral("Supplier");
    else
        label = QStringLiteral("Neutral");
    if (entry.counterStatus != QStringLiteral("ORIGINAL"))
        label += QStringLiteral(" (") + entry.counterNumberOrIndex() + QStringLiteral(")");
    return label;
}

// Takes the author from the dispute but the number from its last counter. Unlike repeatedLabel()
// it does not fall back to the index: without a counter number the label stays bare.
QString newLineAuthorLabel(const DisputeLineInfo& dispute, bool isSellerView)
{
    QString label;
    if (!dispute.createdBy)
        label = QStringLiteral("Neutral");
    else if (isOwnSide(dispute.createdBy, isSellerView))
        label = QStringLiteral("Me");
    else if (authorIs(dispute.createdBy, "BUYER"))
        label = QStringLiteral("Buyer");
    else if (authorIs(dispute.createdBy, "SELLER"))
        label = QStringLiteral("Supplier");
    else
        label = QStringLiteral("Neutral");
    if (!dispute.counters.empty()) {
        const DisputeLineCounterEntry& last = dispute.counters.back();
        if (last.counterStatus != QStringLiteral("ORIGINAL") && last.counterNumber && !last.counterNumber->isEmpty())
            label += QStringLiteral(" (") + *last.counterNumber + QStringLiteral(")");
    }
    return label;
}

std::optional<QDateTime> parseDisputeDate(const std::optional<QString>& text)
{
    return parseOmDisputeDate(text);
}

// The locale is fixed to US English, so the weekday and month names do not change with the
// system's language.
QString formatCounterDate(const std::optional<QDate>& date)
{
    if (!date || !date->isValid())
        return QStringLiteral("-");
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(*date, QStringLiteral("ddd, MMMM d, yyyy"));
}

QString formatDisputeDate(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("-");
    // The moment is converted to local time before its day is taken, so a time near midnight in
    // another zone can show as the neighbouring day. Text that does not parse is shown as it came.
    if (auto parsed = parseDisputeDate(text))
        return formatCounterDate(parsed->toLocalTime().date());
    return *text;
}

Tone borderTone(const DisputeLineInfo& dispute, bool isSellerView)
{
    if (isSellerView)
        return Tone::plain;
    const QString& status = dispute.counterStatus;
    // Tested before the reject reason, so a dispute that was refused once and later resolved is
    // green. A reject reason in turn outranks a pending status.
    if (status == QLatin1String("RESOLVED"))
        return Tone::green;
    if (dispute.hasRejectReason() || status == QLatin1String("REJECTED"))
        return Tone::red;
    if (status == QLatin1String("PENDING") || status == QLatin1String("CANCELLED"))
        return Tone::amber;
    return Tone::plain;
}

Tone statusTextTone(const QString& status)
{
    if (status == QLatin1String("RESOLVED"))
        return Tone::green;
    if (status == QLatin1String("PENDING") || status == QLatin1String("CANCELLED"))
        return Tone::orange;
    if (status == QLatin1String("REJECTED"))
        return Tone::red;
    return Tone::plain;
}

StatusIcon statusIconFor(const std::optional<QString>& status)
{
    if (status == QStringLiteral("RESOLVED"))
        return StatusIcon::check;
    if (status == QStringLiteral("REJECTED"))
        return StatusIcon::redTriangle;
    // The fallback for everything else, a missing status included.
    return StatusIcon::orangeTriangle;
}

QString counterStatusText(CounterStatus status)
{
    switch (status) {
    case CounterStatus::inSubmissionQueue:
        return QStringLiteral("In submission queue");
    case CounterStatus::countered:
        return QStringLiteral("Countered");
    case CounterStatus::rejected:
        return QStringLiteral("Rejected");
    }
    return QString();
}

// Sellers and locked lines get no note. For the buyer a resolved status outranks a reject reason,
// which outranks a cancellation, then a fee proposal.
BuyerNote buyerNote(const DisputeLineInfo& dispute, bool isSellerView, bool locked)
{
    if (isSellerView || locked)
        return BuyerNote::none;
    if (dispute.counterStatus == QLatin1String("RESOLVED")) {
        // Settled by the buyer taking the supplier's counter as it stood (not
        // by the supplier granting the buyer's request, nor a revert).
        const auto& c = dispute.counters;
        // Holds when the last entry is the buyer's and repeats the supplier's entry before it in
        // quantity and unit. Supplier 50 "ft" then buyer 50 "FT" counts as accepted; buyer 40
        // gives the plain resolved note. The size test comes first because the second-last entry
        // is indexed, and two missing quantities compare as equal.
        const bool buyerTookIt = c.size() >= 2 && authorIs(c.back().createdBy, "BUYER")
            && authorIs(c[c.size() - 2].createdBy, "SELLER") && c.back().qty == c[c.size() - 2].qty
            && c.back().qtyUnit.value_or(QString()).toUpper() == c[c.size() - 2].qtyUnit.value_or(QString()).toUpper();
        return buyerTookIt ? BuyerNote::acceptedSupplierCounter : BuyerNote::resolved;
    }
    if (dispute.hasRejectReason())
        return BuyerNote::rejectReason;
    if (dispute.isCancelled())
        return BuyerNote::cancellationSent;
    if (dispute.isRestockingFeeProposal())
        return authorIs(dispute.createdBy, "BUYER") ? BuyerNote::ownFeeLedger : BuyerNote::supplierFee;
    return BuyerNote::none;
}

ActionArea actionArea(const DisputeLineInfo& dispute, bool isSellerView, bool locked, bool counterMode)
{
    // An open editor wins over everything, a locked line included.
    if (counterMode)
        return ActionArea::editor;
    if (dispute.counterStatus == QLatin1String("RESOLVED") || dispute.hasRejectReason() || locked)
        return ActionArea::none;
    // Precedes the cancellation and fee tests, so those apply to the buyer only; sellerArea()
    // makes the finer choice for the seller.
    if (isSellerView)
        return ActionArea::seller;
    if (dispute.isCancelled())
        return ActionArea::none;
    // A buyer who has already answered the fee has nothing left to do, while a fee from the
    // supplier calls for a reply.
    if (dispute.isRestockingFeeProposal())
        return authorIs(dispute.createdBy, "BUYER") ? ActionArea::none : ActionArea::feeReply;
    // A request still waiting for the supplier (a line cancellation too) can be
    // countered or withdrawn; Accept stays off for the buyer's own counter.
    return ActionArea::ordinary;
}

SellerArea sellerArea(const DisputeLineInfo& dispute, const DisputeStagedReply& staged)
{
    // Must precede the general fee test below, which would also match a fee the buyer countered.
    if (authorIs(dispute.createdBy, "BUYER") && dispute.isRestockingFeeProposal())
        return SellerArea::buyerCounteredFee;
    // A line cancellation accepted without charge is shown in the same area as one with a fee, so
    // the staged answer replaces the open request.
    const bool acceptedWithoutFee = dispute.isCancelLineEvent() && staged.isStaged
        && staged.action == QStringLiteral("accept") && !staged.restockingFee;
    if (dispute.isRestockingFeeProposal() || staged.restockingFee || acceptedWithoutFee)
        return SellerArea::feePresented;
    if (dispute.isCancelLineEvent())
        return SellerArea::cancelLineRequest;
    // A counter still in the queue has not reached the buyer: it reads as
    // queued, not as one the buyer has yet to answer.
    const bool queuedCounter = staged.isStaged
        && (staged.action == QStringLiteral("counter") || staged.action == QStringLiteral("edit_counter"));
    if (authorIs(dispute.createdBy, "SELLER") && !dispute.isRejected() && !queuedCounter)
        return SellerArea::awaitingBuyer;
    return SellerArea::ordinary;
}

// Parses in the C locale whatever the system's settings: "12.5" is read, "1,000" is not. Text such
// as "inf" or "nan" can convert successfully, hence the finite test. Zero and negative numbers
// pass; callers reject what they cannot use.
std::optional<double> counterQtyNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// True for a positive multiple of the increment. A missing or non-positive increment makes every
// quantity invalid.
bool counterQtyValid(const QString& text, std::optional<double> increment)
{
    const std::optional<double> q = counterQtyNumber(text);
    if (!q || *q <= 0 || !increment || *increment <= 0)
        return false;
    double r = std::fmod(*q, *increment);
    if (r < 0)
        r += *increment;
    // Rounding can leave the remainder just under a whole increment, so both ends are checked. For
    // 0.3 with increment 0.1, fmod gives about 0.1 and the difference is tiny, so it is valid;
    // 0.25 leaves about 0.05 and is not.
    return r < 1e-9 || *increment - r < 1e-9;
}

// True means the counter cannot be sent. The draft needs a usable non-zero quantity, a unit and no
// invalid mark, and it must differ from the latest offer.
bool disableSubmitCounter(const CounterDraft& draft, const DisputeLineInfo& dispute)
{
    const std::optional<double> q = counterQtyNumber(draft.qtyText);
    if (!q)
        return true;
    if (*q == 0 || draft.unit.isEmpty() || draft.qtyInvalid)
        return true;
    const bool sameQty = dispute.latestQty && *dispute.latestQty == *q;
    if (!dispute.isDeliveryDateDispute())
        return sameQty;
    if (!draft.date)
        return true;
    const std::optional<QDateTime> latest = parseDisputeDate(dispute.latestDeliveryDate);
    // A delivery-date counter is blocked only if both quantity and day are unchanged: latest 10
    // and draft 10 on another day can be sent. A latest date that does not parse never blocks.
    return sameQty && latest && latest->date() == *draft.date;
}

std::optional<QString> counterDateText(const DisputeLineInfo& dispute, const std::optional<QDate>& date)
{
    if (!dispute.isDeliveryDateDispute() || !date || !date->isValid())
        return std::nullopt;
    // Month and day are not zero-padded, and the year is reduced modulo 100, so 2031 becomes 31.
    return QStringLiteral("%1/%2/%3").arg(date->month()).arg(date->day()).arg(date->year() % 100);
}

// No fee gives an empty text, which keeps it apart from a fee of zero.
QString plainFeeText(std::optional<double> fee)
{
    return fee ? numberText(*fee) : QString();
}

} // namespace ferrolyn::dispute_rules
