#pragma once

// The pricing vocabulary shared by the price search and the order screens:
// price decimals and formats, safe
// products, catalogue price cells and the buyer spread. Pure functions.

#include "core/utils/json.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ferrolyn {

// Unit name -> price, and product id -> unit prices.
using UnitPrices = QMap<QString, double>;
using ProductPriceMap = QMap<QString, UnitPrices>;

// 4 for a unit (trimmed, lower-cased) in the set unless the product is safe; else 2.
int pricePrecisionForUnit(const QString& unit, const QSet<QString>& fourDecimalUnits, bool isSafeProductCode = false);

// Exactly `decimals` decimals, half up on the shortest decimal text (1.005 -> "1.01");
// never "-0.00". Non-finite values and exponent forms use plain fixed-point formatting.
QString toFixedLikeIntl(double value, int decimals);
// toFixedLikeIntl with "," every three digits of the integer part.
QString formatPriceWithCommas(double price, int decimals);

// The safe-product test of a catalogue row is `isSafeProductRow`
// (features/purchase_order/models/create_po_line.h).

// The neutral price columns of a safe product, in unit order (no "nton").
const std::vector<std::pair<QString, QString>>& neutralPriceColumns();

// A number cell as itself; a text without "$", "," and blanks read as a number (0 when it is none); else 0.
double catalogPriceValue(const Json* cell);

// 1 for a safe product; the rate for a discounted buyer; else 1.
double buyerSpreadMultiplier(bool isDiscounted, bool isSafeProduct, double discountRate);

// Every unit price times the rate when the buyer is discounted and the product is not safe.
ProductPriceMap applyBuyerSpreadToPriceMap(const ProductPriceMap& prices, bool isDiscounted,
                                           const std::function<bool(const QString& productId)>& isSafe,
                                           double discountRate);

} // namespace ferrolyn
