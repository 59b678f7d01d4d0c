#pragma once

// Chat attachments: the size cap, reading a picked file off the UI thread,
// and the upload of its bytes to the signed URL. The upload goes through a
// plain network client (no bearer token, API key or security header) and
// only to the backend's storage origin over https (http on a loopback host).

#include "features/chat/chat_models.h"

#include <QCoroTask>
#include <QUrl>

#include <stdexcept>
#include <variant>

namespace ferrolyn {

// The largest file a chat message may carry (the backend's storage body cap).
inline constexpr qint64 kMaxChatAttachmentBytes = 8LL * 1024 * 1024;

// A refused or failed upload; `what()` is safe to log (never the signed URL).
class ChatUploadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The storage origin (scheme, host, port) of the configured backend.
QUrl chatStorageOrigin();
// Whether bytes may be sent to `url`: https on the storage origin, or http on a loopback one.
bool isAllowedChatUploadUrl(const QUrl& url, const QUrl& storageOrigin);
// Whether a message's attachment may be opened: an http(s) URL with a host.
bool isOpenableChatAttachmentUrl(const QUrl& url);

class ChatAttachmentUploader {
public:
    virtual ~ChatAttachmentUploader() = default;
    // PUTs `bytes` to `signedUrl` with the Content-Type; throws ChatUploadError.
    virtual QCoro::Task<void> upload(QString signedUrl, QByteArray bytes, QString mimeType);
    // For tests: the origin uploads must go to (the configured backend's when empty).
    void setStorageOrigin(QUrl origin) { m_origin = std::move(origin); }

private:
    QUrl m_origin;
};

// A picked file read from disk, or the message telling why it was not.
using ChatFileRead = std::variant<PickedChatFile, QString>;
// Checks the size before reading; reads on a worker thread.
QCoro::Task<ChatFileRead> readChatAttachmentFile(QString path, qint64 maxBytes = kMaxChatAttachmentBytes);
// The MIME type the picker sends for a file name's extension.
QString guessChatMimeType(const QString& fileName);

} // namespace ferrolyn
