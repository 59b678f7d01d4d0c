/*
 * Chooses the folder for the lock and socket, and asks the kernel who is at the other end of a
 * socket. What cannot be established comes back as an empty path or nullopt, and isSameUser counts
 * nullopt as a different user.
 */
#include "instance_security.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <unistd.h>

namespace ferrolyn::runner {

QString privateInstanceFolder(const QString& runtimeDir, const QString& dataDir)
{
    if (!runtimeDir.isEmpty())
        return runtimeDir;
    if (dataDir.isEmpty())
        return QString();
    const QString folder = QDir(dataDir).filePath(QStringLiteral("MARDEX/instance"));
    // exists() is false for a link whose target is gone, so the link itself is tested as well.
    if (!QFileInfo(folder).isSymLink() && !QFileInfo::exists(folder))
        QDir().mkpath(folder);
    // Looked at afresh after mkpath, whose result is ignored: a failed creation shows here as no
    // directory.
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::geteuid())
        return QString();
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return folder;
}

std::optional<uid_t> peerUid(int socketDescriptor)
{
    if (socketDescriptor < 0)
        return std::nullopt;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

bool isSameUser(std::optional<uid_t> peer, uid_t self)
{
    return peer && *peer == self;
}

} // namespace ferrolyn::runner
