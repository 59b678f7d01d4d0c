#pragma once

// The per-user registration of the app's URL scheme. On Linux: a desktop
// entry "<scheme>.desktop" in $XDG_DATA_HOME/applications whose MIME types
// include x-scheme-handler/<scheme>, made the default handler with xdg-mime
// when that tool is installed. Best effort: failures are logged, never raised.

#include "core/config/client_config.h"

#include <QString>

namespace ferrolyn {

struct UrlSchemeTarget {
    QString scheme;
    QString executablePath;
    QString displayName;
};

enum class UrlSchemeOutcome { unchanged, registered, failed };

// Writes the handler entry unless it already holds this exact content; then
// runs `xdg-mime default` (when found on PATH, without waiting for it).
UrlSchemeOutcome registerUrlSchemeHandler(const UrlSchemeTarget& target);

// True in the headless test host (FERROLYN_HEADLESS_TEST=true, or an
// executable named tst_*), where nothing is registered.
bool isHeadlessTestHost();

// schemeForEnv(env) for the running executable; skipped in the test host.
// Called at every start of the root app, before the tray and start at login.
void registerUrlScheme(AppEnv env);

} // namespace ferrolyn
