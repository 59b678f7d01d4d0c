#pragma once

// Pricing of a line added to a placed order, shared by the edit-lines sheet
// and the local backend that prices the saved line again: the pricing
// reply's prices with the buyer's and the seller's spread, a unit's price at
// its decimals, the order-increment rule, and the broken-bundle fee (the
// Duvanel tenant's rule). A line of a part bundle carries the configuration's fee,
// times the multiplier of the order's weight bracket, spread over the
// line's pounds as a higher price per pound. The client shows it and the
// local backend prices added lines with the same function, so both come to
// the same cents.

#include "core/utils/json.h"
#include "features/admin/invoicing/split_invoice_pricing.h"
#include "features/purchase_order/models/admin_checkout_config.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace ferrolyn {

struct EditLineBundleFee {
    bool applied = false;
    qint64 feeCents = 0;
    // The price per pound with the fee in it, to the millionth; the base
    // price when the fee does not apply.
    InvoiceDecimal pricePerLb = 0;
    // A whole-bundle quantity within the tolerance rows, 0 for none.
    double bundleQty = 0;
};

// `basePricePerLb` is the priced call's answer for one pound; `lineWeightLb`
// the line's pounds; `orderWeightLb` the order's, which picks the bracket.
EditLineBundleFee editLineBundleFee(const AdminCheckoutConfig& config, const Json& catalogueRow, const QString& qtyUnit,
                                    InvoiceDecimal qty, InvoiceDecimal basePricePerLb, InvoiceDecimal lineWeightLb,
                                    InvoiceDecimal orderWeightLb);

// Prices per lower-case unit ("lb", "cwt", "ft", "pc"), to the millionth.
using EditLinePriceMap = std::map<QString, InvoiceDecimal>;
struct EditLinePrices {
    EditLinePriceMap buyer;
    EditLinePriceMap seller;
    bool operator==(const EditLinePrices&) const = default;
};

// The multipliers of a line's buyer and seller prices. A spread buyer's
// rates apply; a placed line of an order with a seller keeps its own rates
// (none or 0 count 1), and a safe product none.
struct EditLineSpread {
    double buyer = 1;
    double seller = 1;
    bool operator==(const EditLineSpread&) const = default;
};
EditLineSpread editLineSpreadMultipliers(std::optional<double> buyerSpreadRate, bool isBuyerSpread, bool isExistingLine,
                                         bool isSafeProductCode, std::optional<double> lineBuyerRate,
                                         std::optional<double> lineSellerRate, bool hasSeller,
                                         std::optional<double> sellerSpreadRate);
// Every number of the reply's "prices" times each side's multiplier; a
// price of 0 stays 0, other members are left out.
EditLinePrices editLineSpreadPrices(const Json& prices, const EditLineSpread& spread);
// The price of one `unit` at that unit's decimals (4 for lb, else 2); none
// when the map has no price for it.
std::optional<InvoiceDecimal> editLineUnitPrice(const EditLinePriceMap& prices, const QString& unit);

// "Quantity can only be multiples of 20" when the quantity above 0 is not a
// multiple of the unit's order increment; empty otherwise.
QString editLineIncrementProblem(const InvoiceIncrements& increments, const QString& qtyUnit, InvoiceDecimal qty);
// The catalogue row's order and price units, upper case, in its order; the
// price units leave out the net ton.
QStringList editLineQtyUnitsOf(const Json& catalogueRow);
QStringList editLinePriceUnitsOf(const Json& catalogueRow);

} // namespace ferrolyn
