/*
 * Keeps chat channels, messages and read marks in three SQL tables on the database connection of
 * the Store. Each call goes through a small set of helpers that prepare, bind and execute a
 * statement and turn any SQL error into an exception, so an empty result means no such row and not
 * a failure. Rows are read by column position, which ties the SELECT texts to the functions that
 * decode them. The constructor creates the tables, so the other methods can rely on them. Access
 * rights are left to the callers.
 */
#include "server/chat_store.h"

#include "server/store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <stdexcept>

namespace ferrolyn::devbackend {

namespace chat_store_detail {

// Each statement can run again on an existing database without touching its data. The UNIQUE
// reference allows one channel per PO number, and the index on channel and id serves the
// newest-first query in latest.
const char* const kChatSchema[] = {
    "CREATE TABLE IF NOT EXISTS chat_channels (id TEXT PRIMARY KEY, reference_id TEXT NOT NULL UNIQUE,"
    " order_id INTEGER NOT NULL, status TEXT NOT NULL, created_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS chat_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, channel_id TEXT NOT NULL,"
    " sender_user_id INTEGER NOT NULL, role TEXT NOT NULL, content_type TEXT NOT NULL, text TEXT,"
    " file_path TEXT, file_name TEXT, file_size INTEGER, mime_type TEXT, likes TEXT NOT NULL,"
    " created_at INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS chat_messages_channel ON chat_messages (channel_id, id)",
    "CREATE TABLE IF NOT EXISTS chat_reads (channel_id TEXT NOT NULL, user_id INTEGER NOT NULL,"
    " last_read_at INTEGER NOT NULL, PRIMARY KEY (channel_id, user_id))",
};

// Binds values by position, so their order must follow the question marks. The returned query has
// been executed but stands before its first row; callers must call next() before reading.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error(("chat store: " + q.lastError().text()).toStdString());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error(("chat store: " + q.lastError().text()).toStdString());
    return q;
}

// Expects the columns in the order id, reference_id, order_id, status, created_at, so both channel
// SELECTs must keep it.
ChatChannelRow channelFrom(const QSqlQuery& q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toString(),
            q.value(4).toLongLong()};
}

// The column order is fixed by the indexes 0 to 11 in messageFrom. The text ends in a space
// because callers append their WHERE directly.
const QString kMessageColumns = QStringLiteral(
    "SELECT id, channel_id, sender_user_id, role, content_type, text, file_path, file_name, file_size, mime_type,"
    " likes, created_at FROM chat_messages ");

ChatMessageRow messageFrom(const QSqlQuery& q)
{
    ChatMessageRow m;
    m.id = q.value(0).toLongLong();
    m.channelId = q.value(1).toString();
    m.senderUserId = q.value(2).toLongLong();
    m.role = q.value(3).toString();
    m.contentType = q.value(4).toString();
    // NULL stays an unset text, so a message with only a file differs from one with an empty text.
    if (!q.value(5).isNull())
        m.text = q.value(5).toString();
    m.filePath = q.value(6).toString();
    m.fileName = q.value(7).toString();
    m.fileSize = q.value(8).toLongLong();
    m.mimeType = q.value(9).toString();
    // Likes that cannot be parsed or are not an array read as an empty list, so one damaged row
    // does not make the whole history fail.
    const Json likes = tryParseJson(q.value(10).toString()).value_or(Json::array());
    if (likes.is_array()) {
        for (const Json& l : likes)
            m.likes << jsonToText(l);
    }
    m.createdAtMs = q.value(11).toLongLong();
    return m;
}

// Stores an empty string as NULL; messageFrom reads that back as an empty string, so the round
// trip is lossless for the file fields.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// User ids are written as JSON strings, so likes by 12 and 40 become an array of the texts 12 and
// 40.
QString likesText(const QStringList& likes)
{
    Json list = Json::array();
    for (const QString& l : likes)
        list.push_back(toStd(l));
    return dumpJsonString(list);
}

const QString kInsertMessage = QStringLiteral(
    "INSERT INTO chat_messages (channel_id, sender_user_id, role, content_type, text,"
    " file_path, file_name, file_size, mime_type, likes, created_at)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Runs the prepared kInsertMessage for `row` and stores the new id in it.
void insertPrepared(QSqlQuery& q, ChatMessageRow& row)
{
    // The order must match the column list of kInsertMessage. The id is left out because the
    // database assigns it.
    const QVariantList values{row.channelId, row.senderUserId, row.role, row.contentType,
                              row.text ? QVariant(*row.text) : QVariant(QMetaType(QMetaType::QString)),
                              textOrNull(row.filePath), textOrNull(row.fileName), row.fileSize,
                              textOrNull(row.mimeType), likesText(row.likes), row.createdAtMs};
    // Binding by index replaces the values of the previous row, which lets addMessages reuse one
    // prepared query for many rows.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw std::runtime_error(("chat store: " + q.lastError().text()).toStdString());
    row.id = q.lastInsertId().toLongLong();
}

QSqlQuery prepareInsert(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.prepare(kInsertMessage))
        throw std::runtime_error(("chat store: " + q.lastError().text()).toStdString());
    return q;
}

} // namespace chat_store_detail

namespace csdb = chat_store_detail;

ChatStore::ChatStore(Store& store) : m_db(store.database())
{
    for (const char* sql : csdb::kChatSchema)
        csdb::run(m_db, QString::fromLatin1(sql), {});
}

std::optional<ChatChannelRow> ChatStore::channel(const QString& id)
{
    QSqlQuery q = csdb::run(m_db, QStringLiteral("SELECT id, reference_id, order_id, status, created_at FROM chat_channels WHERE id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return csdb::channelFrom(q);
}

std::optional<ChatChannelRow> ChatStore::channelForReference(const QString& referenceId)
{
    QSqlQuery q = csdb::run(m_db, QStringLiteral("SELECT id, reference_id, order_id, status, created_at FROM chat_channels WHERE reference_id = ?"),
                            {referenceId});
    if (!q.next())
        return std::nullopt;
    return csdb::channelFrom(q);
}

// A duplicate id or reference breaks a table constraint and throws, so callers look the reference
// up first.
ChatChannelRow ChatStore::createChannel(ChatChannelRow row)
{
    csdb::run(m_db, QStringLiteral("INSERT INTO chat_channels (id, reference_id, order_id, status, created_at) VALUES (?, ?, ?, ?, ?)"),
              {row.id, row.referenceId, row.orderId, row.status, row.createdAt});
    return row;
}

void ChatStore::setStatus(const QString& channelId, const QString& status)
{
    csdb::run(m_db, QStringLiteral("UPDATE chat_channels SET status = ? WHERE id = ?"), {status, channelId});
}

ChatMessageRow ChatStore::addMessage(ChatMessageRow row)
{
    QSqlQuery q = csdb::prepareInsert(m_db);
    csdb::insertPrepared(q, row);
    return row;
}

// Inserts all rows with one prepared statement and fills in their ids. If the transaction started,
// an error on any row undoes the earlier ones before the exception goes on; the ids already
// written into rows then refer to nothing.
void ChatStore::addMessages(std::vector<ChatMessageRow>& rows)
{
    // When no transaction could be started, the inserts still run, and this method then neither
    // commits nor rolls back.
    const bool began = m_db.transaction();
    try {
        QSqlQuery q = csdb::prepareInsert(m_db);
        for (ChatMessageRow& row : rows)
            csdb::insertPrepared(q, row);
    } catch (...) {
        if (began)
            m_db.rollback();
        throw;
    }
    if (began)
        m_db.commit();
}

std::optional<ChatMessageRow> ChatStore::message(qint64 id)
{
    QSqlQuery q = csdb::run(m_db, csdb::kMessageColumns + QStringLiteral("WHERE id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return csdb::messageFrom(q);
}

// Takes the newest rows first so that LIMIT cuts off the old ones, then reverses them. With ids 1
// to 5 and a limit of 3 the query yields 5, 4, 3 and the caller gets 3, 4, 5.
std::vector<ChatMessageRow> ChatStore::latest(const QString& channelId, int limit)
{
    QSqlQuery q = csdb::run(m_db, csdb::kMessageColumns + QStringLiteral("WHERE channel_id = ? ORDER BY id DESC LIMIT ?"),
                            {channelId, limit});
    std::vector<ChatMessageRow> out;
    while (q.next())
        out.push_back(csdb::messageFrom(q));
    std::reverse(out.begin(), out.end());
    return out;
}

// Replaces the whole list, so callers pass the complete set of likes and not just the change.
void ChatStore::setLikes(qint64 messageId, const QStringList& likes)
{
    csdb::run(m_db, QStringLiteral("UPDATE chat_messages SET likes = ? WHERE id = ?"), {csdb::likesText(likes), messageId});
}

int ChatStore::messageCount(const QString& channelId)
{
    QSqlQuery q = csdb::run(m_db, QStringLiteral("SELECT COUNT(*) FROM chat_messages WHERE channel_id = ?"), {channelId});
    return q.next() ? q.value(0).toInt() : 0;
}

// Keeps one row per channel and user: the first call inserts it and later ones overwrite the time,
// even with an earlier one.
void ChatStore::setLastRead(const QString& channelId, qint64 userId, qint64 atMs)
{
    csdb::run(m_db, QStringLiteral("INSERT INTO chat_reads (channel_id, user_id, last_read_at) VALUES (?, ?, ?)"
                                   " ON CONFLICT (channel_id, user_id) DO UPDATE SET last_read_at = excluded.last_read_at"),
              {channelId, userId, atMs});
}

// No value means the user has never marked this channel as read, which is different from a time of
// 0.
std::optional<qint64> ChatStore::lastRead(const QString& channelId, qint64 userId)
{
    QSqlQuery q = csdb::run(m_db, QStringLiteral("SELECT last_read_at FROM chat_reads WHERE channel_id = ? AND user_id = ?"),
                            {channelId, userId});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

} // namespace ferrolyn::devbackend
