#pragma once

// The buyer side of the checkout configuration: the broken-bundle fee, its
// multiplier per order-weight bracket and the bundle tolerance ranges.

#include "features/purchase_order/models/create_po_line.h"

#include <optional>
#include <vector>

namespace ferrolyn {

struct AdminCheckoutConfig {
    std::vector<BundleMultiplierBracket> volumePricingBrackets;
    std::vector<BundleToleranceRange> bundleBreakingTolerance;
    double brokenBundleFee = 0;
    double maxOrderValueToRemoveBbFee = 10000;
    double minimumOrderValueCheckout = 1000;
    QString pricingBracketOrderUnit = QStringLiteral("dollar");

    // Throws PoRowTypeError for a value of the wrong kind.
    static AdminCheckoutConfig fromJson(const Json& row);
    AdminCheckoutConfig withMultiplierMatrix(std::vector<BundleMultiplierBracket> brackets) const;
    bool operator==(const AdminCheckoutConfig&) const = default;
};

// Multiplier brackets of the reference data's "volume_pricing_brackets": sorted by
// "bracket", rows without a multiplier left out. Throws for a bound that is not a number.
std::vector<BundleMultiplierBracket> parseVolumePricingBrackets(const Json& value);

// Weight brackets of the same rows, in the reference data's order. Throws when the
// value is neither a list nor absent, or a bound is not a number.
std::vector<WeightBracket> parseWeightBrackets(const Json& value);

// Weight brackets of a loaded reference-data map: none without a map or without
// "volume_pricing_brackets". Throws as parseWeightBrackets does.
std::vector<WeightBracket> weightBracketsOf(const Json* referenceData);

// The fetched configuration with the reference data's multiplier brackets, when there are any.
AdminCheckoutConfig mergeCheckoutConfigWithReferenceData(const AdminCheckoutConfig& fetched,
                                                         const Json& referenceData);

// 1-based gear of a weight for display, or none.
std::optional<int> activeGearFor(qint64 weight, const std::vector<WeightBracket>& brackets);

} // namespace ferrolyn
