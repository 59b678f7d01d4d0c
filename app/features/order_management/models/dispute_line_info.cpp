/*
 * Builds one DisputeLineInfo per PO line from the cart items' JSON and answers what the tiles ask
 * of it. The mapLineDisputes overload that takes a product mapping wraps it in a lookup and passes
 * it to the other overload, which does the work: original values come from the first counter,
 * current ones from the last, and the object entries in the list become the counters. The small
 * readers at the top turn missing or unreadable numbers into none, so one bad value does not drop
 * a line unless it is the PO line number. The date and amount helpers at the end stand apart from
 * the mapping.
 */
#include "features/order_management/models/dispute_line_info.h"

#include "core/utils/number_text.h"
#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QRegularExpression>

#include <cmath>

namespace ferrolyn {

namespace dispute_line_info_detail {

// A number read from the value's text; none when absent or unreadable.
std::optional<double> counterNumber(const Json& counter, const char* key)
{
    auto it = counter.find(key);
    if (it == counter.end() || it->is_null())
        return std::nullopt;
    bool ok = false;
    const double v = po_read::shortestText(*it).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// An integer from a number (cut) or an integer text.
std::optional<qint64> lineInteger(const Json& value)
{
    // Integers are taken first and directly, because a detour through double would lose exactness
    // above 2^53.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    // A number 7.9 is cut to 7 above, but the text "7.9" is not an integer text and gives none.
    if (value.is_string()) {
        bool ok = false;
        const qint64 v = fromStd(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

// Treats a null value like a missing key. The pointer leads into `object`, so it must not outlive
// it.
const Json* field(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace dispute_line_info_detail

QString DisputeLineCounterEntry::counterNumberOrIndex() const
{
    if (counterNumber && !counterNumber->trimmed().isEmpty())
        return *counterNumber;
    return QString::number(index);
}

QString DisputeLineCounterEntry::labelFor(bool isSeller) const
{
    // The author is compared exactly, so a seller sees "Buyer" for anything but "SELLER", and a
    // buyer sees "Supplier" for anything but "BUYER".
    if (index == 0 || !createdBy)
        return QStringLiteral("Original");
    if (isSeller)
        return *createdBy == QLatin1String("SELLER") ? QStringLiteral("Me") : QStringLiteral("Buyer");
    return *createdBy == QLatin1String("BUYER") ? QStringLiteral("Me") : QStringLiteral("Supplier");
}

QString DisputeLineCounterEntry::labelSuffix() const
{
    // An entry at index 2 with a blank or missing counter number gets " (2)".
    if (index == 0)
        return QString();
    return QStringLiteral(" (") + counterNumberOrIndex() + QStringLiteral(")");
}

QStringList DisputeLineInfo::quantityUnitOptions() const
{
    if (product && product->is_object())
        if (const Json* v = dispute_line_info_detail::field(*product, "QUM_Dropdown_Options"))
            if (auto options = splitDropdownOptions(*v))
                return *options;
    return {QStringLiteral("PC"), QStringLiteral("LB"), QStringLiteral("FT")};
}

std::optional<double> DisputeLineInfo::orderIncrementFor(const QString& unit) const
{
    if (!product || !product->is_object())
        return std::nullopt;
    return productOrderIncrement(*product, unit);
}

DisputeLineInfo DisputeLineInfo::copyWithStagedCounter(const DisputeLineCounterEntry& entry) const
{
    DisputeLineInfo copy = *this;
    // Staging replaces the entry at that index and drops those after it: with three counters, an
    // entry of index 1 leaves the first counter plus the new one. An index of 3, or a negative
    // one, cuts nothing and the entry is appended.
    if (entry.index >= 0 && entry.index < static_cast<int>(copy.counters.size()))
        copy.counters.resize(static_cast<std::size_t>(entry.index));
    copy.counters.push_back(entry);
    if (entry.counterStatus)
        copy.counterStatus = *entry.counterStatus;
    // The author is taken over even when absent, whereas status, quantity and unit keep their old
    // values when the entry has none. Fees and dates are left as they were.
    copy.createdBy = entry.createdBy;
    if (entry.qty)
        copy.latestQty = entry.qty;
    if (entry.qtyUnit)
        copy.latestQtyUnit = entry.qtyUnit;
    return copy;
}

bool DisputeLineInfo::operator==(const DisputeLineInfo& o) const
{
    // The same pointer, or null on both sides, settles it without a deep comparison; otherwise
    // both must exist and have equal contents.
    const bool sameProduct = product == o.product || (product && o.product && *product == *o.product);
    return sameProduct && counters == o.counters && counterId == o.counterId && counterStatus == o.counterStatus
        && createdBy == o.createdBy && restockingFee == o.restockingFee
        && previousRestockingFee == o.previousRestockingFee && rejectReason == o.rejectReason
        && originalQty == o.originalQty && originalQtyUnit == o.originalQtyUnit
        && originalDeliveryDate == o.originalDeliveryDate && lineDeliveryDate == o.lineDeliveryDate
        && latestQty == o.latestQty && latestQtyUnit == o.latestQtyUnit
        && latestDeliveryDate == o.latestDeliveryDate && priceUnit == o.priceUnit && productId == o.productId
        && event == o.event && originalLineTotal == o.originalLineTotal
        && isBundleFeeApplied == o.isBundleFeeApplied && domesticOnly == o.domesticOnly;
}

QMap<int, DisputeLineInfo> mapLineDisputes(const Json& cartItems, const Json& productMapping, bool isSeller)
{
    // The lambda refers to `productMapping` and is used only during this call. Each row is copied
    // into its own shared object, so the resulting infos do not depend on the mapping's lifetime.
    const OmProductLookup lookup = [&productMapping](const QString& id) -> std::shared_ptr<const Json> {
        if (!productMapping.is_object())
            return nullptr;
        auto it = productMapping.find(toStd(id));
        if (it == productMapping.end() || !it->is_object())
            return nullptr;
        return std::make_shared<const Json>(*it);
    };
    return mapLineDisputes(cartItems, lookup, isSeller);
}

QMap<int, DisputeLineInfo> mapLineDisputes(const Json& cartItems, const OmProductLookup& products, bool isSeller)
{
    using namespace dispute_line_info_detail;
    QMap<int, DisputeLineInfo> out;
    if (!cartItems.is_array())
        return out;
    for (const Json& item : cartItems) {
        if (!item.is_object())
            continue;
        // Any non-empty text here counts as canceled; an empty one does not, and the line is kept.
        if (const Json* cancel = field(item, "line_cancel_date"))
            if (!po_read::shortestText(*cancel).isEmpty())
                continue;
        const Json* list = field(item, "line_dispute_counter");
        // The first and last counters must be objects because the original and current values are
        // read from them. Entries between them may be something else and are skipped in the loop
        // below.
        if (!list || !list->is_array() || list->empty() || !list->front().is_object() || !list->back().is_object())
            continue;
        const Json& first = list->front();
        const Json& last = list->back();

        const Json* poLineValue = field(item, "po_line");
        // The first counter is asked only when the item has no "po_line" at all. A value that is
        // present but unreadable does not fall back, and the line is left out.
        if (!poLineValue)
            poLineValue = field(first, "po_line");
        const std::optional<qint64> poLine = poLineValue ? lineInteger(*poLineValue) : std::nullopt;
        if (!poLine)
            continue;

        DisputeLineInfo info;
        const Json* productValue = field(item, "product_id");
        if (!productValue)
            productValue = field(first, "product_id");
        if (productValue) {
            // The id is stored only if it reads as an integer, but the lookup goes by its text, so
            // a product can be found even when `productId` is none. Calling an empty std::function
            // would throw, hence the check.
            info.productId = lineInteger(*productValue);
            if (products)
                info.product = products(po_read::shortestText(*productValue));
        }

        // Buyer and seller amounts sit under different keys. The choice made here applies to every
        // counter and also to the original line total.
        const char* priceKey = isSeller ? "seller_price_per_unit" : "buyer_price_per_unit";
        const char* totalKey = isSeller ? "seller_line_total" : "buyer_line_total";
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& c = (*list)[i];
            if (!c.is_object())
                continue;
            DisputeLineCounterEntry e;
            // The index is the position in the backend list, not in `counters`: if the middle one
            // of three entries is skipped, the remaining two have indexes 0 and 2.
            e.index = static_cast<int>(i);
            e.createdBy = po_read::optText(c, "created_by");
            e.counterNumber = po_read::optTextForm(c, "counter_number");
            e.qty = counterNumber(c, "qty");
            e.qtyUnit = po_read::optText(c, "qty_unit");
            e.priceUnit = po_read::optText(c, "price_unit");
            e.pricePerUnit = counterNumber(c, priceKey);
            e.lineTotal = counterNumber(c, totalKey);
            e.counterStatus = po_read::optText(c, "counter_status");
            info.counters.push_back(std::move(e));
        }

        info.counterId = po_read::text(last, "counter_id");
        info.counterStatus = po_read::text(last, "counter_status", QStringLiteral("PENDING"));
        info.createdBy = po_read::optText(last, "created_by");
        info.restockingFee = counterNumber(last, "restocking_fee");
        // With fees 5 and then 8 in the last two counters, the current fee is 8 and the previous
        // one 5. A single counter has no previous fee.
        if (list->size() > 1 && (*list)[list->size() - 2].is_object())
            info.previousRestockingFee = counterNumber((*list)[list->size() - 2], "restocking_fee");
        info.rejectReason = po_read::optText(last, "reject_reason");
        info.originalQty = counterNumber(first, "qty");
        info.originalQtyUnit = po_read::optText(first, "qty_unit");
        info.originalDeliveryDate = po_read::optText(first, "delivery_date");
        info.lineDeliveryDate = po_read::optText(item, "line_delivery_date");
        info.latestQty = counterNumber(last, "qty");
        info.latestQtyUnit = po_read::optText(last, "qty_unit");
        info.latestDeliveryDate = po_read::optText(last, "delivery_date");
        info.priceUnit = po_read::optText(item, "price_unit");
        if (!info.priceUnit)
            info.priceUnit = po_read::optText(first, "price_unit");
        info.event = po_read::optText(last, "event");
        info.originalLineTotal = counterNumber(first, totalKey);
        // An absent bundle flag stays none, unlike the domestic flag below, which becomes false.
        if (const Json* bundle = field(first, "is_bundle_fee_applied"))
            info.isBundleFeeApplied = isTruthyFlag(*bundle);
        const Json* domestic = field(item, "domestic_material_only");
        if (!domestic)
            domestic = field(first, "domestic_material_only");
        info.domesticOnly = domestic && isTruthyFlag(*domestic);
        // If two items give the same PO line, the later one replaces the earlier.
        out.insert(static_cast<int>(*poLine), std::move(info));
    }
    return out;
}

std::optional<QDateTime> tryParseDisputeDate(const QString& text)
{
    if (auto iso = parseIsoDateTime(text))
        return iso;
    // The pattern is anchored only at the start, so trailing text is ignored: "3/7/24 10:00" gives
    // March 7, 2024 at midnight.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2,4})"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (year <= 99)
        year += 2000;
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    // The pattern checks only digits; this check turns away dates such as 2/30/24.
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

std::optional<QDateTime> parseOmDisputeDate(const std::optional<QString>& value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return tryParseDisputeDate(*value);
}

QString formatOmCancelDate(const QString& text)
{
    // The month has no leading zero but the day does: "2024-03-07" becomes "3/07/24".
    if (const auto date = tryParseDisputeDate(text))
        return date->date().toString(QStringLiteral("M/dd/yy"));
    return text;
}

QString formatToTwoDecimalPlaces(std::optional<double> value)
{
    const double v = value && std::isfinite(*value) ? *value : 0.0;
    // Negative zero also equals 0, so it is shown without a sign.
    if (v == 0)
        return QStringLiteral("0.00");
    return formatGrouped(v, 2);
}

} // namespace ferrolyn
