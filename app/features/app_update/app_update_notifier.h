#pragma once

// The update cycle: one round at start, then every 15 minutes counted from
// start to start, paused while the app is hidden. Each round runs the
// installer road and the code-push road, each at most once at a time.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/realtime/app_lifecycle.h"
#include "core/utils/clock.h"
#include "features/app_update/models/app_update_state.h"
#include "features/app_update/services/app_update_service.h"
#include "features/app_update/services/patch_notes_service.h"
#include "features/app_update/services/windows_update_service.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>

namespace ferrolyn {

class AppUpdateNotifier : public Notifier<AppUpdateState> {
public:
    static constexpr std::int64_t kCycleMs = 15 * 60 * 1000;
    static constexpr std::int64_t kWatchdogMs = 8000;

    using NotesFetch = std::function<QCoro::Task<std::optional<QString>>(int patch)>;

    struct Deps {
        Clock* clock = nullptr;
        Scheduler* scheduler = nullptr;
        AppLifecycle* lifecycle = nullptr;  // null: no pause on hide
        AppUpdateService* codePush = nullptr; // null: no code-push road
        WindowsUpdateService* installer = nullptr; // null: no installer road
        NotesFetch fetchNotes;
        // False (no update feed configured): the cycle never runs.
        bool enabled = true;
    };

    explicit AppUpdateNotifier(Deps deps);
    ~AppUpdateNotifier() override;

    // Starts the cycle; later calls do nothing.
    void ensureStarted();
    void onAppHidden();
    void onAppResumed();

    // "KEEP CURRENT" on the patch prompt.
    const AppUpdateState& dismiss();
    // "KEEP CURRENT" on the installer prompt; the download stays held.
    const AppUpdateState& dismissWindowsUpdate();
    // Starts the held installer and runs `quit`; a failed start is kept in
    // `installError` for the prompt and the app keeps running.
    QCoro::Task<void> installWindowsUpdate(std::function<void()> quit);
    QCoro::Task<void> restartOrQuit(std::function<void()> quit);

    bool started() const { return m_started; }
    bool paused() const { return m_paused; }
    int rounds() const { return m_rounds; }
    const std::optional<QString>& heldInstaller() const { return m_installerPath; }

private:
    void update(const std::function<void(AppUpdateState&)>& change);
    void scheduleNext();
    void runCycle();
    QCoro::Task<void> runPatchCheck();
    QCoro::Task<void> runInstallerCheck();
    void stage(std::optional<int> patch);
    QCoro::Task<void> loadNotes(int patch);

    Deps m_deps;
    bool m_started = false;
    bool m_paused = false;
    bool m_patchInFlight = false;
    bool m_installerInFlight = false;
    bool m_installing = false;
    bool m_restarting = false;
    bool m_installerUnavailableLogged = false;
    bool m_staged = false;
    std::optional<int> m_stagedPatch;
    std::optional<QString> m_installerPath;
    std::optional<qint64> m_installerBuild;
    std::optional<std::int64_t> m_lastCycleMs;
    int m_rounds = 0;
    TimerHandle m_cycleTimer;
    TimerHandle m_watchdog;
    ListenerHandle m_lifecycleWatch;
    Lifetime m_lifetime;
};

// The cycle's holder, kept for the whole run. The desktop chrome calls
// `startUpdateCycle` once at start-up.
extern const Provider<AppUpdateNotifier> appUpdateProvider;
extern const Provider<AppUpdateService> appUpdateServiceProvider;
extern const Provider<WindowsUpdateService> windowsUpdateServiceProvider;
extern const Provider<PatchNotesService> patchNotesServiceProvider;

// Reads appUpdateProvider and starts its cycle (once).
AppUpdateNotifier& startUpdateCycle(ProviderContainer& container);

// "{base}/<client>/update-windows.json"; empty when the base is empty.
QString installerFeedUrl(const QString& feedBase, const QString& clientId);

} // namespace ferrolyn
