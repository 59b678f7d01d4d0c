#pragma once

// Single-request uploads of small files (bills of material, certificates,
// forms, thumbnails, captions, screenshots) and downloads of stored objects.

#include "core/supabase/supabase_storage.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn {

struct UploadedFileResult {
    QString path;      // object path inside the bucket
    QString publicUrl;
    bool operator==(const UploadedFileResult&) const = default;
};

class SupabaseFileUploadService {
public:
    static inline const QString kUploadsBucket = QStringLiteral("velk-uploads");

    // Uses the process-wide backend client's storage.
    static QCoro::Task<UploadedFileResult> upload(QString bucket, QByteArray bytes, QStringList folders,
                                                  QString fileName, std::optional<QString> contentType = std::nullopt,
                                                  std::optional<QString> filePrefix = std::nullopt);
    static QCoro::Task<UploadedFileResult> upload(SupabaseStorageClient& storage, QString bucket, QByteArray bytes,
                                                  QStringList folders, QString fileName,
                                                  std::optional<QString> contentType = std::nullopt,
                                                  std::optional<QString> filePrefix = std::nullopt);

    // The bytes of an object of the uploads bucket.
    static QCoro::Task<QByteArray> download(QString path);
    static QCoro::Task<QByteArray> download(SupabaseStorageClient& storage, QString path);

    // The object path for a file: folders (empty ones skipped) / [prefix-]uuid[.ext].
    static QString objectPath(const QStringList& folders, const QString& fileName,
                              const std::optional<QString>& filePrefix, const QString& uuid);
    // The lower-case text after the last "." of a file name; empty without one.
    static QString extensionOf(const QString& fileName);
};

} // namespace ferrolyn
