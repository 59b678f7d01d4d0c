/*
 * Checks that the Supabase client ties its auth and realtime halves together: a token obtained
 * through auth must reach the websocket, both when a channel joins and when the token changes
 * afterwards. The loopback HTTP server issues tokens and the Phoenix test server records the
 * frames it receives. A second, data-driven test covers how the websocket address is derived from
 * the project URL.
 */
#include "core/supabase/supabase_client.h"

#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/ws_phoenix_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

class TestSupabaseClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refreshedTokenReachesJoinedChannels();
    void realtimeEndpointFollowsTheProjectUrl_data();
    void realtimeEndpointFollowsTheProjectUrl();
};

void TestSupabaseClient::refreshedTokenReachesJoinedChannels()
{
    FakeClock clock;
    LoopbackHttpServer http;
    QVERIFY(http.ok());
    int issued = 0;
    http.setHandler([&](const RecordedRequest&) {
        // Numbers the tokens by request: setSession gets access-1 and the explicit refresh gets
        // access-2.
        ++issued;
        Json j{{"access_token", toStd(QStringLiteral("access-%1").arg(issued))},
               {"refresh_token", toStd(QStringLiteral("refresh-%1").arg(issued))},
               {"expires_in", 3600},
               {"user", Json{{"id", "u-1"}}}};
        return TestReply::untyped(200, dumpJson(j));
    });
    WsPhoenixServer ws;
    QVERIFY(ws.start());

    SupabaseClientOptions options;
    options.projectUrl = http.url();
    options.apiKey = "anon";
    options.clock = &clock;
    options.scheduler = &clock;
    // Only the refreshSession call below may change the token, which keeps the numbering fixed.
    options.autoRefresh = false;
    options.realtimeEndpoint = ws.endpoint();
    // An hour between heartbeats, on a clock that this test does not advance.
    options.realtimeHeartbeatMs = 3'600'000;
    SupabaseClient client(options);

    // The session must exist before the channel subscribes, because the join payload carries its
    // token.
    runTask(client.auth().setSession("refresh-0"));
    auto channel = client.realtime().channel("user:t:1");
    bool subscribed = false;
    channel->subscribe([&](RealtimeSubscribeStatus s, std::optional<RealtimeError>) {
        subscribed = s == RealtimeSubscribeStatus::subscribed;
    });
    QTRY_VERIFY(subscribed);
    QCOMPARE(jsonString(ws.receivedWithEvent("phx_join")[0]["payload"], "access_token"), QStringLiteral("access-1"));

    runTask(client.auth().refreshSession());
    // The joined channel gets the new token in one message of its own; the sign-in token travelled
    // in the join.
    QTRY_COMPARE(ws.receivedWithEvent("access_token").size(), 1);
    QCOMPARE(jsonString(ws.receivedWithEvent("access_token")[0]["payload"], "access_token"),
             QStringLiteral("access-2"));
}

void TestSupabaseClient::realtimeEndpointFollowsTheProjectUrl_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("endpoint");
    QTest::addRow("https becomes wss") << "https://abc.example.co" << "wss://abc.example.co/realtime/v1/websocket";
    QTest::addRow("http becomes ws, keeping port and trimming the slash")
        << "http://127.0.0.1:54321/" << "ws://127.0.0.1:54321/realtime/v1/websocket";
}

void TestSupabaseClient::realtimeEndpointFollowsTheProjectUrl()
{
    QFETCH(QString, project);
    QFETCH(QString, endpoint);
    QCOMPARE(realtimeEndpointFor(QUrl(project)).toString(), endpoint);
}

FERROLYN_TEST_GUILESS_MAIN(TestSupabaseClient)
#include "tst_supabase_client.moc"
