// The download page's request log: rows and their derived texts, the page
// arithmetic, and the request going to the download page's own service.

#include "features/admin/catalog/download_logs.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Covers the log from three sides: parsing replies without a network, a real request against a
// loopback server, and the base URL taken from the configuration. The service receives a pointer
// to the network state, so the state is declared before it and outlives it. m_state serves only
// the unconfigured case; the token test builds its own state so that no token carries over between
// rows.
class TestDownloadLogs : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void rows()
    {
        // The fractional id is cut, not rounded: 7.9 gives 7. The displayed time keeps the clock
        // reading as sent, without fraction or zone shift, so the result does not depend on the
        // machine's time zone.
        const DownloadLogRow r = DownloadLogRow::fromJson(
            Json{{"id", 7.9}, {"ts", "2025-03-04T05:06:07.890Z"}, {"path", "/download"}, {"query", "?a=1"}, {"status", 404}});
        QCOMPARE(r.id, 7);
        QCOMPARE(r.displayTime(), QString("2025-03-04 05:06:07"));
        // The query already starts with its question mark, so joining must not add a second one.
        QCOMPARE(r.fullPath(), QString("/download?a=1"));
        QVERIFY(!r.host);
        // An absent host is fine and stays empty, but a host of the wrong type must throw. The
        // returned row is of no interest here, only the exception.
        bool refused = false;
        try {
            DownloadLogRow::fromJson(Json{{"host", 5}});
        } catch (const std::runtime_error&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void pages_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("totalPages");
        // The query keeps its default limit. 21 entries fill 3 pages only with a limit of 7 to 10,
        // so changing that default can break this row.
        QTest::newRow("total rounds up") << QByteArray(R"({"rows":[{"id":1}],"total":21})") << 3 << 21 << 3;
        QTest::newRow("no total: the rows received") << QByteArray(R"({"rows":[{"id":1},{"id":2}]})") << 1 << 2 << 1;
        // Even without entries there is one page, and the requested page 0 is raised to 1.
        QTest::newRow("nothing: one empty page") << QByteArray("{}") << 0 << 0 << 1;
    }

    void pages()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(int, totalPages);
        AdminGridQuery query;
        query.page = page;
        const DownloadLogsPage p = DownloadLogsService::pageOf(Json::parse(reply.toStdString()), query);
        QCOMPARE(p.total, total);
        QCOMPARE(p.totalPages, totalPages);
        QCOMPARE(p.page, std::max(1, page));
    }

    // The download page's own service is asked, on a plain client: the signed-in
    // user's token is the one header added, and none goes out without a token.
    void theLogServiceIsAskedWithTheUsersToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("signed in") << QStringLiteral("tok-1");
        QTest::newRow("no token") << QString();
    }
    void theLogServiceIsAskedWithTheUsersToken()
    {
        QFETCH(QString, token);
        // Answers any request with an empty list and records it, so the checks below look at what
        // was really sent.
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"rows", Json::array()}, {"total", 0}}); });
        AppNetworkState state;
        state.accessToken = token;
        // The base ends in a slash, and the recorded path must still be "/dl/admin/logs" without a
        // doubled one.
        const DownloadLogsService service(server.baseUrl(QStringLiteral("/dl/")), &state);
        AdminGridQuery query;
        // Pages count from 1, so the offset is (3 - 1) * 25 = 50.
        query.page = 3;
        query.limit = 25;
        query.search = QStringLiteral("  setup.exe ");
        runTask(service.getLogs(query));
        // Also guards the index below: QCOMPARE leaves the function on failure.
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& r = server.requests()[0];
        QCOMPARE(r.path, QStringLiteral("/dl/admin/logs"));
        QCOMPARE(r.query.queryItemValue("limit"), QString("25"));
        QCOMPARE(r.query.queryItemValue("offset"), QString("50"));
        QCOMPARE(r.query.queryItemValue("q"), QString("setup.exe"));
        // Without a token the header must be missing or empty, not a bare "Bearer ".
        QCOMPARE(r.header("authorization"), token.isEmpty() ? QByteArray() : ("Bearer " + token.toUtf8()));
        QVERIFY(r.header("apikey").isEmpty());
    }

    // An empty base is the single answer for every unusable setting, and a service built with an
    // empty base counts as not configured.
    void theBaseUrlIsTheAppConfigurationsSetting_data()
    {
        QTest::addColumn<QByteArray>("extras");
        QTest::addColumn<QString>("base");
        // The blanks around the address are trimmed.
        QTest::newRow("set") << QByteArray("{\"DOWNLOADS_PAGE_URL\":\" https:" "//get.mill.example \"}") << "https://get.mill.example";
        QTest::newRow("blank") << QByteArray(R"({"DOWNLOADS_PAGE_URL":"  "})") << "";
        QTest::newRow("not a text") << QByteArray(R"({"DOWNLOADS_PAGE_URL":5})") << "";
        QTest::newRow("absent") << QByteArray("{}") << "";
        // The token is never sent in the clear but to this machine.
        QTest::newRow("plain HTTP elsewhere") << QByteArray("{\"DOWNLOADS_PAGE_URL\":\"http:" "//get.mill.example\"}") << "";
        // Plain HTTP is accepted for the loopback address, with port and path kept as they are.
        QTest::newRow("plain HTTP here")
            << QByteArray("{\"DOWNLOADS_PAGE_URL\":\"http:" "//127.0.0.1:8123/downloads\"}") << "http:" "//127.0.0.1:8123/downloads";
        QTest::newRow("another scheme") << QByteArray("{\"DOWNLOADS_PAGE_URL\":\"ftp:" "//get.mill.example\"}") << "";
    }
    void theBaseUrlIsTheAppConfigurationsSetting()
    {
        QFETCH(QByteArray, extras);
        QFETCH(QString, base);
        ClientConfig client;
        client.extras = Json::parse(extras.toStdString());
        QCOMPARE(DownloadLogsService::baseUrlOf(client), base);
    }

    // Not configured: nothing is asked, and the load fails.
    void withoutABaseUrlNothingIsAsked()
    {
        const DownloadLogsService service(QString(), &m_state);
        QVERIFY(!service.isConfigured());
        bool failed = false;
        // The failure has to come out of runTask as an exception; an empty page would look like a
        // log without entries.
        try {
            runTask(service.getLogs(AdminGridQuery{}));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestDownloadLogs)
#include "tst_download_logs.moc"
