/*
 * Turns catalogue rows, held either as JSON or as CatalogueRow, into products, and works out what
 * a product costs in a unit. A price has two sources: the neutral column of the product's own row
 * when that row is a safe one, and otherwise the price map, where the discount rate may apply. The
 * filter decides which products a typed query keeps, and shareProductsFor turns rows that are
 * already priced into share lines. The suggestion index reads rows by the same rules as the
 * CatalogueRow overload, so a change to one has to be made in the other.
 */
#include "features/search_pricing/services/price_search_mapping.h"

#include "core/search/product_search.h"
#include "features/purchase_order/models/create_po_line.h"

namespace ferrolyn {

// Text is compared exactly, so "True" and "yes" do not count as domestic, and neither do null,
// arrays or objects. The number 1.0 passes and 2 does not.
bool isTruthyDomesticFlag(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1.0;
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        return s == "1" || s == "true";
    }
    return false;
}

// A row that is not an object gives a default product. Missing and null columns both leave an
// empty text, so jsonToText is not called on a null.
PriceSearchProduct toPriceSearchProduct(const Json& row)
{
    PriceSearchProduct p;
    if (!row.is_object())
        return p;
    const auto id = row.find("Product_ID");
    p.productId = id == row.end() || id->is_null() ? QString() : jsonToText(*id);
    const auto desc = row.find("UI_Description");
    p.description = desc == row.end() || desc->is_null() ? QString() : jsonToText(*desc);
    const auto dom = row.find("domestic_material_only");
    p.domestic = dom != row.end() && isTruthyDomesticFlag(*dom);
    p.searchKeys = productSearchKeys(row);
    return p;
}

// A null pointer gives zero for every unit. With server prices ft 2 and lb 0.5 and a multiplier of
// 1.1, the result holds ft 2.2, lb 0.55 and 0 for the rest; server entries under other names are
// dropped.
UnitPrices realUnitPricesZeroFilled(const UnitPrices* serverPrices, double multiplier)
{
    UnitPrices out;
    for (PricingUnit u : allPricingUnits()) {
        const QString name = pricingUnitName(u);
        const double value = serverPrices ? serverPrices->value(name, 0.0) : 0.0;
        out.insert(name, value * multiplier);
    }
    return out;
}

PriceSearchProduct toPriceSearchProduct(const CatalogueRow& row)
{
    PriceSearchProduct p;
    if (row.contains("Product_ID") && !row.isNull("Product_ID"))
        p.productId = row.text("Product_ID");
    if (row.contains("UI_Description") && !row.isNull("UI_Description"))
        p.description = row.text("UI_Description");
    const std::optional<Json> dom = row.find("domestic_material_only");
    p.domestic = dom && isTruthyDomesticFlag(*dom);
    // The "Key..." columns in row order, as productSearchKeys takes them.
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. It is case sensitive: "Key1" passes, "key1" and "MyKey" do not.
        if (row.keyAt(i).rfind("Key", 0) != 0 || row.isNullAt(i))
            continue;
        const QString text = row.textAt(i);
        if (!text.isEmpty())
            p.searchKeys << text;
    }
    return p;
}

UnitPrices safeProductUnitPrices(const CatalogueRow& row)
{
    UnitPrices out;
    for (const auto& [unit, column] : neutralPriceColumns()) {
        const std::optional<Json> value = row.find(toStd(column));
        // A missing column goes on as a null pointer, so each neutral unit gets an entry whatever
        // the row holds.
        out.insert(unit, catalogPriceValue(value ? &*value : nullptr));
    }
    return out;
}

UnitPrices safeProductUnitPrices(const Json& row)
{
    UnitPrices out;
    for (const auto& [unit, column] : neutralPriceColumns()) {
        // The object check comes first because find needs an object; any other JSON value still
        // yields an entry per neutral unit.
        const auto it = row.is_object() ? row.find(toStd(column)) : row.end();
        out.insert(unit, catalogPriceValue(row.is_object() && it != row.end() ? &*it : nullptr));
    }
    return out;
}

// The mapped row decides the source before the price map is looked at, so a safe product ignores
// both its map entry and the discount.
double priceForProduct(const PriceSearchProduct& product, const PriceSearchContext& context, bool isDiscounted,
                       const ProductPriceMap& prices, const ProductMapping& mapping, double discountRate)
{
    const QString unit = pricingUnitName(context.unit);
    const CatalogueRow* row = mapping.find(product.productId);
    if (row && isSafeProductRow(*row)) {
        for (const auto& [name, column] : neutralPriceColumns()) {
            if (name != unit)
                continue;
            const std::optional<Json> value = row->find(toStd(column));
            return catalogPriceValue(value ? &*value : nullptr);
        }
        // Reached when the unit has no neutral column. A safe product then costs 0 and does not
        // fall back to the price map.
        return 0;
    }
    const auto entry = prices.constFind(product.productId);
    // A product or unit absent from the map counts as 0. At a rate of 0.9 a map price of 20
    // becomes 18 for a discounted buyer and stays 20 for others.
    const double price = entry == prices.cend() ? 0.0 : entry->value(unit, 0.0);
    return price * (isDiscounted ? discountRate : 1.0);
}

UnitPrices priceForAllUnits(const PriceSearchProduct& product, const PriceSearchContext& context, bool isDiscounted,
                            const ProductPriceMap& prices, const ProductMapping& mapping, double discountRate)
{
    UnitPrices out;
    for (PricingUnit u : allPricingUnits())
        out.insert(pricingUnitName(u),
                   priceForProduct(product, context.withUnit(u), isDiscounted, prices, mapping, discountRate));
    return out;
}

// The domestic test runs first, so even an empty query hides non-domestic products when the
// context requires domestic ones. Length is measured after trimming: " a " counts as one character
// and matches nothing.
bool defaultPriceSearchFilter(const PriceSearchProduct& product, const QString& query,
                              const PriceSearchContext& context)
{
    if (context.domesticRequired && !product.domestic)
        return false;
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return true;
    if (trimmed.size() == 1)
        return false;
    return searchKeysMatchAllTokens(product.searchKeys, tokenizeProductSearchQuery(trimmed));
}

QList<ShareProduct> shareProductsFor(const AllUnitPricesFn& allUnits, const DecimalsFn& decimals,
                                     const QList<ShareSourceRow>& rows, const QSet<QString>& selectedIds,
                                     PricingUnit shareUnit)
{
    QList<ShareProduct> out;
    for (const ShareSourceRow& row : rows) {
        if (!selectedIds.isEmpty() && !selectedIds.contains(row.product.productId))
            continue;
        ShareProduct line;
        line.description = row.product.description;
        // The row's price is copied without conversion, while shareUnit only supplies the label.
        // The caller must therefore pass rows priced in shareUnit.
        line.price = row.price;
        line.unitLabel = pricingUnitLabel(shareUnit);
        line.productId = row.product.productId;
        // Prices already stored on the row win over the callback; with neither, the line keeps its
        // default prices.
        if (row.allUnits)
            line.prices = row.allUnits;
        else if (allUnits)
            line.prices = allUnits(row.product);
        line.decimals = decimals ? decimals(row.product) : 2;
        out.append(line);
    }
    return out;
}

} // namespace ferrolyn
