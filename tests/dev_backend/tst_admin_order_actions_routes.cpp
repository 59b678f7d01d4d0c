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
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

class TstAdminOrderActionsRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Backend> m_backend;
    QMap<QString, QString> m_tokens;

    QString tokenFor(const QString& email) { return demoAccessToken(*m_backend, email); }

    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& who, const Json& body = Json(),
               const QByteArray& tenant = {})
    {
        FunctionCall c{method, QStringLiteral("admin/") + pathAndQuery, who.isEmpty() ? QString() : m_tokens.value(who), body};
        c.headers.append({QByteArray("host"), QByteArray("127.0.0.1:1")});
        if (!tenant.isEmpty())
            c.headers.append({"x-tenant-id", tenant});
        return callFunction(*m_backend, c);
    }
    static Json jsonOf(const Reply& reply) { return tryParseJson(reply.body).value_or(Json()); }
    static QString errorOf(const Reply& reply) { return jsonString(jsonOf(reply), "error"); }

    Json achOrder(const QString& po)
    {
        for (const Json& o : jsonOf(call("GET", QStringLiteral("close-orders/ach"), QStringLiteral("admin"))))
            if (jsonString(o, "buyer_po_number") == po)
                return o;
        return Json();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        m_backend = std::make_unique<Backend>(settings);
        m_tokens[QStringLiteral("buyer")] = tokenFor(demoAccountOfKind(QStringLiteral("buyer")).email);
        m_tokens[QStringLiteral("seller")] = tokenFor(demoAccountOfKind(QStringLiteral("seller")).email);
        m_tokens[QStringLiteral("super")] = tokenFor(demoAccountOfKind(QStringLiteral("admin")).email);
        m_tokens[QStringLiteral("admin")] = tokenFor(demoAccountOfKind(QStringLiteral("staff")).email);
    }

    void guarded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("superOnly");
        QTest::newRow("ach list") << QByteArray("GET") << QStringLiteral("close-orders/ach") << false;
        QTest::newRow("bnpl list") << QByteArray("GET") << QStringLiteral("close-orders/bnpl") << false;
        QTest::newRow("close") << QByteArray("POST") << QStringLiteral("close-orders/action") << false;
        QTest::newRow("batch") << QByteArray("POST") << QStringLiteral("close-orders/batch") << false;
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
    void guarded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, superOnly);
        const Json body = method == "POST" ? Json::object() : Json();
        QCOMPARE(call(method, path, QString(), body).status, 401);
        QCOMPARE(call(method, path, QStringLiteral("buyer"), body).status, 403);
        QCOMPARE(call(method, path, QStringLiteral("seller"), body).status, 403);
        QCOMPARE(call(method, path, QStringLiteral("super"), body, "another-tenant").status, 403);
        const int plain = call(method, path, QStringLiteral("admin"), body).status;
        if (superOnly)
            QCOMPARE(plain, 403);
        else
            QVERIFY2(plain != 401 && plain != 403, QByteArray::number(plain));
    }

    // A partial payment, its repeat, a stale due amount, an overpayment, a
    // typed "12.", and a line paid in full that then counts as closed.
    void achClosing()
    {
        const Json order = achOrder(QStringLiteral("S-ACH-24003"));
        QVERIFY(order.is_object());
        const Json line = order["purchase_order_lines"][0];
        const QString id = jsonString(line, "id");
        const QString due = jsonString(line, "due_amount");
        QCOMPARE(due, QStringLiteral("2320.40"));
        const auto close = [&](const QString& amount, const QString& expected, const QString& requestId) {
            return call("POST", QStringLiteral("close-orders/action"), QStringLiteral("admin"),
                        Json{{"po_number", "S-ACH-24003"},
                             {"type", "BUYER"},
                             {"request_id", requestId},
                             {"purchase_order_line",
                              Json::array({Json{{"id", id}, {"po_line", 1}, {"buyer_paid_amt", amount}, {"expected_due_amount", expected}}})}});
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
        const Reply over = close(QStringLiteral("2000.01"), QStringLiteral("2000.00"), QStringLiteral("r-3"));
        QCOMPARE(over.status, 422);
        QCOMPARE(close(QStringLiteral("12."), QStringLiteral("2000.00"), QStringLiteral("r-4")).status, 422);
        QCOMPARE(close(QStringLiteral("0"), QStringLiteral("2000.00"), QStringLiteral("r-5")).status, 422);
        QCOMPARE(close(QStringLiteral("2000"), QStringLiteral("2000.00"), QStringLiteral("r-6")).status, 200);
        // Paid in full: the line has left the list, and closing it again is refused.
        const Json after = achOrder(QStringLiteral("S-ACH-24003"));
        for (const Json& l : after["purchase_order_lines"])
            QVERIFY(jsonString(l, "id") != id);
        QCOMPARE(close(QStringLiteral("1"), QStringLiteral("0.00"), QStringLiteral("r-7")).status, 409);
    }

    void cancelByLineIds()
    {
        const auto cancel = [&](const QString& orderPath, const QString& type, const Json& ids, const QString& requestId) {
            return call("POST", QStringLiteral("cancel-orders/") + orderPath + QStringLiteral("/cancel"), QStringLiteral("admin"),
                        Json{{"type", type}, {"purchase_order_line_ids", ids}, {"request_id", requestId}});
        };
        // ord-5103 has lines 71007..71010 (line numbers 1, 3, 4, 5).
        const Json list = jsonOf(call("GET", QStringLiteral("cancel-orders?page=1&limit=50&search=S-62003"), QStringLiteral("admin")));
        QCOMPARE(list["items"].size(), std::size_t(1));
        const Json lines = list["items"][0]["purchase_order_lines"];
        const Json two = Json::array({lines[0]["purchase_order_line_id"], lines[1]["purchase_order_line_id"]});
        const Reply done = cancel(QStringLiteral("ord-5103"), QStringLiteral("BUYER_ORDER_CANCEL"), two, QStringLiteral("c-1"));
        QCOMPARE(done.status, 200);
        QCOMPARE(jsonOf(done)["po_level"], Json(false));
        QCOMPARE(cancel(QStringLiteral("ord-5103"), QStringLiteral("BUYER_ORDER_CANCEL"), two, QStringLiteral("c-2")).status, 409);
        // The seller cancel needs a claimed order.
        QCOMPARE(cancel(QStringLiteral("ord-5103"), QStringLiteral("SELLER_ORDER_CANCEL"),
                        Json::array({lines[2]["purchase_order_line_id"]}), QStringLiteral("c-3"))
                     .status,
                 409);
        // An id that holds a slash is one id.
        QCOMPARE(cancel(QStringLiteral("ord%2F5103"), QStringLiteral("BUYER_ORDER_CANCEL"), two, QStringLiteral("c-4")).status, 404);
    }

    void removeSalesTax()
    {
        const Reply removed = call("POST", QStringLiteral("orders/PO%2077%2FB/remove-sales-tax"), QStringLiteral("super"), Json::object());
        QCOMPARE(removed.status, 200);
        QVERIFY(jsonString(jsonOf(removed), "message").contains(QStringLiteral("PO 77/B")));
        QCOMPARE(call("POST", QStringLiteral("orders/PO%2077%2FB/remove-sales-tax"), QStringLiteral("super"), Json::object()).status, 409);
    }

    // A placed order of the order store loses its tax in the record the buyer
    // reads, keeps it lost when its totals are worked out again, and leaves the list.
    void removeSalesTaxFromAPlacedOrder()
    {
        std::optional<OrderRow> target;
        OrderListFilter filter;
        filter.tenant = demoAccountOfKind(QStringLiteral("buyer")).tenant;
        for (const OrderRow& o : m_backend->orders().list(filter))
            if (!target && !o.closed && o.status != kOrderCancelled && o.header.value("sales_tax", Json(0)).is_number() &&
                o.header["sales_tax"].get<double>() > 0 && o.buyerId == m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email)->id)
                target = o;
        QVERIFY2(target, "the buyer has a placed order with sales tax");
        const QString po = target->buyerPoNumber;
        auto listed = [&] {
            for (const Json& row : jsonOf(call("GET", QStringLiteral("orders/open-pos"), QStringLiteral("super"))))
                if (jsonString(row, "buyer_po_number") == po)
                    return true;
            return false;
        };
        QVERIFY(listed());
        const Json once{{"request_id", "tax-1"}};
        const QString path = QStringLiteral("orders/%1/remove-sales-tax").arg(QString::fromLatin1(QUrl::toPercentEncoding(po)));
        const Reply removed = call("POST", path, QStringLiteral("super"), once);
        QCOMPARE(removed.status, 200);
        // The same request again answers as the first; a new one finds no tax.
        QCOMPARE(call("POST", path, QStringLiteral("super"), once).body, removed.body);
        QCOMPARE(call("POST", path, QStringLiteral("super"), Json{{"request_id", "tax-2"}}).status, 409);
        QVERIFY(!listed());
        FunctionCall read{"GET", QStringLiteral("buyer/orders/%1").arg(target->id), m_tokens.value(QStringLiteral("buyer")), Json()};
        const Json detail = jsonOf(callFunction(*m_backend, read));
        QCOMPARE(detail.value("sales_tax", Json(-1)).get<double>(), 0.0);
        OrderRow stored = *m_backend->orders().byId(target->id);
        QCOMPARE(stored.header["sales_tax"].get<double>(), 0.0);
    }

    void exemptAllIsAudited()
    {
        QCOMPARE(call("POST", QStringLiteral("sales-tax/exempt-all-users"), QStringLiteral("admin"),
                      Json{{"sales_tax_exempt_all_users", true}})
                     .status,
                 403);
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
        QCOMPARE(audit.size(), std::size_t(1));
        QCOMPARE(audit[0]["from"], Json(false));
        QCOMPARE(audit[0]["to"], Json(true));
        QVERIFY(audit[0].value("user_id", 0) > 0);
    }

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
        QCOMPARE(left["meta"].value("total", 0), 12);
    }
};

QTEST_GUILESS_MAIN(TstAdminOrderActionsRoutes)
#include "tst_admin_order_actions_routes.moc"
