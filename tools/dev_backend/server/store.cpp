#include "server/store.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <stdexcept>

namespace ferrolyn::devbackend {

namespace {

// Run in full on each open. IF NOT EXISTS leaves existing tables and their rows alone, which also
// means that editing a column here does not alter a table an older database already has.
// Neighbouring string literals join into one statement, and only a comma ends it. The tables that
// isRowTable() accepts need the same id, user_id, body and seq columns, because they share their
// SQL.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, auth_id TEXT NOT NULL UNIQUE,"
    " email TEXT NOT NULL UNIQUE COLLATE NOCASE, password_hash TEXT NOT NULL, kind TEXT NOT NULL, role TEXT NOT NULL,"
    " tenant TEXT NOT NULL, can_impersonate INTEGER NOT NULL, user_json TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS refresh_tokens (token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " used INTEGER NOT NULL DEFAULT 0, expires_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS codes (purpose TEXT NOT NULL, subject TEXT NOT NULL COLLATE NOCASE,"
    " code_hash TEXT NOT NULL, expires_at INTEGER NOT NULL, PRIMARY KEY (purpose, subject))",
    "CREATE TABLE IF NOT EXISTS notifications (id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, body TEXT NOT NULL,"
    " seq INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS saved_searches (id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, body TEXT NOT NULL,"
    " seq INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS drafts (id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, body TEXT NOT NULL,"
    " seq INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS bom_uploads (id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, body TEXT NOT NULL,"
    " seq INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS product_tags (user_id INTEGER PRIMARY KEY, body TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS uploads (id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, bucket TEXT NOT NULL,"
    " object TEXT NOT NULL, content_type TEXT NOT NULL, length INTEGER NOT NULL, offset INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS objects (bucket TEXT NOT NULL, name TEXT NOT NULL, content_type TEXT NOT NULL,"
    " owner_id INTEGER NOT NULL, etag TEXT NOT NULL, size INTEGER NOT NULL, PRIMARY KEY (bucket, name))",
    "CREATE TABLE IF NOT EXISTS records (kind TEXT NOT NULL, user_id INTEGER NOT NULL, body TEXT NOT NULL,"
    " at INTEGER NOT NULL)",
};

// The per-user JSON tables `putRow` and friends may name.
bool isRowTable(const QString& table)
{
    // A table name cannot be bound as a parameter, so the row methods splice it into the SQL text.
    // This exact, case-sensitive list limits what can get there; a new row table must be added
    // here as well as to the schema.
    return table == QLatin1String("notifications") || table == QLatin1String("saved_searches")
        || table == QLatin1String("drafts") || table == QLatin1String("bom_uploads");
}

// Must run before the table name reaches any SQL. A wrong name is a mistake in the calling code,
// hence logic_error and not the runtime_error used for database failures.
void checkRowTable(const QString& table)
{
    if (!isRowTable(table))
        throw std::logic_error("not a row table");
}

} // namespace

// A prepared statement on its way to being run, meant for one chained expression:
// prepare(...).bind(...).run().
class Store::Query {
public:
    explicit Query(QSqlQuery query) : m_query(std::move(query)) {}
    // Values are positional: the first call fills the first question mark, and so on, so the order
    // of the calls has to follow the SQL.
    Query& bind(const QVariant& value)
    {
        m_query.addBindValue(value);
        return *this;
    }
    // Moves the statement out to the caller, so a Query can be run only once. The result stands
    // before its first row; next() has to succeed before value() is read.
    QSqlQuery run()
    {
        if (!m_query.exec())
            throw std::runtime_error(("database: " + m_query.lastError().text()).toStdString());
        return std::move(m_query);
    }

private:
    QSqlQuery m_query;
};

// Qt registers connections by name for the whole process, and adding a name again replaces the
// earlier connection. The random UUID lets several stores exist side by side.
Store::Store(const QString& path)
    : m_connection(QStringLiteral("devbackend-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The database and its WAL files (which take the database file's mode) are the owner's only.
    if (path != QLatin1String(":memory:")) {
        QFile file(path);
        // WriteOnly would truncate an existing file, so open() must stay behind the exists() test.
        // The new empty file is a valid start for SQLite, and creating it here lets the
        // permissions be narrowed before any data is written.
        if (!file.exists() && !file.open(QIODevice::WriteOnly))
            throw std::runtime_error(("cannot create the database: " + file.errorString()).toStdString());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (!m_db.open())
        throw std::runtime_error(("cannot open the database: " + m_db.lastError().text()).toStdString());
    // An in-memory database cannot use a write-ahead log and keeps its own journal mode.
    QSqlQuery pragma(m_db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // With the write-ahead log, NORMAL syncs at checkpoints only: a commit
    // survives the process ending, and is no longer a wait on the disk
    // before the reply and the realtime broadcast that follow it.
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    for (const char* statement : kSchema)
        prepare(QString::fromLatin1(statement)).run();
}

Store::~Store()
{
    m_db.close();
    // Qt requires that no QSqlDatabase copy still refers to a connection when it is removed, so
    // the member is reset to an empty handle first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// Syntax errors and unknown tables or columns show up here, before anything is bound.
Store::Query Store::prepare(const QString& sql)
{
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        throw std::runtime_error(("database: " + query.lastError().text()).toStdString());
    return Query(std::move(query));
}

// Looks at users only; the other tables may already hold rows.
bool Store::isEmpty()
{
    auto q = prepare(QStringLiteral("SELECT COUNT(*) FROM users")).run();
    return q.next() && q.value(0).toLongLong() == 0;
}

// A missing key gives a null string, which isEmpty() cannot tell from a stored empty value.
QString Store::meta(const QString& key)
{
    auto q = prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?")).bind(key).run();
    return q.next() ? q.value(0).toString() : QString();
}

// No value means a missing key, an empty text or a text that does not parse.
std::optional<Json> Store::metaJson(const QString& key)
{
    const QString text = meta(key);
    return text.isEmpty() ? std::nullopt : parsed(text.toUtf8());
}

// Caches parse results by the full text. A changed row has a different text and so a different
// key, which is why no write method has to invalidate anything. Failed parses are cached too, as
// empty optionals.
std::optional<Json> Store::parsed(const QByteArray& text)
{
    // Texts kept at most, in all and each; past the first figure they are all dropped.
    constexpr qsizetype kMaxBytes = 4 << 20;
    constexpr qsizetype kMaxText = 256 << 10;
    // A text of exactly 262144 bytes is still cached; a longer one is parsed again on each call,
    // so that one big value cannot push out many small ones.
    if (text.size() > kMaxText)
        return tryParseJson(text);
    const auto found = m_parsed.constFind(text);
    if (found != m_parsed.cend())
        return *found;
    std::optional<Json> value = tryParseJson(text);
    // With 4,100,000 bytes held, a new text of 100,000 would make 4,200,000, over the limit of
    // 4,194,304: the cache is emptied and the count restarts at 100,000. Only the size of the
    // texts is counted, not that of the parsed values.
    if (m_parsedBytes + text.size() > kMaxBytes) {
        m_parsed.clear();
        m_parsedBytes = 0;
    }
    m_parsed.insert(text, value);
    m_parsedBytes += text.size();
    return value;
}

// Text that does not parse reads as an empty object, so one bad row does not fail a whole listing.
// Valid JSON of another type is returned as it is.
Json Store::parsedOrObject(const QVariant& value)
{
    return parsed(value.toByteArray()).value_or(Json::object());
}

void Store::setMeta(const QString& key, const QString& value)
{
    prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)")).bind(key).bind(value).run();
}

// The indexes follow the column order of kUserColumns, not that of the table, so the two must
// change together. The query must already stand on a row.
UserRow Store::userFrom(QSqlQuery& q)
{
    UserRow row;
    row.id = q.value(0).toLongLong();
    row.authId = q.value(1).toString();
    row.email = q.value(2).toString();
    row.passwordHash = q.value(3).toString();
    row.role = q.value(4).toString();
    row.tenant = q.value(5).toString();
    row.canImpersonate = q.value(6).toBool();
    row.user = parsedOrObject(q.value(7));
    row.kind = q.value(8).toString();
    return row;
}

namespace {
// The trailing space matters: callers append WHERE or ORDER BY directly.
const QString kUserColumns =
    QStringLiteral("SELECT id, auth_id, email, password_hash, role, tenant, can_impersonate, user_json, kind FROM users ");
} // namespace

// An id of zero or less is bound as NULL, which makes SQLite assign one: with 7 as the highest id,
// the new user gets 8, while a given 42 stays 42. The id in use is returned. A duplicate id,
// auth_id or email throws, and emails that differ only in ASCII case count as duplicates.
qint64 Store::insertUser(const UserRow& row)
{
    auto q = prepare(QStringLiteral("INSERT INTO users (id, auth_id, email, password_hash, role, tenant, can_impersonate,"
                                     " user_json, kind) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"))
                  .bind(row.id > 0 ? QVariant(row.id) : QVariant())
                  .bind(row.authId)
                  .bind(row.email)
                  .bind(row.passwordHash)
                  .bind(row.role)
                  .bind(row.tenant)
                  .bind(row.canImpersonate ? 1 : 0)
                  .bind(QString::fromUtf8(dumpJson(row.user)))
                  .bind(row.kind)
                  .run();
    return q.lastInsertId().toLongLong();
}

// The column's NOCASE collation makes the match ignore ASCII case. Spaces are trimmed from the
// argument only, so emails have to be stored already trimmed to be found.
std::optional<UserRow> Store::userByEmail(const QString& email)
{
    auto q = prepare(kUserColumns + QStringLiteral("WHERE email = ?")).bind(email.trimmed()).run();
    return q.next() ? std::optional(userFrom(q)) : std::nullopt;
}

std::optional<UserRow> Store::userByAuthId(const QString& authId)
{
    auto q = prepare(kUserColumns + QStringLiteral("WHERE auth_id = ?")).bind(authId).run();
    return q.next() ? std::optional(userFrom(q)) : std::nullopt;
}

std::optional<UserRow> Store::userById(qint64 id)
{
    auto q = prepare(kUserColumns + QStringLiteral("WHERE id = ?")).bind(id).run();
    return q.next() ? std::optional(userFrom(q)) : std::nullopt;
}

std::vector<UserRow> Store::users()
{
    auto q = prepare(kUserColumns + QStringLiteral("ORDER BY id")).run();
    std::vector<UserRow> rows;
    while (q.next())
        rows.push_back(userFrom(q));
    return rows;
}

// An unknown id changes nothing and raises no error.
void Store::setPassword(qint64 userId, const QString& hash)
{
    prepare(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?")).bind(hash).bind(userId).run();
}

// Both columns change in one statement, so the email and the JSON cannot get out of step. If
// another user has the email, the call throws and neither changes.
void Store::setEmail(qint64 userId, const QString& email, const Json& user)
{
    prepare(QStringLiteral("UPDATE users SET email = ?, user_json = ? WHERE id = ?"))
        .bind(email)
        .bind(QString::fromUtf8(dumpJson(user)))
        .bind(userId)
        .run();
}

void Store::addRefreshToken(const QString& tokenHash, qint64 userId, qint64 expiresAt)
{
    prepare(QStringLiteral("INSERT INTO refresh_tokens (token_hash, user_id, used, expires_at) VALUES (?, ?, 0, ?)"))
        .bind(tokenHash)
        .bind(userId)
        .bind(expiresAt)
        .run();
}

// "used" is 0 for a token not used yet, the time of its first use, or -1
// once revoked (older data folders hold 1 for used: long past any window).
std::optional<qint64> Store::consumeRefreshToken(const QString& tokenHash, qint64 now, qint64 reuseSeconds)
{
    // Checking and marking happen in one statement, so two requests cannot both claim the first
    // use. Say now is 1000 and reuseSeconds 10: a fresh token gets used = 1000. At 1008 the bound
    // is 998 and it passes again; at 1011 the bound is 1001 and it fails. The CASE keeps the first
    // time, so repeats do not extend the window. With reuseSeconds at 0 the bound is now + 1,
    // which refuses even a second use within the same second.
    auto q = prepare(QStringLiteral("UPDATE refresh_tokens SET used = CASE WHEN used = 0 THEN ? ELSE used END"
                                     " WHERE token_hash = ? AND expires_at > ? AND (used = 0 OR used >= ?)"
                                     " RETURNING user_id"))
                  .bind(now)
                  .bind(tokenHash)
                  .bind(now)
                  .bind(reuseSeconds > 0 ? now - reuseSeconds : now + 1)
                  .run();
    // Unknown, expired, revoked and too-late tokens all give the same empty result.
    return q.next() ? std::optional(q.value(0).toLongLong()) : std::nullopt;
}

// Also overwrites the time of first use, which ends a reuse window that is still open.
void Store::revokeRefreshTokens(qint64 userId)
{
    prepare(QStringLiteral("UPDATE refresh_tokens SET used = -1 WHERE user_id = ?")).bind(userId).run();
}

// The primary key is purpose plus subject, so a new code replaces the earlier one and at most one
// is valid for each pair.
void Store::putCode(const QString& purpose, const QString& subject, const QString& codeHash, qint64 expiresAt)
{
    prepare(QStringLiteral("INSERT OR REPLACE INTO codes (purpose, subject, code_hash, expires_at) VALUES (?, ?, ?, ?)"))
        .bind(purpose)
        .bind(subject)
        .bind(codeHash)
        .bind(expiresAt)
        .run();
}

// Only reads: the code keeps matching until it expires, is replaced or is removed with dropCode().
// A caller that wants single use has to drop it after a match.
bool Store::checkCode(const QString& purpose, const QString& subject, const QString& codeHash, qint64 now)
{
    auto q = prepare(QStringLiteral("SELECT 1 FROM codes WHERE purpose = ? AND subject = ? AND code_hash = ?"
                                     " AND expires_at > ?"))
                  .bind(purpose)
                  .bind(subject)
                  .bind(codeHash)
                  .bind(now)
                  .run();
    return q.next();
}

void Store::dropCode(const QString& purpose, const QString& subject)
{
    prepare(QStringLiteral("DELETE FROM codes WHERE purpose = ? AND subject = ?")).bind(purpose).bind(subject).run();
}

// For callers that hold only the code. It takes the first match in no set order, so it relies on
// hashes being distinct within a purpose.
std::optional<QString> Store::subjectForCode(const QString& purpose, const QString& codeHash, qint64 now)
{
    auto q = prepare(QStringLiteral("SELECT subject FROM codes WHERE purpose = ? AND code_hash = ? AND expires_at > ?"))
                 .bind(purpose)
                 .bind(codeHash)
                 .bind(now)
                 .run();
    return q.next() ? std::optional(q.value(0).toString()) : std::nullopt;
}

// A new row gets the highest seq of the whole table plus one, across all users: 6 after 1, 2 and
// 5, or 1 in an empty table. For an id that already exists only the body changes; userId is
// ignored and the row keeps its owner, so callers that care must ask rowOwner() first.
void Store::putRow(const QString& table, const QString& id, qint64 userId, const Json& value)
{
    checkRowTable(table);
    // Replacing keeps the row's place in the list.
    prepare(QStringLiteral("INSERT INTO %1 (id, user_id, body, seq) VALUES (?, ?, ?,"
                           " (SELECT COALESCE(MAX(seq), 0) + 1 FROM %1))"
                           " ON CONFLICT(id) DO UPDATE SET body = excluded.body")
                .arg(table))
        .bind(id)
        .bind(userId)
        .bind(QString::fromUtf8(dumpJson(value)))
        .run();
}

// Newest first by first insertion, since a later putRow() on the same id leaves seq alone.
std::vector<Json> Store::rows(const QString& table, qint64 userId)
{
    checkRowTable(table);
    auto q = prepare(QStringLiteral("SELECT body FROM %1 WHERE user_id = ? ORDER BY seq DESC").arg(table))
                  .bind(userId)
                  .run();
    std::vector<Json> out;
    while (q.next())
        out.push_back(parsedOrObject(q.value(0)));
    return out;
}

std::optional<qint64> Store::rowOwner(const QString& table, const QString& id)
{
    checkRowTable(table);
    auto q = prepare(QStringLiteral("SELECT user_id FROM %1 WHERE id = ?").arg(table)).bind(id).run();
    return q.next() ? std::optional(q.value(0).toLongLong()) : std::nullopt;
}

// Takes no user id, so ownership has to be settled through rowOwner() beforehand. A missing id is
// not an error.
void Store::deleteRow(const QString& table, const QString& id)
{
    checkRowTable(table);
    prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table)).bind(id).run();
}

// No value means tags were never stored for this user, as distinct from a stored empty object.
std::optional<Json> Store::productTags(qint64 userId)
{
    auto q = prepare(QStringLiteral("SELECT body FROM product_tags WHERE user_id = ?")).bind(userId).run();
    return q.next() ? std::optional(parsedOrObject(q.value(0))) : std::nullopt;
}

void Store::setProductTags(qint64 userId, const Json& tags)
{
    prepare(QStringLiteral("INSERT OR REPLACE INTO product_tags (user_id, body) VALUES (?, ?)"))
        .bind(userId)
        .bind(QString::fromUtf8(dumpJson(tags)))
        .run();
}

// An existing id has its whole row replaced, offset included; setUploadOffset() changes the offset
// alone.
void Store::putUpload(const UploadRow& row)
{
    prepare(QStringLiteral("INSERT OR REPLACE INTO uploads (id, user_id, bucket, object, content_type, length, offset)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)"))
        .bind(row.id)
        .bind(row.userId)
        .bind(row.bucket)
        .bind(row.object)
        .bind(row.contentType)
        .bind(row.length)
        .bind(row.offset)
        .run();
}

std::optional<UploadRow> Store::upload(const QString& id)
{
    auto q = prepare(QStringLiteral("SELECT id, user_id, bucket, object, content_type, length, offset FROM uploads"
                                     " WHERE id = ?"))
                  .bind(id)
                  .run();
    if (!q.next())
        return std::nullopt;
    UploadRow row;
    row.id = q.value(0).toString();
    row.userId = q.value(1).toLongLong();
    row.bucket = q.value(2).toString();
    row.object = q.value(3).toString();
    row.contentType = q.value(4).toString();
    row.length = q.value(5).toLongLong();
    row.offset = q.value(6).toLongLong();
    return row;
}

// The offset is the new absolute position, not an amount to add.
void Store::setUploadOffset(const QString& id, qint64 offset)
{
    prepare(QStringLiteral("UPDATE uploads SET offset = ? WHERE id = ?")).bind(offset).bind(id).run();
}

void Store::deleteUpload(const QString& id)
{
    prepare(QStringLiteral("DELETE FROM uploads WHERE id = ?")).bind(id).run();
}

// Storing under the same bucket and name overwrites the entry, with its owner and etag.
void Store::putObject(const ObjectRow& row)
{
    prepare(QStringLiteral("INSERT OR REPLACE INTO objects (bucket, name, content_type, owner_id, etag, size)"
                           " VALUES (?, ?, ?, ?, ?, ?)"))
        .bind(row.bucket)
        .bind(row.name)
        .bind(row.contentType)
        .bind(row.ownerId)
        .bind(row.etag)
        .bind(row.size)
        .run();
}

std::optional<ObjectRow> Store::object(const QString& bucket, const QString& name)
{
    auto q = prepare(QStringLiteral("SELECT bucket, name, content_type, owner_id, etag, size FROM objects"
                                     " WHERE bucket = ? AND name = ?"))
                  .bind(bucket)
                  .bind(name)
                  .run();
    if (!q.next())
        return std::nullopt;
    ObjectRow row;
    row.bucket = q.value(0).toString();
    row.name = q.value(1).toString();
    row.contentType = q.value(2).toString();
    row.ownerId = q.value(3).toLongLong();
    row.etag = q.value(4).toString();
    row.size = q.value(5).toLongLong();
    return row;
}

// Append-only: the table has no key, so equal records pile up as separate rows. The time is taken
// here in seconds, unlike the token and code methods, which get theirs from the caller.
void Store::record(const QString& kind, qint64 userId, const Json& body)
{
    prepare(QStringLiteral("INSERT INTO records (kind, user_id, body, at) VALUES (?, ?, ?, ?)"))
        .bind(kind)
        .bind(userId)
        .bind(QString::fromUtf8(dumpJson(body)))
        .bind(QDateTime::currentSecsSinceEpoch())
        .run();
}

// Counts the records of a kind across all users.
int Store::recordCount(const QString& kind)
{
    auto q = prepare(QStringLiteral("SELECT COUNT(*) FROM records WHERE kind = ?")).bind(kind).run();
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace ferrolyn::devbackend
