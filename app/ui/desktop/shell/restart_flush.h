#pragma once

// Open editors register a flusher here; a restart that would discard their
// unsaved state first asks every one of them to save, waiting for all of them
// but never longer than a few seconds (on the injected scheduler).

#include "core/providers/provider.h"
#include "core/utils/clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ferrolyn {

class RestartFlushRegistry {
public:
    using Flusher = std::function<QCoro::Task<void>()>;

    static constexpr std::int64_t kDefaultTimeoutMs = 3000;

    // The flusher stays registered while the handle lives.
    [[nodiscard]] ListenerHandle registerFlusher(QString name, Flusher flusher);
    int flusherCount() const { return int(m_entries->size()); }

    // Starts every registered flusher at once and completes when all have
    // finished (a failure is logged and counts as finished) or `timeoutMs` has
    // passed, whichever comes first. Returns true when all finished in time.
    QCoro::Task<bool> flushAll(Scheduler& scheduler, std::int64_t timeoutMs);

private:
    struct Entry {
        QString name;
        Flusher flusher;
    };
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> m_entries =
        std::make_shared<std::vector<std::shared_ptr<Entry>>>();
};

// The app's registry; lives with the container.
extern const Provider<RestartFlushRegistry> restartFlushRegistryProvider;

// Flushes every open editor, then runs `restart` (also when the flush timed out).
QCoro::Task<void> restartAfterFlush(RestartFlushRegistry& registry, Scheduler& scheduler, std::function<void()> restart,
                                    std::int64_t timeoutMs);

} // namespace ferrolyn
