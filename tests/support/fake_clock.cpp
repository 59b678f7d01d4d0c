/*
 * Keeps time as a millisecond counter, m_elapsedMs, that moves only in advance(). Wall time is the
 * start plus that counter plus an offset, so setNow() can shift the date without touching timers.
 * callLater() and callEvery() both go through add(), which files the timer under its due time.
 */
#include "support/fake_clock.h"

#include <QCoreApplication>

namespace ferrolyn::test {

FakeClock::FakeClock(QDateTime start) : m_start(std::move(start)) {}

QDateTime FakeClock::now() const
{
    return m_start.addMSecs(m_elapsedMs + m_wallOffsetMs);
}

void FakeClock::setNow(const QDateTime& now)
{
    // With 60000 ms elapsed and a new time one hour after the start, the offset becomes 3600000 -
    // 60000 = 3540000, and now() adds the 60000 back.
    m_wallOffsetMs = m_start.msecsTo(now) - m_elapsedMs;
}

TimerHandle FakeClock::callLater(std::int64_t delayMs, std::function<void()> fn)
{
    return add(delayMs, std::move(fn), false);
}

TimerHandle FakeClock::callEvery(std::int64_t intervalMs, std::function<void()> fn)
{
    return add(intervalMs, std::move(fn), true);
}

TimerHandle FakeClock::add(std::int64_t delayMs, std::function<void()> fn, bool periodic)
{
    auto timer = std::make_shared<Timer>();
    timer->fn = std::move(fn);
    // A periodic timer repeats after 1 ms at the least: with 0 it would fall due again at the same
    // moment and advance() would never finish.
    timer->intervalMs = std::max<std::int64_t>(periodic ? 1 : 0, delayMs);
    timer->periodic = periodic;
    const auto key = std::make_pair(m_elapsedMs + std::max<std::int64_t>(0, delayMs), m_sequence++);
    m_timers.emplace(key, timer);
    std::weak_ptr<Timer> weak = timer;
    return TimerHandle([weak] {
        if (auto t = weak.lock())
            t->active = false;
    },
                       [weak] {
                           auto t = weak.lock();
                           return t && t->active;
                       });
}

void FakeClock::advance(std::int64_t ms)
{
    const std::int64_t target = m_elapsedMs + std::max<std::int64_t>(0, ms);
    for (;;) {
        // Let queued work (resumed coroutines, queued connections) settle first.
        QCoreApplication::processEvents();
        auto it = m_timers.begin();
        while (it != m_timers.end() && !it->second->active)
            it = m_timers.erase(it);
        if (it == m_timers.end() || it->first.first > target)
            break;
        const std::int64_t due = it->first.first;
        auto timer = it->second;
        m_timers.erase(it);
        m_elapsedMs = std::max(m_elapsedMs, due);
        if (timer->periodic) {
            // Queued again before fn runs, so the callback can cancel its own timer. With a 100 ms
            // interval, advance(250) from 0 fires at 100 and 200 and leaves the next at 300.
            m_timers.emplace(std::make_pair(m_elapsedMs + timer->intervalMs, m_sequence++), timer);
        } else {
            timer->active = false;
        }
        auto fn = timer->fn;
        fn();
    }
    m_elapsedMs = target;
    QCoreApplication::processEvents();
}

int FakeClock::pendingTimers() const
{
    int n = 0;
    for (const auto& [key, timer] : m_timers)
        n += timer->active ? 1 : 0;
    return n;
}

std::int64_t FakeClock::nextDueInMs() const
{
    for (const auto& [key, timer] : m_timers) {
        if (timer->active)
            return key.first - m_elapsedMs;
    }
    return -1;
}

} // namespace ferrolyn::test
