/*
 * Reads a picked file into memory and sends bytes by PUT to a signed URL. The read answers with
 * either the file or a message for the user, while the upload reports trouble by throwing. Both
 * apply a size cap themselves, so neither depends on the other having run. The upload also
 * compares its target with the storage origin before a request is built.
 */
#include "features/chat/chat_attachment_upload.h"

#include "core/network/service_config.h"
#include "features/order_management/services/order_management_documents_service.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace ferrolyn {

QUrl chatStorageOrigin()
{
    // Only scheme, host and port are copied, so a path in the configured domain plays no part in
    // the comparison. A domain without a port gives -1, which QUrl takes as no port set.
    const QUrl domain(ServiceConfig::domain());
    QUrl origin;
    origin.setScheme(domain.scheme());
    origin.setHost(domain.host());
    origin.setPort(domain.port());
    return origin;
}

bool isAllowedChatUploadUrl(const QUrl& url, const QUrl& storageOrigin)
{
    // Chat uploads share the rule used for order documents, so a change there also changes where
    // chat bytes may go.
    return isAllowedOrderDocumentUrl(url, storageOrigin);
}

bool isOpenableChatAttachmentUrl(const QUrl& url)
{
    // Besides needing a host, a link that carries a user name or password is refused.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

QCoro::Task<void> ChatAttachmentUploader::upload(QString signedUrl, QByteArray bytes, QString mimeType)
{
    if (bytes.size() > kMaxChatAttachmentBytes)
        throw ChatUploadError("the attachment is larger than the upload cap");
    // Strict parsing makes a malformed URL invalid instead of letting QUrl repair it into an
    // address the backend did not send.
    const QUrl url(signedUrl, QUrl::StrictMode);
    const QUrl origin = m_origin.isEmpty() ? chatStorageOrigin() : m_origin;
    if (!isAllowedChatUploadUrl(url, origin))
        throw ChatUploadError("the upload URL is outside the storage origin");
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : mimeType);
    // A redirect is not followed, because its target has not passed the origin check. The 3xx
    // status then fails the range test below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(120000);
    // The manager is declared before the reply, so the reply is destroyed first. Both live in the
    // coroutine's frame until the transfer has ended.
    auto manager = std::make_unique<QNetworkAccessManager>();
    std::unique_ptr<QNetworkReply> reply(manager->put(request, bytes));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer arrived, so the network error is the only explanation. An HTTP
    // error such as 403 also sets an error on the reply, but is reported by its number below.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw ChatUploadError("the upload failed: " + reply->errorString().toStdString());
    if (status < 200 || status >= 300)
        throw ChatUploadError("the upload was refused with status " + std::to_string(status));
}

QCoro::Task<ChatFileRead> readChatAttachmentFile(QString path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        co_return QStringLiteral("The file could not be read.");
    // This early test avoids loading an oversized file. The limit is shown in whole megabytes:
    // 8388608 bytes reads as 8.
    if (info.size() > maxBytes)
        co_return QStringLiteral("This file is larger than %1 MB and cannot be sent.").arg(maxBytes / (1024 * 1024));
    const QString name = info.fileName();
    QFuture<ChatFileRead> future = QtConcurrent::run([path, name, maxBytes]() -> ChatFileRead {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("The file could not be read.");
        // The file may have grown since it was measured: never read past the cap.
        QByteArray bytes = file.read(maxBytes + 1);
        // The one extra byte requested above tells a file of exactly the cap, which passes, from a
        // longer one.
        if (bytes.size() > maxBytes)
            return QStringLiteral("This file is larger than %1 MB and cannot be sent.").arg(maxBytes / (1024 * 1024));
        return PickedChatFile{std::move(bytes), name, guessChatMimeType(name)};
    });
    co_return co_await future;
}

QString guessChatMimeType(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No extension when the only "." is the first character or the last.
    if (dot <= 0 || dot == fileName.size() - 1)
        return QStringLiteral("application/octet-stream");
    // Only the text after the last dot counts, in any letter case: "plan.v2.PDF" is looked up as
    // "pdf".
    const QString ext = fileName.mid(dot + 1).toLower();
    static const std::pair<const char*, const char*> kTypes[] = {
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"pdf", "application/pdf"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"csv", "text/csv"},
        {"zip", "application/zip"},
    };
    for (const auto& [e, type] : kTypes) {
        if (ext == QLatin1String(e))
            return QString::fromLatin1(type);
    }
    return QStringLiteral("application/octet-stream");
}

} // namespace ferrolyn
