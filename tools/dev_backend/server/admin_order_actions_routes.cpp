// The console's order actions: closing cash-in-advance and terms orders,
// cancelling and seller-closing, shipment address and resale certificate
// decisions, sales-tax removal, the exempt-all-users rule and the nexus
// report. Each tenant's data is one document in the store's meta table.
//
// Every mutation checks the rows as they are now, not as the console last saw
// them: a line already closed or cancelled, a due amount that changed, an
// address or certificate already decided are refused, so a retry after an
// unknown result cannot apply twice. A mutation that names a "request_id"
// seen before answers with the first reply.

#include "server/admin_guard.h"
#include "server/backend.h"
#include "server/order_rows.h"
#include "server/order_store.h"
#include "server/pdf_writer.h"

#include "seed/admin_order_actions_seed.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>

namespace ferrolyn::devbackend {

namespace admin_order_actions_routes_detail {

constexpr int kKeptReplies = 500;

// Keeps one JSON document per tenant in memory and in the store's meta table.
// addAdminOrderActionsRoutes makes a single instance and shares it among the handlers, so they
// read and change the same cached object. A handler takes the document with of(), changes it in
// place and then calls save(); a change without a save() lives only in memory until a later save()
// of that tenant writes it.
class Documents {
public:
    explicit Documents(Backend& backend) : m_backend(backend) {}

    // Loads on the first call and answers from the cache afterwards. A stored value that is absent
    // or not a JSON object is replaced by the seed. The returned reference stays valid while other
    // tenants are added, because std::map does not move its elements.
    Json& of(const QString& tenant)
    {
        auto it = m_cache.find(tenant);
        if (it != m_cache.end())
            return it->second;
        const auto stored = m_backend.store().metaJson(key(tenant));
        Json doc = stored && stored->is_object() ? *stored : seededAdminOrderActions(QDateTime::currentDateTime());
        auto& out = m_cache[tenant] = std::move(doc);
        // The seed depends on the current time, so it is written down at once and the next start
        // reads the same document instead of seeding another.
        save(tenant);
        return out;
    }
    // Needs an earlier of() for the tenant: at() throws when the cache has no document for it. The
    // whole document is written, whatever part changed.
    void save(const QString& tenant)
    {
        m_backend.store().setMeta(key(tenant), QString::fromUtf8(dumpJson(m_cache.at(tenant))));
    }
    Backend& backend() { return m_backend; }

private:
    static QString key(const QString& tenant) { return QStringLiteral("admin_order_actions:") + tenant; }
    Backend& m_backend;
    std::map<QString, Json> m_cache;
};

// 409 for a well-formed request that does not fit the present state of the row; a request wrong in
// itself gets 422 from invalidRequest instead.
HttpError staleOrder(const QString& message)
{
    return HttpError(409, QStringLiteral("stale_order"), message);
}
HttpError invalidRequest(const QString& message)
{
    return HttpError(422, QStringLiteral("invalid_request"), message);
}

// Whole cents of a strict amount text: digits with up to two decimals ("12." is 12.00).
std::optional<qint64> strictCents(const QString& text)
{
    // A sign, a space, a thousands comma or a third decimal makes the match fail and gives no
    // value. Padding on the right gives the decimals their weight: "12.5" becomes 12 * 100 + 50 =
    // 1250. At most 12 digits before the point keep the product far inside 64 bits.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,12})(?:\\.(\\d{0,2}))?$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong() * 100 + m.captured(2).leftJustified(2, QLatin1Char('0')).toLongLong();
}

// Cents of a stored amount ("125.50").
qint64 storedCents(const Json& row, const char* key)
{
    // Text that strictCents cannot read counts as 0. A line with an unreadable due_amount
    // therefore accepts no payment, since any amount above 0 is more than is due.
    return strictCents(jsonString(row, key)).value_or(0);
}

// The fraction is padded to two digits, so 5 cents become "0.05" and 12550 become "125.50". The
// result is a form strictCents reads back, which the sums in closeAch rely on. Meant for amounts
// of 0 or more.
QString centsText(qint64 cents)
{
    return QString::number(cents / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Case is ignored because the lists spell the status differently: the closing lists get "CLOSED",
// the cancellation list "Closed" and "Cancelled". Any other status counts as open.
bool lineOpen(const Json& line)
{
    const QString status = jsonString(line, "status").toLower();
    return status != QLatin1String("closed") && status != QLatin1String("cancelled");
}

// The reply to a request seen before, or none.
std::optional<Reply> replayed(const Json& doc, const Json& body)
{
    // The request_id alone picks the reply; neither the action nor the rest of the body is
    // compared, and the actions of a tenant share one set of ids. A console therefore has to use a
    // fresh id for each new action. Without a text id the request simply runs. at() throws if the
    // document has no "replies".
    const auto id = body.find("request_id");
    if (id == body.end() || !id->is_string())
        return std::nullopt;
    const Json& replies = doc.at("replies");
    const auto it = replies.find(id->get<std::string>());
    if (it == replies.end())
        return std::nullopt;
    return Reply::json(*it);
}

// Called after the action succeeded, so errors are not kept and a failed request can be sent again
// under the same id. At 500 replies one entry goes before the new one is added, which holds the
// object at 500.
void remember(Json& doc, const Json& body, const Json& reply)
{
    const auto id = body.find("request_id");
    if (id == body.end() || !id->is_string())
        return;
    Json& replies = doc["replies"];
    if (replies.size() >= std::size_t(kKeptReplies))
        replies.erase(replies.begin());
    replies[id->get<std::string>()] = reply;
}

// Adds an entry with a UTC time to the tenant's outbox and does nothing else. It is stored when
// the caller saves the document, together with the change it reports.
void mail(Json& doc, const QString& to, const QString& subject, const QString& text)
{
    doc["outbox"].push_back(Json{{"to", to}, {"subject", subject}, {"text", text},
                                 {"at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
}

// The order's rows with only their open lines; orders without one are left out.
Json openOrders(const Json& orders, const char* linesKey)
{
    // Works on copies, so closed and cancelled lines drop out of the reply but stay in the
    // tenant's document. An order with three lines, one of them open, is listed with that one
    // line.
    Json out = Json::array();
    for (const Json& order : orders) {
        Json copy = order;
        Json lines = Json::array();
        for (const Json& line : order.value(linesKey, Json::array()))
            if (lineOpen(line))
                lines.push_back(line);
        if (lines.empty())
            continue;
        copy[linesKey] = lines;
        out.push_back(copy);
    }
    return out;
}

// Compares as text, so an id kept as a number can match one taken from a path. The pointer leads
// into the array itself: writes through it change the document, and adding or removing orders
// could invalidate it. Null means no match, and the caller decides what that means.
Json* orderBy(Json& orders, const char* key, const QString& value)
{
    for (Json& o : orders)
        if (jsonToText(o.value(key, Json())) == value)
            return &o;
    return nullptr;
}

Json* lineBy(Json& order, const char* linesKey, const char* idKey, const QString& id)
{
    for (Json& l : order[linesKey])
        if (jsonToText(l.value(idKey, Json())) == id)
            return &l;
    return nullptr;
}

// The chosen lines of a close request: each named once, each open now.
std::vector<Json*> chosenOpenLines(Json& order, const char* linesKey, const char* idKey, const Json& chosen)
{
    // The result has the same order and length as `chosen`, and closeAch depends on that to pair
    // each line with its amount. An entry may be an object with an "id" or the bare id, which is
    // what cancelLineIds hands over.
    if (!chosen.is_array() || chosen.empty())
        throw invalidRequest(QStringLiteral("Choose at least one line."));
    std::vector<Json*> out;
    for (const Json& c : chosen) {
        const QString id = c.is_object() ? jsonToText(c.value("id", Json())) : jsonToText(c);
        Json* line = lineBy(order, linesKey, idKey, id);
        if (!line)
            throw HttpError(404, QStringLiteral("line_not_found"), QStringLiteral("No line %1 on this order.").arg(id));
        // Two entries that lead to the same line give equal pointers. Letting them through would
        // check both payments against the same due amount and then book both.
        if (std::find(out.begin(), out.end(), line) != out.end())
            throw invalidRequest(QStringLiteral("Line %1 is named twice.").arg(id));
        if (!lineOpen(*line))
            throw staleOrder(QStringLiteral("Line %1 is already %2. Reload the list.")
                               .arg(jsonToText(line->value("po_line", Json())), jsonString(*line, "status").toLower()));
        out.push_back(line);
    }
    return out;
}

// The cents paid on one chosen line against `due`. The due amount the admin
// typed against is checked only when the request names it.
qint64 achPaymentCents(const Json& chosen, const QString& poLine, qint64 due)
{
    // All comparisons are in whole cents. With 100.00 due, "60" gives 6000 and passes, "100.01" is
    // refused as too much, and an expected_due_amount of "120.00" is refused as stale before the
    // payment is compared with the due amount. A payment equal to the due amount is allowed and is
    // what closes a line.
    const auto paid = strictCents(jsonString(chosen, "buyer_paid_amt"));
    if (!paid || *paid <= 0)
        throw invalidRequest(QStringLiteral("The amount for line %1 must be a number above 0 with at most two decimals.").arg(poLine));
    if (chosen.contains("expected_due_amount")) {
        const auto expected = strictCents(jsonString(chosen, "expected_due_amount"));
        if (!expected || *expected != due)
            throw staleOrder(QStringLiteral("The amount due on line %1 is now %2. Reload the list.").arg(poLine, centsText(due)));
    }
    if (*paid > due)
        throw invalidRequest(QStringLiteral("%1 is more than the %2 due on line %3.").arg(centsText(*paid), centsText(due), poLine));
    return *paid;
}

// Books payments on a seeded cash-in-advance order in two passes: the first turns each entry into
// a checked amount, the second writes. A throw in the first pass leaves the cached document as it
// was, which matters because the cache is not reloaded from the store after an error.
Json closeAch(Json& order, const Json& chosen)
{
    const std::vector<Json*> lines = chosenOpenLines(order, "purchase_order_lines", "id", chosen);
    std::vector<qint64> amounts;
    // Everything is checked before anything is written.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Json& c = chosen[i];
        const Json& line = *lines[i];
        const QString poLine = jsonToText(line.value("po_line", Json()));
        amounts.push_back(achPaymentCents(c, poLine, storedCents(line, "due_amount")));
    }
    int closed = 0;
    qint64 total = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Json& line = *lines[i];
        // With 125.50 due, a payment of 100.00 leaves "25.50" and an open line; a payment of
        // 125.50 leaves 0 and closes it. The result cannot go below 0, since achPaymentCents
        // refused more than the due amount and chosenOpenLines refused a line named twice.
        const qint64 due = storedCents(line, "due_amount") - amounts[i];
        line["due_amount"] = centsText(due);
        line["buyer_paid"] = centsText(storedCents(line, "buyer_paid") + amounts[i]);
        if (due == 0) {
            line["status"] = "CLOSED";
            ++closed;
        }
        total += amounts[i];
    }
    order["total_buyer_paid"] = centsText(storedCents(order, "total_buyer_paid") + total);
    // The order total is a stored figure of its own, not a sum over the lines, so it is held at 0
    // should it be smaller than what was just paid.
    order["total_due_amount"] = centsText(std::max<qint64>(0, storedCents(order, "total_due_amount") - total));
    const int partial = int(lines.size()) - closed;
    return Json(QStringLiteral("Recorded %1 on PO %2: %3 line(s) closed, %4 partly paid.")
                    .arg(centsText(total), jsonString(order, "buyer_po_number"))
                    .arg(closed)
                    .arg(partial));
}

// Returns how many lines it closed. The batch route reads 0 as an order that had nothing left open
// and reports it as ALREADY_CLOSED.
int closeAllOpen(Json& order, const char* linesKey)
{
    int n = 0;
    for (Json& l : order[linesKey])
        if (lineOpen(l)) {
            l["status"] = "CLOSED";
            ++n;
        }
    return n;
}

Json exemptReply(const Json& doc)
{
    return Json{{"sales_tax_exempt_all_users", doc.value("exempt_all_users", false)}};
}

// Placed orders of the tenant that still carry sales tax and can lose it:
// neither cancelled nor closed.
bool taxRemovable(const OrderRow& order, const QString& tenant)
{
    // Cents are rounded before the comparison, so a tax of 0.004 counts as none. A sales_tax that
    // is not a number counts as 0, and callers rely on that: once this returned true they read it
    // with get<double>() without asking again.
    return order.tenant == tenant && !order.closed && order.status != kOrderCancelled && order.status != kOrderClosed &&
           std::llround(order.header.value("sales_tax", Json(0)).is_number() ? order.header["sales_tax"].get<double>() * 100 : 0) > 0;
}

Json openPosWithStoredOrders(Backend& backend, const QString& tenant, const Json& seeded)
{
    // Starts from a copy of the seeded rows, so the placed orders added below do not get into the
    // tenant's document.
    Json rows = seeded.is_array() ? seeded : Json::array();
    OrderListFilter filter;
    filter.tenant = tenant;
    for (const OrderRow& order : backend.orders().list(filter)) {
        if (!taxRemovable(order, tenant))
            continue;
        Json row{{"buyer_po_number", toStd(order.buyerPoNumber)},
                 {"sales_tax", toStd(centsText(std::llround(order.header["sales_tax"].get<double>() * 100)))}};
        const Json method = order.header.value("payment_method", Json());
        if (method.is_string())
            row["payment_method"] = method;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The tax of a placed order goes to 0 in the order the buyer and seller
// read; it stays 0 when the order's totals are worked out again.
Json removeStoredOrderTax(Backend& backend, OrderRow order)
{
    // Read before the header is zeroed, because the total is lowered by the old amount: 110.00
    // with 8.25 tax becomes 101.75, rounded to cents again after the subtraction. It is done by
    // hand because this path does not run priceOrder. A total_purchase that is not a number is
    // left as it is.
    const double tax = order.header["sales_tax"].get<double>();
    order.header["sales_tax"] = 0;
    order.header["seller_sales_tax"] = 0;
    order.header["sales_tax_removed"] = true;
    const Json total = order.header.value("total_purchase", Json());
    if (total.is_number())
        order.header["total_purchase"] = std::round((total.get<double>() - tax) * 100) / 100;
    if (!backend.orders().save(order, false))
        throw HttpError(409, QStringLiteral("conflict"), QStringLiteral("The order changed. Reload the list."));
    return Json{{"message", toStd(QStringLiteral("Sales tax removed from PO# %1.").arg(order.buyerPoNumber))},
                {"buyer_po_number", toStd(order.buyerPoNumber)}};
}

// ---- Placed orders of the order store -------------------------------
// The closing and cancellation lists carry the tenant's placed orders next
// to the seeded rows, and an action named on one of them changes the order
// the buyer and the seller read.

bool storeOrderActionable(const OrderRow& order, const QString& tenant)
{
    // Stricter than taxRemovable: an order being edited is left out as well. The closing and
    // cancellation lists share this test with their actions, so an order missing from the lists
    // for this reason is refused by the actions too.
    return order.tenant == tenant && !order.closed && !order.editing && order.status != kOrderCancelled &&
           order.status != kOrderClosed;
}

// A cancelled line is known by its date, not by line_status; a key holding an empty text still
// means not cancelled.
bool storeLineCancelled(const Json& line)
{
    return line.contains("line_cancel_date") && !jsonToText(line["line_cancel_date"]).isEmpty();
}

bool storeLineClosed(const Json& line)
{
    return jsonString(line, "line_status").toUpper() == QLatin1String("CLOSED");
}

bool storeLineOpen(const Json& line)
{
    return !storeLineCancelled(line) && !storeLineClosed(line);
}

// Reads the money that placed orders hold as numbers; their buyer_paid_amount is text and goes
// through storedCents. Rounding matters: 19.99 * 100 comes out slightly below 1999 in binary, and
// cutting off the fraction would lose a cent. Anything but a number counts as 0.
qint64 numberCents(const Json& value)
{
    return value.is_number() ? std::llround(value.get<double>() * 100) : 0;
}

QString paymentMethodOf(const OrderRow& order)
{
    return jsonString(order.header, "payment_method").toLower();
}

// Without a payment method, orders of any method are returned. With one, it has to be in lower
// case, because paymentMethodOf lowers the order's own text before the comparison.
std::vector<OrderRow> storeOrdersOf(Backend& backend, const QString& tenant, const QString& paymentMethod = QString())
{
    OrderListFilter filter;
    filter.tenant = tenant;
    std::vector<OrderRow> out;
    for (OrderRow& order : backend.orders().list(filter, true))
        if (storeOrderActionable(order, tenant) && (paymentMethod.isEmpty() || paymentMethodOf(order) == paymentMethod))
            out.push_back(std::move(order));
    std::reverse(out.begin(), out.end()); // oldest first, after the seeded rows
    return out;
}

// A placed order of the caller's tenant named by its buyer PO number.
std::optional<OrderRow> storeOrderByPo(Backend& backend, const QString& tenant, const QString& po)
{
    // The number and the tenant are compared again after the lookup, so an order of another tenant
    // is reported as absent, not as forbidden. Callers then go on to the seeded rows.
    std::optional<OrderRow> order = backend.orders().byPoNumber(po);
    if (!order || order->tenant != tenant || order->buyerPoNumber != po)
        return std::nullopt;
    return order;
}

// The deposit counts against the first line, as the seeded rows keep it.
qint64 storeLineDeposit(const OrderRow& order, const Json& line)
{
    // Compares addresses, so `line` has to be an element of order.lines itself; a copy of the
    // first line would get a deposit of 0.
    return !order.lines.empty() && &order.lines.front() == &line ? numberCents(order.header.value("deposit", Json())) : 0;
}

qint64 storeLineDue(const OrderRow& order, const Json& line)
{
    return std::max<qint64>(0, numberCents(line.value("buyer_line_total", Json())) - storeLineDeposit(order, line) -
                                   storedCents(line, "buyer_paid_amount"));
}

// Shapes a placed order like a seeded cash-in-advance row. Closed lines are not listed, but their
// payments stay in total_buyer_paid: with no deposit, a closed line paid 300.00 and an open one of
// 200.00 with 50.00 paid give 350.00 paid and 150.00 due. Cancelled lines count in neither sum.
Json storeAchRow(const OrderRow& order)
{
    Json lines = Json::array();
    qint64 paid = 0;
    qint64 due = 0;
    for (const Json& line : order.lines) {
        if (storeLineCancelled(line))
            continue;
        const qint64 deposit = storeLineDeposit(order, line);
        const qint64 buyerPaid = storedCents(line, "buyer_paid_amount");
        paid += deposit + buyerPaid;
        due += storeLineOpen(line) ? storeLineDue(order, line) : 0;
        if (!storeLineOpen(line))
            continue;
        lines.push_back(Json{{"id", jsonString(line, "id")},
                             {"po_line", line.value("po_line", Json(0))},
                             {"description", jsonString(line, "description")},
                             {"buyer_paid", centsText(buyerPaid)},
                             {"price", centsText(numberCents(line.value("buyer_line_total", Json())))},
                             {"deposit_amount", centsText(deposit)},
                             {"due_amount", centsText(storeLineDue(order, line))},
                             {"status", "OPEN"}});
    }
    return Json{{"buyer_po_number", order.buyerPoNumber},
                {"buyer_internal_po", jsonString(order.header, "buyer_internal_po")},
                {"payment_method", "ACH_CREDIT"},
                {"sales_tax", centsText(numberCents(order.header.value("sales_tax", Json())))},
                {"buyer_po_price", centsText(numberCents(order.header.value("buyer_po_price", Json())))},
                {"deposit_amount", centsText(numberCents(order.header.value("deposit", Json())))},
                {"buyer_credit", "0.00"},
                {"total_buyer_paid", centsText(paid)},
                {"total_due_amount", centsText(due)},
                {"purchase_order_lines", lines}};
}

QString buyerCompanyOf(Backend& backend, const OrderRow& order)
{
    const auto buyer = backend.store().userById(order.buyerId);
    return buyer ? jsonString(buyer->user, "company_name") : QString();
}

// Uses the key names of the seeded terms rows, among them the line list in the singular,
// "purchase_order_line"; appendStoreRows has to be given that same key. The total is price plus
// tax: 1000.00 and 82.50 give "1082.50".
Json storeTermsRow(Backend& backend, const OrderRow& order)
{
    Json lines = Json::array();
    for (const Json& line : order.lines)
        if (storeLineOpen(line))
            lines.push_back(Json{{"id", jsonString(line, "id")},
                                 {"po_line", line.value("po_line", Json(0))},
                                 {"description", jsonString(line, "description")},
                                 {"price", centsText(numberCents(line.value("buyer_line_total", Json())))},
                                 {"status", "OPEN"}});
    const qint64 price = numberCents(order.header.value("buyer_po_price", Json()));
    const qint64 tax = numberCents(order.header.value("sales_tax", Json()));
    return Json{{"po_buyer_po_number", order.buyerPoNumber},
                {"po_buyer_internal_po", jsonString(order.header, "buyer_internal_po")},
                {"buyer_company_name", buyerCompanyOf(backend, order)},
                {"po_buyer_po_price", centsText(price)},
                {"po_sales_tax", centsText(tax)},
                {"total_po_price", centsText(price + tax)},
                {"purchase_order_line", lines}};
}

// The id is the store's number written as text; the cancel route parses it back to find the placed
// order. Line ids go under "purchase_order_line_id", as in the seeded cancellation rows. An order
// counts as claimed when it has a seller company.
Json storeCancelRow(Backend& backend, const OrderRow& order)
{
    Json lines = Json::array();
    for (const Json& line : order.lines)
        if (storeLineOpen(line))
            lines.push_back(Json{{"purchase_order_line_id", jsonString(line, "id")},
                                 {"po_line", line.value("po_line", Json(0))},
                                 {"description", jsonString(line, "description")},
                                 {"status", "Open"},
                                 {"price", centsText(numberCents(line.value("buyer_line_total", Json())))}});
    const auto buyer = backend.store().userById(order.buyerId);
    Json row{{"id", QString::number(order.id)},
             {"buyer_po_number", order.buyerPoNumber},
             {"buyer_internal_po", jsonString(order.header, "buyer_internal_po")},
             {"freight_term", jsonString(order.header, "freight_term")},
             {"buyer_total_price", centsText(numberCents(order.header.value("buyer_po_price", Json())))},
             {"sales_tax", centsText(numberCents(order.header.value("sales_tax", Json())))},
             {"is_claimed", order.sellerCompanyId != 0},
             {"buyer_email", buyer ? buyer->email : QString()},
             {"purchase_order_lines", lines}};
    // Seven days of 86400 seconds after the claim, so a claim at 10:00 UTC gives 10:00 UTC a week
    // later. Without a claim time the key is left out.
    if (order.claimedAt)
        row["seller_funding_date"] = QDateTime::fromSecsSinceEpoch(order.claimedAt + 7 * 86400, Qt::UTC)
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return row;
}

// Appends the store rows that still have an open line.
void appendStoreRows(Json& rows, const std::vector<OrderRow>& orders, const std::function<Json(const OrderRow&)>& rowOf,
                     const char* linesKey)
{
    // `linesKey` has to be the key rowOf puts its lines under. With another key the row looks as
    // if it had no lines and is dropped, as are orders whose lines are all closed or cancelled.
    for (const OrderRow& order : orders) {
        Json row = rowOf(order);
        if (!row[linesKey].empty())
            rows.push_back(std::move(row));
    }
}

// The chosen lines of a store order: each named once by its id, each open now.
std::vector<Json*> chosenStoreLines(OrderRow& order, const Json& chosen)
{
    // The placed-order counterpart of chosenOpenLines, with the same errors and the same order of
    // results. The pointers go into order.lines, so that list must not grow or shrink while they
    // are in use.
    if (!chosen.is_array() || chosen.empty())
        throw invalidRequest(QStringLiteral("Choose at least one line."));
    std::vector<Json*> out;
    for (const Json& c : chosen) {
        const QString id = c.is_object() ? jsonToText(c.value("id", Json())) : jsonToText(c);
        Json* line = nullptr;
        // The test for an empty id keeps a request without one from matching a line that has no id
        // either.
        for (Json& l : order.lines)
            if (!id.isEmpty() && jsonString(l, "id") == id)
                line = &l;
        if (!line)
            throw HttpError(404, QStringLiteral("line_not_found"), QStringLiteral("No line %1 on this order.").arg(id));
        if (std::find(out.begin(), out.end(), line) != out.end())
            throw invalidRequest(QStringLiteral("Line %1 is named twice.").arg(id));
        if (!storeLineOpen(*line))
            throw staleOrder(QStringLiteral("Line %1 is already %2. Reload the list.")
                               .arg(jsonToText(line->value("po_line", Json())),
                                    storeLineCancelled(*line) ? QStringLiteral("cancelled") : QStringLiteral("closed")));
        out.push_back(line);
    }
    return out;
}

// Closes the lines; the order closes with its last open line.
void closeStoreLines(OrderRow& order, const std::vector<Json*>& lines)
{
    // Changes the given order in memory; the caller stores it with commitAdminOrderChange. With
    // three lines, one cancelled and one closed, closing the third leaves none open and closes the
    // order. An empty `lines` is allowed: closeStoreAch passes one when all payments were partial.
    for (Json* line : lines)
        (*line)["line_status"] = "CLOSED";
    if (std::none_of(order.lines.begin(), order.lines.end(), [](const Json& l) { return storeLineOpen(l); })) {
        order.closed = true;
        order.status = kOrderClosed;
    }
}

// Prices, stores and tells both sides, as the order's own routes do.
void commitAdminOrderChange(Backend& backend, OrderRow& order, const QString& change)
{
    // Prices first, so that the order is stored with totals worked out from its present lines, and
    // tells others only after the save succeeded. When the save is refused nothing is broadcast,
    // and the changed order, a copy held by the route, is dropped with the exception.
    priceOrder(order, backend.productWeights());
    if (!backend.orders().save(order))
        throw HttpError(409, QStringLiteral("conflict"), QStringLiteral("The order changed. Reload the list."));
    broadcastOrderUpsert(backend, order);
    backend.notifyOrderChanged(order, change);
}

// Counterpart of closeAch for a placed order. No due amount is written, since storeLineDue derives
// it from the payments. Storing and notifying are left to the route.
Json closeStoreAch(OrderRow& order, const Json& chosen)
{
    const std::vector<Json*> lines = chosenStoreLines(order, chosen);
    std::vector<qint64> amounts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Json& c = chosen[i];
        const QString poLine = jsonToText(lines[i]->value("po_line", Json()));
        amounts.push_back(achPaymentCents(c, poLine, storeLineDue(order, *lines[i])));
    }
    std::vector<Json*> paidUp;
    qint64 total = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Json& line = *lines[i];
        // Has to be asked before buyer_paid_amount is raised. With 80.00 due and 80.00 paid the
        // two are equal here; after the write storeLineDue would give 0 and the line would stay
        // open.
        const bool full = amounts[i] == storeLineDue(order, line);
        line["buyer_paid_amount"] = centsText(storedCents(line, "buyer_paid_amount") + amounts[i]);
        if (full)
            paidUp.push_back(&line);
        total += amounts[i];
    }
    closeStoreLines(order, paidUp);
    return Json(QStringLiteral("Recorded %1 on PO %2: %3 line(s) closed, %4 partly paid.")
                    .arg(centsText(total), order.buyerPoNumber)
                    .arg(paidUp.size())
                    .arg(lines.size() - paidUp.size()));
}

// The line ids of a cancel request: the values of its "purchase_order_line_id"
// (line number -> line id), in their order.
Json cancelLineIds(const Json& body)
{
    // {"1": "a", "2": "b"} gives ["a", "b"]. The keys have to parse as integers but are not
    // compared with the lines' po_line; the ids alone decide. An empty object passes here and is
    // refused by the line lookup, which wants at least one line.
    const auto chosen = body.find("purchase_order_line_id");
    if (chosen == body.end() || !chosen->is_object())
        throw invalidRequest(QStringLiteral("\"purchase_order_line_id\" must map line numbers to line ids."));
    Json ids = Json::array();
    for (const auto& [number, id] : chosen->items()) {
        bool numeric = false;
        fromStd(number).toInt(&numeric);
        if (!numeric || !id.is_string())
            throw invalidRequest(QStringLiteral("\"purchase_order_line_id\" must map line numbers to line ids."));
        ids.push_back(id);
    }
    return ids;
}

// A buyer cancel takes the chosen lines off the order (the order is
// cancelled with its last one); a seller cancel hands the claim back, and the
// order is offered again.
Json cancelStoreOrder(Backend& backend, Json& doc, OrderRow& order, const Json& body)
{
    const QString type = requiredText(body, "type");
    const bool seller = type == QLatin1String("SELLER_ORDER_CANCEL");
    if (!seller && type != QLatin1String("BUYER_ORDER_CANCEL"))
        throw invalidRequest(QStringLiteral("\"type\" must be BUYER_ORDER_CANCEL or SELLER_ORDER_CANCEL."));
    if (!storeOrderActionable(order, order.tenant))
        throw staleOrder(QStringLiteral("Order %1 is already closed, cancelled or being edited. Reload the list.").arg(order.buyerPoNumber));
    if (seller && order.sellerCompanyId == 0)
        throw staleOrder(QStringLiteral("This order has no seller. Reload the list."));
    // The last check before anything is written. A seller cancel has to name open lines as well,
    // though it releases the order as a whole and leaves the lines unchanged.
    const auto lines = chosenStoreLines(order, cancelLineIds(body));
    const QString po = order.buyerPoNumber;
    Json reply{{"buyer_po_number", po}, {"unclaimed", false}, {"po_level", false}};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (seller) {
        // Taken before releaseClaim, because broadcastOrderGone further down still needs the
        // seller company and PO number the claim belonged to. That call follows the commit, so the
        // seller hears of the loss only once the release is stored.
        const qint64 company = order.sellerCompanyId;
        const QString sellerPo = order.sellerPoNumber;
        order.releaseClaim();
        order.dispute = Json();
        commitAdminOrderChange(backend, order, QStringLiteral("released"));
        broadcastOrderGone(backend, order, company, sellerPo);
        reply["unclaimed"] = true;
    } else {
        for (Json* line : lines) {
            (*line)["line_cancel_date"] = toStd(orderTimeText(now));
            (*line)["is_active"] = 0;
            (*line)["restocking_fee"] = nullptr;
        }
        // The order is cancelled when each of its lines has a cancel date; a closed line keeps it
        // from that. po_level in the reply tells the console which of the two happened.
        const bool anyActive =
            std::any_of(order.lines.begin(), order.lines.end(), [](const Json& l) { return !storeLineCancelled(l); });
        if (!anyActive) {
            order.status = kOrderCancelled;
            order.cancelledAt = now;
        }
        commitAdminOrderChange(backend, order, anyActive ? QStringLiteral("lines-cancelled") : QStringLiteral("cancelled"));
        reply["po_level"] = !anyActive;
    }
    const auto buyer = backend.store().userById(order.buyerId);
    mail(doc, buyer ? buyer->email : QString(), QStringLiteral("Order %1 updated").arg(po),
         seller ? QStringLiteral("The seller has released order %1.").arg(po)
                : QStringLiteral("%1 line(s) of order %2 were cancelled.").arg(lines.size()).arg(po));
    return reply;
}

// ---- Buyers' own delivery addresses --------------------------------
// A location a buyer adds waits for approval ("approval_status" PENDING in
// the buyer's own list); the decision is written into that list.

struct BuyerAddressRef {
    // Names the buyer whose list holds an address. userName differs by source:
    // forEachPendingBuyerAddress fills in the buyer's first and last name, buyerAddressOwner the
    // address's location_nickname, which the action route then uses in its messages and mails.
    qint64 userId = 0;
    QString email;
    QString userName;
};

// Calls `visit` once for each pending address, user by user. `ref` is rebuilt for each user and
// ends with that user's turn, so a visitor that wants to keep it has to copy it.
template <typename Visit>
void forEachPendingBuyerAddress(Backend& backend, const QString& tenant, Visit visit)
{
    for (const UserRow& user : backend.store().users()) {
        if (user.tenant != tenant || user.kind != QLatin1String("buyer"))
            continue;
        const BuyerAddressRef ref{user.id, user.email,
                                  (jsonString(user.user, "first_name") + QLatin1Char(' ') + jsonString(user.user, "last_name")).trimmed()};
        for (const Json& address : userListOf(backend.store(), kDeliveryAddressList, user.id))
            if (jsonString(address, "approval_status") == QLatin1String("PENDING"))
                visit(ref, address);
    }
}

// Gives a buyer's address the keys of a shipment row. The status is fixed because
// forEachPendingBuyerAddress passes on pending addresses alone.
Json buyerAddressRow(const BuyerAddressRef& ref, const Json& address)
{
    return Json{{"id", jsonString(address, "id")},
                {"user_name", ref.userName},
                {"location_nickname", jsonString(address, "location_nickname")},
                {"line1", jsonString(address, "line1")},
                {"line2", jsonString(address, "line2")},
                {"city", jsonString(address, "city")},
                {"state_id", address.value("state_id", Json())},
                {"zip", jsonString(address, "zip")},
                {"buyer_email", ref.email},
                {"status", "PENDING"}};
}

// Whether `id` names an address in a buyer's own list of the tenant; its owner.
std::optional<BuyerAddressRef> buyerAddressOwner(Backend& backend, const QString& tenant, const QString& id, QString* status)
{
    // Finds decided addresses too and reports their status, so the route can answer that an
    // address was already decided and not that it does not exist. `status` is written only on a
    // match.
    for (const UserRow& user : backend.store().users()) {
        if (user.tenant != tenant || user.kind != QLatin1String("buyer"))
            continue;
        for (const Json& address : userListOf(backend.store(), kDeliveryAddressList, user.id))
            if (jsonString(address, "id") == id) {
                *status = jsonString(address, "approval_status");
                return BuyerAddressRef{user.id, user.email, jsonString(address, "location_nickname")};
            }
    }
    return std::nullopt;
}

// Reads the buyer's list again and writes it back whole. It does not look at the present status;
// the action route has checked for PENDING before it calls this.
void decideBuyerAddress(Backend& backend, const BuyerAddressRef& owner, const QString& id, bool approve)
{
    Json list = userListOf(backend.store(), kDeliveryAddressList, owner.userId);
    for (Json& address : list)
        if (jsonString(address, "id") == id)
            address["approval_status"] = approve ? "APPROVED" : "REJECTED";
    setUserList(backend.store(), kDeliveryAddressList, owner.userId, list);
}

// A mutation whose "request_id" was seen before answers with the first
// reply; otherwise `apply` runs on the tenant's document, which is saved.
using DocumentMutation = std::function<Json(Json& doc, const Json& body, Request& request, const Caller& caller)>;
// Wraps an action as a route handler. `apply` returns the reply body and must finish its checks
// before its first write to `doc`: when it throws, neither remember nor save runs, but `doc` is
// the cached object, and a half-made change would stay there for the next request.
AdminHandler idempotent(std::shared_ptr<Documents> docs, DocumentMutation apply)
{
    return [docs, apply](Request& request, const Caller& caller) {
        // An empty body is read as an empty object, so an action that takes all it needs from the
        // path works without one.
        const Json body = request.body.isEmpty() ? Json::object() : parseJsonObject(request);
        Json& doc = docs->of(caller.tenant);
        if (auto again = replayed(doc, body))
            return *again;
        const Json reply = apply(doc, body, request, caller);
        // The reply goes into the document before the save, so the document's change and the reply
        // that answers a retry are stored in one write.
        remember(doc, body, reply);
        docs->save(caller.tenant);
        return Reply::json(reply);
    };
}

} // namespace admin_order_actions_routes_detail

using namespace admin_order_actions_routes_detail;

// The handlers hold the documents by shared pointer, which keeps them alive as long as a route
// does, and the backend by plain pointer, so the backend has to outlive the handlers added here.
void addAdminOrderActionsRoutes(Router& router, Backend& backend)
{
    auto docs = std::make_shared<Documents>(backend);
    Backend* b = &backend;
    const QString segment = QStringLiteral("([^/]+)");

    // ---- Closing -------------------------------------------------------
    router.add("GET", adminPath(QStringLiteral("close-orders/ach")),
               adminRoute(backend, AdminAccess::Admin, [docs, b](Request&, const Caller& caller) {
                   // Seeded rows come first, then the placed orders paid by ACH credit. Both have
                   // the same shape, so the console need not tell them apart.
                   Json rows = openOrders(docs->of(caller.tenant)["ach"], "purchase_order_lines");
                   appendStoreRows(rows, storeOrdersOf(*b, caller.tenant, QStringLiteral("ach_credit")), &storeAchRow,
                                   "purchase_order_lines");
                   return Reply::json(rows);
               }));
    router.add("GET", adminPath(QStringLiteral("close-orders/bnpl")),
               adminRoute(backend, AdminAccess::Admin, [docs, b](Request&, const Caller& caller) {
                   Json rows = openOrders(docs->of(caller.tenant)["bnpl"], "purchase_order_line");
                   appendStoreRows(
                       rows, storeOrdersOf(*b, caller.tenant, QStringLiteral("bnpl")),
                       [b](const OrderRow& order) { return storeTermsRow(*b, order); }, "purchase_order_line");
                   return Reply::json(rows);
               }));
    router.add("POST", adminPath(QStringLiteral("close-orders/action")),
               adminRoute(backend, AdminAccess::Admin, idempotent(docs, [b](Json& doc, const Json& body, Request&, const Caller& caller) -> Json {
                   // One route for four cases: a buyer or a seller closing, on a placed order or
                   // on a seeded row. Placed orders are looked up first, so a PO number found in
                   // both places acts on the placed one.
                   const QString po = requiredText(body, "po_number");
                   const QString type = requiredText(body, "type");
                   // Each chosen line by its id and line number; the cash-in-advance closing adds the amount paid.
                   requireKeysOfEach(body, "purchase_order_line", {"id", "po_line"});
                   const Json chosen = body.value("purchase_order_line", Json());
                   Json reply;
                   if (std::optional<OrderRow> placed = storeOrderByPo(*b, caller.tenant, po)) {
                       OrderRow& order = *placed;
                       if (!storeOrderActionable(order, caller.tenant))
                           throw staleOrder(QStringLiteral("Order %1 is already closed or cancelled. Reload the list.").arg(po));
                       // For a buyer the payment method decides the closing: ACH credit needs an
                       // amount for each line, terms close a line outright. Another method is
                       // answered with 409 further down, an unknown type with 422.
                       if (type == QLatin1String("BUYER") && paymentMethodOf(order) == QLatin1String("ach_credit")) {
                           reply = closeStoreAch(order, chosen);
                       } else if (type == QLatin1String("BUYER") && paymentMethodOf(order) == QLatin1String("bnpl")) {
                           const auto lines = chosenStoreLines(order, chosen);
                           closeStoreLines(order, lines);
                           reply = Json(QStringLiteral("Closed %1 line(s) of PO %2; their value is back on the buyer's credit.")
                                            .arg(lines.size())
                                            .arg(po));
                       } else if (type == QLatin1String("SELLER")) {
                           // A seller closing does not look at the payment method; it needs a
                           // seller who has claimed the order.
                           if (order.sellerCompanyId == 0)
                               throw staleOrder(QStringLiteral("Order %1 has no seller. Reload the list.").arg(po));
                           const auto lines = chosenStoreLines(order, chosen);
                           closeStoreLines(order, lines);
                           reply = Json{{"message", "Order closed successfully."}, {"closed_lines", lines.size()}};
                       } else if (type == QLatin1String("BUYER")) {
                           throw staleOrder(QStringLiteral("Order %1 is paid neither in advance nor on terms.").arg(po));
                       } else {
                           throw invalidRequest(QStringLiteral("\"type\" must be BUYER or SELLER."));
                       }
                       // closeStoreLines has set order.closed if no open line was left, and the
                       // notice follows that: "closed" for the whole order, "lines-closed" while
                       // part of it is still open.
                       commitAdminOrderChange(*b, order, order.closed ? QStringLiteral("closed") : QStringLiteral("lines-closed"));
                       return reply;
                   }
                   if (type == QLatin1String("BUYER")) {
                       if (Json* order = orderBy(doc["ach"], "buyer_po_number", po)) {
                           reply = closeAch(*order, chosen);
                       } else if (Json* terms = orderBy(doc["bnpl"], "po_buyer_po_number", po)) {
                           const auto lines = chosenOpenLines(*terms, "purchase_order_line", "id", chosen);
                           for (Json* l : lines)
                               (*l)["status"] = "CLOSED";
                           reply = Json(QStringLiteral("Closed %1 line(s) of PO %2; their value is back on the buyer's credit.")
                                            .arg(lines.size())
                                            .arg(po));
                       } else {
                           throw HttpError(404, QStringLiteral("order_not_found"), QStringLiteral("No open order %1.").arg(po));
                       }
                   } else if (type == QLatin1String("SELLER")) {
                       // A seller closing works on the cancellation rows, since those carry
                       // is_claimed, the sign that the order has a seller.
                       Json* order = orderBy(doc["cancel"], "buyer_po_number", po);
                       if (!order)
                           throw HttpError(404, QStringLiteral("order_not_found"), QStringLiteral("No open order %1.").arg(po));
                       if (!order->value("is_claimed", false))
                           throw staleOrder(QStringLiteral("Order %1 has no seller. Reload the list.").arg(po));
                       const auto lines = chosenOpenLines(*order, "purchase_order_lines", "purchase_order_line_id", chosen);
                       for (Json* l : lines)
                           (*l)["status"] = "Closed";
                       reply = Json{{"message", "Order closed successfully."}, {"closed_lines", lines.size()}};
                   } else {
                       throw invalidRequest(QStringLiteral("\"type\" must be BUYER or SELLER."));
                   }
                   return reply;
               })));
    router.add("POST", adminPath(QStringLiteral("close-orders/batch")),
               adminRoute(backend, AdminAccess::Admin, idempotent(docs, [b](Json& doc, const Json& body, Request&, const Caller& caller) -> Json {
                   const auto list = body.find("po_numbers");
                   if (list == body.end() || !list->is_array() || list->empty())
                       throw invalidRequest(QStringLiteral("\"po_numbers\" must list at least one PO number."));
                   Json closed = Json::array();
                   Json failed = Json::array();
                   // A PO number that is unknown or already closed goes to `failed` with a reason,
                   // and the loop goes on. A seeded order listed twice is closed the first time
                   // and reported as ALREADY_CLOSED the second.
                   for (const Json& poJson : *list) {
                       const QString po = jsonToText(poJson);
                       // A placed order paid another way does not enter this block; it is looked
                       // for among the seeded terms orders and reported as NOT_FOUND if it is not
                       // there.
                       if (std::optional<OrderRow> placed = storeOrderByPo(*b, caller.tenant, po);
                           placed && paymentMethodOf(*placed) == QLatin1String("bnpl")) {
                           std::vector<Json*> open;
                           for (Json& l : placed->lines)
                               if (storeLineOpen(l))
                                   open.push_back(&l);
                           if (!storeOrderActionable(*placed, caller.tenant) || open.empty()) {
                               failed.push_back(Json{{"po_number", po}, {"reason", "ALREADY_CLOSED"}, {"message", "Already closed."}});
                               continue;
                           }
                           closeStoreLines(*placed, open);
                           commitAdminOrderChange(*b, *placed, QStringLiteral("closed"));
                           closed.push_back(po);
                           continue;
                       }
                       Json* order = orderBy(doc["bnpl"], "po_buyer_po_number", po);
                       if (!order) {
                           failed.push_back(Json{{"po_number", po}, {"reason", "NOT_FOUND"}, {"message", "No such terms order."}});
                       } else if (closeAllOpen(*order, "purchase_order_line") == 0) {
                           failed.push_back(Json{{"po_number", po}, {"reason", "ALREADY_CLOSED"}, {"message", "Already closed."}});
                       } else {
                           closed.push_back(po);
                       }
                   }
                   const Json reply{{"message", QStringLiteral("Closed %1 of %2 order(s).").arg(closed.size()).arg(list->size())},
                                    {"closed", closed},
                                    {"failed", failed}};
                   return reply;
               })));

    // ---- Cancellation --------------------------------------------------
    router.add("GET", adminPath(QStringLiteral("cancel-orders")),
               adminRoute(backend, AdminAccess::Admin, [docs, b](Request& request, const Caller& caller) {
                   Json open = openOrders(docs->of(caller.tenant)["cancel"], "purchase_order_lines");
                   appendStoreRows(
                       open, storeOrdersOf(*b, caller.tenant), [b](const OrderRow& order) { return storeCancelRow(*b, order); },
                       "purchase_order_lines");
                   const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed().toLower();
                   Json rows = Json::array();
                   for (const Json& o : open) {
                       const QString hay = (jsonString(o, "buyer_po_number") + QLatin1Char(' ') + jsonString(o, "buyer_internal_po") +
                                            QLatin1Char(' ') + jsonString(o, "freight_term"))
                                               .toLower();
                       // Both sides are in lower case, so "po-1" finds "PO-1001". The text may
                       // stand anywhere in the PO number, the internal PO or the freight term; an
                       // empty search keeps all rows.
                       if (search.isEmpty() || hay.contains(search))
                           rows.push_back(o);
                   }
                   return pagedReply(rows, request);
               }));
    // The server decodes the path whole, so an id holding "/" still reaches here as one id.
    const QString anyId = QStringLiteral("(.+)");
    router.add("POST", adminPath(QStringLiteral("cancel-orders/") + anyId + QStringLiteral("/cancel")),
               adminRoute(backend, AdminAccess::Admin, idempotent(docs, [b](Json& doc, const Json& body, Request& request, const Caller& caller) -> Json {
                   const QString id = request.params.value(0);
                   bool numeric = false;
                   // Rows from the order store carry their numeric id, so a number is tried there
                   // first. No such order, or one of another tenant, falls through to the seeded
                   // rows and ends in 404 if those do not have the id either.
                   const qint64 storeId = id.toLongLong(&numeric);
                   if (std::optional<OrderRow> placed = numeric ? b->orders().byId(storeId) : std::nullopt;
                       placed && placed->tenant == caller.tenant)
                       return cancelStoreOrder(*b, doc, *placed, body);
                   Json* order = orderBy(doc["cancel"], "id", id);
                   if (!order)
                       throw HttpError(404, QStringLiteral("order_not_found"), QStringLiteral("No such order."));
                   const QString type = requiredText(body, "type");
                   const bool seller = type == QLatin1String("SELLER_ORDER_CANCEL");
                   if (!seller && type != QLatin1String("BUYER_ORDER_CANCEL"))
                       throw invalidRequest(QStringLiteral("\"type\" must be BUYER_ORDER_CANCEL or SELLER_ORDER_CANCEL."));
                   if (seller && !order->value("is_claimed", false))
                       throw staleOrder(QStringLiteral("This order has no seller. Reload the list."));
                   const auto lines = chosenOpenLines(*order, "purchase_order_lines", "purchase_order_line_id",
                                                      cancelLineIds(body));
                   const QString po = jsonString(*order, "buyer_po_number");
                   Json reply{{"buyer_po_number", po}, {"unclaimed", false}, {"po_level", false}};
                   if (seller) {
                       // The seller steps back: the order returns to the pool whole.
                       (*order)["is_claimed"] = false;
                       // The date goes with the claim. It is erased, not set to null, so the row
                       // looks like one storeCancelRow builds for an order without a claim time.
                       order->erase("seller_funding_date");
                       reply["unclaimed"] = true;
                   } else {
                       for (Json* l : lines)
                           (*l)["status"] = "Cancelled";
                       // Looks at the whole order and not just at the chosen lines: with two
                       // lines, one cancelled earlier and one now, none is open and po_level
                       // becomes true.
                       bool anyOpen = false;
                       for (const Json& l : (*order)["purchase_order_lines"])
                           anyOpen = anyOpen || lineOpen(l);
                       reply["po_level"] = !anyOpen;
                   }
                   mail(doc, jsonString(*order, "buyer_email"), QStringLiteral("Order %1 updated").arg(po),
                        seller ? QStringLiteral("The seller has released order %1.").arg(po)
                               : QStringLiteral("%1 line(s) of order %2 were cancelled.").arg(lines.size()).arg(po));
                   return reply;
               })));

    // ---- Shipment addresses --------------------------------------------
    router.add("GET", adminPath(QStringLiteral("shipment-addresses")),
               adminRoute(backend, AdminAccess::Admin, [docs, b](Request& request, const Caller& caller) {
                   // Two sources in one list: shipment rows of the tenant's document and addresses
                   // from the buyers' own lists. Decided ones are left out of both, so an address
                   // disappears from the list once it is acted on.
                   Json rows = Json::array();
                   for (const Json& a : docs->of(caller.tenant)["shipments"])
                       if (jsonString(a, "status") == QLatin1String("PENDING"))
                           rows.push_back(a);
                   forEachPendingBuyerAddress(*b, caller.tenant, [&rows](const BuyerAddressRef& ref, const Json& address) {
                       rows.push_back(buyerAddressRow(ref, address));
                   });
                   return pagedReply(rows, request);
               }));
    router.add("POST", adminPath(QStringLiteral("shipment-addresses/action")),
               adminRoute(backend, AdminAccess::Admin, idempotent(docs, [b](Json& doc, const Json& body, Request&, const Caller& caller) -> Json {
                   const auto ids = body.find("delivery_address_ids");
                   const auto approve = body.find("is_approved");
                   if (ids == body.end() || !ids->is_array() || ids->empty())
                       throw invalidRequest(QStringLiteral("\"delivery_address_ids\" must list at least one address."));
                   if (approve == body.end() || !approve->is_boolean())
                       throw invalidRequest(QStringLiteral("\"is_approved\" must be true or false."));
                   // Addresses to change are gathered first, by source: pointers into the document
                   // here, owner and id for those in buyers' lists. The writes start after the
                   // loop, so one unknown or already decided id refuses the whole request with
                   // nothing changed.
                   std::vector<Json*> chosen;
                   std::vector<std::pair<BuyerAddressRef, QString>> owned;
                   for (const Json& idJson : *ids) {
                       const QString id = jsonToText(idJson);
                       QString status;
                       if (std::optional<BuyerAddressRef> owner = buyerAddressOwner(*b, caller.tenant, id, &status)) {
                           if (status != QLatin1String("PENDING"))
                               throw staleOrder(QStringLiteral("The address %1 was already decided. Reload the list.").arg(owner->userName));
                           // The stored status does not change until the loop is over, so the
                           // PENDING test alone would not notice the repeat.
                           if (std::any_of(owned.begin(), owned.end(), [&id](const auto& o) { return o.second == id; }))
                               throw invalidRequest(QStringLiteral("Address %1 is named twice.").arg(id));
                           owned.emplace_back(*owner, id);
                           continue;
                       }
                       Json* found = orderBy(doc["shipments"], "id", id);
                       if (!found)
                           throw HttpError(404, QStringLiteral("address_not_found"), QStringLiteral("No such address."));
                       if (jsonString(*found, "status") != QLatin1String("PENDING"))
                           throw staleOrder(QStringLiteral("The address %1 was already decided. Reload the list.")
                                              .arg(jsonString(*found, "location_nickname")));
                       chosen.push_back(found);
                   }
                   const bool ok = approve->get<bool>();
                   for (const auto& [owner, id] : owned) {
                       decideBuyerAddress(*b, owner, id, ok);
                       mail(doc, owner.email, ok ? QStringLiteral("Shipment address approved") : QStringLiteral("Shipment address rejected"),
                            owner.userName);
                   }
                   for (Json* a : chosen) {
                       (*a)["status"] = ok ? "APPROVED" : "REJECTED";
                       mail(doc, jsonString(*a, "buyer_email"),
                            ok ? QStringLiteral("Shipment address approved") : QStringLiteral("Shipment address rejected"),
                            jsonString(*a, "location_nickname"));
                   }
                   const Json reply(QStringLiteral("%1 shipment address(es) %2.")
                                        .arg(chosen.size() + owned.size())
                                        .arg(ok ? QStringLiteral("approved") : QStringLiteral("rejected")));
                   return reply;
               })));

    // ---- Resale certificates -------------------------------------------
    router.add("GET", adminPath(QStringLiteral("resale-certificates")),
               adminRoute(backend, AdminAccess::SuperAdmin, [docs](Request& request, const Caller& caller) {
                   // A copy, so that the document addresses added to the rows below are for this
                   // reply and do not get into the stored document.
                   Json rows = docs->of(caller.tenant)["certificates"];
                   // The document address on this backend's own host.
                   const QString host = QString::fromUtf8(request.header("host"));
                   // The host is the one the request named, so the address leads back to the name
                   // the console used. Rows without a document get no address.
                   for (Json& c : rows)
                       if (c.value("document", false))
                           c["cerificate_url_s3"] = QStringLiteral("http://%1/functions/v1/resale-certificate-documents/%2.pdf")
                                                        .arg(host, jsonString(c, "resales_cert_id"));
                   return pagedReply(rows, request);
               }));
    router.add("POST", adminPath(QStringLiteral("resale-certificates/action")),
               adminRoute(backend, AdminAccess::SuperAdmin, idempotent(docs, []([[maybe_unused]] Json& doc, [[maybe_unused]] const Json& body, [[maybe_unused]] Request& request, [[maybe_unused]] const Caller& caller) -> Json {
                   const auto approve = body.find("approve");
                   if (approve == body.end() || !approve->is_boolean())
                       throw invalidRequest(QStringLiteral("\"approve\" must be true or false."));
                   Json* cert = orderBy(doc["certificates"], "resales_cert_id", requiredText(body, "id"));
                   if (!cert)
                       throw HttpError(404, QStringLiteral("certificate_not_found"), QStringLiteral("No such certificate."));
                   // A decision is final here: after APPROVED or REJECTED a further one gets 409,
                   // unless its request_id brings back the first reply. Case is ignored in the
                   // comparison.
                   if (jsonString(*cert, "certificate_status").toLower() != QLatin1String("pending"))
                       throw staleOrder(QStringLiteral("This certificate was already decided. Reload the list."));
                   (*cert)["certificate_status"] = approve->get<bool>() ? "APPROVED" : "REJECTED";
                   const Json reply(approve->get<bool>() ? QStringLiteral("Certificate approved.")
                                                         : QStringLiteral("Certificate rejected."));
                   return reply;
               })));
    // The document of a certificate of the caller's tenant, to staff who review certificates.
    router.add("GET", QStringLiteral("/functions/v1/resale-certificate-documents/") + segment,
               adminRoute(backend, AdminAccess::SuperAdmin, [docs](Request& request, const Caller& caller) {
                   // The last part of the path has to equal the certificate id plus ".pdf" in
                   // full. The search covers the caller's own tenant and rows marked with a
                   // document; anything else is answered with the same 404.
                   const QString file = request.params.value(0);
                   const Json* cert = nullptr;
                   for (const Json& c : docs->of(caller.tenant)["certificates"])
                       if (c.value("document", false) && jsonString(c, "resales_cert_id") + QStringLiteral(".pdf") == file)
                           cert = &c;
                   if (!cert)
                       throw HttpError(404, QStringLiteral("document_not_found"), QStringLiteral("No such document."));
                   return Reply::bytes(exportPdf(Json{{"Resale certificate", file}}, Json::array()), "application/pdf");
               }));

    // ---- Sales tax -----------------------------------------------------
    router.add("GET", adminPath(QStringLiteral("orders/open-pos")),
               adminRoute(backend, AdminAccess::Admin, [docs, b](Request&, const Caller& caller) {
                   return Reply::json(openPosWithStoredOrders(*b, caller.tenant, docs->of(caller.tenant)["open_pos"]));
               }));
    router.add("POST", adminPath(QStringLiteral("orders/") + anyId + QStringLiteral("/remove-sales-tax")),
               adminRoute(backend, AdminAccess::Admin, [docs, b](Request& request, const Caller& caller) {
                   // A placed order of the order store: its own record changes.
                   const QString po = request.params.value(0);
                   // A placed order is served by this block, anything else by the handler below.
                   // The order lives outside the tenant's document, but its reply is kept there,
                   // so the block goes through the steps of idempotent itself: replay, check,
                   // change, remember, save.
                   if (std::optional<OrderRow> order = b->orders().byPoNumber(po, false);
                       order && order->tenant == caller.tenant && order->buyerPoNumber == po) {
                       Json& doc = docs->of(caller.tenant);
                       const Json body = request.body.isEmpty() ? Json::object() : parseJsonObject(request);
                       if (auto again = replayed(doc, body))
                           return *again;
                       // Must come after the replay: once the tax is gone this test fails, and a
                       // retry of the successful request would get 409 instead of its first reply.
                       if (!taxRemovable(*order, caller.tenant))
                           throw staleOrder(QStringLiteral("PO# %1 carries no sales tax.").arg(po));
                       const Json reply = removeStoredOrderTax(*b, std::move(*order));
                       remember(doc, body, reply);
                       docs->save(caller.tenant);
                       return Reply::json(reply);
                   }
                   // The wrapper is built for this one request and called at once, so seeded rows
                   // get the same replay handling.
                   return idempotent(docs, [](Json& doc, [[maybe_unused]] const Json& body, Request& request, const Caller&) -> Json {
                       const QString po = request.params.value(0);
                       Json* row = orderBy(doc["open_pos"], "buyer_po_number", po);
                       if (!row)
                           throw HttpError(404, QStringLiteral("po_not_found"), QStringLiteral("No open PO %1.").arg(po));
                       if (storedCents(*row, "sales_tax") == 0)
                           throw staleOrder(QStringLiteral("PO# %1 carries no sales tax.").arg(po));
                       (*row)["sales_tax"] = "0.00";
                       const Json reply{{"message", QStringLiteral("Sales tax removed from PO# %1.").arg(po)}, {"buyer_po_number", po}};
                       return reply;
                   })(request, caller);
               }));
    // Only a PO paid in advance moves to terms; it stays open.
    router.add("POST", adminPath(QStringLiteral("orders/") + anyId + QStringLiteral("/convert-ach-to-bnpl")),
               adminRoute(backend, AdminAccess::SuperAdmin, idempotent(docs, [b](Json& doc, const Json&, Request& request, const Caller& caller) -> Json {
                   const QString po = request.params.value(0);
                   if (std::optional<OrderRow> placed = storeOrderByPo(*b, caller.tenant, po)) {
                       if (!storeOrderActionable(*placed, caller.tenant) || paymentMethodOf(*placed) != QLatin1String("ach_credit"))
                           throw staleOrder(QStringLiteral("PO# %1 is not an open order paid by ACH credit.").arg(po));
                       // From the commit on, the order is listed with the terms orders and no
                       // longer with the cash-in-advance ones, because storeOrdersOf filters by
                       // this field. The lines are untouched.
                       placed->header["payment_method"] = "bnpl";
                       commitAdminOrderChange(*b, *placed, QStringLiteral("updated"));
                       return Json(QStringLiteral("PO# %1 is now on BNPL terms.").arg(po));
                   }
                   Json* row = orderBy(doc["open_pos"], "buyer_po_number", po);
                   if (!row)
                       throw HttpError(404, QStringLiteral("po_not_found"), QStringLiteral("No open PO %1.").arg(po));
                   if (jsonString(*row, "payment_method") != QLatin1String("ach_credit"))
                       throw staleOrder(QStringLiteral("PO# %1 is not paid by ACH credit.").arg(po));
                   (*row)["payment_method"] = "bnpl";
                   return Json(QStringLiteral("PO# %1 is now on BNPL terms.").arg(po));
               })));
    router.add("GET", adminPath(QStringLiteral("sales-tax/exempt-all-users")),
               adminRoute(backend, AdminAccess::Admin, [docs](Request&, const Caller& caller) {
                   return Reply::json(exemptReply(docs->of(caller.tenant)));
               }));
    router.add("POST", adminPath(QStringLiteral("sales-tax/exempt-all-users")),
               adminRoute(backend, AdminAccess::Admin, [docs](Request& request, const Caller& caller) {
                   // Runs without idempotent: the request names the value to set and is not a
                   // toggle, so a repeat ends at the same setting, though it adds another audit
                   // entry.
                   const Json body = parseJsonObject(request);
                   const auto value = body.find("sales_tax_exempt_all_users");
                   if (value == body.end() || !value->is_boolean())
                       throw invalidRequest(QStringLiteral("\"sales_tax_exempt_all_users\" must be true or false."));
                   Json& doc = docs->of(caller.tenant);
                   // Read before the write below, for the "from" of the audit entry and of the
                   // store's record.
                   const bool before = doc.value("exempt_all_users", false);
                   doc["exempt_all_users"] = value->get<bool>();
                   doc["audit"].push_back(Json{{"setting", "sales_tax_exempt_all_users"},
                                               {"from", before},
                                               {"to", value->get<bool>()},
                                               {"user_id", caller.userId},
                                               {"impersonator_id", caller.impersonatorId},
                                               {"at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
                   // The change is noted twice: in the document's audit, which the audit route
                   // shows, and in the store's own records. The impersonator is passed to the
                   // audit entry alone.
                   docs->backend().store().record(QStringLiteral("admin_sales_tax_exempt_all_users"), caller.userId,
                                                  Json{{"from", before}, {"to", value->get<bool>()}});
                   docs->save(caller.tenant);
                   return Reply::json(exemptReply(doc));
               }));
    router.add("GET", adminPath(QStringLiteral("sales-tax/nexus-status")),
               adminRoute(backend, AdminAccess::Admin, [docs](Request&, const Caller& caller) {
                   return Reply::json(docs->of(caller.tenant)["nexus"]);
               }));
    // The audit trail and the outbox, for checks.
    router.add("GET", adminPath(QStringLiteral("order-actions/audit")),
               adminRoute(backend, AdminAccess::Admin, [docs](Request&, const Caller& caller) {
                   // Both keys have to be in the document already: `doc` is const, so reading does
                   // not add a missing one.
                   const Json& doc = docs->of(caller.tenant);
                   return Reply::json(Json{{"audit", doc["audit"]}, {"outbox", doc["outbox"]}});
               }));
}

} // namespace ferrolyn::devbackend
