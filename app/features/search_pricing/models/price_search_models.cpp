/*
 * Converts pricing units to and from their text names and reads the four-decimal unit set from
 * reference data. One switch holds the names; the label and the reverse lookup are both built on
 * it, so a changed name reaches all three. A new unit must also join the array, or the reverse
 * lookup will not find it.
 */
#include "features/search_pricing/models/price_search_models.h"

#include "features/auth_onboarding/reference_data_notifier.h"

namespace ferrolyn {

const std::array<PricingUnit, 5>& allPricingUnits()
{
    static const std::array<PricingUnit, 5> units{PricingUnit::ft, PricingUnit::pc, PricingUnit::lb, PricingUnit::cwt,
                                                  PricingUnit::nton};
    return units;
}

QString pricingUnitName(PricingUnit unit)
{
    switch (unit) {
    case PricingUnit::ft:
        return QStringLiteral("ft");
    case PricingUnit::pc:
        return QStringLiteral("pc");
    case PricingUnit::lb:
        return QStringLiteral("lb");
    case PricingUnit::cwt:
        return QStringLiteral("cwt");
    case PricingUnit::nton:
        return QStringLiteral("nton");
    }
    return QString();
}

QString pricingUnitLabel(PricingUnit unit)
{
    return pricingUnitName(unit).toUpper();
}

std::optional<PricingUnit> pricingUnitFromName(const QString& name)
{
    // The match is exact and case-sensitive: "lb" gives a unit, while the label form "LB" gives
    // none.
    for (PricingUnit u : allPricingUnits())
        if (pricingUnitName(u) == name)
            return u;
    return std::nullopt;
}

std::optional<QSet<QString>> parseFourDecimalUnits(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    return fourDecimalUnitsOrDefault(value);
}

} // namespace ferrolyn
