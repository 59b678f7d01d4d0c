/*
 * Builds the lock and socket paths from one base name in one folder, so starts with the same
 * executable path and folder arrive at the same pair, and two different paths meet at different
 * files.
 */
#include "instance_names.h"

#include "../platform/win32/include/ferrolyn_win32/instance_identity.h"

#include <QCryptographicHash>

namespace ferrolyn::runner {

InstanceNames instanceNamesFor(const QString& executablePath, const QString& runtimeDir)
{
    const std::u16string mutexName = win32::InstanceMutexNameForPath(executablePath.toStdU16String());
    QString base = QString::fromStdU16String(mutexName);
    base.replace(QLatin1Char('/'), QLatin1Char('_'));

    // One trailing slash is dropped: "/run/x/" and "/run/x" give the same paths.
    const QString dir = runtimeDir.endsWith(QLatin1Char('/')) ? runtimeDir.chopped(1) : runtimeDir;
    const auto socketPathFor = [&dir](const QString& name) { return dir + QLatin1Char('/') + name + QStringLiteral(".sock"); };
    // Measured in UTF-8 bytes, since one character can take several. The lock takes the shortened
    // base too.
    if (socketPathFor(base).toUtf8().size() > kMaxSocketPathBytes) {
        const QByteArray digest = QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
        base = QString::fromStdU16String(std::u16string(win32::kInstanceMutexPrefix)) + QString::fromLatin1(digest);
    }
    return {dir + QLatin1Char('/') + base + QStringLiteral(".lock"), socketPathFor(base)};
}

} // namespace ferrolyn::runner
