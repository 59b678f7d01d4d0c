/*
 * Checks how runWithPool() limits, retries and stops its tasks, together with the waits given by
 * rateLimitBackoffMs(). The tasks are coroutines that sleep or fail on cue. Where waiting matters,
 * the pool and the tasks share one FakeClock, so time passes through advance() and start times can
 * be compared exactly.
 */
#include "core/loading/work_queue.h"
#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"

#include "support/async_test.h"
#include "support/fake_clock.h"

#include <QTest>

#include <set>

using namespace ferrolyn;

namespace {

HttpFailure statusFailure(int status)
{
    HttpResponse response;
    response.statusCode = status;
    return HttpFailure(HttpRequest{}, HttpFailureKind::BadResponse, QStringLiteral("status %1").arg(status), response);
}

// The failure has neither a response nor a telling kind. The attached RateLimitException is the
// one sign that it should be retried.
HttpFailure mappedRateLimit()
{
    HttpFailure failure(HttpRequest{}, HttpFailureKind::Unknown, QStringLiteral("mapped"));
    failure.error = std::make_shared<RateLimitException>();
    return failure;
}

} // namespace

class TestWorkQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void neverMoreThanTenRunAndEveryTaskReportsProgress()
    {
        test::FakeClock clock;
        int running = 0;
        int peak = 0;
        QList<QPair<int, int>> progress;
        std::vector<PoolTask> tasks;
        for (int i = 0; i < 25; ++i) {
            tasks.push_back([&clock, &running, &peak, i]() -> QCoro::Task<void> {
                ++running;
                peak = std::max(peak, running);
                // The sleeps last 10, 11 or 12 ms by turns, so the tasks do not all finish
                // together.
                co_await clock.sleep(10 + i % 3);
                --running;
            });
        }
        auto run = test::startTask(runWithPool([&](int done, int total) { progress.append({done, total}); },
                                               std::move(tasks), PoolOptions{10, &clock}));
        // Ten tasks have started before the clock moves at all, and the other fifteen wait for a
        // free place.
        QCOMPARE(running, 10);
        // One step of 20 ms outlasts the longest sleep of 12 ms. The limit of ten steps keeps a
        // stuck pool from looping forever, and the check below then fails.
        for (int step = 0; step < 10 && !run->done; ++step)
            clock.advance(20);
        QVERIFY(run->done);
        QVERIFY(!run->error);
        QCOMPARE(peak, 10);
        QCOMPARE(progress.size(), 25);
        // The first number counts finished tasks and is not a task's index, so it rises from 1 to
        // 25 in whatever order they end.
        for (int i = 0; i < 25; ++i)
            QCOMPARE(progress[i], qMakePair(i + 1, 25));
    }

    void anEmptyListCompletesAtOnce()
    {
        int calls = 0;
        auto run = test::startTask(runWithPool([&](int, int) { ++calls; }, {}));
        QVERIFY(run->done);
        QVERIFY(!run->error);
        QCOMPARE(calls, 0);
    }

    void backoffLadder()
    {
        // The wait doubles from 400 ms. The fifth would be 6400 and is capped at 5000.
        QCOMPARE((QList<int>{rateLimitBackoffMs(1), rateLimitBackoffMs(2), rateLimitBackoffMs(3), rateLimitBackoffMs(4),
                             rateLimitBackoffMs(5)}),
                 (QList<int>{400, 800, 1600, 3200, 5000}));
    }

    void retries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QList<qint64>>("attemptTimes");
        QTest::addColumn<bool>("succeeds");
        // The times are running sums of the waits: 400, then 800 more gives 1200, 1600 gives 2800,
        // 3200 gives 6000 and 5000 gives 11000. The sixth failure is not followed by another wait.
        QTest::newRow("429 six times: five waits, then the pool fails")
            << "429" << 6 << QList<qint64>{0, 400, 1200, 2800, 6000, 11000} << false;
        QTest::newRow("429 twice, then success") << "429" << 2 << QList<qint64>{0, 400, 1200} << true;
        QTest::newRow("a mapped rate-limit failure is retried too") << "mapped" << 1 << QList<qint64>{0, 400} << true;
        QTest::newRow("500 fails at once") << "500" << 1 << QList<qint64>{0} << false;
        QTest::newRow("another error fails at once") << "other" << 1 << QList<qint64>{0} << false;
    }

    void retries()
    {
        QFETCH(QString, kind);
        QFETCH(int, failures);
        QFETCH(QList<qint64>, attemptTimes);
        QFETCH(bool, succeeds);
        test::FakeClock clock;
        QList<qint64> attempts;
        std::vector<PoolTask> tasks{[&]() -> QCoro::Task<void> {
            attempts << clock.monotonicMs();
            // The current attempt is already in the list. With failures at 2, attempts 1 and 2
            // throw and the third succeeds.
            if (attempts.size() <= failures) {
                if (kind == QLatin1String("429"))
                    throw statusFailure(429);
                if (kind == QLatin1String("500"))
                    throw statusFailure(500);
                if (kind == QLatin1String("mapped"))
                    throw mappedRateLimit();
                throw std::runtime_error("disk full");
            }
            co_return;
        }};
        auto run = test::startTask(runWithPool({}, std::move(tasks), PoolOptions{10, &clock}));
        // One step covers the longest ladder of 11000 ms. The sleeps inside it still have to wake
        // at their own due times, or the recorded times would be wrong. The empty progress
        // callback has to be accepted too.
        clock.advance(20000);
        QVERIFY(run->done);
        QCOMPARE(attempts, attemptTimes);
        QCOMPARE(run->error == nullptr, succeeds);
    }

    void aFailureStopsTasksNotYetStarted()
    {
        test::FakeClock clock;
        std::set<int> started;
        int progress = 0;
        std::vector<PoolTask> tasks;
        for (int i = 0; i < 25; ++i) {
            tasks.push_back([&clock, &started, i]() -> QCoro::Task<void> {
                started.insert(i);
                // The task with index 2 fails after 5 ms, while the nine others of the first ten
                // sleep until 10 ms.
                co_await clock.sleep(i == 2 ? 5 : 10);
                if (i == 2)
                    throw std::runtime_error("task 3 failed");
            });
        }
        auto run = test::startTask(runWithPool([&](int, int) { ++progress; }, std::move(tasks), PoolOptions{10, &clock}));
        clock.advance(5);
        QVERIFY(!run->done); // the running tasks finish first
        clock.advance(100);
        QVERIFY(run->done);
        // Ten started and the highest index is 9, so no waiting task took the place of a failed or
        // finished one. Progress is 9 because the failed task does not report.
        QCOMPARE(started.size(), std::size_t(10));
        QCOMPARE(*started.rbegin(), 9);
        QCOMPARE(progress, 9);
        try {
            std::rethrow_exception(run->error);
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("task 3 failed"));
        }
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestWorkQueue)
#include "tst_work_queue.moc"
