#pragma once

// Stored objects on disk: names are checked before they become paths.

#include "server/store.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn::devbackend {

// True for a bucket id of lower-case letters, digits, '-' and '_'.
bool isValidBucket(const QString& bucket);
// True for an object name of '/'-separated segments with no empty, "." or ".."
// segment, no backslash and no control character.
bool isValidObjectName(const QString& name);
// Throws HttpError 400 unless both are valid.
void checkObjectAddress(const QString& bucket, const QString& name);

// The object's file: named by a hash of (bucket, name), so no name shapes a
// path and two names never share a file on a case-insensitive disk.
QString objectFilePath(const QDir& dataDir, const QString& bucket, const QString& name);
// Moves the files of a folder written before that layout ("storage/<bucket>/<name>")
// to their hashed place, then drops the old folders; gives how many moved.
int migrateObjectFiles(Store& store, const QDir& dataDir);
// Writes the bytes and records the object; throws std::runtime_error on a disk failure.
ObjectRow writeObject(Store& store, const QDir& dataDir, const QString& bucket, const QString& name,
                      const QByteArray& bytes, const QString& contentType, qint64 ownerId);
// Every object of the bucket whose name starts with `prefix`, by name.
std::vector<ObjectRow> objectsUnder(Store& store, const QString& bucket, const QString& prefix);
// Removes the object's row and file.
void removeObject(Store& store, const QDir& dataDir, const QString& bucket, const QString& name);

// The file part of a multipart/form-data body (the part with a file name, or
// the one named ""), with its content type; nullopt when there is none.
struct MultipartFile {
    QByteArray bytes;
    QString contentType;
};
std::optional<MultipartFile> multipartFile(const QByteArray& contentType, const QByteArray& body);

// Moves a finished upload's part file into place.
ObjectRow adoptObjectFile(Store& store, const QDir& dataDir, const QString& partPath, const QString& bucket,
                          const QString& name, const QString& contentType, qint64 ownerId);

} // namespace ferrolyn::devbackend
