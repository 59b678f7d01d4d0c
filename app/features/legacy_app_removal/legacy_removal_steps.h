#pragma once

// The removal steps for one install folder of the older app.

#include "core/utils/clock.h"
#include "features/legacy_app_removal/legacy_removal_os.h"

#include <QCoroTask>
#include <QString>

namespace ferrolyn {

struct LegacyRemovalOptions {
    // The signer "Update.exe" must carry before it is run; empty: never run it.
    QString updaterSigner;
    // Its certificate or public key hashes (parseSignerPins); empty: the name alone.
    QStringList updaterSignerPins;
    std::int64_t settleMs = 2000;
    int uninstallTimeoutMs = 120000;
};

// Ends the older app's processes inside the folder (never this process),
// runs its signed "Update.exe --uninstall -s", removes shortcuts that point
// into the folder and an empty "GitHub, Inc" Start menu folder. Never throws.
QCoro::Task<void> removeLegacyInstall(QString installDir, LegacyRemovalOs& os, Scheduler& scheduler,
                                      LegacyRemovalOptions options);

} // namespace ferrolyn
