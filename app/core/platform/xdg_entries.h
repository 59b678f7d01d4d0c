#pragma once

// The freedesktop forms of start at login and the URL scheme: an autostart
// entry in $XDG_CONFIG_HOME/autostart and a desktop entry with an
// x-scheme-handler MIME type in $XDG_DATA_HOME/applications. Each XDG folder
// falls back to its default (~/.config, ~/.local/share) when the variable is
// unset, empty or not an absolute path.

#include <QString>
#include <QStringList>

namespace ferrolyn {

QString xdgConfigHome();
QString xdgDataHome();

// A file name made only of letters, digits, "-", "_" and "." (others become "-").
QString desktopEntryFileName(const QString& name);

// The Exec value of an executable path, quoted as the desktop entry format asks.
QString desktopExecQuoted(const QString& executablePath);

struct DesktopEntry {
    QString name;
    QString exec;
    QStringList mimeTypes;
    bool noDisplay = false;
};

// The entry's text ("[Desktop Entry]" group).
QString desktopEntryText(const DesktopEntry& entry);

// Writes the entry to `path` atomically, creating its folder; false on failure.
bool writeDesktopEntry(const QString& path, const DesktopEntry& entry);

// $XDG_CONFIG_HOME/autostart/<name>.desktop
QString autostartEntryPath(const QString& name);
// $XDG_DATA_HOME/applications/<name>.desktop
QString applicationEntryPath(const QString& name);

} // namespace ferrolyn
