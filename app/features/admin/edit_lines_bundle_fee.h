#pragma once

// The broken-bundle fee of a line added to a placed order (the Duvanel
// tenant's rule). A line of a part bundle carries the configuration's fee,
// times the multiplier of the order's weight bracket, spread over the
// line's pounds as a higher price per pound. The client shows it and the
// local backend prices added lines with the same function, so both come to
// the same cents.

#include "core/utils/json.h"
#include "features/admin/split_invoice_pricing.h"
#include "features/purchase_order/models/admin_checkout_config.h"

#include <QString>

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

} // namespace ferrolyn
