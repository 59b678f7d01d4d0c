#include "core/async/echo_waiters.h"

#include <algorithm>
#include <utility>

namespace ferrolyn {

QCoro::Task<bool> EchoWaiters::wait(Scheduler& scheduler, std::int64_t timeoutMs)
{
    const std::shared_ptr<List> list = m_waiters;
    auto waiter = std::make_shared<Completer<bool>>();
    list->push_back(waiter);
    TimerHandle timeout = scheduler.callLater(timeoutMs, [weak = std::weak_ptr(waiter)] {
        if (auto w = weak.lock())
            w->complete(false);
    });
    const bool echoed = co_await *waiter;
    timeout.cancel();
    std::erase(*list, waiter);
    co_return echoed;
}

void EchoWaiters::releaseAll()
{
    const List waiting = std::exchange(*m_waiters, {});
    for (const auto& waiter : waiting)
        waiter->complete(true);
}

} // namespace ferrolyn
