// The local backend's order actions: every call behind the admin guard (the
// sales-tax and certificate calls for super admins only), closings that check
// the rows as they are now (closed lines, a changed due amount, an
// overpayment, an amount that is not a plain decimal), repeats answered with
// the first reply, cancellation by line ids with an id that holds a slash,
// and the audited exempt-all switch.

#include "server/admin_guard.h"
#include "dev_backend/function_call.h"
#include "server/backend.h"
#include "server/order_store.h"

#include "seed/seed_data.h"

#include <QTemporaryDir>
#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

// Drives the admin order routes through in-process function calls against one Backend kept in a
// temporary directory, then reads the results back through the admin lists and the buyer's and
// seller's own order and settings routes. The backend is created once and nothing resets it
// between cases, so each payment, cancellation and approval stays in place for the functions that
// run later, in declaration order. Cases therefore use seeded records of their own, or take an
// unused order from placedOrder. A request id used again stands for a repeat of the same request,
// so every new attempt needs a fresh one.
class TstAdminOrderActionsRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first: members go in reverse order, and the
    // data directory is removed only once the backend that uses it is gone.
    std::unique_ptr<Backend> m_backend;
    // Access tokens by the role names the cases use: "buyer", "seller", "admin" and "super". A
    // name that is not in the map gives an empty token, so a misspelt role acts as a caller who is
    // not signed in.
    QMap<QString, QString> m_tokens;

    QString tokenFor(const QString& email) { return demoAccessToken(*m_backend, email); }

    // Sends one request below admin/ and returns the raw reply. An empty `who` sends no token, and
    // `pathAndQuery` goes in as given, so callers must percent-encode ids themselves.
    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& who, const Json& body = Json(),
               const QByteArray& tenant = {})
    {
        FunctionCall c{method, QStringLiteral("admin/") + pathAndQuery, who.isEmpty() ? QString() : m_tokens.value(who), body};
        c.headers.append({QByteArray("host"), QByteArray("127.0.0.1:1")});
        // The header is added only for a named tenant; the ordinary calls leave it out altogether
        // instead of sending it empty.
        if (!tenant.isEmpty())
            c.headers.append({"x-tenant-id", tenant});
        return callFunction(*m_backend, c);
    }
    // A body that does not parse becomes a null Json. Looping over null runs zero times, so the
    // search helpers then find nothing instead of throwing.
    static Json jsonOf(const Reply& reply) { return tryParseJson(reply.body).value_or(Json()); }
    static QString errorOf(const Reply& reply) { return jsonString(jsonOf(reply), "error"); }

    // Fetches the list anew on each call, so due amounts read from the result are current. Gives
    // null when the order is not listed, which is also how an order with no open lines left would
    // show.
    Json achOrder(const QString& po)
    {
        // On this client the cash-in-advance closing is a super admin's screen.
        for (const Json& o : jsonOf(call("GET", QStringLiteral("close-orders/ach"), QStringLiteral("super"))))
            if (jsonString(o, "buyer_po_number") == po)
                return o;
        return Json();
    }


    // Finds one row of an admin list by the text in field `poKey`, which differs between lists:
    // "buyer_po_number", "po_buyer_po_number" or plain "id". Only the page named in `path` is
    // searched, so callers pass a search term or a large limit. Null means that no row matched.
    Json listed(const QString& path, const char* poKey, const QString& po)
    {
        Json rows = jsonOf(call("GET", path, QStringLiteral("super")));
        // Some lists answer with a bare array and the paged ones with an object that holds the
        // rows under "items". Both end up as one array here; an object without "items" leaves
        // null, and the loop below is skipped.
        if (rows.is_object())
            rows = rows["items"];
        for (const Json& o : rows)
            if (jsonString(o, poKey) == po)
                return o;
        return Json();
    }

    // An open placed order of the demo buyer, claimed or not, paid by `method`;
    // each call gives another one.
    OrderRow placedOrder(bool claimed, const QString& method)
    {
        OrderListFilter filter;
        filter.buyerId = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email)->id;
        // The first row that passes every test is taken. An order is claimed when its seller
        // company id is not 0, and at least two lines are required so that a case can close or
        // cancel one line and still have an open one left.
        for (OrderRow& o : m_backend->orders().list(filter, true)) {
            if (o.closed || o.editing || o.status == kOrderCancelled || o.status == kOrderClosed || m_used.contains(o.id) ||
                (o.sellerCompanyId != 0) != claimed || o.dispute.is_object() || o.lines.size() < 2)
                continue;
            // Marked for the whole run, because the case that gets the order changes it. An order
            // handed back by its seller would otherwise match again as an unclaimed one.
            m_used.insert(o.id);
            // The payment method decides which closing list the order belongs to, so it is set
            // here instead of searching for a seeded order that has it. The deposit goes to 0
            // because a line's due amount is later compared with its full total. Both must be
            // saved, since the routes read the order from the store.
            o.header["payment_method"] = toStd(method);
            o.header["deposit"] = 0;
            m_backend->orders().save(o, false);
            return o;
        }
        // Ends the whole test program, not just one case, and so no return value is needed after
        // it. A full run takes three claimed and two unclaimed orders; a new case that calls this
        // function needs one more in the seed.
        qFatal("no placed order left");
    }

    // Reads the order as its buyer or seller sees it. `who` is both the first part of the route
    // and the key of the token, so only "buyer" and "seller" fit. It does not go through call(),
    // which would put admin/ in front.
    Json detailFor(const QString& who, const OrderRow& order)
    {
        FunctionCall read{"GET", QStringLiteral("%1/orders/%2").arg(who).arg(order.id), m_tokens.value(who), Json()};
        return jsonOf(callFunction(*m_backend, read));
    }

    static Json cartLine(const Json& detail, const QString& id)
    {
        // value() falls back to an empty array when the order has no "cart_items", but it throws
        // when `detail` is not an object, as after a reply that could not be parsed.
        for (const Json& line : detail.value("cart_items", Json::array()))
            if (jsonString(line, "id") == id)
                return line;
        return Json();
    }
    // Ids of the orders placedOrder has already given out.
    QSet<qint64> m_used;

    // Line ids as a cancel request names them, each under a number of its own.
    static Json byNumber(const Json& ids)
    {
        Json out = Json::object();
        int number = 0;
        // Numbering starts at 1 because the counter is raised before use: ["a", "b"] becomes {"1":
        // "a", "2": "b"}.
        for (const Json& id : ids)
            out[std::to_string(++number)] = id;
        return out;
    }

private Q_SLOTS:
    // Qt Test runs this once before the first case. The backend has to exist before the tokens are
    // fetched, because tokenFor dereferences it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        // The shipment approvals are the zdx client's.
        settings.consoleClient = QStringLiteral("zdx");
        m_backend = std::make_unique<Backend>(settings);
        m_tokens[QStringLiteral("buyer")] = tokenFor(demoAccountOfKind(QStringLiteral("buyer")).email);
        m_tokens[QStringLiteral("seller")] = tokenFor(demoAccountOfKind(QStringLiteral("seller")).email);
        // The role names differ from the account kinds: "super" is the demo account of kind
        // "admin", while "admin" is the one of kind "staff". Swapping the two would turn the
        // expectations of guarded() around.
        m_tokens[QStringLiteral("super")] = tokenFor(demoAccountOfKind(QStringLiteral("admin")).email);
        m_tokens[QStringLiteral("admin")] = tokenFor(demoAccountOfKind(QStringLiteral("staff")).email);
    }

    // One row per route; `superOnly` says whether a plain admin must be refused as well. A new
    // admin route belongs here, with its query string where it needs one.
    void guarded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("superOnly");
        QTest::newRow("ach list") << QByteArray("GET") << QStringLiteral("close-orders/ach") << true;
        QTest::newRow("bnpl list") << QByteArray("GET") << QStringLiteral("close-orders/bnpl") << false;
        QTest::newRow("close") << QByteArray("POST") << QStringLiteral("close-orders/action") << false;
        QTest::newRow("batch") << QByteArray("POST") << QStringLiteral("close-orders/batch") << true;
        QTest::newRow("cancel list") << QByteArray("GET") << QStringLiteral("cancel-orders?page=1&limit=10") << false;
        QTest::newRow("cancel") << QByteArray("POST") << QStringLiteral("cancel-orders/ord-5101/cancel") << false;
        QTest::newRow("shipments") << QByteArray("GET") << QStringLiteral("shipment-addresses?page=1&limit=10") << false;
        QTest::newRow("shipment action") << QByteArray("POST") << QStringLiteral("shipment-addresses/action") << false;
        QTest::newRow("certificates") << QByteArray("GET") << QStringLiteral("resale-certificates?page=1&limit=10") << true;
        QTest::newRow("certificate action") << QByteArray("POST") << QStringLiteral("resale-certificates/action") << true;
        QTest::newRow("open POs") << QByteArray("GET") << QStringLiteral("orders/open-pos") << true;
        QTest::newRow("remove tax") << QByteArray("POST") << QStringLiteral("orders/S-62001/remove-sales-tax") << true;
        QTest::newRow("exempt read") << QByteArray("GET") << QStringLiteral("sales-tax/exempt-all-users") << true;
        QTest::newRow("exempt write") << QByteArray("POST") << QStringLiteral("sales-tax/exempt-all-users") << true;
        QTest::newRow("nexus") << QByteArray("GET") << QStringLiteral("sales-tax/nexus-status") << true;
    }
    // Tries each route as nobody, as the wrong roles, with a foreign tenant and as a plain admin.
    // The super admin is only sent with the foreign tenant, so no row makes a permitted call to a
    // route for super admins.
    void guarded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, superOnly);
        // POST routes get an empty object and GET routes no body. The object names no line, amount
        // or decision.
        const Json body = method == "POST" ? Json::object() : Json();
        // Without a token the answer is 401; a valid token of the wrong role gives 403.
        QCOMPARE(call(method, path, QString(), body).status, 401);
        QCOMPARE(call(method, path, QStringLiteral("buyer"), body).status, 403);
        QCOMPARE(call(method, path, QStringLiteral("seller"), body).status, 403);
        // The tenant is checked for super admins too: the role that may call every route here is
        // still refused under another tenant's name.
        QCOMPARE(call(method, path, QStringLiteral("super"), body, "another-tenant").status, 403);
        const int plain = call(method, path, QStringLiteral("admin"), body).status;
        if (superOnly)
            QCOMPARE(plain, 403);
        else
            QVERIFY2(plain != 401 && plain != 403, QByteArray::number(plain));
    }

    // A partial payment, its repeat, a stale due amount, an overpayment, a
    // typed "12.", a payment that names no due amount, and a line paid in
    // full that then counts as closed.
    void achClosing()
    {
        const Json order = achOrder(QStringLiteral("S-ACH-24003"));
        QVERIFY(order.is_object());
        // The due amount of this one line falls in steps through the case: 2320.40, less 320.40 is
        // 2000.00, less 12 is 1988.00, less 988 is 1000.00, less 1000 is nothing. Each later
        // expectation depends on the payments before it, so the order of the calls matters.
        const Json line = order["purchase_order_lines"][0];
        const QString id = jsonString(line, "id");
        const QString due = jsonString(line, "due_amount");
        QCOMPARE(due, QStringLiteral("2320.40"));
        // An empty `expected` leaves the due amount out of the request.
        const auto close = [&](const QString& amount, const QString& expected, const QString& requestId) {
            // Amounts travel as text, which lets the case send forms such as "12." and "12.345"
            // exactly as typed.
            Json chosen{{"id", id}, {"po_line", 1}, {"buyer_paid_amt", amount}};
            if (!expected.isEmpty())
                chosen["expected_due_amount"] = expected;
            return call("POST", QStringLiteral("close-orders/action"), QStringLiteral("admin"),
                        Json{{"po_number", "S-ACH-24003"},
                             {"type", "BUYER"},
                             {"request_id", requestId},
                             {"purchase_order_line", Json::array({chosen})}});
        };
        const Reply partial = close(QStringLiteral("320.40"), due, QStringLiteral("r-1"));
        QCOMPARE(partial.status, 200);
        // The same request again: the first reply, and nothing paid twice.
        const Reply repeat = close(QStringLiteral("320.40"), due, QStringLiteral("r-1"));
        QCOMPARE(repeat.status, 200);
        QCOMPARE(repeat.body, partial.body);
        QCOMPARE(jsonString(achOrder(QStringLiteral("S-ACH-24003"))["purchase_order_lines"][0], "due_amount"),
                 QStringLiteral("2000.00"));
        // A new attempt from the old snapshot.
        const Reply stale = close(QStringLiteral("10"), due, QStringLiteral("r-2"));
        QCOMPARE(stale.status, 409);
        QVERIFY(errorOf(stale).contains(QStringLiteral("2000.00")));
        // The due amount is right this time and the payment is one cent too high, which gives 422.
        // A 409 stands for a request that no longer matches the line, a 422 for an amount that
        // cannot be taken.
        const Reply over = close(QStringLiteral("2000.01"), QStringLiteral("2000.00"), QStringLiteral("r-3"));
        QCOMPARE(over.status, 422);
        // A trailing point is accepted and counts as 12.00, as the next check shows: 2000.00 -
        // 12.00 = 1988.00.
        QCOMPARE(close(QStringLiteral("12."), QStringLiteral("2000.00"), QStringLiteral("r-4")).status, 200);
        QCOMPARE(jsonString(achOrder(QStringLiteral("S-ACH-24003"))["purchase_order_lines"][0], "due_amount"),
                 QStringLiteral("1988.00"));
        // Three amounts refused without any due amount named: zero, more than two decimals, and
        // one cent above the 1988.00 still due. None of them changes the line, or the two payments
        // that follow would not come out even.
        QCOMPARE(close(QStringLiteral("0"), QString(), QStringLiteral("r-5")).status, 422);
        QCOMPARE(close(QStringLiteral("12.345"), QString(), QStringLiteral("r-5b")).status, 422);
        QCOMPARE(close(QStringLiteral("1988.01"), QString(), QStringLiteral("r-5c")).status, 422);
        // Without a due amount to compare, the payment is checked against the line alone.
        QCOMPARE(close(QStringLiteral("988"), QString(), QStringLiteral("r-5d")).status, 200);
        QCOMPARE(close(QStringLiteral("1000"), QStringLiteral("1000.00"), QStringLiteral("r-6")).status, 200);
        // Paid in full: the line has left the list, and closing it again is refused.
        const Json after = achOrder(QStringLiteral("S-ACH-24003"));
        // The order itself must still be listed through another open line, because a const null
        // Json throws when it is indexed by a key.
        for (const Json& l : after["purchase_order_lines"])
            QVERIFY(jsonString(l, "id") != id);
        // The due amount named is correct, 0.00, yet the answer is 409 and not 422: that the line
        // is closed counts before the size of the payment.
        QCOMPARE(close(QStringLiteral("1"), QStringLiteral("0.00"), QStringLiteral("r-7")).status, 409);
    }

    void cancelByLineIds()
    {
        // `orderPath` goes into the URL unchanged, so the caller can pass an id that is already
        // percent-encoded.
        const auto cancel = [&](const QString& orderPath, const QString& type, const Json& ids, const QString& requestId) {
            return call("POST", QStringLiteral("cancel-orders/") + orderPath + QStringLiteral("/cancel"), QStringLiteral("admin"),
                        Json{{"type", type}, {"purchase_order_line_id", byNumber(ids)}, {"request_id", requestId}});
        };
        // ord-5103 has lines 71007..71010 (line numbers 1, 3, 4, 5).
        const Json list = jsonOf(call("GET", QStringLiteral("cancel-orders?page=1&limit=50&search=S-62003"), QStringLiteral("admin")));
        QCOMPARE(list["items"].size(), std::size_t(1));
        const Json lines = list["items"][0]["purchase_order_lines"];
        const Json two = Json::array({lines[0]["purchase_order_line_id"], lines[1]["purchase_order_line_id"]});
        const Reply done = cancel(QStringLiteral("ord-5103"), QStringLiteral("BUYER_ORDER_CANCEL"), two, QStringLiteral("c-1"));
        QCOMPARE(done.status, 200);
        // "po_level" stays false because two of the four lines are cancelled and the order lives
        // on with the others.
        QCOMPARE(jsonOf(done)["po_level"], Json(false));
        // The fresh request id makes this a new attempt instead of a repeat, so the lines are
        // looked at again and found cancelled.
        QCOMPARE(cancel(QStringLiteral("ord-5103"), QStringLiteral("BUYER_ORDER_CANCEL"), two, QStringLiteral("c-2")).status, 409);
        // The seller cancel needs a claimed order.
        QCOMPARE(cancel(QStringLiteral("ord-5103"), QStringLiteral("SELLER_ORDER_CANCEL"),
                        Json::array({lines[2]["purchase_order_line_id"]}), QStringLiteral("c-3"))
                     .status,
                 409);
        // An id that holds a slash is one id.
        QCOMPARE(cancel(QStringLiteral("ord%2F5103"), QStringLiteral("BUYER_ORDER_CANCEL"), two, QStringLiteral("c-4")).status, 404);
    }


    // A placed order paid in advance: a partial payment, a stale snapshot, the
    // rest paid; the buyer reads the paid line closed, and the seller never
    // sees the buyer's payments.
    void achClosingOfAPlacedOrder()
    {
        // A claimed order is needed, because the seller's view of it is read as well.
        const OrderRow order = placedOrder(true, QStringLiteral("ach_credit"));
        const Json row = listed(QStringLiteral("close-orders/ach"), "buyer_po_number", order.buyerPoNumber);
        QVERIFY(row.is_object());
        const Json line = row["purchase_order_lines"][1];
        const QString id = jsonString(line, "id");
        // Money is compared in whole cents. The product has to be rounded, not cut off: 19.99 *
        // 100 is slightly below 1999 as a double, and truncation would give 1998.
        const qint64 total = std::llround(cartLine(detailFor(QStringLiteral("buyer"), order), id)["buyer_line_total"].get<double>() * 100);
        // Cents are padded to two digits, so 205 becomes "2.05" and not "2.5".
        QCOMPARE(jsonString(line, "due_amount"), QStringLiteral("%1.%2").arg(total / 100).arg(total % 100, 2, 10, QLatin1Char('0')));
        // Takes both amounts in cents and sends them as decimal text, so the sums below stay exact
        // integers.
        const auto pay = [&](qint64 cents, qint64 expected, const QString& requestId) {
            const auto text = [](qint64 c) { return QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0')); };
            return call("POST", QStringLiteral("close-orders/action"), QStringLiteral("admin"),
                        Json{{"po_number", order.buyerPoNumber},
                             {"type", "BUYER"},
                             {"request_id", requestId},
                             {"purchase_order_line",
                              Json::array({Json{{"id", id}, {"po_line", line["po_line"]}, {"buyer_paid_amt", text(cents)},
                                                {"expected_due_amount", text(expected)}}})}});
        };
        // Pays 1.00, which leaves total - 100 cents due; the line therefore has to cost more than
        // 1.00.
        const Reply partial = pay(100, total, QStringLiteral("p-1"));
        QCOMPARE(partial.status, 200);
        QCOMPARE(pay(100, total, QStringLiteral("p-1")).body, partial.body);
        // A new request id with the old due amount: refused as stale, where the same content under
        // "p-1" was answered as a repeat.
        QCOMPARE(pay(100, total, QStringLiteral("p-2")).status, 409);
        // The expected amount is current here, so only the overpayment of 1.00 is left as the
        // reason for refusal.
        QCOMPARE(pay(total, total - 100, QStringLiteral("p-3")).status, 422);
        // A partial payment must not give the line a status; it turns CLOSED only when nothing is
        // due any more.
        QCOMPARE(jsonString(cartLine(detailFor(QStringLiteral("buyer"), order), id), "line_status"), QString());
        QCOMPARE(pay(total - 100, total - 100, QStringLiteral("p-4")).status, 200);
        const Json paidLine = cartLine(detailFor(QStringLiteral("buyer"), order), id);
        QCOMPARE(jsonString(paidLine, "line_status"), QStringLiteral("CLOSED"));
        // The paid amount is the sum of both payments, 1.00 and the rest, and so equals the amount
        // first due.
        QCOMPARE(jsonString(paidLine, "buyer_paid_amount"), jsonString(line, "due_amount"));
        QVERIFY(!cartLine(detailFor(QStringLiteral("seller"), order), id).contains("buyer_paid_amount"));
        // The order stays open with its other lines, and the paid line has left the list.
        QCOMPARE(detailFor(QStringLiteral("buyer"), order).value("is_closed_order", -1), 0);
        const Json after = listed(QStringLiteral("close-orders/ach"), "buyer_po_number", order.buyerPoNumber);
        // Indexing `after` relies on the order still being listed, which it is because placedOrder
        // gives out orders with two lines or more.
        for (const Json& l : after["purchase_order_lines"])
            QVERIFY(jsonString(l, "id") != id);
    }

    // A placed order moved onto terms: one line closed, then the rest in a batch; the
    // buyer reads the order closed, and a second batch finds nothing open.
    void termsClosingOfAPlacedOrder()
    {
        const OrderRow order = placedOrder(false, QStringLiteral("ach_credit"));
        const QString convert = QStringLiteral("orders/%1/convert-ach-to-bnpl").arg(order.buyerPoNumber);
        QCOMPARE(call("POST", convert, QStringLiteral("super"), Json{{"request_id", "t-0"}}).status, 200);
        QCOMPARE(jsonString(detailFor(QStringLiteral("buyer"), order), "payment_method"), QStringLiteral("bnpl"));
        // The second attempt has its own request id, so it is judged afresh and refused: the order
        // is already on terms.
        QCOMPARE(call("POST", convert, QStringLiteral("super"), Json{{"request_id", "t-00"}}).status, 409);
        // This list names its fields differently from the cash-in-advance one:
        // "po_buyer_po_number" for the order and "purchase_order_line", in the singular, for the
        // array of lines.
        const Json row = listed(QStringLiteral("close-orders/bnpl"), "po_buyer_po_number", order.buyerPoNumber);
        QVERIFY(row.is_object());
        QCOMPARE(row["purchase_order_line"].size(), order.lines.size());
        const QString first = jsonString(row["purchase_order_line"][0], "id");
        // No amount is sent: on terms a line is closed as a whole, without a payment to record.
        const Json closeOne{{"po_number", order.buyerPoNumber}, {"type", "BUYER"}, {"request_id", "t-1"},
                            {"purchase_order_line",
                             Json::array({Json{{"id", first}, {"po_line", row["purchase_order_line"][0]["po_line"]}}})}};
        QCOMPARE(call("POST", QStringLiteral("close-orders/action"), QStringLiteral("admin"), closeOne).status, 200);
        QCOMPARE(jsonString(cartLine(detailFor(QStringLiteral("buyer"), order), first), "line_status"), QStringLiteral("CLOSED"));
        Json again = closeOne;
        // With "t-1" kept, the first reply would come back with status 200 and the closed line
        // would not be checked.
        again["request_id"] = "t-2";
        QCOMPARE(call("POST", QStringLiteral("close-orders/action"), QStringLiteral("admin"), again).status, 409);
        const auto batch = [&](const QString& requestId) {
            return jsonOf(call("POST", QStringLiteral("close-orders/batch"), QStringLiteral("super"),
                               Json{{"po_numbers", Json::array({order.buyerPoNumber})}, {"request_id", requestId}}));
        };
        // The batch takes PO numbers and closes whatever is still open, so the line closed one by
        // one before does not stand in its way.
        QCOMPARE(batch(QStringLiteral("t-3"))["closed"], Json::array({order.buyerPoNumber}));
        const Json detail = detailFor(QStringLiteral("buyer"), order);
        QCOMPARE(detail.value("is_closed_order", -1), 1);
        QCOMPARE(jsonString(detail, "order_status"), QStringLiteral("CLOSED"));
        // A batch does not fail as a whole over one order; it reports each refused order under
        // "failed" with its reason.
        QCOMPARE(jsonString(batch(QStringLiteral("t-4"))["failed"][0], "reason"), QStringLiteral("ALREADY_CLOSED"));
        QVERIFY(listed(QStringLiteral("close-orders/bnpl"), "po_buyer_po_number", order.buyerPoNumber).is_null());
    }

    // A line of an unclaimed placed order cancelled by its id; a claimed one
    // handed back to the offers; another closed for its seller.
    void cancellationOfPlacedOrders()
    {
        // Works on the order's store id, while the list rows are found by the buyer's PO number.
        const auto cancel = [&](const OrderRow& order, const QString& type, const Json& ids, const QString& requestId) {
            return call("POST", QStringLiteral("cancel-orders/%1/cancel").arg(order.id), QStringLiteral("admin"),
                        Json{{"type", type}, {"purchase_order_line_id", byNumber(ids)}, {"request_id", requestId}});
        };
        const QString search = QStringLiteral("cancel-orders?page=1&limit=50&search=");
        const OrderRow unclaimed = placedOrder(false, QStringLiteral("mardex_pay"));
        const Json row = listed(search + unclaimed.buyerPoNumber, "buyer_po_number", unclaimed.buyerPoNumber);
        // The fallback is the opposite of the expected value, so a row without "is_claimed" fails
        // the check. The claimed order further down does the same the other way round.
        QCOMPARE(row.value("is_claimed", true), false);
        const QString lineId = jsonString(row["purchase_order_lines"][0], "purchase_order_line_id");
        const Reply done = cancel(unclaimed, QStringLiteral("BUYER_ORDER_CANCEL"), Json::array({lineId}), QStringLiteral("x-1"));
        QCOMPARE(done.status, 200);
        QCOMPARE(jsonOf(done)["po_level"], Json(false));
        const Json detail = detailFor(QStringLiteral("buyer"), unclaimed);
        QVERIFY(!jsonString(cartLine(detail, lineId), "line_cancel_date").isEmpty());
        // One line is cancelled and at least one other remains, so the order keeps the status it
        // had when it was picked.
        QCOMPARE(jsonString(detail, "order_status"), unclaimed.status);
        QCOMPARE(cancel(unclaimed, QStringLiteral("BUYER_ORDER_CANCEL"), Json::array({lineId}), QStringLiteral("x-2")).status, 409);
        // Uses the second line, which is still open; what stands in the way is that no seller has
        // claimed the order.
        QCOMPARE(cancel(unclaimed, QStringLiteral("SELLER_ORDER_CANCEL"), Json::array({jsonString(row["purchase_order_lines"][1], "purchase_order_line_id")}),
                        QStringLiteral("x-3"))
                     .status,
                 409);

        const OrderRow released = placedOrder(true, QStringLiteral("mardex_pay"));
        const Json claimedRow = listed(search + released.buyerPoNumber, "buyer_po_number", released.buyerPoNumber);
        QCOMPARE(claimedRow.value("is_claimed", false), true);
        // Naming a single line is enough to release the whole order: afterwards it is ready for
        // offers again and has lost its seller PO number.
        QCOMPARE(cancel(released, QStringLiteral("SELLER_ORDER_CANCEL"),
                        Json::array({claimedRow["purchase_order_lines"][0]["purchase_order_line_id"]}), QStringLiteral("x-4"))
                     .status,
                 200);
        const Json back = detailFor(QStringLiteral("buyer"), released);
        QCOMPARE(jsonString(back, "order_status"), kOrderReady);
        // Holds for a field that is null as well as for one left out of the reply.
        QVERIFY(back.value("seller_po_number", Json()).is_null());

        const OrderRow sellerClosed = placedOrder(true, QStringLiteral("mardex_pay"));
        Json ids = Json::array();
        const Json toClose = listed(search + sellerClosed.buyerPoNumber, "buyer_po_number", sellerClosed.buyerPoNumber);
        // A closing names its lines as a list of objects with id and line number, unlike a cancel,
        // which sends ids under running numbers. All listed lines are taken, so that the order
        // closes completely for the seller.
        for (const Json& l : toClose["purchase_order_lines"])
            ids.push_back(Json{{"id", l["purchase_order_line_id"]}, {"po_line", l["po_line"]}});
        QCOMPARE(call("POST", QStringLiteral("close-orders/action"), QStringLiteral("admin"),
                      Json{{"po_number", sellerClosed.buyerPoNumber}, {"type", "SELLER"}, {"purchase_order_line", ids}, {"request_id", "x-5"}})
                     .status,
                 200);
        QCOMPARE(detailFor(QStringLiteral("seller"), sellerClosed).value("is_closed_order", -1), 1);
        // An order its seller has closed can no longer be cancelled, so it must be gone from this
        // list too.
        QVERIFY(listed(search + sellerClosed.buyerPoNumber, "buyer_po_number", sellerClosed.buyerPoNumber).is_null());
    }

    // The PO number "PO 77/B" holds a space and a slash, sent as %20 and %2F. The reply has to
    // show it decoded, which proves that the route took the whole number as one id.
    void removeSalesTax()
    {
        const Reply removed = call("POST", QStringLiteral("orders/PO%2077%2FB/remove-sales-tax"), QStringLiteral("super"), Json::object());
        QCOMPARE(removed.status, 200);
        QVERIFY(jsonString(jsonOf(removed), "message").contains(QStringLiteral("PO 77/B")));
        // The body carries no request id, so the second call is not taken for a repeat and finds
        // no tax left to remove.
        QCOMPARE(call("POST", QStringLiteral("orders/PO%2077%2FB/remove-sales-tax"), QStringLiteral("super"), Json::object()).status, 409);
    }

    // A placed order of the order store loses its tax in the record the buyer
    // reads, keeps it lost when its totals are worked out again, and leaves the list.
    void removeSalesTaxFromAPlacedOrder()
    {
        // The filter narrows only by tenant, so the buyer is checked row by row; once a target is
        // set, later rows are passed over.
        std::optional<OrderRow> target;
        OrderListFilter filter;
        filter.tenant = demoAccountOfKind(QStringLiteral("buyer")).tenant;
        for (const OrderRow& o : m_backend->orders().list(filter))
            if (!target && !o.closed && o.status != kOrderCancelled && o.header.value("sales_tax", Json(0)).is_number() &&
                o.header["sales_tax"].get<double>() > 0 && o.buyerId == m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email)->id)
                target = o;
        QVERIFY2(target, "the buyer has a placed order with sales tax");
        const QString po = target->buyerPoNumber;
        // Hides the member function of the same name inside this case and only answers whether the
        // order is among the open POs. It asks the backend on each call, so it can be used before
        // and after the removal.
        auto listed = [&] {
            for (const Json& row : jsonOf(call("GET", QStringLiteral("orders/open-pos"), QStringLiteral("super"))))
                if (jsonString(row, "buyer_po_number") == po)
                    return true;
            return false;
        };
        QVERIFY(listed());
        const Json once{{"request_id", "tax-1"}};
        // Encoded because a PO number may hold a slash or a space, which would otherwise break up
        // the path.
        const QString path = QStringLiteral("orders/%1/remove-sales-tax").arg(QString::fromLatin1(QUrl::toPercentEncoding(po)));
        const Reply removed = call("POST", path, QStringLiteral("super"), once);
        QCOMPARE(removed.status, 200);
        // The same request again answers as the first; a new one finds no tax.
        QCOMPARE(call("POST", path, QStringLiteral("super"), once).body, removed.body);
        QCOMPARE(call("POST", path, QStringLiteral("super"), Json{{"request_id", "tax-2"}}).status, 409);
        QVERIFY(!listed());
        FunctionCall read{"GET", QStringLiteral("buyer/orders/%1").arg(target->id), m_tokens.value(QStringLiteral("buyer")), Json()};
        const Json detail = jsonOf(callFunction(*m_backend, read));
        // A reply without the field gives -1 and fails, so a missing tax is not mistaken for a tax
        // of zero.
        QCOMPARE(detail.value("sales_tax", Json(-1)).get<double>(), 0.0);
        // Reads the stored row directly, apart from the reply built for the buyer, to show that
        // the zero was saved and not merely displayed.
        OrderRow stored = *m_backend->orders().byId(target->id);
        QCOMPARE(stored.header["sales_tax"].get<double>(), 0.0);
    }

    void exemptAllIsAudited()
    {
        QCOMPARE(call("POST", QStringLiteral("sales-tax/exempt-all-users"), QStringLiteral("admin"),
                      Json{{"sales_tax_exempt_all_users", true}})
                     .status,
                 403);
        // Only a real boolean is accepted; the text "yes" is refused instead of being read as
        // true.
        QCOMPARE(call("POST", QStringLiteral("sales-tax/exempt-all-users"), QStringLiteral("super"),
                      Json{{"sales_tax_exempt_all_users", "yes"}})
                     .status,
                 422);
        const Reply on = call("POST", QStringLiteral("sales-tax/exempt-all-users"), QStringLiteral("super"),
                              Json{{"sales_tax_exempt_all_users", true}});
        QCOMPARE(on.status, 200);
        QCOMPARE(jsonOf(call("GET", QStringLiteral("sales-tax/exempt-all-users"), QStringLiteral("super")))["sales_tax_exempt_all_users"],
                 Json(true));
        const Json audit = jsonOf(call("GET", QStringLiteral("order-actions/audit"), QStringLiteral("super")))["audit"];
        // Exactly one entry: the two refused calls above leave no trace, and neither do the
        // closings and cancellations of the earlier cases. Another successful switch in this
        // shared backend would change the count.
        QCOMPARE(audit.size(), std::size_t(1));
        QCOMPARE(audit[0]["from"], Json(false));
        QCOMPARE(audit[0]["to"], Json(true));
        // The entry must name who made the change; the fallback of 0 makes an entry without a user
        // fail.
        QVERIFY(audit[0].value("user_id", 0) > 0);
    }


    // Locations a buyer adds wait in the console's list; the decision is what
    // the buyer then reads in its own settings, and it is made once.
    void buyerLocationsDecidedInTheBuyersList()
    {
        // Adds a location as the buyer and returns its new id. Only nickname and address are set
        // here; the other fields come from the sample request.
        const auto add = [&](const QString& nickname) {
            FunctionCall save{"POST", QStringLiteral("buyer/settings/shipments"), m_tokens.value(QStringLiteral("buyer")),
                              ferrolyn::test::sampleRequest(QStringLiteral("buyer shipping location"),
                                            Json{{"address_nickname", nickname},
                                                 {"delivery_address", Json{{"line1", "9 Rail Spur"}, {"line2", nullptr}, {"city", "Gary"},
                                                                           {"state_id", stateIdForCode("IN")}, {"zip", "46402"}}}})};
            return jsonString(jsonOf(callFunction(*m_backend, save)), "id");
        };
        const QString yard = add(QStringLiteral("Spur yard"));
        const QString dock = add(QStringLiteral("Spur dock"));
        QVERIFY(!yard.isEmpty() && !dock.isEmpty());
        // Reads the status the way the buyer sees it. The marker text makes a location that is not
        // there fail with a clear message instead of an empty one.
        const auto statusInSettings = [&](const QString& id) {
            FunctionCall read{"GET", QStringLiteral("buyer/settings"), m_tokens.value(QStringLiteral("buyer")), Json()};
            const Json settings = jsonOf(callFunction(*m_backend, read));
            for (const Json& l : settings["shipments"])
                if (jsonString(l, "id") == id)
                    return jsonString(l, "approval_status");
            return QStringLiteral("<missing>");
        };
        // The list is paged, so a large limit is asked for to have the new location on the first
        // page.
        const Json pending = listed(QStringLiteral("shipment-addresses?page=1&limit=500"), "id", yard);
        QCOMPARE(jsonString(pending, "location_nickname"), QStringLiteral("Spur yard"));
        QCOMPARE(jsonString(pending, "buyer_email"), demoAccountOfKind(QStringLiteral("buyer")).email);
        const auto decide = [&](const QString& id, bool approve, const QString& requestId) {
            return call("POST", QStringLiteral("shipment-addresses/action"), QStringLiteral("admin"),
                        Json{{"delivery_address_ids", Json::array({id})}, {"is_approved", approve}, {"request_id", requestId}});
        };
        QCOMPARE(decide(yard, true, QStringLiteral("b-1")).status, 200);
        QCOMPARE(decide(dock, false, QStringLiteral("b-2")).status, 200);
        QCOMPARE(statusInSettings(yard), QStringLiteral("APPROVED"));
        QCOMPARE(statusInSettings(dock), QStringLiteral("REJECTED"));
        // The opposite decision under a new request id is refused, and the next check shows that
        // the approval was not touched.
        QCOMPARE(decide(yard, false, QStringLiteral("b-3")).status, 409);
        QCOMPARE(statusInSettings(yard), QStringLiteral("APPROVED"));
        QVERIFY(listed(QStringLiteral("shipment-addresses?page=1&limit=500"), "id", yard).is_null());
    }

    // Works on two seeded locations in one request. The repeat of "s-1" succeeds as a stored
    // reply, while "s-2" is a new decision on locations already decided.
    void shipmentDecidedOnce()
    {
        const auto decide = [&](const QString& requestId) {
            return call("POST", QStringLiteral("shipment-addresses/action"), QStringLiteral("admin"),
                        Json{{"delivery_address_ids", Json::array({"4401", "4402"})}, {"is_approved", true}, {"request_id", requestId}});
        };
        QCOMPARE(decide(QStringLiteral("s-1")).status, 200);
        QCOMPARE(decide(QStringLiteral("s-1")).status, 200);
        QCOMPARE(decide(QStringLiteral("s-2")).status, 409);
        const Json left = jsonOf(call("GET", QStringLiteral("shipment-addresses?page=1&limit=50"), QStringLiteral("admin")));
        // Two of 14 waiting locations were decided, which leaves 12. The count covers all buyers'
        // locations, so a case that leaves one pending must not run before this one; the next
        // function does leave some and therefore comes after it.
        QCOMPARE(left["meta"].value("total", 0), 12);
    }

    // An approved location that the buyer edits keeps its approval unless its
    // address changed; a changed address is back in the console's list.
    void editedLocationKeepsOrRedoesApproval_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nickname only") << QStringLiteral("Renamed yard") << QStringLiteral("9 Rail Spur") << QStringLiteral("46402")
                                       << QStringLiteral("APPROVED");
        QTest::newRow("street") << QStringLiteral("Spur yard") << QStringLiteral("11 Rail Spur") << QStringLiteral("46402")
                                << QStringLiteral("PENDING");
        QTest::newRow("zip") << QStringLiteral("Spur yard") << QStringLiteral("9 Rail Spur") << QStringLiteral("46403")
                             << QStringLiteral("PENDING");
    }
    // Runs once per row and creates a location of its own each time, so no row starts from a
    // location another one has edited.
    void editedLocationKeepsOrRedoesApproval()
    {
        QFETCH(QString, nickname);
        QFETCH(QString, line1);
        QFETCH(QString, zip);
        QFETCH(QString, expected);
        const QString buyer = m_tokens.value(QStringLiteral("buyer"));
        // Serves for both adding and editing: an "id" in `extra` makes the request an edit of that
        // location, an empty object adds a new one.
        const auto save = [&](const Json& extra, const QString& street, const QString& code, const QString& name) {
            Json body = ferrolyn::test::sampleRequest(QStringLiteral("buyer shipping location"),
                                      Json{{"address_nickname", name},
                                           {"delivery_address", Json{{"line1", street}, {"line2", nullptr}, {"city", "Gary"},
                                                                     {"state_id", stateIdForCode("IN")}, {"zip", code}}}});
            // Merged last, so that its keys win over those of the sample request.
            body.update(extra);
            FunctionCall call{"POST", QStringLiteral("buyer/settings/shipments"), buyer, body};
            return callFunction(*m_backend, call);
        };
        const QString id = jsonString(jsonOf(save(Json::object(), QStringLiteral("9 Rail Spur"), QStringLiteral("46402"),
                                                  QStringLiteral("Spur yard"))),
                                      "id");
        QVERIFY(!id.isEmpty());
        // The location id is part of the request id. With one fixed id, the second row would get
        // the first row's reply back and its own location would stay unapproved.
        QCOMPARE(call("POST", QStringLiteral("shipment-addresses/action"), QStringLiteral("admin"),
                      Json{{"delivery_address_ids", Json::array({id})}, {"is_approved", true}, {"request_id", QStringLiteral("e-") + id}})
                     .status,
                 200);
        QCOMPARE(save(Json{{"id", id}}, line1, zip, nickname).status, 200);
        FunctionCall read{"GET", QStringLiteral("buyer/settings"), buyer, Json()};
        QString status = QStringLiteral("<missing>");
        const Json settings = jsonOf(callFunction(*m_backend, read));
        for (const Json& l : settings["shipments"])
            if (jsonString(l, "id") == id)
                status = jsonString(l, "approval_status");
        QCOMPARE(status, expected);
        // Ties the console's list to the status: an approved location must be absent from it, and
        // one that went back to PENDING must be there.
        QCOMPARE(listed(QStringLiteral("shipment-addresses?page=1&limit=500"), "id", id).is_null(), expected == QLatin1String("APPROVED"));
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so its moc output has
// to be included after it, below.
FERROLYN_TEST_GUILESS_MAIN(TstAdminOrderActionsRoutes)
#include "tst_admin_order_actions_routes.moc"
