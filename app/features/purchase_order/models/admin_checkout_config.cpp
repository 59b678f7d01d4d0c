/*
 * Reads the checkout configuration and the order-weight brackets from JSON, and finds the bracket
 * a weight falls in. The configuration row supplies fees, limits and tolerance ranges; its
 * multiplier brackets are filled in afterwards by the merge with the reference data. Two parsers
 * read the same bracket rows differently: one sorts them and drops rows without a multiplier, the
 * other keeps list order because a position there is a gear number.
 */
#include "features/purchase_order/models/admin_checkout_config.h"

#include "features/purchase_order/utils/po_json_read.h"

#include <algorithm>
#include <cmath>

namespace ferrolyn {

AdminCheckoutConfig AdminCheckoutConfig::fromJson(const Json& row)
{
    AdminCheckoutConfig c;
    // An absent or null list leaves the ranges empty, while a value of another kind throws instead
    // of being ignored.
    if (row.is_object() && row.contains("bundle_breaking_tolerance") && !row["bundle_breaking_tolerance"].is_null()) {
        const Json& list = row["bundle_breaking_tolerance"];
        if (!list.is_array())
            throw PoRowTypeError("bundle_breaking_tolerance", "a list");
        for (const Json& element : list) {
            if (!element.is_object())
                throw PoRowTypeError("bundle_breaking_tolerance", "a list of objects");
            c.bundleBreakingTolerance.push_back(BundleToleranceRange::fromJson(element));
        }
    }
    // Each fallback is the member's own default, so a row without
    // "max_order_value_to_remove_bb_fee" keeps 10000.
    c.brokenBundleFee = po_read::optNumber(row, "broken_bundle_fee").value_or(c.brokenBundleFee);
    c.maxOrderValueToRemoveBbFee =
        po_read::optNumber(row, "max_order_value_to_remove_bb_fee").value_or(c.maxOrderValueToRemoveBbFee);
    c.minimumOrderValueCheckout =
        po_read::optNumber(row, "minimum_order_value_checkout").value_or(c.minimumOrderValueCheckout);
    c.pricingBracketOrderUnit = po_read::text(row, "pricing_bracket_order_unit", c.pricingBracketOrderUnit);
    return c;
}

AdminCheckoutConfig AdminCheckoutConfig::withMultiplierMatrix(std::vector<BundleMultiplierBracket> brackets) const
{
    AdminCheckoutConfig copy = *this;
    copy.volumePricingBrackets = std::move(brackets);
    return copy;
}

std::vector<BundleMultiplierBracket> parseVolumePricingBrackets(const Json& value)
{
    // Anything but a list gives no brackets here, where parseWeightBrackets would throw.
    if (!value.is_array())
        return {};
    // The pointers refer into `value`, which must stay unchanged until the rows have been read
    // below.
    std::vector<std::pair<qint64, const Json*>> rows;
    for (const Json& element : value) {
        if (!element.is_object())
            continue;
        const double bracket = po_read::optNumber(element, "bracket").value_or(0);
        // The sort key is cut to a whole number, so 2.9 sorts as 2, and a row without "bracket"
        // sorts as 0. The stable sort keeps list order among equal keys.
        rows.emplace_back(static_cast<qint64>(std::trunc(bracket)), &element);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BundleMultiplierBracket> out;
    for (const auto& [number, row] : rows) {
        const auto multiplier = po_read::optNumber(*row, "breaking_bundle_multiplier");
        if (!multiplier)
            continue;
        out.push_back({po_read::optNumber(*row, "low_value_lbs").value_or(0),
                       po_read::optNumber(*row, "high_value_lbs"), *multiplier});
    }
    return out;
}

std::vector<WeightBracket> parseWeightBrackets(const Json& value)
{
    if (value.is_null())
        return {};
    if (!value.is_array())
        throw PoRowTypeError("volume_pricing_brackets", "a list");
    std::vector<WeightBracket> out;
    // Elements that are not objects are skipped and take no gear number.
    for (const Json& element : value)
        if (element.is_object())
            out.push_back({po_read::optNumber(element, "low_value_lbs").value_or(0),
                           po_read::optNumber(element, "high_value_lbs")});
    return out;
}

std::vector<WeightBracket> weightBracketsOf(const Json* referenceData)
{
    if (!referenceData || !referenceData->is_object() || !referenceData->contains("volume_pricing_brackets"))
        return {};
    return parseWeightBrackets((*referenceData)["volume_pricing_brackets"]);
}

AdminCheckoutConfig mergeCheckoutConfigWithReferenceData(const AdminCheckoutConfig& fetched,
                                                         const Json& referenceData)
{
    const Json brackets = referenceData.is_object() && referenceData.contains("volume_pricing_brackets")
                              ? referenceData["volume_pricing_brackets"]
                              : Json();
    auto parsed = parseVolumePricingBrackets(brackets);
    // An empty result keeps the brackets already in the fetched configuration instead of wiping
    // them.
    return parsed.empty() ? fetched : fetched.withMultiplierMatrix(std::move(parsed));
}

std::optional<int> activeGearFor(qint64 weight, const std::vector<WeightBracket>& brackets)
{
    // Relies on the first bracket having the lowest bound, since the list is not sorted here.
    if (brackets.empty() || static_cast<double>(weight) < brackets.front().lowValueLbs)
        return std::nullopt;
    const double w = static_cast<double>(weight);
    for (std::size_t i = 0; i < brackets.size(); ++i) {
        const auto& b = brackets[i];
        // Both bounds are inclusive and the first match wins: with brackets 0 to 500 and 500 to
        // 1000, a weight of 500 gives gear 1 and 501 gives gear 2. A missing upper bound has no
        // limit.
        if (w >= b.lowValueLbs && (!b.highValueLbs || w <= *b.highValueLbs))
            return static_cast<int>(i) + 1;
    }
    // A weight above the last upper bound keeps the last gear, so 1200 still gives 2 in that
    // example.
    return static_cast<int>(brackets.size());
}

} // namespace ferrolyn
