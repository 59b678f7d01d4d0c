/*
 * Builds an order card from a raw JSON row, for buyer and seller alike. The public mappers all end
 * in mapRow, which picks the keys for the role and passes the values to the om_list_format
 * functions. Those share one lenient number reader, so a missing or unreadable amount or weight
 * becomes zero instead of failing the row. The side navigation counts are then taken from finished
 * cards, not from the JSON.
 */
#include "features/order_management/order_management_list_mapper.h"

#include "core/utils/number_text.h"
#include "features/order_management/order_management_formatters.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ferrolyn {

namespace om_list_mapper_detail {

// Treats a missing key and an explicit null alike. The pointer leads into the row, so it is good
// only while the row lives unchanged.
const Json* presentField(const Json& row, const char* key)
{
    auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return nullptr;
    return &*it;
}

double readNumber(const Json& value)
{
    if (value.is_null())
        return 0;
    if (value.is_number()) {
        const double v = value.get<double>();
        return std::isfinite(v) ? v : 0;
    }
    bool ok = false;
    const double v = po_read::shortestText(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Expects bare digits without sign or decimals; a sign would be counted as a digit and shift the
// commas. "1234567" gets commas at i = 1 and i = 4, giving "1,234,567".
QString grouped(const QString& digits)
{
    QString out;
    const int n = static_cast<int>(digits.size());
    out.reserve(n + n / 3);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// The pattern must capture month, day and year in that order, as QDate takes the year first. Only
// the start of the text has to match, so a time after the date is ignored. A day that does not
// exist, such as 02/30/2024, gives no date.
std::optional<QDateTime> leadingDate(const QString& text, const QRegularExpression& pattern)
{
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

QString counterpartyLine(const QString& label, const std::optional<QString>& name)
{
    return label + QStringLiteral(": ") + (name && !name->isEmpty() ? *name : QStringLiteral("-"));
}

// Cancellation is tested first, so an order both canceled and closed reads "Canceled". An empty
// cancel date does not count as a cancellation.
std::optional<QString> statusLabel(const Json& row)
{
    if (const Json* cancel = presentField(row, "cancel_date"))
        if (!po_read::shortestText(*cancel).isEmpty())
            return QStringLiteral("Canceled");
    if (po_read::flag(row, "is_closed_order"))
        return QStringLiteral("Closed");
    return std::nullopt;
}

std::optional<int> disputeCount(const Json& row)
{
    int count = 0;
    if (const Json* value = presentField(row, "dispute_count")) {
        if (!value->is_number())
            throw PoRowTypeError("dispute_count", "number");
        // Held to the range of int: a count beyond it once hit an undefined cast.
        const double whole = std::trunc(value->get<double>());
        count = static_cast<int>(std::clamp(whole, double(std::numeric_limits<int>::min()),
                                            double(std::numeric_limits<int>::max())));
    }
    if (po_read::flag(row, "in_dispute") && count > 0)
        return count;
    return std::nullopt;
}

// City and state are shown together or not at all, so the card never has a dangling comma.
std::optional<QString> location(const Json& row)
{
    const Json* shipping = presentField(row, "shipping_details");
    if (!shipping || !shipping->is_object())
        return std::nullopt;
    const auto city = po_read::optText(*shipping, "city");
    const auto state = po_read::optText(*shipping, "state_code");
    if (!city || !state)
        return std::nullopt;
    return *city + QStringLiteral(", ") + *state;
}

OrderManagementListItem mapRow(const Json& row, bool isSeller, bool isDuvanel)
{
    using namespace om_list_format;
    // The lambda returns references, so absent keys need a null that outlives the call; hence the
    // static.
    static const Json kNull;
    auto value = [&row](const char* key) -> const Json& {
        const Json* v = presentField(row, key);
        return v ? *v : kNull;
    };
    OrderManagementListItem item;
    item.id = po_read::shortestText(value("id"));
    item.buyerInternalPo = po_read::text(row, "buyer_internal_po");
    item.poNumber = po_read::text(row, isSeller ? "seller_po_number" : "buyer_po_number");
    // A seller's row carries no buyer total: the seller's own price stands in,
    // as on the seller's ledger.
    const Json& total = isSeller && !presentField(row, "total_purchase") ? value("seller_po_price") : value("total_purchase");
    // Text and number come from the same field: the text is rounded to cents, the number keeps its
    // full precision.
    item.amountText = currency(total);
    item.amount = amount(total);
    item.listDate = listDate(po_read::optText(row, isSeller ? "claimed_date" : "created_date"));
    item.weightText = weight(value("total_weight"));
    item.location = location(row);
    item.counterpartyLine = isSeller ? counterpartyLine(QStringLiteral("Buyer"), po_read::optText(row, "buyer_company_name"))
                                     : counterpartyLine(QStringLiteral("Fulfilled By"),
                                                        po_read::optText(row, "seller_company_name"));
    // The wording changes to pickup only when both hold: isDuvanel is set and the freight term is
    // exactly "Will Call".
    const bool pickup = isDuvanel && po_read::textForm(row, "freight_term") == QLatin1String("Will Call");
    const QString label = pickup ? QStringLiteral("Pickup By") : QStringLiteral("Deliver By");
    const QString delivery = po_read::textForm(row, "delivery_date");
    item.deliverByLine = label + QStringLiteral(": ") + (delivery.isEmpty() ? QStringLiteral("-") : deliverByDate(delivery));
    item.statusLabel = statusLabel(row);
    item.disputeCount = disputeCount(row);
    const Json& unread = value("is_unread_chat");
    // Only a JSON true counts as unread; 1 or "true" does not.
    item.hasUnreadChat = unread.is_boolean() && unread.get<bool>();
    return item;
}

} // namespace om_list_mapper_detail

namespace om_list_format {

double amount(const Json& value) { return om_list_mapper_detail::readNumber(value); }

QString currency(const Json& value)
{
    const double v = om_list_mapper_detail::readNumber(value);
    // Rounding works on the absolute value and the sign is added later, so 2.5 and -2.5 round to
    // the same digits.
    const QString fixed = fixedHalfUp(std::fabs(v), 2);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? fixed : fixed.left(dot);
    const QString cents = dot < 0 ? QStringLiteral("00") : fixed.mid(dot + 1);
    // An amount that rounds to zero loses its minus: -0.001 shows as "$0.00", not "$-0.00".
    const bool negative = v < 0 && fixed != QLatin1String("0.00");
    return QStringLiteral("$") + (negative ? QStringLiteral("-") : QString()) + om_list_mapper_detail::grouped(whole)
        + QLatin1Char('.') + cents;
}

QString weight(const Json& value)
{
    const double v = om_list_mapper_detail::readNumber(value);
    // A weight above 0 but below one half still rounds down, so 0.4 also reads "0 LBS". Negative
    // weights never reach the formatter.
    if (v > 0)
        return formatOrderWeightWithComma(v) + QStringLiteral(" LBS");
    return QStringLiteral("0 LBS");
}

// Two-digit month and day are required here, so "3/5/2024" does not match the pattern, though
// deliverByDate would take it. Because of the fallback, a caller cannot tell a missing date from a
// real 1970-01-01.
QDateTime listDate(const std::optional<QString>& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})"));
    if (text && !text->isEmpty()) {
        if (auto iso = parseIsoDateTime(*text))
            return *iso;
        if (auto date = om_list_mapper_detail::leadingDate(*text, pattern))
            return *date;
    }
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

QString deliverByDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})"));
    std::optional<QDateTime> date = parseIsoDateTime(text);
    if (!date)
        date = om_list_mapper_detail::leadingDate(text, pattern);
    if (!date)
        return text;
    // The day is taken as the QDateTime holds it, with no time zone conversion at this point. Only
    // day and year are padded: "3/5/2005" becomes "3/05/05".
    const QDate d = date->date();
    return QString::number(d.month()) + QLatin1Char('/') + QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'))
        + QLatin1Char('/') + QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
}

} // namespace om_list_format

OrderManagementListItem mapOrderToListItem(const Json& row, bool isSeller, bool isDuvanel)
{
    return om_list_mapper_detail::mapRow(row, isSeller, isDuvanel);
}

OrderManagementListItem mapBuyerOrderToListItem(const Json& row, bool isDuvanel)
{
    return om_list_mapper_detail::mapRow(row, false, isDuvanel);
}

OrderManagementListItem mapSellerOrderToListItem(const Json& row, bool isDuvanel)
{
    return om_list_mapper_detail::mapRow(row, true, isDuvanel);
}

OrderManagementSideNavCounts sideNavCountsOf(const std::vector<OrderManagementListItem>& items)
{
    OrderManagementSideNavCounts counts;
    for (const auto& item : items) {
        // Counts orders, not disputes: an order with three disputes adds one. The same order may
        // add to both counts.
        if (item.disputeCount.value_or(0) > 0)
            ++counts.ordersInDispute;
        if (item.hasUnreadChat)
            ++counts.ordersWithUnreadChat;
    }
    return counts;
}

} // namespace ferrolyn
