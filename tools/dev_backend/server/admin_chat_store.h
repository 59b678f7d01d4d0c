#pragma once

// The console's reads and writes on order chats that the participants' own
// calls do not need: channels by reference text, a channel's first moderator,
// removing one message, and who may no longer post. A ban is per channel and
// keeps the participant's read access. Every statement binds its values.
//
// Table:
//   chat_bans (channel_id TEXT, user_id INTEGER, banned_by INTEGER, created_at INTEGER ms;
//              PRIMARY KEY (channel_id, user_id))

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn::devbackend {

class Store;

class ChatAdminStore {
public:
    explicit ChatAdminStore(Store& store);

    // Ids of the channels whose reference contains `search` (any letter case;
    // "%" and "_" match themselves), newest message first, then newest channel.
    QStringList channelIds(const QString& search);
    // The first user who posted in the channel as its moderator.
    std::optional<qint64> firstModerator(const QString& channelId);
    // False when the message is not in that channel.
    bool deleteMessage(const QString& channelId, qint64 messageId);

    // True when the ban is new; false when the participant was banned before.
    bool ban(const QString& channelId, qint64 userId, qint64 bannedBy, qint64 atMs);
    bool isBanned(const QString& channelId, qint64 userId);

private:
    QSqlDatabase m_db;
};

// The check the order chat's send runs for its buyer and seller.
bool isBannedFromChat(Store& store, const QString& channelId, qint64 userId);

} // namespace ferrolyn::devbackend
