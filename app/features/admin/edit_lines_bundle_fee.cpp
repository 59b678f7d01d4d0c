#include "features/admin/edit_lines_bundle_fee.h"

#include "features/purchase_order/utils/pricing_engine.h"

#include <cmath>

namespace ferrolyn {

namespace edit_lines_bundle_fee_detail {

// Catalogue keys as the pricing rules read them ("pc_bdl", "order_increment_ft"),
// whatever case the row came in.
Json lowerKeyedRow(const Json& row)
{
    Json out = Json::object();
    if (row.is_object())
        for (auto it = row.begin(); it != row.end(); ++it)
            out[QString::fromStdString(it.key()).toLower().toStdString()] = it.value();
    return out;
}

} // namespace edit_lines_bundle_fee_detail

EditLineBundleFee editLineBundleFee(const AdminCheckoutConfig& config, const Json& catalogueRow, const QString& qtyUnit,
                                    InvoiceDecimal qty, InvoiceDecimal basePricePerLb, InvoiceDecimal lineWeightLb,
                                    InvoiceDecimal orderWeightLb)
{
    EditLineBundleFee out;
    out.pricePerLb = basePricePerLb;
    if (qty <= 0 || lineWeightLb <= 0 || basePricePerLb < 0)
        return out;
    const QString unit = qtyUnit.trimmed().toLower();
    const Json row = edit_lines_bundle_fee_detail::lowerKeyedRow(catalogueRow);
    const double quantity = double(qty) / double(kInvoiceDecimalOne);
    const double orderWeight = double(orderWeightLb) / double(kInvoiceDecimalOne);
    const double bundleSize = bundlePerUnitFor(row, unit).value_or(0);
    out.bundleQty = findClosestBundleMultipleInTolerance(bundleSize, row, quantity, unit,
                                                         config.bundleBreakingTolerance);
    if (!isBundleBrokenFeeApplied(bundleSize, config.volumePricingBrackets, quantity, orderWeight))
        return out;
    const double fee = config.brokenBundleFee * findMultiplierForWeightBracket(orderWeight, config.volumePricingBrackets);
    if (!std::isfinite(fee) || fee < 0 || fee > 1e9)
        return out;
    out.applied = true;
    out.feeCents = qint64(std::llround(fee * 100));
    // (base × pounds + fee) / pounds, to the millionth half up. The line's
    // amount is then its material plus the fee to within a cent.
    using Wide = __int128;
    const Wide numerator = Wide(basePricePerLb) * lineWeightLb + Wide(out.feeCents) * 10'000 * kInvoiceDecimalOne;
    out.pricePerLb = InvoiceDecimal((numerator * 2 + lineWeightLb) / (Wide(lineWeightLb) * 2));
    return out;
}

} // namespace ferrolyn
