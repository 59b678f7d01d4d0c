#pragma once

// The client of the backend's chat calls. Failures reach the caller as the
// `ApiException` kinds of the API client; a reply of the wrong shape fails
// with `ChatReplyError`.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "features/chat/chat_models.h"

#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace ferrolyn {

class ChatReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ChatOutgoingFile {
    QString fileName;
    QString filePath;
    qint64 fileSize = 0;
    QString mimeType;
};

class ChatService {
public:
    // `scheduler` paces the asks after a reply lost on the way.
    explicit ChatService(std::optional<ApiClient> client = std::nullopt, Scheduler& scheduler = Scheduler::system());
    virtual ~ChatService() = default;

    virtual QCoro::Task<ChatChannel> startChat(QString referenceId);
    virtual QCoro::Task<std::vector<ChatMessageModel>> fetchMessages(QString channelId);
    // The server id of the new message. Only the given parts are sent.
    QCoro::Task<QString> sendMessage(QString channelId, std::optional<QString> text,
                                     std::optional<ChatOutgoingFile> file);
    // Under `idempotencyKey` (none when empty): a message sent again with it is
    // posted once, and a reply lost on the way is asked about again.
    virtual QCoro::Task<QString> sendMessage(QString channelId, std::optional<QString> text,
                                             std::optional<ChatOutgoingFile> file, QString idempotencyKey);
    virtual QCoro::Task<ChatUploadTarget> requestUploadUrl(QString channelId, QString fileName, qint64 fileSize,
                                                           QString mimeType);
    virtual QCoro::Task<QStringList> likeMessage(QString messageId);
    virtual QCoro::Task<QStringList> unlikeMessage(QString messageId);
    virtual QCoro::Task<QDateTime> markRead(QString channelId);
    virtual QCoro::Task<void> sendTyping(QString channelId);

    // "chat/messages/" + the channel id as one encoded path segment.
    static QString messagesPath(const QString& channelId);

protected:
    ApiClient client() const;

private:
    std::optional<ApiClient> m_client;
    Scheduler* m_scheduler;
    Lifetime m_lifetime; // guards taken by resends: the scheduler is used while this service exists
};

extern const Provider<ChatService> chatServiceProvider;

} // namespace ferrolyn
