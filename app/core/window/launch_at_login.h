#pragma once

// Start at login, registered once per user profile and preference store. On
// Linux: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/<name>.desktop)
// starting the running executable without arguments. Best effort.

#include "core/storage/preferences.h"

#include <QString>

namespace ferrolyn {

inline constexpr char kLaunchAtLoginRegisteredKey[] = "launch_at_login_registered";

// The product name when it is not blank, else the executable's file name
// without a trailing ".exe" (compared without regard to case).
QString launchAtLoginEntryName(const QString& productName, const QString& executablePath);

struct LaunchTarget {
    QString name;
    QString executablePath;
};

// The running executable under its application name.
LaunchTarget currentLaunchTarget();

// Writes the entry unless the preference says it was written before; a user
// who later removed or disabled it is not overruled. Never raises.
void ensureLaunchAtLoginRegistered(PreferenceStore& preferences, const LaunchTarget& target);
void ensureLaunchAtLoginRegistered(PreferenceStore& preferences);

// The user's own choice: on writes the entry, off removes it; either way the
// preference is set, so the first-start registration stays away. False when
// the file could not be written or removed.
bool setLaunchAtLogin(PreferenceStore& preferences, const LaunchTarget& target, bool enabled);

} // namespace ferrolyn
