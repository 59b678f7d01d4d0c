/*
 * Drives AppStatusNotifier and AppStatusService through simulated time and scripted replies, so
 * that polling periods of many minutes are checked without waiting for them. The fixture hands one
 * fake clock to the notifier as time source and as scheduler; advancing it fires the timers that
 * have come due, these call the fake endpoint, and its call counter tells whether a check took
 * place. Lifecycle reports are fed in by hand to stop and resume polling. Polling begins only
 * after a boot check has succeeded, so tests that need a schedule run that first. The last two
 * tests leave the fake endpoint out and send real HTTP requests to a loopback server.
 */
#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "features/app_status/app_status.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;

namespace {

// Milliseconds, the unit the fake clock's advance() takes; 64 bits wide, so products such as 3600
// * kSecond are computed in that type.
constexpr std::int64_t kSecond = 1000;

// The status endpoint as the notifier sees it: counts calls, may fail or hang.
struct FakeStatusEndpoint {
    AppStatus answer;
    bool fail = false;
    // While set, a call that has already been counted waits here until the test completes it; null
    // lets calls answer at once.
    std::shared_ptr<Completer<void>> gate;
    int calls = 0;

    AppStatusNotifier::Fetch fetch()
    {
        // The lambda keeps a pointer to this endpoint, so the endpoint has to outlive a notifier
        // that was given it. In return, later changes to answer, fail or gate take effect without
        // a new notifier.
        return [this]() -> QCoro::Task<AppStatus> {
            ++calls;
            // The copied shared pointer keeps the completer alive during the wait, even if the
            // test replaces or clears gate meanwhile.
            auto waitFor = gate;
            if (waitFor)
                co_await *waitFor;
            // fail and answer are read after the wait, so a test can still decide the outcome of a
            // call that is already hanging.
            if (fail)
                throw NetworkException();
            AppStatus reply = answer; // a copy: GCC 12 moves from a member named in co_return
            co_return reply;
        };
    }
};

AppStatus maintenance(std::optional<QDateTime> endsAt = std::nullopt)
{
    AppStatus status;
    status.inMaintenance = true;
    status.title = QStringLiteral("Scheduled maintenance");
    status.endsAt = endsAt;
    return status;
}

// The notifier is built from the three members above it, so it has to stay last: members are
// initialised in declaration order and destroyed in reverse, which keeps clock, endpoint and
// lifecycle alive for as long as the notifier.
struct Fixture {
    FakeClock clock;
    FakeStatusEndpoint endpoint;
    AppLifecycle lifecycle;
    AppStatusNotifier notifier{endpoint.fetch(), clock, clock, &lifecycle};

    // Runs the boot check to its end and returns its verdict: true under maintenance, false
    // otherwise. A failed request comes out of here as the exception.
    bool bootCheck(std::optional<QString> appName = std::nullopt)
    {
        return ferrolyn::test::runTask(notifier.checkForBoot(appName));
    }
};

} // namespace

class TestAppStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replyParsing()
    {
        // Blanks around the title are trimmed off, and a message made of blanks alone counts as
        // absent.
        const Json reply = {{"status", "maintenance"},
                            {"title", "  Upgrading  "},
                            {"message", "   "},
                            {"ends_at", "2024-01-15T12:30:00Z"}};
        const AppStatus status = AppStatus::fromReply(reply);
        QVERIFY(status.inMaintenance);
        QCOMPARE(status.title, std::optional<QString>(QStringLiteral("Upgrading")));
        QVERIFY(!status.message);
        QCOMPARE(status.endsAt, std::optional<QDateTime>(QDateTime(QDate(2024, 1, 15), QTime(12, 30), Qt::UTC)));

        // The status word is matched case-sensitively. For anything but maintenance the other
        // fields are dropped too, so the result equals a default AppStatus although a title was
        // sent.
        QCOMPARE(AppStatus::fromReply(Json{{"status", "Maintenance"}, {"title", "x"}}), AppStatus{});
        QCOMPARE(AppStatus::fromReply(Json{{"status", "ok"}, {"title", "ignored"}}), AppStatus{});
        QCOMPARE(AppStatus::fromReply(Json::array()), AppStatus{});
        // An end time that cannot be parsed leaves endsAt empty instead of failing the whole
        // reply.
        QVERIFY(!AppStatus::fromReply(Json{{"status", "maintenance"}, {"ends_at", "soon"}}).endsAt);
    }

    void nothingPollsBeforeBootsCheck()
    {
        Fixture f;
        // Even a forced re-check has no effect before boot has checked, and it leaves no timer
        // behind that would fire within the next hour.
        ferrolyn::test::runTask(f.notifier.recheck(true));
        f.clock.advance(3600 * kSecond);
        QCOMPARE(f.endpoint.calls, 0);
    }

    void maintenanceEndingSoonIsCheckedOneSecondAfterTheEnd()
    {
        Fixture f;
        f.endpoint.answer = maintenance(f.clock.now().addSecs(30));
        QVERIFY(f.bootCheck(QStringLiteral("Ferrolyn")));
        QVERIFY(f.notifier.state().bootHeld);
        QCOMPARE(f.notifier.state().appName, std::optional<QString>(QStringLiteral("Ferrolyn")));
        // The end lies 30 s ahead, inside the 60 s poll period, so the next check is due at 30 + 1
        // = 31 s; the call count changes at exactly that millisecond.
        QCOMPARE(f.clock.nextDueInMs(), 31 * kSecond);
        f.clock.advance(31 * kSecond - 1);
        QCOMPARE(f.endpoint.calls, 1);
        f.clock.advance(1);
        QCOMPARE(f.endpoint.calls, 2);
        // The end has passed now: only the 60 s poll, counted from this check.
        f.clock.advance(60 * kSecond - 1);
        QCOMPARE(f.endpoint.calls, 2);
        f.clock.advance(1);
        QCOMPARE(f.endpoint.calls, 3);
    }

    void noEndTimerOutsideThePollWindow_data()
    {
        QTest::addColumn<int>("endsInSeconds");
        QTest::addRow("ended already") << -5;
        QTest::addRow("more than 60 s ahead") << 90;
        // An end at 60 s would ask for a check at 61 s, after the poll that is due at 60 s anyway,
        // so the boundary itself gets no end timer.
        QTest::addRow("exactly at the poll") << 60;
    }
    void noEndTimerOutsideThePollWindow()
    {
        QFETCH(int, endsInSeconds);
        Fixture f;
        f.endpoint.answer = maintenance(f.clock.now().addSecs(endsInSeconds));
        f.bootCheck();
        QCOMPARE(f.clock.pendingTimers(), 1);
        f.clock.advance(60 * kSecond - 1);
        QCOMPARE(f.endpoint.calls, 1);
        f.clock.advance(1);
        QCOMPARE(f.endpoint.calls, 2);
    }

    void outOfMaintenanceTheNextCheckIs1200SecondsLater()
    {
        Fixture f;
        QVERIFY(!f.bootCheck());
        f.clock.advance(1200 * kSecond - 1);
        QCOMPARE(f.endpoint.calls, 1);
        f.clock.advance(1);
        QCOMPARE(f.endpoint.calls, 2);
        f.clock.advance(1200 * kSecond);
        QCOMPARE(f.endpoint.calls, 3);
    }

    // The plain call at 10 s is dropped, while force passes the limit. The last plain call comes a
    // full 30 s after the forced check and is let through.
    void aPlainRecheckWithin30SecondsDoesNothing()
    {
        Fixture f;
        f.bootCheck();
        f.clock.advance(10 * kSecond);
        ferrolyn::test::runTask(f.notifier.recheck());
        QCOMPARE(f.endpoint.calls, 1);
        ferrolyn::test::runTask(f.notifier.recheck(true));
        QCOMPARE(f.endpoint.calls, 2);
        f.clock.advance(30 * kSecond);
        ferrolyn::test::runTask(f.notifier.recheck());
        QCOMPARE(f.endpoint.calls, 3);
    }

    void concurrentRechecksShareOneRequest()
    {
        Fixture f;
        f.bootCheck();
        // Installed only after the boot check, which would otherwise wait on it too.
        f.endpoint.gate = std::make_shared<Completer<void>>();
        auto first = ferrolyn::test::startTask(f.notifier.recheck(true));
        auto second = ferrolyn::test::startTask(f.notifier.recheck(true));
        QVERIFY(f.notifier.state().checking);
        // Call 1 was the boot check and call 2 the first re-check. The second re-check joins that
        // request and finishes together with it.
        QCOMPARE(f.endpoint.calls, 2);
        QVERIFY(!first->done && !second->done);
        f.endpoint.gate->complete();
        QVERIFY(first->done && second->done);
        QVERIFY(!f.notifier.state().checking);
        QCOMPARE(f.endpoint.calls, 2);
    }

    // Only the boot check sets the hold. The poll at 60 s finds maintenance over and releases it;
    // when a later poll finds maintenance again, the status follows but bootHeld stays false.
    void aRecheckEndsABootHoldButNeverStartsOne()
    {
        Fixture f;
        f.endpoint.answer = maintenance();
        f.bootCheck();
        QVERIFY(f.notifier.state().bootHeld);
        f.endpoint.answer = AppStatus{};
        f.clock.advance(60 * kSecond);
        QCOMPARE(f.endpoint.calls, 2);
        QVERIFY(!f.notifier.state().bootHeld);
        QVERIFY(!f.notifier.state().status.inMaintenance);

        f.endpoint.answer = maintenance();
        f.clock.advance(1200 * kSecond);
        QCOMPARE(f.endpoint.calls, 3);
        QVERIFY(f.notifier.state().status.inMaintenance);
        QVERIFY(!f.notifier.state().bootHeld);
        // Back in maintenance: polled every 60 s again.
        f.clock.advance(60 * kSecond);
        QCOMPARE(f.endpoint.calls, 4);
    }

    void aFailedRecheckKeepsTheLastAnswerAndPollsOn()
    {
        Fixture f;
        f.endpoint.answer = maintenance();
        f.bootCheck();
        // Kept to compare with afterwards: a failed poll must clear neither the maintenance status
        // nor the boot hold.
        const AppStatusState before = f.notifier.state();
        f.endpoint.fail = true;
        ferrolyn::test::LogCapture log;
        f.clock.advance(60 * kSecond);
        QCOMPARE(f.endpoint.calls, 2);
        QCOMPARE(f.notifier.state(), before);
        QVERIFY(log.contains(QStringLiteral("[app-status] re-check failed, keeping last answer:")));
        f.clock.advance(60 * kSecond);
        QCOMPARE(f.endpoint.calls, 3);
    }

    void bootsCheckPassesFailuresOn()
    {
        Fixture f;
        f.endpoint.fail = true;
        // Unlike a re-check, which logs the failure, the boot check throws it at its caller.
        // Nothing is scheduled afterwards, so the count is still 1 an hour later and trying again
        // is up to the caller.
        QVERIFY_THROWS_EXCEPTION(NetworkException, f.bootCheck());
        QVERIFY(!f.notifier.state().clientId);
        f.clock.advance(3600 * kSecond);
        QCOMPARE(f.endpoint.calls, 1);
    }

    void hiddenStopsPollingAndResumeCatchesUp_data()
    {
        QTest::addColumn<int>("awaySeconds");
        QTest::addColumn<int>("callsAtOnce");
        QTest::addColumn<int>("secondsToNextPoll");
        // The period runs from the boot check: after 299 s away, 901 of the 1200 s remain. From
        // 300 s on, resuming checks at once and a full new period starts there.
        QTest::addRow("away 299 s: rest of the period") << 299 << 1 << 1200 - 299;
        QTest::addRow("away 300 s: at once") << 300 << 2 << 1200;
        QTest::addRow("away past the period: at once") << 1500 << 2 << 1200;
    }
    void hiddenStopsPollingAndResumeCatchesUp()
    {
        QFETCH(int, awaySeconds);
        QFETCH(int, callsAtOnce);
        QFETCH(int, secondsToNextPoll);
        Fixture f;
        f.bootCheck();
        f.lifecycle.report(AppLifecycleState::hidden);
        QVERIFY(f.notifier.hidden());
        // Hiding removes the timer itself, rather than letting it fire and ignoring it.
        QCOMPARE(f.clock.pendingTimers(), 0);
        f.clock.advance(awaySeconds * kSecond);
        QCOMPARE(f.endpoint.calls, 1);
        f.lifecycle.report(AppLifecycleState::resumed);
        QCOMPARE(f.endpoint.calls, callsAtOnce);
        f.clock.advance(secondsToNextPoll * kSecond - 1);
        QCOMPARE(f.endpoint.calls, callsAtOnce);
        f.clock.advance(1);
        QCOMPARE(f.endpoint.calls, callsAtOnce + 1);
    }

    void pausedCountsAsHidden()
    {
        Fixture f;
        f.bootCheck();
        f.lifecycle.report(AppLifecycleState::paused);
        f.clock.advance(5000 * kSecond);
        QCOMPARE(f.endpoint.calls, 1);
        f.notifier.onResync(); // ignored while hidden
        QCOMPARE(f.endpoint.calls, 1);
    }

    void ensureFreshGivesUpAfterFiveSeconds()
    {
        Fixture f;
        f.bootCheck();
        // After 40 s the boot answer is old enough for ensureFresh() to send a new request, which
        // is call 2.
        f.clock.advance(40 * kSecond);
        f.endpoint.gate = std::make_shared<Completer<void>>();
        auto wait = ferrolyn::test::startTask(f.notifier.ensureFresh());
        QCOMPARE(f.endpoint.calls, 2);
        f.clock.advance(5 * kSecond - 1);
        QVERIFY(!wait->done);
        f.clock.advance(1);
        QVERIFY(wait->done);
        // Only the waiting ends after 5 s. The request goes on, and checking stays true until the
        // gate opens.
        QVERIFY(f.notifier.state().checking);
        f.endpoint.gate->complete();
        QVERIFY(!f.notifier.state().checking);
    }

    void maintenanceVisibilityFollowsTheStatus()
    {
        FakeClock clock;
        FakeStatusEndpoint endpoint;
        endpoint.answer = maintenance();
        // The override captures clock and endpoint by reference, so both are declared before the
        // container and outlive it.
        ProviderContainer container({appStatusProvider.overrideWith([&](Ref&) {
            return std::make_shared<AppStatusNotifier>(endpoint.fetch(), clock, clock, nullptr);
        })});
        auto visible = container.watch(maintenanceVisibleProvider);
        QVERIFY(!visible->state());
        int changes = 0;
        QObject::connect(&*visible, &NotifierBase::changed, [&] { ++changes; });
        ferrolyn::test::runTask(container.read(appStatusProvider).checkForBoot(std::nullopt));
        QVERIFY(visible->state());
        endpoint.answer.title = QStringLiteral("Other title");
        ferrolyn::test::runTask(container.read(appStatusProvider).recheck(true));
        // The new title changes the app status but not the derived flag, so the one change counted
        // is still that of the boot check.
        QCOMPARE(changes, 1);
        endpoint.answer = AppStatus{};
        ferrolyn::test::runTask(container.read(appStatusProvider).recheck(true));
        QVERIFY(!visible->state());
        QCOMPARE(changes, 2);
    }

    void serviceAgainstTheEndpoint_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("inMaintenance");
        QTest::addRow("maintenance") << 200 << QByteArray(R"({"status":"maintenance","message":" Back soon "})")
                                     << false << true;
        QTest::addRow("not an object") << 200 << QByteArray("[1]") << false << false;
        QTest::addRow("404 ignored") << 404 << QByteArray(R"({"error":"nope"})") << false << false;
        QTest::addRow("500 passed on") << 500 << QByteArray("{}") << true << false;
        QTest::addRow("503 passed on") << 503 << QByteArray("{}") << true << false;
    }
    void serviceAgainstTheEndpoint()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, throws);
        QFETCH(bool, inMaintenance);
        ferrolyn::test::LoopbackHttpServer server(
            [&](const ferrolyn::test::RecordedRequest&) { return ferrolyn::test::TestReply(status, body); });
        QVERIFY(server.ok());
        AppNetworkState state;
        // Set so that the empty x-tenant-id header checked at the end means something: this
        // request names its tenant in the query and leaves the header out.
        state.tenantId = QStringLiteral("tenant-header");
        FakeClock clock;
        AppStatusService service(ferrolyn::test::apiClientOn(server, state), clock);
        ferrolyn::test::LogCapture log;
        if (throws) {
            try {
                ferrolyn::test::runTask(service.fetch());
                QFAIL("expected a request failure");
            } catch (const HttpFailure& failure) {
                QVERIFY(failure.errorAs<ServerApiException>());
                QCOMPARE(failure.errorAs<ServerApiException>()->statusCode(), status);
            }
        } else {
            const AppStatus answer = ferrolyn::test::runTask(service.fetch());
            QCOMPARE(answer.inMaintenance, inMaintenance);
            if (inMaintenance)
                QCOMPARE(answer.message, std::optional<QString>(QStringLiteral("Back soon")));
        }
        QCOMPARE(log.contains(QStringLiteral("[app-status] ignored for \"ferrolyn\": ")), status == 404);
        // One request per fetch: a 500 or 503 is passed on without a retry.
        QCOMPARE(server.requests().size(), 1);
        const auto& request = server.requests().first();
        QCOMPARE(request.path, QStringLiteral("/reference-data/app-status"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("tenant")), QStringLiteral("ferrolyn"));
        QVERIFY(request.header("x-tenant-id").isEmpty());
    }

    void serviceTimesOutAfterTenSeconds()
    {
        ferrolyn::test::LoopbackHttpServer server(
            [](const ferrolyn::test::RecordedRequest&) { return ferrolyn::test::TestReply::silent(); });
        AppNetworkState state;
        FakeClock clock;
        AppStatusService service(ferrolyn::test::apiClientOn(server, state), clock);
        auto fetch = ferrolyn::test::startTask(service.fetch());
        // The request travels in real time while the fake clock stands still, so the test waits
        // until the server has it before moving the time.
        QTRY_COMPARE(server.requests().size(), 1);
        clock.advance(10 * kSecond - 1);
        // Runs what the advance may have queued, so a timeout that came 1 ms early would be
        // noticed.
        QCoreApplication::processEvents();
        QVERIFY(!fetch->done);
        clock.advance(1);
        QTRY_VERIFY(fetch->done);
        QVERIFY(fetch->error);
        // startTask() stores the exception, so it is thrown again here to look at its type. The
        // timeout arrives bare, not wrapped in an HttpFailure as the server errors are.
        try {
            std::rethrow_exception(fetch->error);
        } catch (const TimeoutApiException& timeout) {
            QCOMPARE(timeout.message(), QStringLiteral("app-status timed out"));
        } catch (...) {
            QFAIL("expected TimeoutApiException");
        }
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestAppStatus)
#include "tst_app_status.moc"
