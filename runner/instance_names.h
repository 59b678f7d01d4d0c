#pragma once

// Where the Linux runner keeps its single-instance lock and socket.

#include <QString>

namespace ferrolyn::runner {

struct InstanceNames {
    QString lockPath;   // QLockFile held by the running instance
    QString socketPath; // QLocalServer of the running instance
};

// Longest socket path we create (the kernel allows 107 bytes).
inline constexpr int kMaxSocketPathBytes = 100;

// The base name follows the Windows mutex rule ("mardex_velk_deeplink_" + the
// path with "\" and ":" made "_"), with the native separator "/" made "_" as
// well. When the socket path would be too long, the base becomes the prefix
// and a hash of that name, so long install paths still get distinct names.
InstanceNames instanceNamesFor(const QString& executablePath, const QString& runtimeDir);

} // namespace ferrolyn::runner
