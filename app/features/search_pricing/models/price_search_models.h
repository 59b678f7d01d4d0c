#pragma once

// The price search's pricing units, its header context and its products.

#include "core/pricing/pricing_rules.h"
#include "core/utils/json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace ferrolyn {

// In the order of every unit list of the price search.
enum class PricingUnit { ft, pc, lb, cwt, nton };

const std::array<PricingUnit, 5>& allPricingUnits();
// "ft", "pc", "lb", "cwt", "nton".
QString pricingUnitName(PricingUnit unit);
// The name upper-cased.
QString pricingUnitLabel(PricingUnit unit);
std::optional<PricingUnit> pricingUnitFromName(const QString& name);

// The four-decimal set of a reference-data value; none for null (the
// reference-data reader's `fourDecimalUnitsOrDefault` gives {"lb"} then).
std::optional<QSet<QString>> parseFourDecimalUnits(const Json& value);

struct PriceSearchContext {
    QString zip;
    int orderSize = 0;
    PricingUnit unit = PricingUnit::cwt;
    bool domesticRequired = false;

    bool operator==(const PriceSearchContext&) const = default;
    PriceSearchContext withUnit(PricingUnit u) const
    {
        PriceSearchContext c = *this;
        c.unit = u;
        return c;
    }
};

struct PriceSearchProduct {
    QString productId;
    QString description;
    bool domestic = false;
    QStringList searchKeys;

    bool operator==(const PriceSearchProduct&) const = default;
};

struct ShareProduct {
    QString description;
    double price = 0;
    QString unitLabel;
    QString productId;
    std::optional<UnitPrices> prices;
    int decimals = 2;

    bool operator==(const ShareProduct&) const = default;
};

} // namespace ferrolyn
