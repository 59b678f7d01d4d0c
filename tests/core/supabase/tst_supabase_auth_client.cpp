/*
 * Checks how the Supabase auth client gains, refreshes, restores and drops a session, using a
 * loopback server for the token and logout endpoints, an in-memory session store and a clock that
 * the tests move by hand. Each test builds its own Fixture, sets the server's handler, runs an
 * auth call and then looks at four places: the client's current token, the recorded requests, the
 * stored text and the list of auth events. The auto-refresh tests mix fake time, which makes a
 * refresh due, with short real waits, which let the event loop carry the network traffic.
 */
#include "core/supabase/supabase_auth_client.h"
#include "core/supabase/supabase_errors.h"

#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Builds the JSON the token endpoint answers with. The lifetime is relative, in seconds, so the
// client has to add it to its own clock.
QByteArray tokenReply(const QString& access, const QString& refresh, int expiresIn = 3600)
{
    Json j = Json::object();
    j["access_token"] = access;
    j["token_type"] = "bearer";
    j["expires_in"] = expiresIn;
    j["refresh_token"] = refresh;
    j["user"] = Json{{"id", "user-1"}, {"email", "a@b.c"}};
    return dumpJson(j);
}

// Builds the text of a saved session. Unlike a token reply it carries an absolute expiry in epoch
// seconds, so callers derive it from the fixture's clock: nowSecs() + 600 is valid for ten
// minutes, nowSecs() - 5 has already expired.
QString persisted(const QString& access, const QString& refresh, std::int64_t expiresAt)
{
    Json j = Json::object();
    j["access_token"] = access;
    j["refresh_token"] = refresh;
    j["expires_at"] = expiresAt;
    j["user"] = Json{{"id", "user-1"}};
    return dumpJsonString(j);
}

// Holds one client with everything it is built on. Member order matters: auth comes after the
// clock, server, transport and store, so it is destroyed before them, and watch goes first of all.
// The listener captures this, so a Fixture must stay where it was constructed.
struct Fixture {
    FakeClock clock;
    LoopbackHttpServer server;
    NetworkSupabaseTransport transport;
    MemorySupabaseSessionStore store;
    std::unique_ptr<SupabaseAuthClient> auth;
    QList<AuthState> states;
    ListenerHandle watch;

    explicit Fixture(bool autoRefresh = false)
    {
        SupabaseAuthOptions options;
        options.projectUrl = server.url();
        options.apiKey = QStringLiteral("anon-key");
        options.autoRefresh = autoRefresh;
        // One fake clock fills both time arguments, so expiry checks and timed refreshes follow
        // the same hand-moved time.
        auth = std::make_unique<SupabaseAuthClient>(options, transport, store, clock, clock);
        // Registered before any session exists, so states holds the events from the first sign-in
        // on.
        watch = auth->onAuthStateChange([this](const AuthState& s) { states.append(s); });
    }
    std::int64_t nowSecs() const { return clock.now().toSecsSinceEpoch(); }
};

} // namespace

class TestSupabaseAuthClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refreshExchangesTheRefreshTokenOnce();
    void refreshFailures_data();
    void refreshFailures();
    void recoverSession_data();
    void recoverSession();
    void signOutDropsSessionEvenWhenRevokeFails();
    void autoRefreshRunsBeforeExpiry();
    void aShortLivedTokenIsNotRefreshedInALoop();
};

void TestSupabaseAuthClient::refreshExchangesTheRefreshTokenOnce()
{
    Fixture f;
    int served = 0;
    f.server.setHandler([&](const RecordedRequest& r) {
        if (r.path == "/auth/v1/token") {
            ++served;
            // The first exchange belongs to setSession below and yields a1/r1; any later one
            // yields a2/r2.
            return TestReply{200, served == 1 ? tokenReply("a1", "r1") : tokenReply("a2", "r2"), "application/json"};
        }
        return TestReply::untyped(404);
    });
    // setSession gets only a refresh token, so it must exchange it to obtain an access token.
    runTask(f.auth->setSession(QStringLiteral("r0")));
    QCOMPARE(f.auth->accessToken().value(), QStringLiteral("a1"));
    QCOMPARE(f.states.last().event, AuthChangeEvent::signedIn);

    // Two callers at once share one exchange.
    auto first = startTask(f.auth->refreshSession());
    auto second = startTask(f.auth->refreshSession());
    QTRY_VERIFY(first->done && second->done);
    QVERIFY(!first->error && !second->error);
    // One exchange for setSession plus one for both refresh calls; separate refreshes would make
    // three.
    QCOMPARE(served, 2);
    QCOMPARE(first->value->accessToken, QStringLiteral("a2"));
    QCOMPARE(second->value->accessToken, QStringLiteral("a2"));

    const auto& last = f.server.requests().last();
    QCOMPARE(last.method, QStringLiteral("POST"));
    QCOMPARE(last.query.toString(), QStringLiteral("grant_type=refresh_token"));
    QCOMPARE(last.header("apikey"), QByteArray("anon-key"));
    // The refresh sends r1 from the last reply, not the r0 the session began with.
    QCOMPARE(QString::fromUtf8(last.body), QStringLiteral(R"({"refresh_token":"r1"})"));

    QCOMPARE(f.states.last().event, AuthChangeEvent::tokenRefreshed);
    QCOMPARE(f.states.last().session->accessToken, QStringLiteral("a2"));
    QCOMPARE(f.auth->currentUserId().value(), QStringLiteral("user-1"));
    auto stored = SupabaseSession::fromJsonText(f.store.stored().value(), f.clock.now());
    QCOMPARE(stored->refreshToken, QStringLiteral("r2"));
    // Exact equality works because the fake clock has not moved since the reply: its 3600 seconds
    // are added to the same instant.
    QCOMPARE(stored->expiresAt, f.nowSecs() + 3600);
}

// Status 0 marks the row without a server. Its message column stays empty because the test does
// not compare the text of a network failure.
void TestSupabaseAuthClient::refreshFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addRow("a rejected refresh token is an HTTP failure with the backend's code")
        << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})") << false
        << "invalid_grant" << "Invalid Refresh Token";
    QTest::addRow("the newer error shape gives error_code and msg")
        << 400 << QByteArray(R"({"code":400,"error_code":"refresh_token_not_found","msg":"Refresh Token Not Found"})")
        << false << "refresh_token_not_found" << "Refresh Token Not Found";
    // The exception keeps status 200 here, so a status on the exception does not by itself mean an
    // HTTP error.
    QTest::addRow("a success without tokens is not taken as a session")
        << 200 << QByteArray(R"({"user":{}})") << false << "invalid_reply" << "token reply carried no session";
    QTest::addRow("no server at all is a retryable network failure")
        << 0 << QByteArray() << true << "network" << QString();
}

void TestSupabaseAuthClient::refreshFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, network);
    QFETCH(QString, code);
    QFETCH(QString, message);

    Fixture f;
    // An hour of life left means this session is accepted without a request, so no handler is
    // needed yet.
    const QString valid = persisted("a0", "r0", f.nowSecs() + 3600);
    QVERIFY(runTask(f.auth->recoverSession(valid)));
    if (status == 0) {
        // Point the client at a port nobody listens on.
        SupabaseAuthOptions options = f.auth->options();
        options.projectUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort()));
        // The listener in the fixture was registered on the client replaced here, so f.states does
        // not follow the new one. The session has to be recovered again for the same reason: it
        // lived in the old client.
        f.auth = std::make_unique<SupabaseAuthClient>(options, f.transport, f.store, f.clock, f.clock);
        QVERIFY(runTask(f.auth->recoverSession(valid)));
    } else {
        f.server.setHandler([&](const RecordedRequest&) { return TestReply::untyped(status, body); });
    }
    try {
        runTask(f.auth->refreshSession());
        QFAIL("refresh should fail");
    } catch (const SupabaseAuthException& e) {
        QCOMPARE(e.isRetryableNetworkFailure(), network);
        QCOMPARE(e.code(), code);
        if (!network) {
            QCOMPARE(e.status().value(), status);
            QCOMPARE(e.message(), message);
        } else {
            // Without a reply there is no HTTP status to report, so it must be absent rather than
            // 0.
            QVERIFY(!e.status().has_value());
        }
    }
    // The old session stays in place.
    QCOMPARE(f.auth->accessToken().value(), QStringLiteral("a0"));
}

// Each row fixes the session's age and the server's answer, then states the number of requests,
// the token in use and whether the store still holds something.
void TestSupabaseAuthClient::recoverSession_data()
{
    QTest::addColumn<int>("expiresInSecs"); // relative to now; 0 = no persisted session text
    QTest::addColumn<int>("serverStatus");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("accessAfter");
    QTest::addColumn<bool>("storedAfter");
    QTest::addRow("a valid stored session is used without a request") << 600 << 200 << false << 0 << "stored-a" << true;
    QTest::addRow("an expired stored session is refreshed with its refresh token")
        << -5 << 200 << false << 1 << "fresh-a" << true;
    QTest::addRow("an expired session whose refresh token is rejected is removed from the store")
        << -5 << 400 << true << 1 << QString() << false;
    QTest::addRow("an unreadable text throws and changes nothing") << 0 << 200 << true << 0 << QString() << true;
}

void TestSupabaseAuthClient::recoverSession()
{
    QFETCH(int, expiresInSecs);
    QFETCH(int, serverStatus);
    QFETCH(bool, throws);
    QFETCH(int, requests);
    QFETCH(QString, accessAfter);
    QFETCH(bool, storedAfter);

    Fixture f;
    // Seeds the store so that a removed entry can be told from one that never existed. The session
    // under test is the text passed to recoverSession, not this one.
    f.store.persistSession(QStringLiteral("{}"));
    f.server.setHandler([&](const RecordedRequest& r) {
        if (serverStatus != 200)
            return TestReply::untyped(serverStatus, R"({"error":"invalid_grant"})");
        // QCOMPARE leaves the enclosing function with a plain return on failure, which does not
        // fit a handler that returns a TestReply, so it runs in a void lambda of its own.
        [&] { QCOMPARE(QString::fromUtf8(r.body), QStringLiteral(R"({"refresh_token":"stored-r"})")); }();
        return TestReply::untyped(200, tokenReply("fresh-a", "fresh-r"));
    });
    const QString text = expiresInSecs == 0 ? QStringLiteral("{not json")
                                            : persisted("stored-a", "stored-r", f.nowSecs() + expiresInSecs);
    bool threw = false;
    try {
        QVERIFY(runTask(f.auth->recoverSession(text)));
    } catch (const SupabaseAuthException&) {
        threw = true;
    }
    QCOMPARE(threw, throws);
    QCOMPARE(f.server.requests().size(), requests);
    // With no session the optional is empty and compares as an empty string, as the throwing rows
    // expect.
    QCOMPARE(f.auth->accessToken().value_or(QString()), accessAfter);
    QCOMPARE(f.store.stored().has_value(), storedAfter);
    // The row that had to refresh also ends with signedIn, not tokenRefreshed. Throwing rows are
    // left out, since they promise no event and last() needs a non-empty list.
    if (!throws)
        QCOMPARE(f.states.last().event, AuthChangeEvent::signedIn);
}

void TestSupabaseAuthClient::signOutDropsSessionEvenWhenRevokeFails()
{
    Fixture f;
    // Every request fails, but the recovery below sends none because the session has 600 seconds
    // left.
    f.server.setHandler([](const RecordedRequest&) { return TestReply::untyped(500, "boom"); });
    QVERIFY(runTask(f.auth->recoverSession(persisted("acc", "ref", f.nowSecs() + 600))));
    runTask(f.auth->signOut());
    QVERIFY(!f.auth->hasSession());
    QVERIFY(!f.store.stored().has_value());
    QCOMPARE(f.states.last().event, AuthChangeEvent::signedOut);
    // The single request is the logout: recovery sent nothing and the failed revoke was not
    // repeated.
    QCOMPARE(f.server.requests().size(), 1);
    QCOMPARE(f.server.requests()[0].path, QStringLiteral("/auth/v1/logout"));
    QCOMPARE(f.server.requests()[0].header("Authorization"), QByteArray("Bearer acc"));

    // A second sign-out has nothing to do.
    const auto events = f.states.size();
    runTask(f.auth->signOut());
    QCOMPARE(f.states.size(), events);
    QCOMPARE(f.server.requests().size(), 1);
}

void TestSupabaseAuthClient::autoRefreshRunsBeforeExpiry()
{
    Fixture f(/*autoRefresh=*/true);
    f.server.setHandler([](const RecordedRequest&) { return TestReply::untyped(200, tokenReply("a2", "r2")); });
    QVERIFY(runTask(f.auth->recoverSession(persisted("a1", "r1", f.nowSecs() + 600))));
    QVERIFY(!f.auth->isSessionExpired());

    // The refresh is due 60 seconds before expiry. Of 600 seconds, 539 pass here and 61 remain,
    // one second too early.
    f.clock.advance((600 - 61) * 1000);
    // Real time for the event loop, so that a refresh sent too soon would show up in the count.
    QTest::qWait(50);
    QCOMPARE(f.server.requests().size(), 0);
    // Now exactly 60 seconds remain and the refresh fires.
    f.clock.advance(1000);
    QTRY_COMPARE(f.auth->accessToken().value(), QStringLiteral("a2"));
    QCOMPARE(f.states.last().event, AuthChangeEvent::tokenRefreshed);
    QCOMPARE(f.server.requests().size(), 1);

    // The reply gave a2 another 3600 seconds. The server answers with a2 again, so the request
    // count, not the token, shows the second refresh.
    f.clock.advance(3600 * 1000);
    QTRY_COMPARE(f.server.requests().size(), 2); // refreshed again before its expiry
    QTRY_VERIFY(!f.auth->isSessionExpired());
}

void TestSupabaseAuthClient::aShortLivedTokenIsNotRefreshedInALoop()
{
    // Tokens that live 4 s, far below the 60 s margin.
    Fixture f(/*autoRefresh=*/true);
    int served = 0;
    f.server.setHandler([&](const RecordedRequest&) {
        ++served;
        // served is raised before the name is built, so the first reply carries a2, following the
        // recovered a1.
        return TestReply::untyped(200, tokenReply(QStringLiteral("a%1").arg(served + 1), "r2", 4));
    });
    QVERIFY(runTask(f.auth->recoverSession(persisted("a1", "r1", f.nowSecs() + 4))));

    QTest::qWait(200);
    QCOMPARE(served, 0); // nothing before half its life
    // Half of the 4 second life. The usual margin would put the due time 56 seconds before the
    // token was issued.
    f.clock.advance(2000);
    QTRY_COMPARE(served, 1);
    // The new token is in place (and its refresh timed) before the clock moves on.
    QTRY_COMPARE(f.auth->accessToken().value_or(QString()), QStringLiteral("a2"));
    QTest::qWait(200);
    QCOMPARE(served, 1); // the new 4 s token waits its own half-life
    f.clock.advance(2000);
    QTRY_COMPARE(served, 2);
    // The clock stands 4 seconds after the start, while a2, issued at 2 seconds, runs until 6.
    QVERIFY(!f.auth->isSessionExpired());
}

FERROLYN_TEST_GUILESS_MAIN(TestSupabaseAuthClient)
#include "tst_supabase_auth_client.moc"
