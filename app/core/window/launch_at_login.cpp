/*
 * Writes and removes the autostart entry and remembers in the preferences that the choice was
 * made. ensureLaunchAtLoginRegistered is the automatic path and acts only while the preference is
 * unset; setLaunchAtLogin acts on each call and sets the same preference, which ends the automatic
 * path.
 */
#include "core/window/launch_at_login.h"

#include "core/platform/xdg_entries.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLaunchAtLogin, "ferrolyn.window.launch")

namespace ferrolyn {

namespace {

bool writeAutostart(const LaunchTarget& target)
{
    DesktopEntry entry;
    entry.name = target.name;
    entry.exec = desktopExecQuoted(target.executablePath);
    // The name also selects the file, so a target with another name writes a second entry and
    // leaves the first in place.
    return writeDesktopEntry(autostartEntryPath(target.name), entry);
}

} // namespace

QString launchAtLoginEntryName(const QString& productName, const QString& executablePath)
{
    const QString product = productName.trimmed();
    if (!product.isEmpty())
        return product;
    QString name = QFileInfo(executablePath).fileName();
    // "Tool.EXE" gives "Tool". An empty path gives an empty name, which the registration refuses.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

LaunchTarget currentLaunchTarget()
{
    const QString exe = QCoreApplication::applicationFilePath();
    return {launchAtLoginEntryName(QCoreApplication::applicationName(), exe), exe};
}

void ensureLaunchAtLoginRegistered(PreferenceStore& preferences)
{
    ensureLaunchAtLoginRegistered(preferences, currentLaunchTarget());
}

void ensureLaunchAtLoginRegistered(PreferenceStore& preferences, const LaunchTarget& target)
{
    // A preference that was never stored counts as not registered.
    if (preferences.getBool(QString::fromLatin1(kLaunchAtLoginRegisteredKey)).value_or(false))
        return;
    if (target.name.isEmpty() || target.executablePath.isEmpty()) {
        qCWarning(lcLaunchAtLogin).noquote() << "[LaunchAtLogin] registration failed: no executable";
        return;
    }
    if (!writeAutostart(target)) {
        qCWarning(lcLaunchAtLogin).noquote() << "[LaunchAtLogin] registration failed: cannot write"
                                             << autostartEntryPath(target.name);
        return;
    }
    // Set only after the write succeeded, so a failed attempt is tried again at the next call.
    preferences.setBool(QString::fromLatin1(kLaunchAtLoginRegisteredKey), true);
    qCInfo(lcLaunchAtLogin).noquote() << "[LaunchAtLogin] registered \"" + target.name + "\" to start at login";
}

bool setLaunchAtLogin(PreferenceStore& preferences, const LaunchTarget& target, bool enabled)
{
    const QString path = autostartEntryPath(target.name);
    // When turning off, an entry that does not exist counts as removed. On failure the preference
    // keeps its old value.
    const bool done = enabled ? writeAutostart(target) : (!QFile::exists(path) || QFile::remove(path));
    if (done)
        preferences.setBool(QString::fromLatin1(kLaunchAtLoginRegisteredKey), true);
    else
        qCWarning(lcLaunchAtLogin).noquote() << "[LaunchAtLogin] could not" << (enabled ? "write" : "remove") << path;
    return done;
}

} // namespace ferrolyn
