#pragma once

// Saves that wait for their echo. A save takes its place (expect) before it
// sends its request, so that an echo arriving before the request's reply
// still counts; it then waits (wait), which completes with true once the
// echo has arrived (releaseAll) or with false when its time is up. The list
// is shared with the waiters, so one may finish after its owner has gone.

#include "core/async/async.h"
#include "core/utils/clock.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <vector>

namespace ferrolyn {

class EchoWaiters {
    using List = std::vector<std::shared_ptr<Completer<bool>>>;

public:
    // A place among the waiters, taken before the request goes out. Dropped
    // without a wait, it leaves the list.
    class Expected {
    public:
        Expected() = default;
        Expected(Expected&&) noexcept = default;
        Expected& operator=(Expected&& other) noexcept;
        ~Expected();

    private:
        friend class EchoWaiters;
        Expected(std::weak_ptr<List> list, std::shared_ptr<Completer<bool>> waiter)
            : m_list(std::move(list)), m_waiter(std::move(waiter))
        {
        }
        void leave();

        std::weak_ptr<List> m_list;
        std::shared_ptr<Completer<bool>> m_waiter;
    };

    Expected expect();
    // True once an echo has come since `expected` was taken (at once when
    // it came before this call), false after `timeoutMs` on `scheduler`.
    QCoro::Task<bool> wait(Expected expected, Scheduler& scheduler, std::int64_t timeoutMs);
    // Completes every waiter with true.
    void releaseAll();
    int pending() const { return static_cast<int>(m_waiters->size()); }

private:
    std::shared_ptr<List> m_waiters = std::make_shared<List>();
};

} // namespace ferrolyn
