/*
 * Keeps a stored object as two halves, a row in the objects table and a file whose path follows
 * from bucket and name alone. Bytes from memory and a finished upload's part file both go into
 * place on disk first, then meet in one helper that computes the etag and stores the row. The path
 * builder throws on names that were not checked, so the checks come first. Nothing here asks who
 * the caller is; permission must be settled before these functions run. The multipart parser
 * touches neither half and only cuts the file part out of a request body.
 */
#include "server/storage_objects.h"

#include "server/http_core.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace ferrolyn::devbackend {

bool isValidBucket(const QString& bucket)
{
    // The empty id needs its own test, since the loop below would accept it.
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
    // The limit counts UTF-16 units of the QString, not bytes of its UTF-8 form.
    if (name.isEmpty() || name.size() > 1024)
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c == QChar(0x7f) || c == QLatin1Char('\\'))
            return false;
    }
    // Splitting also catches slashes in the wrong place: "/a", "a/" and "a//b" each give an empty
    // segment and are refused, while "a/b.txt" passes.
    for (const QString& segment : name.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

void checkObjectAddress(const QString& bucket, const QString& name)
{
    // The bucket is tested first, so an address with both parts wrong answers invalid_bucket.
    if (!isValidBucket(bucket))
        throw HttpError(400, QStringLiteral("invalid_bucket"), QStringLiteral("The bucket name is not valid."));
    if (!isValidObjectName(name))
        throw HttpError(400, QStringLiteral("invalid_key"), QStringLiteral("The object name is not valid."));
}

QString objectFilePath(const QDir& dataDir, const QString& bucket, const QString& name)
{
    // A logic_error and not an HttpError: request input should have been refused by
    // checkObjectAddress or isValidObjectName before it gets here.
    if (!isValidBucket(bucket) || !isValidObjectName(name))
        throw std::logic_error("unchecked object address");
    // The bucket id holds no NUL, so the pair maps to one key.
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(bucket.toUtf8());
    // The separator keeps pairs apart that would otherwise run together: without it ("ab", "c")
    // and ("a", "bc") would both hash "abc".
    key.addData(QByteArrayView("\0", 1));
    key.addData(name.toUtf8());
    const QByteArray hex = key.result().toHex();
    // The first two hex digits name a subfolder, which spreads the files over at most 256 folders:
    // a hash starting "3f" is stored under storage/objects/3f/ with its full 64 digits as file
    // name.
    return dataDir.filePath(QStringLiteral("storage/objects/") + QString::fromLatin1(hex.left(2)) + QLatin1Char('/')
                            + QString::fromLatin1(hex));
}

// The rows decide what is moved: a file under an old bucket folder without a row stays behind and
// goes with that folder at the end. Once no old folder is left, a call returns 0 before it queries
// the database.
int migrateObjectFiles(Store& store, const QDir& dataDir)
{
    const QDir storage(dataDir.filePath(QStringLiteral("storage")));
    QStringList legacy = storage.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    legacy.removeAll(QStringLiteral("objects"));
    if (legacy.isEmpty())
        return 0;
    QSqlQuery q(store.database());
    if (!q.exec(QStringLiteral("SELECT bucket, name FROM objects")))
        throw std::runtime_error(("database: " + q.lastError().text()).toStdString());
    int moved = 0;
    while (q.next()) {
        const QString bucket = q.value(0).toString();
        const QString name = q.value(1).toString();
        if (!isValidBucket(bucket) || !isValidObjectName(name) || !legacy.contains(bucket))
            continue;
        const QString from = storage.filePath(bucket + QLatin1Char('/') + name);
        const QFileInfo info(from);
        // A link is not followed or moved; like other leftovers it disappears with the old folder.
        if (!info.isFile() || info.isSymLink())
            continue;
        const QString to = objectFilePath(dataDir, bucket, name);
        // A file already at the hashed place wins over the old copy, which is then dropped with
        // its folder.
        if (QFileInfo::exists(to))
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        // Throwing here leaves before the removal loop, so files not yet moved are kept. A later
        // run goes on with them, as those already moved no longer have a file at the old place.
        if (!QFile::rename(from, to))
            throw std::runtime_error("cannot move a stored object into the new layout");
        ++moved;
    }
    // What is left of the old layout holds no recorded object.
    for (const QString& bucket : legacy)
        QDir(storage.filePath(bucket)).removeRecursively();
    return moved;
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
    // The etag is the first 16 bytes of the SHA-256 digest as 32 hex digits, with the double
    // quotes as part of the stored value. It can so be compared with a request header as it
    // stands, and callers that want the bare digits take mid(1, 32).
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
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier version of the object whole. The row follows after the commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write the object file");
    return recordObject(store, bucket, name, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256),
                        bytes.size(), contentType, ownerId);
}

std::vector<ObjectRow> objectsUnder(Store& store, const QString& bucket, const QString& prefix)
{
    QSqlQuery q(store.database());
    // Comparing with substr instead of LIKE keeps "%" and "_" in a prefix literal: "a_b/" does not
    // match "axb/".
    q.prepare(QStringLiteral("SELECT name, content_type, owner_id, etag, size FROM objects"
                             " WHERE bucket = ? AND substr(name, 1, ?) = ? ORDER BY name"));
    q.addBindValue(bucket);
    q.addBindValue(prefix.size());
    q.addBindValue(prefix);
    if (!q.exec())
        throw std::runtime_error(("database: " + q.lastError().text()).toStdString());
    std::vector<ObjectRow> rows;
    while (q.next()) {
        ObjectRow row;
        row.bucket = bucket;
        row.name = q.value(0).toString();
        row.contentType = q.value(1).toString();
        row.ownerId = q.value(2).toLongLong();
        row.etag = q.value(3).toString();
        row.size = q.value(4).toLongLong();
        rows.push_back(row);
    }
    return rows;
}

void removeObject(Store& store, const QDir& dataDir, const QString& bucket, const QString& name)
{
    // The row goes first: if the query fails, the exception leaves the file in place and the
    // object stays readable.
    QSqlQuery q(store.database());
    q.prepare(QStringLiteral("DELETE FROM objects WHERE bucket = ? AND name = ?"));
    q.addBindValue(bucket);
    q.addBindValue(name);
    if (!q.exec())
        throw std::runtime_error(("database: " + q.lastError().text()).toStdString());
    QFile::remove(objectFilePath(dataDir, bucket, name));
}

std::optional<MultipartFile> multipartFile(const QByteArray& contentType, const QByteArray& body)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    QByteArray boundary;
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray p = parameter.trimmed();
        // Only the comparison is lower-cased. The value is cut from the untouched parameter,
        // because a boundary is case-sensitive; 9 is the length of "boundary=".
        if (p.toLower().startsWith("boundary="))
            boundary = p.mid(9);
    }
    if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        qsizetype start = at + delimiter.size();
        // A delimiter followed by "--" closes the body, so no part comes after it.
        if (body.mid(start, 2) == "--")
            break;
        if (body.mid(start, 2) == "\r\n")
            start += 2;
        // The line break before a delimiter belongs to the delimiter, not to the part. A part with
        // no delimiter after it is cut short and is not returned.
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        // The blank line that ends the headers must lie before the next delimiter, or it would
        // belong to a later part.
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", start);
        if (headerEnd < 0 || headerEnd > next)
            break;
        QString disposition;
        QString type;
        for (const QByteArray& line : body.mid(start, headerEnd - start).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = trimmed.left(colon).trimmed().toLower();
            if (name == "content-disposition")
                disposition = QString::fromUtf8(trimmed.mid(colon + 1).trimmed());
            else if (name == "content-type")
                type = QString::fromUtf8(trimmed.mid(colon + 1).trimmed());
        }
        if (disposition.contains(QLatin1String("filename=")) || disposition.contains(QLatin1String("name=\"\""))) {
            MultipartFile file;
            // The content starts after the four bytes of the blank line: with headerEnd at 100 and
            // next at 150 it is the 46 bytes from 104 to 149.
            file.bytes = body.mid(headerEnd + 4, next - headerEnd - 4);
            file.contentType = type;
            return file;
        }
        // Skipping the two bytes of the line break puts the position on the next delimiter, as at
        // the start of the loop.
        at = next + 2;
    }
    return std::nullopt;
}

// The part file must be complete and closed by its writer. On success it no longer exists under
// its old path, so the caller has only its upload row left to clear.
ObjectRow adoptObjectFile(Store& store, const QDir& dataDir, const QString& partPath, const QString& bucket,
                          const QString& name, const QString& contentType, qint64 ownerId)
{
    const QString path = objectFilePath(dataDir, bucket, name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile part(partPath);
    if (!part.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the upload");
    // The hash reads from the open file, so a large upload is not loaded into memory as a whole.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&part);
    const qint64 size = part.size();
    part.close();
    // QFile::rename does not overwrite, so the file of an object being replaced has to go first.
    QFile::remove(path);
    if (!QFile::rename(partPath, path))
        throw std::runtime_error("cannot move the upload into place");
    return recordObject(store, bucket, name, hash.result(), size, contentType, ownerId);
}

} // namespace ferrolyn::devbackend
