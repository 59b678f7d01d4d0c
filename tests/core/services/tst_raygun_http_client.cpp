/*
 * Follows a crash report from send() through the report folder to a loopback server and checks
 * when its file is kept, sent again or deleted. The server answers with the current m_status,
 * which the tests change to play a service that accepts, fails or rejects. A client stores without
 * posting until its init() is called, and a second client on the same folder acts as the next
 * program start. Server and folder are made anew for each test, while the clock is shared by all
 * of them.
 */
#include "core/network/connectivity_signals.h"
#include "core/services/raygun_http_client.h"

#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {
// Stands in for the system's network state. report() emits the signal directly, so a test decides
// when a change happens and which kinds it names.
class FakeConnectivity final : public ConnectivitySource {
public:
    QCoro::Task<QStringList> checkConnectivity() override { co_return QStringList{QStringLiteral("wifi")}; }
    void report(const QStringList& kinds) { Q_EMIT connectivityChanged(kinds); }
};
} // namespace

class TestRaygunHttpClient : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackHttpServer> m_server;
    // Belongs to the test and not to the client, so reports outlive the client that wrote them.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not reset between tests. Just the last test moves it on, so the first one can still expect
    // the starting time in occurredOn.
    test::FakeClock m_clock;
    // Read by the handler at each request, so a change in the middle of a test affects the answers
    // from then on.
    int m_status = 202;

    // Leaves out the client's init() on purpose: the test chooses when sending starts and can
    // attach spies before that.
    std::unique_ptr<RaygunHttpClient> makeClient()
    {
        auto client = std::make_unique<RaygunHttpClient>(m_server->baseUrl(QStringLiteral("/entries")), m_clock);
        client->setReportFolder(m_dir->filePath(QStringLiteral("raygun_reports")));
        return client;
    }
    // A folder that does not exist yet counts as 0, since its entry list is empty.
    int stored() const
    {
        return static_cast<int>(
            QDir(m_dir->filePath(QStringLiteral("raygun_reports"))).entryList({"*.json"}, QDir::Files).size());
    }

private Q_SLOTS:
    // Qt Test calls this before each test function; it is not the client's init().
    void init()
    {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->ok());
        m_status = 202;
        m_server->setHandler([this](const RecordedRequest&) { return TestReply::json(Json::object(), m_status); });
        m_dir = std::make_unique<QTemporaryDir>();
    }

    void anAcceptedReportIsPostedOnceAndDeleted()
    {
        auto client = makeClient();
        client->init(QStringLiteral("k3yFromTheBuild0000ab"), QStringLiteral("1.4.0 (27)"));
        client->setTags({QStringLiteral("client:ferrolyn")});
        client->setCustomData({{"client", "ferrolyn"}, {"patch", "none"}});
        client->setUser(CrashUser{"17", "Jane", "Jane Doe", "jane@example.com"});
        client->recordBreadcrumb({QStringLiteral("/orders/:id"), QStringLiteral("navigation"), BreadcrumbLevel::info,
                                  m_clock.now()});
        QSignalSpy finished(client.get(), &RaygunHttpClient::reportFinished);
        client->send(CrashError{"ServerApiException", "ServerApiException: Server error", {"#0 main"}},
                     {QStringLiteral("has-response")}, {{"patch", 3}, {"endpoint", "GET /x"}});
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].toBool(), true);
        // Checked without a further wait: once the signal has been seen, the file must already be
        // gone.
        QCOMPARE(stored(), 0);

        QCOMPARE(m_server->requests().size(), qsizetype(1));
        const RecordedRequest& request = m_server->requests().front();
        QCOMPARE(request.method, QStringLiteral("POST"));
        QCOMPARE(request.path, QStringLiteral("/entries"));
        QCOMPARE(request.header("x-apikey"), QByteArray("k3yFromTheBuild0000ab"));
        const Json body = *request.json();
        const Json& details = body["details"];
        QVERIFY(details["version"] == Json("1.4.0 (27)"));
        // The tag set with setTags() is missing here: a report with its own tags replaces the
        // global ones, whereas custom data is merged.
        QVERIFY(details["tags"] == Json::array({"has-response"}));
        QVERIFY(details["error"]["message"] == Json("ServerApiException: Server error"));
        QVERIFY(details["error"]["stackTrace"][0]["raw"] == Json("#0 main"));
        // The report's own data overrides the global data of the same key.
        QVERIFY(details["userCustomData"] == Json({{"client", "ferrolyn"}, {"patch", 3}, {"endpoint", "GET /x"}}));
        QVERIFY(details["user"]["email"] == Json("jane@example.com"));
        QVERIFY(details["breadcrumbs"][0]["message"] == Json("/orders/:id"));
        QVERIFY(body["occurredOn"] == Json("2024-01-15T12:00:00.000Z"));
    }

    void aReportThatFailsStaysUntilTheNextStart()
    {
        m_status = 503;
        {
            auto client = makeClient();
            client->init(QStringLiteral("key"), QStringLiteral("1.0.0 ()"));
            client->send(CrashError{"E", "first", {}}, {}, Json::object());
            QTRY_COMPARE(m_server->requests().size(), qsizetype(1));
            // The server counts the request before its answer is back at the client, so the client
            // gets time to react to the 503 before the file is looked for.
            QTest::qWait(20);
            QCOMPARE(stored(), 1);
        }
        m_status = 202;
        auto restarted = makeClient();
        // Nothing is sent through this client; init() alone has to pick up the stored file.
        QSignalSpy finished(restarted.get(), &RaygunHttpClient::reportFinished);
        restarted->init(QStringLiteral("key"), QStringLiteral("1.0.0 ()"));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(stored(), 0);
        // One request answered with 503 before the restart, and one accepted after it.
        QCOMPARE(m_server->requests().size(), qsizetype(2));
        QVERIFY(m_server->requests().back().json()->at("details")["error"]["message"] == Json("first"));
    }

    void storedReportsGoAgainWhenConnectivityReturns()
    {
        m_status = 503;
        // Declared before the client, which is given its address, so it outlives the client.
        FakeConnectivity connectivity;
        auto client = makeClient();
        client->retryWhenConnected(&connectivity);
        QSignalSpy finished(client.get(), &RaygunHttpClient::reportFinished);
        client->init(QStringLiteral("key"), QStringLiteral("v"));
        client->send(CrashError{"E", "offline", {}}, {}, Json::object());
        QTRY_COMPARE(m_server->requests().size(), qsizetype(1));
        QTest::qWait(20);
        // A change to "none" is also a change, but must not start a retry; the count stays at 1.
        connectivity.report({QStringLiteral("none")});
        QTest::qWait(20);
        QCOMPARE(m_server->requests().size(), qsizetype(1));
        m_status = 202;
        connectivity.report({QStringLiteral("wifi")});
        // The spy has been listening from the start, so a total of 1 also shows that the attempt
        // answered with 503 emitted no signal.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(stored(), 0);
    }

    void aReportTheServiceRejectsAsMalformedIsDropped()
    {
        // Unlike a 503, which keeps the file for a later try, a 400 ends the report: the signal
        // comes with false and the file is deleted.
        m_status = 400;
        auto client = makeClient();
        QSignalSpy finished(client.get(), &RaygunHttpClient::reportFinished);
        client->init(QStringLiteral("key"), QStringLiteral("v"));
        client->send(CrashError{"E", "bad", {}}, {}, Json::object());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][1].toBool(), false);
        QCOMPARE(stored(), 0);
    }

    void beforeInitReportsAreOnlyStoredAndTheOldestGoFirst()
    {
        auto client = makeClient();
        // Three reports more than the limit are stored, so "report 0" to "report 2" have to give
        // way and "report 3" becomes the oldest.
        for (int i = 0; i < RaygunHttpClient::kMaxStoredReports + 3; ++i) {
            // Gives each report a time of its own, so that it is clear which one is the oldest.
            m_clock.advance(1);
            client->send(CrashError{"E", QStringLiteral("report %1").arg(i), {}}, {}, Json::object());
        }
        // Lets the event loop run, so that a request sent by mistake would have arrived by the
        // next line.
        QTest::qWait(20);
        QVERIFY(m_server->requests().empty());
        QCOMPARE(stored(), RaygunHttpClient::kMaxStoredReports);
        // Sorting by name also sorts by age, which is why the first name is the oldest report
        // left.
        const QStringList names = QDir(client->reportFolder()).entryList({"*.json"}, QDir::Files, QDir::Name);
        QFile first(QDir(client->reportFolder()).filePath(names.first()));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QVERIFY(Json::parse(first.readAll().toStdString())["details"]["error"]["message"] == Json("report 3"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestRaygunHttpClient)
#include "tst_raygun_http_client.moc"
