/*
 * Drives RestartFlushRegistry and restartAfterFlush on a fake clock, where time moves only through
 * clock.advance. Flushers are coroutines registered under a name, and each stays registered while
 * its handle is held. flushAll yields true when the flushers ended within the limit and false when
 * the limit cut the wait short, while restartAfterFlush calls its callback once the waiting is
 * over.
 */
#include "ui/desktop/shell/restart_flush.h"

#include "support/async_test.h"
#include "support/fake_clock.h"

#include <QTest>

#include <stdexcept>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;

namespace {
// A flusher that finishes after `ms` of fake time, recording its end.
RestartFlushRegistry::Flusher after(FakeClock& clock, std::int64_t ms, QStringList& log, QString name)
{
    // The coroutine reads its captures from the lambda object, so that object must stay alive
    // until the coroutine has finished, as must the clock and the log.
    return [&clock, ms, &log, name]() -> QCoro::Task<void> {
        co_await clock.sleep(ms);
        log << name;
    };
}
} // namespace

class TestRestartFlush : public QObject {
    Q_OBJECT
private slots:
    void restartWaitsForEveryFlusher()
    {
        FakeClock clock;
        RestartFlushRegistry registry;
        QStringList log;
        // The handles are never read, but dropping them would unregister the flushers before the
        // restart.
        auto a = registry.registerFlusher("quote", after(clock, 100, log, "quote"));
        auto b = registry.registerFlusher("po", after(clock, 400, log, "po"));
        bool restarted = false;
        auto task = restartAfterFlush(registry, clock, [&] { log << "restart"; restarted = true; }, 3000);
        clock.advance(100);
        QVERIFY(!restarted);
        // This makes 400 ms in total, when the slower flusher ends. The two waits overlap: one
        // after the other they would need 500 ms and the restart would not have happened yet.
        clock.advance(300);
        QVERIFY(restarted);
        QCOMPARE(log, (QStringList{"quote", "po", "restart"}));
        QCOMPARE(clock.pendingTimers(), 0); // the time limit was cancelled
    }

    void aHangingFlusherIsCutOffAtTheLimit()
    {
        FakeClock clock;
        RestartFlushRegistry registry;
        QStringList log;
        auto a = registry.registerFlusher("stuck", after(clock, 60000, log, "stuck"));
        std::optional<bool> inTime;
        // The lambda is kept in a named variable because its coroutine goes on using the captures
        // after the first suspension.
        auto run = [&]() -> QCoro::Task<void> { inTime = co_await registry.flushAll(clock, 3000); };
        auto task = run();
        clock.advance(2999);
        QVERIFY(!inTime);
        clock.advance(1);
        QCOMPARE(inTime, std::optional<bool>(false));
        // The limit ended the wait, not the flusher: it still completes at 60000 ms and logs its
        // name, while inTime was already settled at 3000 ms.
        clock.advance(60000); // the late finish changes nothing
        QCOMPARE(log, QStringList{"stuck"});
    }

    void aFailingFlusherCountsAsFinished()
    {
        FakeClock clock;
        RestartFlushRegistry registry;
        auto a = registry.registerFlusher("broken", []() -> QCoro::Task<void> {
            throw std::runtime_error("disk full");
            // Never reached, but it makes the lambda a coroutine, so the exception is held in the
            // task instead of leaving the call itself.
            co_return;
        });
        std::optional<bool> inTime;
        auto run = [&]() -> QCoro::Task<void> { inTime = co_await registry.flushAll(clock, 3000); };
        auto task = run();
        // The clock was not advanced, so the failure ended the wait at once.
        QCOMPARE(inTime, std::optional<bool>(true));
    }

    void droppedHandlesUnregister()
    {
        FakeClock clock;
        RestartFlushRegistry registry;
        QStringList log;
        {
            auto gone = registry.registerFlusher("closed editor", after(clock, 10, log, "closed editor"));
            QCOMPARE(registry.flusherCount(), 1);
        }
        QCOMPARE(registry.flusherCount(), 0);
        std::optional<bool> inTime;
        auto run = [&]() -> QCoro::Task<void> { inTime = co_await registry.flushAll(clock, 3000); };
        auto task = run();
        QCOMPARE(inTime, std::optional<bool>(true)); // nothing to wait for
        QVERIFY(log.isEmpty());
    }
};

FERROLYN_TEST_MAIN(TestRestartFlush)
#include "tst_restart_flush.moc"
