#pragma once

// Pure pricing of order lines: spread, broken-bundle fee, quantity checks,
// bundle offers, weights and weight brackets. A line in gives a new line out.

#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/models/po_enums.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

// A quantity or price that no double arithmetic can price exactly enough
// (infinite, not a number, or a total that overflows); never a wrong total.
class PoPricingError : public std::range_error {
public:
    explicit PoPricingError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

struct QtyValidationResult {
    bool isValid = false;
    std::optional<double> suggestedQty;
    // Set when the quantity or increment cannot be checked on its decimal digits
    // (exponent form or more digits than fit): invalid, without a suggestion.
    std::optional<QString> error;
    bool operator==(const QtyValidationResult&) const = default;
};

struct MaterialTotals {
    double materialTotal = 0;
};

struct PricingOptions {
    double discDiscountRate = 1;
    bool discIsDiscounted = false;
    bool isClaimedOrder = false;
};

struct BundleFeeInputs {
    bool isClaimedOrderLine = false;
    std::optional<double> storedBundleFee;
    std::optional<bool> storedIsBundleFeeApplied;
};

// Line pricing. Throws PoPricingError for a quantity or price that cannot be priced.
CreatePoLine applyPriceToLine(double fee, bool feeOn, const CreatePoLine& line,
                              const std::vector<BundleMultiplierBracket>& brackets, const UnitPriceMap& prices,
                              double weight, const PricingOptions& options = {});
CreatePoLine refreshDisplayPrice(double fee, bool feeOn, const CreatePoLine& line,
                                 const std::vector<BundleMultiplierBracket>& brackets, double weight,
                                 bool isClaimedOrder = false);
double updatePriceBasedOnBundle(double fee, double bundleSize, const std::vector<BundleMultiplierBracket>& brackets,
                                double price, const QString& unit, const UnitPriceMap& prices, const Json& product,
                                double quantity, const QString& quantityUnit, double weight,
                                const BundleFeeInputs& stored = {});
bool shouldApplyBundleFee(double bundleSize, const std::vector<BundleMultiplierBracket>& brackets, double quantity,
                          std::optional<bool> storedIsBundleFeeApplied, double weight);
bool isBundleBrokenFeeApplied(double bundleSize, const std::vector<BundleMultiplierBracket>& brackets,
                              double quantity, double weight);
bool shouldApplyWeightBracketBundleMultiplier(double weight, const std::vector<BundleMultiplierBracket>& brackets);
double findMultiplierForWeightBracket(double weight, const std::vector<BundleMultiplierBracket>& brackets);
double buyerSnapshotSpread(const CreatePoLine& line);

// Quantity.
QtyValidationResult validateLineQuantity(std::optional<double> increment, std::optional<double> quantity,
                                         const QString& quantityUnit);
CreatePoLine applyInvalidQuantity(const CreatePoLine& line, std::optional<double> suggestedQty);
// a mod b on the decimal digits; none when either number has an exponent form,
// is not finite, its scaled digits do not fit 64 bits, or b is 0.
std::optional<double> getFloatRemainder(double a, double b);
std::optional<OrderEditLineIssue> findOrderEditLineIssue(const std::vector<CreatePoLine>& lines,
                                                         bool requireNewLineDeliveryDate);

// Bundles.
std::optional<double> bundlePerUnitFor(const Json& product, const QString& unit);
double findClosestBundleMultipleInTolerance(double bundleSize, const Json& product, double quantity,
                                            const QString& unit, const std::vector<BundleToleranceRange>& ranges);
bool isCurrentQtyInThresholdTolerance(double offeredQty, const Json& product, double quantity, const QString& unit,
                                      const std::vector<BundleToleranceRange>& ranges);

// Weights (lb) and brackets. A line weighs its pieces: the "lb" increment per piece for a
// product with an "ft" increment, else the row's "Weight_Per_Piece"; 0 without either.
double calculateLineWeight(const Json& product, double quantity, const QString& unit);
double calculateTotalWeight(const std::vector<CreatePoLine>& lines);
int findWeightBracketIndex(double weight, const std::vector<WeightBracket>& brackets);
bool willGearChange(double weight, std::optional<int> gear, const std::vector<WeightBracket>& brackets);
double getMinWeightFromBrackets(const std::vector<WeightBracket>& brackets);
MaterialTotals calculateMaterialTotalPrice(const std::vector<CreatePoLine>& lines);

// "SKIPPED" or "DELETED" (exact).
bool isRemovedLineStatus(const std::optional<QString>& status);

} // namespace ferrolyn
