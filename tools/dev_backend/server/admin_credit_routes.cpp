// Cash-in-advance approvals and buyer payments.
//
// Approvals: each tenant keeps one list per environment ("env" of the
// request: "sandbox" or "prod"), seeded with orders in every state. A
// decision names the order and its buyer; an order decided before is
// refused, so two admins deciding at once cannot both win.
//
// Buyer payments: the rows are the tenant's orders (total = price + sales
// tax) with the payments recorded here. A payment is refused on a cancelled
// or closed order, above the balance, or with more than two decimals.

#include "server/admin_credit_routes.h"

#include "server/admin_guard.h"
#include "server/backend.h"

#include <QDateTime>

#include <cmath>

namespace ferrolyn::devbackend {

namespace admin_credit_routes_detail {

constexpr int kMaxLimit = 100;
// Compared with the trimmed comment, so spaces around it do not count.
constexpr int kMaxCommentLength = 500;

// Gives a null Json both when nothing is stored and when the text does not parse. Callers test for
// the array or object they expect and seed a new document otherwise.
Json loadDoc(Backend& backend, const QString& key)
{
    const QString text = backend.store().meta(key);
    if (text.isEmpty())
        return Json();
    return tryParseJson(text.toUtf8()).value_or(Json());
}

// Replaces the whole document. Callers load it, change their copy and pass all of it back, so a
// part left out would be lost.
void saveDoc(Backend& backend, const QString& key, const Json& doc)
{
    backend.store().setMeta(key, QString::fromUtf8(dumpJson(doc)));
}

// A missing member, a member of another type and a value that is not an object all give an empty
// string, so callers need a single isEmpty() test.
QString textMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return fromStd(it->get<std::string>());
}

// Sums and comparisons are done in whole cents to stay exact. Rounding is needed: 19.99 * 100
// comes out just below 1999 in floating point, and cutting it off would lose a cent. NaN and
// infinity count as 0.
qint64 cents(double amount)
{
    return std::isfinite(amount) ? qint64(std::llround(amount * 100)) : 0;
}

// For replies and messages only; turning cents back into a double before adding up would bring
// rounding errors back.
double dollars(qint64 c)
{
    return double(c) / 100;
}

// A number, or a number written as text ("125.50"); else 0.
double amountOf(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double d = fromStd(value.get<std::string>()).toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0;
    }
    return 0;
}

// "page" from 1 and "limit" 1..100 of the query; both must be there.
std::pair<int, int> pageOf(const Request& request)
{
    return requiredPaging(request, kMaxLimit);
}

// Filters first and pages second, so "total" counts all the matches, not just those on the page.
// searchText turns a row into the text that is searched, which lets both lists share this
// function.
Json pageReply(const Json& rows, const Request& request, const std::function<QString(const Json&)>& searchText)
{
    const auto [page, limit] = pageOf(request);
    const QString needle = request.query.queryItemValue(QStringLiteral("search")).trimmed().toLower();
    Json kept = Json::array();
    for (const Json& row : rows)
        if (needle.isEmpty() || searchText(row).toLower().contains(needle))
            kept.push_back(row);
    Json items = Json::array();
    // Page 3 with limit 20 starts at index 40 and ends at 59. The factors are widened before
    // multiplying, so a large page number does not overflow int. A page past the end gives an
    // empty list.
    const std::size_t first = std::size_t(page - 1) * std::size_t(limit);
    for (std::size_t i = first; i < kept.size() && i < first + std::size_t(limit); ++i)
        items.push_back(kept[i]);
    return Json{{"items", items}, {"meta", Json{{"total", kept.size()}, {"limit", limit}, {"page", page}}}};
}

QString userName(const UserRow& user)
{
    // Trimming removes the stray space when one of the two names is empty.
    return (fromStd(user.user.value("first_name", std::string())) + QLatin1Char(' ') +
            fromStd(user.user.value("last_name", std::string())))
        .trimmed();
}

// ---- cash-in-advance approvals ----

QString environmentOf(const Request& request, const Json& body)
{
    // The query wins over the body, and "prod" is taken when neither names an environment. Any
    // other value is refused, so a typing error cannot open a new list under its own key.
    QString env = request.query.queryItemValue(QStringLiteral("env"));
    if (env.isEmpty())
        env = textMember(body, "env");
    if (env.isEmpty())
        return QStringLiteral("prod");
    if (env != QLatin1String("prod") && env != QLatin1String("sandbox"))
        throw validationFailed(QStringLiteral("env must be \"sandbox\" or \"prod\"."));
    return env;
}

// Tenant and environment both go into the key, so deciding a sandbox order never touches the
// "prod" list.
QString approvalsKey(const QString& tenant, const QString& env)
{
    return QStringLiteral("ach_approvals:") + tenant + QLatin1Char(':') + env;
}

// Pending, approved, rejected, and inactive ones with and without a decision.
Json seededApprovals(Backend& backend, const QString& tenant, const QString& env)
{
    std::vector<qint64> buyers;
    for (const UserRow& row : backend.store().users())
        if (row.tenant == tenant && row.kind == QLatin1String("buyer"))
            buyers.push_back(row.id);
    // With no buyer in the tenant, the id 0 fills in. The list must not be empty, because the rows
    // below pick a buyer by the remainder of a division by its size.
    if (buyers.empty())
        buyers.push_back(0);
    const bool sandbox = env == QLatin1String("sandbox");
    const int count = sandbox ? 4 : 14;
    const QDate start = QDate::currentDate().addDays(7);
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        Json decision = nullptr;
        int active = 1;
        // Sandbox rows all stay active and undecided. Of the 14 others, 0 to 8 are pending, 9 is
        // inactive and undecided, 10 and 11 are approved, 12 is rejected, and 13 is rejected and
        // inactive.
        if (!sandbox) {
            if (i == 10 || i == 11)
                decision = 1;
            else if (i == 12)
                decision = 0;
            else if (i == 13) {
                decision = 0;
                active = 0;
            } else if (i == 9)
                active = 0;
        }
        // Row 1 costs 2237.25. The tax below is 7 percent rounded to cents: 2237.25 * 7 =
        // 15660.75, rounded to 15661, divided by 100 gives 156.61.
        const double price = 1800 + 437.25 * i;
        rows.push_back(Json{{"buyer_po_number", toStd((sandbox ? QStringLiteral("SBX-%1") : QStringLiteral("ACH-%1")).arg(41001 + i))},
                            {"buyer_id", buyers[std::size_t(i) % buyers.size()]},
                            {"buyer_po_price", price},
                            {"sales_tax", std::round(price * 7) / 100},
                            {"delivery_date", toStd(QDateTime(start.addDays(i), QTime(14, 0), Qt::UTC).toString(Qt::ISODate))},
                            {"buyer_internal_po", toStd(QStringLiteral("JOB-%1").arg(700 + i))},
                            {"freight_term", i % 3 ? "Delivered" : "Will Call"},
                            {"is_active", active},
                            {"is_ach_po_approved", decision}});
    }
    return rows;
}

// Seeds on first use and saves at once. Without the save, each request would see fresh rows, and a
// decision would have no stored list to go into.
Json approvalsOf(Backend& backend, const QString& tenant, const QString& env)
{
    Json rows = loadDoc(backend, approvalsKey(tenant, env));
    if (!rows.is_array()) {
        rows = seededApprovals(backend, tenant, env);
        saveDoc(backend, approvalsKey(tenant, env), rows);
    }
    return rows;
}

// The buyer id goes in as text, so a search for its digits finds the row.
QString approvalSearchText(const Json& row)
{
    return QStringList{textMember(row, "buyer_po_number"), textMember(row, "buyer_internal_po"),
                       textMember(row, "freight_term"), jsonToText(row.value("buyer_id", Json()))}
        .join(QLatin1Char(' '));
}

Reply listApprovals(Backend& backend, Request& request, const Caller& caller)
{
    const QString env = environmentOf(request, Json::object());
    return Reply::json(pageReply(approvalsOf(backend, caller.tenant, env), request, approvalSearchText));
}

// Checks the body, finds the order by PO number, then checks buyer and state before it writes. The
// decision is saved before it is recorded and answered, so a refused request leaves no trace in
// either place.
Reply decideApproval(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    const QString env = environmentOf(request, body);
    const QString po = textMember(body, "po_number");
    const auto approve = body.find("is_ach_po_approved");
    if (po.isEmpty())
        throw validationFailed(QStringLiteral("po_number is required."));
    if (approve == body.end() || !approve->is_boolean())
        throw validationFailed(QStringLiteral("is_ach_po_approved must be true or false."));
    const auto userIdValue = body.find("user_id");
    if (userIdValue == body.end() || !userIdValue->is_string() || userIdValue->get_ref<const std::string&>().empty())
        throw validationFailed(QStringLiteral("user_id must be a text."));
    const QString userId = fromStd(userIdValue->get<std::string>());
    Json rows = approvalsOf(backend, caller.tenant, env);
    for (Json& row : rows) {
        if (textMember(row, "buyer_po_number") != po)
            continue;
        // The request carries the buyer id as text while seeded rows hold a number, so both are
        // compared as text. This runs before the state check, so a wrong buyer is reported as such
        // even for a decided order.
        if (jsonToText(row.value("buyer_id", Json())) != userId)
            throw validationFailed(QStringLiteral("PO %1 belongs to another buyer.").arg(po));
        // Null alone means undecided. A stored 0 is a rejection and blocks a second decision just
        // as 1 does.
        if (!row.value("is_ach_po_approved", Json()).is_null())
            throw conflictError(QStringLiteral("PO %1 was already decided. Reload the list.").arg(po));
        const bool yes = approve->get<bool>();
        // Stored as 1 or 0, like the seeded rows, although the request sends a boolean. row refers
        // into rows, so saving rows includes this change.
        row["is_ach_po_approved"] = yes ? 1 : 0;
        saveDoc(backend, approvalsKey(caller.tenant, env), rows);
        backend.store().record(QStringLiteral("admin_ach_order_decision"), caller.userId,
                               Json{{"po_number", toStd(po)}, {"approved", yes}, {"env", toStd(env)}});
        return Reply::json(Json{{"data", yes ? "Order Successfully Approved" : "Order Rejected"}});
    }
    throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No cash-in-advance order %1.").arg(po));
}

// ---- buyer payments ----

QString paymentsKey(const QString& tenant)
{
    return QStringLiteral("buyer_payments:") + tenant;
}

// Price and tax are rounded to cents one by one and then added: 1000.10 and 70.01 give 100010 +
// 7001 = 107011. A missing amount counts as 0.
qint64 orderTotalCents(const OrderRow& order)
{
    return cents(amountOf(order.header.value("buyer_po_price", Json(0)))) +
           cents(amountOf(order.header.value("sales_tax", Json(0))));
}

// Adds up the payment list on each call instead of keeping a running total, so the sum cannot
// drift from the recorded payments.
qint64 receivedCents(const Json& doc, const QString& po)
{
    qint64 sum = 0;
    for (const Json& p : doc.value("payments", Json::array()))
        if (textMember(p, "po_number") == po)
            sum += p.value("cents", qint64(0));
    return sum;
}

// The first open order fully paid and the second half paid, once per tenant.
Json paymentsDoc(Backend& backend, const QString& tenant, const std::vector<OrderRow>& orders)
{
    Json doc = loadDoc(backend, paymentsKey(tenant));
    // Any stored object is returned as it is, so seeding does not touch payments recorded earlier.
    if (doc.is_object())
        return doc;
    doc = Json{{"payments", Json::array()}, {"closed", Json::object()}};
    int seeded = 0;
    for (const OrderRow& order : orders) {
        const qint64 total = orderTotalCents(order);
        if (order.status == kOrderCancelled || total <= 0 || seeded >= 2)
            continue;
        // Whole-number division: a total of 10001 cents gets a first payment of 5000, which leaves
        // a balance of 5001.
        const qint64 paid = seeded == 0 ? total : total / 2;
        doc["payments"].push_back(Json{{"po_number", toStd(order.buyerPoNumber)},
                                       {"cents", paid},
                                       {"comment", seeded == 0 ? "Wire received in full" : "First instalment"},
                                       {"at", QDateTime::currentSecsSinceEpoch()}});
        if (seeded == 0)
            doc["closed"][toStd(order.buyerPoNumber)] = true;
        ++seeded;
    }
    // Saved even when no order qualified. The tenant then has an empty document, and orders that
    // arrive later get no sample payments.
    saveDoc(backend, paymentsKey(tenant), doc);
    return doc;
}

std::vector<OrderRow> tenantOrders(Backend& backend, const QString& tenant)
{
    OrderListFilter filter;
    filter.tenant = tenant;
    return backend.orders().list(filter, false);
}

// Builds one list row from the order, its payments and the closed marks. Nothing is stored, so
// balance and status follow the order's current price and tax.
Json paymentRow(Backend& backend, const OrderRow& order, const Json& doc)
{
    const QString po = order.buyerPoNumber;
    const qint64 total = orderTotalCents(order);
    const qint64 received = receivedCents(doc, po);
    // Held at 0, so an order whose total has fallen below what was received shows no negative
    // balance.
    const qint64 balance = std::max<qint64>(0, total - received);
    const bool cancelled = order.status == kOrderCancelled;
    const bool closed = doc.value("closed", Json::object()).value(toStd(po), false);
    QString status;
    // The order of the tests decides: a cancelled order stays "Cancelled" even when paid, and a
    // closed one with nothing left to pay reads "Paid". "Closed" therefore means closed with a
    // balance still open.
    if (cancelled)
        status = QStringLiteral("Cancelled");
    else if (balance == 0)
        status = QStringLiteral("Paid");
    else if (closed)
        status = QStringLiteral("Closed");
    else if (received == 0)
        status = QStringLiteral("Unpaid");
    else
        status = QStringLiteral("Partial");
    QString comment;
    // Payments are appended in time order, so the last comment that is not empty wins; a later
    // payment without a comment does not blank it.
    for (const Json& p : doc.value("payments", Json::array()))
        if (textMember(p, "po_number") == po && !textMember(p, "comment").isEmpty())
            comment = textMember(p, "comment");
    Json row{{"po_number", toStd(po)},
             {"total_amt", dollars(total)},
             {"amt_received", dollars(received)},
             {"balance_amt", dollars(balance)},
             {"buyer_company", ""},
             {"buyer_name", ""},
             {"seller_company", ""},
             {"seller_name", ""},
             {"comment", toStd(comment)},
             {"status", toStd(status)},
             {"is_cancelled", cancelled ? 1 : 0}};
    // The names were set to empty texts above, so a user who is no longer found leaves blanks
    // while the row keeps all its keys.
    if (const auto buyer = backend.store().userById(order.buyerId)) {
        row["buyer_company"] = buyer->user.value("company_name", Json(""));
        row["buyer_name"] = toStd(userName(*buyer));
    }
    if (order.sellerUserId != 0)
        if (const auto seller = backend.store().userById(order.sellerUserId)) {
            row["seller_company"] = seller->user.value("company_name", Json(""));
            row["seller_name"] = toStd(userName(*seller));
        }
    return row;
}

QString paymentSearchText(const Json& row)
{
    QStringList texts;
    for (const char* key : {"po_number", "buyer_company", "buyer_name", "seller_company", "seller_name", "comment", "status"})
        texts << textMember(row, key);
    // Amounts are written with two decimals, so a search for "1250.50" matches the number 1250.5.
    for (const char* key : {"total_amt", "amt_received", "balance_amt"})
        texts << QString::number(row.value(key, 0.0), 'f', 2);
    return texts.join(QLatin1Char(' '));
}

Reply listPayments(Backend& backend, Request& request, const Caller& caller)
{
    // The orders come first because paymentsDoc may need them for seeding. Rows are built for all
    // orders before paging, since the search also covers computed fields such as status.
    const std::vector<OrderRow> orders = tenantOrders(backend, caller.tenant);
    const Json doc = paymentsDoc(backend, caller.tenant, orders);
    Json rows = Json::array();
    for (const OrderRow& order : orders)
        rows.push_back(paymentRow(backend, order, doc));
    return Reply::json(pageReply(rows, request, paymentSearchText));
}

// Checks the body first, then the order's state and balance, and saves once at the end, so a
// refusal records no payment and closes nothing.
Reply recordPayment(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    const QString po = textMember(body, "po_number");
    if (po.isEmpty())
        throw validationFailed(QStringLiteral("po_number is required."));
    const auto close = body.find("close_order");
    if (close == body.end() || !close->is_boolean())
        throw validationFailed(QStringLiteral("close_order must be true or false."));
    // Zero stands for "no amount given", which a missing or null amount_paid both mean. An
    // explicit 0 is refused below, so the two cases stay apart.
    qint64 amount = 0;
    if (const auto it = body.find("amount_paid"); it != body.end() && !it->is_null()) {
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() <= 0)
            throw validationFailed(QStringLiteral("amount_paid must be a number greater than 0."));
        const double value = it->get<double>();
        // The tolerance is for floating-point noise: 19.99 * 100 misses 1999 by far less than 1e-6
        // and passes, while 10.005 * 100 is about half a cent off and is refused.
        if (std::fabs(value * 100 - std::round(value * 100)) > 1e-6)
            throw validationFailed(QStringLiteral("amount_paid has more than two decimals."));
        amount = cents(value);
    }
    const QString comment = textMember(body, "comment").trimmed();
    if (comment.size() > kMaxCommentLength)
        throw validationFailed(QStringLiteral("The comment is longer than %1 characters.").arg(kMaxCommentLength));
    // Closing without a payment is allowed; a request that would do neither is refused.
    if (amount == 0 && !close->get<bool>())
        throw validationFailed(QStringLiteral("Enter an amount or close the order."));
    const std::vector<OrderRow> orders = tenantOrders(backend, caller.tenant);
    Json doc = paymentsDoc(backend, caller.tenant, orders);
    const auto order = std::find_if(orders.begin(), orders.end(), [&po](const OrderRow& o) { return o.buyerPoNumber == po; });
    if (order == orders.end())
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No order %1.").arg(po));
    if (order->status == kOrderCancelled)
        throw conflictError(QStringLiteral("PO %1 is cancelled: no payment can be recorded.").arg(po));
    if (doc["closed"].value(toStd(po), false))
        throw conflictError(QStringLiteral("PO %1 is already closed.").arg(po));
    // Worked out from the stored payments at this moment, not taken from the client's list. Both
    // sides are whole cents, so paying the exact balance passes and one cent more does not.
    const qint64 balance = std::max<qint64>(0, orderTotalCents(*order) - receivedCents(doc, po));
    if (amount > balance)
        throw validationFailed(QStringLiteral("The amount is more than the balance of $%1.").arg(dollars(balance), 0, 'f', 2));
    // Closing alone adds no payment entry, so the list holds real amounts only.
    if (amount > 0)
        doc["payments"].push_back(Json{{"po_number", toStd(po)},
                                       {"cents", amount},
                                       {"comment", toStd(comment)},
                                       {"admin_id", caller.userId},
                                       {"at", QDateTime::currentSecsSinceEpoch()}});
    // Closing does not need a zero balance. From then on the check above refuses anything further
    // for this PO, a second close included.
    if (close->get<bool>())
        doc["closed"][toStd(po)] = true;
    saveDoc(backend, paymentsKey(caller.tenant), doc);
    backend.store().record(QStringLiteral("admin_buyer_payment"), caller.userId,
                           Json{{"po_number", toStd(po)}, {"cents", amount}, {"close_order", close->get<bool>()}});
    QString message = amount > 0 ? QStringLiteral("Payment of $%1 recorded for PO %2.").arg(dollars(amount), 0, 'f', 2).arg(po)
                                 : QStringLiteral("PO %1 recorded.").arg(po);
    if (close->get<bool>())
        message += QStringLiteral(" The PO is closed.");
    return Reply::json(Json{{"message", toStd(message)}});
}

} // namespace admin_credit_routes_detail

// Approvals are open to the Admin level, while both payment routes ask for SuperAdmin. The
// handlers keep only a pointer to the backend, so it must outlive the router.
void addAdminCreditRoutes(Router& router, Backend& backend)
{
    namespace d = admin_credit_routes_detail;
    Backend* b = &backend;
    router.add("GET", adminPath(QStringLiteral("ach-orders")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& r, const Caller& c) { return d::listApprovals(*b, r, c); }));
    router.add("POST", adminPath(QStringLiteral("ach-orders/action")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& r, const Caller& c) { return d::decideApproval(*b, r, c); }));
    router.add("GET", adminPath(QStringLiteral("orders/payments")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& r, const Caller& c) { return d::listPayments(*b, r, c); }));
    router.add("POST", adminPath(QStringLiteral("orders/payments")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& r, const Caller& c) { return d::recordPayment(*b, r, c); }));
}

} // namespace ferrolyn::devbackend
