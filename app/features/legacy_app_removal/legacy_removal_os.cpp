/*
 * Supplies the operating system calls that the removal needs, such as listing and ending
 * processes, running a program, finding shortcuts and checking signatures. On Windows an adapter
 * forwards them to the win32 helpers, Qt and the update feature's signature verifier, converting
 * wide strings and ids on the way. On other platforms the factory returns null, which the removal
 * service takes as nothing to do.
 */
#include "features/legacy_app_removal/legacy_removal_os.h"

#ifdef Q_OS_WIN
#include "features/app_update/services/windows_update_service.h"
#include "ferrolyn_win32/legacy_removal.h"

#include <QCoroProcess>
#include <QCoreApplication>
#include <QProcess>
#endif

namespace ferrolyn {

#ifdef Q_OS_WIN
namespace {

class Win32OpenedProcess final : public OpenedProcess {
public:
    explicit Win32OpenedProcess(DWORD pid) : native(pid) {}
    std::optional<QString> imagePath() override
    {
        if (const std::optional<std::wstring> path = native.ImagePath())
            return QString::fromStdWString(*path);
        return std::nullopt;
    }
    bool terminate() override { return native.Terminate(); }

    // Public so that openProcess can test whether the process was really opened.
    win32::OpenedProcess native;
};

class Win32LegacyRemovalOs final : public LegacyRemovalOs {
public:
    std::vector<ProcessRecord> runningProcesses() override
    {
        std::vector<ProcessRecord> records;
        for (const win32::RunningProcess& process : win32::RunningProcesses())
            records.push_back({QString::fromStdWString(process.path), static_cast<std::uint32_t>(process.pid)});
        return records;
    }
    std::unique_ptr<OpenedProcess> openProcess(std::uint32_t pid) override
    {
        auto process = std::make_unique<Win32OpenedProcess>(static_cast<DWORD>(pid));
        // A process that cannot be opened, for instance because it has ended since it was listed,
        // is reported as null, so a returned object always began with an open process.
        if (!process->native.IsOpen())
            return nullptr;
        return process;
    }
    // Gives an exit code only when the program ended within the time allowed. No value means
    // either that it did not start or that it is still running, and the caller cannot tell the two
    // apart.
    QCoro::Task<std::optional<int>> runAndWait(QString exe, QStringList arguments, int timeoutMs) override
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(exe);
        process->setArguments(arguments);
        // Both output streams are discarded, so callers learn of the result through the exit code
        // alone.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start();
        if (!co_await qCoro(*process).waitForStarted())
            co_return std::nullopt;
        const bool finished = co_await qCoro(*process).waitForFinished(std::chrono::milliseconds(timeoutMs));
        if (!finished) {
            // Left running: a QProcess would end it when destroyed, so this one is kept for the rest of the run.
            process.release();
            co_return std::nullopt;
        }
        co_return process->exitCode();
    }
    // Covers the programs folder and the desktop, as paths only; whether a shortcut belongs to the
    // older app is not decided here.
    QStringList shortcutPaths() override
    {
        QStringList paths;
        for (const std::wstring& path : win32::LegacyShortcutPaths(win32::ProgramsFolder(), win32::DesktopFolder()))
            paths.append(QString::fromStdWString(path));
        return paths;
    }
    std::optional<QString> programsFolder() override
    {
        if (const auto folder = win32::ProgramsFolder())
            return QString::fromStdWString(*folder);
        return std::nullopt;
    }
    std::uint32_t ownPid() override { return static_cast<std::uint32_t>(QCoreApplication::applicationPid()); }
    QCoro::Task<AuthenticodeResult> verifySignature(QString path) override
    {
        co_return co_await platformAuthenticodeVerifier()(path);
    }
};

} // namespace
#endif

std::unique_ptr<LegacyRemovalOs> makePlatformLegacyRemovalOs()
{
#ifdef Q_OS_WIN
    return std::make_unique<Win32LegacyRemovalOs>();
#else
    // The service's remove checks for this null and returns false at once.
    return nullptr;
#endif
}

} // namespace ferrolyn
