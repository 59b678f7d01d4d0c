// Admin environments: who may switch, the per-screen choice, and where the
// REST client of each environment sends its requests with which headers. Two
// loopback servers stand for the main backend and a separate sandbox backend.

#include "core/config/client_config.h"
#include "core/network/api_client.h"
#include "core/network/service_config.h"
#include "features/admin/frame/admin_environment.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

namespace {

// Holds the two servers and the process-wide ServiceConfig and AppNetworkState values for one
// test. Each test that needs it declares it before its client, so it is destroyed after that
// client. The clean-up sits in the destructor because a failing QCOMPARE returns from the test
// function at once and would skip any code at its end.
struct Backends {
    // Each server names itself in its reply, so the body alone tells which backend answered.
    LoopbackHttpServer main{[](const RecordedRequest&) { return TestReply::json(Json{{"ok", "main"}}); }};
    LoopbackHttpServer sandbox{[](const RecordedRequest&) { return TestReply::json(Json{{"ok", "sandbox"}}); }};
    QString previousToken;

    explicit Backends(bool separateSandbox = true)
    {
        ServiceSettings s;
        s.functionsBaseUrl = main.baseUrl();
        // With separateSandbox off, both environments get the very same base URL; with it on, the
        // sandbox URL has a slash appended, so a base URL in that form is covered too.
        s.sandboxFunctionsBaseUrl = separateSandbox ? sandbox.baseUrl() + QStringLiteral("/") : main.baseUrl();
        s.publishableKey = QStringLiteral("sb_publishable_main");
        s.sandboxPublishableKey = QStringLiteral("sb_publishable_sandbox");
        ServiceConfig::overrideSettings(s);
        AppNetworkState& state = AppNetworkState::instance();
        previousToken = state.accessToken;
        // The main values differ from everything sandboxOverrides() hands out, so a header read on
        // a server shows which source it came from.
        state.accessToken = QStringLiteral("main-session-token");
        state.securityHeader = QStringLiteral("main-security");
        state.tenantId = QStringLiteral("main-tenant");
    }
    ~Backends()
    {
        ServiceConfig::resetSettings();
        AppNetworkState::instance().clearAll();
    }
};

// Stands in for the sandbox's own security hash, tenant and login. With bearerFails set, the
// bearer source is still present but its task fails, which is how a missing sandbox login looks to
// the client.
AdminSandboxOverrides sandboxOverrides(bool bearerFails = false)
{
    AdminSandboxOverrides o;
    o.securityHash = []() -> QCoro::Task<QString> { co_return QStringLiteral("sandbox-security"); };
    o.tenantRef = []() -> QCoro::Task<QString> { co_return QStringLiteral("sandbox-tenant"); };
    // The flag lives in the closure, not in the coroutine frame, so it has to be read while the
    // closure is alive; here that happens before any suspension.
    o.bearer = [bearerFails]() -> QCoro::Task<QString> {
        if (bearerFails)
            throw std::runtime_error("no stored login");
        co_return QStringLiteral("sandbox-session-token");
    };
    return o;
}

} // namespace

class TestAdminEnvClient : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this table with the test of the same name by the _data suffix, so the two have
    // to be renamed together.
    void tabsAreOfferedToSuperAdminsWithTheExternalApi_data()
    {
        QTest::addColumn<bool>("externalApi");
        QTest::addColumn<QString>("role"); // empty: no user
        QTest::addColumn<bool>("allowed");
        QTest::newRow("super admin with the flag") << true << "super_admin" << true;
        QTest::newRow("super admin without it") << false << "super_admin" << false;
        QTest::newRow("plain admin") << true << "admin" << false;
        QTest::newRow("nobody signed in") << true << "" << false;
    }

    void tabsAreOfferedToSuperAdminsWithTheExternalApi()
    {
        QFETCH(bool, externalApi);
        QFETCH(QString, role);
        QFETCH(bool, allowed);
        // An empty role is passed as nullopt, so the last row covers a missing user and not a user
        // whose role is blank.
        QCOMPARE(adminEnvironmentTabsAllowed(externalApi, role.isEmpty() ? std::nullopt : std::optional<QString>(role)),
                 allowed);
    }

    // The extras are free-form JSON, so a value that merely looks true can turn up. The string
    // "true", the number 1 and null must all leave both flags off.
    void theFlagCountsOnlyAsTheBooleanTrue()
    {
        ClientConfig config;
        for (const Json& value : {Json("true"), Json(1), Json(nullptr)}) {
            config.extras = Json{{"external_api_enabled", value}, {"admin_sandbox_from_env", value}};
            // The dumped value is the failure message, since the loop would otherwise not tell
            // which of the three was accepted.
            QVERIFY2(!config.externalApiEnabled(), value.dump().c_str());
            QVERIFY(!config.adminSandboxFromEnv());
        }
        config.extras = Json{{"external_api_enabled", true}};
        QVERIFY(config.externalApiEnabled());
    }

    // Runs the same steps with and without the right to switch. With it the screen goes from
    // sandbox to prod; without it the screen starts on prod and the attempt to reach sandbox is
    // ignored.
    void aScreenStartsOnSandboxOnlyForWhoMaySwitch()
    {
        for (const bool mayswitch : {true, false}) {
            // A new container for each pass keeps the choice made in the first pass from reaching
            // the second.
            ProviderContainer container({adminEnvironmentTabsEnabledProvider.overrideWith(
                [mayswitch](Ref&) { return std::make_shared<ValueNotifier<bool>>(mayswitch); })});
            auto& choice = container.read(adminScreenEnvironmentProvider(AdminEnvironmentScreen::listUsers));
            QCOMPARE(choice.state(), mayswitch ? ExternalApiKeyEnvironment::sandbox : ExternalApiKeyEnvironment::prod);
            // Selects the opposite of the starting value, so both passes end on prod: one because
            // the change took effect, the other because it was refused.
            choice.select(mayswitch ? ExternalApiKeyEnvironment::prod : ExternalApiKeyEnvironment::sandbox);
            // Without the right to switch, select changes nothing.
            QCOMPARE(choice.state(), ExternalApiKeyEnvironment::prod);
            // Each screen has its own choice.
            QCOMPARE(container.read(adminScreenEnvironmentProvider(AdminEnvironmentScreen::achOrders)).state(),
                     mayswitch ? ExternalApiKeyEnvironment::sandbox : ExternalApiKeyEnvironment::prod);
        }
    }

    // A POST carries the environment in its JSON body and a GET in its query. In both, a value set
    // by the caller wins over the client's own, here prod.
    void theEnvParameterIsAddedUnlessPresent()
    {
        Backends backends;
        auto client = adminApiClientFor(ExternalApiKeyEnvironment::prod, false, sandboxOverrides());
        runTask(client->transport.post(QStringLiteral("admin/users"), HttpBody(Json{{"page", 1}})));
        runTask(client->transport.post(QStringLiteral("admin/users"), HttpBody(Json{{"env", "sandbox"}})));
        RequestOptions withEnv;
        withEnv.query.append({QStringLiteral("env"), QStringLiteral("sandbox")});
        runTask(client->transport.get(QStringLiteral("admin/users"), withEnv));
        runTask(client->transport.get(QStringLiteral("admin/users")));
        // runTask finishes each request before the next one starts, so the indexes below follow
        // the order of the calls.
        const auto& seen = backends.main.requests();
        QCOMPARE(seen.size(), 4);
        QCOMPARE(*seen[0].json(), (Json{{"page", 1}, {"env", "prod"}}));
        QCOMPARE(*seen[1].json(), (Json{{"env", "sandbox"}}));
        // Reads all values of the name, because an extra env=prod next to the caller's value would
        // go unnoticed if only the first were read.
        QCOMPARE(seen[2].query.allQueryItemValues(QStringLiteral("env")), QStringList{"sandbox"});
        QCOMPARE(seen[3].query.queryItemValue(QStringLiteral("env")), QStringLiteral("prod"));
        QVERIFY(backends.sandbox.requests().isEmpty());
    }

    // A separate sandbox host is configured here, but the direct flag is off. The request
    // therefore goes to the main backend with the main key and token, and the env parameter is
    // what marks it as sandbox.
    void withoutTheDirectSandboxTheMainBackendRoutesIt()
    {
        Backends backends;
        auto client = adminApiClientFor(ExternalApiKeyEnvironment::sandbox, false, sandboxOverrides());
        runTask(client->transport.get(QStringLiteral("admin/users")));
        QCOMPARE(backends.main.requests().size(), 1);
        const RecordedRequest& r = backends.main.requests().front();
        QCOMPARE(r.query.queryItemValue(QStringLiteral("env")), QStringLiteral("sandbox"));
        QCOMPARE(r.header("authorization"), QByteArray("Bearer main-session-token"));
        QCOMPARE(r.header("apikey"), QByteArray("sb_publishable_main"));
    }

    // The main backend's token must never reach the sandbox host: it gets a session of its own.
    void theDirectSandboxGetsItsOwnKeyHeadersAndSession()
    {
        Backends backends;
        auto client = adminApiClientFor(ExternalApiKeyEnvironment::sandbox, true, sandboxOverrides());
        const HttpResponse reply = runTask(client->transport.get(QStringLiteral("admin/users")));
        // A reply without the "ok" entry yields the empty default and fails the comparison instead
        // of throwing.
        QCOMPARE(reply.data.value("ok", std::string()), std::string("sandbox"));
        QVERIFY(backends.main.requests().isEmpty());
        QCOMPARE(backends.sandbox.requests().size(), 1);
        const RecordedRequest& r = backends.sandbox.requests().front();
        QCOMPARE(r.header("apikey"), QByteArray("sb_publishable_sandbox"));
        QCOMPARE(r.header("authorization"), QByteArray("Bearer sandbox-session-token"));
        QCOMPARE(r.header("security"), QByteArray("sandbox-security"));
        QCOMPARE(r.header("x-tenant-id"), QByteArray("sandbox-tenant"));
        // The parameter is sent even though the host already implies the environment.
        QCOMPARE(r.query.queryItemValue(QStringLiteral("env")), QStringLiteral("sandbox"));
    }

    // The client has to obtain the bearer before it opens a request. If it fell back to the main
    // token or sent the request without one, a server would have recorded it.
    void aDirectSandboxWithoutItsOwnSessionSendsNothing()
    {
        Backends backends;
        auto client = adminApiClientFor(ExternalApiKeyEnvironment::sandbox, true, sandboxOverrides(true));
        bool refused = false;
        try {
            runTask(client->transport.get(QStringLiteral("admin/users")));
        } catch (const HttpFailure& failure) {
            // The source throws a runtime_error saying "no stored login", but the caller gets an
            // HttpFailure with this fixed message; code that handles request errors needs to catch
            // one type only.
            refused = failure.message == QLatin1String("sandbox session unavailable");
        }
        QVERIFY(refused);
        QVERIFY(backends.sandbox.requests().isEmpty());
        QVERIFY(backends.main.requests().isEmpty());
    }

    // Both base URLs are equal here, so the direct flag does not lead to another host. The main
    // session and security header stay valid and are kept, and the sandbox key alone takes the
    // place of the main one.
    void aSandboxOnTheMainHostOnlyReplacesTheKey()
    {
        Backends backends(false);
        auto client = adminApiClientFor(ExternalApiKeyEnvironment::sandbox, true, sandboxOverrides());
        runTask(client->transport.get(QStringLiteral("admin/users")));
        QCOMPARE(backends.main.requests().size(), 1);
        const RecordedRequest& r = backends.main.requests().front();
        QCOMPARE(r.header("apikey"), QByteArray("sb_publishable_sandbox"));
        QCOMPARE(r.header("authorization"), QByteArray("Bearer main-session-token"));
        QCOMPARE(r.header("security"), QByteArray("main-security"));
    }

    void theSandboxSessionIsKeptPerStaffUserUntilItExpires()
    {
        // The session reads the clock, email and login through references to these locals, so
        // changing them between calls steers it. They are declared first because they have to
        // outlive the session.
        qint64 now = 1000;
        QString email = QStringLiteral("admin@demo.ferrolyn.test");
        bool noLogin = false;
        int asked = 0;
        int signIns = 0;
        SandboxAdminSession session(
            [&] { return email; },
            [&](QString who) -> QCoro::Task<std::optional<SandboxAdminSession::Login>> {
                // Counts login lookups, while signIns counts token requests; together they show
                // how far a call got.
                ++asked;
                if (noLogin)
                    co_return std::nullopt;
                co_return SandboxAdminSession::Login{who, QStringLiteral("pw")};
            },
            [&](QString who, QString) -> QCoro::Task<Json> {
                ++signIns;
                // The token holds the user and the running sign-in number, so "-2" at the end
                // proves a second sign-in and not a reused token.
                co_return Json{{"access_token", toStd(who + QStringLiteral("-") + QString::number(signIns))},
                               {"expires_in", 3600}};
            },
            [&] { return now; });
        QCOMPARE(runTask(session.accessToken()), QStringLiteral("admin@demo.ferrolyn.test-1"));
        // Kept: the login is not asked for again on the next requests, and reading it leaves it kept.
        QCOMPARE(runTask(session.accessToken()), QStringLiteral("admin@demo.ferrolyn.test-1"));
        QCOMPARE(runTask(session.accessToken()), QStringLiteral("admin@demo.ferrolyn.test-1"));
        QCOMPARE(asked, 1);
        // The first token was issued at 1000 for 3600 seconds and ends at 4600. The clock now
        // reads 4590, so the token is still valid but too close to its end to be handed out.
        now += 3600 - 10; // inside the renewal margin
        QCOMPARE(runTask(session.accessToken()), QStringLiteral("admin@demo.ferrolyn.test-2"));
        // The clock stands still and token 2 has not run out, so the new email alone forces the
        // third sign-in.
        email = QStringLiteral("staff@demo.ferrolyn.test");
        QCOMPARE(runTask(session.accessToken()), QStringLiteral("staff@demo.ferrolyn.test-3"));
        // Token 2 would have lasted until 8190, yet going back to its user needs a login again: a
        // change of user drops the earlier token.
        email = QStringLiteral("admin@demo.ferrolyn.test");
        noLogin = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(session.accessToken()));
        // Without a staff email there is nobody to sign in, which is an error and not an empty
        // token.
        email.clear();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(session.accessToken()));
        // Still three: neither of the two failing calls got as far as a token request.
        QCOMPARE(signIns, 3);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated moc source has to be included
// after it.
FERROLYN_TEST_GUILESS_MAIN(TestAdminEnvClient)
#include "tst_admin_env_client.moc"
