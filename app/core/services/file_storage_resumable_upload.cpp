/*
 * Uploads a byte stream with the tus resumable protocol: one POST creates the upload, then PATCH
 * requests send the data in order, each stating the offset reached so far. Blocks come from a file
 * or from memory in sizes that need not match the chunk size, so they are collected in a buffer
 * and cut again. The shorter upload() fills a context from the client singleton and hands over to
 * the longer one, which does the work. Chunks go strictly one after another, and the upload
 * succeeds only if the final offset equals the declared length.
 */
#include "core/services/file_storage_resumable_upload.h"

#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_errors.h"

namespace ferrolyn {

namespace {

// Five minutes, against thirty for the total below; a 6 MiB chunk needs about 3.5 KB/s to finish
// within the longer limit.
constexpr int kTimeoutMs = 300'000;
// One 6 MiB chunk over a slow line.
constexpr int kTotalTimeoutMs = 1'800'000;

// One entry of the Upload-Metadata header: key, space, Base64 value. The encoding keeps a comma or
// space in an object name from breaking the comma-separated list.
QByteArray metadataPair(const char* key, const QString& value)
{
    return QByteArray(key) + ' ' + value.toUtf8().toBase64();
}

// The HTTP client of an upload: every status below 500 is a response; 500 and
// above fail like a transport error.
QCoro::Task<SupabaseHttpResponse> sendChecked(SupabaseHttpTransport& transport, SupabaseHttpRequest request)
{
    request.timeoutMs = kTimeoutMs;
    request.totalTimeoutMs = kTotalTimeoutMs;
    SupabaseHttpResponse response = co_await transport.send(std::move(request));
    // A 503 on a chunk thus reaches the retry loop like a lost connection, while a 404 comes back
    // as a response and ends the upload at once. The creating POST has no retry.
    if (response.status >= 500)
        throw SupabaseHttpException(QStringLiteral("HTTP %1").arg(response.status), response.status);
    co_return response;
}

// An absolute upload location is trusted with the token only on the
// project's host and port, over https or the project's own scheme.
bool isProjectLocation(const QUrl& location, const QUrl& project)
{
    if (!location.isValid() || location.host().isEmpty())
        return false;
    const QString scheme = location.scheme().toLower();
    const QString projectScheme = project.scheme().toLower();
    if (scheme != QStringLiteral("https") && scheme != projectScheme)
        return false;
    // A missing port counts as the scheme's default, so an https address without a port equals the
    // same host with port 443.
    const auto defaultPort = [](const QString& s) { return s == QStringLiteral("https") ? 443 : 80; };
    // An http project on port 80 therefore does not match an https location without a port, as 443
    // differs from 80. A location with a user name or password in it is refused too.
    return location.host().compare(project.host(), Qt::CaseInsensitive) == 0
           && location.port(defaultPort(scheme)) == project.port(defaultPort(projectScheme))
           && location.userInfo().isEmpty();
}

QString errorText(const std::exception& e)
{
    if (auto* s = dynamic_cast<const SupabaseException*>(&e))
        return s->message();
    return QString::fromUtf8(e.what());
}

} // namespace

FileByteBlockStream::FileByteBlockStream(QString path, qint64 blockSize) : m_path(std::move(path)), m_blockSize(blockSize)
{
}

QCoro::Task<std::optional<QByteArray>> FileByteBlockStream::next()
{
    // The file is opened on the first call, so a missing file is reported here and not by the
    // constructor. The open file keeps the read position between calls.
    if (!m_file) {
        m_file = std::make_unique<QFile>(m_path);
        if (!m_file->open(QIODevice::ReadOnly))
            throw std::runtime_error(("Could not read the file: " + m_file->errorString()).toStdString());
    }
    if (m_file->atEnd())
        co_return std::nullopt;
    QByteArray block = m_file->read(m_blockSize);
    // An empty read can mean an error or the end. The error is checked first, or a failed read
    // would pass for the end of the data.
    if (block.isEmpty() && m_file->error() != QFileDevice::NoError)
        throw std::runtime_error(("Could not read the file: " + m_file->errorString()).toStdString());
    if (block.isEmpty())
        co_return std::nullopt;
    co_return block;
}

QCoro::Task<std::optional<QByteArray>> MemoryByteBlockStream::next()
{
    if (m_position >= m_bytes.size())
        co_return std::nullopt;
    // mid() stops at the end of the data: 10 bytes in blocks of 4 come out as 4, 4 and 2, then
    // none. The block size must be above zero for the position to advance.
    QByteArray block = m_bytes.mid(m_position, m_blockSize);
    m_position += block.size();
    co_return block;
}

// The token is read once and serves the whole upload; a missing one becomes empty text, which the
// other overload rejects. The stream is held by reference and must live until the task ends.
QCoro::Task<QString> ResumableUploadService::upload(QString bucket, QString contentType, qint64 totalLength,
                                                    QString objectPath, Progress onProgress, ByteBlockStream& stream)
{
    auto& client = SupabaseClient::instance();
    ResumableUploadContext context;
    context.accessToken = client.auth().accessToken().value_or(QString());
    context.storageUrl = client.storage().url();
    // Captures the storage object by reference, so it must outlive the upload.
    context.publicUrl = [&storage = client.storage()](const QString& b, const QString& p) {
        return storage.publicUrl(b, p);
    };
    context.scheduler = client.options().scheduler;
    co_return co_await upload(std::move(context), std::move(bucket), std::move(contentType), totalLength,
                              std::move(objectPath), std::move(onProgress), stream);
}

QCoro::Task<QString> ResumableUploadService::upload(ResumableUploadContext context, QString bucket,
                                                    QString contentType, qint64 totalLength, QString objectPath,
                                                    Progress onProgress, ByteBlockStream& stream)
{
    if (context.accessToken.isEmpty())
        throw ResumableUploadException(QStringLiteral("Not signed in — cannot upload."));
    // Owns the transport only when the context brings none, and has to live as long as the raw
    // pointer below is used.
    std::unique_ptr<SupabaseHttpTransport> own;
    SupabaseHttpTransport* transport = context.transport;
    if (!transport) {
        own = std::make_unique<NetworkSupabaseTransport>();
        transport = own.get();
    }
    Scheduler& scheduler = context.scheduler ? *context.scheduler : Scheduler::system();

    QString projectUrl = context.storageUrl;
    // Cut back to the project root because the request path and a relative location both begin at
    // the root; otherwise "/storage/v1" would appear twice.
    if (projectUrl.endsWith(QStringLiteral("/storage/v1")))
        projectUrl.chop(QStringLiteral("/storage/v1").size());
    const QByteArray bearer = "Bearer " + context.accessToken.toUtf8();

    // 1. Create the upload.
    SupabaseHttpRequest create;
    create.method = "POST";
    create.url = QUrl(projectUrl + QStringLiteral("/storage/v1/upload/resumable"));
    create.headers = {{"Authorization", bearer},
                      {"Tus-Resumable", "1.0.0"},
                      {"Upload-Length", QByteArray::number(totalLength)},
                      {"Upload-Metadata", metadataPair("bucketName", bucket) + ',' + metadataPair("objectName", objectPath)
                                              + ',' + metadataPair("contentType", contentType) + ','
                                              + metadataPair("cacheControl", QStringLiteral("3600"))}};
    const SupabaseHttpResponse created = co_await sendChecked(*transport, std::move(create));
    if (created.status != 201) {
        const QString report = QStringLiteral("Could not start upload (HTTP %1)").arg(created.status);
        const QString body = QString::fromUtf8(created.body);
        // The first text includes the server's body, the second leaves it out.
        throw ResumableUploadException(body.isEmpty() ? report : report + QStringLiteral(": ") + body, report);
    }
    QString location = QString::fromUtf8(created.header("location").value_or(QByteArray()));
    if (location.isEmpty())
        throw ResumableUploadException(QStringLiteral("Upload started but the server returned no location."));
    if (!location.startsWith(QStringLiteral("http")))
        location = projectUrl + location;
    // Has to come before the first PATCH, which sends the bearer token to this address.
    if (!isProjectLocation(QUrl(location, QUrl::StrictMode), QUrl(projectUrl)))
        throw ResumableUploadException(QStringLiteral("Upload started but the server returned an unexpected location."));

    // 2. Send the data in chunks of exactly kChunkSize bytes.
    qint64 offset = 0;
    // Bytes read but not yet sent. Both lambdas below work on this buffer and on offset by
    // reference.
    QByteArray buffer;
    // The lambdas are coroutines and reach their captures through the closure object, so they must
    // stay named locals that outlive each await.
    auto sendChunk = [&](QByteArray chunk) -> QCoro::Task<void> {
        const qint64 length = chunk.size();
        // At most three attempts: a wait of 1 second after the first failure, 2 seconds after the
        // second, and the third ends the upload.
        for (int attempt = 0;; ++attempt) {
            SupabaseHttpRequest patch;
            patch.method = "PATCH";
            patch.url = QUrl(location);
            patch.headers = {{"Authorization", bearer},
                             {"Tus-Resumable", "1.0.0"},
                             {"Upload-Offset", QByteArray::number(offset)},
                             {"Content-Type", "application/offset+octet-stream"},
                             {"content-length", QByteArray::number(length)}};
            // Copied, not moved, because a retry sends the same bytes again.
            patch.body = chunk;
            SupabaseHttpResponse response;
            QString failure;
            try {
                response = co_await sendChecked(*transport, std::move(patch));
            } catch (const SupabaseCancelledException&) {
                // Caught ahead of the general handler, so that a cancelled upload is not retried.
                throw;
            } catch (const SupabaseException& e) {
                // Only the text is kept here, because co_await is not allowed inside a handler and
                // the retry has to sleep.
                failure = errorText(e);
            }
            if (!failure.isNull()) {
                if (attempt < 2) {
                    co_await scheduler.sleep(attempt == 0 ? 1000 : 2000);
                    continue;
                }
                // An offset of 12582912 bytes reads as "12.0 MB".
                throw ResumableUploadException(
                    (QStringLiteral("Upload failed at %1 MB. ").arg(double(offset) / 1048576.0, 0, 'f', 1) + failure)
                        .trimmed());
            }
            if (response.status != 204 && response.status != 200)
                throw ResumableUploadException(QStringLiteral("Chunk rejected (HTTP %1).").arg(response.status));
            bool ok = false;
            const qint64 confirmed = response.header("upload-offset").value_or(QByteArray()).trimmed().toLongLong(&ok);
            // The server's own count wins; a missing or unreadable header falls back to adding the
            // chunk's length.
            offset = ok ? confirmed : offset + length;
            if (onProgress)
                onProgress(offset, totalLength);
            co_return;
        }
    };
    // Without force only full chunks leave: of 14 MiB, two chunks of 6 MiB are sent and 2 MiB stay
    // until the forced call. An empty buffer sends nothing, so an empty stream makes no PATCH.
    auto flush = [&](bool force) -> QCoro::Task<void> {
        while (buffer.size() > kChunkSize - 1 || (force && !buffer.isEmpty())) {
            const qsizetype take = std::min<qsizetype>(buffer.size(), kChunkSize);
            QByteArray chunk = buffer.left(take);
            buffer.remove(0, take);
            co_await sendChunk(std::move(chunk));
        }
    };

    // Reading waits for sending, so the buffer holds less than one chunk plus the latest block,
    // whatever the size of the file.
    while (true) {
        std::optional<QByteArray> block = co_await stream.next();
        if (!block)
            break;
        buffer.append(*block);
        co_await flush(false);
    }
    co_await flush(true);

    // Catches a stream that does not match its declared length: 10 bytes announced as 12 end with
    // "Upload finished at 10 of 12 bytes."
    if (offset != totalLength)
        throw ResumableUploadException(
            QStringLiteral("Upload finished at %1 of %2 bytes.").arg(offset).arg(totalLength));
    // Empty text here means only that the context has no publicUrl function; the upload itself is
    // complete.
    co_return context.publicUrl ? context.publicUrl(bucket, objectPath) : QString();
}

} // namespace ferrolyn
