/*
 * Drives the TrueVault and CASS services against a loopback HTTP server and checks both sides of
 * each exchange: the value or exception text that comes back, and the path, headers and body that
 * went out. The data-driven tests take the server's reply from the row, run the coroutine to its
 * end with runTask and compare the outcome as one string. Some calls go through an ApiClient
 * pointed at the loopback server and share m_state; others get a URL built from the server's base
 * URL.
 */
#include "core/services/cass_service.h"
#include "core/services/true_vault_service.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::apiClientOn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;
using ferrolyn::test::runTask;

namespace {

// Turns an expected exception into its text so that a QCOMPARE can check type and message
// together. E has to be named by the caller and F is deduced. An exception of another type passes
// through and fails the test, and a run that throws nothing gives a text that matches none of the
// expected messages.
template <typename E, typename F>
QString failureOf(F&& run)
{
    try {
        run();
    } catch (const E& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestVaultAndPaymentClients : public QObject {
    Q_OBJECT

    AppNetworkState m_state;

private Q_SLOTS:
    void accessTokens_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("vault");
        QTest::addColumn<QString>("cass");
        QTest::addRow("a text reply is the token") << QByteArray("text/plain") << QByteArray("tok-1")
                                                   << QStringLiteral("tok-1") << QStringLiteral("tok-1");
        QTest::addRow("a JSON string reply is the token") << QByteArray("application/json") << QByteArray("\"tok-2\"")
                                                          << QStringLiteral("tok-2") << QStringLiteral("tok-2");
        // With nothing in the reply each service throws its own exception type, and the class name
        // is part of the expected text.
        QTest::addRow("an empty text is no token")
            << QByteArray("text/plain") << QByteArray()
            << QStringLiteral("TrueVaultException: No TrueVault access token returned by the backend")
            << QStringLiteral("CassException: No CASS access token returned by the backend");
        // The same reply is read differently: CASS passes the backend's message on, while
        // TrueVault reports only that there was no token.
        QTest::addRow("a map with an error_message names it for CASS")
            << QByteArray("application/json") << QByteArray(R"({"error_message":"Seller not onboarded"})")
            << QStringLiteral("TrueVaultException: No TrueVault access token returned by the backend")
            << QStringLiteral("CassException: Seller not onboarded");
    }
    void accessTokens()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, vault);
        QFETCH(QString, cass);
        // The handler captures the row's locals by reference; they are declared before the server
        // and so outlive it. The three calls below get the same reply.
        LoopbackHttpServer server([&](const RecordedRequest&) { return TestReply{200, body, contentType}; });
        const ApiClient api = apiClientOn(server, m_state);
        // Folds success and failure into one string, so a column can hold either a token or an
        // exception text. It catches std::exception because the two services throw different
        // types.
        auto read = [&](QCoro::Task<QString> task) {
            try {
                return runTask(std::move(task));
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
        };
        QCOMPARE(read(TrueVaultService::fetchAccessToken(api)), vault);
        QCOMPARE(read(CassService::fetchAccessToken(api)), cass);
        QCOMPARE(read(CassService::fetchAdminAccessToken(api)), cass);
        // The indexes follow the order of the three calls above. Rows that end in an exception
        // still reach the server, so three requests are recorded for every row.
        QCOMPARE(server.requests().at(0).path, QStringLiteral("/user/truevault-access-token"));
        QCOMPARE(server.requests().at(1).path, QStringLiteral("/seller/settings/payments/cass-access-token"));
        QCOMPARE(server.requests().at(2).path, QStringLiteral("/admin/cass/access-token"));
    }

    void vaultDocuments()
    {
        // The handler reads this variable by reference, so assigning to it later changes the next
        // reply without a new server.
        QByteArray reply = R"({"result":"success","document":{"id":"doc-77"}})";
        LoopbackHttpServer server([&](const RecordedRequest&) { return TestReply{200, reply}; });
        // The base URL ends in a slash on purpose: the path checked below must still begin with a
        // single one.
        const TrueVaultService vault(server.baseUrl() + QStringLiteral("/"));
        const Json document{{"routing_number", "011000015"}};
        QCOMPARE(runTask(vault.createDocument(QStringLiteral("tv-token"), document, QStringLiteral("vault-1"))),
                 QStringLiteral("doc-77"));
        const RecordedRequest& sent = server.requests().at(0);
        QCOMPARE(sent.path, QStringLiteral("/v2/vaults/vault-1/documents"));
        // The access token is the Basic user name with an empty password, hence the colon before
        // encoding.
        QCOMPARE(sent.header("authorization"), "Basic " + QByteArray("tv-token:").toBase64());
        // The caller's document is sent wrapped under a "document" key. Comparing parsed JSON
        // keeps whitespace out of the check.
        QCOMPARE(*tryParseJson(sent.body), Json({{"document", document}}));

        reply = R"({"result":"success"})";
        QCOMPARE(failureOf<TrueVaultException>([&] { runTask(vault.createDocument("t", document, "vault-1")); }),
                 QStringLiteral("TrueVaultException: TrueVault createDocument response missing an id"));
        QCOMPARE(failureOf<TrueVaultException>([&] { runTask(vault.createDocument("t", document, QString())); }),
                 QStringLiteral("TrueVaultException: No TrueVault vault id configured"));
        // Two requests after three calls: the first document and the reply without an id. The call
        // with an empty vault id threw before sending anything.
        QCOMPARE(server.requests().size(), 2);

        // A vault id stays one path segment.
        reply = R"({"document":{"id":"doc-78"}})";
        runTask(vault.createDocument("t", document, QStringLiteral("../admin?x=")));
        // (the server shows the path decoded; unencoded, "../" would have been resolved and "?x=" become a query)
        QCOMPARE(server.requests().at(2).path, QStringLiteral("/v2/vaults/../admin?x=/documents"));
        QVERIFY(server.requests().at(2).query.isEmpty());
    }

    void supplierReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::addRow("the unique identifier is returned")
            << 200 << QByteArray(R"({"uniqueIdentifier":"SUP-1"})") << QStringLiteral("SUP-1");
        // Status 200 alone is not success here: validation errors turn the reply into a failure,
        // joined with "; ".
        QTest::addRow("validation errors win over an identifier")
            << 200 << QByteArray(R"({"uniqueIdentifier":"SUP-1","validationErrors":["TIN invalid","Zip missing"]})")
            << QStringLiteral("CassException: TIN invalid; Zip missing");
        QTest::addRow("a reply without an identifier")
            << 200 << QByteArray(R"({"ok":true})")
            << QStringLiteral("CassException: CASS createSupplier response missing a uniqueIdentifier");
        // "address" sorts before "name", so the expected text holds only if the order of the reply
        // body is kept.
        QTest::addRow("a failure's errors map gives its texts in order")
            << 400 << QByteArray(R"({"errors":{"name":["Name required"],"address":["Street required","City required"]}})")
            << QStringLiteral("CassException: Name required; Street required; City required");
        // An outcome that ends in ": " is a prefix, since the client's own wording is not fixed
        // here.
        QTest::addRow("a failure without messages uses the client's own")
            << 500 << QByteArray(R"({"errors":{}})") << QStringLiteral("CassException: ");
    }
    void supplierReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        LoopbackHttpServer server([&](const RecordedRequest&) { return TestReply{status, body}; });
        QString result;
        try {
            result = runTask(CassService::createSupplier(QStringLiteral("cass-token"), Json{{"name", "Acme"}},
                                                         server.baseUrl() + QStringLiteral("/master/save")));
        } catch (const CassException& e) {
            result = e.toString();
        }
        // For a prefix outcome some text must follow it; a bare "CassException: " would not pass.
        // Other rows must match exactly.
        if (outcome.endsWith(QStringLiteral(": ")))
            QVERIFY2(result.startsWith(outcome) && result.size() > outcome.size(), qPrintable(result));
        else
            QCOMPARE(result, outcome);
        // Checked for failing rows too, as the request is the same whatever the reply.
        const RecordedRequest& sent = server.requests().at(0);
        QCOMPARE(sent.path, QStringLiteral("/master/save"));
        QCOMPARE(sent.header("authorization"), QByteArray("Bearer cass-token"));
        QCOMPARE(*tryParseJson(sent.body), Json({{"name", "Acme"}}));
    }

    void supplierNeedsAnApiUrlAndIsSavedOnTheBackend()
    {
        // No server exists yet, so the missing url has to be noticed before any request.
        QCOMPARE(failureOf<CassException>([] { runTask(CassService::createSupplier("t", Json::object(), QString())); }),
                 QStringLiteral("CassException: No CASS master-data API url configured"));
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply{200, "{}"}; });
        // Unlike createSupplier, this goes through the backend's ApiClient. An empty JSON object
        // with status 200 counts as saved.
        QVERIFY(runTask(CassService::saveSupplier(apiClientOn(server, m_state), QStringLiteral("SUP-1"))));
        QCOMPARE(server.requests().at(0).path, QStringLiteral("/seller/settings/payments/cass-supplier"));
        QCOMPARE(*tryParseJson(server.requests().at(0).body), Json({{"cass_unique_id", "SUP-1"}}));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestVaultAndPaymentClients)
#include "tst_vault_and_payment_clients.moc"
