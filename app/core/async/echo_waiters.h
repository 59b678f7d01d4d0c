#pragma once

// Saves that wait for their echo: each waiter completes with true when the
// echo arrives (releaseAll) or with false when its time is up. The list is
// shared with the waiters, so one may finish after its owner has gone.

#include "core/async/async.h"
#include "core/utils/clock.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <vector>

namespace ferrolyn {

class EchoWaiters {
public:
    // True at the next releaseAll(), false after `timeoutMs` on `scheduler`.
    QCoro::Task<bool> wait(Scheduler& scheduler, std::int64_t timeoutMs);
    // Completes every waiter with true.
    void releaseAll();
    int pending() const { return static_cast<int>(m_waiters->size()); }

private:
    using List = std::vector<std::shared_ptr<Completer<bool>>>;
    std::shared_ptr<List> m_waiters = std::make_shared<List>();
};

} // namespace ferrolyn
