#pragma once

// Resumable uploads of large files (videos) to the backend's object storage
// over the tus protocol 1.0.0, in chunks of exactly 6 MiB. The source is read
// block by block, so memory stays near one chunk whatever the file size.

#include "core/supabase/supabase_http.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

class ResumableUploadException : public std::runtime_error {
public:
    explicit ResumableUploadException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    // `what()` (what crash reports and logs take) is `reportText`, which
    // leaves out the server's reply text that `message()` shows.
    ResumableUploadException(const QString& message, const QString& reportText)
        : std::runtime_error(reportText.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A source of byte blocks; `next` gives none at the end and throws on a read failure.
class ByteBlockStream {
public:
    virtual ~ByteBlockStream() = default;
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
};

// Reads a file from disk in blocks.
class FileByteBlockStream final : public ByteBlockStream {
public:
    explicit FileByteBlockStream(QString path, qint64 blockSize = 1024 * 1024);
    QCoro::Task<std::optional<QByteArray>> next() override;

private:
    QString m_path;
    qint64 m_blockSize;
    std::unique_ptr<QFile> m_file;
};

// Bytes already in memory, handed out in blocks (tests and small sources).
class MemoryByteBlockStream final : public ByteBlockStream {
public:
    explicit MemoryByteBlockStream(QByteArray bytes, qsizetype blockSize = 1024 * 1024)
        : m_bytes(std::move(bytes)), m_blockSize(blockSize)
    {
    }
    QCoro::Task<std::optional<QByteArray>> next() override;

private:
    QByteArray m_bytes;
    qsizetype m_blockSize;
    qsizetype m_position = 0;
};

struct ResumableUploadContext {
    // The signed-in user's access token; empty when nobody is signed in.
    QString accessToken;
    // The storage service's base URL (ends in "/storage/v1"). The upload
    // location the server returns must be on its host and port, over https or
    // this URL's own scheme (so a local http backend works); the token is
    // never sent anywhere else.
    QString storageUrl;
    // The public URL of an object path in a bucket.
    std::function<QString(const QString& bucket, const QString& path)> publicUrl;
    // The upload's own HTTP client; without one a fresh one is made.
    SupabaseHttpTransport* transport = nullptr;
    Scheduler* scheduler = nullptr;
};

class ResumableUploadService {
public:
    static constexpr qint64 kChunkSize = 6 * 1024 * 1024;

    using Progress = std::function<void(qint64 confirmed, qint64 total)>;

    // Uses the process-wide backend client.
    static QCoro::Task<QString> upload(QString bucket, QString contentType, qint64 totalLength, QString objectPath,
                                       Progress onProgress, ByteBlockStream& stream);
    static QCoro::Task<QString> upload(ResumableUploadContext context, QString bucket, QString contentType,
                                       qint64 totalLength, QString objectPath, Progress onProgress,
                                       ByteBlockStream& stream);
};

} // namespace ferrolyn
