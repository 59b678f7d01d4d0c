/*
 * Sends calls through ApiClient to a loopback HTTP server, or hands a made-up failure straight to
 * the classifier, and checks which typed error, crash report, session refresh, forced logout or
 * refresh prompt results. The refresher, logout handler, crash reporter and dialog host are fakes
 * that count their calls and can be held open, so a test decides what happens while one is in
 * progress. Those hooks are process-wide, so init() resets and installs them again before each
 * test and data row. Clients share the network state in m_state, which carries the access token
 * that recovery reads and replaces. Work that runs detached from a call, such as a forced logout,
 * is waited for with QTRY or by processing events before its count is compared.
 */
#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/network/interceptors/error_mapping_interceptor.h"
#include "core/network/network_seams.h"
#include "core/network/service_config.h"
#include "core/network/session_recovery.h"
#include "support/async_test.h"
#include "support/expect_thrown.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <QCoroTimer>
#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::expectThrown;
using ferrolyn::test::LogCapture;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::startTask;
using ferrolyn::test::TestReply;
using ferrolyn::test::thrownAs;

namespace {

struct Report {
    QString tag;
    Json data;
};

// Stores the tag and custom data of each report in arrival order and drops the failure itself, so
// tests can assert on the exact payload, or on an empty list when nothing should be reported.
class RecordingReporter : public NetworkCrashReporter {
public:
    std::vector<Report> reports;
    void report(const HttpFailure&, const QString& tag, const Json& data) override { reports.push_back({tag, data}); }
};

// The session refresh and the forced logout, driven by the test.
class Session {
public:
    int refreshCalls = 0;
    int logoutCalls = 0;
    // A null string here stands for a refresh that completes but yields a session without a token.
    QString nextToken = QStringLiteral("fresh");
    // When set, the token of each refresh (counted from 1), instead of nextToken.
    std::function<QString(int)> mint;
    // Makes the refresh fail with a plain runtime_error, which recovery takes as the session being
    // refused. unreachableOnRefresh throws a NetworkException instead, which must leave the
    // session alone.
    bool throwOnRefresh = false;
    // Refreshes from this one on (counted from 1) throw; 0: none.
    int throwFromCall = 0;
    bool unreachableOnRefresh = false;
    // Holds each refresh open until the test completes it, so that several 401 replies can pile up
    // behind the same one. Left empty, a refresh runs straight through.
    std::optional<Completer<void>> gate;
    // Runs while the refresh is under way (another session signing in meanwhile).
    std::function<void()> duringRefresh;

    // The order of the steps matters: the call is counted before the first suspension, so a held
    // refresh is already visible to the test, and duringRefresh runs before any throw, so a token
    // swapped in by it is in place when the failure reaches recovery.
    QCoro::Task<QString> refresh()
    {
        ++refreshCalls;
        if (gate) {
            // The coroutine awaits its own copy, which completes together with the member, so the
            // wait doesn't depend on the optional staying as it was.
            Completer<void> g = *gate;
            co_await g;
        }
        if (duringRefresh)
            duringRefresh();
        // With throwFromCall at 2, the first refresh returns a token and the second and later ones
        // throw; at 0 the count plays no part.
        if (throwOnRefresh || (throwFromCall > 0 && refreshCalls >= throwFromCall))
            throw std::runtime_error("refresh token revoked");
        if (unreachableOnRefresh)
            throw NetworkException(QStringLiteral("Connection refused"));
        co_return mint ? mint(refreshCalls) : nextToken;
    }
    // Like the real teardown, the forced logout takes a moment.
    QCoro::Task<void> logout()
    {
        // Counted before the sleep, so a second logout started while the first is still running
        // would show up as 2 rather than be hidden by the delay.
        ++logoutCalls;
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
};

// A bearer token of `sub` expiring at `exp`, numbered by the refresh that made it.
QString jwt(const char* sub, qint64 exp, int n)
{
    // Only the middle part of the token carries meaning; "h." and ".s" merely give it the
    // three-part shape of a JWT, and nothing is signed. The number n lets refreshNumberOf() tell
    // later which refresh produced the token a request carried.
    const Json claims = Json::object({{"sub", sub}, {"exp", exp}, {"n", n}});
    // JWT parts use the URL-safe base64 alphabet without "=" padding.
    return QStringLiteral("h.")
        + QString::fromLatin1(dumpJson(claims).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".s");
}

// Reads back the n claim that jwt() put in. Anything else gives 0: "Bearer stale" has one part
// instead of three, and a token without n has no number, so 0 also means that no refresh made it.
int refreshNumberOf(const QByteArray& authorization)
{
    // The first 7 characters are "Bearer ", including the space.
    const QList<QByteArray> parts = authorization.mid(7).split('.');
    if (parts.size() != 3)
        return 0;
    const std::optional<Json> claims = tryParseJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding));
    return claims && claims->contains("n") ? (*claims)["n"].get<int>() : 0;
}

// Takes the shared pointer by value so the coroutine's own frame keeps the gate alive while
// suspended. The handler lambda that calls it is therefore an ordinary function, and its captures
// need not survive the wait.
QCoro::Task<void> awaitGate(std::shared_ptr<Completer<void>> gate)
{
    co_await *gate;
}

// Stands in for the app's dialog layer: it records the request, keeps the dialog open until the
// test completes close, and counts restarts instead of performing them.
class FakeDialogHost : public AppDialogHost {
public:
    // False plays an app that has no place to show a dialog yet.
    bool context = true;
    int shown = 0;
    int restarts = 0;
    AppDialogRequest last;
    // Once completed it stays completed, so a test that wants a second dialog to remain open must
    // assign a new Completer first.
    Completer<void> close;

    bool hasContext() const override { return context; }
    QCoro::Task<std::optional<bool>> showAppDialog(AppDialogRequest request) override
    {
        ++shown;
        last = request;
        // A local copy ties this dialog to the completer it was opened with, even if the test
        // assigns another to close for the next dialog.
        Completer<void> c = close;
        co_await c;
        co_return true;
    }
    void restartApp() override { ++restarts; }
};

} // namespace

// Each test sets a server handler, makes calls through one or more clients built from options(),
// and then compares four things: the error, the refresh count, the logout count and the number of
// requests the server saw. The request count is what proves that a call was or was not retried.
class TestFailureMapping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each of its data rows, so no
    // row sees the counts, token or hooks of the one before.
    void init()
    {
        QVERIFY(m_server.ok());
        m_server.clear();
        ServiceSettings s;
        s.functionsBaseUrl = m_server.baseUrl(QStringLiteral("/functions/v1"));
        s.region = QStringLiteral("us-east-1");
        ServiceConfig::overrideSettings(s);
        // Must come before the two configure calls below, because the reset also drops the
        // installed handlers.
        resetSessionRecoveryForTesting();
        m_reporter = std::make_shared<RecordingReporter>();
        setNetworkCrashReporter(m_reporter);
        m_session = std::make_shared<Session>();
        // The handlers own this test's Session through the captured pointer. Capturing this and
        // reading m_session would let a logout that finishes late count against the next test's
        // object.
        auto session = m_session;
        configureSessionRefresher([session] { return session->refresh(); });
        configureForceLogoutHandler([session] { return session->logout(); });
        m_state.clearAll();
        // Not a JWT, so it carries no user or expiry. Tests that depend on whose token it is, or
        // on when it expires, replace it.
        m_state.accessToken = QStringLiteral("stale");
        // Whether a prompt is showing is kept statically, outside any client, and would otherwise
        // leak from one test into the next.
        SecurityRefreshPromptInterceptor::resetForNewProcess();
    }
    // The recovery hooks and service settings are global to the process, so they are put back once
    // the last test has run.
    void cleanupTestCase()
    {
        resetSessionRecoveryForTesting();
        ServiceConfig::resetSettings();
    }

    // Among these rows only the 5xx replies expect a crash report; 4xx replies are classified but
    // not reported. An error text in the body becomes the message only if it is a JSON string,
    // otherwise the message is "Server error".
    void statusClassification_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("requestId");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("report"); // expected custom data of a "has-response" report, or empty

        const QByteArray json("application/json"), text("text/plain");
        QTest::addRow("a 422 with an error text carries it and is not reported")
            << 422 << QByteArray(R"({"error":"Invalid zip code"})") << json << QByteArray() << "ServerApiException" << "Invalid zip code" << "";
        QTest::addRow("a 404 with a text body is a plain server error")
            << 404 << QByteArray("not here") << text << QByteArray() << "ServerApiException" << "Server error" << "";
        QTest::addRow("a 400 whose error is not a text uses the generic message")
            << 400 << QByteArray(R"({"error":{"code":1}})") << json << QByteArray() << "ServerApiException" << "Server error" << "";
        // The %1 is filled in with the loopback server's base URL when the row runs. This report
        // has no requestId or backendMessage key, as the reply had neither a request id nor an
        // error text; the 500 row below shows both.
        QTest::addRow("a 503 with a text body is reported with its endpoint")
            << 503 << QByteArray("down") << text << QByteArray()
            << "ServerApiException" << "Server error"
            << QStringLiteral(R"({"url":"%1/functions/v1/buyer/drafts?page=1","endpoint":"GET /functions/v1/buyer/drafts","statusCode":503})");
        QTest::addRow("a 500 report carries the request id and backend message")
            << 500 << QByteArray(R"({"error":"db exploded"})") << json << QByteArray("req-77")
            << "ServerApiException" << "db exploded"
            << QStringLiteral(R"({"url":"%1/functions/v1/buyer/drafts?page=1","endpoint":"GET /functions/v1/buyer/drafts","statusCode":500,"requestId":"req-77","backendMessage":"db exploded"})");
        QTest::addRow("a 429 gives the rate-limit sentence whatever the body says")
            << 429 << QByteArray(R"({"error":"slow down"})") << json << QByteArray() << "RateLimitException"
            << "Too many attempts. Please try again later." << "";
        QTest::addRow("a 401 exempt from recovery is unauthorized at once")
            << 401 << QByteArray("{}") << json << QByteArray() << "UnauthorizedException" << "Unauthorized" << "";
    }

    // Sends one real request per row and follows the reply through to the typed error, the
    // response kept on the failure, and the crash report.
    void statusClassification()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, requestId);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, report);

        m_server.setHandler([&](const RecordedRequest&) {
            TestReply reply{status, body, contentType, {}};
            if (!requestId.isEmpty())
                reply.headers.append({"x-request-id", requestId});
            return reply;
        });
        ApiClient client(options());
        RequestOptions request;
        request.query = {{QStringLiteral("page"), QStringLiteral("1")}};
        // Keeps the 401 row from starting a refresh, so the row sees the bare classification; the
        // zero counts at the end confirm it.
        request.extra = Json::object({{"skipAuthRecovery", true}});
        const HttpFailure failure = expectThrown<HttpFailure>([&] { runTask(client.transport.get(QStringLiteral("/buyer/drafts"), request)); });

        const ApiException* error = apiExceptionOf(failure);
        QVERIFY(error);
        QCOMPARE(error->typeName(), kind);
        QCOMPARE(error->message(), message);
        // what() joins type and message, for example "UnauthorizedException: Unauthorized".
        QCOMPARE(QString::fromUtf8(error->what()), kind + QStringLiteral(": ") + message);
        QVERIFY(failure.response); // the reply stays available to callers
        QCOMPARE(failure.response->statusCode, status);
        // The rate-limit and unauthorized rows have other types and skip this block; their status
        // is checked on the kept response above.
        if (auto* server = dynamic_cast<const ServerApiException*>(error)) {
            QCOMPARE(server->statusCode(), status);
            QCOMPARE(server->endpoint(), QStringLiteral("GET /functions/v1/buyer/drafts"));
            // A missing request id and an empty one both compare as an empty string, so rows
            // without the header need no branch of their own.
            QCOMPARE(server->requestId().value_or(QString()), QString::fromLatin1(requestId));
            QVERIFY(server->data() == failure.response->data);
        }
        if (report.isEmpty()) {
            QVERIFY(m_reporter->reports.empty());
        } else {
            QCOMPARE(m_reporter->reports.size(), std::size_t(1));
            QCOMPARE(m_reporter->reports[0].tag, QStringLiteral("has-response"));
            // The report is compared as dumped text, so an extra key or a missing one fails the
            // row as surely as a wrong value.
            QCOMPARE(dumpJsonString(m_reporter->reports[0].data), report.arg(m_server.baseUrl()));
        }
        QCOMPARE(m_session->refreshCalls, 0);
        QCOMPARE(m_session->logoutCalls, 0);
    }

    // The kind travels as an int and is cast back in the test. An empty transport message falls
    // back to a fixed sentence, as in the connect time-out row.
    void transportClassification_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("transportMessage");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("connectionCallback");

        QTest::addRow("a connect time-out") << int(HttpFailureKind::ConnectionTimeout) << "" << "TimeoutApiException" << "Request timed out" << false << false;
        QTest::addRow("a send time-out keeps the transport's message")
            << int(HttpFailureKind::SendTimeout) << "upload stalled" << "TimeoutApiException" << "upload stalled" << false << false;
        QTest::addRow("a receive time-out") << int(HttpFailureKind::ReceiveTimeout) << "" << "TimeoutApiException" << "Request timed out" << false << false;
        QTest::addRow("a connection error calls the connection callback")
            << int(HttpFailureKind::ConnectionError) << "" << "NetworkException" << "Connection error" << false << true;
        // The transport's own text is replaced here, and so it is for a bad certificate, whereas
        // the send time-out row keeps it.
        QTest::addRow("a cancelled request is not reported")
            << int(HttpFailureKind::Cancelled) << "Operation canceled" << "UnknownApiException" << "Request was cancelled" << false << false;
        QTest::addRow("a bad certificate is reported")
            << int(HttpFailureKind::BadCertificate) << "SSL handshake failed" << "NetworkException" << "Invalid certificate" << true << false;
        QTest::addRow("anything else is unknown and reported")
            << int(HttpFailureKind::Unknown) << "" << "UnknownApiException" << "Unknown network error" << true << false;
    }

    // Calls classifyFailure() directly with a hand-built request, so no socket is involved and the
    // host in the URL is never contacted.
    void transportClassification()
    {
        QFETCH(int, kind);
        QFETCH(QString, transportMessage);
        QFETCH(QString, type);
        QFETCH(QString, message);
        QFETCH(bool, reported);
        QFETCH(bool, connectionCallback);

        HttpRequest request;
        request.method = HttpMethod::Post;
        request.baseUrl = QStringLiteral("https://fn.example.test/functions/v1");
        request.path = QStringLiteral("/pricing/calculate");
        HttpFailure failure(request, HttpFailureKind(kind), transportMessage);
        int calls = 0;
        // The callback only counts, which shows both that a connection error calls it exactly once
        // and that the other kinds leave it alone.
        auto error = classifyFailure(failure, [&calls] { ++calls; });
        QCOMPARE(error->typeName(), type);
        QCOMPARE(error->message(), message);
        QCOMPARE(calls, connectionCallback ? 1 : 0);
        QCOMPARE(m_reporter->reports.size(), std::size_t(reported ? 1 : 0));
        if (reported) {
            // This tag marks a failure that came without a reply; failures with a reply are
            // reported as "has-response".
            QCOMPARE(m_reporter->reports[0].tag, QStringLiteral("no-request/response"));
            const Json& data = m_reporter->reports[0].data;
            QCOMPARE(fromStd(data["url"].get<std::string>()), QStringLiteral("https://fn.example.test/functions/v1/pricing/calculate"));
            QCOMPARE(fromStd(data["endpoint"].get<std::string>()), QStringLiteral("POST /functions/v1/pricing/calculate"));
            QCOMPARE(fromStd(data["failureKind"].get<std::string>()), httpFailureKindName(HttpFailureKind(kind)));
        }
    }

    // Two separate clients are used on purpose: sharing a refresh must work across clients, not
    // just between the calls of one.
    void concurrent401sShareOneRefreshAndAreEachRetriedOnce()
    {
        m_server.setHandler([](const RecordedRequest& r) {
            if (r.header("authorization") != "Bearer fresh")
                return TestReply::json(Json::object({{"error", "jwt expired"}}), 401);
            return TestReply::json(Json::object({{"path", r.path.toStdString()}}));
        });
        // The gate must exist before the first request goes out, or the first 401 could finish its
        // refresh before the second arrives and nothing would be shared.
        m_session->gate.emplace();
        ApiClient first(options());
        ApiClient second(options());
        auto a = startTask(first.transport.get(QStringLiteral("/a")));
        // A POST with a body, so that the retry also has to send the body again.
        auto b = startTask(second.transport.post(QStringLiteral("/b"), Json::object({{"n", 1}})));
        QTRY_COMPARE(m_server.requests().size(), qsizetype(2));
        QTest::qWait(200); // both 401 replies reach the client and wait on the refresh
        // Checked while the gate still holds the refresh, when both calls are waiting for its
        // result.
        QCOMPARE(m_session->refreshCalls, 1);
        m_session->gate->complete();

        QTRY_VERIFY(a->done && b->done);
        QVERIFY(!a->error && !b->error);
        QCOMPARE(dumpJsonString(a->value->data), QStringLiteral(R"({"path":"/functions/v1/a"})"));
        QCOMPARE(m_session->refreshCalls, 1);
        // Each call reaches the server twice, once with the stale token and once with the fresh
        // one, which gives the four requests counted below.
        QCOMPARE(m_server.count(QStringLiteral("/functions/v1/a")), 2);
        QCOMPARE(m_server.count(QStringLiteral("/functions/v1/b")), 2);
        // The two retries may reach the server in either order.
        const auto requests = m_server.requests();
        QCOMPARE(requests.size(), qsizetype(4));
        // Entries 0 and 1 are the original requests, so the retries start at index 2.
        for (qsizetype i = 2; i < requests.size(); ++i) {
            QCOMPARE(requests[i].header("authorization"), QByteArray("Bearer fresh"));
            if (requests[i].path == QStringLiteral("/functions/v1/b"))
                QCOMPARE(requests[i].body.isEmpty(), false);
        }
        // The fake refresher only returns the token, so finding it here shows that recovery stored
        // it in the shared state.
        QCOMPARE(m_state.accessToken, QStringLiteral("fresh"));
        QCOMPARE(m_session->logoutCalls, 0);
        QVERIFY(m_reporter->reports.empty());
    }

    void failedRefreshGivesSessionExpiredAndOneForcedLogout_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::addRow("the new session has no token") << false;
        QTest::addRow("the refresh throws") << true;
    }

    // Two calls wait on the same failing refresh. Both must fail with the same message, yet the
    // session may be ended only once between them.
    void failedRefreshGivesSessionExpiredAndOneForcedLogout()
    {
        QFETCH(bool, throws);
        LogCapture logs;
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object(), 401); });
        // Matters only in the first row; when the refresh throws, it does so before this token
        // would be returned.
        m_session->nextToken = QString();
        m_session->throwOnRefresh = throws;
        m_session->gate.emplace();
        ApiClient client(options());
        auto a = startTask(client.transport.get(QStringLiteral("/a")));
        auto b = startTask(client.transport.get(QStringLiteral("/b")));
        QTRY_COMPARE(m_server.requests().size(), qsizetype(2));
        QTest::qWait(200); // both 401 replies reach the client and wait on the refresh
        m_session->gate->complete();
        QTRY_VERIFY(a->done && b->done);

        for (const auto& state : {a, b}) {
            const HttpFailure failure = thrownAs<HttpFailure>(state->error);
            auto* error = failure.errorAs<UnauthorizedException>();
            QVERIFY(error);
            QCOMPARE(error->message(), QStringLiteral("Session expired"));
        }
        // The logout runs detached from the calls, so it may start after they have finished. The
        // count is compared again after processing more events, to catch a second logout that
        // comes late.
        QTRY_COMPARE(m_session->logoutCalls, 1);
        QCOreApplicationProcess();
        QCOMPARE(m_session->logoutCalls, 1);
        QCOMPARE(m_session->refreshCalls, 1);
        QCOMPARE(m_server.requests().size(), qsizetype(2)); // nothing retried
        // The log line carries the text of the exception, so it is expected only in the row where
        // the refresh throws.
        QCOMPARE(logs.contains(QStringLiteral("[AUTH] refreshSession failed: refresh token revoked")), throws);
    }

    // A refresh that cannot reach the backend says nothing of the session:
    // the call fails as a connection failure and nobody is logged out.
    void anUnreachableRefreshKeepsTheSession()
    {
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object(), 401); });
        m_session->unreachableOnRefresh = true;
        const QString before = m_state.accessToken;
        ApiClient client(options());
        const HttpFailure failure = expectThrown<HttpFailure>([&] { runTask(client.transport.get(QStringLiteral("/a"))); });
        // The call's own reply was a 401, but the error reflects why the refresh failed. An
        // UnauthorizedException here would tell callers that the session is gone.
        QVERIFY(failure.errorAs<NetworkException>());
        QVERIFY(!failure.errorAs<UnauthorizedException>());
        QCOreApplicationProcess();
        // Gives a wrongly started logout time to be counted; without the wait, a zero would prove
        // little.
        QTest::qWait(50);
        QCOMPARE(m_session->refreshCalls, 1);
        QCOMPARE(m_session->logoutCalls, 0);
        QCOMPARE(m_state.accessToken, before);
        QCOMPARE(m_server.count(QStringLiteral("/functions/v1/a")), 1);
    }

    // A 401 for a request of a session that has since ended or been replaced
    // neither refreshes nor logs out the session signed in now.
    void a401OfAnEndedSessionLeavesTheCurrentOneAlone_data()
    {
        QTest::addColumn<QString>("after");
        // These tokens carry only a user and no expiry. That is enough here, where the test is
        // about whose token was refused.
        const auto jwt = [](const char* sub) {
            const QByteArray claims = QByteArray("{\"sub\":\"") + sub + "\"}";
            return QStringLiteral("h.") + QString::fromLatin1(claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + QStringLiteral(".s");
        };
        QTest::newRow("another user signed in meanwhile") << jwt("admin-1");
        QTest::newRow("nobody signed in any more") << QString();
        // Set in the data function, which Qt Test runs once before the rows. init() runs again for
        // each row but leaves this member alone, so the value is still there when the test body
        // reads it.
        m_buyerJwt = jwt("buyer-7");
    }
    void a401OfAnEndedSessionLeavesTheCurrentOneAlone()
    {
        QFETCH(QString, after);
        m_state.accessToken = m_buyerJwt;
        // The token is swapped before the 401 is sent, so by the time the client handles the
        // refusal, the state no longer holds the token the request went out with.
        m_server.setHandler([this, after](const RecordedRequest&) {
            m_state.accessToken = after;
            return TestReply::json(Json::object(), 401);
        });
        ApiClient client(options());
        const HttpFailure failure = expectThrown<HttpFailure>([&] { runTask(client.transport.get(QStringLiteral("/a"))); });
        auto* error = failure.errorAs<UnauthorizedException>();
        QVERIFY(error);
        // This message tells the case apart from "Session expired" and "Unauthorized", both of
        // which go with a forced logout elsewhere in these tests.
        QCOMPARE(error->message(), QStringLiteral("Session changed"));
        QCOreApplicationProcess();
        QCOMPARE(m_session->refreshCalls, 0);
        QCOMPARE(m_session->logoutCalls, 0);
        QCOMPARE(m_state.accessToken, after);
        QCOMPARE(m_server.count(QStringLiteral("/functions/v1/a")), 1);
    }

    // The refresh of a session that ended fails; whoever signed in while it ran stays signed in.
    void aFailedRefreshDoesNotLogOutASessionSignedInMeanwhile()
    {
        const auto jwt = [](const char* sub) {
            const QByteArray claims = QByteArray("{\"sub\":\"") + sub + "\"}";
            return QStringLiteral("h.") + QString::fromLatin1(claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + QStringLiteral(".s");
        };
        m_state.accessToken = jwt("buyer-7");
        const QString admin = jwt("admin-1");
        m_session->throwOnRefresh = true;
        // Runs inside refresh() just before it throws. The refresh thus starts for the buyer's
        // token and fails when the admin's is already in the state.
        m_session->duringRefresh = [this, admin] { m_state.accessToken = admin; };
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object(), 401); });
        ApiClient client(options());
        const HttpFailure failure = expectThrown<HttpFailure>([&] { runTask(client.transport.get(QStringLiteral("/a"))); });
        QVERIFY(failure.errorAs<UnauthorizedException>());
        QCOreApplicationProcess();
        QCOMPARE(m_session->refreshCalls, 1);
        // The same refused refresh does cause a logout when the token has not changed in the
        // meantime; the swapped token is what prevents it.
        QCOMPARE(m_session->logoutCalls, 0);
        QCOMPARE(m_state.accessToken, admin);
    }

    // While the app ends a session itself (an impersonation being left), a
    // refusal of that session's requests logs nobody out, whether the end was
    // marked before the refusal or while its refresh ran.
    void a401OfTheSessionBeingEndedLogsNobodyOut_data()
    {
        QTest::addColumn<bool>("markedDuringRefresh");
        QTest::newRow("marked before the refusal") << false;
        QTest::newRow("marked while the refresh runs") << true;
    }
    void a401OfTheSessionBeingEndedLogsNobodyOut()
    {
        QFETCH(bool, markedDuringRefresh);
        const QByteArray claims = QByteArrayLiteral("{\"sub\":\"buyer-7\"}");
        const QString buyer = QStringLiteral("h.")
            + QString::fromLatin1(claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
            + QStringLiteral(".s");
        m_state.accessToken = buyer;
        // Takes effect only in the second row. In the first, the mark is already set when the 401
        // arrives and no refresh is started at all, hence the expected count of 0.
        m_session->throwOnRefresh = true;
        // endingAccessToken holds the very token that is being given up, so the refused request
        // can be matched to the session being ended.
        if (markedDuringRefresh)
            m_session->duringRefresh = [this, buyer] { m_state.endingAccessToken = buyer; };
        else
            m_state.endingAccessToken = buyer;
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object(), 401); });
        ApiClient client(options());
        const HttpFailure failure = expectThrown<HttpFailure>([&] { runTask(client.transport.get(QStringLiteral("/a"))); });
        QVERIFY(failure.errorAs<UnauthorizedException>());
        QCOreApplicationProcess();
        QTest::qWait(50);
        QCOMPARE(m_session->refreshCalls, markedDuringRefresh ? 1 : 0);
        QCOMPARE(m_session->logoutCalls, 0);
        QCOMPARE(m_state.accessToken, buyer);
        QCOMPARE(m_server.count(QStringLiteral("/functions/v1/a")), 1);
    }

    // The server refuses even the fresh token. That token is no JWT and so shows no expiry, and
    // the second refusal ends the session instead of starting another refresh.
    void a401AfterTheRetryIsUnauthorizedWithOneForcedLogout()
    {
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object(), 401); });
        ApiClient client(options());
        const HttpFailure failure = expectThrown<HttpFailure>([&] { runTask(client.transport.get(QStringLiteral("/a"))); });
        auto* error = failure.errorAs<UnauthorizedException>();
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Unauthorized"));
        // The mark is set on the request itself, so the failure tells its handler that a retry has
        // already been made.
        QVERIFY(failure.request.flag("authRetriedAfterRefresh"));
        QTRY_COMPARE(m_session->logoutCalls, 1);
        QCOreApplicationProcess();
        QCOMPARE(m_session->logoutCalls, 1);
        QCOMPARE(m_session->refreshCalls, 1);
        QCOMPARE(m_server.count(QStringLiteral("/functions/v1/a")), 2);
        QCOMPARE(m_server.requests()[1].header("authorization"), QByteArray("Bearer fresh"));
    }

    // A re-issued call refused because its fresh token ran out on the way (a
    // slow backend, a short token life) is refreshed and re-issued again, a
    // few times at most; only a refused refresh or a refused live token ends
    // the session.
    void aRetryRefusedWithAnExpiredTokenIsRefreshedAgain_data()
    {
        QTest::addColumn<int>("refusals");    // requests the server refuses before it answers
        QTest::addColumn<int>("expiredMints"); // refreshes whose token has already expired
        QTest::addColumn<int>("throwFrom");   // first refresh that is refused; 0: none
        QTest::addColumn<QString>("failure"); // the call's message; empty: it succeeds
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<int>("logouts");
        QTest::addColumn<int>("requests");
        // Request 1 is refused and refresh 1 yields an expired token; request 2 is refused and
        // refresh 2 yields a live one; request 3 is answered. That makes 2 refreshes, no logout
        // and 3 requests.
        QTest::newRow("the next fresh token gets through") << 2 << 1 << 0 << QString() << 2 << 0 << 3;
        QTest::newRow("two tokens expire on the way") << 3 << 2 << 0 << QString() << 3 << 0 << 4;
        // 99 is more than the number of requests any row makes, so the server refuses them all.
        // The token from refresh 1 is still live when refused, so there is no second refresh.
        QTest::newRow("a live fresh token refused ends the session")
            << 99 << 0 << 0 << QStringLiteral("Unauthorized") << 1 << 1 << 2;
        // Shows the limit: the original request plus three re-issues, each after its own refresh.
        // Expired tokens say nothing against the session, so giving up does not log out.
        QTest::newRow("tokens that keep expiring give up without a logout")
            << 99 << 99 << 0 << QStringLiteral("Unauthorized") << 3 << 0 << 4;
        // Refresh 1 yields an expired token, request 2 is refused, and refresh 2 throws. No third
        // request is sent, and the message is that of a refused refresh.
        QTest::newRow("the second refresh refused ends the session")
            << 99 << 1 << 2 << QStringLiteral("Session expired") << 2 << 1 << 2;
    }
    void aRetryRefusedWithAnExpiredTokenIsRefreshedAgain()
    {
        QFETCH(int, refusals);
        QFETCH(int, expiredMints);
        QFETCH(int, throwFrom);
        QFETCH(QString, failure);
        QFETCH(int, refreshes);
        QFETCH(int, logouts);
        QFETCH(int, requests);
        m_session->mint = [expiredMints](int call) {
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            // Expired means one second in the past, live means an hour ahead. With expiredMints at
            // 1, refresh 1 gives the expired token and refresh 2 the live one.
            return jwt("buyer-7", call <= expiredMints ? now - 1 : now + 3600, call);
        };
        m_session->throwFromCall = throwFrom;
        // Shared with the handler, which stays installed on the server after this function
        // returns.
        auto seen = std::make_shared<int>(0);
        m_server.setHandler([seen, refusals](const RecordedRequest&) {
            // Counts first and compares after: with refusals at 2, requests 1 and 2 get a 401 and
            // request 3 gets the answer.
            return ++*seen <= refusals ? TestReply::json(Json::object({{"error", "unauthorized"}}), 401)
                                      : TestReply::json(Json::object({{"ok", true}}));
        });
        ApiClient client(options());
        auto call = startTask(client.transport.get(QStringLiteral("/a")));
        QTRY_VERIFY(call->done);
        if (failure.isEmpty()) {
            QVERIFY(!call->error);
            QCOMPARE(dumpJsonString(call->value->data), QStringLiteral(R"({"ok":true})"));
        } else {
            const HttpFailure thrown = thrownAs<HttpFailure>(call->error);
            auto* error = thrown.errorAs<UnauthorizedException>();
            QVERIFY(error);
            QCOMPARE(error->message(), failure);
        }
        QTest::qWait(50); // a forced logout runs detached
        QCOMPARE(m_session->logoutCalls, logouts);
        QCOMPARE(m_session->refreshCalls, refreshes);
        QCOMPARE(m_server.count(QStringLiteral("/functions/v1/a")), requests);
        // Each re-issue carries the token of the refresh just before it.
        for (int i = 1; i < requests; ++i)
            QCOMPARE(refreshNumberOf(m_server.requests()[i].header("authorization")), i);
    }

    // The extras are written as JSON text so that a row can give the flag the wrong type. Only a
    // real boolean true turns recovery off.
    void skipAuthRecoveryIsHonoured_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("recovers");
        QTest::addRow("the flag set to true") << R"({"skipAuthRecovery": true})" << false;
        QTest::addRow("the flag as the text true does not count") << R"({"skipAuthRecovery": "true"})" << true;
        QTest::addRow("the flag set to false") << R"({"skipAuthRecovery": false})" << true;
    }

    void skipAuthRecoveryIsHonoured()
    {
        QFETCH(QString, extra);
        QFETCH(bool, recovers);
        // Only a request with the refreshed token succeeds, so a row that returns normally must
        // have gone through recovery.
        m_server.setHandler([](const RecordedRequest& r) {
            return r.header("authorization") == "Bearer fresh" ? TestReply::json(Json::object()) : TestReply::json(Json::object(), 401);
        });
        ApiClient client(options());
        RequestOptions request;
        // Dereferenced without a check, so the text in each data row has to be valid JSON.
        request.extra = *tryParseJson(extra);
        if (recovers) {
            runTask(client.transport.get(QStringLiteral("/a"), request));
            QCOMPARE(m_session->refreshCalls, 1);
        } else {
            const HttpFailure failure = expectThrown<HttpFailure>([&] { runTask(client.transport.get(QStringLiteral("/a"), request)); });
            QCOMPARE(apiExceptionOf(failure)->message(), QStringLiteral("Unauthorized"));
            QCOMPARE(m_session->refreshCalls, 0);
        }
        QCOreApplicationProcess();
        QCOMPARE(m_session->logoutCalls, 0);
        QVERIFY(m_reporter->reports.empty());
    }

    // The flag is set on the client instead of on the request, and must have the same effect for a
    // call that does not mention it.
    void clientWideSkipAuthRecoveryApplies()
    {
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object(), 401); });
        ApiClientOptions o = options();
        o.extra = Json::object({{"skipAuthRecovery", true}});
        ApiClient sandbox(o);
        expectThrown<HttpFailure>([&] { runTask(sandbox.transport.get(QStringLiteral("/a"))); });
        QCOMPARE(m_session->refreshCalls, 0);
        QCOMPARE(m_server.requests().size(), qsizetype(1));
    }

    // A logout triggered while another is running joins it instead of calling the handler again;
    // once that one has ended, a new trigger starts afresh.
    void forcedLogoutIsSingleFlight()
    {
        auto gate = std::make_shared<Completer<void>>();
        int calls = 0;
        configureForceLogoutHandler([gate, &calls]() -> QCoro::Task<void> {
            ++calls;
            return awaitGate(gate);
        });
        auto first = startTask(triggerForceLogout());
        auto second = startTask(triggerForceLogout());
        // Compared without running the event loop, so the first trigger must have called the
        // handler right away, and the second must have found it running.
        QCOMPARE(calls, 1);
        QVERIFY(!first->done && !second->done);
        gate->complete();
        QTRY_VERIFY(first->done && second->done);
        // The gate is already complete, so this handler call finishes without being held.
        runTask(triggerForceLogout()); // a new one after the first ended
        QCOMPARE(calls, 2);
    }

    // init() installed a logout handler, so the reset is needed here to get back to the state
    // without one.
    void forcedLogoutWithoutHandlerOnlyLogs()
    {
        resetSessionRecoveryForTesting();
        LogCapture logs;
        runTask(triggerForceLogout());
        QVERIFY(logs.contains(QStringLiteral(
            "[AUTH_RECOVERY] triggerForceLogout() called before configureForceLogoutHandler — ignoring")));
    }

    // A swallowed call is recognised by the exact text "Success", either as the whole body or
    // under "data", with status 200 or no status given. Case matters, and 201 does not count.
    void attestationSwallow_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status"); // -1: none given
        QTest::addColumn<bool>("expected");
        QTest::addRow("the text Success with 200") << "\"Success\"" << 200 << true;
        QTest::addRow("data Success with 200") << R"({"data":"Success","x":1})" << 200 << true;
        QTest::addRow("the text Success without a status") << "\"Success\"" << -1 << true;
        QTest::addRow("the text Success with 201") << "\"Success\"" << 201 << false;
        QTest::addRow("data that is not a text") << R"({"data":{"ok":"Success"}})" << 200 << false;
        QTest::addRow("another text") << "\"success\"" << 200 << false;
        QTest::addRow("nothing") << "null" << 200 << false;
    }

    void attestationSwallow()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(bool, expected);
        // The -1 of the data row becomes an absent status, which is not the same as a status that
        // differs from 200.
        QCOMPARE(isAttestationSwallow(*tryParseJson(body), status < 0 ? std::nullopt : std::optional<int>(status)), expected);
    }

    // The swallowed replies still reach the caller as ordinary successes. The prompt is a side
    // effect that must not hold up the calls or stack up.
    void successRepliesShowOneRefreshPrompt()
    {
        auto host = std::make_shared<FakeDialogHost>();
        setAppDialogHost(host);
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object({{"data", "Success"}})); });
        ApiClient client(options());
        // The dialog stays open throughout the loop, so the second and third replies arrive while
        // the first prompt is showing.
        for (int i = 0; i < 3; ++i) {
            const HttpResponse reply = runTask(client.transport.get(QStringLiteral("/buyer/drafts")));
            QCOMPARE(dumpJsonString(reply.data), QStringLiteral(R"({"data":"Success"})"));
        }
        QCOMPARE(host->shown, 1);
        QCOMPARE(host->last.message, QStringLiteral("Your session needs to be refreshed."));
        QVERIFY(!host->last.title);
        QVERIFY(host->last.status == HostDialogStatus::Info);
        QCOMPARE(host->last.actions.size(), std::size_t(1));
        QCOMPARE(host->last.actions[0].label, QStringLiteral("Refresh"));
        QVERIFY(SecurityRefreshPromptInterceptor::isPromptShowing());
        QCOMPARE(host->restarts, 0);

        // The app restarts only after the dialog has closed, which is why the count was still 0
        // above.
        host->close.complete();
        QTRY_COMPARE(host->restarts, 1);
        QVERIFY(!SecurityRefreshPromptInterceptor::isPromptShowing());
    }

    // The backend swallows the rebuilt app's calls too (it was reset and no
    // longer knows this app's keys): no second prompt, the session ends once.
    // A call answered with the security header in between makes the next
    // swallow a new case that prompts again.
    void aSwallowAfterThePromptsRebuildEndsTheSessionInstead_data()
    {
        QTest::addColumn<bool>("answeredBetween");
        QTest::addRow("swallowed again") << false;
        QTest::addRow("answered in between") << true;
    }

    void aSwallowAfterThePromptsRebuildEndsTheSessionInstead()
    {
        QFETCH(bool, answeredBetween);
        auto host = std::make_shared<FakeDialogHost>();
        setAppDialogHost(host);
        // In place for the whole test, so the answered call in between counts as one made with the
        // security header.
        m_state.securityHeader = QStringLiteral("stale-attestation");
        // Lets the test switch the server's behaviour between calls without installing another
        // handler.
        auto swallow = std::make_shared<bool>(true);
        m_server.setHandler([swallow](const RecordedRequest&) {
            return *swallow ? TestReply::json(Json::object({{"data", "Success"}})) : TestReply::json(Json::array());
        });
        ApiClient client(options());
        runTask(client.transport.get(QStringLiteral("/buyer/drafts")));
        QCOMPARE(host->shown, 1);
        // Closing the first prompt leads to the restart. From here on, a further swallow means
        // that the rebuild did not help.
        host->close.complete();
        QTRY_COMPARE(host->restarts, 1);

        if (answeredBetween) {
            *swallow = false;
            runTask(client.transport.get(QStringLiteral("/buyer/drafts")));
            *swallow = true;
        }
        // The old completer is already complete and would close a second dialog at once. A new one
        // keeps it open, so all three calls below meet the same prompt.
        host->close = Completer<void>();
        // Several swallows in a row, so that a prompt or logout made for each reply would show up
        // in the counts.
        for (int i = 0; i < 3; ++i)
            runTask(client.transport.get(QStringLiteral("/buyer/drafts")));
        QCoreApplication::processEvents();
        // After an answered call the next swallow is a new case: a second prompt and no logout.
        // Otherwise the session ends once and the dialog count stays at 1.
        if (answeredBetween) {
            QCOMPARE(host->shown, 2);
            QCOMPARE(m_session->logoutCalls, 0);
            host->close.complete();
            QTRY_COMPARE(host->restarts, 2);
            return;
        }
        QTRY_COMPARE(m_session->logoutCalls, 1);
        QTest::qWait(50);
        QCOMPARE(host->shown, 1);
        QCOMPARE(host->restarts, 1);
        QCOMPARE(m_session->logoutCalls, 1);
        QVERIFY(!SecurityRefreshPromptInterceptor::isPromptShowing());
    }

    // A swallow that arrives while no dialog can be shown must not be recorded as prompted, or the
    // later one would be ignored and the user would never see the prompt.
    void promptWaitsForANavigatorContext()
    {
        auto host = std::make_shared<FakeDialogHost>();
        host->context = false;
        setAppDialogHost(host);
        // The body is plain text here, so the swallow must be recognised without any JSON around
        // it.
        m_server.setHandler([](const RecordedRequest&) { return TestReply::text("Success"); });
        ApiClient client(options());
        runTask(client.transport.get(QStringLiteral("/x")));
        QCOMPARE(host->shown, 0);
        QVERIFY(!SecurityRefreshPromptInterceptor::isPromptShowing());

        host->context = true;
        runTask(client.transport.get(QStringLiteral("/x")));
        QCOMPARE(host->shown, 1);
        host->close.complete();
        QTRY_COMPARE(host->restarts, 1);
    }

private:
    // The client is given a plain pointer to m_state, so all clients of a test see the same token,
    // and the state has to outlive them.
    ApiClientOptions options()
    {
        ApiClientOptions o;
        o.state = &m_state;
        return o;
    }
    // Runs several passes, since handling one event can post another that a single pass might
    // leave waiting. Used mainly before checking that something did not happen, where there is no
    // condition for QTRY to wait on.
    static void QCOreApplicationProcess()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // One server serves all tests; init() clears it, so request counts and indexes start from zero
    // in each row.
    LoopbackHttpServer m_server;
    AppNetworkState m_state;
    QString m_buyerJwt;
    // Replaced with new objects by init(), so counts and recorded reports need no resetting by
    // hand.
    std::shared_ptr<RecordingReporter> m_reporter;
    std::shared_ptr<Session> m_session;
};

FERROLYN_TEST_GUILESS_MAIN(TestFailureMapping)
#include "tst_failure_mapping.moc"
