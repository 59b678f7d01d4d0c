#include "server/storage_objects.h"

#include "server/http_core.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace ferrolyn::devbackend {

bool isValidBucket(const QString& bucket)
{
    if (bucket.isEmpty() || bucket.size() > 63)
        return false;
    for (QChar c : bucket) {
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('-')
              || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

bool isValidObjectName(const QString& name)
{
    if (name.isEmpty() || name.size() > 1024)
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c == QChar(0x7f) || c == QLatin1Char('\\'))
            return false;
    }
    for (const QString& segment : name.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

void checkObjectAddress(const QString& bucket, const QString& name)
{
    if (!isValidBucket(bucket))
        throw HttpError(400, QStringLiteral("invalid_bucket"), QStringLiteral("The bucket name is not valid."));
    if (!isValidObjectName(name))
        throw HttpError(400, QStringLiteral("invalid_key"), QStringLiteral("The object name is not valid."));
}

QString objectFilePath(const QDir& dataDir, const QString& bucket, const QString& name)
{
    if (!isValidBucket(bucket) || !isValidObjectName(name))
        throw std::logic_error("unchecked object address");
    return dataDir.filePath(QStringLiteral("storage/") + bucket + QLatin1Char('/') + name);
}

namespace {
ObjectRow recordObject(Store& store, const QString& bucket, const QString& name, const QByteArray& digest,
                       qint64 size, const QString& contentType, qint64 ownerId)
{
    ObjectRow row;
    row.bucket = bucket;
    row.name = name;
    row.contentType = contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType;
    row.ownerId = ownerId;
    row.etag = QLatin1Char('"') + QString::fromLatin1(digest.toHex().left(32)) + QLatin1Char('"');
    row.size = size;
    store.putObject(row);
    return row;
}
} // namespace

ObjectRow writeObject(Store& store, const QDir& dataDir, const QString& bucket, const QString& name,
                      const QByteArray& bytes, const QString& contentType, qint64 ownerId)
{
    const QString path = objectFilePath(dataDir, bucket, name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write the object file");
    return recordObject(store, bucket, name, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256),
                        bytes.size(), contentType, ownerId);
}

ObjectRow adoptObjectFile(Store& store, const QDir& dataDir, const QString& partPath, const QString& bucket,
                          const QString& name, const QString& contentType, qint64 ownerId)
{
    const QString path = objectFilePath(dataDir, bucket, name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile part(partPath);
    if (!part.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the upload");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&part);
    const qint64 size = part.size();
    part.close();
    QFile::remove(path);
    if (!QFile::rename(partPath, path))
        throw std::runtime_error("cannot move the upload into place");
    return recordObject(store, bucket, name, hash.result(), size, contentType, ownerId);
}

} // namespace ferrolyn::devbackend
