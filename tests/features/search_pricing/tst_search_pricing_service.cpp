/*
 * Checks what the search pricing service sends and how it reads replies, using a real API client
 * against a loopback HTTP server. Each test sets the server's handler, runs one or more service
 * calls to their end and then looks at the result, the exception or the recorded requests. Request
 * bodies are compared byte for byte, so key order, nulls and number formats are part of what is
 * checked. Requests are read by index in the order of the calls, which relies on the server being
 * cleared before each test.
 */
#include "core/network/idempotent_send.h"
#include "core/network/models/api_exception.h"
#include "core/network/session_recovery.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

namespace {

// The smallest readable search used here; it is spliced into a list as the good neighbour of a bad
// element.
const char* kSearch = R"({"id":"s1","created_at":"2024-05-01T18:05:09Z","products":[{"product_id":5}]})";

} // namespace

class TestSearchPricingService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so that requests().at(0) is the first
    // request of the current one.
    void init()
    {
        QVERIFY(m_server.ok());
        m_server.clear();
        resetSessionRecoveryForTesting();
    }

    void listReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("null data is empty") << QByteArray(R"({"data":null})") << QStringList{};
        QTest::newRow("missing data is empty") << QByteArray(R"({})") << QStringList{};
        // Sorting by id or by newest first would both turn this into "a", "b", so the row shows
        // that the server's order is kept.
        QTest::newRow("a bare list keeps its order")
            << QByteArray(R"([{"id":"b","created_at":"2024-01-01T00:00:00Z"},{"id":"a","created_at":"2024-01-02T00:00:00Z"}])")
            << QStringList{"b", "a"};
        // This element has "created_date" where the others have "created_at"; either key must do.
        QTest::newRow("wrapped list") << QByteArray(R"({"data":[{"id":"x","created_date":"2024-01-01T00:00:00Z"}]})")
                                      << QStringList{"x"};
    }
    void listReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        // The body is captured by value, so the handler owns its copy and does not depend on this
        // function's locals.
        m_server.setHandler([body](const RecordedRequest&) { return TestReply(200, body); });
        const auto list = runTask(service().getSavedSearches());
        QStringList got;
        for (const auto& s : list)
            got << s.id;
        QCOMPARE(got, ids);
        QCOMPARE(m_server.requests().at(0).method, QStringLiteral("GET"));
        QCOMPARE(m_server.requests().at(0).path, QStringLiteral("/buyer/saved-searches"));
    }

    // One bad element fails the whole call; it is not skipped to return a shorter list. The first
    // element is fine, the second has the number 7 as its id.
    void oneUnreadableElementFailsTheList()
    {
        m_server.setHandler([](const RecordedRequest&) {
            return TestReply(200, QByteArray("[") + kSearch + R"(,{"id":7,"created_at":"2024-01-01T00:00:00Z"}])");
        });
        QVERIFY_THROWS_EXCEPTION(SavedSearchFormatError, runTask(service().getSavedSearches()));
        // A reply that is no list at all ends in the same exception type, so callers have one kind
        // to catch.
        m_server.setHandler([](const RecordedRequest&) { return TestReply::text("oops"); });
        QVERIFY_THROWS_EXCEPTION(SavedSearchFormatError, runTask(service().getSavedSearches()));
    }

    // A create leaves the "id" key out entirely and an update puts it first. The "source" value is
    // added by the service, as the request here does not set it.
    void saveSendsTheBodyInOrderAndReturnsTheServersId()
    {
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"id", "srv-9"}}); });
        SaveSearchRequest request;
        request.title = QStringLiteral("Yard");
        request.zipcode = QStringLiteral("63105");
        request.orderSize = QStringLiteral("5000");
        request.products = Json::parse(R"([{"product_id":5}])");
        QCOMPARE(runTask(service().saveSearch(request)), QStringLiteral("srv-9"));
        QCOMPARE(m_server.requests().at(0).body,
                 QByteArray(R"({"title":"Yard","zipcode":"63105","order_size":"5000","source":"search","products":[{"product_id":5}]})"));
        // Setting the id is all that turns the same request into an update.
        request.id = QStringLiteral("srv-9");
        runTask(service().saveSearch(request));
        QVERIFY(m_server.requests().at(1).body.startsWith(R"({"id":"srv-9","title")"));
    }

    // A create whose reply names no saved search is a failed save, never a
    // made-up id; an update keeps the id it was sent with.
    void theSavedIdComesFromTheReplyOrTheUpdate_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withId");
        QTest::addColumn<QString>("expected"); // empty: the save fails
        QTest::newRow("empty object") << QByteArray("{}") << false << QString();
        QTest::newRow("empty object, update") << QByteArray("{}") << true << QStringLiteral("known");
        // For an update, an empty body or an object without an id counts as success and returns
        // the id that was sent.
        QTest::newRow("empty body, update") << QByteArray() << true << QStringLiteral("known");
        QTest::newRow("the reply's id wins over the update's") << QByteArray(R"({"id":"srv-2"})") << true
                                                               << QStringLiteral("srv-2");
        QTest::newRow("numeric id") << QByteArray(R"({"id":12})") << false << QString();
        // The fallback to the sent id applies only when the reply has none. An id that is present
        // but unusable, such as the number 12 here or the empty text below, fails the save even
        // for an update.
        QTest::newRow("numeric id, update") << QByteArray(R"({"id":12})") << true << QString();
        QTest::newRow("id under data") << QByteArray(R"({"data":"abc"})") << false << QString();
        QTest::newRow("empty id") << QByteArray(R"({"id":""})") << true << QString();
        QTest::newRow("empty body") << QByteArray() << false << QString();
        // A list is not an object without an id, so there is no fallback to "known" here.
        QTest::newRow("a list, update") << QByteArray("[]") << true << QString();
    }
    void theSavedIdComesFromTheReplyOrTheUpdate()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, withId);
        QFETCH(QString, expected);
        m_server.setHandler([body](const RecordedRequest&) { return TestReply(200, body); });
        SaveSearchRequest request;
        if (withId)
            request.id = QStringLiteral("known");
        // Both ways out are checked against the row: returning an id is wrong where expected is
        // empty, and throwing is wrong where it is not.
        try {
            const QString id = runTask(service().saveSearch(request));
            QVERIFY2(!expected.isEmpty(), qPrintable(QStringLiteral("the save succeeded with ") + id));
            QCOMPARE(id, expected);
        } catch (const SavedSearchSaveError& e) {
            QVERIFY2(expected.isEmpty(), "the save failed");
            QCOMPARE(e.message(), SearchPricingService::saveFailedMessage());
        }
    }

    void failuresAreTheApiClientsKinds()
    {
        m_server.setHandler([](const RecordedRequest&) { return TestReply(422, R"({"message":"Title taken"})"); });
        // The exception caught is the transport's HttpFailure; the status is found on the
        // ServerApiException it carries, which errorAs() looks up by type.
        try {
            runTask(service().saveSearch(SaveSearchRequest()));
            QFAIL("the save succeeded");
        } catch (const HttpFailure& failure) {
            const auto* mapped = failure.errorAs<ServerApiException>();
            QVERIFY(mapped);
            QCOMPARE(mapped->statusCode(), 422);
        }
    }

    // The backend's bare "Success" to a stale security header deleted nothing.
    void aSwallowedDeleteIsNotADelete()
    {
        // The HTTP status alone would pass for success, so the service has to judge the body and
        // throw.
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"data", "Success"}}); });
        try {
            runTask(service().deleteSearch({"12"}));
            QFAIL("the delete counted as done");
        } catch (const ChangeNotTakenError&) {
        }
    }

    void listBodiesAndSmallCalls()
    {
        // An empty object is enough for each of the five calls below to report success, in
        // contrast to the "Success" text that a delete refuses.
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        QVERIFY(runTask(service().deleteSearch({"12", "15"})));
        QVERIFY(runTask(service().expireSearch({"3"})));
        // The null QString goes out as JSON null, not as an empty text.
        QVERIFY(runTask(service().shareProductPrice("a@b.c", QString(), Json::array(), "5000", "63105")));
        // Units are sent in lower case, "CWT" as "cwt" and "FT" as "ft", and the missing quantity
        // becomes null.
        QVERIFY(runTask(service().submitPriceFeedback(5, "1.20", "CWT", "63105", std::nullopt, 5000, "1.30", "FT", "63105")));
        // Of the two prices only "ft" has a field in the body, price_ft at 1.5. "nton" is left
        // out, and the units without a price, lb, cwt and pc, are sent as null. The single entry
        // still travels inside a list.
        QVERIFY(runTask(service().submitSelectionAnalytics("ANGLE", "l1", 5000, {{"ft", 1.5}, {"nton", 9}}, "ft", 5, "ft",
                                                           "s1", "63105")));
        // Index 0 is the delete and index 4 the analytics call, so adding a call above shifts the
        // numbers below.
        const auto& r = m_server.requests();
        QCOMPARE(r.at(0).method, QStringLiteral("DELETE"));
        QCOMPARE(r.at(0).body, QByteArray(R"(["12","15"])"));
        QCOMPARE(r.at(1).path, QStringLiteral("/buyer/expire-pricing"));
        QCOMPARE(r.at(1).body, QByteArray(R"(["3"])"));
        QCOMPARE(r.at(2).body,
                 QByteArray(R"({"to_email":"a@b.c","email_content":null,"products":[],"zipcode":"63105","order_size":"5000"})"));
        QCOMPARE(r.at(3).body,
                 QByteArray(R"({"product_id":5,"price_per_unit":"1.20","price_unit":"cwt","zip":"63105","qty":null,"order_size":5000,"original_price_per_unit":"1.30","original_price_unit":"ft","original_zip":"63105"})"));
        QCOMPARE(r.at(4).body,
                 QByteArray(R"([{"session_id":"s1","line_session_id":"l1","product_id":5,"description":"ANGLE","price_shared":false,"price_share_unit":"ft","search_price_unit":"ft","zip_code":"63105","order_size":5000,"price":{"price_ft":1.5,"price_lb":null,"price_cwt":null,"price_pc":null}}])"));
    }

private:
    // Each call builds a new service on the same server and state. The temporary lives until the
    // end of the full expression, so it outlasts the runTask() around it.
    SearchPricingService service() { return SearchPricingService(ferrolyn::test::apiClientOn(m_server, m_state)); }

    LoopbackHttpServer m_server;
    AppNetworkState m_state;
};

FERROLYN_TEST_GUILESS_MAIN(TestSearchPricingService)
#include "tst_search_pricing_service.moc"
