#pragma once

// The offer to remove the older per-client app: detection once per process,
// the user's answer, the removal and the memory of declines and failures.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/storage/preferences.h"
#include "core/utils/clock.h"
#include "features/legacy_app_removal/legacy_removal_os.h"
#include "features/legacy_app_removal/legacy_removal_steps.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace ferrolyn {

enum class LegacyAppRemovalPhase { idle, offer, removing, removed, failed, closed };

struct LegacyAppRemovalState {
    LegacyAppRemovalPhase phase = LegacyAppRemovalPhase::idle;
    QStringList installDirs;

    bool operator==(const LegacyAppRemovalState&) const = default;

    LegacyAppRemovalState copyWith(LegacyAppRemovalPhase next) const { return {next, installDirs}; }
    bool isVisible() const
    {
        return phase == LegacyAppRemovalPhase::offer || phase == LegacyAppRemovalPhase::removing ||
               phase == LegacyAppRemovalPhase::removed || phase == LegacyAppRemovalPhase::failed;
    }
};

// Remembers declines ("legacy_app_removal_kept_count") and a failed removal
// ("legacy_app_removal_failed"). Never fails to its caller.
class LegacyAppRemovalMemory {
public:
    static constexpr int kMaxDeclines = 3;
    explicit LegacyAppRemovalMemory(PreferenceStore& store) : m_store(store) {}

    bool shouldAsk();
    void reset();
    void recordFailed();
    void recordKept();

private:
    PreferenceStore& m_store;
};

class LegacyAppRemovalService {
public:
    virtual ~LegacyAppRemovalService() = default;
    // The live install folders, in the order of the names.
    virtual QStringList findInstalls(const QStringList& folderNames) = 0;
    // True when no folder of the list is live after the removal steps.
    virtual QCoro::Task<bool> remove(QStringList installDirs) = 0;
};

class WindowsLegacyAppRemovalService final : public LegacyAppRemovalService {
public:
    // `localAppData` empty: nothing is ever found. `os` null: nothing is removed.
    WindowsLegacyAppRemovalService(QString localAppData, std::shared_ptr<LegacyRemovalOs> os, Scheduler& scheduler,
                                   LegacyRemovalOptions options);
    QStringList findInstalls(const QStringList& folderNames) override;
    QCoro::Task<bool> remove(QStringList installDirs) override;
    const LegacyRemovalOptions& options() const { return m_options; }

private:
    QString m_localAppData;
    std::shared_ptr<LegacyRemovalOs> m_os;
    Scheduler& m_scheduler;
    LegacyRemovalOptions m_options;
};

class LegacyAppRemovalNotifier : public Notifier<LegacyAppRemovalState> {
public:
    // `folderNames` are the install folder names of the running client.
    LegacyAppRemovalNotifier(QStringList folderNames, LegacyAppRemovalService& service,
                             LegacyAppRemovalMemory& memory);

    // Detects live installs and may offer their removal; once per process.
    QCoro::Task<void> ensureStarted();
    QCoro::Task<void> answer(bool remove);
    void close();

    // Tests only: lets the next ensureStarted of this process run again.
    static void resetStartGuardForTests();

private:
    QStringList m_folderNames;
    LegacyAppRemovalService& m_service;
    LegacyAppRemovalMemory& m_memory;
    Lifetime m_lifetime;
};

extern const Provider<LegacyAppRemovalMemory> legacyAppRemovalMemoryProvider;
extern const Provider<LegacyAppRemovalService> legacyAppRemovalServiceProvider;
extern const Provider<LegacyAppRemovalNotifier> legacyAppRemovalProvider;

} // namespace ferrolyn
