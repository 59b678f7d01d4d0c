/*
 * Keeps a shared list of one-shot results, one for each save that expects an echo. expect() adds
 * an entry, wait() races it against a timer, and releaseAll() completes what is listed.
 */
#include "core/async/echo_waiters.h"

#include <algorithm>
#include <utility>

namespace ferrolyn {

EchoWaiters::Expected& EchoWaiters::Expected::operator=(Expected&& other) noexcept
{
    if (this != &other) {
        // The old place must leave its list first, or nothing would remove it later.
        leave();
        m_list = std::move(other.m_list);
        m_waiter = std::move(other.m_waiter);
    }
    return *this;
}

EchoWaiters::Expected::~Expected()
{
    leave();
}

void EchoWaiters::Expected::leave()
{
    if (!m_waiter)
        return;
    if (const auto list = m_list.lock())
        std::erase(*list, m_waiter);
    m_waiter.reset();
}

EchoWaiters::Expected EchoWaiters::expect()
{
    auto waiter = std::make_shared<Completer<bool>>();
    m_waiters->push_back(waiter);
    return Expected(m_waiters, std::move(waiter));
}

QCoro::Task<bool> EchoWaiters::wait(Expected expected, Scheduler& scheduler, std::int64_t timeoutMs)
{
    const std::shared_ptr<Completer<bool>> waiter = expected.m_waiter;
    // A default-made or moved-from place has nothing to wait for.
    if (!waiter)
        co_return false;
    TimerHandle timeout = scheduler.callLater(timeoutMs, [weak = std::weak_ptr(waiter)] {
        if (auto w = weak.lock())
            w->complete(false);
    });
    const bool echoed = co_await *waiter;
    timeout.cancel();
    co_return echoed;
}

void EchoWaiters::releaseAll()
{
    // Completing resumes the waiter at once, and it may add or remove places, so the list is
    // swapped out first.
    const List waiting = std::exchange(*m_waiters, {});
    for (const auto& waiter : waiting)
        waiter->complete(true);
}

} // namespace ferrolyn
