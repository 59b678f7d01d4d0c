#pragma once

// Injectable time: `Clock` reads the time, `Scheduler` runs callbacks later.
// Tests use FakeClock (tests/support/fake_clock.h), which implements both and
// advances time without sleeping.

#include <QCoroTask>
#include <QDateTime>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace ferrolyn {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time.
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds since an arbitrary start; for measuring durations.
    virtual std::int64_t monotonicMs() const = 0;

    std::int64_t nowMs() const { return now().toMSecsSinceEpoch(); }

    static Clock& system();
};

// Cancels its timer when destroyed (or on `cancel`). Move-only.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::function<void()> cancel, std::function<bool()> active)
        : m_cancel(std::move(cancel)), m_active(std::move(active))
    {
    }
    TimerHandle(TimerHandle&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, {})), m_active(std::exchange(other.m_active, {}))
    {
    }
    TimerHandle& operator=(TimerHandle&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
            m_active = std::exchange(other.m_active, {});
        }
        return *this;
    }
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { cancel(); }

    void cancel()
    {
        if (m_cancel) {
            auto c = std::exchange(m_cancel, {});
            m_active = {};
            c();
        }
    }
    // True while the timer is still due to fire (a periodic one: until cancelled).
    bool isActive() const { return m_active && m_active(); }

private:
    std::function<void()> m_cancel;
    std::function<bool()> m_active;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Runs `fn` once after `delayMs` on the UI thread.
    [[nodiscard]] virtual TimerHandle callLater(std::int64_t delayMs, std::function<void()> fn) = 0;
    // Runs `fn` every `intervalMs` until the handle is cancelled.
    [[nodiscard]] virtual TimerHandle callEvery(std::int64_t intervalMs, std::function<void()> fn) = 0;

    // Completes after `delayMs`.
    QCoro::Task<void> sleep(std::int64_t delayMs);

    static Scheduler& system();
};

} // namespace ferrolyn
