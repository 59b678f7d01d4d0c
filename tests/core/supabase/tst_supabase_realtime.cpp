/*
 * Drives RealtimeClient and its channels against a loopback WebSocket server that speaks the
 * Phoenix channel protocol. Messages cross real sockets, so what depends on the server is awaited
 * with QTRY_COMPARE, which spins the event loop, while join time-outs and heartbeats run on a
 * FakeClock that moves when a test calls advance(). RealtimeFixture ties the clock, server and
 * client together, and its join() records what a channel reports in a Seen. The order matters: a
 * test waits for the message or status it builds on before it moves the clock or changes how the
 * server answers.
 */
#include "core/supabase/supabase_realtime.h"

#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/ws_phoenix_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The subscribe callback appends to statuses and errors together, so errors[i] belongs to
// statuses[i] and is an empty optional when that status came without an error. join() captures the
// object by reference, so it has to stay alive while the channel can still call back.
struct Seen {
    QList<RealtimeSubscribeStatus> statuses;
    QList<std::optional<RealtimeError>> errors;
    QList<Json> broadcasts;
};

// The client is declared last and so destroyed first, while the clock and the server it works with
// still exist.
struct RealtimeFixture {
    FakeClock clock;
    WsPhoenixServer server;
    std::unique_ptr<RealtimeClient> client;

    // The default is one hour, so a test that moves the clock by the 10 s of the join time-out
    // does not set off a heartbeat.
    explicit RealtimeFixture(std::int64_t heartbeatMs = 3'600'000)
    {
        server.start();
        RealtimeClientOptions options;
        options.endpoint = server.endpoint();
        options.apiKey = QStringLiteral("anon-key");
        options.heartbeatIntervalMs = heartbeatMs;
        client = std::make_unique<RealtimeClient>(options, clock, [] { return QStringLiteral("user-token"); });
    }

    // Returns before the server has answered, so the caller has to wait on seen.statuses. The
    // broadcast listener is registered ahead of subscribe() and is therefore in place for the
    // first message after the join.
    std::shared_ptr<RealtimeChannel> join(const QString& topic, Seen& seen, const QString& event = "ping")
    {
        auto channel = client->channel(topic);
        channel->onBroadcast(event, [&seen](const Json& payload) { seen.broadcasts.append(payload); });
        channel->subscribe([&seen](RealtimeSubscribeStatus status, std::optional<RealtimeError> error) {
            seen.statuses.append(status);
            seen.errors.append(error);
        });
        return channel;
    }
};

} // namespace

class TestSupabaseRealtime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void joinsPrivatelyWithTheUserTokenAndReceivesBroadcasts();
    void joinOutcomes_data();
    void joinOutcomes();
    void unansweredHeartbeatDropsTheSocket();
    void newTokenReachesJoinedChannels();
    void leavingReportsClosedOnce();
    void unreachableServerIsATransportError();
};

void TestSupabaseRealtime::joinsPrivatelyWithTheUserTokenAndReceivesBroadcasts()
{
    RealtimeFixture f;
    Seen seen;
    auto channel = f.join("orders:7", seen, "orderUpdated");
    QTRY_COMPARE(seen.statuses.size(), 1);
    QCOMPARE(seen.statuses[0], RealtimeSubscribeStatus::subscribed);
    // The API key belongs to the connection and is looked for in its query; the user token belongs
    // to the join and is looked for in the payload below.
    QVERIFY(f.server.lastQuery().contains("apikey=anon-key"));
    QVERIFY(f.server.lastQuery().contains("vsn=1.0.0"));

    const auto joins = f.server.receivedWithEvent("phx_join");
    QCOMPARE(joins.size(), 1);
    // The caller names the channel "orders:7"; the client puts "realtime:" in front of it on the
    // wire.
    QCOMPARE(jsonString(joins[0], "topic"), QStringLiteral("realtime:orders:7"));
    const Json& payload = joins[0]["payload"];
    QCOMPARE(payload["config"]["private"].get<bool>(), true);
    QCOMPARE(jsonString(payload, "access_token"), QStringLiteral("user-token"));

    // The event without a listener goes out first. If it were delivered too, it would be the first
    // entry in the list and the check on the event name would fail.
    f.server.broadcast("orders:7", "other", Json{{"id", 1}});
    f.server.broadcast("orders:7", "orderUpdated", Json{{"id", 2}});
    QTRY_COMPARE(seen.broadcasts.size(), 1);
    QCOMPARE(jsonString(seen.broadcasts[0], "event"), QStringLiteral("orderUpdated"));
    QCOMPARE(seen.broadcasts[0]["payload"]["id"].get<int>(), 2);
}

// An empty reason means the join is accepted, an empty afterJoin means the join itself decides the
// outcome, and an empty errorText means the text is not checked. The transport column counts where
// an error was reported.
void TestSupabaseRealtime::joinOutcomes_data()
{
    QTest::addColumn<bool>("reply");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("afterJoin"); // event the server sends after a successful join
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<bool>("transport");
    QTest::addRow("a refused join is a channel error with the server's reason")
        << true << "Unauthorized: You do not have permissions to read from this Channel topic: t" << QString()
        << int(RealtimeSubscribeStatus::channelError)
        << "Unauthorized: You do not have permissions to read from this Channel topic: t" << false;
    QTest::addRow("no join reply in 10 s times out") << false << QString() << QString()
                                                      << int(RealtimeSubscribeStatus::timedOut) << QString() << false;
    QTest::addRow("a system error after joining is a channel error with its message")
        << true << QString() << "system" << int(RealtimeSubscribeStatus::channelError) << "Token has expired 3 seconds ago"
        << false;
    QTest::addRow("the server closing the channel reports closed")
        << true << QString() << "phx_close" << int(RealtimeSubscribeStatus::closed) << QString() << false;
    QTest::addRow("a server channel crash is a transport-level channel error")
        << true << QString() << "phx_error" << int(RealtimeSubscribeStatus::channelError) << "channel error" << true;
    // "drop" is not an event name: joinOutcomes() takes it as the order to cut the connections.
    QTest::addRow("a dropped socket is a transport-level channel error")
        << true << QString() << "drop" << int(RealtimeSubscribeStatus::channelError) << QString() << true;
}

void TestSupabaseRealtime::joinOutcomes()
{
    QFETCH(bool, reply);
    QFETCH(QString, reason);
    QFETCH(QString, afterJoin);
    QFETCH(int, expected);
    QFETCH(QString, errorText);
    QFETCH(bool, transport);

    RealtimeFixture f;
    // The second value is true when there is no reason, so a row with a reason refuses the join.
    // With reply false the answer is held back and the other two values do not matter.
    f.server.setJoinPolicy([&](const QString&, const Json&) { return PhoenixJoinAnswer{reply, reason.isEmpty(), reason}; });
    Seen seen;
    auto channel = f.join("t", seen);
    if (!reply) {
        // The clock stands still until the server holds the join, so the time-out is tested on a
        // join that was really sent.
        QTRY_COMPARE(f.server.receivedWithEvent("phx_join").size(), 1);
        // 9999 ms must leave the channel waiting and one more must end it, which pins the limit at
        // exactly 10,000 ms.
        f.clock.advance(9999);
        QVERIFY(seen.statuses.isEmpty());
        f.clock.advance(1);
    } else if (!afterJoin.isEmpty()) {
        QTRY_COMPARE(seen.statuses.size(), 1);
        QCOMPARE(seen.statuses[0], RealtimeSubscribeStatus::subscribed);
        // Dropping the successful join leaves the later outcome at index 0, so the checks below
        // serve every row.
        seen.statuses.clear();
        seen.errors.clear();
        if (afterJoin == "drop")
            f.server.dropConnections();
        else
            f.server.sendEvent("t", afterJoin, Json{{"status", "error"}, {"message", toStd(errorText)}});
    }
    QTRY_COMPARE(seen.statuses.size(), 1);
    QCOMPARE(int(seen.statuses[0]), expected);
    if (!errorText.isEmpty())
        QCOMPARE(seen.errors[0]->text(), errorText);
    // A row whose status comes without an error passes here with its transport column unread.
    if (seen.errors[0])
        QCOMPARE(seen.errors[0]->isTransport(), transport);
    QCOMPARE(channel->state() == RealtimeChannel::State::joined, false);
}

// Beats fall due at 25, 50, 75 and 100 s. The first two are answered, the third is not, and when
// the fourth falls due the client gives up the connection.
void TestSupabaseRealtime::unansweredHeartbeatDropsTheSocket()
{
    RealtimeFixture f(/*heartbeatMs=*/25'000);
    Seen seen;
    auto channel = f.join("t", seen);
    QTRY_COMPARE(seen.statuses.size(), 1);
    // The server answers a heartbeat as it reads it; a broadcast sent after that
    // answer reaches the client after it too.
    const auto answerRead = [&] {
        // The count is taken before sending, so each call waits for its own broadcast and not for
        // an earlier one. "ping" is the event join() listens to by default.
        const qsizetype heard = seen.broadcasts.size() + 1;
        f.server.broadcast(QStringLiteral("t"), QStringLiteral("ping"), Json::object());
        return QTest::qWaitFor([&] { return seen.broadcasts.size() == heard; });
    };

    f.clock.advance(25'000);
    QTRY_COMPARE(f.server.receivedWithEvent("heartbeat").size(), 1);
    QCOMPARE(jsonString(f.server.receivedWithEvent("heartbeat")[0], "topic"), QStringLiteral("phoenix"));
    QVERIFY(answerRead());
    f.clock.advance(25'000);
    QTRY_COMPARE(f.server.receivedWithEvent("heartbeat").size(), 2);
    QVERIFY(answerRead());
    QCOMPARE(seen.statuses.size(), 1); // answered heartbeats keep the channel

    f.server.setAnswerHeartbeats(false);
    f.clock.advance(25'000);
    QTRY_COMPARE(f.server.receivedWithEvent("heartbeat").size(), 3);
    // Real time passes here, so that an answer sent by mistake would arrive and make the checks
    // below fail.
    QTest::qWait(50);
    f.clock.advance(25'000);
    // A plain QCOMPARE does not run the event loop, so the loss has to be reported from within
    // advance() itself.
    QCOMPARE(seen.statuses.size(), 2);
    QCOMPARE(seen.statuses[1], RealtimeSubscribeStatus::channelError);
    QVERIFY(seen.errors[1]->isTransport());
    QVERIFY(!f.client->isConnected());
}

void TestSupabaseRealtime::newTokenReachesJoinedChannels()
{
    RealtimeFixture f;
    Seen joined;
    Seen pending;
    auto a = f.join("a", joined);
    QTRY_COMPARE(joined.statuses.size(), 1);
    // From here joins go unanswered, which leaves b pending while a stays joined.
    f.server.setJoinPolicy([](const QString&, const Json&) { return PhoenixJoinAnswer{false, true, {}}; });
    auto b = f.join("b", pending);
    QTRY_COMPARE(f.server.receivedWithEvent("phx_join").size(), 2);

    f.client->setAuth("fresh-token");
    // The new token has to reach a, which is joined; the topic check below would fail if the
    // message were for b.
    QTRY_COMPARE(f.server.receivedWithEvent("access_token").size(), 1);
    const Json message = f.server.receivedWithEvent("access_token")[0];
    QCOMPARE(jsonString(message, "topic"), QStringLiteral("realtime:a"));
    QCOMPARE(jsonString(message["payload"], "access_token"), QStringLiteral("fresh-token"));

    // Later joins carry the new token.
    f.server.setJoinPolicy({});
    Seen later;
    auto c = f.join("c", later);
    QTRY_COMPARE(later.statuses.size(), 1);
    QCOMPARE(jsonString(f.server.receivedWithEvent("phx_join").last()["payload"], "access_token"),
             QStringLiteral("fresh-token"));
}

// The second unsubscribe() must add neither a status nor a phx_leave. The closed status is checked
// without waiting, so it has to be reported during the call and not after a reply from the server.
void TestSupabaseRealtime::leavingReportsClosedOnce()
{
    RealtimeFixture f;
    Seen seen;
    auto channel = f.join("t", seen);
    QTRY_COMPARE(seen.statuses.size(), 1);
    channel->unsubscribe();
    channel->unsubscribe();
    QCOMPARE(seen.statuses.size(), 2);
    QCOMPARE(seen.statuses[1], RealtimeSubscribeStatus::closed);
    QTRY_COMPARE(f.server.receivedWithEvent("phx_leave").size(), 1);
    // Broadcasts after leaving are not delivered.
    f.server.broadcast("t", "ping", Json::object());
    // Nothing signals that a message was not delivered, so the test gives it a fixed time to turn
    // up.
    QTest::qWait(50);
    QVERIFY(seen.broadcasts.isEmpty());
}

// Sets up its own client because the fixture would start a server. The refused connection has to
// end the subscription with one report, also after the join time-out has passed.
void TestSupabaseRealtime::unreachableServerIsATransportError()
{
    FakeClock clock;
    const quint16 port = unusedLoopbackPort();
    QVERIFY(port != 0);
    RealtimeClientOptions options;
    options.endpoint = QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket").arg(port));
    RealtimeClient client(options, clock, {});
    auto channel = client.channel("t");
    QList<std::optional<RealtimeError>> errors;
    channel->subscribe([&](RealtimeSubscribeStatus s, std::optional<RealtimeError> e) {
        // A failed QCOMPARE returns from the lambda alone, so the error is not appended and the
        // wait below fails as well.
        QCOMPARE(s, RealtimeSubscribeStatus::channelError);
        errors.append(e);
    });
    QTRY_COMPARE(errors.size(), 1);
    QVERIFY(errors[0]->isTransport());
    QTest::qWait(50);
    QCOMPARE(errors.size(), 1); // reported once, not again by the join time-out
    clock.advance(10'000);
    QCOMPARE(errors.size(), 1);
}

FERROLYN_TEST_GUILESS_MAIN(TestSupabaseRealtime)
#include "tst_supabase_realtime.moc"
