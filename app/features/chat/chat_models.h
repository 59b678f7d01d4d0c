#pragma once

// The order chat's value types: a message, its channel, an upload target, the
// display record of one bubble, and the files and header data the chat panel
// passes around. All immutable; copies are made field by field.

#include "core/utils/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

struct ChatMessageModel {
    QString id;
    QString senderUserId;
    QString role;
    QString contentType = QStringLiteral("message");
    std::optional<QString> text;
    std::optional<QString> attachmentUrl;
    std::optional<QString> fileName;
    std::optional<qint64> attachmentSizeBytes;
    std::optional<QString> attachmentMimeType;
    QStringList likes;
    QDateTime createdAt;
    bool isPending = false;

    // Reads a reply's message object; absent or mistyped fields take their defaults.
    static ChatMessageModel fromJson(const Json& map);
    bool operator==(const ChatMessageModel&) const = default;
};

// Messages are shared between states; a changed message is a new object.
using ChatMessagePtr = std::shared_ptr<const ChatMessageModel>;
using ChatMessageList = std::vector<ChatMessagePtr>;

struct ChatChannel {
    QString channelId;
    QString referenceId;
    QString status = QStringLiteral("active");
    bool isReadOnly = false;

    // "read_only" true, or any status other than "active" (an absent one included), is read-only.
    static ChatChannel fromJson(const Json& map);
    // The same channel with `status`; read-only exactly when it is not "active".
    ChatChannel withStatus(const QString& status) const;
    bool operator==(const ChatChannel&) const = default;
};

struct ChatUploadTarget {
    QString path;
    QString signedUrl;
    static ChatUploadTarget fromJson(const Json& map);
    bool operator==(const ChatUploadTarget&) const = default;
};

// What one chat bubble shows.
struct VendorChatMessage {
    QString id;
    QString text;
    bool isMine = false;
    QString timeLabel;
    bool isModerator = false;
    bool isSystem = false;
    std::optional<QString> attachmentUrl;
    std::optional<QString> fileName;
    bool isPending = false;
    std::optional<QString> senderName;
    std::optional<QString> roleLabel;
    std::optional<QString> senderUserId;
    // The message's likes, and whether the signed-in user is among them.
    int likeCount = 0;
    bool likedByMe = false;
    bool operator==(const VendorChatMessage&) const = default;
};

// The chat header: title (also the thread's identity), counterparty company and name.
struct VendorChatParticipant {
    QString title;
    QString companyName;
    QString personName;
    bool operator==(const VendorChatParticipant&) const = default;
};

// A file chosen for a chat message.
struct PickedChatFile {
    QByteArray bytes;
    QString fileName;
    QString mimeType;
    bool operator==(const PickedChatFile&) const = default;
};

// The form in which every outgoing text is sent: invisible characters removed,
// CR LF and lone CR as LF, at most two LFs in a row, trimmed.
QString cleanOutgoingChatText(const QString& text);
// The invisible characters that outgoing texts never carry.
bool isInvisibleChatChar(QChar c);

} // namespace ferrolyn
