#pragma once

// Order chats in the development backend's SQLite file: one channel per
// reference (a PO number of a claimed order), its messages, and each user's
// last read time. Every statement binds its values.
//
// Tables:
//   chat_channels (id TEXT PRIMARY KEY, reference_id TEXT UNIQUE, order_id, status, created_at)
//   chat_messages (id INTEGER PRIMARY KEY, channel_id, sender_user_id, role, content_type, text,
//                  file_path, file_name, file_size, mime_type, likes TEXT, created_at INTEGER ms)
//   chat_reads    (channel_id, user_id, last_read_at; PRIMARY KEY (channel_id, user_id))

#include "core/utils/json.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn::devbackend {

class Backend;
class Store;

inline const QString kChatAttachmentsBucket = QStringLiteral("chat-attachments");

struct ChatChannelRow {
    QString id;
    QString referenceId;
    qint64 orderId = 0;
    QString status = QStringLiteral("active"); // "active", "read_only" or "closed"
    qint64 createdAt = 0;
};

struct ChatMessageRow {
    qint64 id = 0; // 0 on insert
    QString channelId;
    qint64 senderUserId = 0;
    QString role;
    QString contentType = QStringLiteral("message");
    std::optional<QString> text;
    QString filePath;
    QString fileName;
    qint64 fileSize = 0;
    QString mimeType;
    QStringList likes;
    qint64 createdAtMs = 0;
};

class ChatStore {
public:
    explicit ChatStore(Store& store);

    std::optional<ChatChannelRow> channel(const QString& id);
    std::optional<ChatChannelRow> channelForReference(const QString& referenceId);
    ChatChannelRow createChannel(ChatChannelRow row);
    void setStatus(const QString& channelId, const QString& status);

    ChatMessageRow addMessage(ChatMessageRow row);
    void addMessages(std::vector<ChatMessageRow>& rows); // one transaction
    std::optional<ChatMessageRow> message(qint64 id);
    // The newest `limit`, oldest first.
    std::vector<ChatMessageRow> latest(const QString& channelId, int limit);
    void setLikes(qint64 messageId, const QStringList& likes);
    int messageCount(const QString& channelId);

    void setLastRead(const QString& channelId, qint64 userId, qint64 atMs);
    std::optional<qint64> lastRead(const QString& channelId, qint64 userId);

private:
    QSqlDatabase m_db;
};

// A message as the chat calls answer it (a signed link for an attachment).
Json chatMessageJson(Backend& backend, const ChatMessageRow& m);

// Seeds channels on the claimed orders of the demo parties (once per data folder).
void seedChats(Backend& backend, ChatStore& chats);

} // namespace ferrolyn::devbackend
