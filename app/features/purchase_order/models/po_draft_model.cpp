/*
 * Reads quote and purchase order drafts and their lines from JSON, writes drafts back, and derives
 * values from them. PoDraftModel::fromJson and toJson use the same keys and leave the shipping
 * details to that type's own pair of methods; draft lines are read but not written. The order type
 * and the converted flag of a draft then select its BuyerDraftLinesSource. Duplicating works on
 * CreatePoLine values and returns new ones, leaving the input as it was.
 */
#include "features/purchase_order/models/po_draft_model.h"

#include "core/utils/number_text.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <cmath>

namespace ferrolyn {

namespace {

// Gives an explicit null for nullopt, so the key stays in the written object either way.
Json optionalJson(const std::optional<QString>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

PoShippingDetails PoShippingDetails::fromJson(const Json& o)
{
    PoShippingDetails d;
    // Leaves before the reads, so the null that PoDraftModel::fromJson passes for a missing key is
    // accepted.
    if (!o.is_object())
        return d;
    d.line1 = po_read::text(o, "line1");
    d.line2 = po_read::optText(o, "line2");
    d.city = po_read::text(o, "city");
    d.zip = po_read::text(o, "zip");
    d.stateId = po_read::optInt(o, "state_id");
    d.stateCode = po_read::optText(o, "state_code");
    d.deliveryAddressId = po_read::optText(o, "delivery_address_id");
    return d;
}

Json PoShippingDetails::toJson() const
{
    Json o = Json::object();
    o["line1"] = line1;
    o["line2"] = optionalJson(line2);
    o["city"] = city;
    o["zip"] = zip;
    o["state_id"] = stateId ? Json(*stateId) : Json(nullptr);
    o["state_code"] = optionalJson(stateCode);
    o["delivery_address_id"] = optionalJson(deliveryAddressId);
    return o;
}

PoDraftModel PoDraftModel::fromJson(const Json& row)
{
    // Has to come first: the later value() calls need an object, and a draft without a string id
    // is refused before its other fields are read.
    if (!row.is_object() || !row.contains("id") || !row["id"].is_string())
        throw PoRowTypeError("id", "a text");
    PoDraftModel d;
    d.id = po_read::text(row, "id");
    d.buyerInternalPo = po_read::text(row, "buyer_internal_po");
    d.paymentMethod = po_read::optText(row, "payment_method");
    d.depositAmount = po_read::lenientNumber(row, "deposit_amount");
    // A missing or non-string order_type becomes nullopt, which poDraftOrderTypeFromJson maps to
    // Quote, so a wrong type here does not throw.
    d.orderType = poDraftOrderTypeFromJson(row.contains("order_type") && row["order_type"].is_string()
                                               ? std::optional<QString>(po_read::text(row, "order_type"))
                                               : std::nullopt);
    d.shippingDetails = PoShippingDetails::fromJson(row.value("shipping_details", Json()));
    d.freightTerm = po_read::optText(row, "freight_term");
    d.totalWeight = po_read::lenientNumber(row, "total_weight");
    d.buyerPoPrice = po_read::lenientNumber(row, "buyer_po_price");
    d.subscription = po_read::lenientNumber(row, "subscription");
    d.salesTax = po_read::lenientNumber(row, "sales_tax");
    d.processingFees = po_read::lenientNumber(row, "processing_fees");
    d.source = po_read::text(row, "source");
    d.bomId = po_read::optText(row, "bom_id");
    d.pricingExpired = po_read::flag(row, "pricing_expired");
    d.deliveryDate = po_read::optText(row, "delivery_date");
    d.isConverted = po_read::strictTrue(row, "is_converted");
    d.isConvertedDraftPo = po_read::strictTrue(row, "is_converted_draft_po");
    // A missing date reaches draftDate as null, so the absent and null cases are handled in one
    // place.
    d.createdDate = po_read::draftDate(row.value("created_date", Json()));
    d.lastPriceUpdateDate = po_read::draftDate(row.value("last_price_update_date", Json()));
    d.timeStamp = po_read::draftDate(row.value("time_stamp", Json()));
    // Left unset when missing or null, which tells poDraftTotal to add up the amounts. A stored 0
    // is a value and is used as the total.
    if (row.contains("total_purchase") && !row["total_purchase"].is_null())
        d.totalPurchase = po_read::lenientNumber(row, "total_purchase");
    d.userResaleCertUuid = po_read::optText(row, "user_resale_cert_uuid");
    return d;
}

// A key renamed here must be renamed in fromJson too, or the value is lost when a written draft is
// read back.
Json PoDraftModel::toJson() const
{
    Json o = Json::object();
    o["id"] = id;
    o["buyer_internal_po"] = buyerInternalPo;
    o["payment_method"] = optionalJson(paymentMethod);
    o["deposit_amount"] = depositAmount;
    o["order_type"] = poDraftOrderTypeToJson(orderType);
    o["shipping_details"] = shippingDetails.toJson();
    o["freight_term"] = optionalJson(freightTerm);
    o["total_weight"] = totalWeight;
    o["buyer_po_price"] = buyerPoPrice;
    o["subscription"] = subscription;
    o["sales_tax"] = salesTax;
    o["processing_fees"] = processingFees;
    o["total_purchase"] = totalPurchase ? Json(*totalPurchase) : Json(nullptr);
    o["source"] = source;
    o["bom_id"] = optionalJson(bomId);
    o["pricing_expired"] = pricingExpired;
    o["delivery_date"] = optionalJson(deliveryDate);
    o["is_converted"] = isConverted;
    o["is_converted_draft_po"] = isConvertedDraftPo;
    o["created_date"] = po_read::draftDateText(createdDate);
    o["last_price_update_date"] = po_read::draftDateText(lastPriceUpdateDate);
    o["time_stamp"] = po_read::draftDateText(timeStamp);
    o["user_resale_cert_uuid"] = optionalJson(userResaleCertUuid);
    return o;
}

// Everything but the id is carried over, including the dates and the conversion flags.
PoDraftModel PoDraftModel::withId(const QString& newId) const
{
    PoDraftModel copy = *this;
    copy.id = newId;
    return copy;
}

PoDraftLineModel PoDraftLineModel::fromJson(const Json& row)
{
    PoDraftLineModel l;
    l.description = po_read::text(row, "description");
    // This key is in camel case, unlike its neighbours, and is found only in that spelling.
    l.otherDescription = po_read::text(row, "otherDescription");
    l.productTag = po_read::text(row, "product_tag");
    l.domesticMaterialOnly = po_read::flag(row, "domestic_material_only");
    l.shape = po_read::optText(row, "shape");
    l.qty = po_read::lenientNumber(row, "qty");
    // The third argument repeats the member's default in the struct, so the two should change
    // together.
    l.qtyUnit = po_read::text(row, "qty_unit", QStringLiteral("pc"));
    l.priceUnit = po_read::text(row, "price_unit", QStringLiteral("pc"));
    l.lineTotal = po_read::lenientNumber(row, "buyer_line_total");
    l.unitPrice = po_read::lenientNumber(row, "buyer_price_per_unit");
    l.lineWeight = po_read::lenientNumber(row, "total_weight");
    l.lineWeightUnit = po_read::text(row, "line_weight_unit", QStringLiteral("Lb"));
    // po_line is preferred, and line_id is used when po_line is missing or null. If neither has a
    // value, lineNumber stays 0 and poLine stays "0".
    const char* lineKey = row.contains("po_line") && !row["po_line"].is_null() ? "po_line" : "line_id";
    if (row.contains(lineKey) && !row[lineKey].is_null()) {
        const Json& v = row[lineKey];
        if (!v.is_number())
            throw PoRowTypeError(lineKey, "a number");
        // A value of 3.7 gives lineNumber 3, while poLine is made from the untruncated number. The
        // isfinite test is needed because converting an infinity or NaN to int is undefined.
        const double n = v.get<double>();
        l.lineNumber = std::isfinite(n) ? static_cast<int>(std::trunc(n)) : 0;
        l.poLine = po_read::shortestText(v);
    }
    l.lineStatus = po_read::text(row, "line_status", QStringLiteral("active"));
    l.productId = po_read::optInt(row, "product_id");
    // The same key has already filled unitPrice as a plain number. This member stays nullopt when
    // the price is missing or null, which tells that case from a price of 0.
    if (row.contains("buyer_price_per_unit") && !row["buyer_price_per_unit"].is_null())
        l.buyerPricePerUnit = po_read::lenientNumber(row, "buyer_price_per_unit");
    // A string is kept as it is, and an array or object is stored as its JSON dump. Other types,
    // null included, leave lineHistory unset instead of throwing.
    if (row.contains("line_history")) {
        const Json& h = row["line_history"];
        if (h.is_string())
            l.lineHistory = fromStd(h.get<std::string>());
        else if (h.is_array() || h.is_object())
            l.lineHistory = dumpJsonString(h);
    }
    l.id = po_read::optText(row, "id");
    return l;
}

// Only isConverted selects the archived variants; isConvertedDraftPo plays no part.
BuyerDraftLinesSource getBuyerDraftLinesSourceFromDraft(const PoDraftModel& draft)
{
    const bool po = draft.orderType == PoDraftOrderType::Po;
    if (draft.isConverted)
        return po ? BuyerDraftLinesSource::PoArchived : BuyerDraftLinesSource::QuoteArchived;
    return po ? BuyerDraftLinesSource::Po : BuyerDraftLinesSource::Quote;
}

std::vector<CreatePoLine> duplicatedOrderDraftLines(const std::vector<CreatePoLine>& lines)
{
    std::vector<CreatePoLine> out;
    out.reserve(lines.size());
    int number = 1;
    for (const auto& line : lines) {
        // The placed order's own line dates stay with it: the new draft has one date, its header's.
        CreatePoLine copy =
            line.copyWith({.lineNumber = number++, .cartItemId = kClear, .deliveryDate = kClear, .lineStatus = kClear});
        // The label is a separate member from the date cleared above, so without this the copy
        // would carry a label for a date it no longer has.
        copy.lineDeliveryDateLabel.reset();
        out.push_back(std::move(copy));
    }
    return out;
}

double poDraftTotal(const PoDraftModel& draft)
{
    // A stored total is returned as it is, without rounding.
    if (draft.totalPurchase)
        return *draft.totalPurchase;
    // Rounding once, after the sum, keeps fractions of a cent from being lost part by part: 10.004
    // + 0.004 gives 10.01, while rounding each first would give 10.00.
    return roundHalfUp(draft.buyerPoPrice + draft.salesTax + draft.processingFees + draft.depositAmount + draft.subscription, 2);
}

} // namespace ferrolyn
