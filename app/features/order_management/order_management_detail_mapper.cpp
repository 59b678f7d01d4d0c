/*
 * Maps an order's list row and its optional detail row to the selected-order detail. The buyer and
 * seller mappers both start with mapCommon, which fills what the two sides share, and then add
 * money, documents and dispute trails from the keys of their own side. Cart lines are mapped once
 * for the read-only table and, for a buyer, again as editable lines with the counters laid over
 * them. The small readers at the top let a missing row, key or null pass through as "no value", so
 * the mappers can chain lookups without checks.
 */
#include "features/order_management/order_management_detail_mapper.h"

#include "core/utils/number_text.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/purchase_order/utils/po_json_read.h"
#include "features/purchase_order/utils/pricing_engine.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace ferrolyn {

namespace om_detail_mapper_detail {

// Treats a null pointer, a value that is no object, an absent key and a JSON null alike. The
// result points into the caller's JSON and is valid only as long as that lives unchanged.
const Json* present(const Json* object, const char* key)
{
    if (!object || !object->is_object())
        return nullptr;
    auto it = object->find(key);
    if (it == object->end() || it->is_null())
        return nullptr;
    return &*it;
}

// Turns a missing value into 0. Use numOrNull where missing and zero must stay apart.
double num(const Json* object, const char* key)
{
    const Json* v = present(object, key);
    return v ? po_read::lenientNumber(*v) : 0.0;
}

// Accepts numbers and number text: 12.5 and " 12.5 " both give 12.5, while "n/a" and non-finite
// values give none. An explicit 0 is a value.
std::optional<double> numOrNull(const Json* object, const char* key)
{
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_number()) {
        const double d = v->get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    bool ok = false;
    const double d = po_read::shortestText(*v).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<QString> text(const Json* object, const char* key)
{
    if (!object || !object->is_object())
        return std::nullopt;
    return po_read::optText(*object, key);
}

// Goes through shortestText rather than optText, so the value need not be a JSON string. Blank
// text counts as missing.
std::optional<QString> nonEmptyOrNull(const Json* object, const char* key)
{
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    const QString t = po_read::shortestText(*v).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// Cuts towards zero, so 12.9 gives 12. Text is not parsed: a line number sent as "12" gives none.
std::optional<int> cutInteger(const Json* object, const char* key)
{
    const Json* v = present(object, key);
    if (!v || !v->is_number())
        return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d))
        return std::nullopt;
    return static_cast<int>(std::trunc(d));
}

// Accepts the JSON boolean alone; a 1 is not true here, unlike in flagOneOrTrue.
bool isTrue(const Json* object, const char* key)
{
    const Json* v = present(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

// Takes the value itself, which may be null, so callers can pick between two sources first. The
// text "1" does not count as set.
bool flagOneOrTrue(const Json* v)
{
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    return v->is_number() && v->get<double>() == 1.0;
}

// Tries ISO first, then month/day/year. The pattern is anchored at the start only, so "03/09/2026
// 14:30" gives March 9 at local midnight and the time is dropped.
std::optional<QDateTime> orderDate(const Json* row, const char* key)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})"));
    const Json* v = present(row, key);
    if (!v || !v->is_string())
        return std::nullopt;
    const QString t = fromStd(v->get<std::string>());
    if (t.isEmpty())
        return std::nullopt;
    if (auto iso = parseIsoDateTime(t))
        return iso;
    const QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    // The pattern checks digits, not ranges; "13/40/2026" matches and is turned away here.
    if (!d.isValid())
        return std::nullopt;
    return QDateTime(d, QTime(0, 0), Qt::LocalTime);
}

// A readable date becomes text such as "Mon, January 5, 2026"; other text is shown as it was sent.
QString lineDateText(const QString& raw)
{
    if (auto date = tryParseDisputeDate(raw))
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(date->date(), QStringLiteral("ddd, MMMM d, yyyy"));
    return raw;
}

// The line's own date wins. "delivery_date" is read only when "line_delivery_date" gives no value;
// an empty text there ends in no label, without the fallback.
std::optional<QString> lineDateLabel(const Json& source)
{
    std::optional<QString> raw = po_read::optText(source, "line_delivery_date");
    if (!raw)
        raw = po_read::optText(source, "delivery_date");
    if (!raw || raw->isEmpty())
        return std::nullopt;
    return lineDateText(*raw);
}

// Lower-cases the unit and folds "EA" into "pc", so "LB" gives "lb". A missing unit gives
// upper-case "PC", while an empty one stays empty.
QString editableUnit(const Json& object, const char* key)
{
    const std::optional<QString> unit = po_read::optText(object, key);
    if (!unit)
        return QStringLiteral("PC");
    if (unit->isEmpty())
        return QString();
    const QString lower = unit->toLower();
    return lower == QLatin1String("ea") ? QStringLiteral("pc") : lower;
}

// Returns a copy of the address to show: the stored shipping details, with the five address parts
// taken from the last "deliver_to" counter if there is one.
Json displayShipping(const Json* shipping, const Json* dispute)
{
    const Json* deliverTo = present(dispute, "deliver_to");
    if (deliverTo && deliverTo->is_array() && !deliverTo->empty() && deliverTo->back().is_object()) {
        Json shown = shipping && shipping->is_object() ? *shipping : Json::object();
        const Json& last = deliverTo->back();
        for (const char* key : {"line1", "line2", "city", "state_code", "zip"}) {
            auto it = last.find(key);
            // A part the counter lacks becomes null instead of keeping the stored one, so an old
            // "line2" cannot end up under a new street.
            shown[key] = it == last.end() ? Json() : *it;
        }
        return shown;
    }
    return shipping && shipping->is_object() ? *shipping : Json::object();
}

OrderDetailsAddress addressOf(const Json& shown)
{
    OrderDetailsAddress a;
    a.line1 = po_read::text(shown, "line1");
    a.line2 = po_read::optText(shown, "line2");
    a.city = po_read::text(shown, "city");
    a.stateCode = po_read::text(shown, "state_code");
    a.zip = po_read::text(shown, "zip");
    return a;
}

// Builds the read-only lines, with prices and totals of the viewer's side. Elements without a
// description in the chosen source are skipped, so the result can be shorter than the cart.
std::vector<OrderPreviewLine> mapLines(const Json* cart, bool isSeller)
{
    std::vector<OrderPreviewLine> out;
    if (!cart || !cart->is_array())
        return out;
    out.reserve(cart->size());
    for (const Json& element : *cart) {
        if (!element.is_object())
            continue;
        const Json* counters = present(&element, "line_dispute_counter");
        const bool hasCounters = counters && counters->is_array() && !counters->empty();
        const Json* source = &element;
        // The cart line's own values are shown even while it is disputed; the last counter stands
        // in only when the line has no description of its own.
        if (!present(&element, "description") && hasCounters)
            source = &counters->back();
        if (!source->is_object() || !present(source, "description"))
            continue;
        OrderPreviewLine line;
        line.description = po_read::text(*source, "description");
        line.quantity = num(source, "qty");
        line.unitPrice = num(source, isSeller ? "seller_price_per_unit" : "buyer_price_per_unit");
        line.extended = num(source, isSeller ? "seller_line_total" : "buyer_line_total");
        if (hasCounters && counters->back().is_object())
            line.latestCounterStatus = po_read::optText(counters->back(), "counter_status");
        // The first counter is not counted: three counters give 2, and one gives 0.
        line.counterCount = hasCounters && counters->size() > 1 ? static_cast<int>(counters->size()) - 1 : 0;
        line.poLineNumber = cutInteger(source, "po_line");
        line.quantityUnit = po_read::text(*source, "qty_unit", QStringLiteral("PC"));
        line.priceUnit = po_read::text(*source, "price_unit", QStringLiteral("PC"));
        if (auto id = cutInteger(source, "product_id"))
            line.productId = QString::number(*id);
        line.productTag = po_read::optText(*source, "product_tag");
        line.deliveryDateText = lineDateLabel(*source).value_or(QString());
        // The cart line's own flag comes first, even when the other values are read from a
        // counter.
        const Json* domestic = present(&element, "domestic_material_only");
        if (!domestic)
            domestic = present(source, "domestic_material_only");
        line.domesticOnly = flagOneOrTrue(domestic);
        out.push_back(std::move(line));
    }
    return out;
}

// Lays one counter over a copy of the cart line: the last one, or the first when the last is
// "REJECTED". With quantities 10 then 15 in the counters, an open dispute gives 15 and a rejected
// one goes back to 10. Without a usable counter the line is returned as it is.
Json effectiveCartLine(const Json& element)
{
    const Json* counters = present(&element, "line_dispute_counter");
    if (!counters || !counters->is_array() || counters->empty() || !counters->back().is_object())
        return element;
    const Json* taken = &counters->back();
    if (po_read::textForm(*taken, "counter_status") == QLatin1String("REJECTED"))
        taken = &counters->front();
    if (!taken->is_object())
        return element;
    Json effective = element;
    // Each key of the counter replaces the line's, nulls included. That is why mapCreatePoLines
    // falls back to the original element for some keys.
    for (auto it = taken->begin(); it != taken->end(); ++it)
        effective[it.key()] = it.value();
    // The tag stays that of the cart line: a counter can neither change it nor add one.
    auto tag = element.find("product_tag");
    if (tag == element.end())
        effective.erase("product_tag");
    else
        effective["product_tag"] = *tag;
    return effective;
}

// Makes the editable lines from the effective values, using the buyer's price keys. An element
// without a description or a line number is left out, as the later steps identify lines by number.
std::vector<CreatePoLine> mapCreatePoLines(const Json* cart, const OmProductLookup& products)
{
    std::vector<CreatePoLine> out;
    if (!cart || !cart->is_array())
        return out;
    for (const Json& element : *cart) {
        if (!element.is_object())
            continue;
        const Json effective = effectiveCartLine(element);
        const std::optional<QString> description = po_read::optText(effective, "description");
        if (!description)
            continue;
        // A counter may hold no usable "po_line", so the cart line's own number is the second
        // choice.
        std::optional<int> lineNumber = cutInteger(&effective, "po_line");
        if (!lineNumber)
            lineNumber = cutInteger(&element, "po_line");
        if (!lineNumber)
            continue;
        CreatePoLine line = CreatePoLine::empty(*lineNumber);
        line.description = description;
        // The lookup may be empty and may return null for an unknown id; in both cases the line is
        // kept without a product being assigned. cancelCompareLines later passes over lines that
        // have none.
        if (const Json* id = present(&effective, "product_id"); id && products)
            if (ProductRow row = products(po_read::shortestText(*id)))
                line.product = row;
        line.quantity = numOrNull(&effective, "qty");
        line.unitPrice = numOrNull(&effective, "buyer_price_per_unit");
        line.extendedPrice = numOrNull(&effective, "buyer_line_total");
        line.buyerSpreadRate = numOrNull(&effective, "buyer_spread_rate");
        line.storedBundleFee = numOrNull(&effective, "bundle_fee");
        if (!line.storedBundleFee)
            line.storedBundleFee = numOrNull(&element, "bundle_fee");
        line.quantityUnit = editableUnit(effective, "qty_unit");
        line.pricingUnit = editableUnit(effective, "price_unit");
        line.productTag = po_read::optText(effective, "product_tag");
        // Read from the cart element, not from the effective line, so a counter's own "id" cannot
        // replace the cart item's.
        line.cartItemId = po_read::optText(element, "id");
        line.lineStatus = po_read::optText(element, "line_status");
        const Json* bundleFlag = present(&effective, "is_bundle_fee_applied");
        if (!bundleFlag)
            bundleFlag = present(&element, "is_bundle_fee_applied");
        // Stores a real boolean only, so the field keeps its initial state when nothing usable was
        // sent. The working flag isBundleFeeApplied starts as false below, whatever was stored.
        if (bundleFlag && bundleFlag->is_boolean())
            line.storedIsBundleFeeApplied = bundleFlag->get<bool>();
        const QString dateText = po_read::textForm(effective, "delivery_date");
        if (!dateText.isEmpty())
            if (auto date = tryParseDisputeDate(dateText))
                line.deliveryDate = date->date();
        line.lineDeliveryDateLabel = lineDateLabel(effective);
        line.domesticOnly = flagOneOrTrue(present(&effective, "domestic_material_only"));
        line.isBundleFeeApplied = false;
        line.qtyInvalid = false;
        out.push_back(std::move(line));
    }
    return out;
}

// Keys the canceled lines by the "po_line" of the cart element itself, the numbers
// cancelableLineNumbers checks against. If a number occurs twice, the later element replaces the
// earlier one.
QMap<int, OrderCanceledLine> mapCanceledLines(const Json* cart)
{
    QMap<int, OrderCanceledLine> out;
    if (!cart || !cart->is_array())
        return out;
    for (const Json& element : *cart) {
        if (!element.is_object())
            continue;
        const Json* cancel = present(&element, "line_cancel_date");
        if (!cancel)
            continue;
        const QString cancelText = po_read::shortestText(*cancel);
        const std::optional<int> poLine = cutInteger(&element, "po_line");
        // Empty date text means not canceled, and a line without a number could not be looked up.
        if (cancelText.isEmpty() || !poLine)
            continue;
        OrderCanceledLine line;
        line.restockingFee = numOrNull(&element, "restocking_fee");
        line.cancelDate = formatOmCancelDate(cancelText);
        out.insert(*poLine, line);
    }
    return out;
}

// True when each object in the cart is marked inactive by 0, false or "0". A line without
// "is_active" counts as active.
bool allInactive(const Json* cart)
{
    if (!cart || !cart->is_array())
        return false;
    bool anyObject = false;
    for (const Json& element : *cart) {
        if (!element.is_object())
            continue;
        anyObject = true;
        const Json* active = present(&element, "is_active");
        const bool inactive = active
            && ((active->is_number() && active->get<double>() == 0) || (active->is_boolean() && !active->get<bool>())
                || (active->is_string() && active->get<std::string>() == "0"));
        if (!inactive)
            return false;
    }
    // Keeps an empty cart, or one without objects, from passing as all inactive.
    return anyObject;
}

// Words the reason for a lock. The bracket text is used when that flag is set and the address text
// in all other cases, even with no lock, so the message has meaning only together with
// changesLocked.
QString lockedMessage(const Json* dispute, const Json* cart)
{
    if (isTrue(dispute, "volume_bracket_dispute")) {
        QString message = QStringLiteral("You cannot make changes until the dispute is resolved or rejected");
        // Looks at the first cart line alone: if its last counter is the buyer's, the answer is up
        // to the supplier and the text says so.
        if (cart && cart->is_array() && !cart->empty() && cart->front().is_object()) {
            const Json* counters = present(&cart->front(), "line_dispute_counter");
            if (counters && counters->is_array() && !counters->empty() && counters->back().is_object()
                && po_read::textForm(counters->back(), "created_by") == QLatin1String("BUYER"))
                message += QStringLiteral(" by the supplier");
        }
        return message + QLatin1Char('.');
    }
    return QStringLiteral(
        "You cannot make changes until the shipping address conflict is resolved or rejected by the supplier.");
}

// An absent or null key gives no trail; for other values mapHeaderDispute decides.
std::optional<OrderHeaderDispute> headerDispute(const Json* dispute, const char* key, const DisputeValueFormatter& format,
                                                bool isSeller)
{
    const Json* counters = present(dispute, key);
    if (!counters)
        return std::nullopt;
    return mapHeaderDispute(*counters, format, isSeller);
}

// Fills the fields both sides share and leaves money, documents and dispute trails to the caller.
// The row must be a JSON object. Without a detail row the lines, line disputes and canceled lines
// stay empty.
OrderManagementSelectedOrderDetail mapCommon(const Json& row, const Json* detailRow, const OmProductLookup& products,
                                             bool isSeller)
{
    const Json* shipping = present(&row, "shipping_details");
    const Json* dispute = detailRow ? present(detailRow, "order_level_dispute") : nullptr;
    // From here on a null pointer is the one sign for "no dispute", which the readers below
    // accept.
    if (dispute && !dispute->is_object())
        dispute = nullptr;
    const Json* cart = detailRow ? present(detailRow, "cart_items") : nullptr;

    OrderManagementSelectedOrderDetail d;
    d.id = po_read::shortestText(row.value("id", Json()));
    d.buyerInternalPo = po_read::text(row, "buyer_internal_po");
    d.buyerPoNumber = po_read::text(row, "buyer_po_number");
    d.deliveryDateRaw = po_read::textForm(row, "delivery_date");
    d.deliveryDate = orderDate(&row, "delivery_date");
    d.address = addressOf(displayShipping(shipping, dispute));
    // Taken from the stored shipping details, not from the displayed address, so the id stays the
    // stored one while a "deliver_to" counter is shown.
    d.deliveryAddressId = nonEmptyOrNull(shipping && shipping->is_object() ? shipping : nullptr, "delivery_address_id");
    d.counterpartyName = po_read::text(row, isSeller ? "buyer_name" : "seller_name");
    d.counterpartyCompanyName = po_read::text(row, isSeller ? "buyer_company_name" : "seller_company_name");
    // Without a readable date the current time is used, so mapping the same row twice can give
    // different details.
    d.createdDate = orderDate(&row, "created_date").value_or(QDateTime::currentDateTime());
    d.lines = mapLines(cart, isSeller);
    if (!isSeller)
        d.createPoLines = mapCreatePoLines(cart, products);
    if (cart)
        d.lineDisputes = mapLineDisputes(*cart, products, isSeller);
    d.canceledLines = mapCanceledLines(cart);
    d.allLinesInactive = allInactive(cart);
    d.isInDispute = flagOneOrTrue(present(&row, "in_dispute"));
    const Json* cancel = present(&row, "cancel_date");
    d.isCanceled = cancel && !po_read::shortestText(*cancel).isEmpty();
    d.isClosed = flagOneOrTrue(present(&row, "is_closed_order"));
    // The banner shows the date for people, not the backend's timestamp.
    d.cancelDate = po_read::optText(row, "cancel_date");
    if (d.cancelDate)
        d.cancelDate = formatOmCancelDate(*d.cancelDate);
    d.freightTerm = po_read::optText(row, "freight_term");
    d.changesLocked = isTrue(dispute, "volume_bracket_dispute") || isTrue(dispute, "state_zip_dispute");
    d.hasVolumeBracketDispute = isTrue(dispute, "volume_bracket_dispute");
    d.originalAmount = numOrNull(dispute, "original_amount");
    return d;
}

} // namespace om_detail_mapper_detail

// The lookup keeps a reference to the mapping, not a copy, so the mapping must outlive it. Each
// hit builds a new product row; an unknown id gives null.
OmProductLookup omProductLookup(const ProductMapping& mapping)
{
    return [&mapping](const QString& id) -> ProductRow {
        const CatalogueRow* row = mapping.find(id);
        return row ? makeProductRow(row->toJson()) : nullptr;
    };
}

// Works on a plain JSON object keyed by product id. The same lifetime rule holds, and an entry
// that is no object counts as unknown.
OmProductLookup omProductLookup(const Json& mapping)
{
    return [&mapping](const QString& id) -> ProductRow {
        if (!mapping.is_object())
            return nullptr;
        auto it = mapping.find(toStd(id));
        return it != mapping.end() && it->is_object() ? makeProductRow(*it) : nullptr;
    };
}

// Fills the buyer's side. Money comes from the dispute while the order is in dispute, one value at
// a time, with the list row as fallback.
OrderManagementSelectedOrderDetail mapBuyerOrderDetail(const Json& row, const Json* detailRow,
                                                       const OmProductLookup& products)
{
    using namespace om_detail_mapper_detail;
    OrderManagementSelectedOrderDetail d = mapCommon(row, detailRow, products, false);
    const Json* dispute = detailRow ? present(detailRow, "order_level_dispute") : nullptr;
    if (dispute && !dispute->is_object())
        dispute = nullptr;
    // Both signs are needed: a dispute object on an order not flagged "in_dispute" leaves the
    // amounts alone, though its trails are still mapped below.
    const bool inDispute = d.isInDispute && dispute;
    // With a tax of 82.5 in the dispute and 80 in the row the result is 82.5; without one in the
    // dispute it is 80. A 0 in the dispute is a value and wins over the row.
    auto disputed = [&](const char* key) { return inDispute ? numOrNull(dispute, key) : std::nullopt; };
    d.poPrice = disputed("buyer_po_price").value_or(num(&row, "buyer_po_price"));
    d.salesTax = disputed("sales_tax").value_or(num(&row, "sales_tax"));
    d.deposit = disputed("deposit").value_or(num(&row, "deposit"));
    d.processingFees = disputed("processing_fees").value_or(num(&row, "processing_fees"));
    d.restockingFee = disputed("restocking_fee");
    // Kept optional rather than defaulted to 0, so a fee that was not sent stays distinct from one
    // of zero.
    if (!d.restockingFee)
        d.restockingFee = numOrNull(&row, "restocking_fee");
    d.totalPurchase = disputed("total_pending_amount");
    if (!d.totalPurchase)
        d.totalPurchase = numOrNull(&row, "total_purchase");
    d.totalWeight = disputed("total_weight").value_or(num(&row, "total_weight"));
    // These two have no disputed counterpart and are read from the row alone.
    d.subscription = num(&row, "subscription");
    d.freightFee = num(&row, "freight_fee");
    d.orderPdfUrl = po_read::optText(row, "buyer_checkout_pdf_url");
    d.orderPdfName = po_read::optText(row, "buyer_checkout_pdf_name");
    d.invoiceUrl = po_read::optText(row, "buyer_invoice_url");
    d.invoiceName = po_read::optText(row, "buyer_invoice_name");
    d.paymentMethod = po_read::optText(row, "payment_method");
    d.currentVolumeBracket = cutInteger(&row, "current_volume_bracket");
    d.deliverByDispute = headerDispute(dispute, "deliver_by", formatOmDeliverByValue, false);
    d.deliverToDispute = headerDispute(dispute, "deliver_to", formatOmDeliverToValue, false);
    d.cancelOrderDispute = headerDispute(dispute, "cancel_order", formatOmCancelOrderValue, false);
    d.cancelLineDispute = headerDispute(dispute, "cancel_line", formatOmCancelOrderValue, false);
    const Json* cart = detailRow ? present(detailRow, "cart_items") : nullptr;
    d.changesLockedMessage = lockedMessage(dispute, cart);
    return d;
}

// Fills the seller's side. Fields set by the buyer mapper alone, such as the invoice, the current
// bracket and changesLockedMessage, keep their defaults; without a bracket,
// bracketDropsAfterCancel gives false.
OrderManagementSelectedOrderDetail mapSellerOrderDetail(const Json& row, const Json* detailRow,
                                                        const OmProductLookup& products)
{
    using namespace om_detail_mapper_detail;
    OrderManagementSelectedOrderDetail d = mapCommon(row, detailRow, products, true);
    const Json* dispute = detailRow ? present(detailRow, "order_level_dispute") : nullptr;
    if (dispute && !dispute->is_object())
        dispute = nullptr;
    d.poPrice = num(&row, "seller_po_price");
    // While changes are open the tax is that of the pending sale, as its total.
    d.salesTax = numOrNull(dispute, "sales_tax").value_or(num(&row, "seller_sales_tax"));
    // With a dispute present the row's fee is not consulted, even when the dispute has none. The
    // buyer mapper falls back to the row instead.
    d.restockingFee = dispute ? numOrNull(dispute, "restocking_fee") : numOrNull(&row, "restocking_fee");
    // Stays the row's total during a dispute; the disputed totals go into the two pending fields
    // below.
    d.totalPurchase = numOrNull(&row, "total_purchase");
    const std::optional<double> disputeWeight = numOrNull(dispute, "total_weight");
    const double rowWeight = num(&row, "total_weight");
    // A missing or zero weight, or one equal to the row's, counts as unchanged. A row weight of
    // 1000 with 1200 in the dispute sets the flag and shows 1200.
    d.weightChangedByDispute = disputeWeight && *disputeWeight != 0 && *disputeWeight != rowWeight;
    d.totalWeight = d.weightChangedByDispute ? *disputeWeight : rowWeight;
    d.orderPdfUrl = po_read::optText(row, "seller_claimed_pdf_url");
    d.orderPdfName = po_read::optText(row, "seller_claimed_pdf_name");
    d.sellerPoNumber = po_read::optText(row, "seller_po_number");
    // Follows the presence of the dispute object and not the row's "in_dispute" flag, and makes
    // showsRestockingFeeRow true even without a fee.
    d.hasOrderLevelDispute = dispute != nullptr;
    d.pendingAmount = numOrNull(dispute, "pending_amount");
    d.totalPendingAmount = numOrNull(dispute, "total_pending_amount");
    d.hasStateZipDispute = isTrue(dispute, "state_zip_dispute");
    d.deliverByDispute = headerDispute(dispute, "deliver_by", formatOmDeliverByValue, true);
    // The seller's address trail has a field of its own; deliverToDispute stays unset on this
    // side.
    d.sellerDeliverToDispute = headerDispute(dispute, "deliver_to", formatOmDeliverToValue, true);
    d.cancelOrderDispute = headerDispute(dispute, "cancel_order", formatOmCancelOrderValue, true);
    d.cancelLineDispute = headerDispute(dispute, "cancel_line", formatOmCancelOrderValue, true);
    return d;
}

} // namespace ferrolyn
