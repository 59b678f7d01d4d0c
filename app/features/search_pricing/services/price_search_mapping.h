#pragma once

// Mappings of the price search between catalogue rows, products, prices and
// share lines. Pure functions.

#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/search_pricing/models/price_search_models.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

// true, the number 1, the text "1" or the text "true".
bool isTruthyDomesticFlag(const Json& value);

PriceSearchProduct toPriceSearchProduct(const Json& row);
PriceSearchProduct toPriceSearchProduct(const CatalogueRow& row);

// Exactly the five units in unit order: the server's number for each (0 when missing) times the multiplier.
UnitPrices realUnitPricesZeroFilled(const UnitPrices* serverPrices, double multiplier);

// The neutral columns of a safe product's row ("ft", "pc", "lb", "cwt"; no "nton").
UnitPrices safeProductUnitPrices(const Json& row);
UnitPrices safeProductUnitPrices(const CatalogueRow& row);

// The product's price in the context's unit: a safe product from its neutral
// column (no spread, 0 for "nton"); otherwise the map's price times the rate
// when the buyer is discounted.
double priceForProduct(const PriceSearchProduct& product, const PriceSearchContext& context, bool isDiscounted,
                       const ProductPriceMap& prices, const ProductMapping& mapping, double discountRate);
UnitPrices priceForAllUnits(const PriceSearchProduct& product, const PriceSearchContext& context, bool isDiscounted,
                            const ProductPriceMap& prices, const ProductMapping& mapping, double discountRate);

// Domestic filter; an empty query passes, a one-character one does not; then every query token must match a key.
bool defaultPriceSearchFilter(const PriceSearchProduct& product, const QString& query,
                              const PriceSearchContext& context);

// One priced row as sharing reads it.
struct ShareSourceRow {
    PriceSearchProduct product;
    double price = 0;
    std::optional<UnitPrices> allUnits;
};

using AllUnitPricesFn = std::function<UnitPrices(const PriceSearchProduct&)>;
using DecimalsFn = std::function<int(const PriceSearchProduct&)>;

// The selected rows (all rows when nothing is selected), in row order.
QList<ShareProduct> shareProductsFor(const AllUnitPricesFn& allUnits, const DecimalsFn& decimals,
                                     const QList<ShareSourceRow>& rows, const QSet<QString>& selectedIds,
                                     PricingUnit shareUnit);

} // namespace ferrolyn
