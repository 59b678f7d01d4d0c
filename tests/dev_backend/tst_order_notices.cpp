// The notifications the local backend raises from what the parties do: a
// placed order, a claim, a request on the claimed order and its answer, the
// seller giving the order up, and chat messages. Each reaches the recipient's
// own topic once, as the event of its kind, and the recipient's in-app list
// with the same id; the one who acted hears nothing of it.

#include "dev_backend/tst_server_parts/backend_process.h"
#include "core/supabase/supabase_realtime.h"
#include "seed/seed_data.h"
#include "support/demo_sign_ins.h"
#include "support/reply_fields.h"

#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace order_notices_test {

// One account's own topic, joined over the realtime socket; the notifications heard on it.
class TopicListener : public QObject {
public:
    // Blocks until the topic is joined and throws if the socket or the join takes longer than ten
    // seconds. Once it returns, whatever the test does next can be heard, so build the listeners
    // before the first action.
    TopicListener(BackendProcess& backend, const QString& token, qint64 userId)
    {
        QUrl url = realtimeEndpointFor(QUrl(backend.baseUrl()));
        url.setQuery(QStringLiteral("apikey=") + backend.publishableKey() + QStringLiteral("&vsn=1.0.0"));
        // Connected before open(), so no message can arrive ahead of its handler. What is kept is
        // the broadcast's envelope: its event names the kind, and the payload inside it holds the
        // notification's own fields.
        connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& message) {
            const Json m = tryParseJson(message).value_or(Json());
            if (textOf(m, "event") == QLatin1String("phx_reply"))
                joined = true;
            if (textOf(m, "event") == QLatin1String("broadcast"))
                heard.push_back(m["payload"]);
        });
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        m_socket.open(url);
        if (!connected.wait(10000))
            throw std::runtime_error("no realtime socket");
        // The topic is built from the numeric account id: user 7 would join
        // realtime:user:ferrolyn:7, and the join carries that account's access token.
        const QString topic = QStringLiteral("realtime:user:ferrolyn:%1").arg(userId);
        m_socket.sendTextMessage(dumpJsonString(Json{{"topic", toStd(topic)}, {"event", "phx_join"}, {"ref", "1"},
                                                    {"join_ref", "1"}, {"payload", Json{{"access_token", toStd(token)}}}}));
        // qWaitFor runs the event loop; a plain sleep would never let the handler above set
        // joined.
        if (!QTest::qWaitFor([this] { return joined; }, 10000))
            throw std::runtime_error("topic not joined");
    }
    // "event title reference" of each notification heard.
    QStringList notices() const
    {
        QStringList out;
        for (const Json& b : heard) {
            const QString event = textOf(b, "event");
            // The same topic carries other events, such as updateOrderManagementList after a
            // checkout. They are skipped so that the list's size counts notifications alone.
            if (event != QLatin1String("NOTIFICATION_BROADCAST") && event != QLatin1String("NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED"))
                continue;
            const Json& p = b["payload"];
            out << event + u' ' + textOf(p, "title") + u' ' + textOf(p, "reference_id");
        }
        return out;
    }
    // Selects by the presence of notification_id, not by event name, so the list can be shorter
    // than heard.
    QStringList ids() const
    {
        QStringList out;
        for (const Json& b : heard)
            if (b["payload"].contains("notification_id"))
                out << textOf(b["payload"], "notification_id");
        return out;
    }
    // Envelopes in order of arrival. Nothing is ever removed, so the expected counts in a test are
    // running totals.
    std::vector<Json> heard;
    bool joined = false;

private:
    // Declared last and therefore destroyed first, while heard and joined, which its handler
    // writes, still exist.
    QWebSocket m_socket;
};

} // namespace order_notices_test

// One backend process and one pair of sign-ins serve the whole class. The single test is a chain:
// each step acts on the order the step before it left behind.
class TstOrderNotices : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Access tokens, not account names; they are valid only for the process started in
    // initTestCase.
    QString m_buyer;
    QString m_seller;

    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }
    // Read from the seed data, without a request; it must be the id the backend knows the account
    // by, or the listener would join the wrong topic.
    qint64 idOf(const QString& kind) { return demoAccountOfKind(kind).user["id"].get<qint64>(); }
    // The list may hold rows that were there before the test, so callers look up single ids in it
    // and do not compare it whole.
    QStringList inAppIds(const QString& token)
    {
        QStringList out;
        for (const Json& row : call("GET", QStringLiteral("notifications/in-app"), token).json())
            out << textOf(row, "notification_id");
        return out;
    }

private slots:
    void initTestCase()
    {
        // The process is started with the same demo password the sign-ins below use.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_buyer = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
        m_seller = m_backend->signIn(demoAccountOfKind(QStringLiteral("seller")).email, kGivenDemoPassword);
    }
    void cleanupTestCase() { m_backend.reset(); }

    void placedClaimedDisputedReleasedAndChats()
    {
        using order_notices_test::TopicListener;
        // Both parties listen from before the first action, so a notice sent to the wrong side is
        // caught as well as a missing one. Running totals: the buyer gets placed, claimed, chat
        // and released (4), the seller claimed, chat and change request (3).
        TopicListener buyer(*m_backend, m_buyer, idOf(QStringLiteral("buyer")));
        TopicListener seller(*m_backend, m_seller, idOf(QStringLiteral("seller")));

        Json body = Json::parse(R"({"internal_po_number":"Notified","delivery_date":"3/10/26","payment_method":"ach_credit",
            "freight_term":"Delivered","checkout_local_timestamp":"2026-03-05T09:00:00.000",
            "shipping_details":{"line1":"1200 Industrial Pkwy","line2":null,"city":"Indianapolis","zip":"46204",
                                "address_nickname":null,"delivery_address_id":null},
            "cart_items":[{"line_id":1,"product_id":501,"qty":4,"qty_unit":"PC","price_unit":"LB","shape":"FLAT",
                           "description":"Flat bar","domestic_material_only":false,"product_tag":"",
                           "product_tag_mapping_id":"","reference_product_id":"","line_status":"",
                           "total_weight":null,"actual_total_weight":null}],
            "draft_id":null,"user_resale_cert_uuid":null,"delivery_date_offset":null,"order_type":"PO"})");
        // State ids come from the seed data, so the id is looked up by code and not written into
        // the JSON text.
        body["shipping_details"]["state_id"] = stateIdForCode("IN");
        const RawReply placed = call("POST", QStringLiteral("orders/buyer/checkout"), m_buyer, body);
        QCOMPARE(placed.status, 200);
        // Checkout answers with the bare PO number as text, not with a JSON object.
        const QString placedPo = QString::fromUtf8(placed.body);
        // Compares the whole list, so a second or different notice fails it too. The macro calls
        // notices() again on each try while the event loop delivers messages.
        QTRY_COMPARE_WITH_TIMEOUT(buyer.notices(), QStringList{"NOTIFICATION_BROADCAST Order placed " + placedPo}, 10000);

        // A claim: the buyer and the claiming seller, each on their own PO number.
        QString po;
        // Takes the first offer that can still be claimed; once po is set the other offers are
        // passed over.
        for (const Json& offer : call("GET", QStringLiteral("orders/seller/available"), m_seller).json())
            if (po.isEmpty() && textOf(offer, "claimed_by") == QLatin1String("READY_TO_CLAIM"))
                po = textOf(offer, "buyer_po_number");
        QVERIFY(!po.isEmpty());
        const RawReply claimed = call("POST", QStringLiteral("orders/seller/claim"), m_seller, Json{{"buyer_po_number", toStd(po)}});
        QCOMPARE(claimed.status, 200);
        // The claim gives the order a second number. From here the buyer's notices and calls use
        // po, the seller's use sellerPo.
        const QString sellerPo = textOf(claimed.json(), "seller_po_number");
        // The size is awaited first because last() on an empty list would assert, and on a short
        // one would show the previous notice.
        QTRY_COMPARE_WITH_TIMEOUT(buyer.notices().size(), 2, 10000);
        QCOMPARE(buyer.notices().last(), "NOTIFICATION_BROADCAST Order claimed " + po);
        QTRY_COMPARE_WITH_TIMEOUT(seller.notices(), QStringList{"NOTIFICATION_BROADCAST Order claimed " + sellerPo}, 10000);

        // Chat: the other side hears it, the sender does not.
        const RawReply chat = call("POST", QStringLiteral("chat/start-chat"), m_buyer, Json{{"reference_id", toStd(po)}});
        QCOMPARE(chat.status, 200);
        const Json channel = chat.json()["channel_id"];
        QCOMPARE(call("POST", QStringLiteral("chat/send-message"), m_seller, Json{{"channel_id", channel}, {"text", "Hi"}}).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(buyer.notices().size(), 3, 10000);
        QCOMPARE(buyer.notices().last(), "NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED New chat message " + po);
        // The seller already sent a message above. Had that raised a notice for the seller too,
        // this one would be its third and the closing count of 3 would not hold.
        QCOMPARE(call("POST", QStringLiteral("chat/send-message"), m_buyer, Json{{"channel_id", channel}, {"text", "Hello"}}).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(seller.notices().size(), 2, 10000);
        QCOMPARE(seller.notices().last(), "NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED New chat message " + sellerPo);

        // A cancellation request on the claimed order reaches the seller; the seller giving it up, the buyer.
        QCOMPARE(call("POST", QStringLiteral("orders/dispute"), m_buyer,
                      Json{{"po_number", toStd(po)}, {"order_level", Json{{"is_order_canceled", true}}}})
                     .status,
                 200);
        QTRY_COMPARE_WITH_TIMEOUT(seller.notices().size(), 3, 10000);
        QCOMPARE(seller.notices().last(), "NOTIFICATION_BROADCAST Order change request " + sellerPo);
        // The cancel route is addressed by the numeric order id, which the claim's answer is not
        // read for here, so it is looked up by PO number in the buyer's list.
        const Json row = [&] {
            for (const Json& r : call("GET", QStringLiteral("buyer/orders"), m_buyer).json())
                if (textOf(r, "buyer_po_number") == po)
                    return r;
            return Json();
        }();
        // The path takes the id both sides share, while the body names the order by the seller's
        // own number.
        QCOMPARE(call("POST", QStringLiteral("orders/%1/cancel").arg(jsonToText(row["id"])), m_seller,
                      Json{{"type", "SELLER_ORDER_CANCEL"}, {"po_number", toStd(sellerPo)}})
                     .status,
                 200);
        QTRY_COMPARE_WITH_TIMEOUT(buyer.notices().size(), 4, 10000);
        QCOMPARE(buyer.notices().last(), "NOTIFICATION_BROADCAST Order released " + po);

        // Each live notification is a row of its recipient's list, once.
        QTest::qWait(300);
        // The waits above stop as soon as a count is reached and cannot see a surplus. After 300
        // ms more of event handling the totals must still be 4 and 3, which catches a late
        // duplicate.
        QCOMPARE(buyer.notices().size(), 4);
        QCOMPARE(seller.notices().size(), 3);
        const QStringList buyerRows = inAppIds(m_buyer);
        const QStringList sellerRows = inAppIds(m_seller);
        // A count of exactly 1 rules out both a notice that was never stored and one stored twice.
        for (const QString& id : buyer.ids())
            QCOMPARE(buyerRows.count(id), 1);
        for (const QString& id : seller.ids())
            QCOMPARE(sellerRows.count(id), 1);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstOrderNotices)
#include "tst_order_notices.moc"
