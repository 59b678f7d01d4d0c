// The invoicing console: the placed orders it invoices, the invoice e-mail,
// one order's invoice data, sales tax of a document and the split save.
// Each tenant's invoicing data is one JSON document in the store, seeded on
// first use. The server prices every line itself by the client's rule
// (split_invoice_pricing) and refuses a save whose documents do not add up
// to the order, whose numbers collide, or whose amounts it cannot reproduce.
// E-mails go to the data folder's outbox; remit-to bank data never does.

#include "server/admin_guard.h"
#include "server/admin_invoicing_store.h"
#include "server/admin_multiplier_matrix.h"
#include "server/backend.h"
#include "server/order_rows.h"
#include "server/pdf_writer.h"
#include "server/storage_objects.h"

#include "core/utils/number_text.h"
#include "features/admin/invoicing/edit_lines_bundle_fee.h"
#include "features/admin/invoicing/split_invoice_pricing.h"
#include "server/admin_catalog_store.h"
#include "seed/admin_invoicing_seed.h"
#include "seed/seed_data.h"

#include <QFile>
#include <QUrlQuery>

#include <memory>
#include <string_view>

namespace ferrolyn::devbackend {

namespace admin_invoicing_routes_detail {

// A missing member and null both become empty text. Other values that are not text come back as
// their JSON form, so the number 42 and the text "42" read alike, which the id comparisons below
// rely on. `o` must be an object.
QString str(const Json& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// When an invoice e-mail went out, as the list and the history show it.
QString sentStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm AP"));
}

// The 422 for a request that can be read but does not fit the order. Like the other error builders
// it returns the error, and the caller throws it.
HttpError refusal(const QString& message)
{
    return HttpError(422, QStringLiteral("invalid_invoice"), message);
}

// `priced` tells a line that costs 0 from one whose price could not be worked out; both have
// `cents` at 0, so code that must refuse the second has to look at the flag. Money is held in
// whole cents and weight as a fixed-point decimal, which keeps sums exact.
struct PricedLine {
    qint64 cents = 0;
    InvoiceDecimal weight = 0;
    bool priced = false;
};

// Quantity and price come as separate texts, so one stored line can be priced with its buyer
// price, its seller price or values a request proposes. Units and weight increments are taken from
// the line in each case. Unreadable text or a unit combination that gives no amount returns the
// default result, with `priced` false.
PricedLine priceLine(const Json& line, const QString& quantityText, const QString& priceText)
{
    PricedLine out;
    const auto qty = parseInvoiceAmount(quantityText);
    const auto price = parseInvoiceAmount(priceText);
    if (!qty || !price)
        return out;
    const InvoiceIncrements increments = invoiceIncrementsFrom(line.value("weight_parameter", Json::object()));
    const auto cents = invoiceLineCents(*qty, str(line, "qty_type"), *price, str(line, "price_type"), increments);
    if (!cents)
        return out;
    out.cents = *cents;
    out.priced = true;
    // A line without a known weight is still priced and counts as 0 pounds, so it adds nothing to
    // the weight totals.
    out.weight = invoiceLineWeight(*qty, str(line, "qty_type"), increments).value_or(0);
    return out;
}

// Open here means not cancelled and with a quantity above 0; unreadable quantities count as 0. The
// buyer and seller flags read by sideOpen play no part. A line moved wholly to a split invoice is
// left with quantity 0, and so drops out of totals and of later saves.
bool lineOpen(const Json& line)
{
    return !line.value("is_canceled", false) && parseInvoiceAmount(str(line, "quantity")).value_or(0) > 0;
}

struct OrderTotals {
    qint64 materialCents = 0;
    qint64 taxCents = 0;
    InvoiceDecimal weight = 0;
};

// Sums the open lines at their buyer prices. A line that cannot be priced adds 0 instead of
// stopping the sum, so the list can still be shown.
OrderTotals totalsOf(const Json& order)
{
    OrderTotals t;
    for (const Json& line : order["lines"]) {
        if (!lineOpen(line))
            continue;
        const PricedLine p = priceLine(line, str(line, "quantity"), str(line, "price_per_unit"));
        t.materialCents += p.cents;
        t.weight += p.weight;
    }
    // Tax is worked out once on the material sum, not line by line, so there is one rounding. The
    // argument 700 is repeated in the tax route and in the split save; they have to change
    // together, or the amounts shown and saved would differ.
    t.taxCents = order.value("tax_exempt", false) ? 0 : invoiceSalesTaxCents(t.materialCents, 700);
    return t;
}

// The deposit the buyer paid at checkout; only cash-in-advance orders have one.
qint64 depositCentsOf(const Json& order)
{
    // For other payment methods a stored deposit amount is ignored. A missing or unreadable amount
    // counts as 0.
    if (str(order, "payment_method") != QLatin1String("ach_credit"))
        return 0;
    return invoiceAmountCents(str(order, "deposit_amount")).value_or(0);
}

// An open flag of a line: anything but 0 (also none) is open.
bool sideOpen(const Json& line, const char* key)
{
    // A missing flag reads as null, which is not a number, so the line is open. Lines added
    // through the add route carry no such flags and rely on this.
    const Json flag = line.value(key, Json());
    return !(flag.is_number() && flag.get<double>() == 0);
}

// The price of one quantity unit, in cents.
qint64 perQtyUnitCents(const Json& line, const QString& priceText)
{
    // A quantity of exactly one goes through the same function that prices the whole line, so unit
    // conversion follows the same rule. The result is rounded to the cent and is for display:
    // multiplying it by the quantity may not give the line's extended amount. An unreadable price
    // gives 0.
    const InvoiceIncrements increments = invoiceIncrementsFrom(line.value("weight_parameter", Json::object()));
    const auto price = parseInvoiceAmount(priceText);
    if (!price)
        return 0;
    return invoiceLineCents(kInvoiceDecimalOne, str(line, "qty_type"), *price, str(line, "price_type"), increments).value_or(0);
}

// Builds one row of the order list. Amounts are priced afresh from the stored lines on each call,
// so a changed quantity or price shows without any stored total to update.
Json listItem(const Json& order)
{
    const OrderTotals t = totalsOf(order);
    const QString status = str(order, "status");
    const bool cancelled = status == QLatin1String("CANCELLED");
    Json lines = Json::array();
    qint64 sellerCents = 0;
    for (const Json& line : order["lines"]) {
        // Lines with no quantity left are dropped from the row, but a cancelled line that still
        // has one stays, marked by "is_canceled". This is wider than lineOpen, so the amounts of
        // the lines shown can add up to more than the order's totals.
        if (parseInvoiceAmount(str(line, "quantity")).value_or(0) <= 0)
            continue;
        const PricedLine p = priceLine(line, str(line, "quantity"), str(line, "price_per_unit"));
        const PricedLine seller = priceLine(line, str(line, "quantity"), str(line, "seller_price_per_unit"));
        // Cancelled lines are shown but not summed, which keeps the seller total on the same set
        // of lines as the buyer total from totalsOf.
        if (lineOpen(line))
            sellerCents += seller.cents;
        // The id comes from lineIdOf because the edit route finds a line by that same text.
        // Amounts go out as text and the flags as 1 or 0.
        lines.push_back(Json{{"id", toStd(InvoicingData::lineIdOf(line))},
                             {"po_line", line["po_line"]},
                             {"product_id", line["product_id"]},
                             {"description", line["description"]},
                             {"shape", line.value("shape", Json(""))},
                             {"qty", line["quantity"]},
                             {"qty_unit", toStd(str(line, "qty_type").toUpper())},
                             {"price_unit", toStd(str(line, "price_type").toUpper())},
                             {"buyer_price", line["price_per_unit"]},
                             {"seller_price", line.value("seller_price_per_unit", Json(""))},
                             {"buyer_extended", toStd(invoiceCentsText(p.cents))},
                             {"seller_extended", toStd(invoiceCentsText(seller.cents))},
                             {"buyer_calculation_price_per_unit",
                              toStd(invoiceCentsText(perQtyUnitCents(line, str(line, "price_per_unit"))))},
                             {"seller_calculation_price_per_unit",
                              toStd(invoiceCentsText(perQtyUnitCents(line, str(line, "seller_price_per_unit"))))},
                             {"total_weight", toStd(invoiceDecimalText(p.weight, 2))},
                             {"weight_parameter", line.value("weight_parameter", Json::object())},
                             {"domestic_material_only", line.value("domestic_material_only", false)},
                             {"is_canceled", line.value("is_canceled", false) ? 1 : 0},
                             {"is_buyer_order_open", sideOpen(line, "is_buyer_order_open") ? 1 : 0},
                             {"is_seller_order_open", sideOpen(line, "is_seller_order_open") ? 1 : 0}});
    }
    const qint64 restock = invoiceAmountCents(str(order, "restocking_fee")).value_or(0);
    const Json shipTo = order.value("shipping", Json::object());
    // Members read with [] must exist on the order, because a const Json cannot add a missing one.
    // Those read with value() may be absent and have a default. A new field that older stored
    // orders lack belongs in the second group.
    return Json{{"id", order["id"]},
                {"buyer_po_number", order["buyer_po_number"]},
                {"buyer_internal_po", order["buyer_internal_po"]},
                {"purchase_order_lines", lines},
                {"buyer_email", order["buyer_email"]},
                {"claimed_by", order["claimed_by"]},
                {"buyer_po_price", toStd(invoiceCentsText(t.materialCents))},
                {"restocking_fee", toStd(invoiceCentsText(restock))},
                {"deposit_amount", toStd(invoiceCentsText(depositCentsOf(order)))},
                {"sales_tax", toStd(invoiceCentsText(t.taxCents))},
                {"total_weight", toStd(invoiceDecimalText(t.weight, 2))},
                {"seller_po_price", toStd(invoiceCentsText(sellerCents))},
                {"last_invoice_sent", order["last_invoice_sent"]},
                {"send_invoice_to", order["buyer_email"]},
                {"buyer_id", order["buyer_id"]},
                {"seller_id", order.value("seller_id", Json(""))},
                {"payment_method", order["payment_method"]},
                {"is_sales_tax_exempt", order.value("tax_exempt", false)},
                {"shipping_details",
                 {{"line1", shipTo.value("line1", Json(""))},
                  {"city", shipTo.value("city", Json(""))},
                  {"zipcode", shipTo.value("zip", Json(""))},
                  {"state_id", shipTo.value("state_id", Json())}}},
                {"show_add_edit_button", !cancelled && status != QLatin1String("CLOSED") ? 1 : 0},
                {"is_order_cancelled", cancelled ? 1 : 0}};
}

// Builds the data of one order's invoice from its open lines. Since a split save lowers the
// quantities on the order, this describes what remains on the active invoice, not what was first
// ordered.
Json poData(Backend& backend, const Json& order)
{
    const OrderTotals t = totalsOf(order);
    Json items = Json::array();
    for (const Json& line : order["lines"]) {
        if (!lineOpen(line))
            continue;
        const PricedLine p = priceLine(line, str(line, "quantity"), str(line, "price_per_unit"));
        // The item is a copy, so the amounts added and the member removed here do not touch the
        // stored line.
        Json item = line;
        item.erase("is_canceled");
        item["extended"] = toStd(invoiceCentsText(p.cents));
        item["line_weight"] = toStd(invoiceDecimalText(p.weight, 2));
        item["line_weight_unit"] = "lb";
        items.push_back(std::move(item));
    }
    Json history = Json::array();
    // History entries store the name of the document object; the link is made for each reply
    // instead of being kept with the order.
    for (const Json& entry : order["history"]) {
        history.push_back(Json{{"file_url", toStd(signedDocumentUrl(backend, str(entry, "object")))},
                               {"file_name", entry["file_name"]},
                               {"sent_date", entry["sent_date"]},
                               {"file_type", entry["file_type"]}});
    }
    // The due date is worked out from the invoice date and not read from the order. An invoice
    // date that cannot be read leaves both due date texts empty.
    const auto invoiceDate = parseInvoiceDate(str(order, "invoice_date"));
    const qint64 restock = invoiceAmountCents(str(order, "restocking_fee")).value_or(0);
    const bool ach = str(order, "payment_method") == QLatin1String("ach_credit");
    // The deposit is added to the total, not taken off it, as documentTotals does for a saved
    // invoice. Material 1000.00, tax 70.00, deposit 200.00 and restocking 25.00 give 1295.00.
    const qint64 total = t.materialCents + t.taxCents + (ach ? depositCentsOf(order) : 0) + restock;
    // Exempt orders carry the word "Exempt" in place of an amount, so a reader must not expect a
    // number here. Charges that do not apply are null, not "0.00".
    Json details{{"buyer_id", order["buyer_id"]},
                 {"sales_tax", order.value("tax_exempt", false) ? Json("Exempt") : Json(toStd(invoiceCentsText(t.taxCents)))},
                 {"payment_due_date", invoiceDate ? toStd(invoiceLongDate(invoiceDueDate(*invoiceDate))) : ""},
                 {"payment_method", order["payment_method"]},
                 {"material_total", toStd(invoiceCentsText(t.materialCents))},
                 {"credit", nullptr},
                 {"restock_fee", restock > 0 ? Json(toStd(invoiceCentsText(restock))) : Json(nullptr)},
                 {"freight_fee", nullptr},
                 {"deposit", ach ? Json(toStd(invoiceCentsText(depositCentsOf(order)))) : Json(nullptr)},
                 {"total_purchase", toStd(invoiceCentsText(total))},
                 {"total_pounds", toStd(invoiceDecimalText(t.weight, 2))}};
    return Json{{"invoice_details",
                 {{"invoice_number", order["invoice_number"]},
                  {"buyer_po_number", order["buyer_po_number"]},
                  {"buyer_internal_po_number", order["buyer_internal_po"]},
                  {"invoice_date", order["invoice_date"]},
                  {"payment_due_date", invoiceDate ? toStd(invoiceShortDate(invoiceDueDate(*invoiceDate))) : ""}}},
                {"bill_to",
                 {{"name", order["buyer_name"]},
                  {"email", order["buyer_email"]},
                  {"company_name", order["buyer_company"]},
                  {"address", order["shipping"]}}},
                {"shipping_details", order["shipping"]},
                {"items", std::move(items)},
                {"details", std::move(details)},
                {"payment_instructions",
                 {{"company_name", "Ferrolyn Marketplace LLC"},
                  {"bank_name", "First Demo Bank"},
                  {"account_name", "Ferrolyn Receivables"},
                  {"account_number", "000123456789"},
                  {"routing_number", "021000021"},
                  {"bank_address", "1 Bank Plaza, Chicago, IL 60601"}}},
                {"order_fulfilled_by", order["seller"]},
                {"pdf_name", toStd(str(order, "buyer_po_number") + QStringLiteral(".pdf"))},
                {"invoice_history", std::move(history)}};
}

// One document of a save: its items by PO line, each checked against the order's line.
struct CheckedPanel {
    // The three maps are filled together for each accepted item and so have the same keys.
    // checkShares depends on that when it reads prices and line amounts with at() after looking a
    // line up in `quantities`.
    std::map<int, InvoiceDecimal> quantities;
    std::map<int, InvoiceDecimal> prices;
    std::map<int, qint64> lineCents; // as the document bills them, checked by checkShares
    Json items = Json::array();
    qint64 materialCents = 0;
    qint64 adjustmentCents = 0; // restock + freight - credit
};

// Turns one document of a save into numbers, or throws at the first thing that does not fit. It
// looks at this document and the stored order alone. Whether two documents add up is checked
// afterwards by the save route and checkShares. `side` serves for the messages.
CheckedPanel checkPanel(const Json& order, const Json& panel, const char* side)
{
    CheckedPanel out;
    // The shape is checked before the members, because the loops below use [] on a const panel and
    // need "items" to be a list.
    if (!panel.is_object() || !panel.value("items", Json()).is_array())
        throw refusal(QStringLiteral("The %1 invoice has no lines.").arg(QLatin1String(side)));
    // Every key of the panel as the client writes it; nothing stands in for one left out.
    requireMemberKeys(panel, "invoice_details", {"invoice_number", "invoice_date", "payment_due_date"});
    requireKeysOfEach(panel, "items",
                      {"product_id", "domestic_material_only", "product_tag", "po_line", "qty", "qty_unit",
                       "buyer_price_per_unit", "buyer_calculation_price_per_unit", "price_unit", "line_total_weight",
                       "buyer_line_total"});
    requireMemberKeys(panel, "details", {"credit", "freight_fee", "restock_fee"});
    // The panel as the client sends it: texts as texts, numbers as numbers.
    if (!panel.value("send_email", Json()).is_boolean())
        throw refusal(QStringLiteral("The %1 invoice needs \"send_email\" as true or false.").arg(QLatin1String(side)));
    // An adjustment may be null, meaning none, but not a JSON number; the loop further down reads
    // its text as an amount.
    for (const Json& value : panel["details"])
        if (!value.is_null() && !value.is_string())
            throw refusal(QStringLiteral("The %1 invoice's adjustments must be texts or null.").arg(QLatin1String(side)));
    for (const Json& item : panel["items"]) {
        for (const char* key : {"po_line", "product_id"})
            if (!item.value(key, Json()).is_number_integer())
                throw refusal(QStringLiteral("Each line needs \"%1\" as a whole number.").arg(QLatin1String(key)));
        for (const char* key : {"qty", "qty_unit", "price_unit", "buyer_price_per_unit", "buyer_line_total"})
            if (!item.value(key, Json()).is_string())
                throw refusal(QStringLiteral("Each line needs \"%1\" as text.").arg(QLatin1String(key)));
        const int poLine = item["po_line"].get<int>();
        // Only open lines are candidates, so a cancelled line or one already moved away is refused
        // like an unknown number. The pointer leads into the order, which is const here and stays
        // unchanged while it is used.
        const Json* source = nullptr;
        for (const Json& line : order["lines"]) {
            if (line.value("po_line", 0) == poLine && lineOpen(line))
                source = &line;
        }
        if (!source)
            throw refusal(QStringLiteral("Line %1 is not an open line of this order.").arg(poLine));
        // Without this, a second item would replace the first in the maps while both amounts
        // stayed in materialCents.
        if (out.quantities.count(poLine))
            throw refusal(QStringLiteral("Line %1 appears twice on the %2 invoice.").arg(poLine).arg(QLatin1String(side)));
        // 0 is accepted: a document may list a line of which it holds nothing.
        const auto qty = parseInvoiceAmount(str(item, "qty"));
        if (!qty || *qty < 0)
            throw refusal(QStringLiteral("Line %1 has an unreadable quantity.").arg(poLine));
        const QString price = str(item, "buyer_price_per_unit");
        const auto priceValue = parseInvoiceAmount(price);
        if (!priceValue || *priceValue < 0)
            throw refusal(QStringLiteral("Line %1 has an unreadable price.").arg(poLine));
        // Asks only whether this quantity and price can be priced in the line's units. The amount
        // the document bills is kept as sent and compared with the server's own in checkShares,
        // where both shares are known.
        if (!priceLine(*source, str(item, "qty"), price).priced)
            throw refusal(QStringLiteral("Line %1 cannot be priced.").arg(poLine));
        const auto billed = invoiceAmountCents(str(item, "buyer_line_total"));
        if (!billed)
            throw refusal(QStringLiteral("Line %1 has an unreadable line total.").arg(poLine));
        // A price shown at its unit's decimals stands for the line's own price,
        // which may carry more of them (a broken-bundle price has six).
        InvoiceDecimal exactPrice = *priceValue;
        // If the unit shows four decimals and the line's own price is 0.512346, a document can
        // show 0.5123. Rounding the own price to four decimals gives the same value, so 0.512346
        // is used. A document that sends 0.5200 differs from it and keeps 0.5200 as a changed
        // price.
        if (const auto own = parseInvoiceAmount(str(*source, "price_per_unit"))) {
            const int decimals = invoicePricePrecision(str(*source, "price_type"));
            if (parseInvoiceDecimal(invoiceDecimalText(*own, decimals)) == priceValue)
                exactPrice = *own;
        }
        out.quantities[poLine] = *qty;
        out.prices[poLine] = exactPrice;
        out.lineCents[poLine] = *billed;
        out.materialCents += *billed;
        // The stored item starts as a copy of the order's line, so description, units and weight
        // data come from the server. Quantity, price and line total are then replaced. The price
        // text stays as the document shows it, while `prices` holds the exact value for
        // calculation.
        Json kept = *source;
        kept["quantity"] = toStd(invoiceQuantityText(*qty));
        kept["price_per_unit"] = toStd(price);
        kept["buyer_line_total"] = toStd(invoiceCentsText(*billed));
        out.items.push_back(std::move(kept));
    }
    for (const char* key : {"credit", "freight_fee", "restock_fee"}) {
        const QString value = str(panel.value("details", Json::object()), key);
        // No text means no adjustment. Text that cannot be read becomes -1 and so meets the same
        // refusal as a negative amount.
        const qint64 cents = value.isEmpty() ? 0 : invoiceAmountCents(value).value_or(-1);
        if (cents < 0)
            throw refusal(QStringLiteral("The %1 invoice's adjustments must be amounts of 0 or more.").arg(QLatin1String(side)));
        // The credit lowers the sum and the other two raise it: credit 50.00, freight 20.00 and
        // restocking 10.00 give -20.00.
        out.adjustmentCents += std::string_view(key) == "credit" ? -cents : cents;
    }
    return out;
}

// Each line's amounts: the split share rounded on its own, the active share
// the rest of the whole line, so the two documents bill the order exactly.
void checkShares(const Json& order, const CheckedPanel& left, const CheckedPanel& right)
{
    for (const Json& line : order["lines"]) {
        if (!lineOpen(line))
            continue;
        const int poLine = line.value("po_line", 0);
        const auto l = left.quantities.find(poLine);
        const auto r = right.quantities.find(poLine);
        const bool onLeft = l != left.quantities.end();
        const bool onRight = r != right.quantities.end();
        // A line on neither document is passed over here. The save route has refused that case by
        // then, because its quantities would come to 0 instead of the ordered amount, so this
        // function has to run after that check.
        if (!onLeft && !onRight)
            continue;
        // The prices must agree only when both documents hold some of the line. An entry with
        // quantity 0 bills nothing, so its price is not compared.
        if (onLeft && onRight && l->second > 0 && r->second > 0 && left.prices.at(poLine) != right.prices.at(poLine))
            throw refusal(QStringLiteral("Line %1 has a different price on each invoice.").arg(poLine));
        // The split document's quantity is the part that moves; without a split document it is 0
        // and the whole line stays on the active invoice.
        const InvoiceDecimal moved = onRight ? r->second : 0;
        // The price comes from the document that holds quantity. The split's counts if it moves
        // something or is the only one listing the line; otherwise the active one's does. Taking
        // the split's price for a 0 quantity could price the whole line by an entry that bills
        // nothing.
        const InvoiceDecimal price = onRight && (moved > 0 || !onLeft) ? right.prices.at(poLine) : left.prices.at(poLine);
        const InvoiceDecimal ordered = parseInvoiceAmount(str(line, "quantity")).value_or(0);
        // With quantity and price in the same unit, take 2 ordered at 3.333 and 1 moved. The whole
        // line is 6.67, the moved share 3.33 and the kept share 3.34. Rounding both shares on
        // their own would give 3.33 twice and lose a cent.
        const auto shares = invoiceSplitLineCents(ordered, moved, str(line, "qty_type"), price, str(line, "price_type"),
                                                  invoiceIncrementsFrom(line.value("weight_parameter", Json::object())));
        if (!shares)
            throw refusal(QStringLiteral("Line %1 cannot be priced.").arg(poLine));
        const qint64 billedLeft = onLeft ? left.lineCents.at(poLine) : 0;
        const qint64 billedRight = onRight ? right.lineCents.at(poLine) : 0;
        // The sum is checked first, so that a wrong total is reported with both amounts.
        if (billedLeft + billedRight != shares->kept + shares->moved)
            throw refusal(QStringLiteral("Line %1: the invoices bill %2 + %3 = %4, but the line comes to %5.")
                              .arg(poLine)
                              .arg(invoiceCentsText(billedLeft), invoiceCentsText(billedRight),
                                   invoiceCentsText(billedLeft + billedRight),
                                   invoiceCentsText(shares->kept + shares->moved)));
        // With the sum already right, checking the split share also fixes the active share, so no
        // third comparison is needed.
        if (billedRight != shares->moved)
            throw refusal(QStringLiteral("Line %1: the split invoice bills %2, but its quantity and price come to %3.")
                              .arg(poLine)
                              .arg(invoiceCentsText(billedRight), invoiceCentsText(shares->moved)));
    }
}

// The stored totals of one document.
Json documentTotals(qint64 materialCents, qint64 taxCents, qint64 depositCents, qint64 adjustmentCents)
{
    // The adjustment is signed and goes into the total without a member of its own. Material
    // 500.00, tax 35.00, no deposit and an adjustment of -20.00 give 515.00.
    return Json{{"material_total", toStd(invoiceCentsText(materialCents))},
                {"sales_tax", toStd(invoiceCentsText(taxCents))},
                {"deposit", toStd(invoiceCentsText(depositCents))},
                {"total_purchase", toStd(invoiceCentsText(materialCents + taxCents + depositCents + adjustmentCents))}};
}

// A member sent as a JSON number, read exactly to the millionth; none for
// anything else (also a number sent as text).
std::optional<InvoiceDecimal> numberMember(const Json& item, const char* key)
{
    // Callers treat an empty result as a refusal, so a quantity sent as "5" is turned down instead
    // of converted.
    const auto it = item.find(key);
    if (it == item.end() || !it->is_number())
        return std::nullopt;
    return parseInvoiceDecimal(realText(it->get<double>()));
}

// The buyer's spread as the user directory holds it; none for a buyer it does not know.
EditLineSpread buyerSpreadOf(Backend& backend, const QString& tenant, const QString& buyerId)
{
    // The directory is read from the store on each call, so a changed spread applies to the next
    // line added. No directory or an empty buyer id gives the default spread.
    const auto directory = backend.store().metaJson(QStringLiteral("admin_directory:") + tenant);
    if (!directory || !directory->is_object() || buyerId.isEmpty())
        return {};
    // Ids are compared through str(), so it does not matter whether the directory holds them as
    // numbers or as text. The first match decides.
    for (const Json& user : directory->value("users", Json::array())) {
        if (str(user, "id") != buyerId)
            continue;
        // Keeps a rate that is not set apart from a rate of 0: a missing or non-numeric member
        // gives an empty optional.
        const auto rate = [&user](const char* key) -> std::optional<double> {
            const Json v = user.value(key, Json());
            return v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt;
        };
        return editLineSpreadMultipliers(rate("buyer_spread_rate"), user.value("is_buyer_spread", Json(false)) == Json(true),
                                         false, false, std::nullopt, std::nullopt, false, rate("seller_spread_rate"));
    }
    return {};
}

// Shared by the routes that edit and add lines, and called before the request body is looked at.
// The status is compared exactly as stored, in capitals.
void requireEditable(const Json& order)
{
    const QString status = str(order, "status");
    if (status == QLatin1String("CANCELLED") || status == QLatin1String("CLOSED"))
        throw refusal(QStringLiteral("A %1 order's lines cannot change.").arg(status.toLower()));
}

// Looks through the tenant's orders, including the one being split, at active and split numbers
// alike. Case is ignored, so "inv-7" collides with "INV-7".
bool invoiceNumberTaken(const Json& orders, const QString& number)
{
    for (const Json& order : orders) {
        if (str(order, "invoice_number").compare(number, Qt::CaseInsensitive) == 0)
            return true;
        for (const Json& split : order["split_invoices"]) {
            if (str(split, "invoice_number").compare(number, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace admin_invoicing_routes_detail

// Returns the cached document itself, not a copy. Changes made through the reference are seen by
// the next request at once but reach the store only through save(). Handlers therefore have to
// finish their checks before they change anything, or a refused request would leave its traces in
// the cache.
Json& InvoicingData::of(const QString& tenant)
{
    namespace d = admin_invoicing_routes_detail;
    auto it = m_orders.find(tenant);
    if (it != m_orders.end())
        return it->second;
    auto stored = m_backend.store().metaJson(key(tenant));
    // A missing or unusable document is replaced by seeded orders. These are cached but not stored
    // here, so until a first save() a new instance seeds them again from its own current date.
    if (!stored || !stored->is_array()) {
        stored = seededInvoicingOrders(tenant, QDate::currentDate());
        for (Json& order : *stored) {
            // Orders seeded as already e-mailed get a history entry with a document behind it, so
            // that their history is not empty.
            if (!d::str(order, "last_invoice_sent").isEmpty())
                addHistory(order, QStringLiteral("Invoice"), d::str(order, "invoice_number"), false);
        }
    }
    return m_orders.emplace(tenant, std::move(*stored)).first->second;
}

// The pointer leads into the cached list, so it must not be kept across a change to that list. An
// unknown order gives null, where order() throws a 404.
const Json* InvoicingData::find(const QString& tenant, const QString& poNumber)
{
    for (const Json& o : of(tenant)) {
        if (admin_invoicing_routes_detail::str(o, "buyer_po_number") == poNumber)
            return &o;
    }
    return nullptr;
}

// The reference can be written to, and save() has to follow for a change to last.
Json& InvoicingData::order(const QString& tenant, const QString& poNumber)
{
    for (Json& o : of(tenant)) {
        if (admin_invoicing_routes_detail::str(o, "buyer_po_number") == poNumber)
            return o;
    }
    throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No order %1.").arg(poNumber));
}

QString InvoicingData::lineIdOf(const Json& line)
{
    return QStringLiteral("pol-%1").arg(line.value("po_line", 0));
}

// The tenant's whole document is written, not one order, so it includes changes made to any of its
// cached orders.
void InvoicingData::save(const QString& tenant)
{
    m_backend.store().setMeta(key(tenant), QString::fromUtf8(dumpJson(of(tenant))));
}

// Makes the PDF of an invoice and enters it in the order's history; the caller still has to call
// save(). With `split` true it reads the last entry of "split_invoices", so that entry must have
// been added before this is called.
void InvoicingData::addHistory(Json& order, const QString& kind, const QString& invoiceNumber, bool split)
{
    using admin_invoicing_routes_detail::str;
    // Counting from the history gives a repeated e-mail a new object name. Order A1 with invoice
    // 55 and two entries so far gets invoicing/A1/55-3.pdf, and the earlier documents keep theirs.
    const int index = int(order["history"].size()) + 1;
    const QString name = QStringLiteral("invoicing/%1/%2-%3.pdf")
                             .arg(str(order, "buyer_po_number"), invoiceNumber)
                             .arg(index);
    Json details{{"Document", toStd(kind)},
                 {"Invoice number", toStd(invoiceNumber)},
                 {"PO number", order["buyer_po_number"]},
                 {"Bill to", order["buyer_company"]}};
    Json items = Json::array();
    const Json& lines = split ? order["split_invoices"].back()["items"] : order["lines"];
    for (const Json& line : lines) {
        // Each value is looked up under the stored line's name first and then under the name a
        // document item uses. "line_total" is filled for split items, which checkPanel gave an
        // amount, and stays empty for lines that have none.
        items.push_back(Json{{"po_line", line.value("po_line", Json(0))},
                             {"description", line.value("description", Json(""))},
                             {"qty", line.value("quantity", line.value("qty", Json("")))},
                             {"qty_unit", line.value("qty_type", line.value("qty_unit", Json("")))},
                             {"price_unit", line.value("price_type", line.value("price_unit", Json("")))},
                             {"unit_price", line.value("price_per_unit", line.value("buyer_price_per_unit", Json("")))},
                             {"line_total", line.value("buyer_line_total", Json(""))}});
    }
    // The document is written before its history entry is added, so if writing throws, no entry
    // points to a document that does not exist.
    writeObject(m_backend.store(), m_backend.dataDir(), kOrderDocumentsBucket, name, exportPdf(details, items),
                QStringLiteral("application/pdf"), 0);
    order["history"].push_back(Json{{"object", toStd(name)},
                                    {"file_name", toStd(QStringLiteral("%1-%2.pdf").arg(str(order, "buyer_po_number"), invoiceNumber))},
                                    {"file_type", toStd(kind)},
                                    {"sent_date", toStd(QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm AP")))}});
}

// The handlers hold the shared pointer, which keeps the data alive as long as they exist. Those
// that change an order work on the cached document and end with save() and a text for the console.
void addAdminInvoicingRoutes(Router& router, Backend& backend, std::shared_ptr<InvoicingData> data)
{
    namespace d = admin_invoicing_routes_detail;
        Backend* b = &backend;

    router.add("GET", adminPath(QStringLiteral("orders")),
               adminRoute(backend, AdminAccess::Admin, [data](Request& request, const Caller& caller) {
                   const auto [page, limit] = requiredPaging(request, 100);
                   const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded)
                                              .trimmed()
                                              .toLower();
                   // Pointers to the matching orders, not copies; they stay good because nothing
                   // in this handler changes the list.
                   std::vector<const Json*> kept;
                   for (const Json& order : data->of(caller.tenant)) {
                       bool match = search.isEmpty();
                       // The search text is lower-cased and so are the fields, which makes this a
                       // case-blind "contains". An empty search keeps the whole list.
                       for (const char* key : {"buyer_po_number", "buyer_internal_po", "buyer_email", "claimed_by"})
                           match = match || d::str(order, key).toLower().contains(search);
                       if (match)
                           kept.push_back(&order);
                   }
                   Json items = Json::array();
                   // Pages count from 1: page 2 with a limit of 25 starts at index 25. A page past
                   // the end gives an empty list while "total" still tells how many matched. Only
                   // the orders of the page go through listItem, which prices their lines.
                   for (std::size_t i = std::size_t(page - 1) * std::size_t(limit);
                        i < kept.size() && items.size() < std::size_t(limit); ++i)
                       items.push_back(d::listItem(*kept[i]));
                   return Reply::json(Json{{"items", std::move(items)},
                                           {"meta", {{"total", kept.size()}, {"limit", limit}, {"page", page}}}});
               }));

    router.add("POST", adminPath(QStringLiteral("orders/([^/]+)/invoice-email")),
               adminRoute(backend, AdminAccess::Admin, [data, b](Request& request, const Caller& caller) {
                   Json& order = data->order(caller.tenant, request.params.value(0));
                   const QString number = d::str(order, "invoice_number");
                   // The history entry and the sent date are changed first and saved together; the
                   // outbox is written after that, so a save that throws leaves no message behind.
                   data->addHistory(order, QStringLiteral("Invoice"), number, false);
                   order["last_invoice_sent"] = toStd(QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm AP")));
                   data->save(caller.tenant);
                   writeOutbox(*b, QStringLiteral("invoice %1 of %2 to %3")
                                          .arg(number, d::str(order, "buyer_po_number"), d::str(order, "buyer_email")));
                   return Reply::json(Json(toStd(QStringLiteral("Invoice %1 e-mailed to %2.")
                                                     .arg(number, d::str(order, "buyer_email")))));
               }));

    // Edit: quantities and prices of placed lines, each checked and priced
    // here. Every line comes as numbers; a cancelled or closed line only as
    // it stands.
    router.add("PUT", adminPath(QStringLiteral("orders/([^/]+)/lines")),
               adminRoute(backend, AdminAccess::Admin, [data](Request& request, const Caller& caller) {
                   Json& order = data->order(caller.tenant, request.params.value(0));
                   d::requireEditable(order);
                   const Json body = parseJsonObject(request);
                   const Json items = body.value("cart_items", Json());
                   if (!items.is_array() || items.empty())
                       throw d::refusal(QStringLiteral("Send the lines to change."));
                   requireKeysOfEach(body, "cart_items",
                                     {"purchase_order_line_id", "line_id", "product_id", "qty_unit", "price_unit", "qty",
                                      "buyer_price", "seller_price", "total_weight", "buyer_extended", "seller_extended",
                                      "seller_calculation_price_per_unit", "buyer_calculation_price_per_unit",
                                      "domestic_material_only", "description", "shape"});
                   // The edits go into a copy. `order` is the cached original, so editing it
                   // directly would keep the first lines changed when a later one is refused.
                   Json lines = order["lines"];
                   for (const Json& item : items) {
                       // An id that is not text becomes empty and matches no line, because line
                       // ids start with "pol-".
                       const QString id = item.value("purchase_order_line_id", Json()).is_string()
                                              ? d::str(item, "purchase_order_line_id")
                                              : QString();
                       Json* line = nullptr;
                       for (Json& l : lines)
                           if (InvoicingData::lineIdOf(l) == id)
                               line = &l;
                       if (!line)
                           throw d::refusal(QStringLiteral("%1 is not a line of this order.").arg(id));
                       const int poLine = line->value("po_line", 0);
                       // All five amounts have to arrive as JSON numbers. The extended ones are
                       // not stored; they serve to compare the client's calculation with the
                       // server's.
                       const auto qty = d::numberMember(item, "qty");
                       const auto price = d::numberMember(item, "buyer_price");
                       const auto seller = d::numberMember(item, "seller_price");
                       const auto buyerExtended = d::numberMember(item, "buyer_extended");
                       const auto sellerExtended = d::numberMember(item, "seller_extended");
                       if (!qty || !price || !seller || !buyerExtended || !sellerExtended)
                           throw d::refusal(QStringLiteral("Line %1: qty, prices and extended amounts must be numbers.").arg(poLine));
                       if (*qty < 0 || *price < 0 || *seller < 0)
                           throw d::refusal(QStringLiteral("Line %1 needs a quantity and prices of 0 or more.").arg(poLine));
                       const auto domestic = item.find("domestic_material_only");
                       if (domestic == item.end() || !domestic->is_boolean())
                           throw d::refusal(QStringLiteral("Line %1: \"domestic_material_only\" must be true or false.").arg(poLine));
                       // The numbers are turned into the texts that will be stored, and pricing
                       // below reads those texts. What is checked is therefore exactly what a
                       // later read will price.
                       const QString qtyText = invoiceQuantityText(*qty);
                       const QString priceText = invoiceQuantityText(*price);
                       const QString sellerText = invoiceQuantityText(*seller);
                       const bool cancelled = line->value("is_canceled", false);
                       // The client may send the full list of lines, so a locked one is accepted
                       // if its values are unchanged. They are compared as numbers, which makes
                       // "10" and "10.00" equal, and a missing seller price counts as 0. Such a
                       // line is then skipped, without comparing its extended amounts.
                       if (cancelled || !d::sideOpen(*line, "is_buyer_order_open") || !d::sideOpen(*line, "is_seller_order_open")) {
                           const bool same = parseInvoiceAmount(d::str(*line, "quantity")) == qty &&
                                             parseInvoiceAmount(d::str(*line, "price_per_unit")) == price &&
                                             parseInvoiceAmount(d::str(*line, "seller_price_per_unit")).value_or(0) == *seller &&
                                             line->value("domestic_material_only", false) == domestic->get<bool>();
                           if (!same)
                               throw d::refusal(QStringLiteral("Line %1 is %2 and cannot change.")
                                                    .arg(poLine)
                                                    .arg(cancelled ? QStringLiteral("cancelled") : QStringLiteral("closed")));
                           continue;
                       }
                       // Both sides are priced from the same quantity, and the client's extended
                       // amounts must match to the cent. With quantity 10 and a price of 2.50 in
                       // the same unit, "buyer_extended" has to come to 25.00.
                       const d::PricedLine priced = d::priceLine(*line, qtyText, priceText);
                       const d::PricedLine sellerPriced = d::priceLine(*line, qtyText, sellerText);
                       if (!priced.priced || !sellerPriced.priced)
                           throw d::refusal(QStringLiteral("Line %1 cannot be priced.").arg(poLine));
                       // The amounts shown are the amounts stored: the server's own, to the cent.
                       if (invoiceDecimalToCents(*buyerExtended) != priced.cents ||
                           invoiceDecimalToCents(*sellerExtended) != sellerPriced.cents)
                           throw d::refusal(QStringLiteral("Line %1: the extended amounts %2 and %3 should be %4 and %5.")
                                                .arg(poLine)
                                                .arg(invoiceCentsText(invoiceDecimalToCents(*buyerExtended)),
                                                     invoiceCentsText(invoiceDecimalToCents(*sellerExtended)),
                                                     invoiceCentsText(priced.cents), invoiceCentsText(sellerPriced.cents)));
                       (*line)["quantity"] = toStd(qtyText);
                       (*line)["price_per_unit"] = toStd(priceText);
                       (*line)["seller_price_per_unit"] = toStd(sellerText);
                       (*line)["domestic_material_only"] = domestic->get<bool>();
                   }
                   // Reached only when every sent line has passed. Lines the request did not name
                   // are in the copy unchanged.
                   order["lines"] = std::move(lines);
                   data->save(caller.tenant);
                   return Reply::json(Json(toStd(QStringLiteral("Lines of %1 updated.").arg(d::str(order, "buyer_po_number")))));
               }));

    // Add: new lines of catalogue products, numbered after the highest line and priced here.
    router.add("POST", adminPath(QStringLiteral("orders/([^/]+)/lines")),
               adminRoute(backend, AdminAccess::Admin, [data, b](Request& request, const Caller& caller) {
                   Json& order = data->order(caller.tenant, request.params.value(0));
                   d::requireEditable(order);
                   const Json body = parseJsonObject(request);
                   const Json items = body.value("cart_items", Json());
                   if (!items.is_array() || items.empty())
                       throw d::refusal(QStringLiteral("Send the lines to add."));
                   requireKeysOfEach(body, "cart_items",
                                     {"line_id", "product_id", "qty_unit", "price_unit", "qty", "domestic_material_only"});
                   int next = 1;
                   for (const Json& l : order["lines"])
                       next = std::max(next, l.value("po_line", 0) + 1);
                   // Taken before anything is added. This weight, rounded to whole pounds, is what
                   // the new lines' prices are looked up with, so 1499.6 counts as 1500. The new
                   // lines do not affect one another's prices this way, whatever their order in
                   // the request.
                   const d::OrderTotals before = d::totalsOf(order);
                   const EditLineSpread spread = d::buyerSpreadOf(*b, caller.tenant, d::str(order, "buyer_id"));
                   Json added = Json::array();
                   for (const Json& item : items) {
                       // A product id that is not an integer is looked up as 0 instead of
                       // throwing.
                       const qint64 productId = item.value("product_id", Json(0)).is_number_integer() ? item["product_id"].get<qint64>() : 0;
                       const Json* row = nullptr;
                       for (const Json& r : b->catalogue())
                           if (r.value("id", Json(0)) == Json(productId))
                               row = &r;
                       if (!row)
                           throw d::refusal(QStringLiteral("Product %1 is not in the catalogue.").arg(productId));
                       const QString unit = d::str(item, "qty_unit").toUpper();
                       const QString priceUnit = d::str(item, "price_unit").toUpper();
                       const auto qty = d::numberMember(item, "qty");
                       if (!qty || *qty <= 0)
                           throw d::refusal(QStringLiteral("Each new line needs its quantity as a number above 0."));
                       const auto domestic = item.find("domestic_material_only");
                       if (domestic == item.end() || !domestic->is_boolean())
                           throw d::refusal(QStringLiteral("\"domestic_material_only\" must be true or false."));
                       // Units are compared by their key, not by their spelling. Both the quantity
                       // unit and the price unit must be among those the catalogue row offers.
                       const auto offers = [](const QStringList& units, const QString& unit) {
                           return std::any_of(units.begin(), units.end(),
                                              [&unit](const QString& u) { return invoiceUnitKey(u) == invoiceUnitKey(unit); });
                       };
                       if (!offers(editLineQtyUnitsOf(*row), unit) || !offers(editLinePriceUnitsOf(*row), priceUnit))
                           throw d::refusal(QStringLiteral("Product %1 is not sold in %2 priced per %3.").arg(productId).arg(unit, priceUnit));
                       // An empty text means the quantity fits the product's order increments;
                       // otherwise the text is the reason and is passed on as the refusal.
                       const QString increment = editLineIncrementProblem(invoiceIncrementsFrom(*row), unit, *qty);
                       if (!increment.isEmpty())
                           throw d::refusal(increment + QStringLiteral("."));
                       // The pricing call's prices for this order with the buyer's spread, as the client shows them.
                       const EditLinePrices prices = editLineSpreadPrices(
                           unitPricesFor(productId, std::llround(double(before.weight) / kInvoiceDecimalOne), b->productWeights()),
                           spread);
                       // The same unit is asked of both sides, and a product that lacks either
                       // price is refused, since a line stores both.
                       const auto buyerPrice = editLineUnitPrice(prices.buyer, priceUnit);
                       const auto sellerPrice = editLineUnitPrice(prices.seller, priceUnit);
                       if (!buyerPrice || !sellerPrice)
                           throw d::refusal(QStringLiteral("Product %1 has no price per %2.").arg(productId).arg(priceUnit));
                       // The increments are copied onto the line under lower-case names,
                       // Order_Increment_Ft becoming order_increment_ft. priceLine reads them from
                       // "weight_parameter", so the line can later be priced without the
                       // catalogue.
                       Json weight = Json::object();
                       for (auto it = row->begin(); it != row->end(); ++it)
                           if (QString::fromStdString(it.key()).startsWith(QLatin1String("Order_Increment_"), Qt::CaseInsensitive))
                               weight[QString::fromStdString(it.key()).toLower().toStdString()] = it.value();
                       // Buyer and seller price share one price unit, so they are stored with the
                       // same number of decimals.
                       const int decimals = invoicePricePrecision(priceUnit);
                       Json line{{"po_line", next++},
                                 {"product_id", productId},
                                 {"description", row->value("UI_Description", Json(""))},
                                 {"description_line_1", row->value("Key2", Json(""))},
                                 {"description_other_part", row->value("UI_Description", Json(""))},
                                 {"shape", row->value("Key2", Json(""))},
                                 {"domestic_material_only", domestic->get<bool>()},
                                 {"quantity", toStd(invoiceQuantityText(*qty))},
                                 {"qty_type", toStd(unit.toLower())},
                                 {"price_type", toStd(priceUnit.toLower())},
                                 {"price_per_unit", toStd(invoiceDecimalText(*buyerPrice, decimals))},
                                 {"seller_price_per_unit", toStd(invoiceDecimalText(*sellerPrice, decimals))},
                                 {"product_tag", ""},
                                 {"weight_parameter", weight},
                                 {"is_canceled", false}};
                       // Prices the finished line from its stored texts. This catches a
                       // combination of units that each exist but give no amount together.
                       if (!d::priceLine(line, d::str(line, "quantity"), d::str(line, "price_per_unit")).priced)
                           throw d::refusal(QStringLiteral("Product %1 cannot be ordered in %2.").arg(productId).arg(unit));
                       // This and the next two members are working data for the fee pass below.
                       // They are erased there before the line joins the order.
                       line["lb_price"] = toStd(invoiceDecimalText(editLineUnitPrice(prices.buyer, QStringLiteral("lb")).value_or(0), 4));
                       line["catalogue_row"] = *row;
                       line["client_fee_flag"] = item.value("is_bundle_fee_applied", Json());
                       added.push_back(std::move(line));
                   }
                   // The broken-bundle fee: a tenant with the rule, or a client that
                   // prices by it (it sends the flag), gets the fee decided here; a
                   // flag that disagrees with this decision is refused, never trusted.
                   bool bundleRule = caller.tenant == QLatin1String("duvanel");
                   // A flag the client left out was stored as null, so any other value, including
                   // false, brings the fee rule into play for the whole request.
                   for (const Json& line : added)
                       bundleRule = bundleRule || !line["client_fee_flag"].is_null();
                   // The tenant's configuration with the multiplier of each
                   // order-weight bracket, as the buyers' reference data carries it.
                   const AdminCheckoutConfig config =
                       bundleRule ? mergeCheckoutConfigWithReferenceData(
                                        AdminCheckoutConfig::fromJson(buyerCheckoutConfigReply(*b, caller.tenant)),
                                        referenceDataWithMatrix(*b, caller.tenant))
                                  : AdminCheckoutConfig{};
                   // The fee is decided on the weight of the order with all new lines in it, which
                   // is why it needs a second pass. With 1800 lb before and lines of 150 and 100
                   // lb, both lines are judged at 2050 lb.
                   InvoiceDecimal orderWeight = before.weight;
                   for (const Json& line : added)
                       orderWeight += d::priceLine(line, d::str(line, "quantity"), d::str(line, "price_per_unit")).weight;
                   for (Json& line : added) {
                       EditLineBundleFee fee;
                       if (bundleRule) {
                           const auto qty = parseInvoiceAmount(d::str(line, "quantity"));
                           const auto base = parseInvoiceAmount(d::str(line, "lb_price"));
                           // The line's own weight is taken while it still has its original price
                           // unit, before the fee changes that.
                           const InvoiceDecimal pounds = d::priceLine(line, d::str(line, "quantity"), d::str(line, "price_per_unit")).weight;
                           fee = editLineBundleFee(config, line["catalogue_row"], d::str(line, "qty_type"), qty.value_or(0),
                                                   base.value_or(0), pounds, orderWeight);
                       }
                       // Leaving the flag out is accepted. If it is sent, it must be a boolean
                       // equal to the decision made here; without the rule there is no fee, but
                       // then no flag was sent either.
                       const Json claimed = line["client_fee_flag"];
                       if (!claimed.is_null() && (!claimed.is_boolean() || claimed.get<bool>() != fee.applied))
                           throw d::refusal(QStringLiteral("Line %1: the broken-bundle fee does not match this order. Reload and try again.")
                                                .arg(line.value("po_line", 0)));
                       // The working members go before the line can be stored, and the decision
                       // itself is kept as "is_bundle_fee_applied".
                       line.erase("catalogue_row");
                       line.erase("client_fee_flag");
                       line.erase("lb_price");
                       line["is_bundle_fee_applied"] = fee.applied;
                       // With the fee the line is priced by the pound, the same for both sides.
                       if (fee.applied) {
                           // The quantity keeps its own unit while the price changes to pounds, so
                           // the line's increments now convert between them. The price is stored
                           // with six decimals, and checkPanel later accepts its shorter display
                           // form for it.
                           line["price_type"] = "lb";
                           line["price_per_unit"] = toStd(invoiceDecimalText(fee.pricePerLb, 6));
                           line["seller_price_per_unit"] = line["price_per_unit"];
                           line["bundle_fee"] = toStd(invoiceCentsText(fee.feeCents));
                       }
                   }
                   // The order is first touched here, after every new line has passed, so a
                   // refusal above leaves it as it was.
                   for (Json& line : added)
                       order["lines"].push_back(std::move(line));
                   data->save(caller.tenant);
                   return Reply::json(Json(toStd(QStringLiteral("%1 line(s) added to %2.").arg(items.size()).arg(d::str(order, "buyer_po_number")))));
               }));

    router.add("GET", adminPath(QStringLiteral("split-invoices/([^/]+)/po-data")),
               adminRoute(backend, AdminAccess::Admin, [data, b](Request& request, const Caller& caller) {
                   return Reply::json(d::poData(*b, data->order(caller.tenant, request.params.value(0))));
               }));

    // {"po_number", "freight_term", "shipping_details", "price" (text),
    // "sales_tax_counter" (integer), "buyer_id", "cart_items": [{"extended": number}]};
    // the cart must come to the price, in cents.
    router.add("POST", adminPath(QStringLiteral("orders/sales-tax-calculate")),
               adminRoute(backend, AdminAccess::Admin, [data](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const Json& order = data->order(caller.tenant, requiredText(body, "po_number"));
                   // These two members must be present, but their values do not enter the
                   // calculation.
                   requiredText(body, "freight_term");
                   requiredText(body, "buyer_id");
                   const Json price = body.value("price", Json());
                   // A price sent as a JSON number is refused like an unreadable one.
                   const auto cents = price.is_string() ? invoiceAmountCents(d::str(body, "price")) : std::nullopt;
                   if (!cents || *cents < 0)
                       throw d::refusal(QStringLiteral("\"price\" must be the text of an amount of 0 or more."));
                   const Json counter = body.value("sales_tax_counter", Json());
                   if (!counter.is_number_integer())
                       throw d::refusal(QStringLiteral("\"sales_tax_counter\" must be an integer."));
                   requireMemberKeys(body, "shipping_details", kAddressKeys);
                   const Json cart = body.value("cart_items", Json());
                   if (!cart.is_array())
                       throw d::refusal(QStringLiteral("\"cart_items\" must be a list."));
                   // Each amount becomes whole cents before it is added, so binary fractions do
                   // not pile up: 0.1 and 0.2 add as 10 and 20 to exactly 30. An empty list comes
                   // to 0 and fits only a price of 0.
                   qint64 cartCents = 0;
                   for (const Json& item : cart) {
                       const Json extended = item.is_object() ? item.value("extended", Json()) : Json();
                       if (!extended.is_number())
                           throw d::refusal(QStringLiteral("Each cart item needs its \"extended\" amount as a number."));
                       cartCents += invoiceAmountCents(realText(extended.get<double>())).value_or(0);
                   }
                   if (cartCents != *cents)
                       throw d::refusal(QStringLiteral("The cart items come to %1, the price is %2.")
                                            .arg(invoiceCentsText(cartCents), invoiceCentsText(*cents)));
                   // Whether tax applies is read from the stored order, not from the request. The
                   // calculation stays in cents, and only the reply turns it into an amount with
                   // decimals.
                   const qint64 tax = order.value("tax_exempt", false) ? 0 : invoiceSalesTaxCents(*cents, 700);
                   return Reply::json(Json{{"tax", double(tax) / 100.0}, {"sales_tax_counter", counter}});
               }));

    router.add("POST", adminPath(QStringLiteral("split-invoices")),
               adminRoute(backend, AdminAccess::Admin, [data, b](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   // The whole list is needed as well as the one order, because the new invoice
                   // number is compared with those of the tenant's other orders.
                   Json& orders = data->of(caller.tenant);
                   Json& order = data->order(caller.tenant, requiredText(body, "po_number"));
                   if (d::str(order, "status") == QLatin1String("CANCELLED"))
                       throw d::refusal(QStringLiteral("A cancelled order cannot be invoiced."));
                   // Without a split document the active invoice is completed alone.
                   const bool complete = !body.contains("right_panel");
                   // When the invoice is completed alone, `right` stays empty. Its maps then find
                   // no line and its material sum is 0, so the checks below work for both cases
                   // without a branch.
                   const d::CheckedPanel left = d::checkPanel(order, body.value("left_panel", Json()), "active");
                   d::CheckedPanel right;
                   Json header;
                   if (!complete) {
                       const Json panel = body.value("right_panel", Json());
                       right = d::checkPanel(order, panel, "split");
                       if (right.items.empty())
                           throw d::refusal(QStringLiteral("The split invoice has no lines."));
                       header = panel.value("invoice_details", Json::object());
                       // Surrounding spaces are removed before the comparison, and the same is
                       // done again when the number is stored; otherwise " 55" could be stored
                       // beside "55".
                       const QString number = d::str(header, "invoice_number").trimmed();
                       if (number.isEmpty())
                           throw d::refusal(QStringLiteral("The split invoice needs a number."));
                       if (d::invoiceNumberTaken(orders, number))
                           throw HttpError(409, QStringLiteral("duplicate_invoice_number"),
                                           QStringLiteral("Invoice number %1 is already used.").arg(number));
                       // Both dates have to be readable. A due date equal to the invoice date is
                       // accepted.
                       const auto issued = parseInvoiceDate(d::str(header, "invoice_date"));
                       const auto due = parseInvoiceDate(d::str(header, "payment_due_date"));
                       if (!issued || !due || *due < *issued)
                           throw d::refusal(QStringLiteral("The split invoice's dates are not valid."));
                   }
                   // Both documents together hold exactly the order's quantities.
                   for (const Json& line : order["lines"]) {
                       if (!d::lineOpen(line))
                           continue;
                       // A document that does not list the line holds 0 of it.
                       const int poLine = line.value("po_line", 0);
                       const InvoiceDecimal ordered = parseInvoiceAmount(d::str(line, "quantity")).value_or(0);
                       const auto l = left.quantities.find(poLine);
                       const auto r = right.quantities.find(poLine);
                       const InvoiceDecimal sum = (l == left.quantities.end() ? 0 : l->second) +
                                                  (r == right.quantities.end() ? 0 : r->second);
                       // Quantities are fixed-point, so the comparison is exact. Of 10 ordered, 6
                       // and 4 pass, while 6 and 3 are refused. When the invoice is completed
                       // alone, it has to list the open lines in full.
                       if (sum != ordered)
                           throw d::refusal(QStringLiteral("Line %1: the invoices hold %2 of %3 ordered.")
                                                .arg(poLine)
                                                .arg(invoiceQuantityText(sum), invoiceQuantityText(ordered)));
                   }
                   // Runs after the quantity check, because it passes over lines that neither
                   // document lists.
                   d::checkShares(order, left, right);
                   // Tax of the whole order and of the split, each rounded once;
                   // the active invoice's is the rest.
                   const bool exempt = order.value("tax_exempt", false);
                   // The whole is taxed on both documents' material together. If that comes to
                   // 10.01 and the split's own tax to 3.34, the active invoice gets 6.67, and the
                   // two add up to the whole again.
                   const qint64 wholeTax = exempt ? 0 : invoiceSalesTaxCents(left.materialCents + right.materialCents, 700);
                   const qint64 splitTax = exempt ? 0 : invoiceSalesTaxCents(right.materialCents, 700);
                   // The first change to the cached order; what comes before only checks. The
                   // deposit goes to the active invoice in full, and the split document below is
                   // given 0, so it is not billed twice.
                   order["invoice_totals"] = d::documentTotals(left.materialCents, invoiceKeptShareCents(wholeTax, splitTax),
                                                               d::depositCentsOf(order), left.adjustmentCents);
                   const Json leftPanel = body["left_panel"];
                   QString reply;
                   if (complete) {
                       // The order's lines are left as they are in this branch, so the document is
                       // made from the full quantities.
                       data->addHistory(order, QStringLiteral("Invoice Complete"), d::str(order, "invoice_number"), false);
                       if (leftPanel.value("send_email", Json(false)) == Json(true)) {
                           writeOutbox(*b, QStringLiteral("invoice complete %1 of %2 to %3")
                                                  .arg(d::str(order, "invoice_number"), d::str(order, "buyer_po_number"),
                                                       d::str(order, "buyer_email")));
                           order["last_invoice_sent"] = toStd(d::sentStamp());
                           reply = QStringLiteral("Invoice %1 completed and e-mailed.").arg(d::str(order, "invoice_number"));
                       } else {
                           reply = QStringLiteral("Invoice %1 completed.").arg(d::str(order, "invoice_number"));
                       }
                   } else {
                       // The active invoice keeps what stays; the split one is recorded beside it.
                       for (Json& line : order["lines"]) {
                           // The order's own quantity becomes what the active invoice keeps. Of 10
                           // with 4 moved, 6 stay, and a later split starts from 6. A line moved
                           // completely goes to 0, which closes it for lineOpen; lines already
                           // closed are left untouched.
                           const auto l = left.quantities.find(line.value("po_line", 0));
                           if (d::lineOpen(line))
                               line["quantity"] = toStd(invoiceQuantityText(l == left.quantities.end() ? 0 : l->second));
                       }
                       const QString number = d::str(header, "invoice_number").trimmed();
                       const Json rightPanel = body["right_panel"];
                       // Added before addHistory is called, which reads the items of the last
                       // split invoice. The items are those checkPanel built, not the raw ones of
                       // the request.
                       order["split_invoices"].push_back(Json{{"invoice_number", toStd(number)},
                                                              {"invoice_date", header["invoice_date"]},
                                                              {"payment_due_date", header["payment_due_date"]},
                                                              {"items", right.items},
                                                              {"details", rightPanel.value("details", Json::object())},
                                                              {"totals", d::documentTotals(right.materialCents, splitTax, 0,
                                                                                           right.adjustmentCents)},
                                                              {"order_fulfilled_by", rightPanel.value("order_fulfilled_by", Json())}});
                       data->addHistory(order, QStringLiteral("Split Invoice"), number, true);
                       if (rightPanel.value("send_email", Json(false)) == Json(true)) {
                           writeOutbox(*b, QStringLiteral("split invoice %1 of %2 to %3")
                                                  .arg(number, d::str(order, "buyer_po_number"), d::str(order, "buyer_email")));
                           // The sent date belongs to the order, so e-mailing the split invoice
                           // updates it just as e-mailing the active one does.
                           order["last_invoice_sent"] = toStd(d::sentStamp());
                           reply = QStringLiteral("Split invoice %1 saved and e-mailed.").arg(number);
                       } else {
                           reply = QStringLiteral("Split invoice %1 saved.").arg(number);
                       }
                   }
                   // Shared by both branches: one write stores the totals, the quantities, the
                   // split invoice and the history together.
                   data->save(caller.tenant);
                   return Reply::json(Json(toStd(reply)));
               }));
}

} // namespace ferrolyn::devbackend
