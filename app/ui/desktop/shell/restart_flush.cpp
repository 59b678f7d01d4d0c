/*
 * Keeps the list of flushers and runs them in rounds before a restart. A round starts each
 * registered flusher as a detached task and counts them down in a shared FlushRound, whose
 * completer wakes flushAll either on the last finish or on the timer. restartAfterFlush puts the
 * restart callback behind such a round.
 */
#include "ui/desktop/shell/restart_flush.h"

#include "core/async/async.h"
#include "core/logging/logging.h"

#include <optional>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcRestartFlush, "ferrolyn.shell.restart")

ListenerHandle RestartFlushRegistry::registerFlusher(QString name, Flusher flusher)
{
    // Each registration gets its own shared entry, so two flushers with the same name stay
    // separate and the handle erases exactly its own by pointer.
    auto entry = std::make_shared<Entry>(Entry{std::move(name), std::move(flusher)});
    m_entries->push_back(entry);
    // A weak reference lets a handle outlive the registry: its cleanup then finds no list and does
    // nothing.
    std::weak_ptr<std::vector<std::shared_ptr<Entry>>> weak = m_entries;
    return ListenerHandle([weak, entry] {
        if (auto list = weak.lock())
            std::erase(*list, entry);
    });
}

namespace {

struct FlushRound {
    int pending = 0;
    Completer<bool> done;
    TimerHandle timeout;
};

// Parameters are taken by value so the coroutine frame owns them, even if the entry is
// unregistered while the flusher is suspended.
QCoro::Task<void> runOne(std::shared_ptr<FlushRound> round, QString name, RestartFlushRegistry::Flusher flusher)
{
    // An exception leaving here would skip the countdown below, and the round would then end only
    // by timeout.
    try {
        co_await flusher();
    } catch (...) {
        qCWarning(lcRestartFlush).noquote()
            << "[restart] flush of" << name << "failed:" << describeException(std::current_exception());
    }
    if (--round->pending == 0) {
        round->timeout.cancel();
        round->done.complete(true);
    }
}

} // namespace

QCoro::Task<bool> RestartFlushRegistry::flushAll(Scheduler& scheduler, std::int64_t timeoutMs)
{
    const auto entries = *m_entries; // flushers may unregister while they run
    if (entries.empty())
        co_return true;
    auto round = std::make_shared<FlushRound>();
    // Set in full before any flusher starts: counting up inside the loop would let a first flusher
    // that finishes at once reach zero and end the round early.
    round->pending = int(entries.size());
    // The round owns the timer handle, so a strong capture in the timer's callback could keep the
    // round alive through itself.
    std::weak_ptr<FlushRound> weak = round;
    round->timeout = scheduler.callLater(timeoutMs, [weak] {
        if (auto r = weak.lock()) {
            qCWarning(lcRestartFlush).noquote() << "[restart] flush still running after the time limit;" << r->pending
                                                << "flusher(s) left";
            r->done.complete(false);
        }
    });
    for (const auto& entry : entries)
        launchDetached(QStringLiteral("restart flush"), runOne(round, entry->name, entry->flusher));
    const bool inTime = co_await round->done;
    co_return inTime;
}

const Provider<RestartFlushRegistry> restartFlushRegistryProvider(
    "restartFlushRegistry", [](Ref&) { return std::make_shared<RestartFlushRegistry>(); });

QCoro::Task<void> restartAfterFlush(RestartFlushRegistry& registry, Scheduler& scheduler, std::function<void()> restart,
                                    std::int64_t timeoutMs)
{
    co_await registry.flushAll(scheduler, timeoutMs);
    if (restart)
        restart();
}

} // namespace ferrolyn
