#pragma once

// The operating-system calls the removal of the older app uses; the Windows
// form sits over platform/win32, tests give their own.

#include "features/app_update/models/windows_update.h"
#include "features/app_update/services/file_hold.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

struct ProcessRecord {
    QString path;
    std::uint32_t pid = 0;
    bool operator==(const ProcessRecord&) const = default;
};

// A process opened once by its id. While it is open the id cannot pass to
// another process, so the image path read on it is that of the process
// `terminate` ends.
class OpenedProcess {
public:
    virtual ~OpenedProcess() = default;
    // The full image path; none when it cannot be read.
    virtual std::optional<QString> imagePath() = 0;
    virtual bool terminate() = 0;
};

class LegacyRemovalOs {
public:
    virtual ~LegacyRemovalOs() = default;
    virtual std::vector<ProcessRecord> runningProcesses() = 0;
    // Opens the process for its image path and its end; null when it cannot be opened.
    virtual std::unique_ptr<OpenedProcess> openProcess(std::uint32_t pid) = 0;
    // The exit code, or none when `timeoutMs` ran out (the program keeps running).
    virtual QCoro::Task<std::optional<int>> runAndWait(QString exe, QStringList arguments, int timeoutMs) = 0;
    virtual QStringList shortcutPaths() = 0;
    virtual std::optional<QString> programsFolder() = 0;
    // This process's id: never ended by the removal.
    virtual std::uint32_t ownPid() = 0;
    // The Authenticode check of a file.
    virtual QCoro::Task<AuthenticodeResult> verifySignature(QString path) = 0;
    // Keeps the file unchanged while the result lives; null when it cannot.
    virtual std::shared_ptr<void> holdUnchanged(const QString& path) { return holdFileUnchanged(path); }
};

// The Windows calls; null on other platforms.
std::unique_ptr<LegacyRemovalOs> makePlatformLegacyRemovalOs();

} // namespace ferrolyn
