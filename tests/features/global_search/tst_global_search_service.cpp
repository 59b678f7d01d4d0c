// The header search's backend call: the request, the sealed reply, the
// bucket and row rules, the failure kinds, and that the opened reply never
// reaches the log.

#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"
#include "core/network/session_recovery.h"
#include "features/global_search/global_search_service.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

namespace {

// Both ends use this key: sealed() encrypts with it and most searches pass it on, so a reply opens
// only when the two match.
const QString kKey = QStringLiteral("search-reply-key-for-tests");

// Builds a reply body in the form search() has to open: JSON dumped to text, encrypted, then sent
// as UTF-8 bytes. It is served as text, because a JSON object or list in the body takes the error
// path shown in failures_data().
QByteArray sealed(const Json& reply)
{
    return encryptDataZeroIv(dumpJsonString(reply), kKey).toUtf8();
}

// Keeps the order of the items, so a comparison with a list checks the order of the rows as well
// as their labels.
QStringList labelsOf(const std::vector<GlobalSearchResultItem>& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item.label;
    return out;
}

} // namespace

// Two routes are tested. Calls through service().search() cover the request, the opening of the
// reply and the failure kinds over a loopback server, while the parse functions are called
// directly for the label, date and shape rules, which need no server.
class TestGlobalSearchService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before every test function and every data row. The server is shared, and the
    // first test reads requests().at(0), so a request left over from another test would be
    // compared in place of its own.
    void init()
    {
        QVERIFY(m_server.ok());
        m_server.clear();
        resetSessionRecoveryForTesting();
    }

    void sendsTermAndCriterionAndOpensTheSealedReply()
    {
        const Json reply = Json::parse(R"({"results":{
            "pricing":[{"id":"p2","found_text":"W8x10 beam"}],
            "instant_pricing":[{"id":"p1","found_text":"W8x31","created_date":"2025-12-01 08:00:00"}],
            "quote":[{"id":"q1","found_text":" W8x15 ","delivery_date":"7/4/2025"}],
            "drafts":[{"id":"x","found_text":"dropped"}]}})");
        // The handler holds its own copy of reply, since m_server outlives the locals of this
        // function.
        m_server.setHandler([reply](const RecordedRequest&) { return TestReply::text(sealed(reply)); });
        const GlobalSearchResults r = runTask(service().search(QStringLiteral("w8x"), QStringLiteral("all"), kKey));

        const RecordedRequest& sent = m_server.requests().at(0);
        QCOMPARE(sent.method, QStringLiteral("POST"));
        QCOMPARE(sent.path, QStringLiteral("/user/search"));
        // Compared byte for byte, so the order of the two keys and the absence of spaces are part
        // of what is checked.
        QCOMPARE(sent.body, QByteArray(R"({"search_term":"w8x","search_criteria":"all"})"));

        // The reply fills only two categories, but each of the six has an entry. Callers can
        // therefore use at() without first asking whether the category exists.
        QCOMPARE(r.categories.size(), std::size_t(6));
        // "instant_pricing" rows come before "pricing" rows; unknown buckets are dropped.
        QCOMPARE(labelsOf(r.categories.at(GlobalSearchCategory::pricing)), (QStringList{"W8x31", "W8x10 beam"}));
        // This row has no delivery_date, so the date comes from created_date, with the time cut
        // off.
        QCOMPARE(r.categories.at(GlobalSearchCategory::pricing).front().dateText, std::optional<QString>("12-01-2025"));
        QCOMPARE(labelsOf(r.categories.at(GlobalSearchCategory::quote)), QStringList{"W8x15"});
        QCOMPARE(r.categories.at(GlobalSearchCategory::quote).front().dateText, std::optional<QString>("07-04-2025"));
        // Two pricing rows and one quote row; the row under "drafts" is not counted.
        QCOMPARE(r.allItems().size(), std::size_t(3));
    }

    // The label is found in steps: a found_text that is not blank wins, then a field or part that
    // contains the term, and last the trimmed term itself. Text that is wholly a number is shown
    // with two decimals.
    void rowLabels_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("label");
        // Categories travel through the table as int, a type QFETCH knows without registration,
        // and rowLabels() casts them back.
        const int pricing = int(GlobalSearchCategory::pricing);
        const int order = int(GlobalSearchCategory::order);
        // The match ignores case, and the label keeps the spelling of the field, not that of the
        // term.
        QTest::newRow("city without found text") << QByteArray(R"({"city":"Chicago"})") << order << "chicago" << "Chicago";
        QTest::newRow("blank found text falls back") << QByteArray(R"({"found_text":"  ","address":"12 Dock Rd"})")
                                                     << order << "dock" << "12 Dock Rd";
        QTest::newRow("nothing matches: the term") << QByteArray(R"({"city":"Denver"})") << order << " w8x " << "w8x";
        QTest::newRow("number gets two decimals") << QByteArray(R"({"found_text":"1500"})") << order << "15" << "1500.00";
        QTest::newRow("decimals are rounded") << QByteArray(R"({"found_text":"3.14159"})") << order << "3" << "3.14";
        QTest::newRow("text with digits stays") << QByteArray(R"({"found_text":"A-1500"})") << order << "15" << "A-1500";
        QTest::newRow("lines text after the colon") << QByteArray(R"({"lines_text":"Item: W8x10 || Grade: A992"})")
                                                    << order << "a99" << "A992";
        // The first part contains "a99" too, but without a colon it has no value to show, so the
        // search goes on to "A992-B".
        QTest::newRow("line part without colon is skipped") << QByteArray(R"({"lines_text":"A992 | Grade: A992-B"})")
                                                            << order << "a99" << "A992-B";
        // The field is a JSON number here. It is matched by its text, so "1250" finds 1250.5, and
        // the label is then formatted as 1250.50.
        QTest::newRow("numeric field as text") << QByteArray(R"({"grand_total":1250.5})") << order << "1250" << "1250.50";
        QTest::newRow("pricing title") << QByteArray(R"({"title":"Yard W8","product_text":"W8x10"})") << pricing << "w8"
                                       << "Yard W8";
        // The title "Yard" does not contain "w8x", so product_text is split at the bar and its
        // second part is used, trimmed.
        QTest::newRow("pricing product part") << QByteArray(R"({"title":"Yard","product_text":"HSS 4x4 | W8x10 "})")
                                              << pricing << "w8x" << "W8x10";
        // The city does contain "w8", but a pricing row is not searched by city, so the label
        // falls back to the term.
        QTest::newRow("pricing ignores order fields") << QByteArray(R"({"city":"W8 town"})") << pricing << "w8" << "w8";
    }
    void rowLabels()
    {
        QFETCH(QByteArray, row);
        QFETCH(int, category);
        QFETCH(QString, term);
        QFETCH(QString, label);
        const auto item = parseGlobalSearchResultItem(Json::parse(row.toStdString()), GlobalSearchCategory(category), term);
        QCOMPARE(item.label, label);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("iso with time") << "2025-7-4T10:00:00Z" << "07-04-2025";
        QTest::newRow("slashes, month first") << "7/4/2025" << "07-04-2025";
        QTest::newRow("date and time") << "2025-12-01 08:00:00" << "12-01-2025";
        // Text in none of the numeric forms is returned unchanged, so an unexpected date is still
        // displayed.
        QTest::newRow("words stay") << "Dec 1, 2025" << "Dec 1, 2025";
        // Drafts store their delivery date as M/D/YY; the results show one form.
        QTest::newRow("a draft's short year") << "1/7/27" << "01-07-2027";
        // Years of one or two digits count from 2000: 9 becomes 2009 and 27 becomes 2027.
        QTest::newRow("a draft's one-digit year") << "3/5/9" << "03-05-2009";
        QTest::newRow("short year with a time after it") << "12/31/26 10:00" << "12-31-2026";
        // Three digits are neither a short nor a full year, so nothing is guessed.
        QTest::newRow("three-digit year stays") << "1/7/202" << "1/7/202";
    }
    void dates()
    {
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        QCOMPARE(reformatGlobalSearchDate(raw), shown);
    }

    void deliveryDateWinsOverCreatedDate()
    {
        const auto item = parseGlobalSearchResultItem(
            Json::parse(R"({"id":"a","found_text":"x","delivery_date":"2025-01-02","created_date":"2024-05-06"})"),
            GlobalSearchCategory::order, QStringLiteral("x"));
        QCOMPARE(item.dateText, std::optional<QString>("01-02-2025"));
        QCOMPARE(item.id, QStringLiteral("a"));
        // A row may lack both id and dates: the id is then empty and dateText holds no value.
        const auto bare = parseGlobalSearchResultItem(Json::parse(R"({"found_text":"x"})"), GlobalSearchCategory::order,
                                                      QStringLiteral("x"));
        QCOMPARE(bare.id, QString());
        QVERIFY(!bare.dateText);
    }

    void emptyResultsAreSixEmptyCategories()
    {
        const GlobalSearchResults r = parseGlobalSearchResults(Json::parse(R"({"results":{}})"), QStringLiteral("x"));
        QCOMPARE(r.categories.size(), std::size_t(6));
        QVERIFY(r.allItems().empty());
        // The six entries exist but are empty, and a category without rows makes no group to
        // display.
        QVERIFY(r.groupsForDisplay().empty());
        // The seller categories never come from the server.
        const GlobalSearchResults s = parseGlobalSearchResults(
            Json::parse(R"({"results":{"preview_orders":[{"id":"1"}],"claimOrder":[{"id":"2"}]}})"), QStringLiteral("x"));
        QVERIFY(s.allItems().empty());
    }

    void malformedReplies_data()
    {
        // A wrong type throws, whereas an unknown bucket is dropped quietly. The last row has a
        // usable found_text and still fails, so lines_text is checked even when the label does not
        // need it.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("results not an object") << QByteArray(R"({"results":[1]})");
        QTest::newRow("bucket not a list") << QByteArray(R"({"results":{"quote":{"id":"1"}}})");
        QTest::newRow("found text a number") << QByteArray(R"({"results":{"quote":[{"found_text":12}]}})");
        QTest::newRow("id a number") << QByteArray(R"({"results":{"order":[{"id":5}]}})");
        QTest::newRow("lines text a list") << QByteArray(R"({"results":{"order":[{"found_text":"x","lines_text":[]}]}})");
    }
    void malformedReplies()
    {
        QFETCH(QByteArray, reply);
        QVERIFY_THROWS_EXCEPTION(GlobalSearchParseError,
                                 parseGlobalSearchResults(Json::parse(reply.toStdString()), QStringLiteral("x")));
    }

    // A JSON object in the clear is an error whatever its status, even 200, because a good reply
    // is sealed text. Its error_message becomes the exception's message, or a text with the path
    // and status if there is none.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        QTest::newRow("200 with an error object") << 200 << QByteArray(R"({"error_message":"Search is off"})")
                                                  << QByteArray("application/json") << "Search is off";
        QTest::newRow("400 object without message") << 400 << QByteArray(R"({"error":"bad"})")
                                                    << QByteArray("application/json")
                                                    << "user/search: HTTP 400 with no error_message";
        QTest::newRow("blank text") << 200 << QByteArray("   ") << QByteArray("text/plain")
                                    << "user/search: response must be an encrypted string (HTTP 200)";
        QTest::newRow("a list") << 200 << QByteArray("[]") << QByteArray("application/json")
                                << "user/search: response must be an encrypted string (HTTP 200)";
        // The body opens correctly, and only then is the error_message inside it found and raised
        // as the same exception type.
        QTest::newRow("sealed error message") << 200 << sealed(Json{{"error_message", "Term too short"}})
                                              << QByteArray("text/plain") << "Term too short";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);
        m_server.setHandler([=](const RecordedRequest&) { return TestReply(status, body, contentType); });
        // Caught by hand because the message is compared too. QFAIL covers a search that returns
        // normally.
        try {
            runTask(service().search(QStringLiteral("w8x"), QStringLiteral("all"), kKey));
            QFAIL("the search should fail");
        } catch (const GlobalSearchServiceException& e) {
            QCOMPARE(e.errorMessage, message);
        }
    }

    void failedStatusWithTextIsOpenedAndFailsThere()
    {
        // Status 500 alone does not decide the failure: a text body goes on to decryption, where
        // "abc" cannot be opened.
        m_server.setHandler([](const RecordedRequest&) { return TestReply(500, "abc", "text/plain"); });
        QVERIFY_THROWS_EXCEPTION(CryptoError, runTask(service().search("w8x", "all", kKey)));
        m_server.setHandler([](const RecordedRequest&) { return TestReply::text(sealed(Json{{"results", {}}})); });
        QVERIFY_THROWS_EXCEPTION(CryptoError, runTask(service().search("w8x", "all", QStringLiteral("wrong key"))));
    }

    // The opened reply holds the user's records: the log gets sizes and counts only.
    void theOpenedReplyNeverReachesTheLog()
    {
        const Json reply = Json::parse(R"({"results":{"quote":[{"id":"secret-id-77","found_text":"Dock beams W8x31",
            "delivery_date":"2025-01-02"}],"order":[{"id":"o-9","city":"Privateville","lines_text":"Item: W8x99"}]}})");
        m_server.setHandler([reply](const RecordedRequest&) { return TestReply::text(sealed(reply)); });
        // Created before the search, so that the lines logged while the reply is opened and parsed
        // are captured.
        ferrolyn::test::LogCapture log;
        const auto r = runTask(service().search(QStringLiteral("w8x"), QStringLiteral("all"), kKey));
        QCOMPARE(r.allItems().size(), std::size_t(2));
        const QString text = log.lines().join(QLatin1Char('\n'));
#ifndef QT_NO_DEBUG_OUTPUT
        // Proves that the capture worked. With an empty log the loop below would pass without
        // checking anything. Builds without debug output do not have this line.
        QVERIFY2(text.contains(QLatin1String("parsed byCategory counts")), qPrintable(text));
#endif
        for (const char* secret : {"secret-id-77", "Dock beams", "Privateville", "W8x99", "o-9"})
            QVERIFY2(!text.contains(QLatin1String(secret)), secret);
    }

private:
    // Makes a new service for each call, on the same server and network state.
    GlobalSearchService service() { return GlobalSearchService(ferrolyn::test::apiClientOn(m_server, m_state)); }

    LoopbackHttpServer m_server;
    AppNetworkState m_state;
};

FERROLYN_TEST_GUILESS_MAIN(TestGlobalSearchService)
#include "tst_global_search_service.moc"
