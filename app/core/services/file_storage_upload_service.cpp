/*
 * Stores a file as one object in a storage bucket and reads objects back. An upload draws a new
 * uuid, builds the object path from it, sends the bytes in a single call and returns the path with
 * its public URL. The overloads without a storage client forward to the others with the
 * process-wide client's storage.
 */
#include "core/services/file_storage_upload_service.h"

#include "core/supabase/supabase_client.h"

#include <QUuid>

namespace ferrolyn {

QString SupabaseFileUploadService::extensionOf(const QString& fileName)
{
    const auto dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A trailing dot counts as no extension, so "notes." gives an empty string and "Plan.PDF"
    // gives "pdf".
    if (dot < 0 || dot == fileName.size() - 1)
        return QString();
    return fileName.mid(dot + 1).toLower();
}

QString SupabaseFileUploadService::objectPath(const QStringList& folders, const QString& fileName,
                                              const std::optional<QString>& filePrefix, const QString& uuid)
{
    // Of the file name only the extension survives. Folders {"a", "", "b"}, prefix "bom" and
    // "Plan.PDF" give "a/b/bom-<uuid>.pdf".
    QString name = filePrefix && !filePrefix->isEmpty() ? *filePrefix + QLatin1Char('-') + uuid : uuid;
    const QString extension = extensionOf(fileName);
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    QStringList parts;
    for (const auto& folder : folders) {
        // An empty folder would otherwise leave a double slash in the path.
        if (!folder.isEmpty())
            parts.append(folder);
    }
    if (parts.isEmpty())
        return name;
    return parts.join(QLatin1Char('/')) + QLatin1Char('/') + name;
}

QCoro::Task<UploadedFileResult> SupabaseFileUploadService::upload(QString bucket, QByteArray bytes, QStringList folders,
                                                                  QString fileName, std::optional<QString> contentType,
                                                                  std::optional<QString> filePrefix)
{
    co_return co_await upload(SupabaseClient::instance().storage(), std::move(bucket), std::move(bytes),
                              std::move(folders), std::move(fileName), std::move(contentType), std::move(filePrefix));
}

QCoro::Task<UploadedFileResult> SupabaseFileUploadService::upload(SupabaseStorageClient& storage, QString bucket,
                                                                  QByteArray bytes, QStringList folders,
                                                                  QString fileName, std::optional<QString> contentType,
                                                                  std::optional<QString> filePrefix)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString path = objectPath(folders, fileName, filePrefix, uuid);
    StorageFileOptions options;
    options.cacheControl = QStringLiteral("3600");
    // The path holds a uuid made for this call, so no upload needs to replace an existing object.
    options.upsert = false;
    options.contentType = contentType;
    // If this throws, the exception reaches the caller and no result is returned. The bucket and
    // path are not moved because the public URL below still needs them.
    co_await storage.upload(bucket, path, std::move(bytes), options);
    co_return UploadedFileResult{path, storage.publicUrl(bucket, path)};
}

QCoro::Task<QByteArray> SupabaseFileUploadService::download(QString path)
{
    co_return co_await download(SupabaseClient::instance().storage(), std::move(path));
}

QCoro::Task<QByteArray> SupabaseFileUploadService::download(SupabaseStorageClient& storage, QString path)
{
    co_return co_await storage.download(kUploadsBucket, std::move(path));
}

} // namespace ferrolyn
