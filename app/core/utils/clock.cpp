/*
 * Supplies the process-wide clock and scheduler on top of QElapsedTimer and QTimer. Each scheduled
 * callback lives in a shared record that the cancel function inside its TimerHandle keeps alive,
 * while the timer's own callback holds only a weak reference. sleep builds on callLater and
 * resumes the waiting coroutine from the timer. Callbacks run from the Qt event loop, so one must
 * be running in the thread that schedules them.
 */
#include "core/utils/clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace ferrolyn {

namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { m_elapsed.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Counts from the construction of this clock, so only differences between two readings carry
    // meaning.
    std::int64_t monotonicMs() const override { return m_elapsed.elapsed(); }

private:
    QElapsedTimer m_elapsed;
};

struct SystemTimer {
    std::unique_ptr<QTimer> timer;
    std::function<void()> fn;
    bool periodic = false;
    bool active = true;
};

class SystemScheduler final : public Scheduler {
public:
    TimerHandle callLater(std::int64_t delayMs, std::function<void()> fn) override { return start(delayMs, std::move(fn), false); }
    TimerHandle callEvery(std::int64_t intervalMs, std::function<void()> fn) override
    {
        return start(intervalMs, std::move(fn), true);
    }

private:
    static TimerHandle start(std::int64_t ms, std::function<void()> fn, bool periodic)
    {
        auto record = std::make_shared<SystemTimer>();
        record->timer = std::make_unique<QTimer>();
        record->timer->setSingleShot(!periodic);
        record->timer->setTimerType(Qt::PreciseTimer);
        record->fn = std::move(fn);
        record->periodic = periodic;
        // A strong reference in the connection would form a cycle, record to timer to callback to
        // record, and the record would not be freed.
        std::weak_ptr<SystemTimer> weak = record;
        QObject::connect(record->timer.get(), &QTimer::timeout, [weak] {
            auto r = weak.lock();
            if (!r || !r->active)
                return;
            // Cleared before the callback runs, so a one-shot timer already reports itself
            // inactive inside its own callback.
            if (!r->periodic)
                r->active = false;
            auto fn = r->fn; // the callback may cancel (and free) its own timer
            fn();
        });
        // A negative delay becomes 0 and fires as soon as the event loop gets to it.
        record->timer->start(static_cast<int>(std::max<std::int64_t>(0, ms)));
        return TimerHandle(
            [record]() mutable {
                record->active = false;
                if (record->timer) {
                    record->timer->stop();
                    // Cancelling may happen inside this timer's own timeout signal, where deleting
                    // the QTimer directly would destroy the sender. release() also leaves the
                    // pointer null, so a second cancel does nothing.
                    record->timer.release()->deleteLater();
                }
            },
            [weak] {
                auto r = weak.lock();
                return r && r->active;
            });
    }
};

// Lives in the suspended coroutine's frame, so the stored handle keeps the timer for the length of
// the wait. await_ready is false, so even a delay of 0 goes through the scheduler.
struct SleepAwaiter {
    Scheduler* scheduler;
    std::int64_t delayMs;
    TimerHandle handle;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        handle = scheduler->callLater(delayMs, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

Scheduler& Scheduler::system()
{
    static SystemScheduler scheduler;
    return scheduler;
}

QCoro::Task<void> Scheduler::sleep(std::int64_t delayMs)
{
    co_await SleepAwaiter{this, delayMs, {}};
}

} // namespace ferrolyn
