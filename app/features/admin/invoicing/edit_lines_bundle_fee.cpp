/*
 * Turns a pricing reply and a catalogue row into the prices, units, quantity checks and
 * broken-bundle fee of an order line. The functions keep no state and hand results on by value.
 * editLineSpreadMultipliers picks the two factors, editLineSpreadPrices multiplies the reply by
 * them into per-unit maps, and editLineUnitPrice reads one price back out. Such a price per pound
 * is what editLineBundleFee takes as its base. Amounts are integer millionths; doubles appear only
 * where the JSON numbers and the pricing rules need them.
 */
#include "features/admin/invoicing/edit_lines_bundle_fee.h"

#include "features/purchase_order/utils/pricing_engine.h"

#include <cmath>

namespace ferrolyn {

namespace edit_lines_bundle_fee_detail {

// Catalogue keys as the pricing rules read them ("pc_bdl", "order_increment_ft"),
// whatever case the row came in.
Json lowerKeyedRow(const Json& row)
{
    // A row that is not an object gives an empty object. Of two keys that differ only in case, the
    // one iterated last wins.
    Json out = Json::object();
    if (row.is_object())
        for (auto it = row.begin(); it != row.end(); ++it)
            out[QString::fromStdString(it.key()).toLower().toStdString()] = it.value();
    return out;
}

QStringList unitOptions(const Json& row, const char* key)
{
    QStringList units;
    const auto it = row.is_object() ? row.find(key) : row.end();
    if (!row.is_object() || it == row.end())
        return units;
    QStringList parts;
    // Accepts a comma-separated string or an array of strings; other types give an empty list.
    // "ft, pc," becomes FT and PC, because blank parts are dropped below.
    if (it->is_string())
        parts = QString::fromStdString(it->get<std::string>()).split(QLatin1Char(','));
    else if (it->is_array())
        for (const Json& v : *it)
            if (v.is_string())
                parts << QString::fromStdString(v.get<std::string>());
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            units << part.trimmed().toUpper();
    return units;
}

} // namespace edit_lines_bundle_fee_detail

EditLineSpread editLineSpreadMultipliers(std::optional<double> buyerSpreadRate, bool isBuyerSpread, bool isExistingLine,
                                         bool isSafeProductCode, std::optional<double> lineBuyerRate,
                                         std::optional<double> lineSellerRate, bool hasSeller,
                                         std::optional<double> sellerSpreadRate)
{
    EditLineSpread out;
    // This case comes first, so a placed line of an order with a seller ignores isBuyerSpread and
    // the spread rates altogether.
    if (hasSeller && isExistingLine) {
        if (isSafeProductCode)
            return out;
        out.buyer = lineBuyerRate && *lineBuyerRate != 0 ? *lineBuyerRate : 1;
        out.seller = lineSellerRate && *lineSellerRate != 0 ? *lineSellerRate : 1;
        return out;
    }
    // Reached by new lines and by placed lines without a seller. Only a missing rate becomes 1
    // here; a rate of 0 is kept and makes the prices 0, unlike the line rates above.
    if (isBuyerSpread) {
        out.buyer = buyerSpreadRate.value_or(1);
        out.seller = sellerSpreadRate.value_or(1);
    }
    return out;
}

EditLinePrices editLineSpreadPrices(const Json& prices, const EditLineSpread& spread)
{
    EditLinePrices out;
    if (!prices.is_object())
        return out;
    for (auto it = prices.begin(); it != prices.end(); ++it) {
        if (!it->is_number())
            continue;
        const QString unit = invoiceUnitKey(QString::fromStdString(it.key()));
        const double raw = it->get<double>();
        const auto spreadOf = [raw](double m) -> InvoiceDecimal {
            // A product that is not finite would have no decimal text, so it is stored as 0.
            // Otherwise fixed notation avoids an exponent: 0.5 at a multiplier of 1.1 is parsed
            // from "0.550000000" as 550,000 millionths.
            const double value = raw == 0 ? 0.0 : raw * m;
            return std::isfinite(value) ? parseInvoiceDecimal(QString::number(value, 'f', 9)).value_or(0) : 0;
        };
        out.buyer[unit] = spreadOf(spread.buyer);
        out.seller[unit] = spreadOf(spread.seller);
    }
    return out;
}

std::optional<InvoiceDecimal> editLineUnitPrice(const EditLinePriceMap& prices, const QString& unit)
{
    const auto it = prices.find(invoiceUnitKey(unit));
    if (it == prices.end())
        return std::nullopt;
    // Going through text rounds the stored millionths to the unit's decimals, so callers calculate
    // with the same figure that is displayed.
    return parseInvoiceDecimal(invoiceDecimalText(it->second, invoicePricePrecision(unit)));
}

QString editLineIncrementProblem(const InvoiceIncrements& increments, const QString& qtyUnit, InvoiceDecimal qty)
{
    const auto it = increments.find(invoiceUnitKey(qtyUnit));
    // The test for 0 must come before the remainder below, which would otherwise divide by zero.
    // With an increment of 20, a quantity of 50 leaves 10,000,000 millionths and is refused, while
    // 40 leaves 0.
    if (qty <= 0 || it == increments.end() || it->second == 0)
        return {};
    // Both are millionths, so the rest of an exact multiple is exactly 0.
    if (qty % it->second == 0)
        return {};
    return QStringLiteral("Quantity can only be multiples of ") + invoiceQuantityText(it->second);
}

QStringList editLineQtyUnitsOf(const Json& catalogueRow)
{
    return edit_lines_bundle_fee_detail::unitOptions(catalogueRow, "QUM_Dropdown_Options");
}

QStringList editLinePriceUnitsOf(const Json& catalogueRow)
{
    QStringList units = edit_lines_bundle_fee_detail::unitOptions(catalogueRow, "PUM_Dropdown_Options");
    // unitOptions has already trimmed and upper-cased the names, so these two exact spellings
    // cover any case in the row.
    units.removeIf([](const QString& u) { return u == QLatin1String("NET_TON") || u == QLatin1String("NET TON"); });
    return units;
}

EditLineBundleFee editLineBundleFee(const AdminCheckoutConfig& config, const Json& catalogueRow, const QString& qtyUnit,
                                    InvoiceDecimal qty, InvoiceDecimal basePricePerLb, InvoiceDecimal lineWeightLb,
                                    InvoiceDecimal orderWeightLb)
{
    EditLineBundleFee out;
    out.pricePerLb = basePricePerLb;
    // The weight is the divisor of the final price, so it must be above 0. The early return leaves
    // the base price and no suggested quantity.
    if (qty <= 0 || lineWeightLb <= 0 || basePricePerLb < 0)
        return out;
    const QString unit = qtyUnit.trimmed().toLower();
    const Json row = edit_lines_bundle_fee_detail::lowerKeyedRow(catalogueRow);
    const double quantity = double(qty) / double(kInvoiceDecimalOne);
    const double orderWeight = double(orderWeightLb) / double(kInvoiceDecimalOne);
    const double bundleSize = bundlePerUnitFor(row, unit).value_or(0);
    // Set before the fee is decided, so the suggestion is returned even when no fee applies.
    out.bundleQty = findClosestBundleMultipleInTolerance(bundleSize, row, quantity, unit,
                                                         config.bundleBreakingTolerance);
    if (!isBundleBrokenFeeApplied(bundleSize, config.volumePricingBrackets, quantity, orderWeight))
        return out;
    const double fee = config.brokenBundleFee * findMultiplierForWeightBracket(orderWeight, config.volumePricingBrackets);
    // llround has no defined result for a value it cannot represent, so a fee outside this range
    // is dropped before the conversion to cents.
    if (!std::isfinite(fee) || fee < 0 || fee > 1e9)
        return out;
    out.applied = true;
    out.feeCents = qint64(std::llround(fee * 100));
    // (base × pounds + fee) / pounds, to the millionth half up. The line's
    // amount is then its material plus the fee to within a cent.
    using Wide = __int128;
    // Both terms are in millionths of millionths, which can pass 64 bits. For 0.50 a pound, 200
    // pounds and a fee of 25.00: 10^14 + 2.5 × 10^13, divided by 200,000,000, gives 625,000, or
    // 0.625 a pound. Neither term is negative, so adding half the divisor rounds half up.
    const Wide numerator = Wide(basePricePerLb) * lineWeightLb + Wide(out.feeCents) * 10'000 * kInvoiceDecimalOne;
    out.pricePerLb = InvoiceDecimal((numerator * 2 + lineWeightLb) / (Wide(lineWeightLb) * 2));
    return out;
}

} // namespace ferrolyn
