/*
 * Turns invoicing JSON into typed records and turns the edited split back into the JSON of a save.
 * Reading goes through the small readers in invoice_json, which take strings, numbers or booleans
 * for the same member, while nested objects and lists are checked for their kind and throw when it
 * is wrong. SplitInvoicePoData::fromJson is the root of the read side and calls the decoders of
 * its parts; SplitInvoiceSaveRequest::toJson is the root of the write side and goes through panel
 * to item. Amounts stay text here, and only a quantity with a decimal point passes through the
 * fixed-point parser. The functions keep no state between calls.
 */
#include "features/admin/invoicing/split_invoice_models.h"

#include "core/utils/number_text.h"
#include "features/admin/invoicing/split_invoice_pricing.h"

#include <QRegularExpression>

#include <stdexcept>

namespace ferrolyn {

namespace invoice_json {

namespace {
// Gives a reference and never a copy, so the result lives only as long as the object passed in. A
// missing key, or a parent that is not an object, yields one shared static null, which lets the
// readers below treat absent and null alike.
const Json& invoiceMemberOf(const Json& object, const char* key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}
} // namespace

// Renders any kind of value as text, so a reply may send 12 or "12" for the same member. Integers
// are tested before general numbers because is_number is true for both, and the integer path keeps
// every digit where a double would not.
QString text(const Json& object, const char* key)
{
    const Json& v = invoiceMemberOf(object, key);
    if (v.is_null())
        return {};
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    if (v.is_number())
        return realText(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Lists and objects come out as their JSON source rather than failing.
    return QString::fromStdString(v.dump());
}

// Never throws for an odd value: a fraction is cut toward zero (7.9 gives 7), a string must be a
// whole number after trimming (" 12 " gives 12, "7.5" gives 0), and anything else gives 0. A
// caller cannot tell a real 0 from an unreadable value.
int integer(const Json& object, const char* key)
{
    const Json& v = invoiceMemberOf(object, key);
    if (v.is_number_integer())
        return int(v.get<qint64>());
    if (v.is_number())
        return int(v.get<double>());
    if (v.is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(v.get<std::string>()).trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

// Wider than isOne below: any non-zero number is true here, so 2 counts as set, and the strings
// "true" and "1" count in any letter case. Other text, null and absent members are false.
bool flag(const Json& object, const char* key)
{
    const Json& v = invoiceMemberOf(object, key);
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0;
    if (v.is_string()) {
        const QString t = QString::fromStdString(v.get<std::string>()).trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1");
    }
    return false;
}

// Keeps "not sent" apart from "sent empty": null or absent gives none, while an empty string gives
// a present, empty text.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    if (invoiceMemberOf(object, key).is_null())
        return std::nullopt;
    return text(object, key);
}

const Json& object(const Json& parent, const char* key)
{
    // Static because a reference to it is returned; a local object would be gone when the caller
    // reads it.
    static const Json empty = Json::object();
    const Json& v = invoiceMemberOf(parent, key);
    if (v.is_null())
        return empty;
    if (!v.is_object())
        throw std::runtime_error(std::string("\"") + key + "\" is not an object");
    return v;
}

} // namespace invoice_json

namespace split_invoice_models_detail {

// A boolean as is; a number when its integer part is 1; null false; any other kind fails.
bool isOne(const Json& item, const char* key)
{
    // On a value that is not an object, find gives end, so such an item reads as false instead of
    // throwing.
    const auto it = item.find(key);
    if (it == item.end() || it->is_null())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    // The cast drops the fraction before comparing, so 1.0 and 1.9 are true while 0.9 and 2 are
    // false.
    if (it->is_number())
        return qint64(it->get<double>()) == 1;
    throw std::runtime_error(std::string("\"") + key + "\" is not a flag");
}

// Counts the lines not marked cancelled. An absent or null list counts as 0, and elements that are
// not objects are skipped. The flag is read without throwing, unlike isOne: a value that is
// neither a boolean nor a number leaves the line counted as open.
int countOpenLines(const Json& lines)
{
    if (!lines.is_array())
        return 0;
    int open = 0;
    for (const Json& line : lines) {
        if (!line.is_object())
            continue;
        const auto it = line.find("is_canceled");
        const bool cancelled = it != line.end() && ((it->is_boolean() && it->get<bool>()) ||
                                                     (it->is_number() && qint64(it->get<double>()) == 1));
        if (!cancelled)
            ++open;
    }
    return open;
}

// Decodes a list through T::fromJson, keeping its order. An absent or null list is empty and any
// other kind throws, but a single element that is not an object is dropped silently, so the result
// can be shorter than the JSON list.
template <typename T>
std::vector<T> listOf(const Json& parent, const char* key)
{
    std::vector<T> out;
    const auto it = parent.find(key);
    if (it == parent.end() || it->is_null())
        return out;
    if (!it->is_array())
        throw std::runtime_error(std::string("\"") + key + "\" is not a list");
    for (const Json& element : *it) {
        if (element.is_object())
            out.push_back(T::fromJson(element));
    }
    return out;
}

// Text of spaces only becomes none, and other text comes back trimmed. Used with nullable, it
// makes a cleared input field reach the save as null instead of "".
std::optional<QString> blankToNull(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

Json nullable(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

// Takes the signs out wherever they stand, so "$1,234.50" becomes "1234.50". The rest is not
// checked for being a number.
QString stripCurrency(QString text)
{
    return text.remove(QLatin1Char('$')).remove(QLatin1Char(',')).trimmed();
}

} // namespace split_invoice_models_detail

InvoiceOrderRow InvoiceOrderRow::fromJson(const Json& item)
{
    namespace d = split_invoice_models_detail;
    using invoice_json::text;
    InvoiceOrderRow row;
    row.id = text(item, "id");
    row.buyerPoNumber = text(item, "buyer_po_number");
    row.buyerInternalPo = text(item, "buyer_internal_po");
    // The Json() default makes a missing list null, which countOpenLines counts as 0.
    row.itemsCount = d::countOpenLines(item.value("purchase_order_lines", Json()));
    row.buyerEmail = text(item, "buyer_email");
    row.claimedBy = text(item, "claimed_by");
    row.buyerPoPrice = text(item, "buyer_po_price");
    row.restockingFee = text(item, "restocking_fee");
    row.salesTax = text(item, "sales_tax");
    row.totalWeight = text(item, "total_weight");
    row.sellerPoPrice = text(item, "seller_po_price");
    row.lastInvoiceSent = text(item, "last_invoice_sent");
    row.sendInvoiceTo = text(item, "send_invoice_to");
    row.showAddEditButton = d::isOne(item, "show_add_edit_button");
    row.isOrderCancelled = d::isOne(item, "is_order_cancelled");
    // Keeps the item undecoded as well, because EditLinesSheet is built from an item of the order
    // list and not from this row.
    row.order = item;
    return row;
}

InvoiceEmailRecipients InvoiceEmailRecipients::fromJson(const Json& object)
{
    return {invoice_json::text(object, "cc_email"), invoice_json::text(object, "bcc_email")};
}

SplitInvoiceAddress SplitInvoiceAddress::fromJson(const Json& o)
{
    using invoice_json::text;
    SplitInvoiceAddress a{text(o, "line1"), text(o, "line2"), text(o, "city"), text(o, "state"), text(o, "zip"), {}};
    // The id may come as a number or as numeric text. Text that does not parse leaves stateId
    // unset rather than 0, so an unknown state stays distinct from an id.
    const auto it = o.find("state_id");
    if (it != o.end() && !it->is_null()) {
        if (it->is_number()) {
            a.stateId = int(it->get<double>());
        } else {
            bool ok = false;
            const int n = invoice_json::text(o, "state_id").trimmed().toInt(&ok);
            if (ok)
                a.stateId = n;
        }
    }
    return a;
}

// Stricter than the other readers, since these values multiply prices: a rate given as text throws
// instead of being converted, and null or absent leaves it unset.
InvoiceBuyerSpread InvoiceBuyerSpread::fromJson(const Json& o)
{
    InvoiceBuyerSpread out;
    const auto rate = [&o](const char* key) -> std::optional<double> {
        const auto it = o.find(key);
        if (it == o.end() || it->is_null())
            return std::nullopt;
        if (!it->is_number())
            throw std::runtime_error(std::string("spread: \"") + key + "\" is not a number");
        return it->get<double>();
    };
    // Only the boolean true switches the spread on. The number 1 or the string "true" leaves it
    // off, unlike invoice_json::flag.
    const auto flag = o.find("is_buyer_spread");
    out.isBuyerSpread = flag != o.end() && flag->is_boolean() && flag->get<bool>();
    out.buyerSpreadRate = rate("buyer_spread_rate");
    out.sellerSpreadRate = rate("seller_spread_rate");
    return out;
}

// Writes the text members only; stateId is read from replies but not sent back.
Json SplitInvoiceAddress::toJson() const
{
    return Json{{"line1", line1}, {"line2", line2}, {"city", city}, {"state", state}, {"zip", zip}};
}

// An absent or null address decodes to one with blank members; an address of another kind throws.
SplitInvoiceParty SplitInvoiceParty::fromJson(const Json& o)
{
    using invoice_json::text;
    return {text(o, "name"), text(o, "email"), text(o, "company_name"),
            SplitInvoiceAddress::fromJson(invoice_json::object(o, "address"))};
}

SplitInvoiceHeader SplitInvoiceHeader::fromJson(const Json& o)
{
    using invoice_json::text;
    return {text(o, "invoice_number"), text(o, "buyer_po_number"), text(o, "buyer_internal_po_number"),
            text(o, "invoice_date"), text(o, "payment_due_date")};
}

SplitInvoiceLine SplitInvoiceLine::fromJson(const Json& o)
{
    using invoice_json::text;
    SplitInvoiceLine l;
    l.productId = invoice_json::integer(o, "product_id");
    l.poLine = invoice_json::integer(o, "po_line");
    l.description = text(o, "description");
    l.descriptionLine1 = text(o, "description_line_1");
    l.descriptionOtherPart = text(o, "description_other_part");
    l.domesticMaterialOnly = invoice_json::flag(o, "domestic_material_only");
    l.quantity = text(o, "quantity");
    l.qtyType = text(o, "qty_type");
    l.priceType = text(o, "price_type");
    l.lineWeight = text(o, "line_weight");
    l.lineWeightUnit = text(o, "line_weight_unit");
    l.productTag = text(o, "product_tag");
    l.pricePerUnit = text(o, "price_per_unit");
    l.extended = text(o, "extended");
    // Copied whole, since its keys vary with the units of the product; invoiceIncrementsFrom picks
    // the order increments out of an object of this form.
    l.weightParameter = invoice_json::object(o, "weight_parameter");
    return l;
}

SplitInvoiceTotals SplitInvoiceTotals::fromJson(const Json& o)
{
    using invoice_json::optionalText;
    using invoice_json::text;
    SplitInvoiceTotals t;
    t.buyerId = text(o, "buyer_id");
    t.salesTax = text(o, "sales_tax");
    // The member holds either an amount or the word "exempt" in any letter case. The contains test
    // must come first: operator[] on a const Json has no defined result for a missing key. The
    // text is rewritten to one spelling, so readers can compare or show it directly.
    if (o.contains("sales_tax") && o["sales_tax"].is_string() && t.salesTax.trimmed().toLower() == QLatin1String("exempt")) {
        t.salesTax = QStringLiteral("Exempt");
        t.isSalesTaxExempt = true;
    }
    t.paymentDueDate = text(o, "payment_due_date");
    t.paymentMethod = text(o, "payment_method");
    t.materialTotal = text(o, "material_total");
    // These four stay optional so that a charge that was not sent differs from one sent as empty
    // text.
    t.credit = optionalText(o, "credit");
    t.restockFee = optionalText(o, "restock_fee");
    t.freightFee = optionalText(o, "freight_fee");
    t.deposit = optionalText(o, "deposit");
    t.totalPurchase = text(o, "total_purchase");
    t.totalPounds = text(o, "total_pounds");
    return t;
}

SplitInvoicePaymentInstructions SplitInvoicePaymentInstructions::fromJson(const Json& o)
{
    using invoice_json::text;
    return {text(o, "company_name"),   text(o, "bank_name"),      text(o, "account_name"),
            text(o, "account_number"), text(o, "routing_number"), text(o, "bank_address")};
}

SplitInvoiceHistoryEntry SplitInvoiceHistoryEntry::fromJson(const Json& o)
{
    using invoice_json::text;
    return {text(o, "file_url"), text(o, "file_name"), text(o, "sent_date"), text(o, "file_type")};
}

SplitInvoicePoData SplitInvoicePoData::fromJson(const Json& o)
{
    namespace d = split_invoice_models_detail;
    SplitInvoicePoData data;
    data.invoiceDetails = SplitInvoiceHeader::fromJson(invoice_json::object(o, "invoice_details"));
    data.billTo = SplitInvoiceParty::fromJson(invoice_json::object(o, "bill_to"));
    data.shippingDetails = SplitInvoiceAddress::fromJson(invoice_json::object(o, "shipping_details"));
    data.items = d::listOf<SplitInvoiceLine>(o, "items");
    data.details = SplitInvoiceTotals::fromJson(invoice_json::object(o, "details"));
    data.paymentInstructions =
        SplitInvoicePaymentInstructions::fromJson(invoice_json::object(o, "payment_instructions"));
    // Accepts either a single object or a list, of which the first element is taken. An empty
    // list, a null or another kind leaves the default party and a false hasOrderFulfilledBy,
    // without throwing.
    const auto fulfilled = o.find("order_fulfilled_by");
    if (fulfilled != o.end()) {
        const Json* party = nullptr;
        if (fulfilled->is_object())
            party = &*fulfilled;
        else if (fulfilled->is_array() && !fulfilled->empty() && fulfilled->front().is_object())
            party = &fulfilled->front();
        if (party) {
            data.orderFulfilledBy = SplitInvoiceParty::fromJson(*party);
            // An empty object {} decodes to a blank party but does not count as having one.
            data.hasOrderFulfilledBy = !party->empty();
        }
    }
    data.pdfName = invoice_json::text(o, "pdf_name");
    data.invoiceHistory = d::listOf<SplitInvoiceHistoryEntry>(o, "invoice_history");
    return data;
}

// Writes the item with amounts as plain text: currency signs and thousands commas are removed and
// unit names are put in upper case.
Json SplitInvoiceSaveItem::toJson() const
{
    namespace d = split_invoice_models_detail;
    QString sentQty = qty.trimmed();
    // Only a quantity with a point is rewritten, to exactly two decimals: "12.345" becomes "12.35"
    // and ".5" becomes "0.50", while "12" goes out as typed. If the text does not parse, it is
    // sent trimmed but otherwise unchanged.
    if (sentQty.contains(QLatin1Char('.'))) {
        if (const auto value = parseInvoiceDecimal(sentQty))
            sentQty = invoiceDecimalText(*value, 2);
    }
    const QString price = d::stripCurrency(buyerPricePerUnit);
    return Json{{"product_id", productId},
                {"domestic_material_only", domesticMaterialOnly},
                {"product_tag", productTag},
                {"po_line", poLine},
                {"qty", sentQty},
                {"qty_unit", qtyUnit.toUpper()},
                {"buyer_price_per_unit", price},
                {"buyer_calculation_price_per_unit", price.isEmpty() ? QStringLiteral("0") : price},
                {"price_unit", priceUnit.toUpper()},
                {"line_total_weight", d::stripCurrency(lineTotalWeight)},
                {"buyer_line_total", d::stripCurrency(buyerLineTotal)}};
}

// Builds one side of the split. The three adjustments are written even when blank, as null,
// whereas order_fulfilled_by is left out altogether when it is not set.
Json SplitInvoiceSavePanel::toJson() const
{
    namespace d = split_invoice_models_detail;
    Json items = Json::array();
    // The this-> is needed: the local array of the same name hides the member.
    for (const SplitInvoiceSaveItem& item : this->items)
        items.push_back(item.toJson());
    Json out{{"invoice_details",
              {{"invoice_number", invoiceDetails.invoiceNumber.trimmed()},
               {"invoice_date", invoiceDetails.invoiceDate},
               {"payment_due_date", invoiceDetails.paymentDueDate}}},
             {"items", std::move(items)},
             {"details",
              {{"credit", d::nullable(d::blankToNull(credit))},
               {"freight_fee", d::nullable(d::blankToNull(freightFee))},
               {"restock_fee", d::nullable(d::blankToNull(restockFee))}}},
             {"send_email", sendEmail}};
    if (orderFulfilledBy) {
        // Splitting on runs of white space ignores doubled blanks. The first word is the first
        // name and the second the last name; value() returns an empty string past the end, so a
        // single word or a blank name does not fail.
        const QStringList words = orderFulfilledBy->name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")),
                                                                         Qt::SkipEmptyParts);
        out["order_fulfilled_by"] = Json{{"seller_company_name", orderFulfilledBy->companyName.trimmed()},
                                         {"seller_first_name", words.value(0)},
                                         {"seller_last_name", words.value(1)},
                                         {"seller_email_id", orderFulfilledBy->email.trimmed()},
                                         {"address", orderFulfilledBy->address.toJson()}};
    }
    return out;
}

Json SplitInvoiceSaveRequest::toJson() const
{
    Json out{{"po_number", poNumber}, {"left_panel", leftPanel.toJson()}};
    // Without a right panel the key is absent, not null.
    if (rightPanel)
        out["right_panel"] = rightPanel->toJson();
    return out;
}

} // namespace ferrolyn
