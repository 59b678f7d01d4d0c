/*
 * Checks which headers the Supabase HTTP adapter puts on a request, and that a closed adapter
 * sends nothing more. One test goes the whole way, from the auth client through the adapter and a
 * real transport to a loopback server, while the header rules are checked by decorating a request
 * in memory. The adapter draws its values from two places: the security header from the network
 * state, and the origin and region from the process-wide service settings. Both are set again
 * before every test and data row.
 */
#include "core/network/app_network_state.h"
#include "core/network/service_config.h"
#include "core/network/supabase_http_adapter.h"
#include "core/supabase/supabase_auth_client.h"
#include "core/supabase/supabase_errors.h"

#include "support/async_test.h"
#include "support/expect_thrown.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The tokens end in 2 while the test sends refresh-1, so a session holding access-2 can only have
// come from this reply.
TestReply tokenReply()
{
    Json j = Json::object();
    j["access_token"] = "access-2";
    j["token_type"] = "bearer";
    j["expires_in"] = 3600;
    j["refresh_token"] = "refresh-2";
    j["user"] = Json{{"id", "user-1"}};
    return TestReply::json(j);
}

} // namespace

class TestSupabaseHttpAdapter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        ServiceSettings s;
        s.webOrigin = QStringLiteral("https://app.example.test");
        s.region = QStringLiteral("us-east-1");
        ServiceConfig::overrideSettings(s);
        // Without this, a security header or tenant set by one test would still be there for the
        // next.
        m_state.clearAll();
    }
    void cleanupTestCase() { ServiceConfig::resetSettings(); }

    // The backend client's own token refresh leaves with the adapter's
    // headers and none of the REST client's.
    void refreshCarriesTheAdapterHeaders()
    {
        // The handler gives the token reply whatever the path, so the path has to be checked on
        // the recorded request.
        LoopbackHttpServer server([](const RecordedRequest&) { return tokenReply(); });
        QVERIFY(server.ok());
        m_state.securityHeader = QStringLiteral("sec-123");
        // The tenant and impersonator are filled in so that their absence from the request means
        // something. With empty values the last two checks could pass for the wrong reason.
        m_state.tenantId = QStringLiteral("ferrolyn");
        m_state.impersonatorId = QStringLiteral("admin-9");

        SupabaseHttpAdapter adapter(std::make_shared<NetworkSupabaseTransport>(), m_state);
        FakeClock clock;
        MemorySupabaseSessionStore store;
        SupabaseAuthOptions options;
        options.projectUrl = server.url();
        options.apiKey = QStringLiteral("anon-key");
        // Keeps background refreshes out of the test, which expects exactly one request.
        options.autoRefresh = false;
        SupabaseAuthClient auth(options, adapter, store, clock, clock);

        const SupabaseSession session = runTask(auth.setSession(QStringLiteral("refresh-1")));
        QCOMPARE(session.accessToken, QStringLiteral("access-2"));

        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& r = server.requests().first();
        QVERIFY(r.path.startsWith(QStringLiteral("/auth/v1/token")));
        QCOMPARE(r.header("security"), QByteArray("sec-123"));
        QCOMPARE(r.header("origin"), QByteArray("https://app.example.test"));
        // The referer is the origin with a slash added.
        QCOMPARE(r.header("referer"), QByteArray("https://app.example.test/"));
        QCOMPARE(r.header("x-region"), QByteArray("us-east-1"));
        // This one comes from the auth client's options and has to survive the adapter's
        // additions.
        QCOMPARE(r.header("apikey"), QByteArray("anon-key"));
        QVERIFY(!r.hasHeader("x-tenant-id"));
        QVERIFY(!r.hasHeader("x-impersonator"));
    }

    // An empty presetName means the request starts without headers, and an empty expectSecurity
    // means the header must be absent. The presets "Security" and "X-Region" are capitalised to
    // show that a header already present is found whatever its case.
    void headerRules_data()
    {
        QTest::addColumn<QString>("security");
        QTest::addColumn<QByteArray>("presetName");
        QTest::addColumn<QByteArray>("presetValue");
        QTest::addColumn<QByteArray>("expectSecurity");
        QTest::addColumn<QByteArray>("expectOrigin");
        QTest::addColumn<QByteArray>("expectRegion");

        QTest::addRow("an empty security header is left out")
            << QString() << QByteArray() << QByteArray() << QByteArray() << QByteArray("https://app.example.test")
            << QByteArray("us-east-1");
        QTest::addRow("a security header the request has is kept")
            << QStringLiteral("state-value") << QByteArray("Security") << QByteArray("own") << QByteArray("own")
            << QByteArray("https://app.example.test") << QByteArray("us-east-1");
        QTest::addRow("an origin the request has is kept")
            << QStringLiteral("s") << QByteArray("origin") << QByteArray("https://other.test") << QByteArray("s")
            << QByteArray("https://other.test") << QByteArray("us-east-1");
        QTest::addRow("a region the request has is kept")
            << QStringLiteral("s") << QByteArray("X-Region") << QByteArray("eu-west-1") << QByteArray("s")
            << QByteArray("https://app.example.test") << QByteArray("eu-west-1");
    }

    void headerRules()
    {
        QFETCH(QString, security);
        QFETCH(QByteArray, presetName);
        QFETCH(QByteArray, presetValue);
        QFETCH(QByteArray, expectSecurity);
        QFETCH(QByteArray, expectOrigin);
        QFETCH(QByteArray, expectRegion);

        m_state.securityHeader = security;
        SupabaseHttpAdapter adapter(std::make_shared<NetworkSupabaseTransport>(), m_state);
        SupabaseHttpRequest request;
        if (!presetName.isEmpty())
            request.headers.append({presetName, presetValue});
        // Changes the request in place and sends nothing, so no server is needed.
        adapter.decorate(request);

        // Returns the first match, so a second header of the same name would go unnoticed here.
        // That is why the security headers are counted separately below.
        auto header = [&](const QByteArray& name) -> QByteArray {
            for (const auto& [n, v] : request.headers)
                if (n.compare(name, Qt::CaseInsensitive) == 0)
                    return v;
            return QByteArray();
        };
        QCOMPARE(header("security"), expectSecurity);
        QCOMPARE(header("origin"), expectOrigin);
        QCOMPARE(header("x-region"), expectRegion);
        int securityCount = 0;
        for (const auto& [n, v] : request.headers)
            securityCount += n.compare("security", Qt::CaseInsensitive) == 0 ? 1 : 0;
        // In the "own" row a count of 2 would mean that the state's value was added beside the one
        // the request already had.
        QCOMPARE(securityCount, expectSecurity.isEmpty() ? 0 : 1);
    }

    void closeEndsLaterRequests()
    {
        LoopbackHttpServer server;
        QVERIFY(server.ok());
        SupabaseHttpAdapter adapter(std::make_shared<NetworkSupabaseTransport>(), m_state);
        SupabaseHttpRequest request;
        request.url = server.url(QStringLiteral("/auth/v1/user"));
        // Shows that the adapter and the server work, so the exception after close() can be put
        // down to the closing.
        QCOMPARE(runTask(adapter.send(request)).status, 200);

        adapter.close();
        QVERIFY(adapter.isClosed());
        expectThrown<SupabaseTransportException>([&] { runTask(adapter.send(request)); });
        // Still 1, so the second request was refused before it reached the server.
        QCOMPARE(server.requests().size(), 1);
    }

private:
    AppNetworkState m_state;
};

FERROLYN_TEST_GUILESS_MAIN(TestSupabaseHttpAdapter)
#include "tst_supabase_http_adapter.moc"
