/*
 * Builds requests for the storage service and sends them through the transport given at
 * construction, which is held by reference and so must outlive the client. Upload and download
 * follow one path: objectUrl makes the address, bearer picks the credential, the coroutine waits
 * for the reply, and a status outside 200..299 goes to throwStorageFailure. publicUrl only
 * composes an address and sends nothing.
 */
#include "core/supabase/supabase_storage.h"

#include "core/supabase/supabase_errors.h"
#include "core/utils/json.h"

namespace ferrolyn {

// Encoding the whole path at once would also turn "/" into "%2F", so it is split first: "a
// b/c?.png" becomes "a%20b/c%3F.png". Empty segments survive the split, so doubled slashes stay
// doubled.
QString encodeObjectPath(const QString& path)
{
    QStringList segments = path.split(QLatin1Char('/'));
    for (auto& segment : segments)
        segment = QString::fromUtf8(QUrl::toPercentEncoding(segment));
    return segments.join(QLatin1Char('/'));
}

SupabaseStorageClient::SupabaseStorageClient(QUrl projectUrl, QString apiKey, SupabaseHttpTransport& transport,
                                             TokenSource accessToken)
    : m_projectUrl(std::move(projectUrl)), m_apiKey(std::move(apiKey)), m_transport(transport),
      m_accessToken(std::move(accessToken))
{
}

QString SupabaseStorageClient::url() const
{
    // The trailing slash is stripped so that the appended part does not produce "//storage".
    QString base = m_projectUrl.toString(QUrl::StripTrailingSlash);
    return base + QStringLiteral("/storage/v1");
}

// `prefix` is inserted as it is and has to bring its own trailing slash. With "public/", bucket
// "a" and path "/x/y.png", the result ends in "/object/public/a/x/y.png"; leading slashes of the
// path are dropped because one is already added after the bucket.
QString SupabaseStorageClient::objectUrl(const QString& prefix, const QString& bucket, const QString& path) const
{
    QString clean = path;
    while (clean.startsWith(QLatin1Char('/')))
        clean.remove(0, 1);
    return url() + QStringLiteral("/object/") + prefix + encodeObjectPath(bucket) + QLatin1Char('/')
           + encodeObjectPath(clean);
}

QString SupabaseStorageClient::bearer() const
{
    // The token source is asked for each request, so a renewed token is used from the next request
    // on.
    const QString token = m_accessToken ? m_accessToken() : QString();
    return token.isEmpty() ? m_apiKey : token;
}

namespace {
// Takes the text from "message", then from "error", then falls back to the status, such as "HTTP
// 503". A body that is not JSON is treated as an empty object and so ends at that fallback.
[[noreturn]] void throwStorageFailure(const SupabaseHttpResponse& response)
{
    const Json body = tryParseJson(response.body).value_or(Json::object());
    QString message = jsonString(body, "message", jsonString(body, "error"));
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(response.status);
    throw SupabaseStorageException(message, response.status);
}
} // namespace

QCoro::Task<QString> SupabaseStorageClient::upload(QString bucket, QString path, QByteArray bytes,
                                                   StorageFileOptions options)
{
    SupabaseHttpRequest request;
    request.method = "POST";
    request.url = QUrl(objectUrl(QString(), bucket, path));
    // "apikey" carries the project key even when Authorization carries a user's token.
    request.headers = {{"apikey", m_apiKey.toUtf8()},
                       {"Authorization", "Bearer " + bearer().toUtf8()},
                       {"cache-control", "max-age=" + options.cacheControl.toUtf8()},
                       {"x-upsert", options.upsert ? "true" : "false"}};
    if (options.contentType)
        request.headers.append({"content-type", options.contentType->toUtf8()});
    request.body = std::move(bytes);
    const auto response = co_await m_transport.send(std::move(request));
    if (response.status < 200 || response.status >= 300)
        throwStorageFailure(response);
    const Json body = tryParseJson(response.body).value_or(Json::object());
    // Without a "Key" in the reply, the result is bucket and path as the caller passed them, not
    // percent-encoded.
    co_return jsonString(body, "Key", bucket + QLatin1Char('/') + path);
}

QCoro::Task<QByteArray> SupabaseStorageClient::download(QString bucket, QString path)
{
    SupabaseHttpRequest request;
    request.method = "GET";
    request.url = QUrl(objectUrl(QString(), bucket, path));
    request.headers = {{"apikey", m_apiKey.toUtf8()}, {"Authorization", "Bearer " + bearer().toUtf8()}};
    // Downloads set their own limits for size and total time; uploads keep the defaults of the
    // request.
    request.maxBodyBytes = NetworkSupabaseTransport::kDownloadMaxBodyBytes;
    request.totalTimeoutMs = NetworkSupabaseTransport::kDownloadTotalTimeoutMs;
    const auto response = co_await m_transport.send(std::move(request));
    if (response.status < 200 || response.status >= 300)
        throwStorageFailure(response);
    co_return response.body;
}

QString SupabaseStorageClient::publicUrl(const QString& bucket, const QString& path) const
{
    return objectUrl(QStringLiteral("public/"), bucket, path);
}

} // namespace ferrolyn
