/*
 * Prices orders, shapes them as JSON for the buyer or the seller, broadcasts them and renders
 * their PDF documents. priceOrder writes its figures into the order's lines and header;
 * orderListRow copies the header and strips what the other side may not see, and orderDetailRow
 * adds lines and dispute figures to that row. Broadcasts send the list row, while documents are
 * laid out from the detail row, so both inherit its filtering. Pricing therefore has to run before
 * rows or documents are built. The document's object name, kept in the header, is what links are
 * signed from, and signing and checking share one key in the store's meta.
 */
#include "server/order_rows.h"

#include "server/auth_sessions.h"
#include "server/backend.h"
#include "server/pdf_writer.h"
#include "server/storage_objects.h"

#include "seed/seed_data.h"

#include "core/utils/number_text.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace ferrolyn::devbackend {

namespace order_rows_detail {

// Keys only one side may see, on the order and on its lines.
const char* const kBuyerOnlyKeys[] = {"buyer_po_price", "sales_tax", "deposit", "deposit_percent", "processing_fees", "subscription",
                                      "freight_fee", "total_purchase", "payment_method", "buyer_invoice_object",
                                      "buyer_checkout_pdf_object", "buyer_invoice_name", "buyer_checkout_pdf_name"};
const char* const kSellerOnlyKeys[] = {"seller_po_price", "seller_sales_tax", "seller_claimed_pdf_object",
                                       "seller_claimed_pdf_name"};
const char* const kBuyerLineKeys[] = {"buyer_price_per_unit", "buyer_line_total", "buyer_spread_rate", "buyer_paid_amount"};
const char* const kSellerLineKeys[] = {"seller_price_per_unit", "seller_line_total"};

// The marketplace keeps this share of the buyer's price.
constexpr double kSellerShare = 0.92;
// Applied to the buyer's and the seller's material alike: 1000.00 of material carries 70.00 of
// tax.
constexpr double kSalesTaxRate = 0.07;

// JSON numbers pass through as they are; anything else goes through its text. Text that does not
// parse counts as 0, and so do "nan" and "inf", so one malformed field cannot spoil a sum.
// Thousands separators are not accepted: " 12.5 " gives 12.5, but "1,234.50" gives 0.
double toNumber(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    bool ok = false;
    const double parsed = jsonToText(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

// Takes a half-open range, as std::begin and std::end give it. Keys the object lacks are skipped,
// but erasing by key on something that is not an object throws, so callers check that first.
void eraseKeys(Json& object, const char* const* begin, const char* const* end)
{
    for (auto it = begin; it != end; ++it)
        object.erase(*it);
}

// Just these two statuses leave a proposal waiting for an answer. A missing status, or an entry
// that is not an object, counts as closed.
bool isOpenStatus(const Json& counter)
{
    const QString status = counter.is_object() ? jsonToText(counter.value("counter_status", Json())) : QString();
    return status == QLatin1String("PENDING") || status == QLatin1String("COUNTERED");
}

// A trail lists successive proposals, and its last entry alone decides: an earlier PENDING entry
// no longer matters once another has been appended.
bool lastIsOpen(const Json& trail)
{
    return trail.is_array() && !trail.empty() && isOpenStatus(trail.back());
}

// "orders/12/Invoice A7.pdf" gives "Invoice A7.pdf"; a name without a slash comes back whole.
QString fileNameOf(const QString& objectName)
{
    return objectName.section(QLatin1Char('/'), -1);
}

// Creates the key on first use and keeps it in the store's meta, so that signing and later
// checking use the same one. Replacing the stored value invalidates every link already handed out.
QByteArray signingKey(Backend& backend)
{
    QString key = backend.store().meta(QStringLiteral("document_signing_key"));
    if (key.isEmpty()) {
        key = randomToken(32);
        backend.store().setMeta(QStringLiteral("document_signing_key"), key);
    }
    return key.toUtf8();
}

// The signature covers the bucket, the object name and the expiry, so changing any of them gives a
// different result. URL-safe base64 without padding lets it stand in a query string unescaped; the
// 32 bytes of SHA-256 become 43 characters.
QByteArray signatureOf(Backend& backend, const QString& objectName, qint64 expires)
{
    const QByteArray message = (kOrderDocumentsBucket + QLatin1Char('/') + objectName + QLatin1Char('\n') +
                                QString::number(expires))
                                   .toUtf8();
    return QMessageAuthenticationCode::hash(message, signingKey(backend), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Ties the header key that holds a stored object's name to the two row keys derived from it, the
// link and the bare file name.
struct DocumentKeys {
    const char* object;
    const char* url;
    const char* name;
};

const DocumentKeys kBuyerDocuments[] = {
    {"buyer_checkout_pdf_object", "buyer_checkout_pdf_url", "buyer_checkout_pdf_name"},
    {"buyer_invoice_object", "buyer_invoice_url", "buyer_invoice_name"},
};
const DocumentKeys kSellerDocuments[] = {
    {"seller_claimed_pdf_object", "seller_claimed_pdf_url", "seller_claimed_pdf_name"},
};

// The fee under negotiation: the latest fee of an open cancellation or
// bracket trail; otherwise the fee already agreed on the order.
Json negotiatedFee(const OrderRow& order)
{
    // The order-wide cancellation is looked at first, so its fee wins when both trails are open.
    // An open trail whose fee is zero or missing falls through to the next. The dispute must be a
    // JSON object here, because value() throws on other types; orderDetailRow checks that before
    // it gets this far.
    for (const char* key : {"cancel_order", "cancel_line"}) {
        const Json trail = order.dispute.value(key, Json());
        if (lastIsOpen(trail)) {
            const double fee = toNumber(trail.back().value("restocking_fee", Json()));
            if (fee > 0)
                return Json(roundedToCents(fee));
        }
    }
    return order.header.value("restocking_fee", Json(nullptr));
}

// The dispute object's figures. For the seller, what the order comes to once
// its open changes are accepted: the fee being negotiated, the change of its
// line totals ("pending_amount") and the pending sale with its sales tax. For
// the buyer, the order as it stands: the agreed fee and the stored total.
void addDisputeFigures(const OrderRow& order, OrderSide side, Json& dispute)
{
    const Json& h = order.header;
    if (side == OrderSide::Buyer) {
        // The buyer owes a fee only once it is agreed: a proposal leaves the
        // buyer's fee and total as they stand.
        const Json agreed = h.value("restocking_fee", Json(nullptr));
        // May be null, which tells the client that no fee is agreed, as distinct from a fee of
        // zero.
        dispute["restocking_fee"] = agreed;
        // The material total a buyer's restocking-fee counter is bounded by.
        dispute["original_amount"] = roundedToCents(toNumber(h.value("buyer_po_price", Json())));
        dispute["total_pending_amount"] = toNumber(h.value("total_purchase", Json()));
        return;
    }
    const Json fee = negotiatedFee(order);
    const double feeAmount = toNumber(fee);
    dispute["restocking_fee"] = fee;
    // The seller's own material total, the base of its percentage fee.
    dispute["original_amount"] = roundedToCents(toNumber(h.value("seller_po_price", Json())));
    double change = 0;
    // Adds up new minus current line total for lines whose last counter is open and names a seller
    // total. A cancelled order skips this, since its lines are not in its material total. With
    // 2000.00 of taxed material, a line of 500.00 countered at 450.00 and a 25.00 fee, change is
    // -50.00, material 1950.00, tax 136.50 and the pending total 2111.50.
    for (const Json& line : order.lines) {
        if (order.cancelledAt != 0)
            break;
        const Json counters = line.value("line_dispute_counter", Json());
        if (lastIsOpen(counters) && counters.back().contains("seller_line_total"))
            change += toNumber(counters.back()["seller_line_total"]) - toNumber(line.value("seller_line_total", Json()));
    }
    dispute["pending_amount"] = roundedToCents(change);
    // The sales tax of the material the open changes lead to (an untaxed order stays untaxed).
    const double pendingMaterial = toNumber(h.value("seller_po_price", Json())) + change;
    const double storedTax = toNumber(h.value("seller_sales_tax", Json()));
    // With no change the stored tax is kept rather than worked out again, so it matches what the
    // order already shows.
    const double pendingTax = storedTax == 0 || change == 0 ? storedTax : roundedToCents(pendingMaterial * kSalesTaxRate);
    dispute["sales_tax"] = pendingTax;
    dispute["total_pending_amount"] = roundedToCents(pendingMaterial + feeAmount + pendingTax);
}

} // namespace order_rows_detail

double roundedToCents(double value)
{
    // The client's one money rounding: half up on the amount's shortest decimal text
    // (1.005, stored a hair below, is 1.01 as it reads).
    return roundHalfUp(value, 2);
}

// Returns 0 for "no company": the user is unknown, or the stored id is missing or not a JSON
// integer. Ids kept as text are not converted.
qint64 companyIdOf(Backend& backend, qint64 userId)
{
    const auto row = backend.store().userById(userId);
    if (!row)
        return 0;
    const Json id = row->user.value("company_id", Json());
    return id.is_number_integer() ? id.get<qint64>() : 0;
}

// Finds the company by name among the sellers of the tenant, ignoring case and outer spaces, or
// hands out a new id. Callers must be ready for the exception thrown on a blank name.
qint64 sellerCompanyFor(Backend& backend, const QString& tenant, const QString& companyName)
{
    const QString name = companyName.trimmed();
    if (name.isEmpty())
        throw validationFailed(QStringLiteral("A seller needs the name of their company."));
    qint64 highest = 0;
    for (const UserRow& row : backend.store().users()) {
        const Json id = row.user.value("company_id", Json());
        if (!id.is_number_integer())
            continue;
        // The maximum runs over users of every tenant and kind, so a new id is unique across
        // tenants. Returning early on a match leaves it incomplete, which does no harm because it
        // is used only when nothing matched.
        highest = std::max(highest, id.get<qint64>());
        if (row.tenant == tenant && row.kind == QLatin1String("seller")
            && jsonString(row.user, "company_name").trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return id.get<qint64>();
    }
    // Ids of companies already handed out stay taken even before a user holds them.
    const QString key = QStringLiteral("next_seller_company_id");
    // If the highest id held is 41 and the stored counter says 45, the new id is 45 and the
    // counter moves to 46. An empty counter reads as 0, so the first id then follows the highest
    // one held.
    const qint64 next = std::max(highest + 1, backend.store().meta(key).toLongLong());
    backend.store().setMeta(key, QString::number(next + 1));
    return next;
}

// Only seller accounts are collected, even if a buyer carries the same company id. Company 0 means
// none and gives an empty list, so callers need no check of their own.
std::vector<qint64> companyUserIds(Backend& backend, qint64 companyId)
{
    std::vector<qint64> ids;
    if (companyId == 0)
        return ids;
    for (const UserRow& row : backend.store().users()) {
        const Json id = row.user.value("company_id", Json());
        if (row.kind == QLatin1String("seller") && id.is_number_integer() && id.get<qint64>() == companyId)
            ids.push_back(row.id);
    }
    return ids;
}

// ISO 8601 text in UTC, ending in "Z". Zero would format as the start of 1970, so orderListRow
// tests its optional times for 0 before calling.
QString orderTimeText(qint64 epochSeconds)
{
    return QDateTime::fromSecsSinceEpoch(epochSeconds, Qt::UTC).toString(Qt::ISODate);
}

// Brackets run from 1 to 6, and the last lower bound reached wins, which needs the bounds in
// ascending order. A bound belongs to the higher bracket: 4999.99 lb gives 3 and 5000 lb gives 4.
int volumeBracketOf(double totalWeightLb)
{
    static const int lows[] = {0, 1000, 2000, 5000, 10000, 40000};
    int bracket = 1;
    for (int i = 0; i < 6; ++i) {
        if (totalWeightLb >= lows[i])
            bracket = i + 1;
    }
    return bracket;
}

// Recomputes every derived figure from the quantities, units, fees and header settings,
// overwriting the earlier results instead of adding to them, so it can be run again after any
// change to the order. It needs two passes because each line's price depends on the weight of the
// whole order.
void priceOrder(OrderRow& order, const ProductWeights& weights)
{
    using namespace order_rows_detail;
    double weight = 0;
    for (const Json& line : order.lines) {
        // Cancelled lines do not count towards the order size, so cancelling one can change the
        // unit prices of the lines that remain.
        if (!line.contains("line_cancel_date") || jsonToText(line["line_cancel_date"]).isEmpty()) {
            const qint64 product = qint64(toNumber(line.value("product_id", Json())));
            weight += toNumber(line.value("qty", Json())) *
                      weights.poundsPerUnit(product, jsonToText(line.value("qty_unit", Json("PC"))));
        }
    }
    // Without a rate in the header the buyer pays the plain price. A rate that reads as zero or
    // less is also replaced by 1.0 further down, so it cannot make an order free.
    const double spread = order.header.contains("buyer_spread_rate") ? toNumber(order.header["buyer_spread_rate"]) : 1.0;
    double buyerTotal = 0;
    double sellerTotal = 0;
    double restocking = 0;
    for (Json& line : order.lines) {
        const bool cancelled = line.contains("line_cancel_date") && !jsonToText(line["line_cancel_date"]).isEmpty();
        // Taken before the line's quantity is forced to 0, and for cancelled lines too: the fee is
        // what such a line still costs.
        restocking += toNumber(line.value("restocking_fee", Json()));
        const qint64 product = qint64(toNumber(line.value("product_id", Json())));
        const QString qtyUnit = jsonToText(line.value("qty_unit", Json("PC")));
        // A line that names no price unit is priced in the unit it is ordered in.
        const QString priceUnit = jsonToText(line.value("price_unit", Json(toStd(qtyUnit))));
        const double qty = cancelled ? 0 : toNumber(line.value("qty", Json()));
        // The order size is the weight to the nearest pound (halves up), as the pricing calls take it.
        const Json prices = unitPricesFor(product, qint64(std::llround(std::max(weight, 500.0))), weights);
        // Prices are looked up by lower-case unit, with "ea" treated as another name for "pc".
        QString key = priceUnit.toLower();
        if (key == QLatin1String("ea"))
            key = QStringLiteral("pc");
        // A safe product costs every buyer the same: no spread.
        const double rate = spread > 0 && !weights.isSafeProduct(product) ? spread : 1.0;
        // A unit the product has no price in is priced by the pound.
        const bool priced = prices.contains(toStd(key));
        // Scaling by 10000 around a rounding to two places keeps six decimals of the unit price:
        // 0.6543217 becomes 0.654322.
        const double unitPrice = roundedToCents(toNumber(priced ? prices[toStd(key)] : prices["lb"]) * rate * 10000) / 10000;
        // Converts the ordered quantity to the price unit through its weight. With 20 ft at 2.5 lb
        // per foot and a price unit weighing 100 lb, this is 50 / 100 = 0.5. In the by-the-pound
        // fallback the divisor is 1, which leaves 50, the weight itself.
        const double pricedQty =
            qty * weights.poundsPerUnit(product, qtyUnit) / (priced ? weights.poundsPerUnit(product, priceUnit) : 1.0);
        // The line's amount is its quantity times the price of the quantity's own unit (the
        // buyer's rate applied to that price), rounded once to cents: pricing a foot line
        // through its pounds and a rounded price per hundredweight moved it by cents.
        QString qtyKey = qtyUnit.trimmed().toLower();
        if (qtyKey == QLatin1String("ea"))
            qtyKey = QStringLiteral("pc");
        // Example: 20 ft at 1.30 per foot with a rate of 1.05 is 20 * 1.365 = 27.30. If the
        // quantity's unit has no price of its own, the weight times the pound price takes its
        // place.
        const double buyerLine =
            prices.contains(toStd(qtyKey))
                ? roundedToCents(qty * (toNumber(prices[toStd(qtyKey)]) * rate))
                : roundedToCents(qty * weights.poundsPerUnit(product, qtyUnit) * (toNumber(prices["lb"]) * rate));
        // The share is taken from the unit price and rounded to four decimals, and the line total
        // then follows from that rounded price: 1.365 gives 1.2558, and 20 units of it give 25.12.
        // Buyer and seller totals are rounded separately, so their ratio need not be exact to the
        // cent.
        const double sellerUnit = std::round(unitPrice * kSellerShare * 10000) / 10000;
        const double sellerLine = roundedToCents(pricedQty * sellerUnit);
        line["buyer_price_per_unit"] = unitPrice;
        line["buyer_line_total"] = buyerLine;
        line["seller_price_per_unit"] = sellerUnit;
        line["seller_line_total"] = sellerLine;
        // Zero for a cancelled line, like its totals, while its unit prices are still filled in.
        line["total_weight"] = std::round(qty * weights.poundsPerUnit(product, qtyUnit) * 100) / 100;
        // A cancelled order keeps its lines' prices for the record but buys
        // none of them: what it owes is its restocking fees.
        if (order.cancelledAt == 0) {
            buyerTotal += buyerLine;
            sellerTotal += sellerLine;
        }
    }
    Json& h = order.header;
    // Any one of the three lifts the tax, for buyer and seller both. The removal flag must be the
    // JSON boolean true; the number 1 or the text "true" does not count.
    const bool exempt = !jsonToText(h.value("user_resale_cert_uuid", Json())).isEmpty() ||
                        jsonToText(h.value("freight_term", Json())) == QLatin1String("Will Call") ||
                        h.value("sales_tax_removed", Json(false)) == Json(true);
    const QString payment = jsonToText(h.value("payment_method", Json()));
    const double tax = exempt ? 0 : roundedToCents(buyerTotal * kSalesTaxRate);
    const double fees = payment == QLatin1String("mardex_pay") ? roundedToCents(buyerTotal * 0.02) : 0;
    // The buyer's deposit rate as it stood at checkout; 10% for orders placed before it was kept.
    const double depositRate = h.contains("deposit_percent") ? toNumber(h["deposit_percent"]) / 100 : 0.10;
    // The payment method is a single value, so the processing fee and the deposit never occur
    // together. With 1000.00 of taxed material, the 2% fee gives a total of 1000 + 70 + 20 =
    // 1090.00; a stored deposit percent of 15 gives 1000 + 70 + 150 = 1220.00.
    const double deposit = payment == QLatin1String("ach_credit") ? roundedToCents(buyerTotal * depositRate) : 0;
    h["buyer_po_price"] = roundedToCents(buyerTotal);
    h["seller_po_price"] = roundedToCents(sellerTotal);
    h["sales_tax"] = tax;
    h["seller_sales_tax"] = exempt ? 0 : roundedToCents(sellerTotal * kSalesTaxRate);
    h["processing_fees"] = fees;
    h["deposit"] = deposit;
    // The weight and the bracket use the actual weight, without the 500 lb floor that applies when
    // prices are looked up.
    h["total_weight"] = std::round(weight * 100) / 100;
    h["current_volume_bracket"] = volumeBracketOf(weight);
    // The order's own fee has a separate key because "restocking_fee" is overwritten with the sum
    // of this fee and the line fees. Reading the sum back as input would add the line fees again
    // at every pricing.
    const double headerFee = toNumber(h.value("order_restocking_fee", Json()));
    h["restocking_fee"] = restocking + headerFee > 0 ? Json(roundedToCents(restocking + headerFee)) : Json(nullptr);
    // Every amount the buyer is charged: material, tax, the net-terms fee, the
    // cash-in-advance deposit and any restocking fee.
    h["total_purchase"] = roundedToCents(buyerTotal + tax + fees + deposit + restocking + headerFee);
}

// Counts open trails, not their entries: a trail of five proposals adds one at most. An order can
// thus reach four plus its number of lines.
int openDisputeCount(const OrderRow& order)
{
    using namespace order_rows_detail;
    int open = 0;
    if (order.dispute.is_object()) {
        for (const char* key : {"deliver_by", "deliver_to", "cancel_order", "cancel_line"}) {
            if (lastIsOpen(order.dispute.value(key, Json())))
                ++open;
        }
    }
    for (const Json& line : order.lines) {
        if (lastIsOpen(line.value("line_dispute_counter", Json())))
            ++open;
    }
    return open;
}

// Builds the row one side sees in its order list. It starts from the whole header and removes keys
// by name, so a new header key reaches both sides unless it is added to one of the lists above or
// erased here.
Json orderListRow(Backend& backend, const OrderRow& order, OrderSide side)
{
    using namespace order_rows_detail;
    Json row = Json::object();
    row["id"] = order.id;
    row["buyer_po_number"] = toStd(order.buyerPoNumber);
    row["seller_po_number"] = order.sellerPoNumber.isEmpty() ? Json(nullptr) : Json(toStd(order.sellerPoNumber));
    // Fields set after this loop override a header key of the same name; the id and the two PO
    // numbers, set before it, do not.
    for (auto it = order.header.begin(); it != order.header.end(); ++it)
        row[it.key()] = it.value();
    // Working values of the backend, kept from both sides.
    row.erase("order_restocking_fee");
    row.erase("counter_seq");
    row.erase("user_resale_cert_uuid");
    row["created_date"] = toStd(orderTimeText(order.createdAt));
    row["claimed_date"] = order.claimedAt ? Json(toStd(orderTimeText(order.claimedAt))) : Json(nullptr);
    row["cancel_date"] = order.cancelledAt ? Json(toStd(orderTimeText(order.cancelledAt))) : Json(nullptr);
    row["is_closed_order"] = order.closed ? 1 : 0;
    row["order_status"] = toStd(order.status);
    row["is_edit_mode"] = order.editing;
    const int open = openDisputeCount(order);
    row["in_dispute"] = open > 0 ? 1 : 0;
    row["dispute_count"] = open;
    row["is_unread_chat"] = false;

    // If the buyer's account is gone the two buyer fields are simply absent, whereas the seller
    // fields below start as null.
    if (const auto buyer = backend.store().userById(order.buyerId)) {
        row["buyer_company_name"] = buyer->user.value("company_name", Json(""));
        row["buyer_name"] = toStd(jsonToText(buyer->user.value("first_name", Json(""))) + QLatin1Char(' ') +
                                  jsonToText(buyer->user.value("last_name", Json(""))));
    }
    row["seller_company_name"] = nullptr;
    row["seller_name"] = nullptr;
    if (order.sellerUserId) {
        if (const auto seller = backend.store().userById(order.sellerUserId)) {
            row["seller_company_name"] = seller->user.value("company_name", Json(""));
            row["seller_name"] = toStd(jsonToText(seller->user.value("first_name", Json(""))) + QLatin1Char(' ') +
                                       jsonToText(seller->user.value("last_name", Json(""))));
        }
    }

    // Reads the object names from the order's header, not from the row, so the result does not
    // depend on which keys have been erased. Links are signed anew for each row, and their
    // lifetime starts when the row is built.
    auto documentLinks = [&](const DocumentKeys* begin, const DocumentKeys* end) {
        for (auto it = begin; it != end; ++it) {
            const QString object = jsonToText(order.header.value(it->object, Json()));
            row[it->url] = object.isEmpty() ? Json(nullptr) : Json(toStd(signedDocumentUrl(backend, object)));
            row[it->name] = object.isEmpty() ? Json(nullptr) : Json(toStd(fileNameOf(object)));
        }
    };
    if (side == OrderSide::Buyer) {
        eraseKeys(row, std::begin(kSellerOnlyKeys), std::end(kSellerOnlyKeys));
        documentLinks(std::begin(kBuyerDocuments), std::end(kBuyerDocuments));
        // The client gets a link and a file name; the storage object's own name stays behind.
        row.erase("buyer_checkout_pdf_object");
        row.erase("buyer_invoice_object");
    } else {
        // The erasing has to come first: "total_purchase" is among the buyer's keys and is then
        // set again with the seller's figure. Material of 1840.00 with 128.80 of tax and no fee
        // shows 1968.80.
        eraseKeys(row, std::begin(kBuyerOnlyKeys), std::end(kBuyerOnlyKeys));
        // The seller's own total sale: its material, the restocking fee and
        // its sales tax (the buyer's total stays the buyer's).
        row["total_purchase"] = roundedToCents(toNumber(order.header.value("seller_po_price", Json())) +
                                               toNumber(order.header.value("restocking_fee", Json())) +
                                               toNumber(order.header.value("seller_sales_tax", Json())));
        documentLinks(std::begin(kSellerDocuments), std::end(kSellerDocuments));
        row.erase("seller_claimed_pdf_object");
        // This header key is not in the buyer's order-level list, so it needs its own erase; it
        // would tell the seller the buyer's rate.
        row.erase("buyer_spread_rate");
    }
    return row;
}

Json orderDetailRow(Backend& backend, const OrderRow& order, OrderSide side)
{
    using namespace order_rows_detail;
    Json row = orderListRow(backend, order, side);
    Json items = Json::array();
    // Each line is copied on purpose, so that stripping keys leaves the stored order untouched.
    for (Json line : order.lines) {
        if (side == OrderSide::Buyer)
            eraseKeys(line, std::begin(kSellerLineKeys), std::end(kSellerLineKeys));
        else
            eraseKeys(line, std::begin(kBuyerLineKeys), std::end(kBuyerLineKeys));
        // Past proposals carry prices as well, so they are filtered by the same line keys as the
        // line itself.
        if (line.contains("line_dispute_counter") && line["line_dispute_counter"].is_array()) {
            for (Json& counter : line["line_dispute_counter"]) {
                if (!counter.is_object())
                    continue;
                if (side == OrderSide::Buyer)
                    eraseKeys(counter, std::begin(kSellerLineKeys), std::end(kSellerLineKeys));
                else
                    eraseKeys(counter, std::begin(kBuyerLineKeys), std::end(kBuyerLineKeys));
            }
        }
        items.push_back(std::move(line));
    }
    row["cart_items"] = std::move(items);
    Json dispute = order.dispute;
    // These erases must precede addDisputeFigures, which stores the seller's own tax under
    // "sales_tax"; in the reverse order that figure would be lost.
    if (dispute.is_object() && side == OrderSide::Seller) {
        for (const char* key : {"buyer_po_price", "sales_tax", "deposit"})
            dispute.erase(key);
    }
    if (dispute.is_object())
        order_rows_detail::addDisputeFigures(order, side, dispute);
    row["order_level_dispute"] = dispute.is_object() ? dispute : Json(nullptr);
    return row;
}

// Sends each side its own filtered row on a channel per user. An order without a seller company is
// announced to its buyer alone.
void broadcastOrderUpsert(Backend& backend, const OrderRow& order)
{
    const QString event = QStringLiteral("updateOrderManagementList");
    backend.realtime().broadcast(QStringLiteral("user:%1:%2").arg(order.tenant).arg(order.buyerId), event,
                                 orderListRow(backend, order, OrderSide::Buyer));
    if (order.sellerCompanyId == 0)
        return;
    // Built once and shared, since every user of the company sees the same seller row.
    const Json sellerRow = orderListRow(backend, order, OrderSide::Seller);
    for (qint64 user : companyUserIds(backend, order.sellerCompanyId))
        backend.realtime().broadcast(QStringLiteral("user:%1:%2").arg(order.tenant).arg(user), event,
                                     sellerRow);
}

// Takes the company and PO number as arguments instead of reading them from the order, so it still
// reaches the right users when the order's own fields have already been cleared. The buyer is not
// notified here.
void broadcastOrderGone(Backend& backend, const OrderRow& order, qint64 sellerCompanyId, const QString& sellerPoNumber)
{
    for (qint64 user : companyUserIds(backend, sellerCompanyId))
        backend.realtime().broadcast(QStringLiteral("user:%1:%2").arg(order.tenant).arg(user),
                                     QStringLiteral("cancelPurchasedOrder"),
                                     Json{{"po_number", toStd(sellerPoNumber)}});
}

namespace order_rows_detail {

// The file-name stem and the header key of each document.
struct DocumentKind {
    OrderDocument document;
    const char* stem;
    const char* key;
};
// The first entry doubles as the fallback of kindOf, so its position matters.
const DocumentKind kDocumentKinds[] = {
    {OrderDocument::BuyerConfirmation, "Order Confirmation ", "buyer_checkout_pdf_object"},
    {OrderDocument::SellerConfirmation, "Claimed Order ", "seller_claimed_pdf_object"},
    {OrderDocument::BuyerInvoice, "Invoice ", "buyer_invoice_object"},
};

// The reference points into the static table and stays valid for the whole run.
const DocumentKind& kindOf(OrderDocument document)
{
    for (const DocumentKind& kind : kDocumentKinds) {
        if (kind.document == document)
            return kind;
    }
    return kDocumentKinds[0];
}

// The seller's confirmation carries the seller's PO number once there is one; until then, and for
// the buyer's documents, it is the buyer's.
QString documentPoOf(const OrderRow& order, OrderDocument document)
{
    return document == OrderDocument::SellerConfirmation && !order.sellerPoNumber.isEmpty() ? order.sellerPoNumber
                                                                                            : order.buyerPoNumber;
}

// Order 12 with buyer PO "A7" gives "orders/12/Invoice A7.pdf" for the invoice. The same order and
// PO give the same name, so writing again replaces the object. Stem and PO go into one arg() call,
// so a "%2" or "%3" inside a PO number is not taken for a placeholder.
QString documentObjectName(const OrderRow& order, OrderDocument document)
{
    return QStringLiteral("orders/%1/%2%3.pdf").arg(order.id).arg(QLatin1String(kindOf(document).stem), documentPoOf(order, document));
}

QString amountText(const Json& value)
{
    return QString::number(toNumber(value), 'f', 2);
}

// Missing and null fields both read as empty text, which lets the layout code below leave them out
// with one test.
QString textOf(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? QString() : jsonToText(*it).trimmed();
}

// Pieces of at most `width` characters, cut at spaces where there are any.
QStringList pieces(const QString& text, int width)
{
    QStringList out;
    QString rest = text.simplified();
    while (rest.size() > width) {
        // The search starts at index width, so a word that ends exactly at the limit still fits.
        // With a width of 5, "ab cdefgh" is cut at its space into "ab", then, having no space
        // left, into "cdefg" and "h". The cut is at least 1 for a positive width, so the loop
        // always advances.
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), width);
        if (cut <= 0)
            cut = width;
        out << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    // Added even when empty, so callers get at least one piece.
    out << rest;
    return out;
}

// The document as text lines: its heading, the order's facts, one row per
// line (with its cancellation), and the totals of the side it is for.
QStringList orderDocumentLines(const OrderRow& order, const Json& detail, OrderDocument document)
{
    const bool seller = document == OrderDocument::SellerConfirmation;
    const QString po = documentPoOf(order, document);
    QStringList lines;
    lines << QLatin1String(kindOf(document).stem) + po << QString();
    // Leaves out facts without a value and pads labels to 18 columns, the same width the totals
    // use.
    const auto fact = [&lines](const QString& label, const QString& value) {
        if (!value.isEmpty())
            lines << (label + QLatin1Char(':')).leftJustified(18) + value;
    };
    fact(QStringLiteral("PO number"), po);
    if (seller)
        fact(QStringLiteral("Buyer PO number"), order.buyerPoNumber);
    fact(QStringLiteral("Job name"), textOf(detail, "buyer_internal_po"));
    fact(QStringLiteral("Placed"), textOf(detail, "created_date"));
    fact(QStringLiteral("Delivery date"), textOf(detail, "delivery_date"));
    fact(QStringLiteral("Freight"), textOf(detail, "freight_term"));
    const Json shipping = detail.value("shipping_details", Json::object());
    if (shipping.is_object()) {
        QStringList address;
        for (const char* key : {"line1", "line2", "city"})
            if (!textOf(shipping, key).isEmpty())
                address << textOf(shipping, key);
        address << (textOf(shipping, "state_code") + QLatin1Char(' ') + textOf(shipping, "zip")).trimmed();
        fact(QStringLiteral("Deliver to"), address.join(QStringLiteral(", ")));
    }
    fact(QStringLiteral("Buyer"), textOf(detail, "buyer_company_name"));
    fact(QStringLiteral("Seller"), textOf(detail, "seller_company_name"));
    if (!seller)
        fact(QStringLiteral("Payment"), textOf(detail, "payment_method"));
    if (!textOf(detail, "cancel_date").isEmpty())
        fact(QStringLiteral("Cancelled"), textOf(detail, "cancel_date"));
    lines << QString();

    constexpr int kDescription = 32;
    // Fixed columns: 82 characters when every value fits. Padding does not cut, so an overlong
    // value pushes the columns after it to the right.
    const auto row = [](const QString& number, const QString& description, const QString& qty, const QString& unit,
                        const QString& price, const QString& total) {
        return number.rightJustified(4) + QStringLiteral("  ") + description.leftJustified(kDescription) + QLatin1Char(' ') +
               qty.rightJustified(9) + QLatin1Char(' ') + unit.leftJustified(4) + QLatin1Char(' ') + price.rightJustified(15) +
               QLatin1Char(' ') + total.rightJustified(12);
    };
    lines << row(QStringLiteral("Line"), QStringLiteral("Description"), QStringLiteral("Qty"), QStringLiteral("Unit"),
                 QStringLiteral("Unit price"), QStringLiteral("Line total"));
    // The detail row holds just its own side's price keys, so these must match the side the row
    // was built for; otherwise the price cells stay blank.
    const char* unitKey = seller ? "seller_price_per_unit" : "buyer_price_per_unit";
    const char* totalKey = seller ? "seller_line_total" : "buyer_line_total";
    for (const Json& line : detail.value("cart_items", Json::array())) {
        const QStringList description = pieces(textOf(line, "description"), kDescription);
        const QString priceUnit = textOf(line, "price_unit");
        const QString price = line.contains(unitKey)
                                  ? QString::number(toNumber(line[unitKey]), 'f', 4) + QLatin1Char('/') + priceUnit
                                  : QString();
        lines << row(textOf(line, "po_line"), description.value(0), textOf(line, "qty"), textOf(line, "qty_unit"), price,
                     line.contains(totalKey) ? amountText(line[totalKey]) : QString());
        // Further pieces of a long description are indented by six, the width of the number column
        // and its gap, so they line up below the first.
        for (qsizetype i = 1; i < description.size(); ++i)
            lines << QString(6, QLatin1Char(' ')) + description[i];
        const QString cancelled = textOf(line, "line_cancel_date");
        if (!cancelled.isEmpty()) {
            QString note = QStringLiteral("      Cancelled %1").arg(cancelled);
            if (toNumber(line.value("restocking_fee", Json())) > 0)
                note += QStringLiteral(", restocking fee %1").arg(amountText(line["restocking_fee"]));
            lines << note;
        }
    }
    lines << QString();

    // Figures marked as always shown are printed even at 0.00; the others appear only when they
    // are not zero.
    const auto total = [&](const QString& label, const char* key, bool always) {
        if (always || toNumber(detail.value(key, Json())) != 0)
            lines << (label + QLatin1Char(':')).leftJustified(18) + amountText(detail.value(key, Json()));
    };
    if (detail.contains("total_weight"))
        lines << QStringLiteral("Total weight:").leftJustified(18) + QString::number(toNumber(detail["total_weight"]), 'f', 2) +
                     QStringLiteral(" lb");
    total(QStringLiteral("Material"), seller ? "seller_po_price" : "buyer_po_price", true);
    total(QStringLiteral("Sales tax"), seller ? "seller_sales_tax" : "sales_tax", true);
    if (!seller)
        total(QStringLiteral("Processing fees"), "processing_fees", false);
    total(QStringLiteral("Restocking fee"), "restocking_fee", false);
    total(QStringLiteral("Total"), "total_purchase", true);
    return lines;
}

// Renders from the detail row of the document's side, which keeps the other side's figures out of
// the PDF without further checks in the layout.
QByteArray orderDocumentPdf(Backend& backend, const OrderRow& order, OrderDocument document)
{
    const OrderSide side = document == OrderDocument::SellerConfirmation ? OrderSide::Seller : OrderSide::Buyer;
    return documentPdf(orderDocumentLines(order, orderDetailRow(backend, order, side), document));
}

} // namespace order_rows_detail

// Prints the order as it stands, so prices have to be up to date before the call.
QString writeOrderDocument(Backend& backend, OrderRow& order, OrderDocument document)
{
    using namespace order_rows_detail;
    const QString name = documentObjectName(order, document);
    writeObject(backend.store(), backend.dataDir(), kOrderDocumentsBucket, name, orderDocumentPdf(backend, order, document),
                QStringLiteral("application/pdf"), 0);
    // Set after the object is written, so an exception during writing leaves the header as it was.
    // Only the passed order changes: the caller has to save it before the order read back from the
    // backend names the document.
    order.header[kindOf(document).key] = toStd(name);
    return name;
}

// Renders a stored document again from the order's current state, under the same name. Names of
// another shape, unknown orders and documents the order no longer names are ignored without an
// error.
void refreshOrderDocument(Backend& backend, const QString& objectName)
{
    using namespace order_rows_detail;
    static const QRegularExpression shape(QStringLiteral("^orders/(\\d+)/(.+)\\.pdf$"));
    const QRegularExpressionMatch m = shape.match(objectName);
    if (!m.hasMatch())
        return;
    const std::optional<OrderRow> order = backend.orders().byId(m.captured(1).toLongLong());
    if (!order)
        return;
    // The kind is found by rebuilding each kind's name and comparing, so a changed PO number also
    // means no match.
    for (const DocumentKind& kind : kDocumentKinds) {
        // Only the document the order still names: a released claim's old one stays as it was.
        if (documentObjectName(*order, kind.document) == objectName &&
            jsonToText(order->header.value(kind.key, Json())) == objectName) {
            writeObject(backend.store(), backend.dataDir(), kOrderDocumentsBucket, objectName,
                        orderDocumentPdf(backend, *order, kind.document), QStringLiteral("application/pdf"), 0);
            return;
        }
    }
}

// The path is percent-encoded with its slashes kept, as in "orders/12/Invoice%20A7.pdf", but the
// signature is made over the plain name. Whoever checks the link must therefore pass the decoded
// name.
QString signedDocumentUrl(Backend& backend, const QString& objectName)
{
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + backend.settings().documentLinkSeconds;
    const QString path = QStringLiteral("/storage/v1/object/sign/") + kOrderDocumentsBucket + QLatin1Char('/') +
                         QString::fromUtf8(QUrl::toPercentEncoding(objectName, "/"));
    // The token is the expiry in seconds, a dot and the signature. Neither part can contain a dot,
    // so the first one separates them.
    return backend.baseUrl() + path + QStringLiteral("?token=") + QString::number(expires) + QLatin1Char('.') +
           QString::fromLatin1(order_rows_detail::signatureOf(backend, objectName, expires));
}

bool documentTokenValid(Backend& backend, const QString& objectName, const QString& token, qint64 now)
{
    const qsizetype dot = token.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    bool ok = false;
    const qint64 expires = token.left(dot).toLongLong(&ok);
    // The last second still counts: with now at 1000, an expiry of 1000 passes and 999 does not.
    // The expiry is read from the token itself, but it is part of the signed message, so an
    // altered one fails the comparison below.
    if (!ok || expires < now)
        return false;
    const QByteArray expected = order_rows_detail::signatureOf(backend, objectName, expires);
    const QByteArray given = token.mid(dot + 1).toLatin1();
    // The loop below indexes both arrays by the expected length, so the sizes must be equal first.
    if (expected.size() != given.size())
        return false;
    // Collects the differences of all bytes instead of stopping at the first, so the work does not
    // depend on where the two signatures part.
    char diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= char(expected[i] ^ given[i]);
    return diff == 0;
}

} // namespace ferrolyn::devbackend
