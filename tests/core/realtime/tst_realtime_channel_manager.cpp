/*
 * Runs realtime channel managers against a local Phoenix-style WebSocket server, with a fake clock
 * in place of their timers. Two kinds of time are in play: advance() moves debounce, join time-out
 * and retry timers, while QTRY and qWait let the real event loop carry socket traffic. A typical
 * test connects a manager to a topic, advances past the debounce, waits for the join to reach the
 * server, then checks status, joins, error reports and resync requests. Managers find their
 * client, clock and auth source through one global environment, which the fixture installs and
 * clears. The last two tables test plain helpers without a server.
 */
#include "core/async/async.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/realtime/realtime_environment.h"

#include "support/fake_clock.h"
#include "support/ws_phoenix_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

class FakeAuth final : public RealtimeAuth {
public:
    bool session = true;
    bool expired = false;
    bool failRefresh = false;
    std::optional<Completer<void>> gate; // holds refreshes until completed
    int refreshCalls = 0;

    bool hasSession() const override { return session; }
    bool isSessionExpired() const override { return expired; }
    QCoro::Task<void> refreshSession() override
    {
        ++refreshCalls;
        if (gate) {
            // The copy lives in the coroutine frame, so the wait does not depend on the gate
            // member staying set.
            Completer<void> waitFor = *gate;
            co_await waitFor;
        }
        // A refused refresh leaves expired as it was, so the next join attempt has to refresh
        // again.
        if (failRefresh)
            throw std::runtime_error("refresh refused");
        expired = false;
    }
    ListenerHandle watch(std::function<void(AuthChangeEvent)> onChange, std::function<void(const QString&)>) override
    {
        m_listeners.push_back(onChange);
        const auto index = m_listeners.size() - 1;
        // The slot is emptied, not erased, because erasing would shift the indices held by other
        // handles. The handle keeps a raw pointer to this object and must not be released after it
        // is gone.
        return ListenerHandle([this, index] { m_listeners[index] = nullptr; });
    }
    void fire(AuthChangeEvent event)
    {
        // Iterating over a copy lets a listener add or drop listeners while it runs. One dropped
        // in the middle of a fire is still called for that event.
        const auto copy = m_listeners;
        for (const auto& l : copy) {
            if (l)
                l(event);
        }
    }

private:
    std::vector<std::function<void(AuthChangeEvent)>> m_listeners;
};

struct Report {
    QString error;
    QStringList tags;
    Json custom;
};

// Declare it before the managers in a test. Locals die in reverse order, so the managers go while
// the environment and the objects it points to still exist. The client is likewise declared after
// the clock and server it uses, and is destroyed before them.
struct Fixture {
    FakeClock clock;
    WsPhoenixServer server;
    std::unique_ptr<RealtimeClient> client;
    FakeAuth auth;
    AppLifecycle lifecycle;
    QList<Report> reports;
    QList<ResyncReason> resyncs;

    Fixture()
    {
        server.start();
        RealtimeClientOptions options;
        options.endpoint = server.endpoint();
        options.apiKey = QStringLiteral("anon-key");
        options.heartbeatIntervalMs = 3'600'000; // out of the way of the timers under test
        client = std::make_unique<RealtimeClient>(options, clock, [] { return QStringLiteral("user-token"); });
        RealtimeEnvironment env;
        env.client = client.get();
        env.auth = &auth;
        env.scheduler = &clock;
        env.lifecycle = &lifecycle;
        env.reportError = [this](const QString& e, const QStringList& t, const Json& c) {
            reports.append(Report{e, t, c});
        };
        env.notifyResync = [this](ResyncReason r) { resyncs.append(r); };
        setRealtimeEnvironment(env);
    }
    // The installed environment points into this fixture, so an empty one replaces it before the
    // members are destroyed.
    ~Fixture() { setRealtimeEnvironment({}); }

    int joins() const { return static_cast<int>(server.receivedWithEvent("phx_join").size()); }
    void refuseJoins(const QString& reason)
    {
        server.setJoinPolicy([reason](const QString&, const Json&) { return PhoenixJoinAnswer{true, false, reason}; });
    }
    void acceptJoins() { server.setJoinPolicy({}); }
};

struct Recorder {
    QList<QPair<QString, Json>> events;
    // The callback writes through this pointer, so a recorder has to outlive the managers it is
    // given to.
    RealtimeCallback callback()
    {
        return [this](const QString& event, const Json& payload) { events.append({event, payload}); };
    }
};

// Holds what was published after attach() and whether the stream ended. It needs a manager that
// already has a topic, otherwise the stream is over at once.
struct StatusLog {
    QList<RealtimeConnStatus> statuses;
    bool done = false;
    ListenerHandle handle;
    void attach(RealtimeChannelManager& manager)
    {
        handle = manager.listenStatus([this](RealtimeConnStatus s) { statuses.append(s); }, [this] { done = true; });
    }
};

} // namespace

class TestRealtimeChannelManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void managersOnOneTopicShareOneChannel();
    void changesWithinTheDebounceCauseOneRebuild();
    void connectSameTopicIsNoOpAndAnotherTopicLeaves();
    void failuresFollowTheRetryLadderAndStabilityResetsIt();
    void joinTimeoutRetries();
    void reconnectAfterDropRaisesOneResync();
    void onceJoinedRunsOnceAndAtOnceOnAJoinedTopic();
    void rejoinForNewEventsRaisesOneResyncPerCompletedJoin();
    void permissionDenialStopsRetryingUntilResume();
    // Qt Test fills the table for a slot from the one with the same name plus _data, so both names
    // have to change together.
    void channelErrorClassification_data();
    void channelErrorClassification();
    void expiredTokenIsForgivenOnceThenReported();
    void signOutStopsUntilTokenRefresh();
    void expiredSessionRefreshesBeforeJoin();
    void staleRefreshOfAnOlderAttemptIsDropped();
    void staleCallbacksOfALeftChannelAreDropped();
    void personalTopicDropsPayloadsForOtherUsers_data();
    void personalTopicDropsPayloadsForOtherUsers();
    void rejoinTracker_data();
    void rejoinTracker();
    void payloadReaders_data();
    void payloadReaders();
};

void TestRealtimeChannelManager::managersOnOneTopicShareOneChannel()
{
    Fixture f;
    Recorder first;
    Recorder second;
    RealtimeChannelManager a({"a"}, first.callback(), "A");
    RealtimeChannelManager b({"b"}, second.callback(), "B");
    a.connect("orders:1");
    b.connect("orders:1");
    // Covers the 1500 ms debounce between the last change of wanted events and the join.
    f.clock.advance(1500);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    QCOMPARE(b.status(), RealtimeConnStatus::connected);
    QCOMPARE(f.joins(), 1);
    const Json join = f.server.receivedWithEvent("phx_join")[0];
    QCOMPARE(join["payload"]["config"]["private"].get<bool>(), true);
    QCOMPARE(jsonString(join["payload"], "access_token"), QStringLiteral("user-token"));

    f.server.broadcast("orders:1", "a", Json{{"n", 1}});
    f.server.broadcast("orders:1", "b", Json{{"n", 2}});
    // Event "b" was sent last, so once it is here "a" has been handled too, and the next checks
    // need no wait.
    QTRY_COMPARE(second.events.size(), 1);
    QCOMPARE(first.events.size(), 1);
    QCOMPARE(first.events[0].first, QStringLiteral("a"));
    QCOMPARE(first.events[0].second["payload"]["n"].get<int>(), 1);
    QCOMPARE(second.events[0].first, QStringLiteral("b"));

    // A removed subscriber stops receiving at once, before any rebuild.
    b.dispose();
    f.server.broadcast("orders:1", "b", Json{{"n", 3}});
    f.server.broadcast("orders:1", "a", Json{{"n", 4}});
    // Event "a" follows the unwanted "b", so its arrival shows that the "b" before it has passed
    // without reaching the second recorder.
    QTRY_COMPARE(first.events.size(), 2);
    QCOMPARE(second.events.size(), 1);
}

void TestRealtimeChannelManager::changesWithinTheDebounceCauseOneRebuild()
{
    Fixture f;
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    RealtimeChannelManager b({"b"}, r.callback(), "B");
    RealtimeChannelManager c({"c"}, r.callback(), "C");
    a.connect("t");
    f.clock.advance(400);
    b.connect("t");
    f.clock.advance(500);
    c.connect("t");
    // The connects come at 0, 400 and 900 ms, and each restarts the wait. At 2399 ms the last one
    // is 1 ms short of 1500; a debounce counted from the first would have joined long before.
    f.clock.advance(1499);
    QTest::qWait(30);
    QCOMPARE(f.joins(), 0);
    QCOMPARE(a.status(), RealtimeConnStatus::disconnected);
    f.clock.advance(1);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    QCOMPARE(f.joins(), 1);
}

void TestRealtimeChannelManager::connectSameTopicIsNoOpAndAnotherTopicLeaves()
{
    Fixture f;
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    a.connect("one");
    f.clock.advance(1500);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    StatusLog log;
    log.attach(a);
    a.connect("one");
    f.clock.advance(5000);
    QTest::qWait(30);
    QCOMPARE(f.joins(), 1);
    QVERIFY(log.statuses.isEmpty());

    a.connect("two");
    // Leaving is immediate and does not wait for the debounce; the clock has not moved since
    // connect().
    QVERIFY(!realtimeTopicIsOpen("one"));
    QVERIFY(realtimeTopicIsOpen("two"));
    QCOMPARE(log.statuses, QList<RealtimeConnStatus>{RealtimeConnStatus::disconnected});
    QVERIFY(log.done); // the old topic's stream ended
    QTRY_COMPARE(f.server.receivedWithEvent("phx_leave").size(), 1);

    a.dispose();
    QVERIFY(!realtimeTopicIsOpen("two"));
    // An empty status means there is no topic, which differs from a topic that is disconnected.
    QVERIFY(!a.status().has_value());
    StatusLog none;
    none.attach(a);
    QVERIFY(none.done); // a manager without a topic has an ended stream
}

void TestRealtimeChannelManager::failuresFollowTheRetryLadderAndStabilityResetsIt()
{
    Fixture f;
    f.refuseJoins("database unavailable");
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    a.connect("t");
    f.clock.advance(1500);
    // Waits double from 1 s to 16 s, then stay at 30 s, because the next doubling to 32 s would
    // pass the cap.
    const QList<std::int64_t> ladder{1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int i = 0; i < ladder.size(); ++i) {
        QTRY_COMPARE(f.joins(), i + 1);
        // Polled, because the retry is scheduled only when the refusal has come back, some time
        // after the server counted the join.
        QTRY_COMPARE(f.clock.nextDueInMs(), ladder[i]);
        QCOMPARE(a.status(), RealtimeConnStatus::disconnected);
        // Stops 1 ms short to show the retry is not early; the last millisecond then releases it.
        // For the first step that is 999 ms and 1 ms.
        f.clock.advance(ladder[i] - 1);
        QTest::qWait(20);
        QCOMPARE(f.joins(), i + 1);
        f.clock.advance(1);
    }
    // The failures were not transport-level: each one is reported.
    QTRY_COMPARE(f.joins(), ladder.size() + 1);
    QCOMPARE(f.reports.size(), ladder.size());

    // A join that holds for 5 s returns the ladder to 1 s.
    f.acceptJoins();
    // The join already at the server is still refused, which leaves one more 30 s wait before
    // acceptance can show.
    QTRY_COMPARE(f.clock.nextDueInMs(), 30000);
    f.clock.advance(30000);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    f.clock.advance(5000);
    f.server.dropConnections();
    QTRY_COMPARE(a.status(), RealtimeConnStatus::disconnected);
    // Without the reset the next wait would be 30000 again.
    QCOMPARE(f.clock.nextDueInMs(), 1000);
}

void TestRealtimeChannelManager::joinTimeoutRetries()
{
    Fixture f;
    // The join is left unanswered, so the manager's own time-out is the one thing that can end the
    // attempt.
    f.server.setJoinPolicy([](const QString&, const Json&) { return PhoenixJoinAnswer{false, true, {}}; });
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    StatusLog log;
    a.connect("t");
    log.attach(a);
    f.clock.advance(1500);
    QTRY_COMPARE(f.joins(), 1);
    // The limit is 10000 ms: at 9999 the attempt is still open, and one more millisecond ends it
    // inside advance(), so no polling is needed.
    f.clock.advance(9999);
    QCOMPARE(a.status(), RealtimeConnStatus::connecting);
    f.clock.advance(1);
    QCOMPARE(a.status(), RealtimeConnStatus::disconnected);
    QCOMPARE(f.clock.nextDueInMs(), 1000);
    QCOMPARE(log.statuses.first(), RealtimeConnStatus::connecting);
    f.acceptJoins();
    f.clock.advance(1000);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    // A time-out is retried without an error report, unlike the refusal in the ladder test.
    QVERIFY(f.reports.isEmpty());
    QVERIFY(f.resyncs.isEmpty()); // it had never connected
}

void TestRealtimeChannelManager::reconnectAfterDropRaisesOneResync()
{
    Fixture f;
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    a.connect("t");
    f.clock.advance(1500);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    QVERIFY(f.resyncs.isEmpty()); // the first subscribe raises none

    f.server.dropConnections();
    QTRY_COMPARE(a.status(), RealtimeConnStatus::disconnected);
    QVERIFY(f.reports.isEmpty()); // a dropped socket is transport-level
    f.clock.advance(1000);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    QCOMPARE(f.resyncs, QList<ResyncReason>{ResyncReason::reconnect});
    QCOMPARE(f.joins(), 2);
}

// A list fetched before its join re-fetches once: at the first join, never
// after a drop and rejoin (the resync covers that), and at once when another
// subscriber has the topic joined already. A dropped handle runs nothing;
// without a topic nothing waits.
void TestRealtimeChannelManager::onceJoinedRunsOnceAndAtOnceOnAJoinedTopic()
{
    Fixture f;
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    int first = 0;
    QVERIFY(!a.onceJoined([&first] { ++first; }).active()); // no topic: nothing will join
    QCOMPARE(first, 0);

    a.connect("t");
    ListenerHandle firstHandle = a.onceJoined([&first] { ++first; });
    int dropped = 0;
    // Resetting the returned handle before the join cancels the callback, which is why firstHandle
    // above is kept in a variable.
    a.onceJoined([&dropped] { ++dropped; }).reset();
    QCOMPARE(first, 0);
    f.clock.advance(1500);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    QCOMPARE(first, 1);
    f.server.dropConnections();
    QTRY_COMPARE(a.status(), RealtimeConnStatus::disconnected);
    f.clock.advance(1000);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    QCOMPARE(first, 1);
    QCOMPARE(dropped, 0);

    RealtimeChannelManager b({"a"}, r.callback(), "B");
    b.connect("t");
    int second = 0;
    ListenerHandle secondHandle = b.onceJoined([&second] { ++second; });
    // Checked without touching the clock or event loop: the topic is already joined, so the
    // callback runs inside onceJoined().
    QCOMPARE(second, 1);
}

// A re-join leaves the joined channel first, so broadcasts sent before the new
// join lands are lost: the completed re-join asks for one resync. A re-join
// superseded before it landed adds none of its own, and the first join none.
void TestRealtimeChannelManager::rejoinForNewEventsRaisesOneResyncPerCompletedJoin()
{
    Fixture f;
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    a.connect("t");
    f.clock.advance(1500);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    QVERIFY(f.resyncs.isEmpty());

    // A new subscriber widens the event set: one re-join, one resync.
    RealtimeChannelManager b({"b"}, r.callback(), "B");
    b.connect("t");
    f.clock.advance(1500);
    QTRY_COMPARE(f.joins(), 2);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    QCOMPARE(f.resyncs, QList<ResyncReason>{ResyncReason::reconnect});

    // The next re-join hangs and is superseded by another change: only the
    // join that completes raises the second resync.
    f.server.setJoinPolicy([](const QString&, const Json&) { return PhoenixJoinAnswer{false, true, {}}; });
    RealtimeChannelManager c({"c"}, r.callback(), "C");
    c.connect("t");
    f.clock.advance(1500);
    QTRY_COMPARE(f.joins(), 3);
    QCOMPARE(a.status(), RealtimeConnStatus::connecting);
    f.acceptJoins();
    c.dispose(); // the set shrinks back while the join hangs
    f.clock.advance(1500);
    QTRY_COMPARE(f.joins(), 4);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    // Four joins but two resyncs: the first join raises none, the second one, the superseded third
    // none, and the fourth one.
    QCOMPARE(f.resyncs.size(), 2);

    // Same set again: nothing re-joins, nothing re-fetches.
    RealtimeChannelManager again({"b"}, r.callback(), "B2");
    again.connect("t");
    f.clock.advance(5000);
    QTest::qWait(50);
    QCOMPARE(f.joins(), 4);
    QCOMPARE(f.resyncs.size(), 2);

    // After the re-join broadcasts arrive again for every subscriber.
    f.server.broadcast("t", "b", Json{{"n", 1}});
    // Managers B and B2 both want "b" and share one recorder, so a single broadcast is recorded
    // twice.
    QTRY_COMPARE(r.events.size(), 2);
}

void TestRealtimeChannelManager::permissionDenialStopsRetryingUntilResume()
{
    Fixture f;
    // The wording decides the outcome here: this refusal halts the retries, while "database
    // unavailable" in the ladder test keeps them going.
    f.refuseJoins("Unauthorized: You do not have permissions to read from this Channel topic: t");
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    a.connect("t");
    f.clock.advance(1500);
    QTRY_COMPARE(f.reports.size(), 1);
    QCOMPARE(a.status(), RealtimeConnStatus::disconnected);
    QCOMPARE(f.reports[0].tags, QStringList{"socket-invalid-token"});
    QCOMPARE(jsonString(f.reports[0].custom, "topic"), QStringLiteral("t"));
    // Five minutes is ten times the longest retry wait, so any scheduled retry would have run.
    f.clock.advance(300'000);
    QTest::qWait(30);
    QCOMPARE(f.joins(), 1);

    // A resume tries again at once, without a debounce.
    f.acceptJoins();
    f.lifecycle.report(AppLifecycleState::resumed);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    QCOMPARE(f.joins(), 2);
}

void TestRealtimeChannelManager::channelErrorClassification_data()
{
    QTest::addColumn<int>("kind"); // -1: no error object
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("forgiven");
    QTest::addColumn<int>("expected");
    QTest::addRow("no error object is transport-level") << -1 << QString() << false << int(ChannelErrorReport::transport);
    // The kind is judged before the text: the same words that forgive a server error change
    // nothing for a socket failure.
    QTest::addRow("a socket failure is transport-level")
        << int(RealtimeError::Kind::socket) << "Token has expired" << false << int(ChannelErrorReport::transport);
    QTest::addRow("the server's channel crash is transport-level")
        << int(RealtimeError::Kind::channelError) << "channel error" << false << int(ChannelErrorReport::transport);
    QTest::addRow("a first expired token is forgiven")
        << int(RealtimeError::Kind::server) << "Token has expired 12 seconds ago" << false
        << int(ChannelErrorReport::forgiveExpiry);
    QTest::addRow("an expired token after forgiveness is reported")
        << int(RealtimeError::Kind::server) << "Token has expired 12 seconds ago" << true << int(ChannelErrorReport::report);
    QTest::addRow("any other server error is reported")
        << int(RealtimeError::Kind::server) << "invalid JWT" << false << int(ChannelErrorReport::report);
}

void TestRealtimeChannelManager::channelErrorClassification()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, forgiven);
    QFETCH(int, expected);
    std::optional<RealtimeError> error;
    if (kind >= 0)
        error = RealtimeError{static_cast<RealtimeError::Kind>(kind), text};
    QCOMPARE(int(classifyChannelError(error, forgiven)), expected);
}

void TestRealtimeChannelManager::expiredTokenIsForgivenOnceThenReported()
{
    Fixture f;
    f.refuseJoins("Token has expired 3 seconds ago");
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    a.connect("t");
    f.clock.advance(1500);
    // The forgiven failure is still a failure: it schedules the first retry at 1000 ms and only
    // the report is withheld.
    QTRY_COMPARE(f.clock.nextDueInMs(), 1000);
    QVERIFY(f.reports.isEmpty());
    f.clock.advance(1000);
    QTRY_COMPARE(f.reports.size(), 1);

    // A successful subscribe forgives again.
    f.acceptJoins();
    // The second refusal moved the ladder on, so forgiving did not reset it.
    QTRY_COMPARE(f.clock.nextDueInMs(), 2000);
    f.clock.advance(2000);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    // This expiry reaches a joined channel, not a join in progress. The subscribe before it
    // renewed the forgiveness, so the report count stays at 1.
    f.server.sendEvent("t", "system", Json{{"status", "error"}, {"message", "Token has expired 1 seconds ago"}});
    QTRY_COMPARE(a.status(), RealtimeConnStatus::disconnected);
    QCOMPARE(f.reports.size(), 1);
}

void TestRealtimeChannelManager::signOutStopsUntilTokenRefresh()
{
    Fixture f;
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    a.connect("t");
    f.clock.advance(1500);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);

    f.auth.fire(AuthChangeEvent::signedOut);
    QCOMPARE(a.status(), RealtimeConnStatus::disconnected);
    QTRY_COMPARE(f.server.receivedWithEvent("phx_leave").size(), 1);
    QCOMPARE(f.clock.nextDueInMs(), 3'600'000); // only the heartbeat is left
    f.clock.advance(120'000);
    QTest::qWait(30);
    QCOMPARE(f.joins(), 1);

    // The clock stands still from here on, so the join after a token refresh cannot be waiting for
    // a debounce.
    f.auth.fire(AuthChangeEvent::tokenRefreshed);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    QCOMPARE(f.joins(), 2);
    QVERIFY(f.resyncs.isEmpty()); // sign-out forgets the earlier connection
}

void TestRealtimeChannelManager::expiredSessionRefreshesBeforeJoin()
{
    Fixture f;
    f.auth.expired = true;
    f.auth.failRefresh = true;
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    a.connect("t");
    f.clock.advance(1500);
    QTRY_COMPARE(f.auth.refreshCalls, 1);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::disconnected);
    // No join may go out on an expired session, and the failed refresh takes the same 1000 ms
    // first step as a failed join.
    QCOMPARE(f.joins(), 0);
    QCOMPARE(f.clock.nextDueInMs(), 1000);

    f.auth.failRefresh = false;
    f.clock.advance(1000);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    // One refused and one successful refresh, but one join: the join goes out only after the
    // refresh succeeds.
    QCOMPARE(f.auth.refreshCalls, 2);
    QCOMPARE(f.joins(), 1);
}

void TestRealtimeChannelManager::staleRefreshOfAnOlderAttemptIsDropped()
{
    Fixture f;
    f.auth.expired = true;
    f.auth.gate = Completer<void>();
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    a.connect("t");
    f.clock.advance(1500);
    QTRY_COMPARE(f.auth.refreshCalls, 1);
    f.auth.fire(AuthChangeEvent::signedOut); // a newer generation
    // The refresh of the old attempt now succeeds after the sign-out, and its continuation must
    // notice that it is out of date instead of joining.
    f.auth.gate->complete();
    QTest::qWait(50);
    QCOMPARE(f.joins(), 0);
    QCOMPARE(a.status(), RealtimeConnStatus::disconnected);
    // One minute exceeds the 30 s cap, so this also rules out a retry left behind by the old
    // attempt.
    f.clock.advance(60'000);
    QTest::qWait(30);
    QCOMPARE(f.joins(), 0);
}

void TestRealtimeChannelManager::staleCallbacksOfALeftChannelAreDropped()
{
    Fixture f;
    f.server.setJoinPolicy([](const QString&, const Json&) { return PhoenixJoinAnswer{false, true, {}}; });
    Recorder r;
    RealtimeChannelManager a({"a"}, r.callback(), "A");
    a.connect("t");
    StatusLog log;
    log.attach(a);
    f.clock.advance(1500);
    QTRY_COMPARE(f.joins(), 1);

    // A new wanted event rebuilds: the hung channel is left and reports closed,
    // which must neither publish nor stop the new attempt's time-out.
    f.clock.advance(4000);
    RealtimeChannelManager b({"b"}, r.callback(), "B");
    b.connect("t");
    f.clock.advance(1500);
    QTRY_COMPARE(f.joins(), 2);
    // No disconnected entry stands between the two: the close of the left channel is not
    // published.
    QCOMPARE(log.statuses, (QList<RealtimeConnStatus>{RealtimeConnStatus::connecting, RealtimeConnStatus::connecting}));
    // The second attempt gets its full 10000 ms. The first began 5500 ms earlier, so a time-out
    // kept from it would have fired after 4500 ms.
    f.clock.advance(9999);
    QCOMPARE(a.status(), RealtimeConnStatus::connecting);
    f.clock.advance(1);
    QCOMPARE(a.status(), RealtimeConnStatus::disconnected);
    QCOMPARE(f.clock.nextDueInMs(), 1000);
}

// The user is the last part of a topic such as user:ferrolyn:42. The rows compare it with user_id
// or userId, given as number or text, and a payload that names no user passes.
void TestRealtimeChannelManager::personalTopicDropsPayloadsForOtherUsers_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("delivered");
    QTest::addRow("a payload for the topic's own user is delivered")
        << "user:ferrolyn:42" << QByteArray(R"({"user_id":42,"x":1})") << true;
    QTest::addRow("a payload naming another user is dropped")
        << "user:ferrolyn:42" << QByteArray(R"({"user_id":7})") << false;
    QTest::addRow("another user named as text in camel case is dropped")
        << "user:ferrolyn:42" << QByteArray(R"({"userId":"7"})") << false;
    QTest::addRow("a payload without a user is delivered") << "user:ferrolyn:42" << QByteArray(R"({"x":1})") << true;
    QTest::addRow("a shared topic does not check users") << "broadcast:ferrolyn" << QByteArray(R"({"user_id":7})")
                                                         << true;
}

void TestRealtimeChannelManager::personalTopicDropsPayloadsForOtherUsers()
{
    QFETCH(QString, topic);
    QFETCH(QByteArray, payload);
    QFETCH(bool, delivered);
    Fixture f;
    Recorder r;
    RealtimeChannelManager a({"forceLogout", "done"}, r.callback(), "A");
    a.connect(topic);
    f.clock.advance(1500);
    QTRY_COMPARE(a.status(), RealtimeConnStatus::connected);
    f.server.broadcast(topic, "forceLogout", *tryParseJson(payload));
    f.server.broadcast(topic, "done", Json::object());
    // "done" names no user and is sent second, so its arrival shows that forceLogout was either
    // delivered or dropped, which gives 2 events or 1.
    QTRY_VERIFY(!r.events.isEmpty() && r.events.last().first == QStringLiteral("done"));
    QCOMPARE(r.events.size(), delivered ? 2 : 1);
}

// results holds the return of onStatus() for the status at the same position, so both lists need
// equal length.
void TestRealtimeChannelManager::rejoinTracker_data()
{
    QTest::addColumn<bool>("wasConnected");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QList<bool>>("results");
    using S = RealtimeConnStatus;
    QTest::addRow("a first connection is not a rejoin")
        << false << QList<int>{int(S::connecting), int(S::connected)} << QList<bool>{false, false};
    // wasConnected is true, so the first connected already counts as a rejoin; the repeated one
    // does not, as nothing was lost in between.
    QTest::addRow("connected, dropped, connected again is a rejoin")
        << true << QList<int>{int(S::disconnected), int(S::connecting), int(S::connected), int(S::connected)}
        << QList<bool>{false, false, true, false};
    // The first connected, at position two, only establishes the connection, connecting then loses
    // it, and the last connected is the rejoin. No disconnected status is needed for that.
    QTest::addRow("a drop before the first connection does not count")
        << false << QList<int>{int(S::disconnected), int(S::connected), int(S::connecting), int(S::connected)}
        << QList<bool>{false, false, false, true};
}

void TestRealtimeChannelManager::rejoinTracker()
{
    QFETCH(bool, wasConnected);
    QFETCH(QList<int>, statuses);
    QFETCH(QList<bool>, results);
    RealtimeRejoinTracker tracker(wasConnected);
    QList<bool> actual;
    for (int s : statuses)
        actual.append(tracker.onStatus(static_cast<RealtimeConnStatus>(s)));
    QCOMPARE(actual, results);
}

void TestRealtimeChannelManager::payloadReaders_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("bare");
    QTest::addRow("a top-level text field") << QByteArray(R"({"id":"a1"})") << "a1" << QString();
    QTest::addRow("a field inside the broadcast payload")
        << QByteArray(R"({"event":"e","payload":{"id":"b2"}})") << "b2" << QString();
    QTest::addRow("a bare text payload") << QByteArray(R"({"payload":"raw"})") << "raw" << "raw";
    QTest::addRow("a bare _json text inside the payload")
        << QByteArray(R"({"payload":{"_json":"inner"}})") << "inner" << "inner";
    // Numbers are not converted at either level, so 5 and 6 both give nothing.
    QTest::addRow("a number is not a text") << QByteArray(R"({"id":5,"payload":{"id":6}})") << QString() << QString();
}

void TestRealtimeChannelManager::payloadReaders()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, field);
    QFETCH(QString, bare);
    const Json json = *tryParseJson(payload);
    QCOMPARE(realtimeStringField(json, "id").value_or(QString()), field);
    QCOMPARE(realtimeBareStringPayload(json).value_or(QString()), bare);
}

FERROLYN_TEST_GUILESS_MAIN(TestRealtimeChannelManager)
#include "tst_realtime_channel_manager.moc"
