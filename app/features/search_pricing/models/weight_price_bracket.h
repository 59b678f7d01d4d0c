#pragma once

// Order-size brackets of the tenant's volume pricing and the price search's
// header defaults: order-size choices, the unit choice and the seed ZIP.

#include "core/utils/json.h"
#include "features/auth_onboarding/catalogue_row.h"
#include "features/search_pricing/models/price_search_models.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct WeightPriceBracket {
    int id = 0;
    bool isDefault = false;
    qint64 lowValueLbs = 0;
    qint64 highValueLbs = 0;

    bool operator==(const WeightPriceBracket&) const = default;

    // A bound or id that is present but not a number reads as 0.
    static WeightPriceBracket fromJson(const Json& map);
    // The map elements of a list, sorted by `lowValueLbs` (stable); not a list gives none.
    static QList<WeightPriceBracket> parseList(const Json& value);
    // "5,000 to 9,999", or "40,000+" for the list's last bracket.
    QString dropdownLabel(const QList<WeightPriceBracket>& brackets) const;
};

struct PriceSearchOrderSizeOption {
    qint64 orderSize = 0;
    QString label;
    bool operator==(const PriceSearchOrderSizeOption&) const = default;
};

// "#,###".
QString formatPounds(qint64 pounds);

// 5000 without brackets; else the first default bracket, else the first (fewer than 3) or third one.
qint64 defaultOrderSizeFromBrackets(const QList<WeightPriceBracket>& brackets);
QList<PriceSearchOrderSizeOption> orderSizeOptionsFromBrackets(const QList<WeightPriceBracket>& brackets);

// The lower-cased units of every row's "PUM_Dropdown_Options" text ("ea" read as "pc").
QSet<QString> collectAvailablePriceUnits(const std::vector<Json>& rows);
QSet<QString> collectAvailablePriceUnits(const ProductRows& rows);
// The offered units in unit order; all five when none of the set names a unit.
QList<PricingUnit> pricingUnitOptionsFor(const QSet<QString>& available);

inline const QString kFallbackPriceSearchZip = QStringLiteral("63105");

// Five ASCII digits.
bool isValidPriceSearchZip(const QString& zip);

// The buyer's saved "price_search_zip" (at "user"), trimmed; "63105" when it is blank.
// A text that is not a ZIP is kept so the field shows it and refuses to price.
QString defaultPriceSearchZip(const std::optional<Json>& buyerSettings);
// "duvanel" prices from its pickup location (empty without one); others from the buyer settings.
QString defaultPriceSearchZipFor(const QString& clientId, const std::optional<QString>& pickupZip,
                                 const std::optional<Json>& buyerSettings);

// What the ZIP field shows for a seed ZIP and what may be priced for it.
struct PriceSearchZipSeed {
    QString fieldText;
    // The ZIP to price for; none when the field's text is not a ZIP.
    std::optional<QString> pricingZip;
    // The field's error, with no pricing.
    std::optional<QString> error;
    bool operator==(const PriceSearchZipSeed&) const = default;
};

inline const QString kInvalidZipFieldError = QStringLiteral("Enter a 5-digit ZIP code");

// A blank seed shows and prices "63105"; any other seed is shown as given and
// priced only when it is a ZIP.
PriceSearchZipSeed priceSearchZipSeed(const QString& seed);

} // namespace ferrolyn
