// Seller claiming on the local backend: the offers are the tenant's unclaimed
// placed orders; checkout offers one live and a buyer's cancel withdraws it;
// a claim (exactly one winner however many try at once) makes the order the
// winning company's and tells the buyer live; each seller's own hidden and
// viewed flags, the badge value, and who may join or publish on the offer
// topics.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/seed_data.h"

#include "support/demo_sign_ins.h"

#include <QWebSocket>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// A raw Phoenix socket that records every message.
struct RawSocket {
    QWebSocket socket;
    // In order of arrival and never cleared, so the searches below also find messages that came
    // before they were called. Text that does not parse is kept as a null entry.
    std::vector<Json> messages;

    // Blocks until the connection is up and throws after ten seconds without one, so a constructed
    // RawSocket is ready to send.
    explicit RawSocket(BackendProcess& backend)
    {
        QUrl url(backend.baseUrl());
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/realtime/v1/websocket"));
        // Version 1.0.0 of the Phoenix protocol sends each message as a JSON object with named
        // fields, where 2.0.0 sends arrays. The searches below look fields up by name and depend
        // on this.
        url.setQuery(QStringLiteral("apikey=") + backend.publishableKey() + QStringLiteral("&vsn=1.0.0"));
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { messages.push_back(tryParseJson(text).value_or(Json())); });
        // The spy, like the message handler above, is attached before open() so that no signal can
        // slip by unseen.
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        if (!connected.wait(10000))
            throw std::runtime_error("websocket did not connect");
    }
    void send(const QString& topic, const char* event, const char* ref, const Json& payload)
    {
        // The "realtime:" prefix is added here, so callers pass the bare topic, such as
        // "po-claims:ferrolyn". join_ref is fixed at "1", the ref the joins in these tests use,
        // which ties later messages to that join. One socket therefore serves one topic.
        socket.sendTextMessage(dumpJsonString(Json{{"topic", toStd(QStringLiteral("realtime:") + topic)}, {"event", event},
                                                   {"ref", ref}, {"join_ref", "1"}, {"payload", payload}}));
    }
    // The status of the reply to `ref`; empty when none came.
    QString replyStatus(const char* ref)
    {
        // Scans what has arrived, then lets the event loop run for up to 20 ms, and repeats for
        // ten seconds at most. The first reply with the ref wins, so a ref should be used once per
        // socket. Messages are added only while events are processed, outside the inner loop, so
        // the loop's references stay valid.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            for (const Json& m : messages) {
                if (jsonString(m, "event") == QLatin1String("phx_reply") && jsonString(m, "ref") == QLatin1String(ref))
                    return jsonString(m["payload"], "status");
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return {};
    }
    // The payload of the first broadcast `event` whose order (the payload itself, or its "po_data")
    // has `po` as buyer PO number; null when none came in time.
    Json eventFor(const QString& event, const QString& po, int waitMs = 5000)
    {
        // Same polling as replyStatus. As it starts from the oldest message, a test can act first
        // and ask afterwards: an event that arrived in between is still found.
        QDeadlineTimer deadline(waitMs);
        while (!deadline.hasExpired()) {
            for (const Json& m : messages) {
                if (jsonString(m, "event") != QLatin1String("broadcast"))
                    continue;
                // A broadcast is nested twice: the message's payload names the event, and the
                // payload inside that holds the data.
                const Json& payload = m["payload"];
                if (jsonString(payload, "event") != event)
                    continue;
                const Json& data = payload["payload"];
                // "newPoAdded" wraps its order in "po_data", while "updateOrderManagementList" is
                // the order itself. The PO number is looked up in whichever applies, but the whole
                // data is returned, so callers step into "po_data" themselves.
                const Json& order = data.contains("po_data") ? data["po_data"] : data;
                if (jsonString(order, "buyer_po_number") == po)
                    return data;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return nullptr;
    }
    bool sawEvent(const QString& event, const QString& po, int waitMs = 5000)
    {
        return !eventFor(event, po, waitMs).is_null();
    }
    // For tests that need the topic to be open before they go on. It throws on a refusal and also
    // when no reply comes, since the status is then empty. Tests that expect a refusal use send()
    // and replyStatus() instead.
    void join(const QString& topic, const QString& token)
    {
        send(topic, "phx_join", "1", Json{{"access_token", toStd(token)}});
        if (replyStatus("1") != QLatin1String("ok"))
            throw std::runtime_error("join refused");
    }
};

} // namespace

// One backend process serves all the tests, so what one test claims, cancels or saves is still so
// in the next. Qt Test runs them in the order they are declared.
class TstSellerClaims : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Access tokens from signing in, not addresses. The two sellers belong to different companies,
    // which is what lets the tests tell a winner from a loser.
    QString m_seller;
    QString m_seller2;
    QString m_buyer;
    QString m_admin;

    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }
    Json offers(const QString& token)
    {
        const RawReply reply = call("GET", QStringLiteral("orders/seller/available"), token);
        // Throws because QVERIFY returns from its function without a value and so cannot be used
        // in one that returns something. The other helpers here do the same.
        if (reply.status != 200 || !reply.json().is_array())
            throw std::runtime_error("no offer list");
        return reply.json();
    }
    // A claimable offer nobody has claimed yet, taken from the list.
    QString nextClaimable()
    {
        // Pending offers are passed over, as a claim on them is refused. The PO number is noted
        // before it is handed out, so no two tests get the same order.
        for (const Json& o : offers(m_seller2)) {
            const QString po = jsonString(o, "buyer_po_number");
            if (jsonString(o, "claimed_by") == QLatin1String("READY_TO_CLAIM") && !m_used.contains(po)) {
                m_used << po;
                return po;
            }
        }
        throw std::runtime_error("no claimable offer left");
    }
    // A claimed order leaves the offer list by itself, but a released one comes back; this record
    // keeps it from being picked again.
    QStringList m_used;

    Json offerOf(const QString& token, const QString& po)
    {
        // Null means the list was fetched and does not hold the order, which the tests take as
        // "withdrawn" or "claimed". A failed request throws in offers() and cannot be mistaken for
        // that.
        for (const Json& o : offers(token)) {
            if (jsonString(o, "buyer_po_number") == po)
                return o;
        }
        return nullptr;
    }
    // The order as a side's order-management list shows it; null when that list does not hold it.
    Json listedOrder(const QString& token, bool seller, const QString& po)
    {
        const RawReply list = call("GET", seller ? QStringLiteral("seller/orders") : QStringLiteral("buyer/orders"), token);
        // A failed request must not look like a missing order, since several tests expect null
        // here.
        if (list.status != 200)
            throw std::runtime_error("order list failed");
        for (const Json& row : list.json()) {
            if (jsonString(row, "buyer_po_number") == po)
                return row;
        }
        return nullptr;
    }
    // A new order of the demo buyer, pending for the sellers until the reference data's minutes pass.
    QString placeOrder()
    {
        // A cart of one line, paid by "ach_credit". Other tests rely on these values: the job name
        // comes back as the offer's "buyer_internal_po", the item count must be 1, and the payment
        // method puts the order on the console's ACH list.
        Json body = Json::parse(R"({"internal_po_number":"Fresh job","delivery_date":"3/10/27","payment_method":"ach_credit",
            "freight_term":"Delivered","shipping_details":{"line1":"1200 Industrial Pkwy","line2":null,
            "city":"Indianapolis","zip":"46204","address_nickname":null,"delivery_address_id":null},
            "cart_items":[{"line_id":1,"product_id":501,"qty":4,"qty_unit":"PC","price_unit":"LB","shape":"FLAT",
                           "description":"Flat bar","domestic_material_only":false,"product_tag":"","line_status":"",
                           "product_tag_mapping_id":"","reference_product_id":"","total_weight":null,
                           "actual_total_weight":null}],
            "draft_id":null,"user_resale_cert_uuid":null,"checkout_local_timestamp":"2026-03-05T09:00:00.000",
            "delivery_date_offset":null,"order_type":"PO"})");
        // The state id is looked up by code, so the text above does not depend on how the
        // reference data numbers its states.
        body["shipping_details"]["state_id"] = stateIdForCode("IN");
        const RawReply reply = call("POST", QStringLiteral("orders/buyer/checkout"), m_buyer, body);
        if (reply.status != 200)
            throw std::runtime_error("checkout failed");
        // The reply body is the new buyer PO number as plain text, not JSON.
        return QString::fromUtf8(reply.body);
    }
    QString buyerTopic() const
    {
        // The account's numeric id ends the topic; an id of 7 would give "user:ferrolyn:7".
        return QStringLiteral("user:ferrolyn:%1").arg(demoAccountOfKind(QStringLiteral("buyer")).user["id"].get<qint64>());
    }

private slots:
    void initTestCase()
    {
        // The demo password is passed to the process at its start, so the sign-ins below know it.
        // Each account signs in once and its token serves the whole run.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_seller = m_backend->signIn(demoAccountOfKind(QStringLiteral("seller")).email, kGivenDemoPassword);
        m_seller2 = m_backend->signIn(kDemoSecondSeller, kGivenDemoPassword);
        m_buyer = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
        m_admin = m_backend->signIn(demoAccountOfKind(QStringLiteral("admin")).email, kGivenDemoPassword);
    }

    void offersAreTheTenantsUnclaimedOrders()
    {
        // A signed-in buyer is known but not allowed (403); a request without a token is not
        // signed in at all (401).
        QCOMPARE(call("GET", QStringLiteral("orders/seller/available"), m_buyer).status, 403);
        QCOMPARE(call("GET", QStringLiteral("orders/seller/available"), QString()).status, 401);
        const Json list = offers(m_seller);
        QStringList offered;
        int pending = 0, ready = 0, hidden = 0, willCall = 0, marketplacePay = 0;
        for (const Json& o : list) {
            offered << jsonString(o, "buyer_po_number");
            // Each comparison adds 0 or 1 to its counter.
            pending += jsonString(o, "claimed_by") == QLatin1String("PENDING");
            ready += jsonString(o, "claimed_by") == QLatin1String("READY_TO_CLAIM");
            hidden += o.value("is_order_hidden", false);
            willCall += jsonString(o, "freight_term") == QLatin1String("Will Call");
            marketplacePay += jsonString(o, "payment_method") == QLatin1String("mardex_pay");
            // Sellers see their own prices only.
            QVERIFY(!o.contains("buyer_po_price"));
            // A missing price reads as 0 and fails as well.
            QVERIFY(o.value("seller_po_price", 0.0) > 0);
            QVERIFY(!o["items"].empty());
        }
        QVERIFY(pending > 0 && ready > 0);
        // The exact counts describe the seeded orders, so this test comes before those that claim
        // or cancel: nextClaimable() could take the one "Will Call" order.
        QCOMPARE(hidden, 2);
        QCOMPARE(willCall, 1);
        QVERIFY(marketplacePay >= 1);
        // Exactly the buyer's placed orders that no seller holds and that are not cancelled.
        QStringList unclaimed;
        // The expected set is worked out from the other side, the buyer's own order list, and not
        // from the endpoint under test.
        for (const Json& row : call("GET", QStringLiteral("buyer/orders"), m_buyer).json()) {
            if (row["seller_po_number"].is_null() && row["cancel_date"].is_null())
                unclaimed << jsonString(row, "buyer_po_number");
        }
        // The lists compare element by element and come from different endpoints, so both are
        // sorted first.
        offered.sort();
        unclaimed.sort();
        QCOMPARE(offered, unclaimed);
        // Hidden flags are the first seller's own: the second sees none.
        for (const Json& o : offers(m_seller2))
            QVERIFY(!o.value("is_order_hidden", true));
    }

    void claimMakesTheOrderTheWinnersAndLaterClaimsConflict()
    {
        // The claims go winner, other company, winner again, unknown number, and must give 200,
        // 409, 200 and 404. The checks after them look at the same order from each party's lists.
        const QString po = nextClaimable();
        QVERIFY(listedOrder(m_seller2, true, po).is_null());
        const RawReply first = call("POST", QStringLiteral("orders/seller/claim"), m_seller2, Json{{"buyer_po_number", toStd(po)}});
        QCOMPARE(first.status, 200);
        const QString sellerPo = jsonString(first.json(), "seller_po_number");
        // The seller's PO number is a separate one from the buyer's, so each side's papers carry
        // their own.
        QVERIFY(!sellerPo.isEmpty() && sellerPo != po);
        QVERIFY(!jsonString(first.json(), "buyer_internal_po").isEmpty());
        const RawReply second = call("POST", QStringLiteral("orders/seller/claim"), m_seller, Json{{"buyer_po_number", toStd(po)}});
        QCOMPARE(second.status, 409);
        // The winner asking again (its reply was lost) is told it won, with the same numbers.
        const RawReply retry = call("POST", QStringLiteral("orders/seller/claim"), m_seller2, Json{{"buyer_po_number", toStd(po)}});
        QCOMPARE(retry.status, 200);
        QCOMPARE(jsonString(retry.json(), "seller_po_number"), sellerPo);
        QCOMPARE(jsonString(retry.json(), "buyer_internal_po"), jsonString(first.json(), "buyer_internal_po"));
        const RawReply unknown = call("POST", QStringLiteral("orders/seller/claim"), m_seller, Json{{"buyer_po_number", "S-NOPE"}});
        QCOMPARE(unknown.status, 404);
        // A claimed order is gone from the offers of both sellers, the winner included; it is now
        // found in order management.
        QVERIFY(offerOf(m_seller, po).is_null());
        QVERIFY(offerOf(m_seller2, po).is_null());
        // Order management: the winner's company holds it under the reply's number, the loser's does not.
        const Json held = listedOrder(m_seller2, true, po);
        QVERIFY(held.is_object());
        QCOMPARE(jsonString(held, "seller_po_number"), sellerPo);
        QCOMPARE(jsonString(held, "order_status"), QStringLiteral("CLAIMED"));
        QVERIFY(!jsonString(held, "seller_claimed_pdf_url").isEmpty());
        QVERIFY(listedOrder(m_seller, true, po).is_null());
        const Json bought = listedOrder(m_buyer, false, po);
        QCOMPARE(jsonString(bought, "seller_po_number"), sellerPo);
        // The buyer's list names the company that won.
        QCOMPARE(jsonString(bought, "seller_company_name"), QStringLiteral("Gulf Coast Metals"));
    }

    void pendingOfferCannotBeClaimedYet()
    {
        // A fresh order: pending for minutes, whatever the seed's timer has done meanwhile.
        const QString po = placeOrder();
        QCOMPARE(jsonString(offerOf(m_seller2, po), "claimed_by"), QStringLiteral("PENDING"));
        const RawReply r = call("POST", QStringLiteral("orders/seller/claim"), m_seller2, Json{{"buyer_po_number", toStd(po)}});
        // An offer that is not open yet answers 422, unlike the 409 for one another company holds.
        QCOMPARE(r.status, 422);
        // The refused claim has left nothing behind: the buyer's order still has no seller number.
        QVERIFY(listedOrder(m_buyer, false, po)["seller_po_number"].is_null());
    }

    void checkoutIsOfferedLiveAndACancelWithdrawsIt()
    {
        RawSocket watcher(*m_backend);
        // Joined before the order is placed, so the announcement cannot go out while nobody
        // listens.
        watcher.join(QStringLiteral("po-claims:ferrolyn"), m_seller);
        const QString po = placeOrder();
        const Json added = watcher.eventFor(QStringLiteral("newPoAdded"), po);
        QVERIFY(added.is_object());
        QCOMPARE(jsonString(added["po_data"], "claimed_by"), QStringLiteral("PENDING"));
        QCOMPARE(jsonString(added["po_data"], "buyer_internal_po"), QStringLiteral("Fresh job"));
        QCOMPARE(added["po_data"]["items"].size(), size_t(1));

        // The cancel address takes the order's row id, which checkout does not return, so it is
        // looked up in the buyer's list. The PO number goes in the body.
        const Json row = listedOrder(m_buyer, false, po);
        QCOMPARE(call("POST", QStringLiteral("orders/%1/cancel").arg(row["id"].get<qint64>()), m_buyer,
                      Json{{"po_number", toStd(po)}, {"type", "BUYER_ORDER_CANCEL"}})
                     .status,
                 200);
        // The withdrawal must show both ways: pushed to sellers who are watching, and in the list
        // a seller fetches afresh.
        QVERIFY(watcher.sawEvent(QStringLiteral("poCancel"), po));
        QVERIFY(offerOf(m_seller, po).is_null());
    }

    // Twenty claims of one order in flight at once over separate connections,
    // half from each of two companies: one company wins, each of its claims is
    // told so with the same seller PO, each of the other's gets a conflict.
    void twentySimultaneousClaimsHaveExactlyOneWinner()
    {
        const QString po = nextClaimable();
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        std::vector<QNetworkReply*> replies;
        const QByteArray body = dumpJson(Json{{"buyer_po_number", toStd(po)}});
        for (int i = 0; i < 20; ++i) {
            // A single manager opens only a few HTTP/1.1 connections to a host and queues the
            // rest. One manager per request lets all twenty be in flight together.
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkRequest request{QUrl(m_backend->functionUrl(QStringLiteral("orders/seller/claim")))};
            request.setRawHeader("Content-Type", "application/json");
            // Even numbers claim for the second seller and odd ones for the first, so index 0 of
            // the counters below is the second seller and index 1 the first.
            request.setRawHeader("Authorization", "Bearer " + (i % 2 ? m_seller : m_seller2).toUtf8());
            replies.push_back(managers.back()->post(request, body));
        }
        // Nothing is sent until the event loop runs. This macro runs it while it waits, which
        // starts the posts and collects their replies.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); }), 30000);
        int wins[2] = {0, 0}, conflicts[2] = {0, 0};
        QSet<QString> sellerPos;
        for (int i = 0; i < 20; ++i) {
            QNetworkReply* r = replies[std::size_t(i)];
            const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            wins[i % 2] += status == 200;
            conflicts[i % 2] += status == 409;
            // A set, so ten equal seller numbers count as one; a second entry would mean the order
            // had been claimed twice.
            if (status == 200)
                sellerPos << jsonString(Json::parse(r->readAll().toStdString()), "seller_po_number");
            r->deleteLater();
        }
        // Either company may win, but the split must be ten wins against ten conflicts. These add
        // up to the twenty requests, so any other status, such as a server error, fails the check.
        QVERIFY2((wins[0] == 10 && conflicts[1] == 10) || (wins[1] == 10 && conflicts[0] == 10),
                 qPrintable(QStringLiteral("%1/%2 wins, %3/%4 conflicts").arg(wins[0]).arg(wins[1]).arg(conflicts[0]).arg(conflicts[1])));
        QCOMPARE(sellerPos.size(), 1);
    }

    void visibilityAndViewsArePerSeller()
    {
        const Json list = offers(m_seller2);
        // These endpoints go by the offer's "id", not by its PO number.
        const QString id = jsonString(list.at(0), "id");
        QCOMPARE(call("POST", QStringLiteral("orders/seller/visibility"), m_seller2, Json{{"id", toStd(id)}, {"hide", true}}).status, 200);
        QCOMPARE(call("POST", QStringLiteral("orders/seller/views"), m_seller2, Json{{"id", toStd(id)}}).status, 200);
        // Fetches the list anew on each call and gives the pair (hidden, viewed). An offer that is
        // not listed counts as neither.
        auto flagsOf = [&](const QString& token) {
            for (const Json& o : offers(token)) {
                if (jsonString(o, "id") == id)
                    return std::make_pair(o.value("is_order_hidden", false), o.value("is_order_view", false));
            }
            return std::make_pair(false, false);
        };
        QCOMPARE(flagsOf(m_seller2), std::make_pair(true, true));
        QCOMPARE(flagsOf(m_seller), std::make_pair(false, false));
        QCOMPARE(call("POST", QStringLiteral("orders/seller/visibility"), m_seller2, Json{{"id", toStd(id)}, {"hide", false}}).status, 200);
        // Showing the offer again clears the hidden flag and leaves the viewed one: the two are
        // stored independently.
        QCOMPARE(flagsOf(m_seller2), std::make_pair(false, true));
        // The flag must be a real boolean, so text is turned down with 400. An unknown id gives
        // 404.
        QCOMPARE(call("POST", QStringLiteral("orders/seller/visibility"), m_seller2, Json{{"id", toStd(id)}, {"hide", "yes"}}).status, 400);
        QCOMPARE(call("POST", QStringLiteral("orders/seller/views"), m_seller2, Json{{"id", "no-such"}}).status, 404);
    }

    void badgeListIsKeptPerUser()
    {
        QCOMPARE(call("POST", QStringLiteral("notifications/ui-event-data"), m_seller,
                      Json{{"viewedOrdersListForBadgeCount", Json::array({"S1", "S2"})}}).status, 200);
        const Json mine = call("GET", QStringLiteral("notifications/ui-event-data"), m_seller).json();
        // The list is posted as a JSON array but comes back as a string holding the array's text,
        // so the comparison is with ["S1","S2"] as text. A user who has saved nothing gets "[]".
        QCOMPARE(jsonString(mine, "viewedOrdersListForBadgeCount"), QStringLiteral("[\"S1\",\"S2\"]"));
        const Json theirs = call("GET", QStringLiteral("notifications/ui-event-data"), m_seller2).json();
        QCOMPARE(jsonString(theirs, "viewedOrdersListForBadgeCount"), QStringLiteral("[]"));
        // The entries must be strings; a number is refused with 400.
        QCOMPARE(call("POST", QStringLiteral("notifications/ui-event-data"), m_seller,
                      Json{{"viewedOrdersListForBadgeCount", Json::array({1})}}).status, 400);
    }

    void gateSavesCompleteTheSellerSettings()
    {
        const Json before = call("GET", QStringLiteral("seller/settings"), m_seller).json();
        QVERIFY(jsonString(before["company"]["address"], "line1").isEmpty());
        // Starts from the user record the server sent, so each save changes nothing but the phone.
        Json profile = before["user"];
        profile["phone"] = "555-123";
        // Six digits are too few for a phone number, so the save is refused with 422.
        QCOMPARE(call("POST", QStringLiteral("seller/settings/profile"), m_seller, profile).status, 422);
        QCOMPARE(call("POST", QStringLiteral("seller/settings/company"), m_seller,
                      Json{{"company_name", "Demo Steel Supply"},
                           {"company_address", Json{{"line1", "1 Mill Rd"}, {"line2", nullptr}, {"city", "Tulsa"}, {"state_id", 37}, {"zip", "74103"}}},
                           {"send_invoices_to", "ap@ferrolyn.example"},
                           {"shipping_docs_to", "docs@ferrolyn.example"}})
                     .status,
                 200);
        // Ten digits in a common written form are accepted. The stored value keeps the digits
        // alone: "(918) 555-0142" reads back as "9185550142".
        profile["phone"] = "(918) 555-0142";
        QCOMPARE(call("POST", QStringLiteral("seller/settings/profile"), m_seller, profile).status, 200);
        const Json after = call("GET", QStringLiteral("seller/settings"), m_seller).json();
        QCOMPARE(jsonString(after["company"]["address"], "line1"), QStringLiteral("1 Mill Rd"));
        // The address was saved with a numeric state id; the settings give back the matching code
        // as well.
        QCOMPARE(jsonString(after["company"]["address"], "state_code"), QStringLiteral("OK"));
        QCOMPARE(jsonString(after["user"], "phone"), QStringLiteral("9185550142"));
        // The second seller's settings are filled in from the seed, in contrast to the first,
        // whose address was blank above.
        const Json complete = call("GET", QStringLiteral("seller/settings"), m_seller2).json();
        QCOMPARE(complete["shipments"]["order_claim_preferences"], Json(1));
    }

    void offerTopicIsForTheTenantsSellersAndServerOnly_data()
    {
        // Each row is an account, a topic and the status its join must get. Most topics are tried
        // from both sides, once by an account that may join and once by one that may not. "self"
        // stands for the account's own id, known only once it has signed in.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("status");
        QTest::addRow("seller joins its tenant's offers") << "seller" << "po-claims:ferrolyn" << "ok";
        QTest::addRow("second seller joins their own topic") << "seller2" << "user:ferrolyn:self" << "ok";
        QTest::addRow("buyer may not read offers") << "buyer" << "po-claims:ferrolyn" << "error";
        QTest::addRow("seller of another tenant's topic") << "seller" << "po-claims:other" << "error";
        QTest::addRow("seller broadcasts") << "seller" << "broadcast-seller:ferrolyn" << "ok";
        QTest::addRow("buyer not on seller broadcasts") << "buyer" << "broadcast-seller:ferrolyn" << "error";
        QTest::addRow("buyer broadcasts") << "buyer" << "broadcast-buyer:ferrolyn" << "ok";
        QTest::addRow("admin on the non-seller broadcasts") << "admin" << "broadcast-buyer:ferrolyn" << "ok";
        QTest::addRow("seller not on buyer broadcasts") << "seller" << "broadcast-buyer:ferrolyn" << "error";
        QTest::addRow("admin not on seller broadcasts") << "admin" << "broadcast-seller:ferrolyn" << "error";
        QTest::addRow("another tenant's broadcasts") << "buyer" << "broadcast:other" << "error";
        QTest::addRow("chat without a participant") << "buyer" << "chat:abc" << "error";
    }
    void offerTopicIsForTheTenantsSellersAndServerOnly()
    {
        QFETCH(QString, who);
        QFETCH(QString, topic);
        QFETCH(QString, status);
        // Any name other than the three tested for here means the first seller.
        const QString token = who == QLatin1String("buyer")     ? m_buyer
                              : who == QLatin1String("seller2") ? m_seller2
                              : who == QLatin1String("admin")   ? m_admin
                                                                : m_seller;
        if (topic.endsWith(QLatin1String(":self"))) {
            // The user topic of the account itself, by the id its session's user record carries.
            const Json session = call("GET", QStringLiteral("auth/session"), token).json();
            // For an account with id 12, "user:ferrolyn:self" becomes "user:ferrolyn:12".
            topic.replace(QStringLiteral("self"), jsonToText(session["user"].value("id", Json())));
        }
        // A new socket for each row, as an earlier reply to ref "1" would otherwise answer for
        // this join.
        RawSocket socket(*m_backend);
        socket.send(topic, "phx_join", "1", Json{{"access_token", toStd(token)}});
        QCOMPARE(socket.replyStatus("1"), status);
    }

    void clientsCannotForgeOffers()
    {
        RawSocket socket(*m_backend);
        socket.send(QStringLiteral("po-claims:ferrolyn"), "phx_join", "1", Json{{"access_token", toStd(m_seller)}});
        // The join has to succeed first, so that the error below can only be about publishing and
        // not about the topic being closed to this seller.
        QCOMPARE(socket.replyStatus("1"), QStringLiteral("ok"));
        // Sent under ref "2" so that its reply is told apart from the join's.
        socket.send(QStringLiteral("po-claims:ferrolyn"), "broadcast", "2",
                    Json{{"type", "broadcast"}, {"event", "poAccepted"}, {"payload", Json{{"buyer_po_number", "S1"}}}});
        QCOMPARE(socket.replyStatus("2"), QStringLiteral("error"));
    }

    // A console close of every line of an unclaimed order ends it: the
    // sellers' live lists drop it as they do for a cancel.
    void aConsoleCloseWithdrawsAnUnclaimedOffer()
    {
        RawSocket watcher(*m_backend);
        watcher.join(QStringLiteral("po-claims:ferrolyn"), m_seller);
        const QString po = placeOrder();
        QVERIFY(watcher.eventFor(QStringLiteral("newPoAdded"), po).is_object());
        // The order is on the ACH list because placeOrder() pays by "ach_credit".
        const RawReply list = call("GET", QStringLiteral("admin/close-orders/ach"), m_admin);
        QCOMPARE(list.status, 200);
        // Collects every line of this one order, each with its full due amount as paid, so that
        // nothing of the order stays open. The array stays empty if the list lacks the order,
        // which is checked before the close is sent.
        Json chosen = Json::array();
        for (const Json& order : list.json())
            if (jsonString(order, "buyer_po_number") == po)
                for (const Json& line : order["purchase_order_lines"])
                    chosen.push_back(Json{{"id", line["id"]},
                                          {"po_line", line["po_line"]},
                                          {"buyer_paid_amt", line["due_amount"]},
                                          {"expected_due_amount", line["due_amount"]}});
        QVERIFY(!chosen.empty());
        const RawReply closed = call("POST", QStringLiteral("admin/close-orders/action"), m_admin,
                                     Json{{"po_number", toStd(po)}, {"type", "BUYER"}, {"purchase_order_line", chosen},
                                          {"request_id", toStd(QStringLiteral("close-") + po)}});
        QCOMPARE(closed.status, 200);
        QVERIFY(watcher.sawEvent(QStringLiteral("poCancel"), po));
        QVERIFY(offerOf(m_seller, po).is_null());
    }

    void claimIsAnnouncedToEverySellerAndToTheBuyer()
    {
        RawSocket watcher(*m_backend);
        watcher.join(QStringLiteral("po-claims:ferrolyn"), m_seller);
        RawSocket buyer(*m_backend);
        // The buyer listens on the account's own topic, as offers are closed to buyers.
        buyer.join(buyerTopic(), m_buyer);
        const QString po = nextClaimable();
        // The second seller claims while the first one watches, so the event is seen to reach a
        // seller other than the one who claimed.
        const RawReply claimed = call("POST", QStringLiteral("orders/seller/claim"), m_seller2, Json{{"buyer_po_number", toStd(po)}});
        QCOMPARE(claimed.status, 200);
        QVERIFY(watcher.sawEvent(QStringLiteral("poAccepted"), po));
        // The buyer's event is the order row itself, so the number can be compared directly with
        // the one in the claim's reply.
        const Json row = buyer.eventFor(QStringLiteral("updateOrderManagementList"), po);
        QCOMPARE(jsonString(row, "seller_po_number"), jsonString(claimed.json(), "seller_po_number"));
        QCOMPARE(jsonString(row, "seller_company_name"), QStringLiteral("Gulf Coast Metals"));
    }

    void aReleasedClaimIsOfferedAgain()
    {
        RawSocket watcher(*m_backend);
        watcher.join(QStringLiteral("po-claims:ferrolyn"), m_seller);
        const QString po = nextClaimable();
        const RawReply claimed = call("POST", QStringLiteral("orders/seller/claim"), m_seller2, Json{{"buyer_po_number", toStd(po)}});
        QCOMPARE(claimed.status, 200);
        const Json held = listedOrder(m_seller2, true, po);
        // The same address as a buyer's cancel, but with the seller's PO number and the seller's
        // type. This gives the order back instead of ending it.
        QCOMPARE(call("POST", QStringLiteral("orders/%1/cancel").arg(held["id"].get<qint64>()), m_seller2,
                      Json{{"po_number", held["seller_po_number"]}, {"type", "SELLER_ORDER_CANCEL"}})
                     .status,
                 200);
        // The order was placed before the watcher joined, so this event comes from the release and
        // not from checkout. Unlike a fresh order it is claimable at once, without a pending time.
        QCOMPARE(jsonString(watcher.eventFor(QStringLiteral("newPoAdded"), po)["po_data"], "claimed_by"),
                 QStringLiteral("READY_TO_CLAIM"));
        QCOMPARE(jsonString(offerOf(m_seller, po), "claimed_by"), QStringLiteral("READY_TO_CLAIM"));
        // The other company can now claim it, so nothing of the first claim still holds the order.
        QCOMPARE(call("POST", QStringLiteral("orders/seller/claim"), m_seller, Json{{"buyer_po_number", toStd(po)}}).status, 200);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstSellerClaims)
#include "tst_seller_claims.moc"
