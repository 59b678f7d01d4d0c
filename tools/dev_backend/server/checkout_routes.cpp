// The buyer's checkout calls: saved delivery addresses, delivery dates, order
// charges, resale certificates, the server reprice of a draft, product
// suggestions and the checkout itself. Every draft, address and certificate a
// call names must belong to the caller.

#include "server/admin_payments_routes.h"
#include "server/backend.h"
#include "server/user_notifications.h"
#include "server/buyer_settings_store.h"
#include "server/holiday_calendar.h"
#include "server/order_rows.h"
#include "seed/seed_data.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace ferrolyn::devbackend {

namespace {

// Serves a buyer's ordering calls, from choosing an address to placing the order.
// addCheckoutRoutes binds the paths to handlers, and each handler starts with requireBuyer, whose
// Caller keys the ownership checks that follow. Drafts are rows of a store table, while addresses
// and certificates are JSON lists in per-user meta entries; requireOwn covers both kinds, and this
// name is what tells them apart. checkout is the longest path: it checks the body, builds and
// prices an OrderRow, tests the net terms credit, stores and announces the order, and drops the
// draft last.
const QString kDrafts = QStringLiteral("drafts");
// Per-user lists kept as JSON under a meta key of the list and the user id.
const QString kAddresses = QStringLiteral("delivery_addresses");
// Entries are added by addCertificate and looked up by checkCertificate, so both must go through
// this same name.
const QString kCertificates = QStringLiteral("resale_certificates");

// The session is resolved before the role is looked at, so a seller gets the 403 only once the
// session lookup has returned a caller.
Caller requireBuyer(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    if (caller.kind == QLatin1String("seller"))
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only buyers can do this."));
    return caller;
}

// For user 42 the address list lies under "delivery_addresses:42". Changing this form would orphan
// the lists already stored.
QString listKey(const QString& list, const Caller& caller)
{
    return list + QLatin1Char(':') + QString::number(caller.userId);
}

// A missing entry and a stored value that is not an array both read as an empty list, so callers
// need no separate case for a new user.
std::vector<Json> userList(Backend& backend, const QString& list, const Caller& caller)
{
    std::vector<Json> rows;
    const Json stored = backend.store().metaJson(listKey(list, caller)).value_or(Json::array());
    if (stored.is_array())
        rows.assign(stored.begin(), stored.end());
    return rows;
}

// Meta holds the list as one text, so each append reads it whole, adds the row and writes it all
// back. A stored value that is not an array is replaced by a list of just the new row.
void appendToUserList(Backend& backend, const QString& list, const Caller& caller, const Json& row)
{
    Json stored = Json::array();
    for (const Json& existing : userList(backend, list, caller))
        stored.push_back(existing);
    stored.push_back(row);
    backend.store().setMeta(listKey(list, caller), QString::fromUtf8(dumpJson(stored)));
}

// Any name other than kDrafts is taken as a per-user list, so a further store table would need its
// own case here.
std::vector<Json> rowsOf(Backend& backend, const QString& table, const Caller& caller)
{
    return table == kDrafts ? backend.store().rows(table, caller.userId) : userList(backend, table, caller);
}

// The caller's own row; another user's row is as missing as no row.
Json requireOwn(Backend& backend, const QString& table, const QString& id, const Caller& caller, const QString& what)
{
    // For a draft the recorded owner is compared before the caller's rows are read. An unknown id
    // and a foreign one end in the same 404, so the answer does not reveal that another user's
    // draft exists.
    if (table == kDrafts) {
        const auto owner = backend.store().rowOwner(table, id);
        if (!owner || *owner != caller.userId)
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("%1 not found.").arg(what));
    }
    for (const Json& row : rowsOf(backend, table, caller)) {
        // Ids are compared as text, so a row whose id is stored as a number still matches the id
        // taken from a request.
        if (jsonToText(row.value("id", Json())) == id)
            return row;
    }
    throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("%1 not found.").arg(what));
}

// Gives trimmed text, and an empty string when the object is not an object or lacks the key. The
// checks below rely on this to treat absent, null-like and blank input through one isEmpty test.
QString textOf(const Json& object, const char* key)
{
    return object.is_object() ? jsonToText(object.value(key, Json())).trimmed() : QString();
}

// Ids with this prefix belong to drafts the store does not hold; checkedDraft skips the lookup for
// them instead of answering 404.
bool isLocalId(const QString& id)
{
    return id.startsWith(QLatin1String("local-"));
}

// The caller's addresses; a buyer whose list was never written gets two demo locations.
std::vector<Json> addressesOf(Backend& backend, const Caller& caller)
{
    std::vector<Json> rows = userList(backend, kAddresses, caller);
    // The test is whether a list was ever written, not whether it has rows: a buyer whose stored
    // list is empty keeps it empty and does not get the demo locations again.
    if (hasUserList(backend.store(), kAddresses, caller.userId))
        return rows;
    Json seeds = Json::parse(R"([
        {"location_nickname":"Main yard","line1":"1200 Industrial Pkwy","line2":null,"city":"Indianapolis",
         "zip":"46204","is_default":true},
        {"location_nickname":"North shop","line1":"45 Foundry Ln","line2":"Dock 3","city":"Fort Wayne",
         "zip":"46802","is_default":false}])");
    // Both lie in Indiana; the id comes from the reference data the client checks ZIPs against.
    for (Json& row : seeds)
        row["state_id"] = devbackend::stateIdForCode("IN");
    // Each seed gets its own id and is saved, because later calls send that id back. Ids made up
    // afresh per answer would fail requireOwn on the next request.
    for (Json row : seeds) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        row["id"] = toStd(id);
        row["user_id"] = toStd(caller.authId);
        row["is_active"] = true;
        row["receiving_hours"] = Json::array();
        appendToUserList(backend, kAddresses, caller, row);
    }
    // Read back from the store, so the first answer has the same rows as the later ones.
    return userList(backend, kAddresses, caller);
}

// Returns null when the body names no saved address, which is allowed: the address may be typed in
// by hand. A named one must be in the caller's list or the call ends in 404.
Json checkedAddressId(Backend& backend, const Caller& caller, const Json& shipping)
{
    const QString id = textOf(shipping, "delivery_address_id");
    if (id.isEmpty())
        return nullptr;
    // Called for its side effect. requireOwn reads the stored list without seeding it, so a
    // buyer's first call must fill the demo locations before the lookup.
    addressesOf(backend, caller);
    requireOwn(backend, kAddresses, id, caller, QStringLiteral("Delivery address"));
    return toStd(id);
}

// No certificate is a valid case and passes; a named one must be in the caller's own list.
void checkCertificate(Backend& backend, const Caller& caller, const Json& body)
{
    const QString id = textOf(body, "user_resale_cert_uuid");
    if (!id.isEmpty())
        requireOwn(backend, kCertificates, id, caller, QStringLiteral("Resale certificate"));
}

// The draft a body names by "id" (or `key`), when it is a saved one: it must be the caller's.
std::optional<Json> checkedDraft(Backend& backend, const Caller& caller, const Json& body, const char* key)
{
    // An empty result means there is no saved draft to act on, not a failure. checkout uses that
    // to decide whether a draft is to be deleted at the end.
    const QString id = textOf(body, key);
    if (id.isEmpty() || isLocalId(id))
        return std::nullopt;
    return requireOwn(backend, kDrafts, id, caller, QStringLiteral("Draft"));
}

// Reads a JSON number or a numeric text, so 12.5 and "12.5" give the same value. Text that does
// not parse, or parses to infinity or NaN, gives 0, which the quantity check in checkout then
// refuses.
double number(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    bool ok = false;
    const double parsed = jsonToText(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

// The buyer's spread as the order's prices take it, when the buyer has one.
void setBuyerSpread(Backend& backend, const Caller& caller, Json& header)
{
    // The rate is set only when the flag is JSON true; a flag stored as the number 1 does not
    // count. Without it the header keeps no buyer_spread_rate. This must run before priceOrder,
    // which works from the header and lines.
    if (const auto user = backend.store().userById(caller.userId)) {
        if (user->user.value("is_buyer_spread", Json(false)) == Json(true))
            header["buyer_spread_rate"] = user->user.value("buyer_spread_rate", Json(1.0));
    }
}

// The material total of a draft's lines priced as their order would be: the
// buyer's prices at the lines' weight, each line rounded once to cents.
double draftMaterialTotal(Backend& backend, const Caller& caller, const Json& items)
{
    // A scratch order that is never stored: it exists so that a draft's charges come from the same
    // priceOrder as the placed order, and the two totals cannot drift apart through separate
    // formulas.
    OrderRow order;
    setBuyerSpread(backend, caller, order.header);
    qint64 n = 0;
    for (const Json& item : items) {
        if (!item.is_object())
            continue;
        // Items that are not objects are skipped before the count goes up, so the numbers stay
        // consecutive from 1. The quantity goes through number, so a text quantity is priced too.
        Json line{{"po_line", ++n}, {"is_active", 1}, {"qty", number(item.value("qty", Json(0)))}};
        for (const char* key : {"product_id", "qty_unit", "price_unit"})
            if (item.contains(key))
                line[key] = item[key];
        order.lines.push_back(line);
    }
    priceOrder(order, backend.productWeights());
    return number(order.header.value("buyer_po_price", Json(0)));
}

// "M/D/YY" (or a four-digit year) or an ISO date; invalid otherwise.
QDate orderDayOf(const QString& text)
{
    // Month comes first: "3/7/25" gives year 25, which is below 100 and becomes 2025, so the
    // result is 7 March 2025. An impossible day such as "2/30/25" matches the pattern but yields
    // an invalid QDate.
    static const QRegularExpression shortDate(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    if (const auto m = shortDate.match(text.trimmed()); m.hasMatch()) {
        const int year = m.captured(3).toInt();
        return QDate(year < 100 ? year + 2000 : year, m.captured(1).toInt(), m.captured(2).toInt());
    }
    // Ten characters are the date part of an ISO text, so "2025-03-07T09:00:00" is read as
    // 2025-03-07.
    return QDate::fromString(text.trimmed().left(10), Qt::ISODate);
}

// Query values are read fully decoded: clients send "%3A" for the colons of a time.
QDateTime timestampOf(const Request& request)
{
    const QString text = request.query.queryItemValue(QStringLiteral("timestamp"), QUrl::FullyDecoded);
    if (text.isEmpty())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"timestamp\" is required."));
    // A time without an offset is read by Qt as local time of this machine, then turned into UTC
    // below; one with "Z" or an offset does not depend on where the backend runs.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("timestamp is not an ISO 8601 time."));
    return parsed.toUTC();
}

Reply deliveryDates(Backend& backend, Request& request)
{
    const Caller caller = requireBuyer(backend, request);
    const QString addressId = request.query.queryItemValue(QStringLiteral("delivery-address-id"), QUrl::FullyDecoded);
    // The address only gates the call: a foreign or unknown id is a 404, but the dates themselves
    // follow from the calendar, the timestamp and the freight term. Seeding comes first for the
    // same reason as in checkedAddressId.
    if (!addressId.isEmpty()) {
        addressesOf(backend, caller);
        requireOwn(backend, kAddresses, addressId, caller, QStringLiteral("Delivery address"));
    }
    const bool willCall = request.query.queryItemValue(QStringLiteral("freight_term"), QUrl::FullyDecoded) ==
                          QLatin1String("Will Call");
    // The tenant's holiday calendar closes its days, as the console's preview shows.
    const Json options = deliveryDateOptions(holidayCalendar(backend, caller.tenant), timestampOf(request), willCall);
    return Reply::json(options);
}

// The order's material total with the quantities and units of the edit's
// cart items (matched by line number; other lines stay as stored).
double editedOrderMaterialTotal(OrderRow order, const Json& items, const ProductWeights& weights)
{
    // The order is taken by value, so the edit is tried out on a copy and the caller's order keeps
    // its quantities.
    if (items.is_array()) {
        for (const Json& item : items) {
            if (!item.is_object())
                continue;
            // po_line wins and line_id stands in when it is absent. An item with neither gives 0.
            const qint64 lineNumber = qint64(number(item.value("po_line", item.value("line_id", Json(0)))));
            bool ok = false;
            const double qty = jsonToText(item.value("qty", Json())).toDouble(&ok);
            // A quantity that is missing, unreadable, zero or negative leaves the stored line as
            // it was, rather than pricing it at nothing.
            if (!ok || !std::isfinite(qty) || qty <= 0)
                continue;
            for (Json& line : order.lines) {
                if (qint64(number(line.value("po_line", Json(0)))) != lineNumber)
                    continue;
                line["qty"] = qty;
                // Units are replaced only when the edit sends one, and are upper-cased first, so
                // "lb" is priced as "LB".
                for (const char* key : {"qty_unit", "price_unit"})
                    if (!textOf(item, key).isEmpty())
                        line[key] = toStd(textOf(item, key).toUpper());
            }
        }
    }
    priceOrder(order, weights);
    return number(order.header.value("buyer_po_price", Json(0)));
}

Reply orderCharges(Backend& backend, Request& request)
{
    const Caller caller = requireBuyer(backend, request);
    const Json body = parseJsonObject(request);
    requireKeys(body, {"id", "is_order_management", "cart_items", "shipping_details", "freight_term", "payment_method",
                       "user_resale_cert_uuid", "deposit_amount", "counter"});
    // The flag must be JSON true; anything else is handled as a draft. It decides which body form
    // is demanded and where the total comes from. requireKeys has to run before this, since
    // indexing a const Json by an absent key is undefined.
    const bool editingOrder = body["is_order_management"] == Json(true);
    // An order being edited sends a short form of its lines and address; a draft sends the full one.
    if (editingOrder) {
        requireMemberKeys(body, "shipping_details", {"zip", "state_id"});
        requireKeysOfEach(body, "cart_items",
                          {"id", "po_line", "line_id", "product_id", "qty", "qty_unit", "price_unit", "product_tag",
                           "domestic_material_only", "line_status", "is_bundle_fee_applied"});
    } else {
        requireMemberKeys(body, "shipping_details",
                          {"line1", "line2", "city", "zip", "state_id", "state_code", "delivery_address_id"});
        requireKeysOfEach(body, "cart_items",
                          {"id", "line_id", "description", "qty", "qty_unit", "product_tag", "price_unit", "product_id",
                           "shape", "total_weight", "sales_tax", "domestic_material_only", "line_history", "line_status",
                           "qty_um", "price_um", "domesticMaterialOnly", "line_session_id", "buyer_price_per_unit",
                           "line_weight"});
    }
    std::optional<double> editedTotal;
    if (editingOrder) {
        // The charges of a placed order being edited: it must be the caller's,
        // and its lines are priced with the quantities the edit sends.
        bool ok = false;
        // An id that is not a whole number never reaches the order lookup and ends in the same 404
        // as an unknown order or one of another buyer.
        const qint64 orderId = textOf(body, "id").toLongLong(&ok);
        std::optional<OrderRow> order = ok ? backend.orders().byId(orderId) : std::nullopt;
        if (!order || order->buyerId != caller.userId)
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Order not found."));
        editedTotal = editedOrderMaterialTotal(*order, body.value("cart_items", Json::array()), backend.productWeights());
    } else {
        // Called for the ownership check alone. The returned draft is not used, because the total
        // is worked out from the cart items in the body.
        checkedDraft(backend, caller, body, "id");
    }
    checkCertificate(backend, caller, body);
    const double total = editedTotal ? *editedTotal : draftMaterialTotal(backend, caller, body["cart_items"]);
    // Naming a certificate already proved to be the caller's, or picking up with "Will Call", sets
    // the sales tax to 0.
    const bool exempt = !textOf(body, "user_resale_cert_uuid").isEmpty() ||
                        textOf(body, "freight_term") == QLatin1String("Will Call");
    const QString payment = textOf(body, "payment_method");
    // With a material total of 1000.00 and no exemption the tax is 70.00. Paying by mardex_pay
    // adds 20.00 in fees and no deposit; paying by ach_credit adds no fees, and a deposit percent
    // of 10 gives 100.00.
    Json reply{{"sales_tax", exempt ? 0.0 : roundedToCents(total * 0.07)},
               {"processing_fees", payment == QLatin1String("mardex_pay") ? roundedToCents(total * 0.02) : 0.0},
               {"deposit", payment == QLatin1String("ach_credit")
                                   ? roundedToCents(total * depositPercentFor(backend, caller.tenant, caller.userId) / 100)
                                   : 0.0}};
    // The caller's counter is echoed unchanged, which lets it match an answer to its request. It
    // is left out of the reply when it was not a number.
    if (body["counter"].is_number())
        reply["counter"] = body["counter"];
    return Reply::json(reply);
}

Reply addCertificate(Backend& backend, Request& request)
{
    const Caller caller = requireBuyer(backend, request);
    Json body = parseJsonObject(request);
    requiredText(body, "state_id");
    requiredText(body, "file_url");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Set after parsing, so an id sent in the body is overwritten by the server's own. The rest of
    // the body is stored as it came.
    body["id"] = toStd(id);
    appendToUserList(backend, kCertificates, caller, body);
    // The new id is answered in an array of one, and is the value later calls pass as
    // user_resale_cert_uuid.
    return Reply::json(Json::array({toStd(id)}));
}

Reply repriceDraft(Backend& backend, Request& request)
{
    const Caller caller = requireBuyer(backend, request);
    const Json body = parseJsonObject(request);
    const QString id = requiredText(body, "id");
    Json draft = requireOwn(backend, kDrafts, id, caller, QStringLiteral("Draft"));
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Both fields take the same text, so the price date and the row's time stamp agree after a
    // reprice.
    draft["last_price_update_date"] = toStd(now);
    draft["time_stamp"] = toStd(now);
    draft["pricing_expired"] = false;
    backend.store().putRow(kDrafts, id, caller.userId, draft);
    // The lines are removed from a copy after the draft was stored. Erasing them from draft before
    // putRow would lose the lines for good.
    Json listed = draft;
    listed.erase("cart_items");
    backend.realtime().broadcast(userTopicOf(caller), QStringLiteral("updatedDraftOrderList"),
                                 Json{{"_json", Json::array({listed})}});
    return Reply::json(Json{{"success", true}});
}

Reply productSuggestion(Backend& backend, Request& request)
{
    const Caller caller = requireBuyer(backend, request);
    const Json body = parseJsonObject(request);
    const QString text = requiredText(body, "suggestion");
    // The length counts UTF-16 units: 2000 is accepted and 2001 is refused.
    if (text.size() > 2000)
        throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("The suggestion is too long."));
    backend.store().record(QStringLiteral("product_suggestion"), caller.userId, Json{{"suggestion", toStd(text)}});
    return Reply::json(Json{{"success", true}});
}

// How long a new order stays in the sellers' preview: the reference data's minutes.
qint64 checkoutOfferDelaySeconds()
{
    const Json minutes = referenceData().value("general_settings", Json::object()).value("seller_avail_in_minutes", Json(3));
    // A setting of 5 gives 300 seconds and 0 gives no delay. A missing, fractional or negative
    // setting falls back to 180.
    return minutes.is_number_integer() && minutes.get<qint64>() >= 0 ? minutes.get<qint64>() * 60 : 180;
}

// The stored order of a checkout body (already checked): header values, lines numbered from 1, prices.
OrderRow orderFromCheckout(Backend& backend, const Caller& caller, const Json& body, const QString& poNumber, qint64 now)
{
    OrderRow order;
    order.buyerPoNumber = poNumber;
    order.tenant = caller.tenant;
    order.buyerId = caller.userId;
    order.status = kOrderPending;
    order.createdAt = now;
    // Both times are in seconds, so the delay is added directly: with a 3 minute setting the order
    // becomes available 180 seconds after now.
    order.availableAt = now + checkoutOfferDelaySeconds();
    Json& h = order.header;
    const QString name = textOf(body, "internal_po_number");
    h["buyer_internal_po"] = toStd(name.isEmpty() ? QStringLiteral("Untitled") : name);
    const QDate day = orderDayOf(textOf(body, "delivery_date"));
    // A date that cannot be read is stored as null and does not stop the order. It is set before
    // the lines are built because each line copies it.
    h["delivery_date"] = day.isValid() ? Json(toStd(day.toString(Qt::ISODate))) : Json(nullptr);
    h["freight_term"] = toStd(textOf(body, "freight_term").isEmpty() ? QStringLiteral("Delivered") : textOf(body, "freight_term"));
    h["payment_method"] = toStd(textOf(body, "payment_method"));
    h["deposit_percent"] = depositPercentFor(backend, caller.tenant, caller.userId);
    h["user_resale_cert_uuid"] = body.value("user_resale_cert_uuid", Json(nullptr));
    h["draft_id"] = body.value("draft_id", Json(nullptr));
    Json shipping = body["shipping_details"];
    // The code is derived from the state id, overriding one sent in the body. When the id is
    // unknown the address stays as sent.
    if (const std::string code = stateCodeForId(qint64(number(shipping.value("state_id", Json(0))))); !code.empty())
        shipping["state_code"] = code;
    h["shipping_details"] = shipping;
    setBuyerSpread(backend, caller, h);
    qint64 n = 0;
    for (const Json& item : body["cart_items"]) {
        Json line = Json::object();
        line["id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
        const Json given = item.value("line_id", Json());
        // A given line number is kept while it rises; otherwise the next free one is used. Line
        // ids 1, 5, 5 become 1, 5, 6, so numbers stay unique and ascending even with duplicates or
        // gaps.
        n = given.is_number_integer() && given.get<qint64>() > n ? given.get<qint64>() : n + 1;
        line["po_line"] = n;
        // Only these keys are taken over. Weights and other fields the client sends are dropped,
        // so they cannot enter the stored line.
        for (const char* key : {"product_id", "qty", "qty_unit", "price_unit", "shape", "description",
                                "domestic_material_only", "product_tag", "line_status", "is_bundle_fee_applied"}) {
            if (item.contains(key))
                line[key] = item[key];
        }
        // A quantity sent as text becomes a number, "12" turning into 12, so the stored line holds
        // a numeric qty.
        if (!item.value("qty", Json()).is_number())
            line["qty"] = number(item.value("qty", Json(0)));
        line["is_active"] = 1;
        line["delivery_date"] = h["delivery_date"];
        order.lines.push_back(line);
    }
    // Runs last, once the spread rate is in the header and the lines are complete; lines added
    // later would be missing from the total.
    priceOrder(order, backend.productWeights());
    return order;
}

// Net terms pay only for a buyer whose terms stand (not unapplied, rejected or
// on hold), up to the credit left: the restricted amount when restricted.
void checkoutNetTermsCover(Backend& backend, const Caller& caller, const OrderRow& order)
{
    // Other payment methods draw on no credit and pass untouched.
    if (jsonToText(order.header.value("payment_method", Json())) != QLatin1String("mardex_pay"))
        return;
    const Json payments = buyer_settings_detail::storedSettings(backend, caller.userId).value("payments", Json::object());
    const Json bnpl = payments.is_object() ? payments.value("bnpl_settings", Json::object()) : Json::object();
    const QString status = bnpl.is_object() ? jsonToText(bnpl.value("bnpl_status", Json(""))).trimmed() : QString();
    // When the settings hold no usable object the status is empty and the call is refused here, so
    // bnpl is known to be an object below.
    if (status.isEmpty() || status == QLatin1String("REJECTED") || status == QLatin1String("ON HOLD"))
        throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("Net terms are not available for this account."));
    // A limit that is missing or unreadable counts as 0, which refuses any order costing more than
    // half a cent.
    const double limit = number(bnpl.value(status == QLatin1String("RESTRICTED") ? "max_restricted_amount"
                                                                                  : "mardex_available_credit_limit",
                                           Json(0)));
    const double total = number(order.header.value("buyer_po_price", Json(0))) + number(order.header.value("sales_tax", Json(0)));
    // The half cent absorbs floating-point error: against a limit of 500.00 a total of 500.004
    // passes and 500.01 is refused.
    if (total > limit + 0.005)
        throw HttpError(422, QStringLiteral("validation_failed"),
                        QStringLiteral("The order total is more than the net terms credit available."));
}

Reply checkout(Backend& backend, Request& request)
{
    const Caller caller = requireBuyer(backend, request);
    const Json body = parseJsonObject(request);
    requireKeys(body, {"internal_po_number", "delivery_date", "payment_method", "freight_term", "checkout_local_timestamp",
                       "shipping_details", "cart_items", "draft_id", "user_resale_cert_uuid", "delivery_date_offset",
                       "order_type"});
    requireMemberKeys(body, "shipping_details",
                      {"line1", "line2", "city", "state_id", "zip", "address_nickname", "delivery_address_id"});
    requireKeysOfEach(body, "cart_items",
                      {"line_id", "product_id", "qty", "qty_unit", "price_unit", "shape", "description",
                       "domestic_material_only", "product_tag", "product_tag_mapping_id", "reference_product_id",
                       "line_status", "total_weight", "actual_total_weight"});
    // Kept until the end, where the draft is deleted. A foreign or unknown draft id stops the call
    // before an order exists.
    const std::optional<Json> draft = checkedDraft(backend, caller, body, "draft_id");
    checkCertificate(backend, caller, body);
    const Json& shipping = body["shipping_details"];
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    // textOf gives empty text when shipping is not an object, so the test ends before
    // shipping.value, which would throw on such a value.
    if (textOf(shipping, "line1").isEmpty() || textOf(shipping, "city").isEmpty() ||
        !fiveDigits.match(textOf(shipping, "zip")).hasMatch() || shipping.value("state_id", Json()).is_null())
        throw validationFailed(QStringLiteral("The delivery address is incomplete."));
    checkedAddressId(backend, caller, shipping);
    const QString payment = textOf(body, "payment_method");
    if (payment != QLatin1String("ach_credit") && payment != QLatin1String("mardex_pay"))
        throw validationFailed(QStringLiteral("Choose a payment method."));
    const Json items = body.value("cart_items", Json());
    if (!items.is_array() || items.empty())
        throw validationFailed(QStringLiteral("The order has no lines."));
    for (const Json& item : items) {
        // number turns an absent or unreadable quantity into 0, so those are refused together with
        // zero and negative ones.
        if (!item.is_object() || item.value("product_id", Json()).is_null() || !(number(item.value("qty", Json(0))) > 0))
            throw validationFailed(QStringLiteral("Every line needs a product and a quantity."));
    }

    // An absent or unreadable counter counts as 0, so the first order is PO-100001.
    const qint64 sequence = QString(backend.store().meta(QStringLiteral("po_sequence"))).toLongLong() + 1;
    const QString poNumber = QStringLiteral("PO-%1").arg(100000 + sequence);
    OrderRow order = orderFromCheckout(backend, caller, body, poNumber, QDateTime::currentSecsSinceEpoch());
    // Needs the priced order, and comes before the counter is saved, so a refusal for lack of
    // credit uses up no PO number.
    checkoutNetTermsCover(backend, caller, order);
    // Saved before the order is created: should creation fail, a number is skipped instead of
    // being given out twice.
    backend.store().setMeta(QStringLiteral("po_sequence"), QString::number(sequence));
    order = backend.orders().create(order);
    writeOrderDocument(backend, order, OrderDocument::BuyerConfirmation);
    // Saved once more after the document is written. The list row below is built from this order
    // and supplies the file link and name that orderConfirmation carries.
    backend.orders().save(order, false);
    broadcastOrderUpsert(backend, order);
    const Json listed = orderListRow(backend, order, OrderSide::Buyer);
    backend.realtime().broadcast(userTopicOf(caller), QStringLiteral("orderConfirmation"),
                                 Json{{"po_number", toStd(poNumber)},
                                      {"file_url", listed["buyer_checkout_pdf_url"]},
                                      {"file_name", listed["buyer_checkout_pdf_name"]}});
    backend.notifyOrderChanged(order, QStringLiteral("created"));
    noticeOrderPlaced(backend, order);
    // Comes after the order is stored and announced, so a failure earlier in the call leaves the
    // buyer's draft in place. The id is taken from the stored row.
    if (draft) {
        const QString id = jsonToText(draft->value("id", Json()));
        backend.store().deleteRow(kDrafts, id);
        backend.realtime().broadcast(userTopicOf(caller), QStringLiteral("draft-deleted"), Json{{"id", Json::array({toStd(id)})}});
    }
    // The body is the bare PO number as plain text, not JSON.
    return Reply::bytes(poNumber.toUtf8(), "text/plain");
}

} // namespace

// The handlers capture the Backend by pointer, so it must outlive the router.
void addCheckoutRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/delivery-address"), [b](Request& request) {
        const Caller caller = requireBuyer(*b, request);
        Json list = Json::array();
        for (const Json& row : addressesOf(*b, caller))
            list.push_back(row);
        return Reply::json(list);
    });
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/delivery-dates"), [b](Request& request) { return deliveryDates(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/charges"), [b](Request& request) { return orderCharges(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/resale-certificates"),
               [b](Request& request) { return addCertificate(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/drafts/pricing"), [b](Request& request) { return repriceDraft(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/product-suggestions"),
               [b](Request& request) { return productSuggestion(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("orders/buyer/checkout"), [b](Request& request) { return checkout(*b, request); });
}

} // namespace ferrolyn::devbackend
