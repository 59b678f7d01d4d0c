/*
 * Drives a handful of small services against a loopback HTTP server, a fake dialog host and a fake
 * subtitle player, and checks both what a service returns and what it sent. A test first installs
 * a handler on m_server, then runs the service's coroutine to its end with runTask(), and last
 * reads the recorded requests, dialogs or log lines. QtTest calls init() and cleanup() around each
 * test function and each data row, so requests and dialogs start from nothing every time. The
 * caption, PDF body and console log tests use no HTTP at all.
 */
#include "core/network/api_client.h"
#include "core/network/network_seams.h"
#include "core/services/buyer_pdf_export_service.h"
#include "core/services/console_logs.h"
#include "core/services/create_po_search_analytics_service.h"
#include "core/services/state_zip_validation_service.h"
#include "core/services/subtitle_service.h"
#include "core/services/user_lookup_service.h"

#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// Stands in for the host that shows dialogs. It keeps each request for inspection and answers true
// without suspending, so a service that awaits the dialog is not held up by the test.
class FakeDialogHost final : public AppDialogHost {
public:
    // Set to false before the service call to act as an app that has nowhere to show a dialog.
    bool context = true;
    QList<AppDialogRequest> shown;
    bool hasContext() const override { return context; }
    QCoro::Task<std::optional<bool>> showAppDialog(AppDialogRequest request) override
    {
        shown.append(request);
        co_return true;
    }
    void restartApp() override {}
};

// Turns each call into a line of text, so that one list comparison covers the calls, their
// arguments and their order.
class FakePlayer final : public SubtitlePlayer {
public:
    QStringList calls;
    // When set, setSubtitleTrack() throws before it records anything, so calls stays as it was.
    bool fail = false;
    void setSubtitleTrack(const QString& url, const QString& title) override
    {
        if (fail)
            throw std::runtime_error("player gone");
        calls << QStringLiteral("track %1 %2").arg(url, title);
    }
    void disableSubtitles() override { calls << QStringLiteral("off"); }
};

} // namespace

class TestSmallServices : public QObject {
    Q_OBJECT

    std::unique_ptr<LoopbackHttpServer> m_server;
    // Not rebuilt by init(): one test object serves the whole run, so whatever a client writes
    // here is still there in the next test function.
    AppNetworkState m_network;
    std::shared_ptr<FakeDialogHost> m_dialogs;

    // Dereferences m_server, so it may be called only between init() and cleanup().
    ApiClient client() { return test::apiClientOn(*m_server, m_network); }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<LoopbackHttpServer>();
        // A failing check in init() makes QtTest skip the test function, so no test runs against a
        // server that did not start.
        QVERIFY(m_server->ok());
        m_dialogs = std::make_shared<FakeDialogHost>();
        // The test keeps its own shared pointer to the host, which is how it can read shown after
        // a service has used it.
        setAppDialogHost(m_dialogs);
    }
    void cleanup()
    {
        // The host is installed globally, so it is taken out again here; otherwise a later dialog
        // could land in the record of a finished test.
        setAppDialogHost(nullptr);
        m_server.reset();
    }

    void zipCheck_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("stateId"); // empty: none
        QTest::addColumn<int>("status");
        // Folds an optional bool into one int: std::nullopt becomes -1, false 0 and true 1.
        QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 none
        QTest::addColumn<QString>("path");  // empty: no request
        QTest::addColumn<bool>("dialog");
        QTest::newRow("a known ZIP code") << "75201" << "" << 200 << 1 << "/user/zip-codes/75201" << false;
        // The blanks must be gone from the path, and 204 counts as a known code just as 200 does.
        // The state "44" is expected as state_id=44 in the query.
        QTest::newRow("spaces around it are trimmed; the state goes in the query")
            << " 75201 " << "44" << 204 << 1 << "/user/zip-codes/75201" << false;
        QTest::newRow("404 is an unknown ZIP code") << "99999" << "" << 404 << 0 << "/user/zip-codes/99999" << false;
        QTest::newRow("422 is a ZIP code outside the state") << "75201" << "5" << 422 << 0 << "/user/zip-codes/75201"
                                                             << false;
        QTest::newRow("500 gives none and the generic dialog") << "75201" << "" << 500 << -1 << "/user/zip-codes/75201"
                                                               << true;
        // In this row and the ones after it the server would answer 200, which means "known". An
        // expected 0 therefore shows that the text was turned down before a request was made.
        QTest::newRow("a path in place of a ZIP code is never sent") << "../../admin" << "" << 200 << 0 << "" << false;
        QTest::newRow("a slash inside the text is never sent") << "752/1" << "" << 200 << 0 << "" << false;
        QTest::newRow("a query in the text is never sent") << "75201?x=1" << "" << 200 << 0 << "" << false;
        QTest::newRow("four digits") << "7520" << "" << 200 << 0 << "" << false;
        QTest::newRow("ZIP+4 is not five digits") << "75201-1234" << "" << 200 << 0 << "" << false;
        // Full-width digits also satisfy QChar::isDigit(), so a check built on that alone would
        // let this row through; the service has to insist on ASCII digits.
        QTest::newRow("non-ASCII digits") << QStringLiteral("\uFF17\uFF15\uFF12\uFF10\uFF11") << "" << 200 << 0 << ""
                                          << false;
    }

    void zipCheck()
    {
        QFETCH(QString, zip);
        QFETCH(QString, stateId);
        QFETCH(int, status);
        QFETCH(int, expected);
        QFETCH(QString, path);
        QFETCH(bool, dialog);
        m_server->setHandler([status](const RecordedRequest&) { return TestReply::json({{"error", "x"}}, status); });
        StateZipValidationService service(client());
        // An empty column means that no state is passed at all, which is different from passing an
        // empty one: the query must then lack state_id altogether.
        const std::optional<QString> state = stateId.isEmpty() ? std::nullopt : std::optional<QString>(stateId);
        const std::optional<bool> result = test::runTask(service.checkZipCodeOrNull(zip, state));
        QCOMPARE(result.has_value() ? int(*result) : -1, expected);
        // Polls through the event loop, so a dialog that is requested slightly after the result
        // has come back is still counted.
        QTRY_COMPARE(m_dialogs->shown.size(), dialog ? 1 : 0);
        if (dialog) {
            QCOMPARE(m_dialogs->shown[0].message, QStringLiteral("Something went wrong. Please try again in sometime"));
            QCOMPARE(m_dialogs->shown[0].status, HostDialogStatus::Error);
            QCOMPARE(m_dialogs->shown[0].actions.size(), std::size_t(1));
            QCOMPARE(m_dialogs->shown[0].actions[0].label, QStringLiteral("Ok"));
        }
        // Rows without a path end here, because the checks below read the first recorded request
        // and there is none.
        if (path.isEmpty()) {
            QVERIFY(m_server->requests().empty());
            return;
        }
        // One request also for the 500 row, so a failure is not retried. This count has to be
        // taken before the checkZipCode() call at the end, which sends a second request.
        QCOMPARE(m_server->requests().size(), qsizetype(1));
        const RecordedRequest& request = m_server->requests().front();
        QCOMPARE(request.method, QStringLiteral("GET"));
        QCOMPARE(request.path, path);
        QCOMPARE(request.query.hasQueryItem(QStringLiteral("state_id")), !stateId.isEmpty());
        QCOMPARE(request.query.queryItemValue(QStringLiteral("state_id")), stateId);
        // The plain check turns none into false.
        QCOMPARE(test::runTask(service.checkZipCode(zip, state)), expected == 1);
    }

    // The 503 still comes back as "none", as with a dialog; only the dialog itself is left out
    // when the host has no context.
    void zipCheckWithoutAContextShowsNothing()
    {
        m_dialogs->context = false;
        m_server->setHandler([](const RecordedRequest&) { return TestReply::json({}, 503); });
        StateZipValidationService service(client());
        QCOMPARE(test::runTask(service.checkZipCodeOrNull(QStringLiteral("75201"))), std::optional<bool>());
        // That something does not happen cannot be polled for, so the event loop gets 10 ms in
        // which a late dialog could still turn up.
        QTest::qWait(10);
        QVERIFY(m_dialogs->shown.isEmpty());
    }

    void emailAvailability_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("available");
        QTest::newRow("a text under error_message means taken") << QByteArray(R"({"error_message":"Email exists"})")
                                                                << false;
        QTest::newRow("any non-null error_message means taken") << QByteArray(R"({"error_message":{"code":1}})")
                                                                << false;
        QTest::newRow("a null error_message is free") << QByteArray(R"({"error_message":null})") << true;
        QTest::newRow("a map without it is free") << QByteArray(R"({"ok":true})") << true;
        // The array holds the very word error_message as an element, so a plain text search of the
        // reply would wrongly report the address as taken.
        QTest::newRow("a reply that is not a map is free") << QByteArray(R"(["error_message"])") << true;
    }

    void emailAvailability()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, available);
        // The row's bytes are sent as they are, which allows replies that are not maps. The
        // content type is then replaced, so that the client sees them as JSON.
        m_server->setHandler([reply](const RecordedRequest&) { 
            TestReply answer = TestReply::text(reply);
            answer.contentType = "application/json";
            return answer;
        });
        UserLookupService service(client());
        QCOMPARE(test::runTask(service.checkEmailAvailability(QStringLiteral("  new@example.com\n"))), available);
        const RecordedRequest& request = m_server->requests().front();
        QCOMPARE(request.method, QStringLiteral("POST"));
        QCOMPARE(request.path, QStringLiteral("/user/email-availability"));
        QVERIFY(*request.json() == Json({{"email_id", "new@example.com"}}));
    }

    // A failed lookup must surface as an exception. Returned as a bool it would pass for "free" or
    // "taken", and the caller could not tell the difference.
    void emailAvailabilityPassesFailuresOn()
    {
        m_server->setHandler([](const RecordedRequest&) { return TestReply::json({}, 500); });
        UserLookupService service(client());
        QVERIFY_THROWS_EXCEPTION(HttpFailure, test::runTask(service.checkEmailAvailability(QStringLiteral("a@b.c"))));
    }

    void searchAnalyticsBody()
    {
        // Has to exist before submit() runs, since the log line is written during that call.
        test::LogCapture log;
        // The std::nullopt in second place is the line session. It is not left out but appears as
        // null, both in the body and in the log line.
        QVERIFY(test::runTask(CreatePoSearchAnalyticsService::submit(
            client(), {QStringLiteral("A36 plate"), std::nullopt, QStringLiteral("s-1"), QStringLiteral("search"),
                       QStringLiteral("found")})));
        const RecordedRequest& request = m_server->requests().front();
        QCOMPARE(request.path, QStringLiteral("/buyer/create-po-search"));
        QVERIFY(request.header("content-type").startsWith("application/json"));
        // Compares bytes, not parsed JSON, so the order of the keys and the explicit null are part
        // of what is checked.
        QCOMPARE(request.body,
                 QByteArray(R"({"session_id":"s-1","keyword":"A36 plate","status":"found","source":"search",)"
                            R"("line_session_id":null})"));
        QVERIFY(log.contains(QStringLiteral(
            "[CREATE_PO_SEARCH] source=search status=found keyword=\"A36 plate\" session_id=s-1 line_session_id=null")));
    }

    void pdfExport_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<bool>("userSaves");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("saved") << QByteArray("%PDF-1.7 bytes") << true << true << 1;
        QTest::newRow("save dialog cancelled") << QByteArray("%PDF-1.7 bytes") << false << false << 1;
        // The user would save here, yet the result is false and no dialog opens: an empty PDF ends
        // the export before the save step.
        QTest::newRow("an empty reply needs no dialog") << QByteArray() << true << false << 0;
    }

    void pdfExport()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(bool, userSaves);
        QFETCH(bool, expected);
        QFETCH(int, dialogs);
        m_server->setHandler([pdf](const RecordedRequest&) { 
            TestReply reply = TestReply::text(pdf);
            reply.contentType = "application/pdf";
            return reply;
        });
        QList<QPair<QByteArray, QString>> offered;
        // Plays the save dialog: it notes what was offered and answers as the row says. Capturing
        // offered by reference works because runTask() finishes the export before this function
        // returns.
        SaveBytesDialog save = [&offered, userSaves](QByteArray bytes, QString name) -> QCoro::Task<bool> {
            offered.append({bytes, name});
            co_return userSaves;
        };
        const bool result = test::runTask(BuyerPdfExportService::exportPdf(
            client(), {{"po", "PO-1"}}, QStringLiteral("instant_pricing"), Json::array({{{"sku", "A"}}}), {}, save));
        QCOMPARE(result, expected);
        QCOMPARE(offered.size(), dialogs);
        // Without a dialog the list is empty, and offered[0] would be out of range.
        if (dialogs) {
            QCOMPARE(offered[0].first, pdf);
            QCOMPARE(offered[0].second, QStringLiteral("instant_pricing.pdf"));
        }
        // The request goes out in all rows, cancelled or not. With empty options the body holds
        // details and items alone, and the file type serves only as the file name.
        QCOMPARE(m_server->requests().front().path, QStringLiteral("/buyer-pdf/export-pdf"));
        QCOMPARE(m_server->requests().front().body, QByteArray(R"({"details":{"po":"PO-1"},"items":[{"sku":"A"}]})"));
    }

    // Builds the body without sending it. With every option set, file_type comes first and the two
    // option maps come last, and an empty item list stays in as [].
    void pdfBodyWithEveryOption()
    {
        BuyerPdfExportOptions options{QStringLiteral("order"), Json({{"mon", "8-5"}}), Json({{"slot", 2}})};
        QCOMPARE(BuyerPdfExportService::requestBody({{"a", 1}}, Json::array(), options).dump(),
                 std::string(R"({"file_type":"order","details":{"a":1},"items":[],"receivingHours":{"mon":"8-5"},)"
                             R"("delivery_appt_data":{"slot":2}})"));
    }

    void captions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("a caption URL loads the track") << "https://cdn.example/c.vtt"
                                                       << QStringList{"track https://cdn.example/c.vtt English"};
        QTest::newRow("an empty URL switches subtitles off") << "" << QStringList{"off"};
    }

    void captions()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, calls);
        FakePlayer player;
        SubtitleService::instance().applyTo(player, url, QStringLiteral("English"));
        QCOMPARE(player.calls, calls);
        // The second call needs a URL that is not empty, or it would go to disableSubtitles(),
        // which does not throw. There is no assertion after it: an exception escaping from
        // applyTo() would itself fail the test.
        player.fail = true;
        SubtitleService::instance().applyTo(player, QStringLiteral("https://cdn.example/c.vtt"), QStringLiteral("x"));
    }

    void debugLinesAreDroppedOutsideDebugBuilds()
    {
        test::LogCapture log;
        // For a debug build nothing is installed, so there is no earlier handler to hand back.
        QVERIFY(silenceConsoleLogsOutsideDebug(true) == nullptr);
        const QtMessageHandler previous = silenceConsoleLogsOutsideDebug(false);
        qDebug("debug line");
        qWarning("warning line");
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the filter in place for the rest of the run.
        qInstallMessageHandler(previous);
        QVERIFY(!log.contains(QStringLiteral("debug line")));
        QVERIFY(log.contains(QStringLiteral("warning line")));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSmallServices)
#include "tst_small_services.moc"
