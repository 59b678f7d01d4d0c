#pragma once

// Runs many upload tasks with a fixed degree of parallelism, backing off when
// the backend rate-limits.

#include "core/utils/clock.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <vector>

namespace ferrolyn {

using PoolTask = std::function<QCoro::Task<void>()>;

struct PoolOptions {
    int concurrency = 10;
    // Runs the back-off waits; the system scheduler when null.
    Scheduler* scheduler = nullptr;
};

// Runs `tasks` (at most `concurrency` at a time, started in list order);
// `onProgress(done, total)` after every success. Completes when all have
// finished, or fails with the first failure once the running tasks end;
// tasks not yet started are then never started.
QCoro::Task<void> runWithPool(std::function<void(int done, int total)> onProgress, std::vector<PoolTask> tasks,
                              PoolOptions options);
inline QCoro::Task<void> runWithPool(std::function<void(int done, int total)> onProgress, std::vector<PoolTask> tasks)
{
    return runWithPool(std::move(onProgress), std::move(tasks), PoolOptions{});
}

// True for an HTTP failure with status 429 or whose error is a RateLimitException.
bool isRateLimitFailure(const std::exception_ptr& failure);

// The wait before retry `n` (1 to 5) of a rate-limited task: 400, 800, 1600, 3200, 5000 ms.
int rateLimitBackoffMs(int retry);

// Runs one task, retrying a rate-limited failure up to five times.
QCoro::Task<void> runWithRateLimitRetry(const PoolTask& task, Scheduler& scheduler);

} // namespace ferrolyn
