#pragma once

// Stored objects on disk: names are checked before they become paths.

#include "server/store.h"

#include <QByteArray>
#include <QDir>
#include <QString>

namespace ferrolyn::devbackend {

// True for a bucket id of lower-case letters, digits, '-' and '_'.
bool isValidBucket(const QString& bucket);
// True for an object name of '/'-separated segments with no empty, "." or ".."
// segment, no backslash and no control character.
bool isValidObjectName(const QString& name);
// Throws HttpError 400 unless both are valid.
void checkObjectAddress(const QString& bucket, const QString& name);

QString objectFilePath(const QDir& dataDir, const QString& bucket, const QString& name);
// Writes the bytes and records the object; throws std::runtime_error on a disk failure.
ObjectRow writeObject(Store& store, const QDir& dataDir, const QString& bucket, const QString& name,
                      const QByteArray& bytes, const QString& contentType, qint64 ownerId);
// Moves a finished upload's part file into place.
ObjectRow adoptObjectFile(Store& store, const QDir& dataDir, const QString& partPath, const QString& bucket,
                          const QString& name, const QString& contentType, qint64 ownerId);

} // namespace ferrolyn::devbackend
