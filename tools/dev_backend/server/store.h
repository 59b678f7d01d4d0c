#pragma once

// The SQLite store of the development backend. Every statement binds its values.

#include "core/utils/json.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class QSqlQuery;

namespace ferrolyn::devbackend {

struct UserRow {
    qint64 id = 0;
    QString authId;
    QString email;
    QString passwordHash;
    QString kind; // "buyer", "seller" or "admin"
    QString role; // "user" or "super_admin"
    QString tenant;
    bool canImpersonate = false;
    Json user; // the user record of the login reply
};

struct UploadRow {
    QString id;
    qint64 userId = 0;
    QString bucket;
    QString object;
    QString contentType;
    qint64 length = 0;
    qint64 offset = 0;
};

struct ObjectRow {
    QString bucket;
    QString name;
    QString contentType;
    qint64 ownerId = 0; // 0: written by the server itself
    QString etag;
    qint64 size = 0;
};

class Store {
public:
    // Opens (and creates) the database file; throws std::runtime_error on failure.
    explicit Store(const QString& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool isEmpty();
    // The open connection, for tables kept by their own classes (`OrderStore`).
    QSqlDatabase database() const { return m_db; }
    QString meta(const QString& key);
    void setMeta(const QString& key, const QString& value);
    // The stored text of `key` read as JSON; nullopt when it is missing or not JSON.
    std::optional<Json> metaJson(const QString& key);

    // Users.
    qint64 insertUser(const UserRow& row); // row.id 0: the next free id
    std::optional<UserRow> userByEmail(const QString& email);
    std::optional<UserRow> userByAuthId(const QString& authId);
    std::optional<UserRow> userById(qint64 id);
    // Every user, by id.
    std::vector<UserRow> users();
    void setPassword(qint64 userId, const QString& hash);
    void setEmail(qint64 userId, const QString& email, const Json& user);

    // Refresh tokens, kept as hashes. `consume` marks an unused one used and
    // gives its user; a used one still gives it for `reuseSeconds` after its
    // first use (the reply to that use may have been lost); nullopt for an
    // unknown, expired, revoked or spent token.
    void addRefreshToken(const QString& tokenHash, qint64 userId, qint64 expiresAt);
    std::optional<qint64> consumeRefreshToken(const QString& tokenHash, qint64 now, qint64 reuseSeconds);
    void revokeRefreshTokens(qint64 userId);

    // One-time codes (password reset, e-mail change), keyed by purpose and subject.
    void putCode(const QString& purpose, const QString& subject, const QString& codeHash, qint64 expiresAt);
    bool checkCode(const QString& purpose, const QString& subject, const QString& codeHash, qint64 now);
    void dropCode(const QString& purpose, const QString& subject);
    // The subject holding an unexpired code of that purpose.
    std::optional<QString> subjectForCode(const QString& purpose, const QString& codeHash, qint64 now);

    // Per-user JSON rows (notifications, saved searches).
    void putRow(const QString& table, const QString& id, qint64 userId, const Json& value);
    std::vector<Json> rows(const QString& table, qint64 userId);
    std::optional<qint64> rowOwner(const QString& table, const QString& id);
    void deleteRow(const QString& table, const QString& id);

    // Product tags: one document per user.
    std::optional<Json> productTags(qint64 userId);
    void setProductTags(qint64 userId, const Json& tags);

    // Resumable uploads.
    void putUpload(const UploadRow& row);
    std::optional<UploadRow> upload(const QString& id);
    void setUploadOffset(const QString& id, qint64 offset);
    void deleteUpload(const QString& id);

    // Stored objects.
    void putObject(const ObjectRow& row);
    std::optional<ObjectRow> object(const QString& bucket, const QString& name);

    // Calls that are only recorded (analytics, feedback, logouts, login failures).
    void record(const QString& kind, qint64 userId, const Json& body);
    int recordCount(const QString& kind);

private:
    class Query;
    Query prepare(const QString& sql);
    QSqlDatabase m_db;
    QString m_connection;
    // Stored JSON texts read before, parsed: routes read the same rows and
    // lists at every request.
    std::optional<Json> parsed(const QByteArray& text);
    UserRow userFrom(QSqlQuery& q);
    Json parsedOrObject(const QVariant& value);
    QHash<QByteArray, std::optional<Json>> m_parsed;
    qsizetype m_parsedBytes = 0;
};

} // namespace ferrolyn::devbackend
