/*
 * Checks the timers and sleeps of FakeClock, where time passes inside advance(), and then the
 * system scheduler against real time. A timer lives as long as its handle, so the tests keep
 * handles in variables even when they do not use them again.
 */
#include "core/utils/clock.h"

#include "support/async_test.h"
#include "support/fake_clock.h"

#include <QElapsedTimer>
#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fakeClockRunsTimersInDueOrder()
    {
        FakeClock clock;
        QStringList fired;
        auto late = clock.callLater(30, [&] { fired << QStringLiteral("30"); });
        auto early = clock.callLater(10, [&] { fired << QStringLiteral("10"); });
        auto sameAsEarly = clock.callLater(10, [&] { fired << QStringLiteral("10b"); });
        clock.advance(9);
        QVERIFY(fired.isEmpty());
        // 9 + 25 = 34 passes all three due times in one step; timers due together run in the order
        // they were scheduled.
        clock.advance(25);
        QCOMPARE(fired, (QStringList{QStringLiteral("10"), QStringLiteral("10b"), QStringLiteral("30")}));
        QCOMPARE(clock.monotonicMs(), 34);
    }

    void cancelledAndDestroyedHandlesNeverFire()
    {
        FakeClock clock;
        int fired = 0;
        auto kept = clock.callLater(5, [&] { ++fired; });
        {
            // The handle dies with this block and takes its timer along. Adding 100 instead of 1
            // would show which of the two fired.
            auto dropped = clock.callLater(5, [&] { fired += 100; });
        }
        kept.cancel();
        QVERIFY(!kept.isActive());
        clock.advance(10);
        QCOMPARE(fired, 0);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void periodicTimerAndTimersScheduledWhileAdvancing()
    {
        FakeClock clock;
        QList<std::int64_t> ticks;
        // Declared outside the callback, since a handle local to it would cancel the timer on
        // return.
        TimerHandle chained;
        auto every = clock.callEvery(10, [&] {
            ticks << clock.monotonicMs();
            if (ticks.size() == 1)
                chained = clock.callLater(5, [&] { ticks << -clock.monotonicMs(); });
        });
        clock.advance(35);
        // The timer set at 10 is due at 15 and runs before the tick at 20, within the same
        // advance(). During a callback the clock shows the due time, not 35; the minus sign marks
        // the chained timer.
        QCOMPARE(ticks, (QList<std::int64_t>{10, -15, 20, 30}));
        every.cancel();
        clock.advance(100);
        QCOMPARE(ticks.size(), 4);
    }

    void sleepCompletesOnlyWhenTimeAdvances()
    {
        FakeClock clock;
        auto state = test::startTask(clock.sleep(1000));
        clock.advance(999);
        QVERIFY(!state->done);
        clock.advance(1);
        QVERIFY(state->done);
        QCOMPARE(clock.now(), QDateTime(QDate(2024, 1, 15), QTime(12, 0, 1), Qt::UTC));
    }

    void systemSchedulerFiresForReal()
    {
        QElapsedTimer t;
        t.start();
        test::runTask(Scheduler::system().sleep(20));
        // Leaves one millisecond for rounding, as elapsed() counts whole milliseconds.
        QVERIFY(t.elapsed() >= 19);
        bool fired = false;
        auto h = Scheduler::system().callLater(0, [&] { fired = true; });
        QTRY_VERIFY(fired);
        QVERIFY(!h.isActive());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
