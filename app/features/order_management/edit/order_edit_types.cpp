/*
 * Finds an order's line by number, and turns a line into a cart item for requests and a date into
 * short text.
 */
#include "features/order_management/edit/order_edit_types.h"

namespace ferrolyn {

// The pointer leads into `createPoLines` and is valid only until that vector changes; the first
// match wins, and null means no such line.
const CreatePoLine* OrderEditOrder::baseLine(int lineNumber) const
{
    for (const CreatePoLine& line : createPoLines) {
        if (line.lineNumber == lineNumber)
            return &line;
    }
    return nullptr;
}

Json orderEditCartItem(const CreatePoLine& line, const Json& id, bool withPoLine)
{
    Json item = Json::object();
    item["id"] = id;
    if (withPoLine)
        item["po_line"] = line.lineNumber;
    item["line_id"] = line.lineNumber;
    const Json& row = line.productRow();
    // A missing product id or quantity is sent as an empty text, so the key is present either way.
    item["product_id"] = row.contains("Product_ID") ? row["Product_ID"] : Json("");
    item["qty"] = line.quantity ? Json(*line.quantity) : Json("");
    item["qty_unit"] = line.quantityUnit.toUpper();
    item["price_unit"] = line.pricingUnit.toUpper();
    item["product_tag"] = line.productTag.value_or(QString());
    item["domestic_material_only"] = line.domesticOnly;
    item["line_status"] = nullptr;
    item["is_bundle_fee_applied"] = line.isBundleFeeApplied;
    return item;
}

QString orderEditShortDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year() % 100);
}

} // namespace ferrolyn
