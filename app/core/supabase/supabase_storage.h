#pragma once

// The storage service of the hosted backend: object upload and download in a
// bucket, and public object URLs.

#include "core/supabase/supabase_http.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ferrolyn {

struct StorageFileOptions {
    QString cacheControl = QStringLiteral("3600"); // seconds
    bool upsert = false;
    std::optional<QString> contentType;
};

class SupabaseStorageClient {
public:
    using TokenSource = std::function<QString()>;

    // `accessToken` gives the signed-in user's token; the API key is used without one.
    SupabaseStorageClient(QUrl projectUrl, QString apiKey, SupabaseHttpTransport& transport, TokenSource accessToken);

    // The storage base URL, ending in "/storage/v1".
    QString url() const;

    // Uploads `bytes` to `path` in `bucket`; returns the stored key.
    // A failed reply throws SupabaseStorageException with the service's message.
    QCoro::Task<QString> upload(QString bucket, QString path, QByteArray bytes, StorageFileOptions options);
    QCoro::Task<QString> upload(QString bucket, QString path, QByteArray bytes)
    {
        return upload(std::move(bucket), std::move(path), std::move(bytes), StorageFileOptions{});
    }
    QCoro::Task<QByteArray> download(QString bucket, QString path);
    QString publicUrl(const QString& bucket, const QString& path) const;

private:
    QString objectUrl(const QString& prefix, const QString& bucket, const QString& path) const;
    QString bearer() const;

    QUrl m_projectUrl;
    QString m_apiKey;
    SupabaseHttpTransport& m_transport;
    TokenSource m_accessToken;
};

// Percent-encodes each segment of an object path, keeping the "/" between them.
QString encodeObjectPath(const QString& path);

} // namespace ferrolyn
