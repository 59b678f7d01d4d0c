// Seller claiming on the local backend: offers per tenant, the claim (exactly
// one winner however many try at once), each seller's own hidden and viewed
// flags, the badge value, and who may join or publish on the offer topics.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/seed_data.h"

#include <QWebSocket>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

const QString kPassword = QStringLiteral("Test-Pass-4821");
const QString kSecondSeller = QStringLiteral("seller2@demo.ferrolyn.test");

// A raw Phoenix socket that records every message.
struct RawSocket {
    QWebSocket socket;
    std::vector<Json> messages;

    explicit RawSocket(BackendProcess& backend)
    {
        QUrl url(backend.baseUrl());
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/realtime/v1/websocket"));
        url.setQuery(QStringLiteral("apikey=") + backend.publishableKey() + QStringLiteral("&vsn=1.0.0"));
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { messages.push_back(tryParseJson(text).value_or(Json())); });
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        if (!connected.wait(10000))
            throw std::runtime_error("websocket did not connect");
    }
    void send(const QString& topic, const char* event, const char* ref, const Json& payload)
    {
        socket.sendTextMessage(dumpJsonString(Json{{"topic", toStd(QStringLiteral("realtime:") + topic)}, {"event", event},
                                                   {"ref", ref}, {"join_ref", "1"}, {"payload", payload}}));
    }
    // The status of the reply to `ref`; empty when none came.
    QString replyStatus(const char* ref)
    {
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
    bool sawEvent(const QString& event, const QString& po, int waitMs = 5000)
    {
        QDeadlineTimer deadline(waitMs);
        while (!deadline.hasExpired()) {
            for (const Json& m : messages) {
                if (jsonString(m, "event") != QLatin1String("broadcast"))
                    continue;
                const Json& payload = m["payload"];
                if (jsonString(payload, "event") == event && jsonString(payload["payload"], "buyer_po_number") == po)
                    return true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return false;
    }
};

} // namespace

class TstSellerClaims : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QString m_seller;
    QString m_seller2;
    QString m_buyer;

    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }
    Json offers(const QString& token)
    {
        const RawReply reply = call("GET", QStringLiteral("orders/seller/available"), token);
        if (reply.status != 200 || !reply.json().is_array())
            throw std::runtime_error("no offer list");
        return reply.json();
    }
    // A claimable offer nobody has claimed yet, taken from the list.
    QString nextClaimable()
    {
        for (const Json& o : offers(m_seller2)) {
            const QString po = jsonString(o, "buyer_po_number");
            if (jsonString(o, "claimed_by") == QLatin1String("READY_TO_CLAIM") && !m_used.contains(po)) {
                m_used << po;
                return po;
            }
        }
        throw std::runtime_error("no claimable offer left");
    }
    QStringList m_used;

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kPassword});
        m_seller = m_backend->signIn(demoAccountOfKind(QStringLiteral("seller")).email, kPassword);
        m_seller2 = m_backend->signIn(kSecondSeller, kPassword);
        m_buyer = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kPassword);
    }

    void offersAreForSellersOnlyWithTheSeedsMix()
    {
        QCOMPARE(call("GET", QStringLiteral("orders/seller/available"), m_buyer).status, 403);
        QCOMPARE(call("GET", QStringLiteral("orders/seller/available"), QString()).status, 401);
        const Json list = offers(m_seller);
        int pending = 0, ready = 0, hidden = 0, willCall = 0, marketplacePay = 0;
        for (const Json& o : list) {
            pending += jsonString(o, "claimed_by") == QLatin1String("PENDING");
            ready += jsonString(o, "claimed_by") == QLatin1String("READY_TO_CLAIM");
            hidden += o.value("is_order_hidden", false);
            willCall += jsonString(o, "freight_term") == QLatin1String("Will Call");
            marketplacePay += jsonString(o, "payment_method") == QLatin1String("mardex_pay");
        }
        QVERIFY(pending > 0 && ready > 0);
        QCOMPARE(hidden, 2);
        QCOMPARE(willCall, 1);
        QCOMPARE(marketplacePay, 1);
        // Hidden flags are the first seller's own: the second sees none.
        for (const Json& o : offers(m_seller2))
            QVERIFY(!o.value("is_order_hidden", true));
    }

    void claimWinsOnceAndLaterClaimsConflict()
    {
        const QString po = nextClaimable();
        const RawReply first = call("POST", QStringLiteral("orders/seller/claim"), m_seller2, Json{{"buyer_po_number", toStd(po)}});
        QCOMPARE(first.status, 200);
        QCOMPARE(jsonString(first.json(), "seller_po_number").left(1), QStringLiteral("P"));
        QVERIFY(!jsonString(first.json(), "buyer_internal_po").isEmpty());
        const RawReply second = call("POST", QStringLiteral("orders/seller/claim"), m_seller, Json{{"buyer_po_number", toStd(po)}});
        QCOMPARE(second.status, 409);
        const RawReply unknown = call("POST", QStringLiteral("orders/seller/claim"), m_seller, Json{{"buyer_po_number", "S-NOPE"}});
        QCOMPARE(unknown.status, 404);
        for (const Json& o : offers(m_seller))
            QVERIFY(jsonString(o, "buyer_po_number") != po);
    }

    void pendingOfferCannotBeClaimedYet()
    {
        for (const Json& o : offers(m_seller2)) {
            if (jsonString(o, "claimed_by") != QLatin1String("PENDING"))
                continue;
            const RawReply r = call("POST", QStringLiteral("orders/seller/claim"), m_seller2,
                                    Json{{"buyer_po_number", o["buyer_po_number"]}});
            QCOMPARE(r.status, 422);
            return;
        }
        QSKIP("every pending offer has turned claimable already");
    }

    // Twenty claims of one order in flight at once over separate connections: one wins.
    void twentySimultaneousClaimsHaveExactlyOneWinner()
    {
        const QString po = nextClaimable();
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        std::vector<QNetworkReply*> replies;
        const QByteArray body = dumpJson(Json{{"buyer_po_number", toStd(po)}});
        for (int i = 0; i < 20; ++i) {
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkRequest request{QUrl(m_backend->functionUrl(QStringLiteral("orders/seller/claim")))};
            request.setRawHeader("Content-Type", "application/json");
            request.setRawHeader("Authorization", "Bearer " + (i % 2 ? m_seller : m_seller2).toUtf8());
            replies.push_back(managers.back()->post(request, body));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); }), 30000);
        int wins = 0, conflicts = 0;
        for (QNetworkReply* r : replies) {
            const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            wins += status == 200;
            conflicts += status == 409;
            r->deleteLater();
        }
        QCOMPARE(wins, 1);
        QCOMPARE(conflicts, 19);
    }

    void visibilityAndViewsArePerSeller()
    {
        const Json list = offers(m_seller2);
        const QString id = jsonString(list.at(0), "id");
        QCOMPARE(call("POST", QStringLiteral("orders/seller/visibility"), m_seller2, Json{{"id", toStd(id)}, {"hide", true}}).status, 200);
        QCOMPARE(call("POST", QStringLiteral("orders/seller/views"), m_seller2, Json{{"id", toStd(id)}}).status, 200);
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
        QCOMPARE(flagsOf(m_seller2), std::make_pair(false, true));
        QCOMPARE(call("POST", QStringLiteral("orders/seller/visibility"), m_seller2, Json{{"id", toStd(id)}, {"hide", "yes"}}).status, 400);
        QCOMPARE(call("POST", QStringLiteral("orders/seller/views"), m_seller2, Json{{"id", "no-such"}}).status, 404);
    }

    void badgeListIsKeptPerUser()
    {
        QCOMPARE(call("POST", QStringLiteral("notifications/ui-event-data"), m_seller,
                      Json{{"viewedOrdersListForBadgeCount", Json::array({"S1", "S2"})}}).status, 200);
        const Json mine = call("GET", QStringLiteral("notifications/ui-event-data"), m_seller).json();
        QCOMPARE(jsonString(mine, "viewedOrdersListForBadgeCount"), QStringLiteral("[\"S1\",\"S2\"]"));
        const Json theirs = call("GET", QStringLiteral("notifications/ui-event-data"), m_seller2).json();
        QCOMPARE(jsonString(theirs, "viewedOrdersListForBadgeCount"), QStringLiteral("[]"));
        QCOMPARE(call("POST", QStringLiteral("notifications/ui-event-data"), m_seller,
                      Json{{"viewedOrdersListForBadgeCount", Json::array({1})}}).status, 400);
    }

    void gateSavesCompleteTheSellerSettings()
    {
        const Json before = call("GET", QStringLiteral("seller/settings"), m_seller).json();
        QVERIFY(jsonString(before["company"]["address"], "line1").isEmpty());
        QCOMPARE(call("POST", QStringLiteral("seller/settings/profile"), m_seller, Json{{"phone", "555-123"}}).status, 422);
        QCOMPARE(call("POST", QStringLiteral("seller/settings/company"), m_seller,
                      Json{{"company_name", "Demo Steel Supply"},
                           {"company_address", Json{{"line1", "1 Mill Rd"}, {"line2", nullptr}, {"city", "Tulsa"}, {"state_id", 37}, {"zip", "74103"}}}})
                     .status,
                 200);
        QCOMPARE(call("POST", QStringLiteral("seller/settings/profile"), m_seller, Json{{"phone", "(918) 555-0142"}}).status, 200);
        const Json after = call("GET", QStringLiteral("seller/settings"), m_seller).json();
        QCOMPARE(jsonString(after["company"]["address"], "line1"), QStringLiteral("1 Mill Rd"));
        QCOMPARE(jsonString(after["company"]["address"], "state_code"), QStringLiteral("OK"));
        QCOMPARE(jsonString(after["user"], "phone"), QStringLiteral("9185550142"));
        const Json complete = call("GET", QStringLiteral("seller/settings"), m_seller2).json();
        QCOMPARE(complete["shipments"]["order_claim_preferences"], Json(1));
    }

    void offerTopicIsForTheTenantsSellersAndServerOnly_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("status");
        QTest::addRow("seller joins its tenant's offers") << "seller" << "po-claims:ferrolyn" << "ok";
        QTest::addRow("buyer may not read offers") << "buyer" << "po-claims:ferrolyn" << "error";
        QTest::addRow("seller of another tenant's topic") << "seller" << "po-claims:other" << "error";
        QTest::addRow("seller broadcasts") << "seller" << "broadcast-seller:ferrolyn" << "ok";
        QTest::addRow("buyer not on seller broadcasts") << "buyer" << "broadcast-seller:ferrolyn" << "error";
        QTest::addRow("another tenant's broadcasts") << "buyer" << "broadcast:other" << "error";
        QTest::addRow("chat without a participant") << "buyer" << "chat:abc" << "error";
    }
    void offerTopicIsForTheTenantsSellersAndServerOnly()
    {
        QFETCH(QString, who);
        QFETCH(QString, topic);
        QFETCH(QString, status);
        RawSocket socket(*m_backend);
        socket.send(topic, "phx_join", "1", Json{{"access_token", toStd(who == QLatin1String("buyer") ? m_buyer : m_seller)}});
        QCOMPARE(socket.replyStatus("1"), status);
    }

    void clientsCannotForgeOffers()
    {
        RawSocket socket(*m_backend);
        socket.send(QStringLiteral("po-claims:ferrolyn"), "phx_join", "1", Json{{"access_token", toStd(m_seller)}});
        QCOMPARE(socket.replyStatus("1"), QStringLiteral("ok"));
        socket.send(QStringLiteral("po-claims:ferrolyn"), "broadcast", "2",
                    Json{{"type", "broadcast"}, {"event", "poAccepted"}, {"payload", Json{{"buyer_po_number", "S1"}}}});
        QCOMPARE(socket.replyStatus("2"), QStringLiteral("error"));
    }

    void claimIsAnnouncedToEverySellerOfTheTenant()
    {
        RawSocket watcher(*m_backend);
        watcher.send(QStringLiteral("po-claims:ferrolyn"), "phx_join", "1", Json{{"access_token", toStd(m_seller)}});
        QCOMPARE(watcher.replyStatus("1"), QStringLiteral("ok"));
        const QString po = nextClaimable();
        QCOMPARE(call("POST", QStringLiteral("orders/seller/claim"), m_seller2, Json{{"buyer_po_number", toStd(po)}}).status, 200);
        QVERIFY(watcher.sawEvent(QStringLiteral("poAccepted"), po));
    }
};

QTEST_GUILESS_MAIN(TstSellerClaims)
#include "tst_seller_claims.moc"
