// The e-mail tools of the local backend: template saves with a version and
// a server-assigned event key, test and generated e-mails in the outbox
// (order lines checked against their order), and broadcasts that become
// in-app notifications once.

#include "seed/seed_data.h"
#include "server/admin_guard.h"
#include "dev_backend/function_call.h"
#include "server/backend.h"
#include "server/order_store.h"

#include <QTemporaryDir>
#include <set>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

// Exercises the admin e-mail and notification routes in process: the slots build JSON bodies, send
// them through call() to one Backend shared by the whole class, and check the reply, the outbox or
// the store behind it. Qt Test runs the slots in declaration order and nothing is reset between
// them, so the slot that counts the seeded templates has to stay ahead of the one that adds more.
class TstAdminEmailRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first: the backend is gone before the temporary
    // directory with its data is removed.
    std::unique_ptr<Backend> m_backend;
    QString m_super;

    // Runs a request under admin/ with the token initTestCase put in m_super, so the tests here
    // act as the super admin and leave access rules aside. The path may carry percent escapes,
    // which is why the fully encoded form is asked for.
    Reply call(const QByteArray& method, const QString& path, const Json& body = Json())
    {
        FunctionCall c{method, QStringLiteral("admin/") + path, m_super, body};
        c.pathFormat = QUrl::FullyEncoded;
        return callFunction(*m_backend, c);
    }
    // Parses with exceptions off: a reply that is not JSON becomes a discarded value instead of
    // throwing out of the slot.
    Json json(const Reply& reply) { return Json::parse(reply.body.toStdString(), nullptr, false); }
    // Joins the fields an error text may sit in, so a test can search one string whichever of them
    // the route filled. A body with error "x" and message "y" gives "x|y".
    QString errorOf(const Reply& reply)
    {
        const Json body = json(reply);
        return fromStd(body.value("error", std::string()) + "|" + body.value("message", std::string())
                       + body.value("error_description", std::string()));
    }

    std::optional<OrderRow> someOrder()
    {
        for (const OrderRow& order : m_backend->orders().list({}, true))
            if (order.lines.size() >= 2 && order.sellerUserId != 0)
                return order;
        return std::nullopt;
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
        // The session is issued straight from the stored user, without a password sign-in. The
        // lookup is checked first because the next step dereferences it.
        const auto user = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("admin")).email);
        QVERIFY(user);
        m_super = fromStd(m_backend->sessions().issue(*user).value("access_token", std::string()));
    }

    // Holds only on the fresh seed: exactly ten templates, each still at version 1. One of them
    // has an empty display name, at least one is larger than 300,000 bytes and at least one
    // contains a loop tag; the last two need not be the same template.
    void seededTemplates()
    {
        const Json list = json(call("GET", QStringLiteral("email-templates")));
        QCOMPARE(list.size(), size_t(10));
        int unnamed = 0;
        bool large = false;
        bool loops = false;
        for (const Json& t : list) {
            unnamed += t["display_event"] == "" ? 1 : 0;
            large = large || t["html_template"].get<std::string>().size() > 300000;
            loops = loops || t["html_template"].get<std::string>().find("{% for") != std::string::npos;
            QCOMPARE(t["version"], Json(1));
        }
        QCOMPARE(unnamed, 1);
        QVERIFY(large && loops);
    }

    // A new template gets an id and an event key of its own; a save over a
    // newer version is refused and leaves the stored one alone.
    void saveAssignsKeysAndChecksVersion()
    {
        // A null id asks for a new template, a real id saves over that one. The event is sent as
        // null each time, so the key in the reply can only come from the server, which derives it
        // from the display name.
        auto save = [&](const Json& id, const Json& version, const char* html) {
            return call("POST", QStringLiteral("email-templates"),
                        Json{{"id", id}, {"event", nullptr}, {"display_event", "Welcome Email"}, {"html_template", html},
                             {"subject", "S"}, {"version", version}});
        };
        const Reply first = save(nullptr, 0, "<p>a</p>");
        QCOMPARE(first.status, 200);
        const Json created = json(first);
        QCOMPARE(created["event"], Json("WELCOME_EMAIL_2")); // the seed holds WELCOME_EMAIL
        QCOMPARE(created["version"], Json(1));
        const Json second = json(save(nullptr, 0, "<p>b</p>"));
        // The same display name once more: WELCOME_EMAIL and WELCOME_EMAIL_2 are taken by now, so
        // the suffix moves on to 3.
        QCOMPARE(second["event"], Json("WELCOME_EMAIL_3"));
        QVERIFY(second["id"] != created["id"]);

        QCOMPARE(save(created["id"], 1, "<p>mine</p>").status, 200);
        // Sends version 1 again although the save just before it raised the stored version to 2.
        // The version in the body is the one the editor started from, and a mismatch is a
        // conflict, not an overwrite.
        const Reply stale = save(created["id"], 1, "<p>theirs</p>");
        QCOMPARE(stale.status, 409);
        QVERIFY(errorOf(stale).contains(QLatin1String("changed by someone else")));
        for (const Json& t : json(call("GET", QStringLiteral("email-templates"))))
            if (t["id"] == created["id"]) {
                QCOMPARE(t["html_template"], Json("<p>mine</p>"));
                // One accepted save after creation makes 2; the refused one must not raise it to
                // 3.
                QCOMPARE(t["version"], Json(2));
            }
        // An id that does not exist is answered with 404 and does not fall back to creating a
        // template.
        QCOMPARE(save(Json(99999), 1, "<p>x</p>").status, 404);
    }

    void testSendReachesOutbox()
    {
        const Reply sent = call("POST", QStringLiteral("email-templates/test"),
                                Json{{"event", "E"}, {"subject", "Hi"}, {"html", "<p>x</p>"}, {"email_ids", {"a@x.test", "b@x.test"}}});
        QCOMPARE(sent.status, 200);
        QVERIFY(json(sent)["message"].get<std::string>().find("outbox") != std::string::npos);
        // The outbox lists its newest entry last, so back() right after a send is the mail just
        // sent.
        const Json outbox = json(call("GET", QStringLiteral("email-outbox")));
        QCOMPARE(outbox.back()["to"], Json({"a@x.test", "b@x.test"}));
        QCOMPARE(outbox.back()["subject"], Json("Hi"));
        QCOMPARE(call("POST", QStringLiteral("email-templates/test"),
                      Json{{"event", "E"}, {"html", "x"}, {"email_ids", {"not an address"}}})
                     .status,
                 422);
        // Json::array() is spelled out because empty braces would give null in this library, and
        // the case meant here is a list with nobody in it.
        QCOMPARE(call("POST", QStringLiteral("email-templates/test"), Json{{"event", "E"}, {"html", "x"}, {"email_ids", Json::array()}})
                     .status,
                 422);
    }

    // Generated e-mails: lines must belong to the named order.
    void generateChecksLinesOfTheOrder()
    {
        const std::optional<OrderRow> order = someOrder();
        QVERIFY(order);
        const Json lines = json(call("GET", QStringLiteral("email-generate-po-details/") + QUrl::toPercentEncoding(order->buyerPoNumber)));
        QCOMPARE(lines.size(), order->lines.size());
        // Two line ids of the order itself, in the order the details call lists them; the outbox
        // entry is compared with this same array further down.
        const Json mine = Json::array({lines[0]["purchase_order_line_id"], lines[1]["purchase_order_line_id"]});
        const Reply ok = call("POST", QStringLiteral("email-generate"),
                              Json{{"event", "WIDGET_SERVICE_BUYER_INVOICE_VIA_AD"}, {"po_number", order->buyerPoNumber},
                                   {"po_lines", mine}, {"to_email", "a@x.test,b@x.test"}});
        QCOMPARE(ok.status, 200);
        QCOMPARE(json(call("GET", QStringLiteral("email-outbox"))).back()["po_lines"], mine);

        // The loop has no break, so this ends as the last order with lines that is not the one
        // above. Its line ids are real, which makes the refusal below about ownership and not
        // about an unknown id.
        std::optional<OrderRow> other;
        for (const OrderRow& o : m_backend->orders().list({}, true))
            if (o.id != order->id && !o.lines.empty())
                other = o;
        QVERIFY(other);
        const Json foreign = json(call("GET", QStringLiteral("email-generate-po-details/") + QUrl::toPercentEncoding(other->buyerPoNumber)));
        const Reply refused = call("POST", QStringLiteral("email-generate"),
                                   Json{{"event", "WIDGET_SERVICE_BUYER_INVOICE_VIA_AD"}, {"po_number", order->buyerPoNumber},
                                        {"po_lines", Json::array({foreign[0]["purchase_order_line_id"]})}, {"to_email", "a@x.test"}});
        QCOMPARE(refused.status, 422);
        // A statement names a company instead of a PO number and lines. With company_id it is
        // accepted, and without it the same event gets 422.
        QCOMPARE(call("POST", QStringLiteral("email-generate"),
                      Json{{"event", "ACCOUNT_STATEMENT"}, {"company_id", "3"}, {"to_email", "c@x.test"}})
                     .status,
                 200);
        QCOMPARE(call("POST", QStringLiteral("email-generate"), Json{{"event", "ACCOUNT_STATEMENT"}, {"to_email", "c@x.test"}}).status, 422);
    }

    // The orders of the invoicing list are orders the e-mail tools know, by
    // the same PO numbers and line ids the invoicing console shows.
    void ordersOfTheInvoicingListCanBeEmailed()
    {
        const Json page = json(call("GET", QStringLiteral("orders?page=1&limit=100")));
        QVERIFY(page["items"].size() > 1);
        const Json& listed = page["items"][0];
        const QString po = fromStd(listed.value("buyer_po_number", std::string()));
        QVERIFY(listed["purchase_order_lines"].size() >= 2);

        const Reply details = call("GET", QStringLiteral("email-generate-po-details/") + QUrl::toPercentEncoding(po));
        QCOMPARE(details.status, 200);
        // The two routes name the same value differently: the e-mail details call it
        // purchase_order_line_id, the invoicing list calls it id. The set lets each listed line be
        // looked up whatever order the lines come in.
        std::set<std::string> ids;
        for (const Json& line : json(details))
            ids.insert(line.value("purchase_order_line_id", std::string()));
        for (const Json& line : listed["purchase_order_lines"])
            QVERIFY2(ids.count(line.value("id", std::string())) == 1, line.dump().c_str());

        const Json chosen = Json::array({listed["purchase_order_lines"][0]["id"], listed["purchase_order_lines"][1]["id"]});
        for (const char* event : {"WIDGET_SERVICE_SELLER_PO", "WIDGET_SERVICE_BUYER_PO", "WIDGET_SERVICE_BUYER_INVOICE_VIA_AD"}) {
            const Reply sent = call("POST", QStringLiteral("email-generate"),
                                    Json{{"event", event}, {"po_number", toStd(po)}, {"po_lines", chosen}, {"to_email", "a@x.test"}});
            QCOMPARE(sent.status, 200);
            const Json last = json(call("GET", QStringLiteral("email-outbox"))).back();
            QCOMPARE(last["event"], Json(event));
            QCOMPARE(fromStd(last.value("po_number", std::string())), po);
            QCOMPARE(last["po_lines"], chosen);
        }
        // A line the order does not have, and a PO number neither list holds, are still refused.
        QCOMPARE(call("POST", QStringLiteral("email-generate"),
                      Json{{"event", "WIDGET_SERVICE_BUYER_PO"}, {"po_number", toStd(po)},
                           {"po_lines", Json::array({"pol-999"})}, {"to_email", "a@x.test"}})
                     .status,
                 422);
        // An unknown PO number is 404 on both routes, while a wrong line on a known order, as just
        // above, is 422.
        QCOMPARE(call("GET", QStringLiteral("email-generate-po-details/PO-000000")).status, 404);
        QCOMPARE(call("POST", QStringLiteral("email-generate"),
                      Json{{"event", "WIDGET_SERVICE_BUYER_PO"}, {"po_number", "PO-000000"}, {"to_email", "a@x.test"}})
                     .status,
                 404);
    }

    // Requests that must be refused, kept as raw JSON text and parsed in broadcasts(). A blank
    // message is a 400; the other rows are readable requests that cannot be carried out and give
    // 422. The last row fails only for want of a PO number: broadcastToUsersOnce sends the same
    // event with one and gets 200.
    void broadcasts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("recipients");
        QTest::newRow("users without ids") << QByteArray(R"({"message":"Hi","send_to":"USERS","send_to_users":[]})") << 422 << 0;
        QTest::newRow("blank message") << QByteArray(R"({"message":"  ","send_to":"ALL"})") << 400 << 0;
        QTest::newRow("inactive event") << QByteArray(R"({"notification_event":"LEGACY_PROMO"})") << 422 << 0;
        QTest::newRow("event without audience") << QByteArray(R"({"notification_event":"NO_AUDIENCE_EVENT"})") << 422 << 0;
        QTest::newRow("order event without order") << QByteArray(R"({"notification_event":"BUYER_ORDER_DELAYED"})") << 422 << 0;
    }
    void broadcasts()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const Reply r = call("POST", QStringLiteral("notifications/broadcast"), Json::parse(body.toStdString()));
        QCOMPARE(r.status, status);
    }

    // Two chosen users each get one notification; the same request again is refused.
    void broadcastToUsersOnce()
    {
        const auto buyer = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email);
        const auto seller = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("seller")).email);
        // Counted beforehand so the checks rest on the difference and not on how many
        // notifications the buyer already has.
        const size_t before = m_backend->store().rows(QStringLiteral("notifications"), buyer->id).size();
        // The buyer's id is listed twice on purpose. Three ids must come to two recipients and a
        // single new row for the buyer.
        const Json body{{"message", "Maintenance at 11"}, {"send_to", "USERS"}, {"priority", "HIGH"}, {"action", "CLOSE"},
                        {"send_to_users", {buyer->id, seller->id, buyer->id}}, {"request_id", "r-1"}};
        const Reply r = call("POST", QStringLiteral("notifications/broadcast"), body);
        QCOMPARE(r.status, 200);
        QCOMPARE(json(r)["recipients"], Json(2));
        const std::vector<Json> rows = m_backend->store().rows(QStringLiteral("notifications"), buyer->id);
        QCOMPARE(rows.size(), before + 1);
        bool found = false;
        for (const Json& row : rows)
            found = found || row.value("body", std::string()) == "Maintenance at 11";
        QVERIFY(found);
        // The identical body with the same request_id is a conflict, and the row count checked
        // after it shows that the repeat delivered nothing.
        const Reply again = call("POST", QStringLiteral("notifications/broadcast"), body);
        QCOMPARE(again.status, 409);
        QCOMPARE(m_backend->store().rows(QStringLiteral("notifications"), buyer->id).size(), before + 1);

        const std::optional<OrderRow> order = someOrder();
        // No message and no audience are given here: the event supplies them and the PO number
        // picks the order, which leads to exactly one recipient.
        const Reply templated = call("POST", QStringLiteral("notifications/broadcast"),
                                     Json{{"notification_event", "BUYER_ORDER_DELAYED"}, {"po_number", order->buyerPoNumber}});
        QCOMPARE(templated.status, 200);
        QCOMPARE(json(templated)["recipients"], Json(1));
        const Json events = json(call("GET", QStringLiteral("notifications/events")));
        QVERIFY(events.size() >= 7);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminEmailRoutes)
#include "tst_admin_email_routes.moc"
