#include "server/seed_template.h"

#include "server/backend.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace ferrolyn::devbackend {

namespace {

constexpr qint64 kTemplateSeconds = 600;
// Beside the copied files: when the template was seeded.
const QString kSeededAtFile = QStringLiteral("seeded-at");

// Per-folder secrets and SQLite's side files stay out of a template.
bool keptOutOfTemplate(const QString& relativePath)
{
    return relativePath == QLatin1String("tenant-keys.json") || relativePath == QLatin1String("publishable-key")
           || relativePath.endsWith(QLatin1String("-wal")) || relativePath.endsWith(QLatin1String("-shm"))
           || relativePath.endsWith(QLatin1String("-journal"));
}

// Copies every file under `from` into `to` (which exists); on the first
// failure removes what it copied and returns false.
bool copyTree(const QDir& from, const QDir& to, bool skipKeptOut)
{
    QStringList copied;
    QDirIterator it(from.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = from.relativeFilePath(source);
        if (relative == kSeededAtFile || (skipKeptOut && keptOutOfTemplate(relative)))
            continue;
        const QString target = to.filePath(relative);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target)) {
            for (const QString& path : copied)
                QFile::remove(path);
            return false;
        }
        copied << target;
    }
    return true;
}

} // namespace

SeedTemplate SeedTemplate::fromEnvironment(const BackendSettings& settings)
{
    const QString root = qEnvironmentVariable("FERROLYN_DEV_SEED_CACHE");
    return root.isEmpty() ? SeedTemplate({}, {}) : SeedTemplate(root + QStringLiteral("/seed-template"), keyFor(settings));
}

SeedTemplate::SeedTemplate(QString cacheRoot, QString key) : m_root(std::move(cacheRoot)), m_key(std::move(key)) {}

QString SeedTemplate::keyFor(const BackendSettings& settings)
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // The time slot is taken once a process: backends started by one process
    // on either side of a slot's end still share one template.
    static const qint64 slot = QDateTime::currentSecsSinceEpoch() / kTemplateSeconds;
    const QStringList parts{program.absoluteFilePath(),
                            QString::number(program.size()),
                            QString::number(program.lastModified().toMSecsSinceEpoch()),
                            QString::number(settings.catalogueRows),
                            QString::number(settings.seedOrders),
                            QString::number(settings.seedVideos),
                            settings.demoPassword,
                            QString::number(slot)};
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

std::optional<qint64> SeedTemplate::copyInto(const QDir& dataDir) const
{
    if (!enabled())
        return std::nullopt;
    const QDir source(QDir(m_root).filePath(m_key));
    QFile stamp(source.filePath(kSeededAtFile));
    if (!stamp.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 seededAt = stamp.readAll().trimmed().toLongLong(&ok);
    if (!ok || !copyTree(source, dataDir, false))
        return std::nullopt;
    return seededAt;
}

void SeedTemplate::publishFrom(const QDir& dataDir, qint64 seededAt) const
{
    if (!enabled())
        return;
    QDir root(m_root);
    if (root.exists(m_key) || !QDir().mkpath(m_root))
        return;
    // Templates of earlier builds and times go after an hour.
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-6 * kTemplateSeconds);
    for (const QFileInfo& old : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (old.lastModified() < stale)
            QDir(old.absoluteFilePath()).removeRecursively();
    }
    // Written under a name of its own and renamed: starts at the same time
    // never see half a template.
    const QString partial = m_key + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128);
    QDir target(root.filePath(partial));
    if (!QDir().mkpath(target.absolutePath()))
        return;
    QFile stamp(target.filePath(kSeededAtFile));
    const QByteArray when = QByteArray::number(seededAt);
    const bool stamped = stamp.open(QIODevice::WriteOnly) && stamp.write(when) == when.size();
    stamp.close();
    if (!stamped || !copyTree(dataDir, target, true) || !root.rename(partial, m_key))
        target.removeRecursively();
}

} // namespace ferrolyn::devbackend
