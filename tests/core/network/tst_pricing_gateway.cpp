/*
 * Runs the pricing gateway against a loopback HTTP server and checks what it sends, what it makes
 * of encrypted replies, and which exception leaves it when a reply is unusable. A test sets a
 * handler on the shared server, builds a gateway over the fixture's network state, runs the fetch
 * to its end and then reads back the recorded request. Replies are sealed with the same key that
 * is passed to the fetch, so decryption is exercised for real. Settings, session recovery and the
 * crash reporter are process-wide, which is why they are set again before every test and data row.
 */
#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"
#include "core/network/network_seams.h"
#include "core/network/service_config.h"
#include "core/network/session_recovery.h"
#include "core/network/supabase_pricing_gateway.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

namespace {

// Passed to the fetches and used as the default for sealing replies, so the two sides agree unless
// a test seals under another key on purpose.
const QString kKey = QStringLiteral("excel-key-for-tests");

// The backend's "iv:cipher" form of `plain` under `key`.
QByteArray sealed(const QString& plain, const QString& key = kKey)
{
    // encryptData returns the iv and the cipher joined without a separator. The first 32
    // characters are taken as the iv and the colon goes in after them, so this helper depends on
    // that prefix length.
    const QString prefixed = encryptData(plain, key);
    return (prefixed.left(32) + QLatin1Char(':') + prefixed.mid(32)).toLatin1();
}

// Keeps the tags in the order they arrive and drops the failure and its details. An empty list
// therefore means that nothing was reported.
class CountingReporter : public NetworkCrashReporter {
public:
    QStringList tags;
    void report(const HttpFailure&, const QString& tag, const Json&) override { tags << tag; }
};

} // namespace

class TestPricingGateway : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test function and again before each data row. Clearing the
    // recorded requests here is what lets a test read its own request at index 0.
    void init()
    {
        QVERIFY(m_server.ok());
        m_server.clear();
        ServiceSettings s;
        s.functionsBaseUrl = m_server.baseUrl(QStringLiteral("/functions/v1"));
        ServiceConfig::overrideSettings(s);
        resetSessionRecoveryForTesting();
        // A new reporter for every row starts with no tags. The fixture keeps a share of it so
        // that the tags can be read after the fetch has failed.
        m_reporter = std::make_shared<CountingReporter>();
        setNetworkCrashReporter(m_reporter);
    }
    void cleanupTestCase()
    {
        resetSessionRecoveryForTesting();
        ServiceConfig::resetSettings();
    }

    // Units whose value is null or text are dropped, so product 101 keeps ft and lb out of four.
    // Product 102 has no units at all and still appears, with an empty map, which is why the size
    // is 2.
    void productPricesKeepNumericUnitsOnly()
    {
        m_server.setHandler([](const RecordedRequest&) {
            return TestReply::text(sealed(QStringLiteral(R"({"101":{"ft":1.5,"lb":2,"cwt":null,"pc":"n/a"},"102":{}})")));
        });
        const ProductPrices prices = runTask(gateway().fetchProductPrices(kKey, 5, Json::array({101, 102}), QStringLiteral("77001")));
        QCOMPARE(prices.size(), 2);
        QCOMPARE(prices.value(QStringLiteral("101")).keys(), QStringList({"ft", "lb"}));
        QCOMPARE(prices.value(QStringLiteral("101")).value(QStringLiteral("ft")), 1.5);
        QCOMPARE(prices.value(QStringLiteral("101")).value(QStringLiteral("lb")), 2.0);
        QVERIFY(prices.value(QStringLiteral("102")).isEmpty());

        const RecordedRequest& got = m_server.requests().at(0);
        QCOMPARE(got.method, QStringLiteral("POST"));
        QCOMPARE(got.path, QStringLiteral("/functions/v1/pricing/calculate"));
        // Compared byte for byte, so the order of the keys and the absence of spaces count too.
        // The arguments 5 and 77001 come back here as order_size and zip_code.
        QCOMPARE(got.body, QByteArray(R"({"zip_code":"77001","product_id":[101,102],"order_size":5,"include_debug":false})"));
    }

    // Line b has no price and is still returned. One line is sent and two come back, so the size
    // of the result follows the reply and not the request.
    void poPricesReturnEveryLine()
    {
        m_server.setHandler([](const RecordedRequest&) {
            return TestReply::text(sealed(QStringLiteral(R"([{"line_id":"a","price":10.25},{"line_id":"b"}])")));
        });
        const Json lines = Json::array({Json::object({{"line_id", "a"}, {"qty", 3}})});
        const auto priced = runTask(gateway().fetchPoPrices(kKey, lines, 12, QStringLiteral("PO-9"), QStringLiteral("60601")));
        QCOMPARE(priced.size(), std::size_t(2));
        QCOMPARE(dumpJsonString(priced[0]), QStringLiteral(R"({"line_id":"a","price":10.25})"));
        QCOMPARE(m_server.requests().at(0).body,
                 QByteArray(R"({"po_number":"PO-9","zip_code":"60601","order_size":12,"line_items":[{"line_id":"a","qty":3}],"include_debug":false})"));
        QCOMPARE(m_server.requests().at(0).path, QStringLiteral("/functions/v1/pricing/calculate/po"));
    }

    // In the backendMessage column an empty text stands for no message, because the test reads the
    // optional with an empty fallback. The po column picks the endpoint, and with it the path that
    // the detail must name.
    void repliesThatFail_data()
    {
        QTest::addColumn<bool>("po");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("backendMessage");
        QTest::addColumn<QStringList>("reports");

        const QByteArray json("application/json"), text("text/plain");
        const QString generic = SupabasePricingGateway::genericMessage;
        // The reply's error text becomes the message itself here. In the 500 row below the same
        // field is kept as backendMessage while the message stays generic.
        QTest::addRow("a 422 shows the backend's error")
            << false << 422 << QByteArray(R"({"error":"Zip code not served"})") << json << "Zip code not served"
            << R"(pricing/calculate failed: HTTP 422, body: {"error":"Zip code not served"})" << "Zip code not served" << QStringList();
        // Of these rows, this is the one that expects a crash report.
        QTest::addRow("a 500 gives the generic sentence after a crash report")
            << false << 500 << QByteArray(R"({"error":"boom"})") << json << generic
            << R"(pricing/calculate failed: HTTP 500, body: {"error":"boom"})" << "boom" << QStringList({"has-response"});
        // The body is not JSON, so there is no error field to take a backend message from, but the
        // raw text still goes into the detail.
        QTest::addRow("a 404 with text gives the generic sentence")
            << true << 404 << QByteArray("no route") << text << generic
            << "pricing/calculate/po failed: HTTP 404, body: no route" << "" << QStringList();
        QTest::addRow("a 429 gives the rate-limit sentence")
            << false << 429 << QByteArray("{}") << json << "Too many attempts. Please try again later."
            << "pricing/calculate failed: HTTP 429, body: {}" << "" << QStringList();
        // The status is 200, so the failure comes from the shape of the reply. An object is quoted
        // in the detail, whereas the empty, blank and list bodies below get a fixed sentence.
        QTest::addRow("a plain JSON object is not an encrypted reply")
            << false << 200 << QByteArray(R"({"101":{"ft":1}})") << json << generic
            << R"(pricing/calculate: expected an encrypted string, got {"101":{"ft":1}})" << "" << QStringList();
        QTest::addRow("an empty body") << false << 200 << QByteArray() << text << generic
                                       << "pricing/calculate: response must be an encrypted string" << "" << QStringList();
        QTest::addRow("a blank text") << true << 200 << QByteArray("  \n") << text << generic
                                      << "pricing/calculate/po: response must be an encrypted string" << "" << QStringList();
        QTest::addRow("a list") << false << 200 << QByteArray("[1]") << json << generic
                                << "pricing/calculate: response must be an encrypted string" << "" << QStringList();
        // Decryption and JSON parsing succeed here and the check of the outermost type fails.
        // Product prices need an object and PO prices an array, so this row and the next are
        // mirror images.
        QTest::addRow("product prices that decrypt to a list")
            << false << 200 << sealed(QStringLiteral("[1,2]")) << text << generic
            << "Decrypted pricing/calculate data must be a JSON object" << "" << QStringList();
        QTest::addRow("PO prices that decrypt to an object")
            << true << 200 << sealed(QStringLiteral(R"({"a":1})")) << text << generic
            << "Decrypted pricing/calculate/po data must be a JSON array" << "" << QStringList();
    }

    void repliesThatFail()
    {
        QFETCH(bool, po);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QFETCH(QString, backendMessage);
        QFETCH(QStringList, reports);

        // The handler refers to this row's local variables, so it may run only while this function
        // does. The fetch is run to its end below, before they go out of scope.
        m_server.setHandler([&](const RecordedRequest&) {
            TestReply reply{status, body, contentType, {}};
            // Sent with the 200 replies as well, though the request id is checked just for the
            // error statuses.
            reply.headers.append(qMakePair(QByteArray("x-request-id"), QByteArray("rq-1")));
            return reply;
        });
        try {
            if (po)
                runTask(gateway().fetchPoPrices(kKey, Json::array(), 1, QStringLiteral("PO"), QStringLiteral("1")));
            else
                runTask(gateway().fetchProductPrices(kKey, 1, Json::array({1}), QStringLiteral("1")));
            QFAIL("expected a pricing failure");
        } catch (const PricingEdgeException& e) {
            QCOMPARE(e.message, message);
            QCOMPARE(e.detail, detail);
            const QString path = po ? QStringLiteral("pricing/calculate/po") : QStringLiteral("pricing/calculate");
            QCOMPARE(e.path.value_or(QString()), path);
            QCOMPARE(e.backendMessage.value_or(QString()), backendMessage);
            // For the 422 row this gives "PricingEdgeException(Zip code not served —
            // pricing/calculate failed: HTTP 422, ...)".
            QCOMPARE(e.toString(), QStringLiteral("PricingEdgeException(") + message + QStringLiteral(" — ") + detail + QLatin1Char(')'));
            // The status code is set for HTTP errors alone. A 200 reply that can't be used must
            // leave it unset, so that it isn't taken for a server failure.
            if (status >= 400) {
                QCOMPARE(e.statusCode.value_or(0), status);
                QCOMPARE(e.requestId.value_or(QString()), QStringLiteral("rq-1"));
                const Json details = e.raygunDetails();
                QCOMPARE(fromStd(details["endpoint"].get<std::string>()), QStringLiteral("POST /") + path);
                QCOMPARE(details["statusCode"].get<int>(), status);
                // Without a backend message the key is missing from the details, not present with
                // an empty value.
                QCOMPARE(details.contains("backendMessage"), !backendMessage.isEmpty());
            } else {
                QVERIFY(!e.statusCode);
            }
        }
        // Checked after the catch block, so rows that expect no report also prove that none was
        // made.
        QCOMPARE(m_reporter->tags, reports);
    }

    // Failures while opening the sealed text keep their own types and are not turned into
    // PricingEdgeException. The three replies are a text that decrypts but isn't JSON, a valid
    // envelope under another key, and an envelope that isn't hex.
    void openingFailuresPassThrough()
    {
        m_server.setHandler([](const RecordedRequest&) { return TestReply::text(sealed(QStringLiteral("not json"))); });
        QVERIFY_THROWS_EXCEPTION(PricingFormatError,
                                 runTask(gateway().fetchProductPrices(kKey, 1, Json::array(), QStringLiteral("1"))));

        m_server.setHandler([](const RecordedRequest&) { return TestReply::text(sealed(QStringLiteral("{}"), QStringLiteral("other key"))); });
        QVERIFY_THROWS_EXCEPTION(CryptoError, runTask(gateway().fetchProductPrices(kKey, 1, Json::array(), QStringLiteral("1"))));

        m_server.setHandler([](const RecordedRequest&) { return TestReply::text("zz:not-hex"); });
        QVERIFY_THROWS_EXCEPTION(CryptoError, runTask(gateway().fetchProductPrices(kKey, 1, Json::array(), QStringLiteral("1"))));
    }

    // No reply arrives, so there is no status or body to describe, and the HttpFailure reaches the
    // caller with the NetworkException inside it.
    void withoutANetworkTheRequestFailureReachesTheCaller()
    {
        const quint16 port = ferrolyn::test::unusedLoopbackPort();
        QVERIFY(port != 0);
        ServiceSettings s;
        s.functionsBaseUrl = QStringLiteral("http://127.0.0.1:%1/functions/v1").arg(port);
        // Replaces the loopback server's address set by init(), which puts it back before the next
        // test.
        ServiceConfig::overrideSettings(s);
        try {
            runTask(gateway().fetchProductPrices(kKey, 1, Json::array(), QStringLiteral("1")));
            QFAIL("expected a request failure");
        } catch (const HttpFailure& failure) {
            QVERIFY(failure.errorAs<NetworkException>());
        }
    }

private:
    // Makes a new gateway for each call, but the clients all point at the fixture's state, which
    // has to outlive them.
    SupabasePricingGateway gateway()
    {
        ApiClientOptions o;
        o.state = &m_state;
        return SupabasePricingGateway(ApiClient(o));
    }

    LoopbackHttpServer m_server;
    AppNetworkState m_state;
    std::shared_ptr<CountingReporter> m_reporter;
};

FERROLYN_TEST_GUILESS_MAIN(TestPricingGateway)
#include "tst_pricing_gateway.moc"
