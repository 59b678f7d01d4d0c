/*
 * Turns a JSON list of counters into a dispute trail and derives the shown texts and fees from it.
 * mapHeaderDispute walks the list oldest first and words each value through the formatter it is
 * given, so one loop serves dates, addresses and fees. The entries hold display text only;
 * latestFee and restockingFeeLedger parse that text back into numbers. withStagedCounter extends a
 * copy of such entries with one more value.
 */
#include "features/order_management/models/order_header_dispute.h"

#include "core/utils/number_text.h"
#include "features/order_management/models/dispute_line_info.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QLocale>

#include <cmath>

namespace ferrolyn {

namespace order_header_dispute_detail {

std::optional<double> parsedValue(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString trimmedPart(const Json& counter, const char* key)
{
    return po_read::textForm(counter, key).trimmed();
}

} // namespace order_header_dispute_detail

// The author is already worded for the side the trail was mapped for, so "Me" is the seller in a
// seller's trail and the buyer in a buyer's.
std::optional<QString> OrderHeaderDispute::latestAuthor() const
{
    if (entries.empty())
        return std::nullopt;
    return entries.back().author;
}

// A trail without a status equals neither text and so is not actionable.
bool OrderHeaderDispute::isActionable() const
{
    return counterStatus == QStringLiteral("PENDING") || counterStatus == QStringLiteral("COUNTERED");
}

std::optional<double> OrderHeaderDispute::latestFee() const
{
    if (entries.empty())
        return std::nullopt;
    return order_header_dispute_detail::parsedValue(entries.back().value);
}

QString orderDisputeFilterLabel(OrderDisputeFilter filter)
{
    switch (filter) {
    case OrderDisputeFilter::allLines:
        return QStringLiteral("All Lines");
    case OrderDisputeFilter::acceptedBySupplier:
        return QStringLiteral("Accepted by Supplier");
    case OrderDisputeFilter::counteredBySupplier:
        return QStringLiteral("Countered by Supplier (requires your review)");
    case OrderDisputeFilter::rejectedBySupplier:
        return QStringLiteral("Rejected by Supplier");
    }
    // Reached only by a value outside the enumerators. With no default case, the compiler can warn
    // when a new enumerator is left out of the switch.
    return QString();
}

QString orderDisputeFilterName(OrderDisputeFilter filter)
{
    switch (filter) {
    case OrderDisputeFilter::allLines:
        return QStringLiteral("OrderDisputeFilter.allLines");
    case OrderDisputeFilter::acceptedBySupplier:
        return QStringLiteral("OrderDisputeFilter.acceptedBySupplier");
    case OrderDisputeFilter::counteredBySupplier:
        return QStringLiteral("OrderDisputeFilter.counteredBySupplier");
    case OrderDisputeFilter::rejectedBySupplier:
        return QStringLiteral("OrderDisputeFilter.rejectedBySupplier");
    }
    return QString();
}

// The caller's formatter must fit the kind of trail, as it alone decides which keys of a counter
// become the entry's value.
std::optional<OrderHeaderDispute> mapHeaderDispute(const Json& counters, const DisputeValueFormatter& formatValue,
                                                   bool isSeller)
{
    if (!counters.is_array() || counters.empty())
        return std::nullopt;
    OrderHeaderDispute out;
    const std::size_t last = counters.size() - 1;
    for (std::size_t i = 0; i < counters.size(); ++i) {
        const Json& c = counters[i];
        if (!c.is_object())
            continue;
        // Compared with the last position in the list, not the last object. If the list ends in
        // something that is no object, no entry is marked latest and the fields of the latest
        // counter stay unset.
        const bool latest = i == last;
        const std::optional<QString> createdBy = po_read::optText(c, "created_by");
        QString author;
        // A counter without "created_by" shows "Originally". Otherwise just the viewer's own code
        // gives "Me"; any other text counts as the opposite side.
        if (!createdBy)
            author = QStringLiteral("Originally");
        else if (isSeller)
            author = *createdBy == QLatin1String("SELLER") ? QStringLiteral("Me") : QStringLiteral("Buyer");
        else
            author = *createdBy == QLatin1String("BUYER") ? QStringLiteral("Me") : QStringLiteral("Supplier");
        const std::optional<QString> status = po_read::optText(c, "counter_status");
        out.entries.push_back(DisputeCounterEntry{author, formatValue(c), latest, status});
        // Set by the first object in the list, so skipped elements before it do not matter.
        if (!out.originalCounter)
            out.originalCounter = c;
        if (latest) {
            out.counterId = po_read::optTextForm(c, "counter_id");
            out.counterStatus = status;
            out.createdBy = createdBy;
            out.latestCounter = c;
        }
    }
    if (out.entries.empty())
        return std::nullopt;
    return out;
}

QString formatOmDeliverByTrailDate(const QDateTime& date)
{
    // The fixed US English locale keeps day and month names the same whatever the system's
    // language is.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date.date(), QStringLiteral("ddd, MMM dd, yyyy"));
}

QString formatOmDeliverByValue(const Json& counter)
{
    const QString text = po_read::textForm(counter, "delivery_date");
    if (text.isEmpty())
        return QStringLiteral("-");
    if (auto date = tryParseDisputeDate(text))
        return formatOmDeliverByTrailDate(*date);
    return text;
}

QString formatOmDeliverToValue(const Json& counter)
{
    using order_header_dispute_detail::trimmedPart;
    const QString line1 = trimmedPart(counter, "line1");
    const QString line2 = trimmedPart(counter, "line2");
    const QString city = trimmedPart(counter, "city");
    const QString state = trimmedPart(counter, "state_code");
    const QString zip = trimmedPart(counter, "zip");
    auto join = [](const QStringList& parts, const QString& sep) {
        QStringList present;
        for (const QString& p : parts)
            if (!p.isEmpty())
                present << p;
        return present.join(sep);
    };
    // Joining in stages keeps the separators right when parts are missing: city "Austin", state
    // "TX" and no zip give "TX", then "Austin, TX".
    const QString stateZip = join({state, zip}, QStringLiteral(" "));
    const QString cityLine = join({city, stateZip}, QStringLiteral(", "));
    const QString all = join({line1, line2, cityLine}, QStringLiteral(", "));
    return all.isEmpty() ? QStringLiteral("-") : all;
}

QString formatOmCancelOrderValue(const Json& counter)
{
    const QString fee = po_read::textForm(counter, "restocking_fee");
    return fee.isEmpty() ? QStringLiteral("-") : fee;
}

// Lists the fees from the first positive one onwards. Values "0", "50", "75" give "Original " with
// 50 and the third entry's author + "(1)" with 75.
std::vector<RestockingFeeLedgerRow> restockingFeeLedger(const std::optional<OrderHeaderDispute>& dispute)
{
    using order_header_dispute_detail::parsedValue;
    std::vector<RestockingFeeLedgerRow> rows;
    if (!dispute || dispute->entries.empty())
        return rows;
    const auto lastValue = parsedValue(dispute->entries.back().value);
    // The last value decides whether there is a ledger at all: a trail that ends at zero or at
    // unreadable text has no rows, whatever fees came before.
    if (!lastValue || *lastValue == 0)
        return rows;
    // Starting at the size means that without a positive fee the loop below adds nothing.
    std::size_t first = dispute->entries.size();
    for (std::size_t i = 0; i < dispute->entries.size(); ++i) {
        const auto v = parsedValue(dispute->entries[i].value);
        if (v && *v > 0) {
            first = i;
            break;
        }
    }
    for (std::size_t i = first; i < dispute->entries.size(); ++i) {
        const auto& entry = dispute->entries[i];
        const std::size_t k = i - first;
        rows.push_back(RestockingFeeLedgerRow{
            formatToTwoDecimalPlaces(parsedValue(entry.value)),
            k == 0 ? QStringLiteral("Original ") : entry.author + QStringLiteral("(%1)").arg(k)});
    }
    return rows;
}

std::vector<DisputeCounterEntry> withStagedCounter(const std::vector<DisputeCounterEntry>& entries,
                                                   const std::optional<QString>& stagedValue)
{
    if (!stagedValue)
        return entries;
    std::vector<DisputeCounterEntry> out;
    out.reserve(entries.size() + 1);
    // Iterates by value on purpose: clearing the flag must not touch the caller's entries, and
    // just the staged entry may be the latest.
    for (DisputeCounterEntry e : entries) {
        e.isLatest = false;
        out.push_back(std::move(e));
    }
    out.push_back(DisputeCounterEntry{QStringLiteral("Me"), *stagedValue, true, std::nullopt});
    return out;
}

} // namespace ferrolyn
