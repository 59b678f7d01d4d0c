/*
 * Copies order lines, reads loosely typed product rows and price histories, and makes the texts
 * shown for a line. Numbers may arrive as JSON numbers or as texts, so most reads go through one
 * lookup that reports a missing key and one conversion that yields none for unreadable input. Unit
 * names are normalised before they form a product-row key, and price maps use lower-case units for
 * both storing and lookup. Option lists fall back to fixed units when the row offers none.
 */
#include "features/purchase_order/models/create_po_line.h"

#include "core/utils/number_text.h"
#include "features/purchase_order/utils/create_po_format.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <cmath>

namespace ferrolyn {

namespace {

const Json& emptyObject()
{
    // Static, because productRow returns a reference that has to outlive the call.
    static const Json empty = Json::object();
    return empty;
}

// The pointer refers into `row` and is valid only as long as that row. A key holding null still
// gives a pointer, so callers handle null values separately from missing keys.
const Json* rowValue(const Json& row, const QString& key)
{
    if (!row.is_object())
        return nullptr;
    const auto it = row.find(toStd(key));
    return it == row.end() ? nullptr : &*it;
}

std::optional<double> parseNumberText(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed().isEmpty())
        return std::nullopt;
    return d;
}

QString groupDigits(QString intPart)
{
    // Works from the right so that earlier insertions do not shift later positions: "1234567"
    // becomes "1234,567", then "1,234,567". Expects digits only, without a sign or decimals.
    for (auto i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return intPart;
}

} // namespace

ProductRow makeProductRow(Json row)
{
    // The row is const, so copies of a line can share it without one changing another's product.
    return std::make_shared<const Json>(std::move(row));
}

QString normalizedUnit(const QString& unit)
{
    const QString lower = unit.toLower();
    return lower == QLatin1String("ea") ? QStringLiteral("pc") : lower;
}

std::optional<double> asNumber(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_null())
        return std::nullopt;
    return parseNumberText(po_read::shortestText(value));
}

bool isTruthyFlag(const Json& value)
{
    // Texts do not count, not even "true" or "1".
    return (value.is_boolean() && value.get<bool>()) || (value.is_number() && value.get<double>() == 1.0);
}

bool isSafeProductRow(const Json& row)
{
    const Json* v = rowValue(row, QStringLiteral("is_safe_product_code"));
    return v && isTruthyFlag(*v);
}

bool isSafeProductRow(const CatalogueRow& row)
{
    const std::optional<Json> v = row.find("is_safe_product_code");
    return v && isTruthyFlag(*v);
}

std::optional<double> productOrderIncrement(const Json& product, const QString& unit)
{
    // The unit "EA" therefore reads "order_increment_pc". A null value gives none, just like a
    // missing key.
    const Json* v = rowValue(product, QStringLiteral("order_increment_") + normalizedUnit(unit));
    return v ? asNumber(*v) : std::nullopt;
}

std::optional<QStringList> splitDropdownOptions(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = fromStd(value.get<std::string>());
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QStringList out;
    // Blank pieces are dropped: "PC, ,LB" gives PC and LB. A text of commas alone gives none, so
    // callers use their default units.
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out.push_back(trimmed);
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString productRowDescription(const Json& row)
{
    const Json* v = rowValue(row, QStringLiteral("UI_Description"));
    return v && v->is_string() ? fromStd(v->get<std::string>()) : QString();
}

QString formatQtyGrouped(double value, int decimals)
{
    decimals = std::max(0, decimals);
    QString text = QString::number(value, 'f', decimals);
    // Infinity and NaN have no decimal point, so the steps below would add a stray one to them.
    if (!std::isfinite(value))
        return text;
    // The sign is taken off before grouping; otherwise "-123" would become "-,123". With two
    // decimals, -1234.5 ends as "-1,234.50".
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const auto dot = text.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? text : text.left(dot);
    const QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    QString out = (negative ? QStringLiteral("-") : QString()) + groupDigits(intPart);
    if (decimals >= 1)
        out += QLatin1Char('.') + frac;
    return out;
}

int qtyDecimalPlaces(double value)
{
    const QString text = realText(value);
    const auto dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    const auto exp = text.indexOf(QLatin1Char('e'));
    // Counts the digits between the point and the exponent or the end: 2.25 gives 4 - 1 - 1 = 2.
    return static_cast<int>((exp < 0 ? text.size() : exp) - dot - 1);
}

int qtyDecimalPlaces(const Json& value)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return 0;
    if (value.is_number_float())
        return qtyDecimalPlaces(value.get<double>());
    // A text is read like a number literal: "20" is whole, "20.0" and "2.50" are reals.
    const QString text = po_read::shortestText(value).trimmed();
    const auto parsed = parseNumberText(text);
    if (!parsed || !(text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e'), Qt::CaseInsensitive)))
        return 0;
    // Counting on the parsed number drops trailing zeros, so "2.50" gives one decimal.
    return qtyDecimalPlaces(*parsed);
}

// ---- pricing value types ----

BundleToleranceRange BundleToleranceRange::fromJson(const Json& row)
{
    // A missing key counts as 0 in each field.
    BundleToleranceRange r;
    r.minPcPerBundle = po_read::optNumber(row, "product_id_min_pc_per_bundle").value_or(0);
    r.maxPcPerBundle = po_read::optNumber(row, "product_id_max_pc_per_bundle").value_or(0);
    r.pcsTolerance = po_read::optNumber(row, "config_pcs_tolerance").value_or(0);
    return r;
}

// ---- price history ----

PriceHistoryEntry PriceHistoryEntry::fromJson(const Json& row)
{
    PriceHistoryEntry e;
    const Json* prices = rowValue(row, QStringLiteral("buyer_price_per_unit"));
    const QString priceUnit = po_read::text(row, "price_unit");
    // Prices come in two shapes. An object holds one price per unit: {"CWT": 52, "LB": "0.52"} is
    // stored under "cwt" and "lb", and entries that are not readable numbers are left out.
    if (prices && prices->is_object()) {
        for (auto it = prices->begin(); it != prices->end(); ++it) {
            std::optional<double> n;
            if (it->is_number())
                n = it->get<double>();
            else if (it->is_string())
                n = parseNumberText(fromStd(it->get<std::string>()));
            if (n)
                e.buyerPricePerUnit.insert(fromStd(it.key()).toLower(), *n);
        }
    } else if (prices && !prices->is_null() && !priceUnit.isEmpty()) {
        // A single price is stored under the entry's own price unit; without that unit there is no
        // key for it and it is dropped.
        if (const auto n = asNumber(*prices))
            e.buyerPricePerUnit.insert(priceUnit.toLower(), *n);
    }
    // An unreadable quantity stays none, whereas an unreadable line total below becomes 0.
    if (const Json* q = rowValue(row, QStringLiteral("qty")))
        e.qty = asNumber(*q);
    e.createdDate = po_read::text(row, "created_date", QStringLiteral("Original"));
    e.qtyUnit = po_read::text(row, "qty_unit");
    e.priceUnit = priceUnit;
    if (const Json* t = rowValue(row, QStringLiteral("buyer_line_total")))
        e.buyerLineTotal = asNumber(*t).value_or(0);
    return e;
}

Json PriceHistoryEntry::toJson() const
{
    // Prices are written in the object shape, which fromJson reads back with the same lower-case
    // keys.
    Json prices = Json::object();
    for (auto it = buyerPricePerUnit.begin(); it != buyerPricePerUnit.end(); ++it)
        prices[toStd(it.key())] = it.value();
    Json out = Json::object();
    out["created_date"] = createdDate;
    out["qty"] = qty ? Json(*qty) : Json(nullptr);
    out["qty_unit"] = qtyUnit;
    out["buyer_price_per_unit"] = std::move(prices);
    out["price_unit"] = priceUnit;
    out["buyer_line_total"] = buyerLineTotal;
    return out;
}

double PriceHistoryEntry::priceForUnit(const QString& unit) const
{
    // The result 0 stands for a missing unit as well as for a stored price of 0.
    return buyerPricePerUnit.value(unit.toLower(), 0.0);
}

std::optional<std::vector<PriceHistoryEntry>> parsePriceHistory(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const auto decoded = tryParseJson(*text);
    if (!decoded || !decoded->is_array())
        return std::nullopt;
    // An exception from one entry discards the whole history instead of returning part of it.
    // Elements that are not objects are merely skipped, and "[]" gives an empty list, not none.
    try {
        std::vector<PriceHistoryEntry> out;
        for (const Json& element : *decoded)
            if (element.is_object())
                out.push_back(PriceHistoryEntry::fromJson(element));
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QString> encodePriceHistory(const std::optional<std::vector<PriceHistoryEntry>>& entries)
{
    // An empty list is encoded as none, so the text "[]" does not survive decoding and encoding
    // again.
    if (!entries || entries->empty())
        return std::nullopt;
    Json array = Json::array();
    for (const auto& e : *entries)
        array.push_back(e.toJson());
    return dumpJsonString(array);
}

// ---- the line ----

CreatePoLine CreatePoLine::empty(int number)
{
    CreatePoLine line;
    line.lineNumber = number;
    return line;
}

CreatePoLine CreatePoLine::copyWith(const Changes& c) const
{
    // Starting from a full copy carries over fields that Changes does not offer, such as
    // priceHistory and storedBundleFee. Nothing is recalculated: a new quantity leaves
    // extendedPrice as it was unless the caller gives both. A field added to Changes has no effect
    // until it is also applied here.
    CreatePoLine n = *this;
    if (c.lineNumber)
        n.lineNumber = *c.lineNumber;
    if (c.domesticOnly)
        n.domesticOnly = *c.domesticOnly;
    if (c.description)
        n.description = c.description;
    // Settable fields can be emptied as well as replaced: kClear removes the quantity, while
    // leaving it out keeps it. Plain optionals such as the description can only be replaced.
    c.quantity.applyTo(n.quantity);
    if (c.quantityUnit)
        n.quantityUnit = *c.quantityUnit;
    c.unitPrice.applyTo(n.unitPrice);
    if (c.pricingUnit)
        n.pricingUnit = *c.pricingUnit;
    c.productTag.applyTo(n.productTag);
    c.product.applyTo(n.product);
    c.cartItemId.applyTo(n.cartItemId);
    c.deliveryDate.applyTo(n.deliveryDate);
    c.originalPrices.applyTo(n.originalPrices);
    if (c.isBundleFeeApplied)
        n.isBundleFeeApplied = *c.isBundleFeeApplied;
    if (c.qtyInvalid)
        n.qtyInvalid = *c.qtyInvalid;
    c.suggestedQty.applyTo(n.suggestedQty);
    c.calculationPrice.applyTo(n.calculationPrice);
    c.extendedPrice.applyTo(n.extendedPrice);
    c.lineSessionId.applyTo(n.lineSessionId);
    c.bundleQtyOffer.applyTo(n.bundleQtyOffer);
    c.preBundleQty.applyTo(n.preBundleQty);
    c.lineStatus.applyTo(n.lineStatus);
    return n;
}

const Json& CreatePoLine::productRow() const
{
    // Two tests are needed, because the optional can be set and still hold a null pointer. The
    // returned reference lasts only as long as the row behind it.
    return product && *product ? **product : emptyObject();
}

std::optional<double> CreatePoLine::orderIncrement() const
{
    if (!product || !*product)
        return std::nullopt;
    return productOrderIncrement(**product, quantityUnit);
}

QStringList CreatePoLine::pricingUnitOptions() const
{
    const Json* v = rowValue(productRow(), QStringLiteral("PUM_Dropdown_Options"));
    // A missing key, a value that is not text and a blank list all lead to the default units.
    if (v)
        if (auto options = splitDropdownOptions(*v))
            return *options;
    return {QStringLiteral("PC"), QStringLiteral("CWT"), QStringLiteral("LB"), QStringLiteral("FT")};
}

QStringList CreatePoLine::quantityUnitOptions() const
{
    const Json* v = rowValue(productRow(), QStringLiteral("QUM_Dropdown_Options"));
    if (v)
        if (auto options = splitDropdownOptions(*v))
            return *options;
    return {QStringLiteral("PC"), QStringLiteral("LB"), QStringLiteral("FT")};
}

bool CreatePoLine::isDomesticOnlyFlagShown() const
{
    // Without a product the flag is shown, but canToggleDomesticOnly still refuses the change.
    // With a product, a missing or false value hides it.
    if (!product || !*product)
        return true;
    const Json* v = rowValue(**product, QStringLiteral("domestic_material_only"));
    return v && isTruthyFlag(*v);
}

std::optional<QString> CreatePoLine::qtyIncrementMessage(bool suppressed) const
{
    // A message needs a quantity already marked invalid and a line that has a description.
    if (suppressed || !qtyInvalid || !description)
        return std::nullopt;
    const double increment = orderIncrement().value_or(0);
    int decimals = 0;
    const QString unit = quantityUnit.toLower();
    if (unit != QLatin1String("pc") && unit != QLatin1String("ea")) {
        const Json* raw = rowValue(productRow(), QStringLiteral("order_increment_") + normalizedUnit(quantityUnit));
        // Decimals are counted on the raw value, since a JSON integer or a text like "20" has to
        // show none. For the unit LB and an increment of "2.50" the message ends in 2.5; piece
        // units skip this and show whole numbers.
        decimals = raw && asNumber(*raw) ? qtyDecimalPlaces(*raw) : 0;
    }
    return QStringLiteral("Quantity can only be multiples of ") + formatQtyGrouped(increment, decimals);
}

} // namespace ferrolyn
