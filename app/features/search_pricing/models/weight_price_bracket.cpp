/*
 * Reads loosely typed JSON into order-size brackets, price units and a ZIP, replacing missing or
 * malformed values with defaults instead of failing. parseList sorts the brackets by lower bound,
 * and the default order size and the labels rely on that order because they pick brackets by
 * position. Unit names are gathered from product rows into a set, which pricingUnitOptionsFor
 * matches against the known units. The ZIP functions pick a seed and then decide whether it may be
 * priced or only shown with an error.
 */
#include "features/search_pricing/models/weight_price_bracket.h"

#include "features/purchase_order/models/create_po_line.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace {

// Reads through double and cuts fractions toward zero: 4999.9 gives 4999 and -1.5 gives -1. The
// clamp must come before the cast, because converting a double outside the qint64 range is
// undefined; 9.0e18 lies just under the limit of about 9.22e18.
qint64 wholeNumber(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return 0;
    const double v = it->get<double>();
    if (!std::isfinite(v))
        return 0;
    return static_cast<qint64>(std::trunc(std::clamp(v, -9.0e18, 9.0e18)));
}

} // namespace

WeightPriceBracket WeightPriceBracket::fromJson(const Json& map)
{
    WeightPriceBracket b;
    if (!map.is_object())
        return b;
    b.id = static_cast<int>(std::clamp<qint64>(wholeNumber(map, "id"), INT32_MIN, INT32_MAX));
    const auto def = map.find("default_bracket");
    b.isDefault = def != map.end() && isTruthyFlag(*def);
    b.lowValueLbs = wholeNumber(map, "low_value_lbs");
    b.highValueLbs = wholeNumber(map, "high_value_lbs");
    return b;
}

QList<WeightPriceBracket> WeightPriceBracket::parseList(const Json& value)
{
    QList<WeightPriceBracket> out;
    if (!value.is_array())
        return out;
    for (const Json& item : value)
        if (item.is_object())
            out.append(fromJson(item));
    std::stable_sort(out.begin(), out.end(),
                     [](const WeightPriceBracket& a, const WeightPriceBracket& b) { return a.lowValueLbs < b.lowValueLbs; });
    return out;
}

QString formatPounds(qint64 pounds)
{
    QString digits = QString::number(pounds < 0 ? -pounds : pounds);
    // Works from the right on the digits alone, with the sign added afterwards: 1234567 gets a
    // comma at 4, then at 1, giving 1,234,567. Stopping at 0 keeps 123456 from starting with a
    // comma.
    for (auto i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return pounds < 0 ? QStringLiteral("-") + digits : digits;
}

QString WeightPriceBracket::dropdownLabel(const QList<WeightPriceBracket>& brackets) const
{
    // Compares lower bounds, not identity, so a bracket that shares the last one's lower bound
    // also gets the open-ended label.
    if (!brackets.isEmpty() && lowValueLbs == brackets.last().lowValueLbs)
        return formatPounds(lowValueLbs) + QLatin1Char('+');
    return formatPounds(lowValueLbs) + QStringLiteral(" to ") + formatPounds(highValueLbs);
}

qint64 defaultOrderSizeFromBrackets(const QList<WeightPriceBracket>& brackets)
{
    if (brackets.isEmpty())
        return 5000;
    for (const WeightPriceBracket& b : brackets)
        if (b.isDefault)
            return b.lowValueLbs;
    // Relies on the ascending order from parseList: lower bounds 0, 2000, 5000 and 10000 without a
    // default give 5000.
    return brackets.size() < 3 ? brackets.first().lowValueLbs : brackets.at(2).lowValueLbs;
}

QList<PriceSearchOrderSizeOption> orderSizeOptionsFromBrackets(const QList<WeightPriceBracket>& brackets)
{
    QList<PriceSearchOrderSizeOption> out;
    for (const WeightPriceBracket& b : brackets)
        out.append({b.lowValueLbs, b.dropdownLabel(brackets)});
    return out;
}

namespace {

// Adds to the set without clearing it, so one set can collect many rows: "LB, ea,,Ft" adds lb, pc
// and ft, and the empty piece is skipped.
void addPriceUnitsOf(const QString& text, QSet<QString>& out)
{
    if (text.trimmed().isEmpty())
        return;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString unit = piece.trimmed().toLower();
        if (unit.isEmpty())
            continue;
        out.insert(unit == QLatin1String("ea") ? QStringLiteral("pc") : unit);
    }
}

} // namespace

QSet<QString> collectAvailablePriceUnits(const std::vector<Json>& rows)
{
    QSet<QString> out;
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        const auto it = row.find("PUM_Dropdown_Options");
        if (it == row.end() || !it->is_string())
            continue;
        addPriceUnitsOf(fromStd(it->get_ref<const std::string&>()), out);
    }
    return out;
}

QSet<QString> collectAvailablePriceUnits(const ProductRows& rows)
{
    QSet<QString> out;
    // Rows mostly repeat a few option texts: each distinct text is split once.
    QSet<QByteArray> seen;
    for (const CatalogueRow& row : rows) {
        const std::optional<std::string_view> text = row.string("PUM_Dropdown_Options");
        if (!text)
            continue;
        // The byte array copies the text, so the entries in the set do not depend on the row's
        // view staying valid.
        const QByteArray bytes(text->data(), static_cast<qsizetype>(text->size()));
        if (seen.contains(bytes))
            continue;
        seen.insert(bytes);
        addPriceUnitsOf(QString::fromUtf8(bytes), out);
    }
    return out;
}

QList<PricingUnit> pricingUnitOptionsFor(const QSet<QString>& available)
{
    QList<PricingUnit> all(allPricingUnits().begin(), allPricingUnits().end());
    if (available.isEmpty())
        return all;
    QList<PricingUnit> out;
    // Walks the known units rather than the set, because a QSet has no order to show; names in the
    // set that match no unit are ignored.
    for (PricingUnit u : all)
        if (available.contains(pricingUnitName(u)))
            out.append(u);
    return out.isEmpty() ? all : out;
}

bool isValidPriceSearchZip(const QString& zip)
{
    if (zip.size() != 5)
        return false;
    // Compares with '0' and '9' because QChar::isDigit would also accept digits of other scripts.
    return std::all_of(zip.begin(), zip.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString defaultPriceSearchZip(const std::optional<Json>& buyerSettings)
{
    QString zip;
    if (buyerSettings && buyerSettings->is_object()) {
        const auto user = buyerSettings->find("user");
        if (user != buyerSettings->end() && user->is_object()) {
            const auto value = user->find("price_search_zip");
            if (value != user->end() && !value->is_null())
                zip = jsonToText(*value).trimmed();
        }
    }
    return zip.isEmpty() ? kFallbackPriceSearchZip : zip;
}

QString defaultPriceSearchZipFor(const QString& clientId, const std::optional<QString>& pickupZip,
                                 const std::optional<Json>& buyerSettings)
{
    if (clientId == QLatin1String("duvanel"))
        return pickupZip.value_or(QString());
    return defaultPriceSearchZip(buyerSettings);
}

// Exactly one of pricingZip and error is set: " 63105 " is trimmed and priced, while "6310" stays
// in the field with the error and no pricing ZIP.
PriceSearchZipSeed priceSearchZipSeed(const QString& seed)
{
    const QString text = seed.trimmed();
    if (text.isEmpty())
        return {kFallbackPriceSearchZip, kFallbackPriceSearchZip, std::nullopt};
    if (isValidPriceSearchZip(text))
        return {text, text, std::nullopt};
    return {text, std::nullopt, kInvalidZipFieldError};
}

} // namespace ferrolyn
