#pragma once

// Resident memory of this process, for benchmarks that report what a loaded
// structure keeps (Linux /proc; -1 or false elsewhere).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fstream>

namespace bench {

// A field of /proc/self/status in KiB; -1 when unreadable.
inline long long procStatusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets VmHWM to the current resident size (Linux "clear_refs" 5).
inline bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    if (!clear)
        return false;
    clear << "5";
    return static_cast<bool>(clear.flush());
}

} // namespace bench
