// The automatic retries of the terms load on a fake clock: a failed load runs
// again 200 ms later, each wait twice the last and never over 6.4 s, ten
// times; meanwhile the state stays loading and every run shows and hides the
// global loader. A program error fails at once; a later success loads.

#include "core/loading/global_loader.h"
#include "core/providers/core_providers.h"
#include "features/onboarding/tnc_service.h"

#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QTest>

#include <stdexcept>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

struct LadderRig {
    FakeClock clock;
    ProviderContainer container{{
        schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&clock, [](Scheduler*) {})),
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
    }};
    QList<qint64> callTimes; // fake milliseconds since the start
    qint64 elapsed = 0;
    // Attempt number (from 1) at which the load succeeds; 0 for never.
    int succeedAt = 0;
    bool programError = false;
    // Fake milliseconds each load takes before it answers.
    qint64 loadMs = 0;
    int loaderShows = 0;
    ListenerHandle loaderWatch;
    std::unique_ptr<TncContentLoader> loader;

    LadderRig()
    {
        loaderWatch = container.read(globalLoaderProvider).listen([this](int previous, int next) {
            if (next > previous)
                ++loaderShows;
        });
        loader = std::make_unique<TncContentLoader>(container, [this]() -> QCoro::Task<TncContent> {
            callTimes << elapsed;
            if (loadMs > 0)
                co_await clock.sleep(loadMs);
            if (programError)
                throw TncProgramError(QStringLiteral("No terms & conditions found for \"BUYER\""));
            if (succeedAt != 0 && callTimes.size() == succeedAt)
                co_return TncContent{TncReferenceEntry{}, QStringLiteral("<p>Terms</p>")};
            throw std::runtime_error("connection refused");
        });
    }
    void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    void advance(qint64 ms)
    {
        elapsed += ms;
        clock.advance(ms);
        settle();
    }
    // Runs due timers until the load has settled or `limit` fake milliseconds have passed.
    void runUntilSettled(qint64 limit = 120000)
    {
        clock.runDue();
        settle();
        for (qint64 spent = 0; loader->state().status == TncLoadStatus::loading && spent < limit; spent += 100)
            advance(100);
    }
};

} // namespace

class TestTermsRetryLadder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void waitsDoubleUpToTheCapAndStopAfterTenRetries()
    {
        LadderRig rig;
        rig.loader->start();
        rig.runUntilSettled();
        QCOMPARE(rig.loader->state().status, TncLoadStatus::failed);
        QCOMPARE(rig.callTimes.size(), 11);
        QList<qint64> waits;
        for (int i = 1; i < rig.callTimes.size(); ++i)
            waits << rig.callTimes[i] - rig.callTimes[i - 1];
        // Measured on a 100 ms grid: each wait rounded up to the next step.
        const QList<qint64> expected{200, 400, 800, 1600, 3200, 6400, 6400, 6400, 6400, 6400};
        QCOMPARE(waits, expected);
        QCOMPARE(rig.loaderShows, 11);
        QCOMPARE(rig.container.read(globalLoaderProvider).state(), 0);
        QVERIFY(rig.loader->state().error.contains(QStringLiteral("connection refused")));
    }

    void stateStaysLoadingWhileRetriesRun()
    {
        LadderRig rig;
        rig.loader->start();
        rig.clock.runDue();
        rig.settle();
        QCOMPARE(rig.callTimes.size(), 1);
        QCOMPARE(rig.loader->state().status, TncLoadStatus::loading);
        rig.advance(199);
        QCOMPARE(rig.callTimes.size(), 1);
        rig.advance(1);
        QCOMPARE(rig.callTimes.size(), 2);
        QCOMPARE(rig.loader->state().status, TncLoadStatus::loading);
    }

    // The terms screen closed (window closed, logout) while its load runs: the
    // load's end hides the global loader and touches nothing else.
    void aLoadEndingAfterTheLoaderIsGoneOnlyHidesTheSpinner()
    {
        LadderRig rig;
        rig.loadMs = 500;
        rig.succeedAt = 1;
        rig.loader->start();
        rig.clock.runDue();
        rig.settle();
        QCOMPARE(rig.callTimes.size(), 1);
        QCOMPARE(rig.container.read(globalLoaderProvider).state(), 1);
        rig.loader.reset();
        rig.advance(1000);
        QCOMPARE(rig.container.read(globalLoaderProvider).state(), 0);
        rig.advance(60000);
        QCOMPARE(rig.callTimes.size(), 1);
    }

    void outcome_data()
    {
        QTest::addColumn<int>("succeedAt");
        QTest::addColumn<bool>("programError");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("status");
        QTest::newRow("loads at the third try") << 3 << false << 3 << int(TncLoadStatus::loaded);
        QTest::newRow("loads at the last retry") << 11 << false << 11 << int(TncLoadStatus::loaded);
        QTest::newRow("a program error is not retried") << 0 << true << 1 << int(TncLoadStatus::failed);
    }
    void outcome()
    {
        QFETCH(int, succeedAt);
        QFETCH(bool, programError);
        QFETCH(int, calls);
        QFETCH(int, status);
        LadderRig rig;
        rig.succeedAt = succeedAt;
        rig.programError = programError;
        rig.loader->start();
        rig.runUntilSettled();
        QCOMPARE(int(rig.loader->state().status), status);
        QCOMPARE(rig.callTimes.size(), calls);
        QCOMPARE(rig.loader->state().content.has_value(), status == int(TncLoadStatus::loaded));
        // Nothing more runs afterwards.
        rig.advance(60000);
        QCOMPARE(rig.callTimes.size(), calls);
    }

    // A reload the user asks for keeps the failure on screen until it ends.
    void retryKeepsTheFailureUntilTheReloadEnds()
    {
        LadderRig rig;
        rig.programError = true;
        rig.loader->start();
        rig.runUntilSettled();
        QCOMPARE(rig.loader->state().status, TncLoadStatus::failed);
        rig.programError = false;
        rig.succeedAt = 3;
        rig.loader->retry();
        rig.clock.runDue();
        rig.settle();
        QCOMPARE(rig.callTimes.size(), 2);
        QCOMPARE(rig.loader->state().status, TncLoadStatus::failed);
        rig.advance(200);
        QCOMPARE(rig.loader->state().status, TncLoadStatus::loaded);
    }
};

FERROLYN_TEST_MAIN(TestTermsRetryLadder)
#include "tst_terms_retry_ladder.moc"
