/*
 * Runs the moderation queries on the chat tables and keeps the list of bans, one row per channel
 * and user. Each statement goes through one helper that prepares, binds and executes it and throws
 * on failure, so the methods only read results. Constructing the store creates the tables it
 * needs, which is why the free function at the end can build one for a single question.
 */
#include "server/admin_chat_store.h"

#include "server/chat_store.h"
#include "server/store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>

namespace ferrolyn::devbackend {

namespace admin_chat_store_detail {

// Values bind by position, so their order must follow the question marks in the SQL.
QSqlQuery runChatAdmin(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error(("chat admin store: " + q.lastError().text()).toStdString());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error(("chat admin store: " + q.lastError().text()).toStdString());
    return q;
}

// Makes a search match literally: "PO_1%" becomes "PO\_1\%". The backslash is escaped too, as it
// is the escape character the LIKE clause names.
QString likeEscaped(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace admin_chat_store_detail

ChatAdminStore::ChatAdminStore(Store& store) : m_db(store.database())
{
    // The chat tables themselves belong to ChatStore.
    ChatStore tables(store);
    admin_chat_store_detail::runChatAdmin(
        m_db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS chat_bans (channel_id TEXT NOT NULL, user_id INTEGER NOT NULL,"
                       " banned_by INTEGER NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (channel_id, user_id))"),
        {});
}

// Channels with messages come first, the one with the newest message id leading; those without
// follow, newest channel first. An empty search becomes "%%", which matches any reference_id that
// is not NULL.
QStringList ChatAdminStore::channelIds(const QString& search)
{
    QSqlQuery q = admin_chat_store_detail::runChatAdmin(
        m_db,
        QStringLiteral("SELECT c.id FROM chat_channels c LEFT JOIN (SELECT channel_id, MAX(id) AS last_id FROM chat_messages"
                       " GROUP BY channel_id) m ON m.channel_id = c.id WHERE lower(c.reference_id) LIKE ? ESCAPE '\\'"
                       " ORDER BY m.last_id IS NULL, m.last_id DESC, c.created_at DESC, c.id"),
        {QStringLiteral("%") + admin_chat_store_detail::likeEscaped(search.toLower()) + QStringLiteral("%")});
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

// The lowest message id wins, so deleting that message can change who is reported.
std::optional<qint64> ChatAdminStore::firstModerator(const QString& channelId)
{
    QSqlQuery q = admin_chat_store_detail::runChatAdmin(
        m_db, QStringLiteral("SELECT sender_user_id FROM chat_messages WHERE channel_id = ? AND role = 'moderator' ORDER BY id LIMIT 1"),
        {channelId});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

bool ChatAdminStore::deleteMessage(const QString& channelId, qint64 messageId)
{
    QSqlQuery q = admin_chat_store_detail::runChatAdmin(
        m_db, QStringLiteral("DELETE FROM chat_messages WHERE id = ? AND channel_id = ?"), {messageId, channelId});
    return q.numRowsAffected() > 0;
}

// The primary key makes a second ban of the same user in a channel a no-op: the first banned_by
// and created_at stay, and the result is false.
bool ChatAdminStore::ban(const QString& channelId, qint64 userId, qint64 bannedBy, qint64 atMs)
{
    QSqlQuery q = admin_chat_store_detail::runChatAdmin(
        m_db,
        QStringLiteral("INSERT OR IGNORE INTO chat_bans (channel_id, user_id, banned_by, created_at) VALUES (?, ?, ?, ?)"),
        {channelId, userId, bannedBy, atMs});
    return q.numRowsAffected() > 0;
}

bool ChatAdminStore::isBanned(const QString& channelId, qint64 userId)
{
    QSqlQuery q = admin_chat_store_detail::runChatAdmin(
        m_db, QStringLiteral("SELECT 1 FROM chat_bans WHERE channel_id = ? AND user_id = ?"), {channelId, userId});
    return q.next();
}

// Builds a store per call, so the ban table exists even if nothing else has created it yet.
bool isBannedFromChat(Store& store, const QString& channelId, qint64 userId)
{
    return ChatAdminStore(store).isBanned(channelId, userId);
}

} // namespace ferrolyn::devbackend
