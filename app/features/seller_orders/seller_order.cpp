/*
 * Converts seller orders between JSON and typed values, and derives the sort keys and display
 * texts made from them. Reading goes through small helpers that share one rule, a missing or null
 * member gives a default, but differ in what they do with a wrong kind: some throw, others fall
 * back. Dates pass from a quick fixed-position reader to slower patterns and then a year check,
 * and come out in UTC. The sort helpers and availability functions build on the same basis date,
 * and the formatters at the end choose the time zone each text needs.
 */
#include "features/seller_orders/seller_order.h"

#include "core/utils/central_time.h"
#include "core/utils/number_text.h"

#include <QRegularExpression>
#include <QSet>


#include <cmath>
#include <limits>
#include <string_view>

namespace ferrolyn {

namespace seller_order_detail {

// Being noreturn, it lets a caller check the kind and then read the value with no return between.
// The message reads like: seller order: "zip" is not text.
[[noreturn]] void wrongKind(const char* key, const char* expected)
{
    throw SellerOrderFormatError(std::string("seller order: \"") + key + "\" is not " + expected);
}

// A member of an object (the callers check that it is one): the names' lengths are compared
// before their characters, as most members differ in length from the one looked for.
const Json* member(const Json& map, const char* key)
{
    const std::string_view wanted(key);
    // The pointer returned from here points into the given map, so it is valid only while that map
    // lives unchanged.
    for (const auto& [name, value] : map.get_ref<const Json::object_t&>()) {
        if (name.size() == wanted.size() && std::string_view(name) == wanted)
            return &value;
    }
    return nullptr;
}

// Missing and null give the fallback, which no caller here sets, so they read as an empty text. A
// number or boolean throws instead of being turned into text.
QString textOr(const Json& map, const char* key, const QString& fallback = QString())
{
    const Json* v = member(map, key);
    if (!v || v->is_null())
        return fallback;
    if (!v->is_string())
        wrongKind(key, "text");
    return fromStd(v->get_ref<const std::string&>());
}

// Keeps absent apart from empty: null gives nullopt, while "" gives an empty text.
std::optional<QString> optionalText(const Json& map, const char* key)
{
    const Json* v = member(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        wrongKind(key, "text");
    return fromStd(v->get_ref<const std::string&>());
}

double numberFrom(const Json& map, const char* key)
{
    const Json* v = member(map, key);
    if (!v || v->is_null())
        return 0;
    if (v->is_number())
        return v->get<double>();
    bool ok = false;
    const double parsed = jsonToText(*v).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

// Takes numbers only; the text "7" throws here, unlike in numberFrom. A fraction is cut toward
// zero, so 7.9 gives 7 and -7.9 gives -7.
std::optional<qint64> integerFrom(const Json& map, const char* key)
{
    const Json* v = member(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        wrongKind(key, "a number");
    if (v->is_number_integer())
        return v->get<qint64>();
    const double d = std::trunc(v->get<double>());
    // Beyond the range (or not finite) is no id: 0, as the cast would be undefined.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return 0;
    return static_cast<qint64>(d);
}

// A line number beyond the range of int is no line number: 0, not a wrapped
// value that would name another line.
int lineNumberFrom(const Json& map, const char* key)
{
    // The comparison is made in 64 bits before narrowing: 3000000000 gives 0, and so does a
    // missing number.
    const qint64 n = integerFrom(map, key).value_or(0);
    return n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max() ? 0 : static_cast<int>(n);
}

// Strict: 1 and 0 throw here. The line flag that may come as a number is read separately in
// SellerOrderLine::fromJson.
bool boolFrom(const Json& map, const char* key)
{
    const Json* v = member(map, key);
    if (!v || v->is_null())
        return false;
    if (!v->is_boolean())
        wrongKind(key, "a bool");
    return v->get<bool>();
}

// A text in no known form gives nullopt, not an exception, so one odd date doesn't reject the
// order.
std::optional<QDateTime> timeFrom(const Json& map, const char* key)
{
    const Json* v = member(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    return sellerOrderTimeFrom(jsonToText(*v));
}

// Stands in for the two dates an order must have when the reply gives none that can be read. It is
// midnight in the local zone, so its written UTC form depends on the machine: at UTC-6 it is 06:00
// on that day.
QDateTime epochLocal()
{
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

// Writes UTC with milliseconds, such as 2025-03-04T15:20:11.000Z, a form that sellerOrderTimeFrom
// reads back to the same moment.
Json timeJson(const std::optional<QDateTime>& time)
{
    if (!time)
        return Json();
    return toStd(time->toUTC().toString(Qt::ISODateWithMs));
}

Json optionalJson(const std::optional<QString>& text)
{
    return text ? Json(toStd(*text)) : Json();
}

// Opposite directions share a basis, as the direction is applied only in compareSellerKeys. There
// is no default branch, so a compiler that checks enum switches can point out a new sort here.
SellerSortBasis sellerSortBasis(SellerOrderSort sort)
{
    switch (sort) {
    case SellerOrderSort::newestFirst:
    case SellerOrderSort::oldestFirst:
        return SellerSortBasis::date;
    case SellerOrderSort::aToZ:
    case SellerOrderSort::zToA:
        return SellerSortBasis::title;
    case SellerOrderSort::highestFirst:
    case SellerOrderSort::lowestFirst:
        return SellerSortBasis::value;
    }
    return SellerSortBasis::date;
}

// Negative puts a first, positive puts b first, and 0 means a tie under this sort. Descending
// sorts swap the arguments instead of negating, so a tie stays 0 both ways. For values 5 and 9,
// highestFirst compares 9 with 5, gives 1 and puts 9 ahead. Titles compare case-sensitively, and
// only the sign of their result has a meaning.
int compareSellerKeys(const SellerSortKey& a, const SellerSortKey& b, SellerOrderSort sort)
{
    auto cmp = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (sort) {
    case SellerOrderSort::newestFirst:
        return cmp(b.date, a.date);
    case SellerOrderSort::oldestFirst:
        return cmp(a.date, b.date);
    case SellerOrderSort::aToZ:
        return a.title.compare(b.title);
    case SellerOrderSort::zToA:
        return b.title.compare(a.title);
    case SellerOrderSort::highestFirst:
        return cmp(b.value, a.value);
    case SellerOrderSort::lowestFirst:
        return cmp(a.value, b.value);
    }
    return 0;
}

// Two or four ASCII digits at `at`; false when any is missing.
bool sellerTimeDigits(const QString& text, qsizetype at, qsizetype count, int& out)
{
    // Checked before any character is read, so a text that ends early gives false.
    if (at + count > text.size())
        return false;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + int(c - u'0');
    }
    // Set only after every digit has passed; on failure the caller's variable keeps its value.
    out = value;
    return true;
}

// The backend's usual forms without the general patterns: "2025-03-04T15:20:11", an optional
// fraction, and no zone, "Z" or "+hh:mm" / "-hh:mm". False when the text is of another form (or a
// zoned one the general reading must judge); `result` is then untouched.
bool quickSellerOrderTime(const QString& text, std::optional<QDateTime>& result)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // 19 is the length of "2025-03-04T15:20:11". The size test must stay first, because the checks
    // after it index the text directly.
    if (text.size() < 19 || !sellerTimeDigits(text, 0, 4, year) || text[4] != u'-' ||
        !sellerTimeDigits(text, 5, 2, month) || text[7] != u'-' || !sellerTimeDigits(text, 8, 2, day) ||
        (text[10] != u'T' && text[10] != u' ') || !sellerTimeDigits(text, 11, 2, hour) || text[13] != u':' ||
        !sellerTimeDigits(text, 14, 2, minute) || text[16] != u':' || !sellerTimeDigits(text, 17, 2, second))
        return false;
    qsizetype at = 19;
    int millis = 0;
    int fractionDigits = 0;
    if (at < text.size() && text[at] == u'.') {
        ++at;
        // Digits past the third are counted but not added, so ".123987" gives 123 and a long
        // fraction can't overflow the number.
        while (at < text.size() && text[at].unicode() >= u'0' && text[at].unicode() <= u'9') {
            if (fractionDigits < 3)
                millis = millis * 10 + int(text[at].unicode() - u'0');
            ++fractionDigits;
            ++at;
        }
        if (fractionDigits == 0)
            return false;
        // Short fractions are scaled up: ".5" becomes 500 and ".12" becomes 120. With no fraction
        // the value stays 0.
        for (int d = fractionDigits; d < 3; ++d)
            millis *= 10;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    if (at == text.size()) {
        // No zone: UTC, the fraction cut to milliseconds.
        const QDateTime utc(date, time, Qt::UTC);
        // Returns true even when the date doesn't exist, such as 30 February. The form was
        // recognized, so the empty result is the final answer and the patterns aren't tried.
        result = utc.isValid() ? std::optional<QDateTime>(utc) : std::nullopt;
        return true;
    }
    // Zoned texts with a space, more than three fraction digits or anything unusual go the general way.
    if (text[10] != u'T' || fractionDigits > 3 || !date.isValid() || !time.isValid())
        return false;
    qint64 offset = 0;
    // Reading text[at] is in range, since the end of the text was handled above.
    if (text[at] == u'Z' && at + 1 == text.size()) {
        offset = 0;
    } else if ((text[at] == u'+' || text[at] == u'-') && at + 6 == text.size() && text[at + 3] == u':') {
        // The sign and "hh:mm" are exactly six characters, so anything after the offset sends the
        // text to the general reading.
        int hours = 0, minutes = 0;
        if (!sellerTimeDigits(text, at + 1, 2, hours) || !sellerTimeDigits(text, at + 4, 2, minutes) || hours > 14 ||
            minutes > 59)
            return false;
        offset = (qint64(hours) * 3600 + qint64(minutes) * 60) * (text[at] == u'-' ? -1 : 1);
    } else {
        return false;
    }
    // The offset is how far local time is ahead of UTC, hence the minus. For 15:20:11-06:00 it is
    // -21600 seconds, so six hours are added and the result is 21:20:11 UTC.
    result = QDateTime(date, time, Qt::UTC).addSecs(-offset);
    return true;
}

// Pads to two places: 4 gives "04". Longer numbers aren't cut, so a year must be reduced with %
// 100 first.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Half away from zero to whole cents, "," grouped, with `prefix` after the sign.
QString moneyWithPrefix(double value, const QString& prefix)
{
    // The sign is taken off before formatting so that it can stand ahead of the prefix: -1234.5
    // with "$" gives "-$1,234.50", not "$-1,234.50".
    const bool negative = value < 0;
    const QString digits = formatGrouped(std::fabs(value), 2);
    if (negative && digits == QLatin1String("0.00"))
        return QStringLiteral("-") + prefix + digits;
    return (negative ? QStringLiteral("-") : QString()) + prefix + digits;
}

} // namespace seller_order_detail


// Text members of a wrong kind throw, while amounts fall back to 0. An exception here also ends
// the reading of the order that holds the line.
SellerOrderLine SellerOrderLine::fromJson(const Json& map)
{
    // Must come first: member() asks for an object, and any other kind would raise the JSON
    // library's own error instead of SellerOrderFormatError.
    if (!map.is_object())
        throw SellerOrderFormatError("seller order line: not an object");
    SellerOrderLine line;
    line.id = seller_order_detail::textOr(map, "id");
    line.poLine = seller_order_detail::lineNumberFrom(map, "po_line");
    line.description = seller_order_detail::textOr(map, "description");
    // Takes true or false as well as a number, where any non-zero value means true. A missing
    // member or another kind leaves the field at its initial value.
    if (const Json* v = seller_order_detail::member(map, "domestic_material_only")) {
        if (v->is_boolean())
            line.domesticMaterialOnly = v->get<bool>();
        else if (v->is_number())
            line.domesticMaterialOnly = v->get<double>() != 0;
    }
    line.qty = seller_order_detail::numberFrom(map, "qty");
    line.qtyUnit = seller_order_detail::textOr(map, "qty_unit");
    line.priceUnit = seller_order_detail::textOr(map, "price_unit");
    line.sellerPricePerUnit = seller_order_detail::numberFrom(map, "seller_price_per_unit");
    line.sellerLineTotal = seller_order_detail::numberFrom(map, "seller_line_total");
    line.sellerSalesTax = seller_order_detail::numberFrom(map, "seller_sales_tax");
    line.totalWeight = seller_order_detail::numberFrom(map, "total_weight");
    line.shape = seller_order_detail::optionalText(map, "shape");
    line.productId = seller_order_detail::integerFrom(map, "product_id");
    line.productTag = seller_order_detail::optionalText(map, "product_tag");
    line.buyerPoNumber = seller_order_detail::textOr(map, "buyer_po_number");
    line.createdDate = seller_order_detail::timeFrom(map, "created_date");
    return line;
}

// Uses the keys that fromJson reads. Absent optional values are written as null, which fromJson
// takes as absent again.
Json SellerOrderLine::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["po_line"] = poLine;
    j["description"] = toStd(description);
    j["domestic_material_only"] = domesticMaterialOnly;
    j["qty"] = qty;
    j["qty_unit"] = toStd(qtyUnit);
    j["price_unit"] = toStd(priceUnit);
    j["seller_price_per_unit"] = sellerPricePerUnit;
    j["seller_line_total"] = sellerLineTotal;
    j["seller_sales_tax"] = sellerSalesTax;
    j["total_weight"] = totalWeight;
    j["shape"] = seller_order_detail::optionalJson(shape);
    j["product_id"] = productId ? Json(*productId) : Json();
    j["product_tag"] = seller_order_detail::optionalJson(productTag);
    j["buyer_po_number"] = toStd(buyerPoNumber);
    j["created_date"] = seller_order_detail::timeJson(createdDate);
    return j;
}

// Reads the members first and the lines last. A wrong kind in a strict member or in one of the
// lines fails the entire order; no half-read order is returned.
SellerOrder SellerOrder::fromJson(const Json& map)
{
    if (!map.is_object())
        throw SellerOrderFormatError("seller order: not an object");
    SellerOrder o;
    o.id = seller_order_detail::textOr(map, "id");
    o.buyerPoNumber = seller_order_detail::textOr(map, "buyer_po_number");
    o.claimedBy = seller_order_detail::textOr(map, "claimed_by");
    o.isOrderHidden = seller_order_detail::boolFrom(map, "is_order_hidden");
    o.isOrderView = seller_order_detail::boolFrom(map, "is_order_view");
    o.paymentMethod = seller_order_detail::textOr(map, "payment_method");
    o.sellerPoPrice = seller_order_detail::numberFrom(map, "seller_po_price");
    o.sellerSalesTax = seller_order_detail::numberFrom(map, "seller_sales_tax");
    {
        // Whole numbers and their text only: 7 and "7" give 7, 7.0 and "x" give 0.
        const Json* v = seller_order_detail::member(map, "state_id");
        if (v && v->is_number_integer()) {
            o.stateId = v->get<int>();
        } else if (v && v->is_string()) {
            bool ok = false;
            // toInt also fails for text beyond the range of int, so "3000000000" gives 0.
            const int parsed = fromStd(v->get_ref<const std::string&>()).toInt(&ok, 10);
            o.stateId = ok ? parsed : 0;
        }
    }
    o.totalWeight = seller_order_detail::numberFrom(map, "total_weight");
    o.zip = seller_order_detail::textOr(map, "zip");
    o.city = seller_order_detail::textOr(map, "city");
    o.line1 = seller_order_detail::optionalText(map, "line1");
    o.line2 = seller_order_detail::optionalText(map, "line2");
    // Created and delivery dates get the epoch when missing or unreadable. The approval date
    // between them stays optional, because availabilityBasisDate has to know whether there was
    // one.
    o.createdDate = seller_order_detail::timeFrom(map, "created_date").value_or(seller_order_detail::epochLocal());
    o.achPoApprovedDate = seller_order_detail::timeFrom(map, "ach_po_approved_date");
    o.deliveryDate = seller_order_detail::timeFrom(map, "delivery_date").value_or(seller_order_detail::epochLocal());
    o.freightTerm = seller_order_detail::textOr(map, "freight_term");
    o.buyerInternalPo = seller_order_detail::optionalText(map, "buyer_internal_po");
    o.buyerCompanyName = seller_order_detail::optionalText(map, "buyer_company_name");
    // A missing or null list means no lines; any other kind that is not an array throws.
    if (const Json* items = seller_order_detail::member(map, "items"); items && !items->is_null()) {
        if (!items->is_array())
            seller_order_detail::wrongKind("items", "a list");
        o.items.reserve(items->size());
        for (const Json& item : *items)
            o.items.push_back(SellerOrderLine::fromJson(item));
    }
    return o;
}

Json SellerOrder::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["buyer_po_number"] = toStd(buyerPoNumber);
    j["claimed_by"] = toStd(claimedBy);
    j["is_order_hidden"] = isOrderHidden;
    j["is_order_view"] = isOrderView;
    j["payment_method"] = toStd(paymentMethod);
    j["seller_po_price"] = sellerPoPrice;
    j["seller_sales_tax"] = sellerSalesTax;
    j["state_id"] = stateId;
    j["total_weight"] = totalWeight;
    j["zip"] = toStd(zip);
    j["city"] = toStd(city);
    j["line1"] = seller_order_detail::optionalJson(line1);
    j["line2"] = seller_order_detail::optionalJson(line2);
    j["created_date"] = seller_order_detail::timeJson(createdDate);
    j["ach_po_approved_date"] = seller_order_detail::timeJson(achPoApprovedDate);
    j["delivery_date"] = seller_order_detail::timeJson(deliveryDate);
    j["freight_term"] = toStd(freightTerm);
    j["buyer_internal_po"] = seller_order_detail::optionalJson(buyerInternalPo);
    j["buyer_company_name"] = seller_order_detail::optionalJson(buyerCompanyName);
    Json items = Json::array();
    // The local array hides the member of the same name, so `this->` is needed to reach the
    // order's lines.
    for (const SellerOrderLine& line : this->items)
        items.push_back(line.toJson());
    j["items"] = std::move(items);
    return j;
}

// The moment from which availability is counted. The payment method tested here counts from
// creation even if an approval date exists; other methods count from the approval, or from
// creation while there is none. Both sortSellerOrders and sellerOrderAvailableAt rely on it, so a
// change moves the sort order and the release time together.
QDateTime SellerOrder::availabilityBasisDate() const
{
    if (paymentMethod == QLatin1String("mardex_pay"))
        return createdDate;
    return achPoApprovedDate.value_or(createdDate);
}

// Lists each sort once in a fixed order. A new sort must be added here by hand, as well as to
// sellerSortBasis, compareSellerKeys and sellerOrderSortLabel.
const std::vector<SellerOrderSort>& allSellerOrderSorts()
{
    static const std::vector<SellerOrderSort> all{SellerOrderSort::newestFirst, SellerOrderSort::oldestFirst,
                                                  SellerOrderSort::aToZ,        SellerOrderSort::zToA,
                                                  SellerOrderSort::highestFirst, SellerOrderSort::lowestFirst};
    return all;
}

QString sellerOrderSortLabel(SellerOrderSort sort)
{
    switch (sort) {
    case SellerOrderSort::newestFirst:
        return QStringLiteral("Newest to Oldest");
    case SellerOrderSort::oldestFirst:
        return QStringLiteral("Oldest to Newest");
    case SellerOrderSort::aToZ:
        return QStringLiteral("A to Z");
    case SellerOrderSort::zToA:
        return QStringLiteral("Z to A");
    case SellerOrderSort::highestFirst:
        return QStringLiteral("Highest to Lowest");
    case SellerOrderSort::lowestFirst:
        return QStringLiteral("Lowest to Highest");
    }
    return {};
}

namespace seller_order_detail {

// A time whose UTC form has a four-digit year, as `timeJson` writes it: an offset
// can carry 0001-01-01 back into year 0 and 9999-12-31 into year 10000.
std::optional<QDateTime> writableTime(const std::optional<QDateTime>& time)
{
    if (!time || !time->isValid())
        return std::nullopt;
    const int year = time->toUTC().date().year();
    return year >= 1 && year <= 9999 ? time : std::nullopt;
}

// Declared ahead because sellerOrderTimeFrom calls it before its body appears, and because a
// definition with a qualified name outside the namespace needs an earlier declaration inside it.
std::optional<QDateTime> readSellerOrderTime(const QString& text);

} // namespace seller_order_detail

// The year check wraps the whole reading, so results of the quick path and of each pattern all
// pass through it.
std::optional<QDateTime> sellerOrderTimeFrom(const QString& text)
{
    return seller_order_detail::writableTime(seller_order_detail::readSellerOrderTime(text));
}

// Tries the forms from the commonest to the rarest and returns UTC from each. A text that fits
// none gives nullopt.
std::optional<QDateTime> seller_order_detail::readSellerOrderTime(const QString& text)
{
    // The return value, not the optional, decides: true with an empty result means the form was
    // known but the date was not valid, and reading stops.
    if (std::optional<QDateTime> quick; seller_order_detail::quickSellerOrderTime(text, quick))
        return quick;
    static const QRegularExpression zoned(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
    static const QRegularExpression plain(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?$"));
    static const QRegularExpression us(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4}) (\\d{2}):(\\d{2}) (AM|PM)$"));
    if (zoned.match(text).hasMatch()) {
        // The parsed time carries the text's own offset, so it is converted to UTC to agree with
        // the other branches.
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed.toUTC();
    }
    if (const auto m = plain.match(text); m.hasMatch()) {
        // Three zeros are appended and then the first three digits kept: "5" gives "500", no
        // fraction gives "000", and "123987" gives "123".
        const QString fraction = (m.captured(7) + QStringLiteral("000")).left(3);
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), fraction.toInt());
        const QDateTime result(date, time, Qt::UTC);
        return result.isValid() ? std::optional<QDateTime>(result) : std::nullopt;
    }
    if (const auto m = us.match(text); m.hasMatch()) {
        // Twelve is the special hour on this clock: 12:05 AM becomes 00:05 and 12:05 PM stays
        // 12:05, while 03:30 PM becomes 15:30.
        int hour = m.captured(4).toInt();
        if (m.captured(6) == QLatin1String("PM") && hour != 12)
            hour += 12;
        else if (m.captured(6) == QLatin1String("AM") && hour == 12)
            hour = 0;
        // Month comes first in this form, so 03/04/2025 is 4 March. The text has no zone and is
        // taken as UTC.
        const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        const QDateTime result(date, QTime(hour, m.captured(5).toInt()), Qt::UTC);
        return result.isValid() ? std::optional<QDateTime>(result) : std::nullopt;
    }
    return std::nullopt;
}

QDateTime sellerOrderAvailableAt(const SellerOrder& order, int minutes)
{
    // Widened to 64 bits before multiplying, so a large number of minutes can't overflow int.
    // Negative minutes give an earlier time.
    return order.availabilityBasisDate().addSecs(qint64(minutes) * 60);
}

// Joins the distinct shapes in the order they first appear: lines with W, PLATE, W give "W,
// PLATE". Without any shape text the buyer's PO number stands in. The result is also the title by
// which orders are sorted, so changing the text changes A to Z.
QString sellerOrderShapeSummary(const SellerOrder& order)
{
    QStringList shapes;
    // The set answers whether a shape was seen, while the list keeps the order, which a QSet does
    // not.
    QSet<QString> seen;
    for (const SellerOrderLine& line : order.items) {
        if (!line.shape || seen.contains(*line.shape))
            continue;
        seen.insert(*line.shape);
        shapes << *line.shape;
    }
    const QString joined = shapes.join(QStringLiteral(", "));
    return joined.isEmpty() ? order.buyerPoNumber : joined;
}

// Takes the orders by value and moves them on, so a caller can hand over its vector without a
// copy. Newest and oldest go by the availability basis date, not always the creation date.
std::vector<SellerOrder> sortSellerOrders(std::vector<SellerOrder> orders, SellerOrderSort sort)
{
    // The readers are matched by position: date, title, value, id. None captures anything, so a
    // single static set serves every call.
    static const SellerSortReaders<SellerOrder> readers{
        [](const SellerOrder& o) { return o.availabilityBasisDate(); },
        [](const SellerOrder& o) { return sellerOrderShapeSummary(o); },
        [](const SellerOrder& o) { return o.totalOrderValue(); },
        [](const SellerOrder& o) { return o.id; },
    };
    return sortSellerOrderItems(std::move(orders), sort, readers);
}

// The day is taken in Central time, so 03:00 UTC on 4 March, still 3 March there, gives "Deliver
// By: 3/03/25". Only the day and year are padded, not the month.
QString formatPreviewDeliveryDate(const QDateTime& date, bool pickup)
{
    const QDate d = toCentral(date).date();
    return QStringLiteral("%1: %2/%3/%4")
        .arg(pickup ? QStringLiteral("Pickup By") : QStringLiteral("Deliver By"))
        .arg(d.month())
        .arg(seller_order_detail::twoDigits(d.day()), seller_order_detail::twoDigits(d.year() % 100));
}

QString formatPreviewActiveIn(std::chrono::milliseconds remaining)
{
    if (remaining.count() <= 0)
        return QStringLiteral("1 minute");
    // Rounds up to whole minutes: 60,000 ms gives 1 and 60,001 ms gives 2. Zero and negative times
    // were caught above, so the text never shows 0 minutes.
    const qint64 n = (remaining.count() + 59'999) / 60'000;
    return n == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(n);
}

// The fixed minute is kept in one place because formatSellerClaimTime shows this same moment.
QDateTime sellerPreviewLeaveAt(const QDateTime& time)
{
    return time.addSecs(60);
}

// Shows the time one minute after the one given, in the machine's local zone rather than Central.
// A local 23:59:30 therefore reads "12:00 AM".
QString formatSellerClaimTime(const QDateTime& time)
{
    const QTime t = sellerPreviewLeaveAt(time).toLocalTime().time();
    // Hours 0 and 12 both leave remainder 0 and are shown as 12; hour 15 gives 3.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2 %3").arg(hour12).arg(seller_order_detail::twoDigits(t.minute()), t.hour() < 12 ? "AM" : "PM");
}

// Absent and empty address lines are both skipped, so no stray comma appears before the city. The
// part with city, state code and zip is added in every case.
QString formatSummaryDestination(const QString& city, const QString& stateCode, const QString& zip,
                                 const std::optional<QString>& line1, const std::optional<QString>& line2)
{
    QStringList parts;
    if (line1 && !line1->isEmpty())
        parts << *line1;
    if (line2 && !line2->isEmpty())
        parts << *line2;
    parts << city + QStringLiteral(", ") + stateCode + QLatin1Char(' ') + zip;
    return parts.join(QStringLiteral(", "));
}

QString formatPreviewMoney(double value)
{
    return seller_order_detail::moneyWithPrefix(value, QStringLiteral("$"));
}

QString formatPreviewWeight(double weight)
{
    return formatGrouped(weight, 0) + QStringLiteral(" LBS");
}

// Differs from formatPreviewMoney only in the blank after the dollar sign: 1250.5 gives "$
// 1,250.50" here and "$1,250.50" there.
QString formatOrderDetailsMoney(double value)
{
    return seller_order_detail::moneyWithPrefix(value, QStringLiteral("$ "));
}

// A known tax wins over `pending`, and a tax of 0 is shown as an amount, not as "Exempt". Only
// without a value does the flag choose between the two words.
QString formatOrderDetailsSalesTax(std::optional<double> tax, bool pending)
{
    if (tax)
        return formatOrderDetailsMoney(*tax);
    return pending ? QStringLiteral("TBD") : QStringLiteral("Exempt");
}

// Gives texts such as "Mar 04, 2025" by the Central calendar day. The month names are fixed here,
// so they don't follow the system language.
QString formatSummaryDate(const QDateTime& date)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = toCentral(date).date();
    // month() runs from 1 to 12 for a valid date, hence the minus one. The date must be valid, as
    // an invalid one has month 0.
    return QStringLiteral("%1 %2, %3").arg(QLatin1String(months[d.month() - 1]), seller_order_detail::twoDigits(d.day())).arg(d.year());
}

} // namespace ferrolyn
