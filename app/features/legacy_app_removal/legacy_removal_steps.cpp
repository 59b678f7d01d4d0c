/*
 * Clears one install folder of the older app in a fixed order: its processes are ended, its own
 * uninstaller is run, then leftover shortcuts and an empty menu folder are deleted. Process,
 * signature and listing calls go through `LegacyRemovalOs` and the wait through the scheduler,
 * while files are deleted straight through Qt. Both references are used across suspensions, so
 * they must outlive the task. Failures are logged and do not reach the caller.
 */
#include "features/legacy_app_removal/legacy_removal_steps.h"

#include "core/logging/logging.h"
#include "features/legacy_app_removal/legacy_app_install.h"
#include "features/legacy_app_removal/legacy_removal_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ferrolyn {

QCoro::Task<void> removeLegacyInstall(QString installDir, LegacyRemovalOs& os, Scheduler& scheduler,
                                      LegacyRemovalOptions options)
{
    try {
        const QString sep = folderSeparator(installDir);
        // Must end in a separator: it is put straight before a file name below, and the separator
        // keeps C:\App from matching C:\App2\x.exe.
        const QString prefix = folderPrefix(installDir);
        const QString lowPrefix = prefix.toLower();
        const std::uint32_t self = os.ownPid();

        int found = 0;
        for (const ProcessRecord& process : os.runningProcesses()) {
            if (process.pid == 0 || process.pid == self || !process.path.toLower().startsWith(lowPrefix))
                continue;
            // Counted before the outcome is known, so a process that could not be stopped also
            // brings on the wait below.
            ++found;
            // The id may have passed to another program since the listing: the
            // path is read again on the handle that ends it.
            const std::unique_ptr<OpenedProcess> opened = os.openProcess(process.pid);
            const std::optional<QString> image = opened ? opened->imagePath() : std::nullopt;
            // If the listing gave id 4120 as C:\App\a.exe but the opened process reads
            // C:\Other\b.exe, it is left running.
            QString outcome;
            if (!opened)
                outcome = QStringLiteral("could not stop");
            else if (!image || image->compare(process.path, Qt::CaseInsensitive) != 0)
                outcome = QStringLiteral("left running, the id now belongs to %1")
                              .arg(image ? *image : QStringLiteral("an unreadable process"));
            else
                outcome = opened->terminate() ? QStringLiteral("stopped") : QStringLiteral("could not stop");
            qCInfo(lcLegacyRemoval).noquote()
                << QStringLiteral("[LegacyAppRemoval] close %1 (%2): %3").arg(process.path).arg(process.pid).arg(outcome);
        }
        // One wait for all of them, before the updater in the same folder is run.
        if (found > 0)
            co_await scheduler.sleep(options.settleMs);

        const QString updater = prefix + QStringLiteral("Update.exe");
        if (QFileInfo(updater).isFile()) {
            // Held from the check until it has run, so the checked file is the one that runs.
            std::shared_ptr<void> hold = os.holdUnchanged(updater);
            // Stands in when the file could not be held: the test below then stops at `!hold`, and
            // only this value's text is logged.
            AuthenticodeResult signature{0xFFFFFFFFu, std::nullopt};
            if (hold)
                signature = co_await os.verifySignature(updater);
            if (!hold || !signature.isSignedBy(options.updaterSigner, options.updaterSignerPins)) {
                qCWarning(lcLegacyRemoval).noquote()
                    << "[LegacyAppRemoval] not running" << updater << "- signature not trusted:" << signature.text();
            } else {
                QStringList arguments;
                arguments << QStringLiteral("--uninstall") << QStringLiteral("-s");
                // None means the time ran out; the later steps go on all the same.
                const std::optional<int> exit = co_await os.runAndWait(updater, arguments, options.uninstallTimeoutMs);
                qCInfo(lcLegacyRemoval).noquote()
                    << QStringLiteral("[LegacyAppRemoval] %1 --uninstall -s: %2")
                           .arg(updater, exit ? QStringLiteral("exit %1").arg(*exit)
                                              : QStringLiteral("still running after 2 min"));
            }
            hold.reset();
        }

        // Listed after the uninstaller's run, so shortcuts it has already removed are not met
        // here.
        for (const QString& shortcut : os.shortcutPaths()) {
            QFile file(shortcut);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            // Closed before the removal, since Windows can refuse to delete a file that is still
            // open.
            file.close();
            if (shortcutPointsInto(bytes, prefix) && QFile::remove(shortcut))
                qCInfo(lcLegacyRemoval).noquote() << "[LegacyAppRemoval] removed leftover shortcut" << shortcut;
        }

        if (const std::optional<QString> programs = os.programsFolder()) {
            QString base = *programs;
            while (base.endsWith(QLatin1Char('\\')) || base.endsWith(QLatin1Char('/')))
                base.chop(1);
            const QString folder = base + sep + QStringLiteral("GitHub, Inc");
            QDir dir(folder);
            // Hidden and system entries count too, so a folder holding just a hidden file is kept.
            if (dir.exists() && dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) &&
                QDir().rmdir(folder))
                qCInfo(lcLegacyRemoval).noquote() << "[LegacyAppRemoval] removed the empty" << folder;
        }
    } catch (...) {
        // An exception skips the steps still to come; what was already removed stays removed.
        qCInfo(lcLegacyRemoval).noquote() << "[LegacyAppRemoval] removal steps failed:"
                                          << describeException(std::current_exception());
    }
}

} // namespace ferrolyn
