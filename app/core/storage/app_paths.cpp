/*
 * Holds two folder paths and builds file paths inside them; building a path creates nothing on
 * disk, so ensureExists() has to run before the first write.
 */
#include "core/storage/app_paths.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace ferrolyn {

namespace {
QString join(const QString& dir, const QString& name)
{
    // The ".." test is a plain substring match, so "a..b" is refused as well as "../b". A name
    // with a forward slash, such as "logs/a.txt", passes.
    if (name.isEmpty() || name.contains(QLatin1String("..")) || QDir::isAbsolutePath(name) ||
        name.contains(QLatin1Char('\\')))
        throw std::invalid_argument("file name leaves its folder");
    return QDir::toNativeSeparators(QDir(dir).filePath(name));
}
} // namespace

AppPaths::AppPaths(QString supportDir, QString tempDir) : m_supportDir(std::move(supportDir)), m_tempDir(std::move(tempDir)) {}

AppPaths AppPaths::standard()
{
    // Qt returns an empty string when it finds no writable location; a folder in the user's home
    // then takes its place.
    QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (support.isEmpty())
        support = QDir::home().filePath(QStringLiteral(".ferrolyn"));
    return AppPaths(support, QDir::tempPath());
}

AppPaths AppPaths::under(const QString& root)
{
    return AppPaths(QDir(root).filePath(QStringLiteral("support")), QDir(root).filePath(QStringLiteral("tmp")));
}

QString AppPaths::supportFile(const QString& name) const
{
    return join(m_supportDir, name);
}

QString AppPaths::tempFile(const QString& name) const
{
    return join(m_tempDir, name);
}

bool AppPaths::ensureExists() const
{
    return QDir().mkpath(m_supportDir) && QDir().mkpath(m_tempDir);
}

} // namespace ferrolyn
