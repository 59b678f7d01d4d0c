// The download page's request log: rows and their derived texts, the page
// arithmetic, and the request going to the backend (with its usual session),
// never to the download page's own host.

#include "features/admin/catalog/download_logs.h"

#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

class TestDownloadLogs : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void rows()
    {
        const DownloadLogRow r = DownloadLogRow::fromJson(
            Json{{"id", 7.9}, {"ts", "2025-03-04T05:06:07.890Z"}, {"path", "/download"}, {"query", "?a=1"}, {"status", 404}});
        QCOMPARE(r.id, 7);
        QCOMPARE(r.displayTime(), QString("2025-03-04 05:06:07"));
        QCOMPARE(r.fullPath(), QString("/download?a=1"));
        QVERIFY(!r.host);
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
        QTest::newRow("total rounds up") << QByteArray(R"({"rows":[{"id":1}],"total":21})") << 3 << 21 << 3;
        QTest::newRow("no total: the rows received") << QByteArray(R"({"rows":[{"id":1},{"id":2}]})") << 1 << 2 << 1;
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

    void theBackendIsAskedNotTheLogHost()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"rows", Json::array()}, {"total", 0}}); });
        const DownloadLogsService service(adminServiceOn(server, m_state).client());
        AdminGridQuery query;
        query.page = 3;
        query.limit = 25;
        query.search = QStringLiteral("  setup.exe ");
        runTask(service.getLogs(query));
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& r = server.requests()[0];
        QVERIFY(r.path.endsWith(QLatin1String("/admin/download-page-logs")));
        QCOMPARE(r.query.queryItemValue("limit"), QString("25"));
        QCOMPARE(r.query.queryItemValue("offset"), QString("50"));
        QCOMPARE(r.query.queryItemValue("q"), QString("setup.exe"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestDownloadLogs)
#include "tst_download_logs.moc"
