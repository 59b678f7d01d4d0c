#pragma once

// Fake time for tests: implements Clock and Scheduler; `advance` moves time
// forward and runs every timer that falls due, in order, without sleeping.

#include "core/utils/clock.h"

#include <map>
#include <memory>

namespace ferrolyn::test {

class FakeClock final : public Clock, public Scheduler {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC));

    QDateTime now() const override;
    std::int64_t monotonicMs() const override { return m_elapsedMs; }

    TimerHandle callLater(std::int64_t delayMs, std::function<void()> fn) override;
    TimerHandle callEvery(std::int64_t intervalMs, std::function<void()> fn) override;

    // Moves time forward by `ms`, running due timers (and timers they schedule) in order.
    void advance(std::int64_t ms);
    // Runs timers due now (delay 0) without moving time.
    void runDue() { advance(0); }
    // Sets the wall clock without running timers; monotonic time is unchanged.
    void setNow(const QDateTime& now);

    // Timers still waiting to fire.
    int pendingTimers() const;
    // Delay until the next timer fires, or -1 when none waits.
    std::int64_t nextDueInMs() const;

private:
    struct Timer {
        std::function<void()> fn;
        std::int64_t intervalMs = 0;
        bool periodic = false;
        bool active = true;
    };
    TimerHandle add(std::int64_t delayMs, std::function<void()> fn, bool periodic);

    QDateTime m_start;
    std::int64_t m_wallOffsetMs = 0;
    std::int64_t m_elapsedMs = 0;
    std::uint64_t m_sequence = 0;
    // (due time, sequence) -> timer; the sequence keeps equal due times in scheduling order.
    std::map<std::pair<std::int64_t, std::uint64_t>, std::shared_ptr<Timer>> m_timers;
};

} // namespace ferrolyn::test
