/*
 * Runs the auth gateway together with a real auth client against a loopback server that plays both
 * the login functions and the token endpoint. In each test a Stack wires the parts up, and its
 * handler picks a reply by path; a login gives refresh token r0, which the client exchanges at
 * /auth/v1/token for an access token that is then mirrored into the network state. Later calls
 * carry that token, so tests that need a session log in first. Timeouts and automatic refreshes
 * run on a fake clock and happen only when a test advances it. Stack also sets global hooks, so
 * two must not be alive at once.
 */
#include "core/encryption/crypto_routines.h"
#include "core/network/network_seams.h"
#include "core/network/service_config.h"
#include "core/network/session_recovery.h"
#include "core/services/backend_crash_reports.h"
#include "core/services/supabase_auth_gateway.h"
#include "core/supabase/supabase_errors.h"
#include "core/supabase/supabase_http.h"
#include "features/auth_onboarding/auth_credential_store.h"
#include "features/auth_onboarding/velk_auth_file_storage.h"
#include "support/backend_memory_secret_store.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;
using ferrolyn::test::runTask;
using ferrolyn::test::startTask;

namespace {

// Shared by both sides: login() seals with it and openSealed() opens with it, and the credential
// file store gets it as well. They must agree, or the bodies and the file cannot be read back.
const QString kSealingKey = QStringLiteral("tenant-decryption-key");

// Builds what the token endpoint returns. expiresIn is in seconds; the default of an hour keeps
// the automatic refresh out of the way in tests that are not about it.
QByteArray sessionReply(const QString& access, const QString& refresh, int expiresIn = 3600)
{
    Json j{{"access_token", toStd(access)}, {"refresh_token", toStd(refresh)}, {"token_type", "bearer"},
           {"expires_in", expiresIn}, {"user", {{"id", "user-1"}}}};
    return dumpJson(j);
}

// Opens a sealed {"enc": ...} body the way the backend does.
Json openSealed(const QByteArray& body)
{
    // There are two layers of JSON: the outer map carries sealed text under "enc", and that text,
    // once decrypted, is JSON again. Both results are dereferenced unchecked, so this is for
    // sealed login bodies only.
    const Json envelope = *tryParseJson(body);
    return *tryParseJson(decryptData(fromStd(envelope.at("enc").get<std::string>()), kSealingKey, true));
}

// Reduces a refreshed session to the bare token that the session refresher hands out. As a free
// coroutine it keeps its pointer argument in its own frame and so does not depend on the lambda
// that started it.
QCoro::Task<QString> refreshThrough(SupabaseAuthClient* auth)
{
    const SupabaseSession session = co_await auth->refreshSession();
    co_return session.accessToken;
}

// Reports whatever kinds the test has put in, such as "none" for offline or "wifi" for online.
class FixedConnectivity final : public ConnectivitySource {
public:
    QStringList kinds;
    QCoro::Task<QStringList> checkConnectivity() override { co_return kinds; }
};

// Everything a gateway needs, wired together. The order of the members matters: they are destroyed
// from the bottom up, so the gateway goes before the client, and both go before the state, store,
// transport, clock and server they work with. Their addresses are handed out, so a Stack has to
// stay where it was built.
struct Stack {
    LoopbackHttpServer server;
    ferrolyn::test::FakeClock clock;
    NetworkSupabaseTransport transport;
    MemorySupabaseSessionStore store;
    AppNetworkState state;
    FixedConnectivity connectivity;
    std::unique_ptr<SupabaseAuthClient> auth;
    std::unique_ptr<SupabaseAuthGateway> gateway;
    // One entry per crash report, holding that report's tags.
    QList<QStringList> reports;

    // Without a session store of its own a test gets the in-memory one. A test that passes a store
    // declares it ahead of the Stack, so that it is still there when the client is destroyed.
    explicit Stack(LoopbackHttpServer::Handler handler, SupabaseSessionStore* sessionStore = nullptr)
        : server(std::move(handler))
    {
        ServiceSettings settings;
        settings.functionsBaseUrl = server.baseUrl() + QStringLiteral("/functions/v1/");
        settings.publishableKey = QStringLiteral("pk-test");
        // Set before the gateway is built. These settings lead to paths under /functions/v1/,
        // while projectUrl below leads to those under /auth/v1/; both end up at the same server.
        ServiceConfig::overrideSettings(settings);
        SupabaseAuthOptions options;
        options.projectUrl = QUrl(server.baseUrl());
        options.apiKey = QStringLiteral("pk-test");
        auth = std::make_unique<SupabaseAuthClient>(options, transport, sessionStore ? *sessionStore : store, clock, clock);
        ApiClientOptions api;
        api.state = &state;
        SupabaseAuthGatewayOptions gatewayOptions;
        gatewayOptions.state = &state;
        gatewayOptions.connectivity = &connectivity;
        // Measured on the fake clock, which is the gateway's scheduler; the logout test steps to
        // 299 ms and then to 300 ms.
        gatewayOptions.logoutTimeoutMs = 300;
        gatewayOptions.scheduler = &clock;
        gateway = std::make_unique<SupabaseAuthGateway>(ApiClient(api), *auth, gatewayOptions);
        // The refresher captures the bare client pointer, which stays valid until the destructor
        // has reset the session recovery.
        SupabaseAuthClient* client = auth.get();
        configureSessionRefresher([client] { return refreshThrough(client); });
        setBackendCrashSink([this](std::exception_ptr, const QStringList& tags, const Json&) { reports << tags; });
    }
    // The body runs before any member is destroyed, so the hooks that hold this Stack or its
    // client are gone while both still exist. The settings are put back as well, so the next Stack
    // starts afresh.
    ~Stack()
    {
        setBackendCrashSink({});
        resetSessionRecoveryForTesting();
        ServiceConfig::resetSettings();
    }

    // The default address has blanks around it so that trimming is exercised, while the blank
    // inside the password must survive. The empty fifth argument must leave no key in the sealed
    // body.
    Json login(const QString& email = QStringLiteral("  jane@acme.io ")) const
    {
        return runTask(gateway->login(email, QStringLiteral("pw 1"), QStringLiteral("dev-9"), QStringLiteral("Windows 11"),
                                      QString(), QStringLiteral("2.4.0"), true, QStringLiteral("ferrolyn"), kSealingKey));
    }
};

// The usual tail of a handler: it answers the token exchange and gives 404 for any other path, so
// an unexpected call does not pass for a success.
TestReply tokenEndpoint(const RecordedRequest& r, const QString& access, const QString& refresh)
{
    if (r.path == QStringLiteral("/auth/v1/token"))
        return TestReply{200, sessionReply(access, refresh)};
    return TestReply{404, "{}"};
}

} // namespace

class TestSupabaseAuthGateway : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginIsSealedAndItsSessionHydrated()
    {
        Json opened;
        RecordedRequest seen;
        // The handler writes to opened and seen by reference, so both are declared before the
        // Stack and outlive its server.
        Stack stack([&](const RecordedRequest& r) {
            if (r.path == QStringLiteral("/functions/v1/auth/login")) {
                seen = r;
                opened = openSealed(r.body);
                return TestReply{200, R"({"user":{"id":7},"session":{"refresh_token":"r0"}})"};
            }
            return tokenEndpoint(r, QStringLiteral("a1"), QStringLiteral("r1"));
        });
        const Json reply = stack.login();
        QCOMPARE(reply.at("user").at("id").get<int>(), 7);

        QStringList keys;
        for (auto it = opened.begin(); it != opened.end(); ++it)
            keys << fromStd(it.key());
        // The names are compared in order, with nonce and ts at the end. Those two are checked by
        // name alone, the others in part by value below.
        QCOMPARE(keys, (QStringList{"email", "password", "device_id", "os_version", "last_login_app_version",
                                    "is_manual_login", "nonce", "ts"}));
        QCOMPARE(opened.at("email").get<std::string>(), std::string("jane@acme.io"));
        QCOMPARE(opened.at("password").get<std::string>(), std::string("pw 1"));
        QCOMPARE(opened.at("is_manual_login").get<bool>(), true);
        // The tenant travels as a header and is not among the sealed keys.
        QCOMPARE(seen.header("x-tenant-id"), QByteArray("ferrolyn"));
        // There is no session yet at login, so the publishable key takes the place of an access
        // token.
        QCOMPARE(seen.header("authorization"), QByteArray("Bearer pk-test"));
        QVERIFY(seen.header("content-type").startsWith("application/json"));

        // The refresh token was exchanged, persisted and mirrored.
        QVERIFY(stack.gateway->hasSession());
        QCOMPARE(stack.gateway->accessToken(), std::optional<QString>(QStringLiteral("a1")));
        QCOMPARE(stack.state.accessToken, QStringLiteral("a1"));
        QVERIFY(stack.store.stored().has_value());
        // Request 0 is the login and request 1 the exchange of r0, which is what makes the
        // session.
        QCOMPARE(stack.server.requests().at(1).query.queryItemValue(QStringLiteral("grant_type")),
                 QStringLiteral("refresh_token"));
    }

    // Plays two runs of the app that share nothing but the credential file and the secret store:
    // the first logs in and is torn down, the second has to find the session on disk.
    void aLoginSurvivesARestartThroughTheCredentialFile()
    {
        QTemporaryDir dir;
        // One secret store for both runs, as the system's own would outlast a restart.
        auto secret = std::make_shared<ferrolyn::test::MemorySecretStore>(QStringLiteral("secret-service"), '\x33');
        // Gives a new file store on every call, so nothing held in the memory of an earlier one
        // can make the second run succeed.
        auto files = [&] {
            return std::make_shared<CredentialFileStore>([] { return std::optional<QString>(kSealingKey); },
                                                         [&] { return dir.filePath(QStringLiteral("velk_auth.dat")); },
                                                         UserSecretStores{secret});
        };
        auto handler = [](const RecordedRequest& r) {
            if (r.path == QStringLiteral("/functions/v1/auth/login"))
                return TestReply{200, R"({"session":{"refresh_token":"r0"}})"};
            return tokenEndpoint(r, QStringLiteral("a1"), QStringLiteral("r1"));
        };
        {
            // The inner scope destroys the first Stack before the second is built. If it lived on,
            // its destructor would clear the hooks and settings that the second has just set.
            SuppressibleLocalStorage sessionStore(std::make_shared<VelkAuthFileStorage>(files()));
            Stack first(handler, &sessionStore);
            first.login();
            // Logging in stores the session only; the address and password are saved by this
            // separate call.
            runTask(AuthCredentialStore(files()).saveCredentials(QStringLiteral("jane@acme.io"), QStringLiteral("pw 1")));
        }
        // A new start: the client does not restore by itself; the stored session is read and recovered.
        SuppressibleLocalStorage sessionStore(std::make_shared<VelkAuthFileStorage>(files()));
        Stack second(handler, &sessionStore);
        // Building the client over a store that already holds a session must not sign the user in;
        // that takes the explicit recoverSession() below.
        QVERIFY(!second.gateway->hasSession());
        AuthCredentialStore credentials(files());
        const auto sessionJson = runTask(credentials.readSessionJson());
        QVERIFY(sessionJson.has_value());
        QVERIFY(runTask(second.gateway->recoverSession(*sessionJson)));
        QCOMPARE(second.gateway->accessToken(), std::optional<QString>(QStringLiteral("a1")));
        QCOMPARE(runTask(credentials.readCredentials())->email, QStringLiteral("jane@acme.io"));

        // Signing out removes only the session; the stored login stays.
        runTask(second.gateway->signOut());
        // The handler answers 404 to anything but login and token calls, so the stored session is
        // removed without any successful sign-out reply from the server.
        QVERIFY(!runTask(credentials.readSessionJson()).has_value());
        QVERIFY(runTask(credentials.readCredentials()).has_value());
    }

    // In the expectations, status -1 means that the exception carries no status, and an empty
    // detail means that it carries none.
    void failedLoginReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QString>("detail");
        QTest::addRow("wrong credentials keep the backend's code and detail")
            << 401 << QByteArray(R"({"error":"invalid_credentials","detail":"Wrong password"})")
            << QStringLiteral("invalid_credentials") << 401 << QStringLiteral("Wrong password");
        QTest::addRow("a blocked account") << 403 << QByteArray(R"({"error":"blocked"})") << QStringLiteral("blocked")
                                           << 403 << QString();
        // The body is valid JSON but only a string, so there is no code to read from it: the code
        // becomes "unknown", while the 503 is kept.
        QTest::addRow("a server failure without a map is unknown")
            << 503 << QByteArray("\"upstream down\"") << QStringLiteral("unknown") << 503 << QString();
        // HTTP 200, yet a failed login: the word alone, here or under "data" in the next row, must
        // raise an exception. It carries no status, because 200 would not describe a failure.
        QTest::addRow("a bare Success is a stale security hash")
            << 200 << QByteArray("\"Success\"") << QStringLiteral("stale_security_hash") << -1 << QString();
        QTest::addRow("a data Success is a stale security hash")
            << 200 << QByteArray(R"({"data":"Success"})") << QStringLiteral("stale_security_hash") << -1 << QString();
    }
    void failedLoginReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(int, expectedStatus);
        QFETCH(QString, detail);
        Stack stack([&](const RecordedRequest& r) {
            if (r.path == QStringLiteral("/functions/v1/auth/login"))
                return TestReply{status, body};
            return tokenEndpoint(r, QStringLiteral("a1"), QStringLiteral("r1"));
        });
        try {
            stack.login();
            QFAIL("a failed login succeeded");
        } catch (const AuthEdgeException& e) {
            // The absent values are mapped onto the row's notation: no status gives -1 and no
            // message gives an empty string.
            QCOMPARE(e.authCode(), code);
            QCOMPARE(e.statusCode().value_or(-1), expectedStatus);
            QCOMPARE(e.message().value_or(QString()), detail);
            QCOMPARE(e.toString(), QStringLiteral("AuthEdgeException(") + code + QLatin1Char(')'));
        }
        // No session refresh for a 401 of a sealed call, and no session made.
        QCOMPARE(stack.server.count(QStringLiteral("/auth/v1/token")), 0);
        QVERIFY(!stack.gateway->hasSession());
    }

    // The handler gives the same reply to every path, so it is the single recorded request that
    // shows that no token exchange was tried.
    void aReplyWithoutSessionIsReturnedWithoutHydrating()
    {
        Stack stack([](const RecordedRequest&) { return TestReply{200, R"({"approved":false})"}; });
        const Json reply = stack.login();
        QCOMPARE(reply.at("approved").get<bool>(), false);
        QVERIFY(!stack.gateway->hasSession());
        QCOMPARE(stack.server.requests().size(), 1);
    }

    void loginWithoutANetworkPassesTheRequestFailureOn()
    {
        Stack stack([](const RecordedRequest&) { return TestReply::dropped(); });
        try {
            stack.login();
            QFAIL("login succeeded without a network");
        } catch (const HttpFailure& failure) {
            // A connection that breaks off is not turned into an AuthEdgeException, since the
            // backend gave no answer to take a code from. The cause can be reached through the
            // HttpFailure.
            QVERIFY(failure.errorAs<NetworkException>() != nullptr);
        }
    }

    void sessionCheckRefreshesOnceOnA401()
    {
        // Tells the two exchanges apart: the first belongs to the login and gives a1, the second
        // to the recovery after the 401 and gives a2.
        int tokenCalls = 0;
        Stack stack([&](const RecordedRequest& r) {
            if (r.path == QStringLiteral("/functions/v1/auth/login"))
                return TestReply{200, R"({"session":{"refresh_token":"r0"}})"};
            if (r.path == QStringLiteral("/auth/v1/token")) {
                ++tokenCalls;
                return tokenCalls == 1 ? TestReply{200, sessionReply("a1", "r1")}
                                       : TestReply{200, sessionReply("a2", "r2")};
            }
            if (r.path == QStringLiteral("/functions/v1/auth/session")) {
                // Only the refreshed token is accepted, so the check can succeed only if it is
                // sent again with a2.
                if (r.header("authorization") == "Bearer a2")
                    return TestReply{200, R"({"user":{"email_id":"jane@acme.io"}})"};
                return TestReply{401, R"({"error":"jwt expired"})"};
            }
            return TestReply{404, "{}"};
        });
        stack.login();
        QCOMPARE(stack.state.accessToken, QStringLiteral("a1"));

        const AuthDeviceFields device = AuthDeviceFields::from(
            DeviceInfo{QStringLiteral("dev-9"), QStringLiteral("2.3.0"), QStringLiteral("Windows 11"), QString(), QStringLiteral("2.4.0")});
        const Json user = runTask(stack.gateway->session(device, QStringLiteral("ferrolyn")));
        QCOMPARE(user.at("user").at("email_id").get<std::string>(), std::string("jane@acme.io"));
        QCOMPARE(tokenCalls, 2);
        QCOMPARE(stack.server.count(QStringLiteral("/functions/v1/auth/session")), 2);
        // The requests run: login, exchange, check with a1, exchange, check with a2. Index 2 is
        // therefore the check that was refused.
        const RecordedRequest& first = stack.server.requests().at(2);
        QCOMPARE(first.header("authorization"), QByteArray("Bearer a1"));
        QCOMPARE(first.header("x-tenant-id"), QByteArray("ferrolyn"));
        QCOMPARE(first.query.queryItemValue(QStringLiteral("device_id")), QStringLiteral("dev-9"));
        // The empty field of the device info is left out of the query, not sent as an empty value.
        QVERIFY(!first.query.hasQueryItem(QStringLiteral("ui_version")));
        QCOMPARE(first.query.queryItemValue(QStringLiteral("last_login_app_version")), QStringLiteral("2.4.0"));
        // The new token must reach the shared state too, or later calls would still go out with
        // a1.
        QCOMPARE(stack.state.accessToken, QStringLiteral("a2"));
    }

    void sessionCheckFailures()
    {
        Stack stack([](const RecordedRequest& r) {
            if (r.path == QStringLiteral("/functions/v1/auth/session"))
                return TestReply{403, R"({"error":"not_provisioned","detail":"No tenant"})"};
            if (r.path == QStringLiteral("/functions/v1/auth/login"))
                return TestReply{200, R"({"session":{"refresh_token":"r0"}})"};
            return tokenEndpoint(r, QStringLiteral("a1"), QStringLiteral("r1"));
        });
        try {
            // Nobody has logged in yet, so this has to fail locally: the exception has a code but
            // no status, and the server sees no request.
            runTask(stack.gateway->session(std::nullopt, QStringLiteral("ferrolyn")));
            QFAIL("a session check without a session was sent");
        } catch (const AuthEdgeException& e) {
            QCOMPARE(e.authCode(), QStringLiteral("no_session"));
            QVERIFY(!e.statusCode().has_value());
        }
        QCOMPARE(stack.server.requests().size(), 0);

        // With a session the same call does go out, and the backend's own code and its 403 must
        // come through unchanged.
        stack.login();
        try {
            runTask(stack.gateway->session(std::nullopt, QStringLiteral("ferrolyn")));
            QFAIL("a refused session check succeeded");
        } catch (const AuthEdgeException& e) {
            QCOMPARE(e.authCode(), QStringLiteral("not_provisioned"));
            QCOMPARE(e.statusCode(), std::optional<int>(403));
        }
    }

    void recordLogoutLeavesOutLongValuesAndGivesUp()
    {
        // Read by the handler through a reference, so the test can switch the logout endpoint from
        // answering to silence halfway.
        bool hang = false;
        Stack stack([&](const RecordedRequest& r) {
            if (r.path == QStringLiteral("/functions/v1/auth/logout"))
                return hang ? TestReply::silent() : TestReply{200, "{}"};
            if (r.path == QStringLiteral("/functions/v1/auth/login"))
                return TestReply{200, R"({"session":{"refresh_token":"r0"}})"};
            return tokenEndpoint(r, QStringLiteral("a1"), QStringLiteral("r1"));
        });
        runTask(stack.gateway->recordLogout(std::nullopt)); // no session: nothing sent
        QCOMPARE(stack.server.requests().size(), 0);

        stack.login();
        // The 300-character device id and the 46-character version are dropped whole, not cut
        // short, and the empty field is dropped as well. What remains is os_version alone.
        const AuthDeviceFields device{QString(300, QLatin1Char('d')), QStringLiteral("Windows 11"), QString(),
                                      QString(46, QLatin1Char('9'))};
        runTask(stack.gateway->recordLogout(device));
        const RecordedRequest& sent = stack.server.requests().last();
        QCOMPARE(sent.path, QStringLiteral("/functions/v1/auth/logout"));
        QCOMPARE(*tryParseJson(sent.body), Json({{"os_version", "Windows 11"}}));
        QCOMPARE(sent.header("authorization"), QByteArray("Bearer a1"));

        hang = true;
        auto pending = startTask(stack.gateway->recordLogout(device));
        // Waits until the second logout has really arrived before the clock moves, so that the
        // time limit is tested on a request in flight.
        QTRY_COMPARE(stack.server.count(QStringLiteral("/functions/v1/auth/logout")), 2);
        // 299 of the 300 ms: events are processed, so the task could finish if the limit were too
        // short, and it must still be pending. The one further millisecond below ends it.
        stack.clock.advance(299);
        QCoreApplication::processEvents();
        QVERIFY(!pending->done);
        stack.clock.advance(1);
        QTRY_VERIFY(pending->done); // gives up on its own
        QVERIFY(!pending->error);   // and never throws
    }

    // A failed refresh is excused only when both hold: the device is offline and the backend was
    // not reached. Each of the last two rows breaks one of these conditions and expects a report.
    void refreshFailuresAreReportedUnlessOffline_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("refreshUnreachable");
        QTest::addColumn<bool>("reported");
        QTest::addRow("offline and the refresh never reached the backend")
            << QStringList{QStringLiteral("none")} << true << false;
        QTest::addRow("offline but the backend answered with a status")
            << QStringList{QStringLiteral("none")} << false << true;
        QTest::addRow("online and the refresh never reached the backend")
            << QStringList{QStringLiteral("wifi")} << true << true;
    }
    void refreshFailuresAreReportedUnlessOffline()
    {
        QFETCH(QStringList, kinds);
        QFETCH(bool, refreshUnreachable);
        QFETCH(bool, reported);
        int tokenCalls = 0;
        Stack stack([&](const RecordedRequest& r) {
            if (r.path == QStringLiteral("/functions/v1/auth/login"))
                return TestReply{200, R"({"session":{"refresh_token":"r0"}})"};
            // The path is tested first, so only token calls are counted. The first, made by the
            // login, falls through to the good reply below; later ones fail in the way the row
            // asks for.
            if (r.path == QStringLiteral("/auth/v1/token") && ++tokenCalls > 1)
                return refreshUnreachable ? TestReply::dropped()
                                          : TestReply{500, R"({"error":"server_error"})"};
            // The token lasts 120 s, so after the 61 s step below 59 s are left, which is close
            // enough to its end for the automatic refresh.
            return TestReply{200, sessionReply("a1", "r1", 120)};
        });
        stack.connectivity.kinds = kinds;
        stack.login();
        // Started after the login and before the clock moves, so it holds the lines of the
        // refresh.
        ferrolyn::test::LogCapture log;
        stack.clock.advance(61'000); // the automatic refresh falls due
        // At least two: the login's exchange and one automatic refresh. Further attempts do no
        // harm.
        QTRY_VERIFY(tokenCalls >= 2);
        // Its failure is handled: reported, or excused as offline.
        QTRY_VERIFY(!stack.reports.isEmpty() || log.contains(QStringLiteral("not reporting refresh failure")));
        // Leaves time for a second report to show up, as the check below wants exactly one, or
        // none when the failure is excused.
        QTest::qWait(50);
        QCOMPARE(stack.reports.size(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(stack.reports.first(), QStringList{QStringLiteral("auth-refresh-failed")});
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSupabaseAuthGateway)
#include "tst_supabase_auth_gateway.moc"
