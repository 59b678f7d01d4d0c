// Pricing workbook uploads in chunks: the request sequence, retries of rate
// limited chunks, the abort after a failure, and an apply whose answer was
// lost (the versions tell whether it went live).

#include "features/admin/catalog/admin_upload.h"

#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Builds a plan with the first two chunks in one stream and the rest in a second one, where the
// part numbers start again at 0. planOf(3) gives parts 0 and 1 of 2, then part 0 of 1. planOf(1)
// still says 2 parts in total, as the first stream's total is fixed. Each chunk's rows hold its
// overall index, so chunk 0 carries [["0"]].
PricingUploadPlan planOf(int chunks)
{
    PricingUploadPlan plan;
    for (int i = 0; i < chunks; ++i)
        plan.chunks.push_back(PricingChunkBody{i < 2 ? QStringLiteral("regional_pricing_lookup")
                                                     : QStringLiteral("region_lookup_by_zip"),
                                               i < 2 ? i : i - 2, i < 2 ? 2 : chunks - 2,
                                               QByteArray("[[\"") + QByteArray::number(i) + "\"]]"});
    // These two are finished JSON texts. The apply body must contain them exactly as written here.
    plan.tiersJson = R"([["TX"],[1]])";
    plan.bracketsJson = R"([[1],[0]])";
    return plan;
}

PricingWorkbookParser parserOf(PricingUploadPlan plan)
{
    // Ignores the bytes it is given, so a test may pass any text as the workbook. The plan is
    // captured in the lambda object and not in the coroutine's own frame, so the parser has to
    // outlive the task it returns.
    return [plan](QByteArray) -> QCoro::Task<PricingUploadPlan> { co_return plan; };
}

QStringList pathsOf(const LoopbackHttpServer& server)
{
    QStringList out;
    // Cuts each path at its slashes and keeps the pieces from index 2 on, which drops the empty
    // piece before the first slash and the first segment. What is left reads like "POST
    // search-pricing-uploads/init".
    for (const RecordedRequest& r : server.requests())
        out << r.method + QLatin1Char(' ') + r.path.section(QLatin1Char('/'), 2);
    return out;
}

} // namespace

// The network state is shared by all tests of the object, while servers, plans and services are
// built anew in each test.
class TstAdminUpload : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // The long default keeps the idle time-out away from tests that do not want it; the test of a
    // lost answer passes 300 instead.
    AdminService serviceOn(const LoopbackHttpServer& server, int idleTimeoutMs = 30000)
    {
        return adminServiceOn(server, m_state, idleTimeoutMs);
    }

private Q_SLOTS:
    void aWholeUploadInOrder()
    {
        LoopbackHttpServer server([](const RecordedRequest& r) {
            // The replies are chosen by the end of the path, and a chunk falls through to the
            // empty object at the end, which counts as accepted.
            if (r.path.endsWith(QLatin1String("/init")))
                return TestReply::json(Json{{"upload_id", "up-1"}});
            if (r.path.endsWith(QLatin1String("/apply")))
                return TestReply::json(Json{{"version", 12}});
            if (r.path.endsWith(QLatin1String("/versions")))
                return TestReply::json(Json::array());
            return TestReply::json(Json::object());
        });
        const AdminService service = serviceOn(server);
        const AdminUploadService uploads(service, parserOf(planOf(3)));
        QList<QPair<int, int>> progress;
        PricingUploadOptions options;
        options.onProgress = [&progress](int done, int total) { progress << qMakePair(done, total); };
        const auto outcome = runTask(uploads.uploadPricingChunked("xlsx", true, options));
        QVERIFY(std::holds_alternative<ReferenceDataUploadSuccess>(outcome));
        // The server sent the number 12, and the outcome carries it as text.
        QCOMPARE(std::get<ReferenceDataUploadSuccess>(outcome).version, std::optional<QString>(QStringLiteral("12")));
        QCOMPARE(progress.first(), qMakePair(0, 3));
        QCOMPARE(progress.last(), qMakePair(3, 3));
        // One report before the first chunk and one after each of the three: from (0, 3) to (3, 3)
        // makes four.
        QCOMPARE(progress.size(), 4);
        const QStringList paths = pathsOf(server);
        QCOMPARE(paths.first(), QStringLiteral("POST search-pricing-uploads/init"));
        QCOMPARE(paths.count(QStringLiteral("POST search-pricing-uploads/chunks")), 3);
        // After an apply that was answered nothing more is sent, neither an abort nor another
        // reading of the versions.
        QCOMPARE(paths.last(), QStringLiteral("POST search-pricing-uploads/apply"));
        // The bodies are joined around the rows texts, which travel unchanged.
        const RecordedRequest& chunk = server.requests()[1];
        // Index 1 is the request right after init, so this is the first chunk, and its upload id
        // is the one init returned.
        QCOMPARE(chunk.header("content-type"), QByteArray("application/json"));
        QCOMPARE(chunk.body, QByteArray(R"({"upload_id":"up-1","stream":"regional_pricing_lookup","part_no":0,"total_parts":2,"rows":[["0"]]})"));
        QCOMPARE(server.requests().last().body,
                 QByteArray(R"({"upload_id":"up-1","tiers_per_state":[["TX"],[1]],"volume_pricing_brackets":[[1],[0]],"send_email_and_notification":true,"abort":false})"));
    }

    void aRateLimitedChunkIsRetried()
    {
        int chunkCalls = 0;
        LoopbackHttpServer server([&chunkCalls](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("/init")))
                return TestReply::json(Json{{"upload_id", "up-2"}});
            // The counter goes up only for chunk requests, because the path is tested first. Calls
            // 1 and 2 are refused and call 3 gets the normal reply.
            if (r.path.endsWith(QLatin1String("/chunks")) && ++chunkCalls <= 2)
                return TestReply::json(Json{{"error", "slow down"}}, 429);
            if (r.path.endsWith(QLatin1String("/versions")))
                return TestReply::json(Json::array());
            // Serves both the accepted chunk and the apply, which takes its version from here.
            return TestReply::json(Json{{"version", "v9"}});
        });
        FakeClock clock;
        const AdminService service = serviceOn(server);
        const AdminUploadService uploads(service, parserOf(planOf(1)));
        PricingUploadOptions options;
        // The waits between tries run on the fake clock, so the test decides when a retry is due
        // and need not sit through the delay.
        options.scheduler = &clock;
        // Started without waiting for its end: the upload stops at the first delay until the clock
        // is moved below, so runTask would never return.
        auto state = startTask(uploads.uploadPricingChunked("xlsx", false, options));
        // A pending timer shows that the refusal has arrived and a retry is planned. Moving the
        // clock earlier would miss it.
        QTRY_COMPARE(clock.pendingTimers(), 1);
        QCOMPARE(chunkCalls, 1);
        clock.advance(399);
        // Real time for a retry sent too early to reach the server. Without it the unchanged count
        // would prove nothing.
        QTest::qWait(50);
        QCOMPARE(chunkCalls, 1);
        // Completes 400 ms, the first delay: nothing may be sent at 399, and the second try goes
        // out now.
        clock.advance(1);
        QTRY_COMPARE(chunkCalls, 2);
        QTRY_COMPARE(clock.pendingTimers(), 1);
        // The delay doubles after the second refusal, from 400 to 800 ms.
        QCOMPARE(clock.nextDueInMs(), 800);
        clock.advance(800);
        QTRY_VERIFY(state->done);
        QCOMPARE(chunkCalls, 3);
        QVERIFY(std::holds_alternative<ReferenceDataUploadSuccess>(*state->value));
    }

    void failuresAbortWithTheRightText_data()
    {
        QTest::addColumn<QString>("failingStep");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("aborted");
        QTest::newRow("chunk refused") << QStringLiteral("/chunks") << 500 << QStringLiteral("Disk full") << true;
        QTest::newRow("apply refused") << QStringLiteral("/apply") << 422 << QStringLiteral("Disk full") << true;
        // The server sends "Disk full" here as well, but for a rate limited apply the user sees
        // the fixed busy text instead.
        QTest::newRow("apply rate limited") << QStringLiteral("/apply") << 429 << kPricingBusyText << true;
        // No upload id was ever handed out, so there is nothing an abort could name.
        QTest::newRow("init refused: nothing to abort") << QStringLiteral("/init") << 500 << QStringLiteral("Disk full") << false;
    }
    void failuresAbortWithTheRightText()
    {
        QFETCH(QString, failingStep);
        QFETCH(int, status);
        bool applyFailed = false;
        LoopbackHttpServer server([&](const RecordedRequest& r) {
            const bool abort = r.body.contains("\"abort\":true");
            // The abort goes to the same path as the apply, so it is recognised by its body and
            // let through. The flag makes only the first real apply fail, while a failing chunk or
            // init step is refused each time.
            if (r.path.endsWith(failingStep) && !abort && !(failingStep == QLatin1String("/apply") && applyFailed)) {
                applyFailed = failingStep == QLatin1String("/apply");
                return TestReply::json(Json{{"error", "Disk full"}}, status);
            }
            if (r.path.endsWith(QLatin1String("/init")))
                return TestReply::json(Json{{"upload_id", "up-3"}});
            // No version is listed, so nothing here suggests that a refused apply went live.
            if (r.path.endsWith(QLatin1String("/versions")))
                return TestReply::json(Json::array());
            return TestReply::json(Json::object());
        });
        const AdminService service = serviceOn(server);
        const AdminUploadService uploads(service, parserOf(planOf(3)));
        const auto outcome = runTask(uploads.uploadPricingChunked("xlsx", true, PricingUploadOptions{}));
        QVERIFY(std::holds_alternative<ReferenceDataUploadError>(outcome));
        QTEST(std::get<ReferenceDataUploadError>(outcome).message, "message");
        QFETCH(bool, aborted);
        const RecordedRequest& last = server.requests().last();
        // The abort carries empty price lists and turns notification off, although the upload
        // itself was started with it on.
        if (aborted)
            QCOMPARE(last.body, QByteArray(R"({"upload_id":"up-3","tiers_per_state":[],"volume_pricing_brackets":[],"send_email_and_notification":false,"abort":true})"));
        else
            QCOMPARE(server.requests().size(), 1);
    }

    void initWithoutAnIdAbortsNothing()
    {
        // Init is answered, but without an upload id. That has to count as a failure, shown with
        // the general text, and the upload must stop after this one request.
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        const AdminService service = serviceOn(server);
        const AdminUploadService uploads(service, parserOf(planOf(2)));
        const auto outcome = runTask(uploads.uploadPricingChunked("xlsx", true, PricingUploadOptions{}));
        QCOMPARE(std::get<ReferenceDataUploadError>(outcome).message, kPricingFailedText);
        QCOMPARE(server.requests().size(), 1);
    }

    void aWorkbookThatDoesNotParseSendsNothing()
    {
        LoopbackHttpServer server;
        const AdminService service = serviceOn(server);
        const AdminUploadService uploads(service, [](QByteArray) -> QCoro::Task<PricingUploadPlan> {
            throw PricingWorkbookParseException(QStringLiteral("The pricing workbook has no sheets."));
            // Never reached, but it makes the lambda a coroutine. The exception then arrives when
            // the task is awaited and not when the parser is called.
            co_return PricingUploadPlan{};
        });
        const auto outcome = runTask(uploads.uploadPricingChunked("not xlsx", true, PricingUploadOptions{}));
        // The parser's own sentence reaches the user unchanged, and not even init has been sent.
        QCOMPARE(std::get<ReferenceDataUploadError>(outcome).message, QStringLiteral("The pricing workbook has no sheets."));
        QVERIFY(server.requests().isEmpty());
    }

    // An apply whose answer never came may have gone live: the versions are
    // read again before anything is said, and a live upload is not aborted.
    void anApplyThatTimedOut_data()
    {
        QTest::addColumn<bool>("wentLive");
        QTest::newRow("it went live") << true;
        QTest::newRow("it did not") << false;
    }
    void anApplyThatTimedOut()
    {
        QFETCH(bool, wentLive);
        // Stands for what the server has done, which the client can learn only from the versions,
        // since its apply gets no answer.
        bool applied = false;
        LoopbackHttpServer server([&](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("/init")))
                return TestReply::json(Json{{"upload_id", "up-4"}});
            if (r.path.endsWith(QLatin1String("/versions"))) {
                // Before the apply, v1 is the active version. Once it has taken effect, v2 is put
                // in front as active and v1 is listed as inactive.
                Json versions = Json::array({Json{{"version", "v1"}, {"is_active", !applied}}});
                if (applied)
                    versions.insert(versions.begin(), Json{{"version", "v2"}, {"is_active", true}});
                return TestReply::json(versions);
            }
            if (r.path.endsWith(QLatin1String("/apply")) && !r.body.contains("\"abort\":true")) {
                // In the row that did not go live the apply is silent too, so the client sees the
                // same time-out in both rows and only the versions tell them apart.
                applied = wentLive;
                return TestReply::silent();
            }
            return TestReply::json(Json::object());
        });
        // The silent apply is given up after 300 ms, which keeps the test short.
        const AdminService service = serviceOn(server, 300);
        const AdminUploadService uploads(service, parserOf(planOf(1)));
        const auto outcome = runTask(uploads.uploadPricingChunked("xlsx", true, PricingUploadOptions{}));
        const bool abortSent = server.requests().last().body.contains("\"abort\":true");
        if (wentLive) {
            QVERIFY(std::holds_alternative<ReferenceDataUploadSuccess>(outcome));
            // The apply returned nothing, so v2 can only have come from the list of versions.
            QCOMPARE(std::get<ReferenceDataUploadSuccess>(outcome).version, std::optional<QString>(QStringLiteral("v2")));
            QVERIFY(!abortSent);
        } else {
            // The list still shows v1 as active, so the apply counts as failed and the upload is
            // cleaned up by an abort.
            QVERIFY(std::holds_alternative<ReferenceDataUploadError>(outcome));
            QVERIFY(abortSent);
        }
    }

    void searchSheetAndReverts()
    {
        LoopbackHttpServer server([](const RecordedRequest& r) {
            // The sheet is recognised by the word in the body: the search revert gets v4, and the
            // pricing revert gets v3 but no download address.
            if (r.path.endsWith(QLatin1String("/revert")))
                return TestReply::json(r.body.contains("pricing") ? Json{{"version", "v3"}} : Json{{"version", "v4"}});
            return TestReply::json(Json{{"version", 5}});
        });
        const AdminService service = serviceOn(server);
        const AdminUploadService uploads(service, parserOf(planOf(1)));
        const auto upload = runTask(uploads.uploadReferenceData("csv", QStringLiteral("search.xlsx"), ReferenceSheetType::Search, false));
        QCOMPARE(std::get<ReferenceDataUploadSuccess>(upload).version, std::optional<QString>(QStringLiteral("5")));
        const QByteArray form = server.requests()[0].body;
        // The file has to come before its type in the form, so the order of the two parts is
        // checked and not just their presence.
        QVERIFY(form.indexOf("name=\"file\"") < form.indexOf("name=\"file_type\""));
        // In a multipart form an empty line separates a part's header from its value, so this
        // matches the value "false" itself.
        QVERIFY(form.contains("name=\"send_email_and_notification\"\r\n\r\nfalse"));

        const auto search = runTask(uploads.revertReferenceData(ReferenceSheetType::Search, QStringLiteral("v1"), false));
        QCOMPARE(std::get<ReferenceDataRevertSuccess>(search).revertedTo, QStringLiteral("v1"));
        // The version asked for and the version now live are different things: v1 was requested,
        // and the server reports the result as v4.
        QCOMPARE(std::get<ReferenceDataRevertSuccess>(search).liveVersion, std::optional<QString>(QStringLiteral("v4")));
        // Empties the request list, so the count at the end covers the pricing revert alone.
        server.clear();
        const auto pricing = runTask(uploads.revertReferenceData(ReferenceSheetType::Pricing, QStringLiteral("v1"), false));
        // A pricing revert needs the address of the old workbook in order to upload it again.
        // Without one it must end in an error after the single revert request, even though the
        // reply names a version.
        QCOMPARE(std::get<ReferenceDataRevertError>(pricing).message,
                 QStringLiteral("Revert did not return a download URL for the pricing workbook."));
        QCOMPARE(server.requests().size(), 1);
    }

    // The older workbook is uploaded again; buyers hear of it only when the admin said so.
    void aPricingRevertNotifiesOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("notify");
        QTest::newRow("admin chose to notify") << true;
        QTest::newRow("admin chose not to notify") << false;
    }

    void aPricingRevertNotifiesOnlyWhenAsked()
    {
        QFETCH(bool, notify);
        LoopbackHttpServer server;
        // Set after construction because the reply needs the server's own address, which is known
        // only once the server exists.
        server.setHandler([&server](const RecordedRequest& r) {
            // The download address leads back to this server. That request matches none of the
            // endings below and gets the empty object, which does no harm because the parser
            // ignores the bytes.
            if (r.path.endsWith(QLatin1String("/revert")))
                return TestReply::json(Json{{"signed_url", toStd(server.baseUrl() + QStringLiteral("/files/pricing-v2.xlsx"))}});
            if (r.path.endsWith(QLatin1String("/init")))
                return TestReply::json(Json{{"upload_id", "up-9"}});
            if (r.path.endsWith(QLatin1String("/versions")))
                return TestReply::json(Json::array());
            if (r.path.endsWith(QLatin1String("/apply")))
                return TestReply::json(Json{{"version", "v7"}});
            return TestReply::json(Json::object());
        });
        const AdminService service = serviceOn(server);
        const AdminUploadService uploads(service, parserOf(planOf(1)));
        const auto outcome = runTask(uploads.revertReferenceData(ReferenceSheetType::Pricing, QStringLiteral("v2"), notify));
        // The revert asked for v2, but uploading the old workbook again creates a new version, and
        // the live one is the v7 that the apply reported.
        QCOMPARE(std::get<ReferenceDataRevertSuccess>(outcome).liveVersion, std::optional<QString>(QStringLiteral("v7")));
        // The apply is the last request of the upload, and its flag must follow the admin's choice
        // in both rows.
        const QByteArray apply = server.requests().last().body;
        QVERIFY2(apply.contains(notify ? "\"send_email_and_notification\":true" : "\"send_email_and_notification\":false"), apply);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminUpload)
#include "tst_admin_upload.moc"
