/*
 * Prices order lines, checks quantities against order increments, looks for nearby whole-bundle
 * quantities and sums weights and amounts. applyPriceToLine() prices a line through
 * priceForUnit(), which decides on the broken-bundle fee and spreads it over the quantity. The
 * prices it leaves on the line are what refreshDisplayPrice() and calculateMaterialTotalPrice()
 * work from later, so it has to run before them. No state is kept between calls: lines come in as
 * const and go out as changed copies.
 */
#include "features/purchase_order/utils/pricing_engine.h"

#include "core/utils/number_text.h"

#include <cmath>
#include <limits>

namespace ferrolyn {

PoPricingError::PoPricingError(const QString& message) : std::range_error(message.toStdString()) {}

namespace {

struct UnitPriceResult {
    double price = 0;
    bool bundleFeeApplied = false;
};

const Json* rowValue(const Json& row, const QString& key)
{
    if (!row.is_object())
        return nullptr;
    const auto it = row.find(toStd(key));
    return it == row.end() ? nullptr : &*it;
}

// The key is built from the unit, so "FT" looks up "ft_bdl". No result means the unit has no
// bundle, and priceForUnit() then charges no fee.
std::optional<double> bundleSizeFor(const Json& product, const QString& unit)
{
    const Json* v = rowValue(product, unit.toLower() + QStringLiteral("_bdl"));
    return v ? asNumber(*v) : std::nullopt;
}

// Plain decimal text without exponent.
bool hasPlainText(double value)
{
    return std::isfinite(value) && !realText(value).contains(QLatin1Char('e'));
}

// Counts digits after the dot in the shortest text: 0.125 gives 3, 20.05 gives 2. The value must
// have a text without exponent, which callers check first with hasPlainText().
int decimalsOf(double value)
{
    const QString text = realText(value);
    const auto dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    QString frac = text.mid(dot + 1);
    // "240.0" carries no real decimal digit.
    return frac == QLatin1String("0") ? 0 : static_cast<int>(frac.size());
}

// Rounds by printing and reading back, which removes binary noise: 0.1 + 0.2 read at four decimals
// is 0.3 again.
double fixedRead(double value, int decimals)
{
    return QString::number(value, 'f', decimals).toDouble();
}

// Keys of the price map must be lower case; a unit without a price counts as 0.
double priceAt(const UnitPriceMap& prices, const QString& unit)
{
    return prices.value(unit.toLower(), 0.0);
}

// Gives the price of one `target` unit. The fee decision depends on `quantityUnit` and its bundle
// size, not on `target`, so pricing the same line in two units yields the same decision.
UnitPriceResult priceForUnit(const QString& target, double fee, std::optional<double> bundleSize, bool claimed,
                             bool feeOn, const std::vector<BundleMultiplierBracket>& brackets,
                             const UnitPriceMap& prices, const Json& product, double quantity,
                             const QString& quantityUnit, std::optional<double> storedFee,
                             std::optional<bool> storedFlag, double weight)
{
    const double plain = priceAt(prices, target);
    if (!feeOn || !bundleSize)
        return {plain, false};
    const bool applied = shouldApplyBundleFee(*bundleSize, brackets, quantity, storedFlag, weight);
    const double price = updatePriceBasedOnBundle(fee, *bundleSize, brackets, plain, target, prices, product,
                                                  quantity, quantityUnit, weight, {claimed, storedFee, storedFlag});
    return {price, applied};
}

// The last bracket is open upwards even when it has a high value. Both ends are inclusive and
// callers take the first hit, so with 0-500 and 500-1000 a weight of 500 belongs to the first.
bool holds(double low, std::optional<double> high, double weight, bool last)
{
    if (last)
        return weight >= low;
    return low <= weight && (!high || weight <= *high);
}

struct PcPair {
    double bundlePieces;
    double quantityPieces;
};

// Brings a bundle and a quantity to pieces, so that they can be compared with tolerance ranges,
// which are in pieces. With an increment of 20 ft per piece, a 400 ft bundle is 20 pieces and 390
// ft is 19.5. Without a usable increment there is no result.
std::optional<PcPair> toPcPair(double bundleSize, const Json& product, double quantity, const QString& unit)
{
    if (unit.toLower() == QLatin1String("pc"))
        return PcPair{bundleSize, quantity};
    const auto i = productOrderIncrement(product, unit);
    if (!i || *i == 0)
        return std::nullopt;
    return PcPair{fixedRead(bundleSize / *i, 4), fixedRead(quantity / *i, 4)};
}

// The first range that contains `pieces` wins, so the order of overlapping ranges matters. The
// pointer refers into `ranges`.
const BundleToleranceRange* toleranceRangeFor(double pieces, const std::vector<BundleToleranceRange>& ranges)
{
    for (const auto& r : ranges)
        if (r.minPcPerBundle <= pieces && pieces <= r.maxPcPerBundle)
            return &r;
    return nullptr;
}

bool withinRange(const BundleToleranceRange& r, double candidate, double q)
{
    // A tolerance of 0 means the range itself is the limit: the candidate no longer counts, only
    // whether `q` lies between the range's ends.
    if (r.pcsTolerance == 0)
        return r.minPcPerBundle <= q && q <= r.maxPcPerBundle;
    return candidate - r.pcsTolerance <= q && q <= candidate + r.pcsTolerance;
}

std::optional<double> computeSuggestedQty(double quantity, double increment, const QString& unit)
{
    double s = increment;
    if (quantity > 0) {
        // Nearest multiple, halves going up, and at least one increment: with an increment of 20,
        // 47 gives 40, 50 gives 60 and 3 gives 20.
        s = std::round(quantity / increment) * increment;
        if (s <= increment)
            s = increment;
    }
    if (!std::isfinite(s))
        return std::nullopt;
    const QString u = unit.toLower();
    // Multiplying brings back binary noise (3 * 0.1 is 0.30000000000000004), so the result is cut
    // to the increment's own decimals, or to whole numbers for pieces.
    const int k = (u == QLatin1String("pc") || u == QLatin1String("ea")) ? 0 : decimalsOf(increment);
    return fixedRead(s, k);
}

QString qtyText(double value)
{
    return std::isfinite(value) ? numberText(value) : realText(value);
}

// Stops an infinity or NaN, for instance from an overflowing product, before it is stored on a
// line and spreads into the totals.
void requireFinite(double value, const char* what, const CreatePoLine& line)
{
    if (!std::isfinite(value))
        throw PoPricingError(QStringLiteral("Line %1 cannot be priced: its %2 is out of range.")
                                 .arg(line.lineNumber)
                                 .arg(QLatin1String(what)));
}

// The row's "Weight_Per_Piece" in lb when it is a positive number, else 0.
double catalogueWeightPerPiece(const Json& product)
{
    const Json* v = rowValue(product, QStringLiteral("Weight_Per_Piece"));
    const auto weight = v ? asNumber(*v) : std::nullopt;
    return weight && std::isfinite(*weight) && *weight > 0 ? *weight : 0;
}

} // namespace

// ---- fee decisions ----

double findMultiplierForWeightBracket(double weight, const std::vector<BundleMultiplierBracket>& brackets)
{
    if (brackets.empty())
        return 1;
    // Below the first bracket its multiplier is used anyway, so light orders are not exempt from
    // the fee.
    if (weight < brackets.front().lowValueLbs)
        return brackets.front().breakingBundleMultiplier;
    for (std::size_t i = 0; i < brackets.size(); ++i) {
        const auto& b = brackets[i];
        if (holds(b.lowValueLbs, b.highValueLbs, weight, i + 1 == brackets.size()))
            return b.breakingBundleMultiplier;
    }
    // Reached when the weight falls into a gap between two brackets; the fee then counts once.
    return 1;
}

bool shouldApplyWeightBracketBundleMultiplier(double weight, const std::vector<BundleMultiplierBracket>& brackets)
{
    // A multiplier of 0 switches the fee off for that bracket.
    return findMultiplierForWeightBracket(weight, brackets) != 0;
}

bool isBundleBrokenFeeApplied(double bundleSize, const std::vector<BundleMultiplierBracket>& brackets,
                              double quantity, double weight)
{
    // The part of a bundle left over decides. 450 ft in bundles of 400 ft is 1.125, so 0.125
    // remains and the bundle is broken; 800 ft leaves 0. The margins of 0.0001 at both ends absorb
    // division noise such as 1.99999999. Without a positive bundle size the fraction stays 1,
    // which means no fee.
    double fraction = 1;
    if (bundleSize > 0) {
        const double n = quantity / bundleSize;
        fraction = n - std::floor(n);
    }
    return fraction >= 0.0001 && fraction <= 0.9999 && shouldApplyWeightBracketBundleMultiplier(weight, brackets);
}

bool shouldApplyBundleFee(double bundleSize, const std::vector<BundleMultiplierBracket>& brackets, double quantity,
                          std::optional<bool> storedIsBundleFeeApplied, double weight)
{
    // A stored decision wins in both directions: a stored false suppresses the fee even for a
    // broken bundle.
    if (storedIsBundleFeeApplied)
        return *storedIsBundleFeeApplied;
    return isBundleBrokenFeeApplied(bundleSize, brackets, quantity, weight);
}

// Folds the fee into the unit price. Take 100 ft at 2.00 with a fee of 30, a multiplier of 1, and
// increments of 20 ft and 50 lb per piece. The total is 230 for 5 pieces, so the price is 230 /
// 100 = 2.30 per ft, or 230 / 250 = 0.92 per lb.
double updatePriceBasedOnBundle(double fee, double bundleSize, const std::vector<BundleMultiplierBracket>& brackets,
                                double price, const QString& unit, const UnitPriceMap& prices, const Json& product,
                                double quantity, const QString& quantityUnit, double weight,
                                const BundleFeeInputs& stored)
{
    if (!shouldApplyBundleFee(bundleSize, brackets, quantity, stored.storedIsBundleFeeApplied, weight))
        return price;
    double theFee = fee;
    double multiplier = 1;
    // A claimed line uses the fee stored with it and no multiplier, so today's fee and brackets do
    // not change it.
    if (stored.isClaimedOrderLine)
        theFee = stored.storedBundleFee.value_or(0);
    else
        multiplier = findMultiplierForWeightBracket(weight, brackets);
    const double total = priceAt(prices, quantityUnit) * quantity + theFee * multiplier;
    const auto qIncrement = productOrderIncrement(product, quantityUnit);
    const auto tIncrement = productOrderIncrement(product, unit);
    // Without both increments the quantity cannot be converted to the target unit, so the plain
    // price stands.
    if (!qIncrement || *qIncrement == 0 || !tIncrement)
        return price;
    const double divisor = (quantity / *qIncrement) * *tIncrement;
    // A quantity of 0 can get this far when a stored flag forces the fee.
    if (divisor == 0)
        return 0;
    return total / divisor;
}

double buyerSnapshotSpread(const CreatePoLine& line)
{
    if (isSafeProductRow(line.productRow()))
        return 1;
    // A missing rate and a rate of 0 both mean "no spread"; multiplying by 0 would wipe out the
    // prices.
    if (line.buyerSpreadRate && *line.buyerSpreadRate != 0)
        return *line.buyerSpreadRate;
    return 1;
}

// ---- line pricing ----

CreatePoLine applyPriceToLine(double fee, bool feeOn, const CreatePoLine& line,
                              const std::vector<BundleMultiplierBracket>& brackets, const UnitPriceMap& prices,
                              double weight, const PricingOptions& options)
{
    // Without a product row nothing is computed and the line keeps whatever prices it had.
    if (!line.product || !*line.product)
        return line;
    const Json& product = **line.product;
    const double quantity = line.quantity.value_or(0);
    requireFinite(quantity, "quantity", line);
    const auto bundleSize = bundleSizeFor(product, line.quantityUnit);
    // In a claimed order only lines with a cart item count as claimed; lines added since are
    // priced like new ones.
    const bool claimed = options.isClaimedOrder && line.cartItemId.has_value();

    double spread = 1;
    if (claimed)
        spread = buyerSnapshotSpread(line);
    else if (!isSafeProductRow(product) && options.discIsDiscounted)
        spread = options.discDiscountRate;

    // The copy with the spread already in it is what ends up in originalPrices: 2.00 at a spread
    // of 0.9 is kept as 1.80. `prices` must therefore come in without the spread, or it would be
    // applied twice.
    UnitPriceMap spreadPrices = prices;
    if (spread != 1)
        for (auto it = spreadPrices.begin(); it != spreadPrices.end(); ++it)
            it.value() *= spread;
    // Checked after the multiplication, so an overflow caused by the spread is caught as well.
    for (auto it = spreadPrices.cbegin(); it != spreadPrices.cend(); ++it)
        requireFinite(it.value(), "price", line);

    const auto storedFlag = claimed ? line.storedIsBundleFeeApplied : std::nullopt;
    // Two prices are needed: this one, per pricing unit, is for display and stays unrounded.
    const auto unitResult = priceForUnit(line.pricingUnit, fee, bundleSize, claimed, feeOn, brackets, spreadPrices,
                                         product, quantity, line.quantityUnit, line.storedBundleFee, storedFlag, weight);
    // This one, per quantity unit, is what the line's amount is built from, so the quantity never
    // has to be converted to the pricing unit.
    const auto calcResult = priceForUnit(line.quantityUnit, fee, bundleSize, claimed, feeOn, brackets, spreadPrices,
                                         product, quantity, line.quantityUnit, line.storedBundleFee, storedFlag, weight);
    // The line's amount is stored in cents, rounded once here; totals add these.
    const double extended = roundHalfUp(quantity * calcResult.price, 2);
    requireFinite(unitResult.price, "unit price", line);
    requireFinite(extended, "extended price", line);
    return line.copyWith({.unitPrice = unitResult.price,
                          .originalPrices = spreadPrices,
                          .isBundleFeeApplied = unitResult.bundleFeeApplied || calcResult.bundleFeeApplied,
                          .calculationPrice = calcResult.price,
                          .extendedPrice = extended});
}

// Recomputes the shown unit price and the fee flag only, for example after the pricing unit
// changed; calculationPrice and extendedPrice stay as applyPriceToLine() left them. originalPrices
// already include the spread, so none is applied here.
CreatePoLine refreshDisplayPrice(double fee, bool feeOn, const CreatePoLine& line,
                                 const std::vector<BundleMultiplierBracket>& brackets, double weight,
                                 bool isClaimedOrder)
{
    if (!line.product || !*line.product || !line.originalPrices)
        return line;
    const Json& product = **line.product;
    const double quantity = line.quantity.value_or(0);
    const bool claimed = isClaimedOrder && line.cartItemId.has_value();
    const auto storedFlag = claimed ? line.storedIsBundleFeeApplied : std::nullopt;
    const auto result = priceForUnit(line.pricingUnit, fee, bundleSizeFor(product, line.quantityUnit), claimed, feeOn,
                                     brackets, *line.originalPrices, product, quantity, line.quantityUnit,
                                     line.storedBundleFee, storedFlag, weight);
    requireFinite(result.price, "unit price", line);
    return line.copyWith({.unitPrice = result.price, .isBundleFeeApplied = result.bundleFeeApplied});
}

// ---- quantity ----

std::optional<double> getFloatRemainder(double a, double b)
{
    if (!hasPlainText(a) || !hasPlainText(b))
        return std::nullopt;
    // Both numbers are scaled to whole numbers by the larger count of decimals, because a
    // remainder on doubles is unreliable: 0.3 by 0.1 becomes 3 % 1 = 0. Likewise 5.5 by 2 becomes
    // 55 % 20 = 15, that is 1.5.
    const int d = std::max(decimalsOf(a), decimalsOf(b));
    auto scaled = [d](double v) -> std::optional<qint64> {
        QString text = fixedHalfUp(v, d);
        text.remove(QLatin1Char('.'));
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    };
    const auto A = scaled(a);
    const auto B = scaled(b);
    // No result when a scaled value does not fit 64 bits or the divisor is 0. The smallest 64-bit
    // value is excluded because llabs() cannot represent its positive counterpart.
    if (!A || !B || *B == 0 || *B == std::numeric_limits<qint64>::min())
        return std::nullopt;
    const qint64 m = std::llabs(*B);
    // C++ gives % the sign of the left operand; adding m moves the result into 0 to m - 1, so -5
    // by 3 gives 1.
    const qint64 r = ((*A % m) + m) % m;
    return static_cast<double>(r) / std::pow(10.0, d);
}

// Has three outcomes: valid; invalid with a suggested quantity; or refused with a message when the
// numbers cannot be compared. A missing quantity or increment counts as 0.
QtyValidationResult validateLineQuantity(std::optional<double> incrementIn, std::optional<double> quantityIn,
                                         const QString& quantityUnit)
{
    const double increment = incrementIn.value_or(0);
    const double quantity = quantityIn.value_or(0);
    auto refused = [&] {
        return QtyValidationResult{false, std::nullopt,
                                   QStringLiteral("Quantity %1 cannot be checked against the order increment %2.")
                                       .arg(qtyText(quantity), qtyText(increment))};
    };
    if (!std::isfinite(quantity) || !std::isfinite(increment))
        return refused();
    // Without a positive increment there is nothing to round to: any positive quantity is valid,
    // and others are invalid without a suggestion.
    if (increment <= 0)
        return {quantity > 0, std::nullopt, std::nullopt};
    if (!hasPlainText(increment))
        return refused();
    // A quantity of 0 must skip this check, as its remainder is 0 and it would pass as valid. It
    // goes on to the suggestion instead, which is one increment.
    if (quantity > 0) {
        const auto remainder = getFloatRemainder(quantity, increment);
        if (!remainder)
            return refused();
        if (*remainder == 0)
            return {true, std::nullopt, std::nullopt};
    }
    const auto suggestion = computeSuggestedQty(quantity, increment, quantityUnit);
    if (!suggestion)
        return refused();
    return {false, suggestion, std::nullopt};
}

// Clearing the prices keeps an invalid line from showing an outdated amount, and
// calculateMaterialTotalPrice() then counts it as 0.
CreatePoLine applyInvalidQuantity(const CreatePoLine& line, std::optional<double> suggestedQty)
{
    return line.copyWith({.unitPrice = kClear,
                          .originalPrices = kClear,
                          .isBundleFeeApplied = false,
                          .qtyInvalid = true,
                          .suggestedQty = suggestedQty,
                          .calculationPrice = kClear,
                          .extendedPrice = kClear});
}

std::optional<OrderEditLineIssue> findOrderEditLineIssue(const std::vector<CreatePoLine>& lines,
                                                         bool requireNewLineDeliveryDate)
{
    // Stops at the first issue in line order; within one line a missing delivery date is reported
    // before a bad quantity.
    for (const auto& line : lines) {
        if (!line.product)
            continue;
        if (requireNewLineDeliveryDate && !line.cartItemId && !line.deliveryDate)
            return OrderEditLineIssue::MissingNewLineDeliveryDate;
        if (!validateLineQuantity(line.orderIncrement(), line.quantity, line.quantityUnit).isValid)
            return OrderEditLineIssue::InvalidQuantity;
    }
    return std::nullopt;
}

// ---- bundles ----

std::optional<double> bundlePerUnitFor(const Json& product, const QString& unit)
{
    return bundleSizeFor(product, unit);
}

// Returns a whole-bundle quantity in `unit`, or 0 when there is none to offer. With 400 ft
// bundles, 20 ft per piece and 390 ft ordered, 19.5 pieces lie between 0 and 20. The lower
// candidate is rejected as empty; with a tolerance of 2 the upper one accepts 18 to 22, so 400 is
// returned.
double findClosestBundleMultipleInTolerance(double bundleSize, const Json& product, double quantity,
                                            const QString& unit, const std::vector<BundleToleranceRange>& ranges)
{
    const auto pair = toPcPair(bundleSize, product, quantity, unit);
    if (!pair || pair->bundlePieces <= 0)
        return 0;
    const double B = pair->bundlePieces;
    const double Q = pair->quantityPieces;
    const double n = Q / B;
    // Close enough to a whole number of bundles already, so nothing is offered.
    if (!std::isfinite(n) || std::fabs(n - std::round(n)) < 0.0001)
        return 0;
    const double lower = std::floor(n);
    const double upper = std::ceil(n);
    const double lowerPieces = fixedRead(lower * B, 4);
    const double upperPieces = fixedRead(upper * B, 4);
    auto within = [&](double candidate) {
        if (candidate <= 0)
            return false;
        const auto* r = toleranceRangeFor(candidate, ranges);
        return r && withinRange(*r, candidate, Q);
    };
    const bool lowerOk = within(lowerPieces);
    const bool upperOk = within(upperPieces);
    // When both neighbours qualify the closer one wins, and a tie goes to the smaller quantity.
    if (lowerOk && upperOk)
        return std::fabs(Q - lowerPieces) <= std::fabs(upperPieces - Q) ? lower * bundleSize : upper * bundleSize;
    if (lowerOk)
        return lower * bundleSize;
    if (upperOk)
        return upper * bundleSize;
    return 0;
}

bool isCurrentQtyInThresholdTolerance(double offeredQty, const Json& product, double quantity, const QString& unit,
                                      const std::vector<BundleToleranceRange>& ranges)
{
    // The offered quantity takes the place of the bundle size, so both are converted to pieces in
    // the same way.
    const auto pair = toPcPair(offeredQty, product, quantity, unit);
    if (!pair)
        return false;
    const double O = pair->bundlePieces;
    const double Q = pair->quantityPieces;
    // A quantity that already equals the offer counts as outside the tolerance, since there is
    // nothing left to change.
    if (std::fabs(Q - O) < 0.0001)
        return false;
    const auto* r = toleranceRangeFor(O, ranges);
    return r && withinRange(*r, O, Q);
}

// ---- weights and brackets ----

double calculateLineWeight(const Json& product, double quantity, const QString& unit)
{
    // A piece of a product sold by the foot weighs its "lb" increment; one sold by the
    // piece only (plate, sheet) has no "ft" increment and weighs the catalogue's weight
    // per piece.
    const double ft = productOrderIncrement(product, QStringLiteral("ft")).value_or(0);
    const double perPiece = ft != 0 ? productOrderIncrement(product, QStringLiteral("lb")).value_or(0)
                                    : catalogueWeightPerPiece(product);
    // 0 stands for an unknown weight, so such a line adds nothing to the total instead of failing.
    if (perPiece == 0)
        return 0;
    const auto u = productOrderIncrement(product, unit);
    if (!u || *u == 0)
        return 0;
    // The quantity is turned into pieces by the unit's increment: at 50 lb and 20 ft per piece,
    // 100 ft weighs 50 * 100 / 20 = 250 lb.
    return perPiece * quantity / *u;
}

// The comparison is exact and case-sensitive; a line without a status is not removed.
bool isRemovedLineStatus(const std::optional<QString>& status)
{
    return status && (*status == QLatin1String("SKIPPED") || *status == QLatin1String("DELETED"));
}

double calculateTotalWeight(const std::vector<CreatePoLine>& lines)
{
    double total = 0;
    for (const auto& line : lines) {
        if (!line.product || !*line.product || !line.quantity || *line.quantity <= 0 ||
            isRemovedLineStatus(line.lineStatus))
            continue;
        total += calculateLineWeight(**line.product, *line.quantity, line.quantityUnit);
    }
    return total;
}

int findWeightBracketIndex(double weight, const std::vector<WeightBracket>& brackets)
{
    // -1 means "below the first bracket", so a caller must test for it before using the result as
    // an index.
    if (brackets.empty() || weight < brackets.front().lowValueLbs)
        return -1;
    for (std::size_t i = 0; i < brackets.size(); ++i)
        if (holds(brackets[i].lowValueLbs, brackets[i].highValueLbs, weight, i + 1 == brackets.size()))
            return static_cast<int>(i);
    return static_cast<int>(brackets.size()) - 1;
}

bool willGearChange(double weight, std::optional<int> gear, const std::vector<WeightBracket>& brackets)
{
    // This must precede the clamp, whose upper limit would be -1 with no brackets.
    if (brackets.empty())
        return false;
    const int count = static_cast<int>(brackets.size());
    const int g = std::clamp(gear.value_or(0), 0, count - 1);
    // The first gear reaches down to 0 and the last has no upper end. With 500-1000 and 1000-2000
    // and gear 0, a weight of 300 keeps the gear and 1200 changes it. A weight of exactly 1000
    // keeps either gear, as both ends are inclusive.
    const double low = g == 0 ? 0 : brackets[static_cast<std::size_t>(g)].lowValueLbs;
    const double high = g == count - 1 ? std::numeric_limits<double>::max()
                                       : brackets[static_cast<std::size_t>(g)].highValueLbs.value_or(
                                             std::numeric_limits<double>::max());
    return !(low <= weight && weight <= high);
}

double getMinWeightFromBrackets(const std::vector<WeightBracket>& brackets)
{
    if (brackets.empty())
        return 500;
    // Scans all brackets, so unlike the index search this does not rely on them being sorted.
    double min = brackets.front().lowValueLbs;
    for (const auto& b : brackets)
        min = std::min(min, b.lowValueLbs);
    return min;
}

MaterialTotals calculateMaterialTotalPrice(const std::vector<CreatePoLine>& lines)
{
    double total = 0;
    for (const auto& line : lines)
        total += line.extendedPrice.value_or(0);
    // The amounts are in cents already; rounding the sum only removes noise from adding doubles.
    return {roundHalfUp(total, 2)};
}

} // namespace ferrolyn
