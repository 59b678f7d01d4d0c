#pragma once

// What the update cycle knows: where the code-push road stands and what the
// installer road holds. Read by the update prompts and the older-app gate.

#include <QString>

#include <optional>

namespace ferrolyn {

enum class AppUpdatePhase { checking, downloading, readyToRestart, upToDate, unavailable, failed };

struct AppUpdateState {
    AppUpdatePhase phase = AppUpdatePhase::unavailable;
    std::optional<int> currentPatch;
    std::optional<int> nextPatch;
    std::optional<QString> notes;
    bool dismissed = false;
    bool fullUpdateAvailable = false;
    bool fullCheckDone = false;
    bool fullUpdateReady = false;
    std::optional<QString> fullUpdateVersion;
    std::optional<QString> fullUpdateNotes;
    // Why the installer could not be started; shown on the installer prompt.
    std::optional<QString> installError;

    bool operator==(const AppUpdateState&) const = default;

    // The installer prompt is due.
    bool showsInstallerPrompt() const { return fullUpdateReady; }
    // The patch prompt is due (never while an installer is found or held, nor
    // before the installer road has reported).
    bool showsPatchPrompt() const
    {
        return !fullUpdateReady && phase == AppUpdatePhase::readyToRestart && !dismissed && !fullUpdateAvailable &&
               fullCheckDone;
    }
    bool showsUpdatePrompt() const { return showsInstallerPrompt() || showsPatchPrompt(); }
};

} // namespace ferrolyn
