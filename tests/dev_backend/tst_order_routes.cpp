// Placed orders in the local backend: checkout makes a real order and tells
// the buyer live; lists and details per side; every call limited to the
// caller's own orders; disputes move through their states; addresses are
// checked against the ZIP's state; fees are bounded; document links are
// signed and expire; product tags merge.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "core/supabase/supabase_realtime.h"
#include "features/bom_pdf_extractor/services/pdf_document.h"
#include "seed/seed_data.h"
#include "server/order_rows.h"

#include "support/demo_sign_ins.h"
#include "support/reply_fields.h"

#include <QSignalSpy>
#include <map>
#include <cmath>
#include <QWebSocket>
#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// The text of a PDF as poppler reads it, line by line: the words of each
// baseline from left to right, pages in order; empty when it cannot be read.
QStringList pdfLines(const QByteArray& bytes)
{
    // Bytes that cannot be opened as a PDF give a null document and so an empty list; callers
    // check for that before they call front().
    const std::unique_ptr<PdfDocument> document = openPdfDocument(bytes);
    if (!document)
        return {};
    QStringList lines;
    for (int page = 0; page < document->pageCount(); ++page) {
        // Outer key: the baseline's rounded vertical centre; inner key: the word's left edge. Both
        // maps iterate in ascending order, which does the sorting. Two words with the same row and
        // left edge would share one entry, the later replacing the earlier.
        std::map<int, std::map<double, QString>> rows;
        // Rounding gathers words whose centres differ slightly: 99.8 and 100.2 both go to row 100.
        // A page whose words cannot be read adds no lines.
        for (const PdfDocument::Word& word : document->words(page).value_or(QList<PdfDocument::Word>()))
            rows[qRound(word.box.center().y())][word.box.left()] = word.text;
        for (const auto& [y, words] : rows) {
            QStringList row;
            for (const auto& [x, text] : words)
                row << text;
            // Words are joined by a single space whatever the gap on the page, so a table row can
            // be matched as plain text such as "1 Flat bar".
            lines << row.join(QLatin1Char(' '));
        }
    }
    return lines;
}

// Writes a number the way the document prints it, 1234.5 as "1234.50". A missing key reads as
// 0.00, while a key that holds null makes value() throw.
QString amount(const Json& row, const char* key)
{
    return QString::number(row.value(key, 0.0), 'f', 2);
}

} // namespace

// The slots share one backend and run in order, so what one changes the later ones see. They
// therefore work on different seeded orders, found by job name, or make their own through
// placeOrder() and claimedOffer(). A new test that alters a seeded order must not pick one whose
// state another test relies on.
class TstOrderRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Access tokens of the shared backend. Tests that start a second process sign in again there.
    QString m_buyer;
    QString m_other; // a second buyer-type account (the admin)
    QString m_seller;

    QString tokenOf(const QString& kind) { return m_backend->signIn(demoAccountOfKind(kind).email, kGivenDemoPassword); }
    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }

    // The seeded order with that job name, as the side's list shows it.
    Json listed(const QString& token, bool seller, const QString& job)
    {
        // The same order appears in both lists under one id, but each side's row shows that side's
        // own prices.
        const RawReply list = call("GET", seller ? QStringLiteral("seller/orders") : QStringLiteral("buyer/orders"), token);
        // The helpers throw because QVERIFY and QCOMPARE return without a value and so cannot be
        // used in a function that returns Json.
        if (list.status != 200)
            throw std::runtime_error("list failed");
        for (const Json& row : list.json()) {
            // Job names are matched exactly, and the first match wins. Saving an order under a new
            // internal PO would make it unfindable here.
            if (textOf(row, "buyer_internal_po") == job)
                return row;
        }
        throw std::runtime_error(("no order " + job).toStdString());
    }

    // Reads the order afresh on each call, so two calls around a request show its effect. The id
    // is the same for both sides; only the route and the token decide whose view comes back.
    Json detail(const QString& token, bool seller, qint64 id)
    {
        return call("GET", (seller ? QStringLiteral("seller/orders/") : QStringLiteral("buyer/orders/")) + QString::number(id),
                    token)
            .json();
    }

    // A line of a placed order as the edit form sends it, with quantity `qty`.
    static Json editedLine(const Json& line, double qty)
    {
        // Carries no price and no amount: the backend has to work those out from the quantity and
        // units. line_id repeats po_line, and id ties the entry to the stored line.
        return Json{{"id", line["id"]}, {"po_line", line["po_line"]}, {"line_id", line["po_line"]},
                    {"product_id", line["product_id"]}, {"qty", qty}, {"qty_unit", line["qty_unit"]},
                    {"price_unit", line["price_unit"]}, {"product_tag", ""}, {"domestic_material_only", false},
                    {"line_status", nullptr}, {"is_bundle_fee_applied", false}};
    }

    // Two lines with different units, 4 pieces of product 501 and 120 feet of product 611. Tests
    // that need one line cut the array down themselves.
    Json checkoutBody(const QString& zip = QStringLiteral("46204"))
    {
        Json body = Json::parse(R"({"internal_po_number":"Live job","delivery_date":"3/10/26","payment_method":"ach_credit",
            "freight_term":"Delivered","checkout_local_timestamp":"2026-03-05T09:00:00.000",
            "shipping_details":{"line1":"1200 Industrial Pkwy","line2":null,"city":"Indianapolis",
                                "address_nickname":null,"delivery_address_id":null},
            "cart_items":[{"line_id":1,"product_id":501,"qty":4,"qty_unit":"PC","price_unit":"LB","shape":"FLAT",
                           "description":"Flat bar","domestic_material_only":false,"product_tag":"",
                           "product_tag_mapping_id":"","reference_product_id":"","line_status":"",
                           "total_weight":null,"actual_total_weight":null},
                          {"line_id":2,"product_id":611,"qty":120,"qty_unit":"FT","price_unit":"LB","shape":"ROUND",
                           "description":"Round bar","domestic_material_only":true,"product_tag":"",
                           "product_tag_mapping_id":"","reference_product_id":"","line_status":"",
                           "total_weight":null,"actual_total_weight":null}],
            "draft_id":null,"user_resale_cert_uuid":null,"delivery_date_offset":null,"order_type":"PO"})");
        // The ZIP has to belong to this state; the default 46204 does.
        body["shipping_details"]["state_id"] = stateIdForCode("IN");
        body["shipping_details"]["zip"] = toStd(zip);
        return body;
    }

    // Each call makes a new unclaimed order of the buyer, so a test can change or cancel it
    // without touching the seeded ones. The reply body is the bare PO number.
    QString placeOrder()
    {
        const RawReply reply = call("POST", QStringLiteral("orders/buyer/checkout"), m_buyer, checkoutBody());
        if (reply.status != 200)
            throw std::runtime_error("checkout failed");
        return QString::fromUtf8(reply.body);
    }

    // Fetches the list again on every call, so the row is the order's present state and not the
    // one at checkout.
    Json buyerRowOf(const QString& po)
    {
        for (const Json& row : call("GET", QStringLiteral("buyer/orders"), m_buyer).json()) {
            if (textOf(row, "buyer_po_number") == po)
                return row;
        }
        throw std::runtime_error("order not listed");
    }

    // A claimable offer, claimed now by the demo seller: its row in the seller's list.
    Json claimedOffer()
    {
        // Each success takes one offer off the seeded supply, and a full run here asks for eight:
        // four for the restocking fee rows and one in each of four other tests. When none is left
        // it throws, so a new caller may need more offers in the seed.
        for (const Json& offer : call("GET", QStringLiteral("orders/seller/available"), m_seller).json()) {
            if (textOf(offer, "claimed_by") != QLatin1String("READY_TO_CLAIM"))
                continue;
            const QString po = textOf(offer, "buyer_po_number");
            // An offer whose claim is refused is passed over and the next one tried.
            if (call("POST", QStringLiteral("orders/seller/claim"), m_seller, Json{{"buyer_po_number", toStd(po)}}).status != 200)
                continue;
            // The row comes from the seller's list because it carries both PO numbers: the buyer's
            // calls need one, the seller's the other. It is a snapshot from just after the claim
            // and does not follow later changes.
            for (const Json& row : call("GET", QStringLiteral("seller/orders"), m_seller).json()) {
                if (textOf(row, "buyer_po_number") == po)
                    return row;
            }
        }
        throw std::runtime_error("no claimable offer");
    }

private slots:
    void initTestCase()
    {
        // The password given here is the one every tokenOf() call signs in with, so the process
        // must be up before the three tokens are fetched.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_buyer = tokenOf(QStringLiteral("buyer"));
        m_other = tokenOf(QStringLiteral("admin"));
        m_seller = tokenOf(QStringLiteral("seller"));
    }

    void checkoutCreatesTheOrderAndTellsTheBuyerLive()
    {
        QWebSocket socket;
        QUrl url = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        url.setQuery(QStringLiteral("apikey=") + m_backend->publishableKey() + QStringLiteral("&vsn=1.0.0"));
        // The spy exists before open(), so the connected signal cannot be missed.
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        QVERIFY(connected.wait(10000));
        std::vector<Json> messages;
        // Frames that do not parse are kept as null values, so they still take a place in the
        // list.
        connect(&socket, &QWebSocket::textMessageReceived, this,
                [&messages](const QString& message) { messages.push_back(tryParseJson(message).value_or(Json())); });
        const qint64 buyerId = demoAccountOfKind(QStringLiteral("buyer")).user["id"].get<qint64>();
        const QString topic = QStringLiteral("realtime:user:ferrolyn:%1").arg(buyerId);
        socket.sendTextMessage(dumpJsonString(Json{{"topic", toStd(topic)}, {"event", "phx_join"}, {"ref", "1"},
                                                   {"join_ref", "1"}, {"payload", Json{{"access_token", toStd(m_buyer)}}}}));
        // The join's reply has to be the first message and say "ok". Placing the order only after
        // it means the live events cannot be sent before the subscription stands.
        QTRY_VERIFY_WITH_TIMEOUT(!messages.empty(), 10000);
        QCOMPARE(textOf(messages[0]["payload"], "status"), QStringLiteral("ok"));

        const QString po = placeOrder();
        QVERIFY(po.startsWith(QLatin1String("PO-")));
        // Looks through two envelopes: the frame's payload names the event and holds the actual
        // data in a payload of its own. Gives null until the event has arrived, which is what the
        // waits below poll for.
        auto eventOf = [&messages](const char* name) -> Json {
            for (const Json& m : messages) {
                if (textOf(m, "event") == QLatin1String("broadcast") && textOf(m["payload"], "event") == QLatin1String(name))
                    return m["payload"]["payload"];
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!eventOf("updateOrderManagementList").is_null(), 10000);
        // The two events are awaited separately, so it does not matter which of them comes first.
        QTRY_VERIFY_WITH_TIMEOUT(!eventOf("orderConfirmation").is_null(), 10000);
        const Json upsert = eventOf("updateOrderManagementList");
        QCOMPARE(textOf(upsert, "buyer_po_number"), po);
        // A number, not text: the client has to match it against the ids in its list, as the
        // comparison with the row's id does below.
        QVERIFY(upsert["id"].is_number_integer());
        const Json confirmation = eventOf("orderConfirmation");
        QCOMPARE(textOf(confirmation, "po_number"), po);
        QVERIFY(textOf(confirmation, "file_url").contains(QLatin1String("/object/sign/")));

        // The list and the detail read the same order.
        const Json row = buyerRowOf(po);
        // The live event and the list must name the same order, or a client would add a second row
        // for it.
        QCOMPARE(row["id"], upsert["id"]);
        // Sent as "3/10/26", month first with a two-digit year, and stored in ISO form.
        QCOMPARE(textOf(row, "delivery_date"), QStringLiteral("2026-03-10"));
        QCOMPARE(textOf(row["shipping_details"], "state_code"), QStringLiteral("IN"));
        QVERIFY(row["seller_po_number"].is_null());
        // The total holds more than the material price, so the two must not be equal.
        QVERIFY(row.value("total_purchase", 0.0) > row.value("buyer_po_price", 0.0));
        // The buyer's view must not contain the seller's price at all, not even as null; the same
        // goes for the line total in the detail below.
        QVERIFY(!row.contains("seller_po_price"));
        const Json full = detail(m_buyer, false, row["id"].get<qint64>());
        QCOMPARE(full["cart_items"].size(), size_t(2));
        QCOMPARE(full["cart_items"][1].value("po_line", 0), 2);
        QVERIFY(full["cart_items"][1].value("buyer_line_total", 0.0) > 0);
        QVERIFY(!full["cart_items"][1].contains("seller_line_total"));
        QVERIFY(full["order_level_dispute"].is_null());
    }

    // %ID% and %PO% are filled in by the test with the unclaimed order's own values. Somebody
    // else's order answers 404, the same as one that does not exist; a list that belongs to the
    // other kind of account answers 403.
    void everyCallIsLimitedToTheCallersOrders_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addRow("another buyer's detail") << "other" << QByteArray("GET") << "buyer/orders/%ID%" << "" << 404;
        // Until it is claimed, an order has no seller, so the seller's detail route does not find
        // it.
        QTest::addRow("an unclaimed order for a seller") << "seller" << QByteArray("GET") << "seller/orders/%ID%" << "" << 404;
        QTest::addRow("a seller on the buyer list") << "seller" << QByteArray("GET") << "buyer/orders" << "" << 403;
        QTest::addRow("a buyer on the seller list") << "buyer" << QByteArray("GET") << "seller/orders" << "" << 403;
        QTest::addRow("rating another's order") << "other" << QByteArray("POST") << "orders/ratings"
                                                << R"({"po_number":"%PO%","rating":"5"})" << 404;
        QTest::addRow("editing another's order") << "other" << QByteArray("POST") << "orders/buyer/%PO%/edit-mode" << ""
                                                 << 404;
        QTest::addRow("saving another's order") << "other" << QByteArray("PUT") << "buyer/%PO%"
                                                << R"({"po_number":"%PO%","cart_items":[]})" << 404;
        QTest::addRow("cancelling another's order") << "other" << QByteArray("POST") << "orders/%ID%/cancel"
                                                    << R"({"po_number":"%PO%","type":"BUYER_ORDER_CANCEL"})" << 404;
        QTest::addRow("a seller cancelling an unclaimed order") << "seller" << QByteArray("POST") << "orders/%ID%/cancel"
                                                                << R"({"po_number":"%PO%","type":"SELLER_ORDER_CANCEL"})" << 404;
        QTest::addRow("disputing another's order") << "other" << QByteArray("POST") << "orders/dispute"
                                                   << R"({"po_number":"%PO%","order_level":{"is_order_canceled":1}})" << 404;
        // The body is complete apart from whose order it names, so the 404 comes from the
        // ownership check and not from a missing field.
        QTest::addRow("charges of another's order") << "other" << QByteArray("POST") << "buyer/charges"
                                                    << R"({"id":"%ID%","is_order_management":true,"cart_items":[],"shipping_details":{"zip":"46204","state_id":15},"freight_term":null,"payment_method":null,"user_resale_cert_uuid":null,"deposit_amount":null,"counter":null})" << 404;
        // %20 decodes to a space, so the id arrives as "1 OR 1=1". It must be refused whole, not
        // read as order 1 by its leading digit.
        QTest::addRow("an id that is not a number") << "buyer" << QByteArray("GET") << "buyer/orders/1%20OR%201=1" << ""
                                                    << 404;
    }

    void everyCallIsLimitedToTheCallersOrders()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        // Every data row aims at this one order, so each must leave it as it was or the rows after
        // it would start from a different state.
        const Json row = listed(m_buyer, false, QStringLiteral("Unclaimed yesterday"));
        const QString id = QString::number(row["id"].get<qint64>());
        const QString po = textOf(row, "buyer_po_number");
        // The text is taken by value, so replace() works on a copy and the fetched column stays as
        // it is.
        auto fill = [&](QString s) { return s.replace(QLatin1String("%ID%"), id).replace(QLatin1String("%PO%"), po); };
        const QString token = who == QLatin1String("other") ? m_other : who == QLatin1String("seller") ? m_seller : m_buyer;
        // Sent as raw bytes and not through call(), so that a row without a body really sends
        // none.
        const RawReply reply =
            m_backend->authed(method, fill(path), token, body.isEmpty() ? QByteArray() : fill(body).toUtf8());
        QCOMPARE(reply.status, status);
        // Nothing changed for the owner.
        const Json after = listed(m_buyer, false, QStringLiteral("Unclaimed yesterday"));
        // The status alone would not show a change made before the refusal. The default of true in
        // the next check makes a missing is_edit_mode fail.
        QVERIFY(after["cancel_date"].is_null());
        QCOMPARE(after.value("is_edit_mode", true), false);
    }

    void badBodiesAreRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // "save:" puts its keys over a whole save of the unclaimed order.
        QTest::addColumn<QString>("body");
        // Only 0 and 5 are ratings, and they travel as text, so "3" is well typed but out of
        // range.
        QTest::addRow("rating other than 0 or 5") << QByteArray("POST") << "orders/ratings" << R"({"po_number":"%PO%","rating":"3"})";
        QTest::addRow("rating without a PO number") << QByteArray("POST") << "orders/ratings" << R"({"rating":"5"})";
        // Not parseable on purpose, which is why the bodies of this table are text and not Json
        // values.
        QTest::addRow("dispute that is not JSON") << QByteArray("POST") << "orders/dispute" << "{nope";
        QTest::addRow("save with a line list that is no list") << QByteArray("PUT") << "buyer/%PO%"
                                                              << R"(save:{"cart_items":{}})";
        // Apart from the quantity the line is complete and carries a real line id, so nothing else
        // can cause the 400. The next row does the same with the unit left out.
        QTest::addRow("save with a quantity of 0")
            << QByteArray("PUT") << "buyer/%PO%"
            << R"(save:{"cart_items":[{"id":"%LINE%","line_id":1,"product_id":501,"qty":0,"qty_unit":"PC","price_unit":"LB",
                                       "product_tag":"","domestic_material_only":false,"line_status":null,
                                       "is_bundle_fee_applied":false}]})";
        QTest::addRow("save with a line missing its unit")
            << QByteArray("PUT") << "buyer/%PO%"
            << R"(save:{"cart_items":[{"id":"%LINE%","line_id":1,"product_id":501,"qty":4,"price_unit":"LB",
                                       "product_tag":"","domestic_material_only":false,"line_status":null,
                                       "is_bundle_fee_applied":false}]})";
        // The path names the real order and the body another; the two have to agree.
        QTest::addRow("save naming another PO") << QByteArray("PUT") << "buyer/%PO%" << R"(save:{"po_number":"PO-1"})";
        QTest::addRow("save with an unreadable date") << QByteArray("PUT") << "buyer/%PO%" << R"(save:{"delivery_date":"soon"})";
        QTest::addRow("cancel of an unknown kind") << QByteArray("POST") << "orders/%ID%/cancel"
                                                   << R"({"po_number":"%PO%","type":"EVERYTHING"})";
        // The lines to cancel are the keys of an object, and 99 is no line of this order.
        QTest::addRow("cancel of a line not on the order") << QByteArray("POST") << "orders/%ID%/cancel"
                                                           << R"({"po_number":"%PO%","type":"BUYER_ORDER_CANCEL","purchase_order_line_id":{"99":""}})";
    }

    void badBodiesAreRefusedWithAMessage()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        // Read before the request, as the delivery date to compare with afterwards.
        const Json row = listed(m_buyer, false, QStringLiteral("Unclaimed today"));
        const Json full = detail(m_buyer, false, row["id"].get<qint64>());
        // %LINE% becomes the id of the order's first line, so rows about a bad quantity still
        // point at a line that exists.
        auto fill = [&](QString s) {
            return s.replace(QLatin1String("%ID%"), QString::number(row["id"].get<qint64>()))
                .replace(QLatin1String("%PO%"), textOf(row, "buyer_po_number"))
                .replace(QLatin1String("%LINE%"), textOf(full["cart_items"][0], "id"));
        };
        QByteArray sent = fill(body).toUtf8();
        // The prefix is five characters long, hence mid(5). With save:{"delivery_date":"soon"}
        // only the date of an otherwise whole save is replaced. update() swaps top-level keys, so
        // a cart_items given in a row replaces the full list and is not merged line by line.
        if (sent.startsWith("save:")) {
            Json save = sampleRequest(QStringLiteral("unclaimed order changed"),
                                      Json{{"po_number", toStd(textOf(row, "buyer_po_number"))}});
            save.update(Json::parse(sent.mid(5).constData()));
            sent = dumpJson(save);
        }
        const RawReply reply = m_backend->authed(method, fill(path), m_buyer, sent);
        // Bodies that are malformed or out of range in themselves get 400. Well-formed requests
        // that the order's state or amounts do not allow get 422 in the dispute tests below.
        QCOMPARE(reply.status, 400);
        // These refusals carry their text under "message", the dispute's 422 under
        // "error_message".
        QVERIFY(!textOf(reply.json(), "message").isEmpty());
        const Json after = listed(m_buyer, false, QStringLiteral("Unclaimed today"));
        QVERIFY(after["cancel_date"].is_null());
        // The row with the unreadable date must not have cleared or altered the stored one.
        QCOMPARE(after["delivery_date"], row["delivery_date"]);
    }

    void deliveryDateDisputeMovesThroughItsStates()
    {
        // Taken from the seller's list because that row has both PO numbers, and each side has to
        // name the order by its own.
        const Json row = listed(m_seller, true, QStringLiteral("Date change pending"));
        const qint64 id = row["id"].get<qint64>();
        const QString sellerPo = textOf(row, "seller_po_number");
        const QString buyerPo = textOf(row, "buyer_po_number");
        QCOMPARE(row.value("in_dispute", 0), 1);
        // Fetches the trail again on each call. The auto return type makes a copy; returning a
        // reference would leave it pointing into the temporary detail.
        auto trail = [&](bool seller) { return detail(seller ? m_seller : m_buyer, seller, id)["order_level_dispute"]["deliver_by"]; };
        auto answer = [&](const QString& token, const QString& po, const Json& part) {
            return call("POST", QStringLiteral("orders/dispute"), token,
                        Json{{"po_number", toStd(po)}, {"order_level", Json{{"deliver_by", part}}}});
        };
        // The trail runs from oldest to newest, so the entry waiting for an answer is at the back,
        // and its counter_id must be quoted to answer it.
        const QString pending = textOf(trail(true).back(), "counter_id");
        QCOMPARE(textOf(trail(true).back(), "counter_status"), QStringLiteral("PENDING"));

        // The buyer cannot answer their own request; a stale counter id is refused.
        RawReply reply = answer(m_buyer, buyerPo, Json{{"action", "accept"}, {"counter_id", toStd(pending)}});
        QCOMPARE(reply.status, 422);
        QVERIFY(!textOf(reply.json(), "error_message").isEmpty());
        // Neither refusal may touch the trail: the seller's counter below still quotes the same
        // pending id and must be accepted.
        QCOMPARE(answer(m_seller, sellerPo, Json{{"action", "accept"}, {"counter_id", "stale"}}).status, 422);

        // The seller counters, the buyer accepts: the order takes the countered date.
        QCOMPARE(answer(m_seller, sellerPo,
                        Json{{"action", "counter"}, {"counter_id", toStd(pending)}, {"delivery_date", "4/2/27"}})
                     .status,
                 200);
        // The counter waits for the buyer; the request it answers is countered.
        const Json countered = trail(false).back();
        QCOMPARE(textOf(countered, "counter_status"), QStringLiteral("PENDING"));
        // The counter was added behind the request, which moves the request to the last but one
        // place.
        QCOMPARE(textOf(trail(false)[trail(false).size() - 2], "counter_status"), QStringLiteral("COUNTERED"));
        QCOMPARE(textOf(countered, "created_by"), QStringLiteral("SELLER"));
        // The buyer answers the counter's id, not that of the original request, which is no longer
        // open.
        QCOMPARE(answer(m_buyer, buyerPo, Json{{"action", "accept"}, {"counter_id", toStd(textOf(countered, "counter_id"))}}).status,
                 200);
        // An accepted entry ends as RESOLVED, a refused one as REJECTED.
        QCOMPARE(textOf(trail(false).back(), "counter_status"), QStringLiteral("RESOLVED"));
        const Json after = listed(m_buyer, false, QStringLiteral("Date change pending"));
        // The seller's "4/2/27" has become the order's date in ISO form: April 2nd, 2027.
        QCOMPARE(textOf(after, "delivery_date"), QStringLiteral("2027-04-02"));
        // in_dispute is a number, 0 or 1. The default of 1 makes a row without the key fail.
        QCOMPARE(after.value("in_dispute", 1), 0);
        // Nothing is open any more.
        QCOMPARE(answer(m_seller, sellerPo, Json{{"action", "reject"}, {"counter_id", toStd(textOf(trail(true).back(), "counter_id"))}})
                     .status,
                 422);
    }

    void lineRejectionKeepsTheOriginalQuantity()
    {
        const Json row = listed(m_seller, true, QStringLiteral("Line change pending"));
        const qint64 id = row["id"].get<qint64>();
        // Index 1 is the line the dispute names as po_line 2; the two must be changed together.
        const Json line = detail(m_seller, true, id)["cart_items"][1];
        const Json counters = line["line_dispute_counter"];
        QCOMPARE(textOf(counters.back(), "counter_status"), QStringLiteral("PENDING"));
        // A rejection needs no quantity, only the line and the id of the entry it answers.
        const Json body{{"po_number", toStd(textOf(row, "seller_po_number"))},
                        {"order_line_level",
                         Json::array({Json{{"po_line", 2}, {"action", "reject"}, {"counter_id", counters.back()["counter_id"]}}})}};
        QCOMPARE(call("POST", QStringLiteral("orders/dispute"), m_seller, body).status, 200);
        const Json after = detail(m_buyer, false, id)["cart_items"][1];
        QCOMPARE(textOf(after["line_dispute_counter"].back(), "counter_status"), QStringLiteral("REJECTED"));
        // The trail begins with the quantity the line had before the request. After the rejection
        // its last entry shows that quantity again, not the one asked for.
        QCOMPARE(after["line_dispute_counter"].back()["qty"], counters.front()["qty"]);
        // The order line itself must not have moved either, neither while the change was pending
        // nor by its rejection.
        QCOMPARE(after["qty"], line["qty"]);
        // Read as the buyer, so the seller's amounts must be absent from the trail too, not only
        // from the line.
        QVERIFY(!after["line_dispute_counter"].back().contains("seller_line_total"));
    }

    // A counter waits for the other side as "PENDING"; the one it answers is "COUNTERED".
    void aLineCounterWaitsAndCountersTheOneItAnswers()
    {
        const Json row = listed(m_buyer, false, QStringLiteral("Line change countered"));
        const qint64 id = row["id"].get<qint64>();
        const Json counters = detail(m_buyer, false, id)["cart_items"][1]["line_dispute_counter"];
        // Only the side that did not make the last entry may answer it. The seller made this one,
        // so it is the buyer's turn.
        QCOMPARE(textOf(counters.back(), "created_by"), QStringLiteral("SELLER"));
        QCOMPARE(textOf(counters.back(), "counter_status"), QStringLiteral("PENDING"));
        // The counter changes the quantity alone and keeps the unit of the entry it answers, so
        // the 7 is counted as the seller counted.
        const Json body{{"po_number", toStd(textOf(row, "buyer_po_number"))},
                        {"order_line_level", Json::array({Json{{"po_line", 2},
                                                               {"qty", 7},
                                                               {"qty_unit", counters.back()["qty_unit"]},
                                                               {"action", "counter"},
                                                               {"counter_id", counters.back()["counter_id"]}}})}};
        QCOMPARE(call("POST", QStringLiteral("orders/dispute"), m_buyer, body).status, 200);
        // Read as the seller: both sides see one trail, and the buyer's entry is in it.
        const Json after = detail(m_seller, true, id)["cart_items"][1]["line_dispute_counter"];
        // A counter adds an entry and overwrites none, so the history of the negotiation stays
        // complete.
        QCOMPARE(after.size(), counters.size() + 1);
        QCOMPARE(textOf(after.back(), "created_by"), QStringLiteral("BUYER"));
        QCOMPARE(textOf(after.back(), "counter_status"), QStringLiteral("PENDING"));
        QCOMPARE(after.back().value("qty", 0.0), 7.0);
        QCOMPARE(textOf(after[after.size() - 2], "counter_status"), QStringLiteral("COUNTERED"));
    }

    // A counter is priced as the order prices its lines: at the order's weight,
    // so the line's own quantity gives back the line's own price and amount; a
    // quantity of 0 (a cancellation) buys nothing and keeps the line's price.
    void lineCountersArePricedInTheirOrder()
    {
        const Json row = claimedOffer();
        const qint64 id = row["id"].get<qint64>();
        const std::string buyerPo = toStd(textOf(row, "buyer_po_number"));
        const Json lines = detail(m_buyer, false, id)["cart_items"];
        // One line each for the three cases below; an offer with fewer lines would leave an index
        // out of range.
        QVERIFY(lines.size() >= 3);
        const Json first = lines[0];
        const Json second = lines[1];
        const Json third = lines[2];
        // Three changes in one request: the first line cancelled, the second asked for with the
        // quantity it already has, the third doubled. The order's weight would change if they were
        // accepted, which is what makes the second line a real check.
        const Json body{{"po_number", buyerPo},
                        {"order_level", Json::object()},
                        {"order_line_level",
                         Json::array({Json{{"po_line", first["po_line"]}, {"action", "cancel_line"}, {"qty", 0},
                                           {"qty_unit", first["qty_unit"]}},
                                      Json{{"po_line", second["po_line"]}, {"qty", second["qty"]},
                                           {"qty_unit", second["qty_unit"]}},
                                      Json{{"po_line", third["po_line"]}, {"qty", textOf(third, "qty").toDouble() * 2},
                                           {"qty_unit", third["qty_unit"]}}})}};
        const RawReply asked = call("POST", QStringLiteral("orders/dispute"), m_buyer, body);
        // Prints the reply's body on failure, since the status alone does not tell which of the
        // three lines was refused.
        QVERIFY2(asked.status == 200, asked.body.constData());
        const Json after = detail(m_buyer, false, id)["cart_items"];
        const Json cancel = after[0]["line_dispute_counter"].back();
        // 0 is the expected value here, so the default is -1: a missing key must not pass as a
        // cancelled quantity.
        QCOMPARE(cancel.value("qty", -1.0), 0.0);
        QCOMPARE(cancel.value("buyer_line_total", -1.0), 0.0);
        // Only the amount falls to 0. The unit price stays, so it cannot be worked out as amount
        // divided by quantity.
        QCOMPARE(cancel.value("buyer_price_per_unit", -1.0), first.value("buyer_price_per_unit", 0.0));
        const Json same = after[1]["line_dispute_counter"].back();
        // Exact equality although the same request drops one line and doubles another: those
        // pending changes must not shift the price of this one.
        QCOMPARE(same.value("buyer_price_per_unit", -1.0), second.value("buyer_price_per_unit", 0.0));
        QCOMPARE(same.value("buyer_line_total", -1.0), second.value("buyer_line_total", 0.0));

        // While the changes wait, the seller's pending sale is taxed on the
        // material they lead to, and that tax is the one shown beside it.
        const Json seller = detail(m_seller, true, id);
        const Json dispute = seller["order_level_dispute"];
        QVERIFY(dispute.is_object());
        // The sum of all pending line changes at the seller's prices. It is positive in this order
        // because doubling the third line adds more than cancelling the first takes away.
        const double change = dispute.value("pending_amount", 0.0);
        QVERIFY(change > 0);
        const double material = seller.value("seller_po_price", 0.0) + change;
        QVERIFY(seller.value("seller_sales_tax", 0.0) > 0);
        // With 1000.00 of material and a change of 200.00 the tax is 7% of 1200.00, which is
        // 84.00, and not the 70.00 of the order as it stands. Without a fee the pending total
        // below is then 1284.00.
        QCOMPARE(dispute.value("sales_tax", 0.0), roundedToCents(material * 0.07));
        QCOMPARE(dispute.value("total_pending_amount", 0.0),
                 roundedToCents(material + numberOf(dispute, "restocking_fee") + numberOf(dispute, "sales_tax")));
    }

    void addressesMustMatchTheirState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<int>("status");
        // The same ZIP is used with two states, so the first two rows differ in the state alone. A
        // ZIP that is malformed gets 400, a well-formed one in the wrong state 422.
        QTest::addRow("ZIP in its state") << "IN" << "46802" << 200;
        QTest::addRow("ZIP of another state") << "OH" << "46802" << 422;
        QTest::addRow("four digits") << "IN" << "4680" << 400;
    }

    void addressesMustMatchTheirState()
    {
        QFETCH(QString, state);
        QFETCH(QString, zip);
        QFETCH(int, status);
        // An order of its own for each row, so the ZIP it starts from is always the 46204 of the
        // checkout.
        const QString po = placeOrder();
        const Json shipping{{"line1", "45 Foundry Ln"}, {"line2", nullptr}, {"city", "Fort Wayne"},
                            {"state_id", stateIdForCode(toStd(state))}, {"zip", toStd(zip)}, {"delivery_address_id", nullptr}};
        // The empty cart_items is accepted in the first row, so an address can be saved without
        // sending any line.
        const RawReply reply = call("PUT", QStringLiteral("buyer/") + po, m_buyer,
                                    Json{{"po_number", toStd(po)}, {"internal_po_number", "Live job"},
                                         {"delivery_date", "3/10/26"}, {"shipping_details", shipping},
                                         {"cart_items", Json::array()}});
        QCOMPARE(reply.status, status);
        const Json row = buyerRowOf(po);
        // A refused save must leave the address of the checkout in place, not a half-written one.
        QCOMPARE(textOf(row["shipping_details"], "zip"), status == 200 ? zip : QStringLiteral("46204"));
    }

    void claimedAddressChangeWithAnotherStateOpensTheStateGate()
    {
        const Json row = listed(m_buyer, false, QStringLiteral("Claimed this week"));
        const QString po = textOf(row, "buyer_po_number");
        // The city and street stay the same whatever is passed, so the answers depend on state and
        // ZIP alone.
        auto request = [&](const char* state, const char* zip) {
            return call("POST", QStringLiteral("orders/dispute"), m_buyer,
                        Json{{"po_number", toStd(po)},
                             {"order_level", Json{{"deliver_to", Json{{"line1", "9 Lake St"}, {"line2", nullptr},
                                                                      {"city", "Columbus"}, {"state_id", stateIdForCode(state)},
                                                                      {"zip", zip}}}}}});
        };
        // 46204 is not an Ohio ZIP. The refusal must not leave a request open, or the valid one
        // after it would be refused as a second.
        QCOMPARE(request("OH", "46204").status, 422);
        QCOMPARE(request("OH", "43215").status, 200);
        const Json dispute = detail(m_buyer, false, row["id"].get<qint64>())["order_level_dispute"];
        // The flag is read with a default of false, so a dispute that leaves it out fails.
        QCOMPARE(dispute.value("state_zip_dispute", false), true);
        QCOMPARE(textOf(dispute["deliver_to"].back(), "zip"), QStringLiteral("43215"));
        // One open request at a time.
        QCOMPARE(request("OH", "43215").status, 422);
    }

    // The fee column is a piece of JSON text, not a number, which allows a row with a quoted
    // string. A wrong type gets 400, an amount outside the bounds 422.
    void restockingFeesAreBounded_data()
    {
        QTest::addColumn<QString>("fee");
        QTest::addColumn<int>("status");
        QTest::addRow("negative") << "-1" << 422;
        QTest::addRow("above the order total") << "99999999" << 422;
        QTest::addRow("not a number") << "\"lots\"" << 400;
        QTest::addRow("within the total") << "100" << 200;
    }

    void restockingFeesAreBounded()
    {
        QFETCH(QString, fee);
        QFETCH(int, status);
        // Each case on an order of its own: the seller claims an offered one, the buyer asks to cancel it.
        const Json row = claimedOffer();
        const QString buyerPo = textOf(row, "buyer_po_number");
        QCOMPARE(call("POST", QStringLiteral("orders/dispute"), m_buyer,
                      Json{{"po_number", toStd(buyerPo)}, {"order_level", Json{{"is_order_canceled", 1}}}})
                     .status,
                 200);
        const Json trail = detail(m_seller, true, row["id"].get<qint64>())["order_level_dispute"]["cancel_order"];
        QCOMPARE(textOf(trail.back(), "counter_status"), QStringLiteral("PENDING"));
        // The fee is put in without quotes: 100 becomes "restocking_fee":100, while the row for
        // "not a number" brings its own quotes and becomes a string.
        Json level = Json::parse(QStringLiteral(R"({"is_order_canceled":1,"action":"counter","restocking_fee":%1})").arg(fee).toStdString());
        level["counter_id"] = trail.back()["counter_id"];
        const RawReply reply = call("POST", QStringLiteral("orders/dispute"), m_seller,
                                    Json{{"po_number", toStd(textOf(row, "seller_po_number"))}, {"order_level", level}});
        QCOMPARE(reply.status, status);
        // The last entry is PENDING in every case. What differs is whose it is: after a refusal
        // still the buyer's request, after a 200 the seller's counter.
        const Json after = detail(m_buyer, false, row["id"].get<qint64>())["order_level_dispute"]["cancel_order"].back();
        QCOMPARE(textOf(after, "counter_status"), QStringLiteral("PENDING"));
        QCOMPARE(textOf(after, "created_by"), status == 200 ? QStringLiteral("SELLER") : QStringLiteral("BUYER"));
        if (status == 200)
            QCOMPARE(after.value("restocking_fee", 0.0), 100.0);
    }

    // While a cancellation fee is negotiated, each side's dispute object
    // carries that fee and the total it leads to; the ledgers read them there.
    void theDisputeCarriesTheFeeBeingNegotiated()
    {
        const Json row = claimedOffer();
        const qint64 id = row["id"].get<qint64>();
        const std::string buyerPo = toStd(textOf(row, "buyer_po_number"));
        const std::string sellerPo = toStd(textOf(row, "seller_po_number"));
        QCOMPARE(call("POST", QStringLiteral("orders/dispute"), m_buyer,
                      Json{{"po_number", buyerPo}, {"order_level", Json{{"is_order_canceled", 1}}}})
                     .status,
                 200);
        // Fetched anew on every call, so the same expression before and after a step shows what
        // the step changed.
        auto dispute = [&](bool seller) { return detail(seller ? m_seller : m_buyer, seller, id)["order_level_dispute"]; };
        const Json sellerRow = detail(m_seller, true, id);
        // The seller's sale is its material with its own sales tax.
        const double sellerPrice = std::round((sellerRow.value("seller_po_price", 0.0) +
                                               sellerRow.value("seller_sales_tax", 0.0)) * 100) / 100;
        // With a tax of 0 the next check would hold even if the total left the tax out.
        QVERIFY(sellerRow.value("seller_sales_tax", 0.0) > 0);
        QCOMPARE(sellerRow.value("total_purchase", 0.0), sellerPrice);
        // Taken before any fee is proposed; the base worked out from it is what the buyer's total
        // must still be afterwards.
        const Json buyerRow = detail(m_buyer, false, id);
        // The buyer's total is every amount it is charged, the deposit included.
        const double buyerBase = buyerRow.value("buyer_po_price", 0.0) + buyerRow.value("sales_tax", 0.0) +
                                 buyerRow.value("processing_fees", 0.0) + buyerRow.value("deposit", 0.0);
        // Asked, no fee yet: nothing to add.
        QVERIFY(dispute(true)["restocking_fee"].is_null());
        // The default is -1 because 0 is the expected amount.
        QCOMPARE(dispute(true).value("pending_amount", -1.0), 0.0);
        QCOMPARE(dispute(true).value("total_pending_amount", 0.0), sellerPrice);

        const Json asked = dispute(true)["cancel_order"].back();
        // A counter quotes the entry it answers; here that is the buyer's request, which came
        // without a fee.
        QCOMPARE(call("POST", QStringLiteral("orders/dispute"), m_seller,
                      Json{{"po_number", sellerPo},
                           {"order_level", Json{{"is_order_canceled", 1}, {"action", "counter"},
                                                {"counter_id", asked["counter_id"]}, {"restocking_fee", 150}}}})
                     .status,
                 200);
        QCOMPARE(dispute(true).value("restocking_fee", 0.0), 150.0);
        // The fee is added to the price, tax included, and is not taxed itself: 1070.00 and 150
        // give 1220.00.
        QCOMPARE(dispute(true).value("total_pending_amount", 0.0), std::round((sellerPrice + 150) * 100) / 100);
        // The buyer owes nothing more until the fee is agreed.
        QVERIFY(dispute(false)["restocking_fee"].is_null());
        // The proposal sits in the buyer's trail, where its counter_id is read next, but neither
        // the buyer's fee nor its total moves.
        QCOMPARE(dispute(false).value("total_pending_amount", 0.0), std::round(buyerBase * 100) / 100);

        // The buyer's counter is the fee now shown to both.
        const Json proposed = dispute(false)["cancel_order"].back();
        // The roles turn: the buyer now answers the seller's entry, and its 100 takes the place of
        // the 150 without being added to it.
        QCOMPARE(call("POST", QStringLiteral("orders/dispute"), m_buyer,
                      Json{{"po_number", buyerPo},
                           {"order_level", Json{{"is_order_canceled", 1}, {"action", "counter"},
                                                {"counter_id", proposed["counter_id"]}, {"restocking_fee", 100}}}})
                     .status,
                 200);
        QCOMPARE(dispute(true).value("restocking_fee", 0.0), 100.0);
        QVERIFY(dispute(false)["restocking_fee"].is_null());

        // Rejected: the trail is closed and no fee is pending.
        const Json countered = dispute(true)["cancel_order"].back();
        // A rejection carries no fee. It answers the buyer's counter, so only the seller can send
        // it.
        QCOMPARE(call("POST", QStringLiteral("orders/dispute"), m_seller,
                      Json{{"po_number", sellerPo},
                           {"order_level", Json{{"is_order_canceled", 1}, {"action", "reject"},
                                                {"counter_id", countered["counter_id"]}}}})
                     .status,
                 200);
        QVERIFY(dispute(true)["restocking_fee"].is_null());
        // Back to the price before the negotiation: no earlier proposal may remain in the pending
        // total.
        QCOMPARE(dispute(true).value("total_pending_amount", 0.0), sellerPrice);
    }

    // Propose, accept, cancel: a proposal moves no total; once accepted the
    // cancelled order owes its fee alone, to both sides and in both lists.
    void aCancelledOrderOwesItsAgreedFee()
    {
        const Json row = claimedOffer();
        const qint64 id = row["id"].get<qint64>();
        const std::string buyerPo = toStd(textOf(row, "buyer_po_number"));
        const std::string sellerPo = toStd(textOf(row, "seller_po_number"));
        // level is taken by value so that the flag can be added to it. Each step of a cancellation
        // carries that flag, whether it asks, counters or accepts.
        auto cancelStep = [&](const QString& token, const std::string& po, Json level) {
            level["is_order_canceled"] = 1;
            return call("POST", QStringLiteral("orders/dispute"), token, Json{{"po_number", po}, {"order_level", level}})
                .status;
        };
        // Gives -1 both when the order is not listed and when its row has no total, a value no
        // expected total can equal.
        auto listTotal = [&](bool seller) {
            const QString path = seller ? QStringLiteral("seller/orders") : QStringLiteral("buyer/orders");
            for (const Json& r : call("GET", path, seller ? m_seller : m_buyer).json()) {
                if (r["id"] == row["id"])
                    return r.value("total_purchase", -1.0);
            }
            return -1.0;
        };
        const Json before = detail(m_buyer, false, id);
        const double buyerTotal = before.value("total_purchase", 0.0);
        // The agreed fee will be 300. A total already at or below that could not show that the
        // order's own amount is dropped.
        QVERIFY(buyerTotal > 300);

        // An empty level means the flag alone: the request to cancel, without a fee and without an
        // entry to answer.
        QCOMPARE(cancelStep(m_buyer, buyerPo, Json::object()), 200);
        const Json asked = detail(m_seller, true, id)["order_level_dispute"];
        // The seller's percentage fee is worked out on its own material total.
        QCOMPARE(asked.value("original_amount", 0.0), detail(m_seller, true, id).value("seller_po_price", -1.0));
        QCOMPARE(cancelStep(m_seller, sellerPo,
                            Json{{"action", "counter"}, {"counter_id", asked["cancel_order"].back()["counter_id"]},
                                 {"restocking_fee", 300}}),
                 200);

        const Json proposed = detail(m_buyer, false, id);
        // Detail, dispute and list each give a total, and none of the three may move on a proposal
        // that the buyer has not accepted.
        QCOMPARE(proposed.value("total_purchase", 0.0), buyerTotal);
        QCOMPARE(proposed["order_level_dispute"].value("total_pending_amount", 0.0), buyerTotal);
        QVERIFY(proposed["order_level_dispute"]["restocking_fee"].is_null());
        QCOMPARE(listTotal(false), buyerTotal);

        // The acceptance names no amount; the fee agreed on is the one in the entry that its
        // counter_id points to.
        QCOMPARE(cancelStep(m_buyer, buyerPo,
                            Json{{"action", "accept"},
                                 {"counter_id", proposed["order_level_dispute"]["cancel_order"].back()["counter_id"]}}),
                 200);
        const Json buyerAfter = detail(m_buyer, false, id);
        const Json sellerAfter = detail(m_seller, true, id);
        QVERIFY(!textOf(buyerAfter, "cancel_date").isEmpty());
        // Both sides owe the same 300, although their totals differed before the cancellation.
        for (const Json& side : {buyerAfter, sellerAfter}) {
            QCOMPARE(side.value("total_purchase", 0.0), 300.0);
            QCOMPARE(side.value("restocking_fee", 0.0), 300.0);
            QCOMPARE(side["order_level_dispute"].value("total_pending_amount", 0.0), 300.0);
        }
        // The material and tax fields have to be present and 0, hence the defaults of -1. The fee
        // then stands alone in the total and no tax is charged on it.
        QCOMPARE(buyerAfter.value("buyer_po_price", -1.0), 0.0);
        QCOMPARE(buyerAfter.value("sales_tax", -1.0), 0.0);
        QCOMPARE(sellerAfter.value("seller_po_price", -1.0), 0.0);
        QCOMPARE(sellerAfter.value("seller_sales_tax", -1.0), 0.0);
        QCOMPARE(sellerAfter["order_level_dispute"].value("pending_amount", -1.0), 0.0);
        // The lists are checked as well as the details, since a client may show either total.
        QCOMPARE(listTotal(false), 300.0);
        QCOMPARE(listTotal(true), 300.0);
    }

    void buyerCancelsAnUnclaimedOrderOnce()
    {
        // A fresh order, so it cannot have been claimed, and cancelling it leaves the seeded
        // orders alone.
        const QString po = placeOrder();
        const qint64 id = buyerRowOf(po)["id"].get<qint64>();
        const Json body{{"po_number", toStd(po)}, {"type", "BUYER_ORDER_CANCEL"}};
        QCOMPARE(call("POST", QStringLiteral("orders/%1/cancel").arg(id), m_buyer, body).status, 200);
        QVERIFY(!buyerRowOf(po)["cancel_date"].is_null());
        // The order stays in the buyer's list after the cancellation, and a repeat is refused with
        // 422 instead of succeeding a second time.
        QCOMPARE(call("POST", QStringLiteral("orders/%1/cancel").arg(id), m_buyer, body).status, 422);
        // A claimed order is cancelled through its supplier.
        const Json claimed = listed(m_buyer, false, QStringLiteral("Will Call pickup"));
        QCOMPARE(call("POST", QStringLiteral("orders/%1/cancel").arg(claimed["id"].get<qint64>()), m_buyer,
                      Json{{"po_number", claimed["buyer_po_number"]}, {"type", "BUYER_ORDER_CANCEL"}})
                     .status,
                 422);
    }

    // A catalogue product weighs what its row says in every unit, so the same
    // three pieces cost the same however the line counts and prices them.
    void orderLinesWeighAsTheCatalogueSays()
    {
        const Json rows = catalogueRows();
        // Points into rows, which therefore has to live, unchanged, until the end of the test.
        const Json* product = nullptr;
        for (const Json& r : rows)
            if (!product && r.contains("Length_Ft") && r["Length_Ft"].get<double>() != 20)
                product = &r;
        QVERIFY(product);
        // The expected weight of every case is three times this.
        const double perPiece = (*product)["Weight_Per_Piece"].get<double>();
        const double length = (*product)["Length_Ft"].get<double>();
        struct Case {
            const char* qtyUnit;
            double qty;
            const char* priceUnit;
        };
        // Each case is the same three pieces. For a piece of 12 ft and 50 lb the quantities would
        // be 3, 36 ft and 150 lb. The price units vary too, so both conversions are covered: CWT
        // prices a hundred pounds.
        const Case cases[] = {{"PC", 3, "CWT"}, {"PC", 3, "PC"}, {"EA", 3, "LB"},
                              {"FT", 3 * length, "FT"}, {"FT", 3 * length, "PC"}, {"LB", 3 * perPiece, "CWT"}};
        // Set by the first case, with 0 meaning not yet set. That works because a total of 0 fails
        // the check below anyway.
        double reference = 0;
        for (const Case& c : cases) {
            const QString what = QStringLiteral("%1 %2 per %3").arg(c.qty).arg(QLatin1String(c.qtyUnit), QLatin1String(c.priceUnit));
            Json body = checkoutBody();
            // Cut down to one line, so that the order's weight must equal the line's and no second
            // line affects the price.
            body["cart_items"] = Json::array({body["cart_items"][0]});
            body["cart_items"][0]["product_id"] = (*product)["Product_ID"];
            body["cart_items"][0]["qty"] = c.qty;
            body["cart_items"][0]["qty_unit"] = c.qtyUnit;
            body["cart_items"][0]["price_unit"] = c.priceUnit;
            const RawReply placed = call("POST", QStringLiteral("orders/buyer/checkout"), m_buyer, body);
            QVERIFY2(placed.status == 200, qPrintable(what));
            const Json row = buyerRowOf(QString::fromUtf8(placed.body));
            const Json line = detail(m_buyer, false, row["id"].get<qint64>())["cart_items"][0];
            // The tolerance covers the rounding of stored weights. Both the line and the order are
            // checked, since each has a total of its own.
            QVERIFY2(std::abs(line.value("total_weight", 0.0) - 3 * perPiece) < 0.05, qPrintable(what));
            QVERIFY2(std::abs(row.value("total_weight", 0.0) - 3 * perPiece) < 0.05, qPrintable(what));
            const double total = line.value("buyer_line_total", 0.0);
            if (reference == 0)
                reference = total;
            // Prices per unit are rounded, and the rounding is multiplied by different quantities,
            // so the totals may differ by three cents plus 0.1%. For a total of 500.00 that allows
            // 0.53.
            QVERIFY2(total > 0 && std::abs(total - reference) <= 0.03 + 0.001 * reference,
                     qPrintable(what + QStringLiteral(": %1, first %2").arg(total).arg(reference)));
        }
    }

    void editModeHoldsTheOrderUntilTheSave()
    {
        const QString po = placeOrder();
        // The order is unclaimed, which edit mode requires; the last check of this test has a
        // claimed one refused.
        QCOMPARE(call("POST", QStringLiteral("orders/buyer/%1/edit-mode").arg(po), m_buyer).status, 200);
        QCOMPARE(buyerRowOf(po).value("is_edit_mode", false), true);
        const Json line = detail(m_buyer, false, buyerRowOf(po)["id"].get<qint64>())["cart_items"][0];
        // Read before the save, which raises the first line from 4 pieces to 40, so the material
        // price has to grow.
        const double before = buyerRowOf(po).value("buyer_po_price", 0.0);
        // The date goes in ISO form here and as "3/10/26" in other saves and the checkout; both
        // are understood. The address is sent back just as the list gave it.
        const RawReply saved =
            call("PUT", QStringLiteral("buyer/") + po, m_buyer,
                 Json{{"po_number", toStd(po)}, {"internal_po_number", "Renamed"}, {"delivery_date", "2026-03-10"},
                      {"shipping_details", buyerRowOf(po).value("shipping_details", Json::object())},
                      {"cart_items", Json::array({editedLine(line, 40)})}});
        QCOMPARE(saved.status, 200);
        const Json row = buyerRowOf(po);
        // The save itself ends the edit mode, with no separate call. The default of true makes a
        // row without the key fail.
        QCOMPARE(row.value("is_edit_mode", true), false);
        QCOMPARE(textOf(row, "buyer_internal_po"), QStringLiteral("Renamed"));
        QVERIFY(row.value("buyer_po_price", 0.0) > before);
        // A claimed order has no edit mode on the server.
        const Json claimed = listed(m_buyer, false, QStringLiteral("Claimed this week"));
        QCOMPARE(call("POST", QStringLiteral("orders/buyer/%1/edit-mode").arg(textOf(claimed, "buyer_po_number")), m_buyer).status,
                 422);
    }

    // The edit form's charges of a placed order: the form sends quantities
    // only, so the order's lines are priced with them; a larger quantity
    // costs more tax than the stored one.
    void chargesOfAnOrderBeingEdited()
    {
        const Json row = listed(m_buyer, false, QStringLiteral("Unclaimed today"));
        const qint64 id = row["id"].get<qint64>();
        const Json line = detail(m_buyer, false, id)["cart_items"][0];
        // A failed request gives -1, which the check that the stored tax is above 0 turns into a
        // failure. Nothing is saved by asking for charges, so the calls can be repeated with other
        // quantities.
        auto chargesFor = [&](double qty) {
            const Json body = sampleRequest(QStringLiteral("order charges while editing"),
                                            Json{{"id", toStd(QString::number(id))},
                                                 {"payment_method", "ach_credit"},
                                                 {"cart_items", Json::array({editedLine(line, qty)})}});
            const RawReply reply = call("POST", QStringLiteral("buyer/charges"), m_buyer, body);
            return reply.status == 200 ? reply.json().value("sales_tax", -1.0) : -1.0;
        };
        const double stored = chargesFor(line["qty"].get<double>());
        QVERIFY(stored > 0);
        // For the stored quantity the charges must agree with the order itself: 1500.00 of
        // material gives 105.00 of tax at 7%.
        QCOMPARE(stored, std::round(textOf(row, "buyer_po_price").toDouble() * 0.07 * 100) / 100);
        QVERIFY(chargesFor(line["qty"].get<double>() + 10) > stored);
        const Json unknown = sampleRequest(QStringLiteral("order charges while editing"), Json{{"id", "999999"}});
        // An id that belongs to no order is refused; the charges are not worked out from the lines
        // of the request alone.
        QCOMPARE(call("POST", QStringLiteral("buyer/charges"), m_buyer, unknown).status, 404);
    }

    void documentLinksAreSignedAndExpire()
    {
        // Short-lived links, yet long enough that a slow run still fetches one in time.
        constexpr int kLinkSeconds = 8;
        // A process of its own, because the lifetime is an option set at start and the links of
        // the shared backend must not run out during other tests.
        BackendProcess shortLinks({QStringLiteral("--demo-password"), kGivenDemoPassword, QStringLiteral("--document-link-ttl"),
                                   QString::number(kLinkSeconds)});
        // The shared backend's tokens mean nothing to this process, so the buyer signs in again.
        const QString token = shortLinks.signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
        QString link;
        QString missing;
        for (const Json& row : shortLinks.call("GET", QStringLiteral("buyer/orders"), token).json()) {
            if (textOf(row, "buyer_internal_po") == QLatin1String("Unclaimed today"))
                link = textOf(row, "buyer_checkout_pdf_url");
            // This seeded order has no document, and its field must then be empty and not hold a
            // link that leads nowhere.
            if (textOf(row, "buyer_internal_po") == QLatin1String("Unclaimed yesterday"))
                missing = textOf(row, "buyer_checkout_pdf_url");
        }
        QVERIFY(link.startsWith(shortLinks.baseUrl() + QStringLiteral("/storage/v1/object/sign/")));
        QVERIFY(missing.isEmpty());
        // Fetched without a token: the signature in the address is what grants the access.
        const RawReply pdf = shortLinks.send("GET", link);
        QCOMPARE(pdf.status, 200);
        QVERIFY(pdf.body.startsWith("%PDF"));
        QString tampered = link;
        // The last character becomes A, or B if it was A already, so the link always differs from
        // the real one.
        tampered[tampered.size() - 1] = tampered.endsWith(QLatin1Char('A')) ? QLatin1Char('B') : QLatin1Char('A');
        QCOMPARE(shortLinks.send("GET", tampered).status, 403);
        // Polls the link, which has already worked once, until it is refused. The limit is the
        // lifetime plus ten seconds, 18 s in all.
        QTRY_COMPARE_WITH_TIMEOUT(shortLinks.send("GET", link).status, 403, (kLinkSeconds + 10) * 1000);
    }

    // The confirmation a link serves is the document of that order as it is
    // now: its number, its lines and its totals; another order's differs.
    void confirmationDocumentsAreTheOrdersOwn()
    {
        const Json claimed = claimedOffer();
        const qint64 id = claimed["id"].get<qint64>();
        const QString po = textOf(claimed, "buyer_po_number");
        // Reads the detail first and takes the link from it, so every call gets a current link
        // together with the row it belongs to. The row and the document can then be compared with
        // each other.
        auto confirmation = [&](qint64 orderId) {
            const Json row = detail(m_buyer, false, orderId);
            const RawReply pdf = m_backend->send("GET", textOf(row, "buyer_checkout_pdf_url"));
            if (pdf.status != 200 || !pdf.body.startsWith("%PDF"))
                throw std::runtime_error("no confirmation document");
            return std::make_pair(row, pdf.body);
        };
        const auto [row, bytes] = confirmation(id);
        const QStringList text = pdfLines(bytes);
        QVERIFY(!text.isEmpty());
        // The title has to be the first line of the first page, followed by the buyer's number and
        // not the seller's.
        QCOMPARE(text.front(), QStringLiteral("Order Confirmation ") + po);
        QVERIFY(!text.join(QLatin1Char('\n')).contains(QLatin1String("price export")));
        QVERIFY(!row["cart_items"].empty());
        // Each line's row: its number, the start of its description, quantity and unit, and its total at the end.
        for (const Json& line : row["cart_items"]) {
            const QString start = QString::number(line.value("po_line", 0)) + QLatin1Char(' ') +
                                  textOf(line, "description").section(QLatin1Char(' '), 0, 1);
            const auto found = std::find_if(text.begin(), text.end(), [&](const QString& l) { return l.startsWith(start); });
            QVERIFY2(found != text.end(), qPrintable(start + QStringLiteral(" in ") + text.join(QLatin1Char('|'))));
            // QString::number drops the decimals of a whole quantity, so 4.0 pieces are looked for
            // as "4 PC".
            QVERIFY(found->contains(QString::number(line.value("qty", 0.0)) + QLatin1Char(' ') + textOf(line, "qty_unit")));
            // The leading space matters: without it 12.50 would also match a row that ends in
            // 112.50.
            QVERIFY(found->endsWith(QLatin1Char(' ') + amount(line, "buyer_line_total")));
        }
        // contains() on a list compares whole lines, so nothing else may stand on the line with
        // the total.
        QVERIFY(text.contains(QStringLiteral("Total: ") + amount(row, "total_purchase")));
        QVERIFY(text.contains(QStringLiteral("Material: ") + amount(row, "buyer_po_price")));
        QVERIFY(text.contains(QStringLiteral("Delivery date: ") + textOf(row, "delivery_date")));

        // Another order's confirmation names that order, not this one.
        Json other;
        // Runs to the end of the list, so the last other order that has a document is the one
        // used.
        for (const Json& listedRow : call("GET", QStringLiteral("buyer/orders"), m_buyer).json())
            if (listedRow.value("id", qint64(0)) != id && !textOf(listedRow, "buyer_checkout_pdf_url").isEmpty())
                other = listedRow;
        QVERIFY(other.is_object());
        const QStringList otherText = pdfLines(confirmation(other["id"].get<qint64>()).second);
        QVERIFY(!otherText.isEmpty());
        QCOMPARE(otherText.front(), QStringLiteral("Order Confirmation ") + textOf(other, "buyer_po_number"));
        // The lines are joined first so that the number is looked for anywhere in the text, not
        // just as a whole line.
        QVERIFY(!otherText.join(QLatin1Char('\n')).contains(po));

        // An agreed change shows in the document fetched after it.
        const Json asked = Json{{"po_number", toStd(po)}, {"order_level", Json{{"deliver_by", Json{{"delivery_date", "2027-07-09"}}}}}};
        QCOMPARE(call("POST", QStringLiteral("orders/dispute"), m_buyer, asked).status, 200);
        // The seller reads the id of the buyer's request from its own view; the acceptance has to
        // quote it.
        const Json trail = detail(m_seller, true, id)["order_level_dispute"]["deliver_by"];
        QCOMPARE(call("POST", QStringLiteral("orders/dispute"), m_seller,
                      Json{{"po_number", claimed["seller_po_number"]},
                           {"order_level", Json{{"deliver_by", Json{{"action", "accept"}, {"counter_id", trail.back()["counter_id"]}}}}}})
                     .status,
                 200);
        // A new fetch after the agreement: the document must be made from the order's present
        // state, not kept from the first download.
        QVERIFY(pdfLines(confirmation(id).second).contains(QStringLiteral("Delivery date: 2027-07-09")));
    }

    void productTagSaveMergesIntoTheMapping()
    {
        const Json before = call("GET", QStringLiteral("user/company/product-tags"), m_buyer).json();
        QVERIFY(before.is_object() && !before.empty());
        // Any tag that is already there will do; it stands for all those that a save must leave
        // alone.
        const std::string kept = before.begin().key();
        // The product id is sent as a number but is a key of the mapping, so it is looked up as
        // the text "424242" below.
        auto save = [&](const Json& tag) {
            return call("POST", QStringLiteral("user/company/product-tags"), m_buyer,
                        Json{{"po_number", "PO-1"},
                             {"cart_items", Json::array({Json{{"line_id", 1}, {"product_id", 424242}, {"product_tag", tag}}})}});
        };
        QCOMPARE(save("NEW-TAG").status, 200);
        Json after = call("GET", QStringLiteral("user/company/product-tags"), m_buyer).json();
        QCOMPARE(textOf(after, "424242"), QStringLiteral("NEW-TAG"));
        QCOMPARE(after[kept], before[kept]);
        // Exactly one more entry, so the product had no tag before and the save did not replace
        // the mapping with its own line.
        QCOMPARE(after.size(), before.size() + 1);
        // A null tag removes the product's entry and does not store an empty one.
        QCOMPARE(save(nullptr).status, 200);
        after = call("GET", QStringLiteral("user/company/product-tags"), m_buyer).json();
        QVERIFY(!after.contains("424242"));
        QCOMPARE(after[kept], before[kept]);
    }

    void loadOptionSeedsExtraOrders()
    {
        // A second process, since the number of extra orders is fixed at start and would lengthen
        // every list in the shared one.
        BackendProcess loaded({QStringLiteral("--demo-password"), kGivenDemoPassword, QStringLiteral("--seed-orders"),
                               QStringLiteral("60")});
        // Counts by the prefix of the job name, so the ordinary seeded orders in the same list do
        // not enter the number.
        auto loadOrders = [](const Json& list) {
            return std::count_if(list.begin(), list.end(), [](const Json& row) {
                return textOf(row, "buyer_internal_po").startsWith(QLatin1String("Load order "));
            });
        };
        const QString buyer = loaded.signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
        QCOMPARE(loadOrders(loaded.call("GET", QStringLiteral("buyer/orders"), buyer).json()), 60);
        // Every third one is claimed by the demo seller's company.
        const QString seller = loaded.signIn(demoAccountOfKind(QStringLiteral("seller")).email, kGivenDemoPassword);
        // 60 orders with every third one claimed makes 20 in the seller's list.
        QCOMPARE(loadOrders(loaded.call("GET", QStringLiteral("seller/orders"), seller).json()), 20);
    }

    void ratingsAndStandingDocuments()
    {
        const Json row = listed(m_buyer, false, QStringLiteral("Closed and invoiced"));
        // The rating is sent as text, and 5 is one of the two values that are accepted.
        QCOMPARE(call("POST", QStringLiteral("orders/ratings"), m_buyer,
                      Json{{"po_number", row["buyer_po_number"]}, {"rating", "5"}})
                     .status,
                 200);
        // The invoice is a signed link like the confirmation, and it is there because the order is
        // already invoiced.
        QVERIFY(textOf(row, "buyer_invoice_url").contains(QLatin1String("/object/sign/")));
        const Json w9 = call("GET", QStringLiteral("buyer/w9form"), m_buyer).json();
        // The reply holds a link under "data", not the document. The link is fetched without a
        // token, and so is the seller's certificate below.
        QCOMPARE(m_backend->send("GET", textOf(w9, "data")).status, 200);
        const Json cert = call("GET", QStringLiteral("seller/settings/resale-certificate"), m_seller).json();
        QCOMPARE(m_backend->send("GET", textOf(cert, "data")).status, 200);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstOrderRoutes)
#include "tst_order_routes.moc"
