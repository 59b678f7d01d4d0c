/*
 * Runs a list of tasks through worker coroutines that share one PoolRun and take the next index
 * from it until the list ends or a task fails. Each task passes through the rate-limit retry
 * first, so the pool sees a failure only once retrying is over. The last worker to leave settles
 * the Completer that runWithPool awaits. The shared counters have no lock, so the workers must
 * resume on one thread.
 */
#include "core/loading/work_queue.h"

#include "core/async/async.h"
#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"

#include <algorithm>
#include <memory>

namespace ferrolyn {

namespace {

constexpr int kMaxRetries = 5;

struct PoolRun {
    std::vector<PoolTask> tasks;
    std::function<void(int, int)> onProgress;
    Scheduler* scheduler = nullptr;
    std::size_t next = 0;
    int done = 0;
    int activeWorkers = 0;
    std::exception_ptr failure;
    Completer<void> finished;
};

QCoro::Task<void> worker(std::shared_ptr<PoolRun> run)
{
    const int total = static_cast<int>(run->tasks.size());
    while (!run->failure && run->next < run->tasks.size()) {
        const std::size_t index = run->next++;
        try {
            co_await runWithRateLimitRetry(run->tasks[index], *run->scheduler);
            ++run->done;
            // Called inside the try, so a throw from the callback fails the run just as a failing
            // task does.
            if (run->onProgress)
                run->onProgress(run->done, total);
        } catch (...) {
            if (!run->failure)
                run->failure = std::current_exception();
            break;
        }
    }
    if (--run->activeWorkers == 0) {
        if (run->failure)
            run->finished.completeError(run->failure);
        else
            run->finished.complete();
    }
}

} // namespace

bool isRateLimitFailure(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const HttpFailure& http) {
        return (http.response && http.response->statusCode == 429) || http.errorAs<RateLimitException>() != nullptr;
    } catch (...) {
    }
    return false;
}

int rateLimitBackoffMs(int retry)
{
    // Retry 5 gives 400 << 4 = 6400, capped to 5000; the clamp keeps the shift from going negative
    // or overflowing.
    const int shift = std::clamp(retry - 1, 0, 10);
    return std::min(400 << shift, 5000);
}

QCoro::Task<void> runWithRateLimitRetry(const PoolTask& task, Scheduler& scheduler)
{
    for (int retry = 1;; ++retry) {
        std::exception_ptr failure;
        try {
            co_await task();
            co_return;
        } catch (...) {
            // co_await is not allowed inside a handler, so the failure is carried out of it before
            // the wait.
            failure = std::current_exception();
        }
        if (retry > kMaxRetries || !isRateLimitFailure(failure))
            std::rethrow_exception(failure);
        co_await scheduler.sleep(rateLimitBackoffMs(retry));
    }
}

QCoro::Task<void> runWithPool(std::function<void(int, int)> onProgress, std::vector<PoolTask> tasks, PoolOptions options)
{
    // Without workers nothing would settle the Completer and the wait below would never end.
    if (tasks.empty())
        co_return;
    auto run = std::make_shared<PoolRun>();
    run->tasks = std::move(tasks);
    run->onProgress = std::move(onProgress);
    run->scheduler = options.scheduler ? options.scheduler : &Scheduler::system();
    const int workers = std::min<int>(static_cast<int>(run->tasks.size()), std::max(1, options.concurrency));
    // Set before the first launch: a worker that ends at once would otherwise bring the count to
    // zero while others are still to start.
    run->activeWorkers = workers;
    // Keep a handle: the run must outlive the workers and this wait.
    const Completer<void> finished = run->finished;
    for (int i = 0; i < workers; ++i)
        launchDetached(QStringLiteral("work-queue-worker"), worker(run));
    co_await finished;
}

} // namespace ferrolyn
