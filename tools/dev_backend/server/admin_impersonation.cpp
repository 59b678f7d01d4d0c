/*
 * Lets a staff user open a session as a lower-ranked user of the same tenant, and keeps a trail of
 * what happened in it. The routes check the staff user and the target, then have the session
 * service issue or end the impersonation. ImpersonationStore keeps the state in three tables: the
 * impersonations, the tokens tied to them, and an audit list. An impersonation stops counting as
 * active when its ended flag is set or its expiry time is reached, and a lapse by time writes
 * nothing to the database. allowedWhileImpersonating is a separate rule on method and path.
 */
#include "server/admin_impersonation.h"

#include "server/auth_sessions.h"
#include "server/admin_access.h"
#include "server/admin_guard.h"
#include "server/backend.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace ferrolyn::devbackend {

namespace admin_impersonation_detail {

// IF NOT EXISTS lets the constructor run these on a database that already has the tables. Times
// are seconds since the epoch, and `seq` gives the audit rows their order even when several share
// a second.
const char* const kImpersonationSchema[] = {
    "CREATE TABLE IF NOT EXISTS impersonations (id TEXT PRIMARY KEY, admin_id INTEGER NOT NULL,"
    " target_id INTEGER NOT NULL, started_at INTEGER NOT NULL, expires_at INTEGER NOT NULL,"
    " ended INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS impersonation_tokens (token_hash TEXT PRIMARY KEY, impersonation_id TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS impersonation_audit (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " impersonation_id TEXT NOT NULL, event TEXT NOT NULL, admin_id INTEGER NOT NULL, target_id INTEGER NOT NULL,"
    " at INTEGER NOT NULL, detail TEXT NOT NULL)",
};

// Values are bound by position, so their order must follow the question marks in the SQL. The
// executed query is returned for callers to read rows or the affected count from. A database
// failure throws std::runtime_error, not HttpError.
QSqlQuery run(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error(("database: " + q.lastError().text()).toStdString());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error(("database: " + q.lastError().text()).toStdString());
    return q;
}

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// Admin and target ids are copied into each audit row, so the trail can be read without joining
// the impersonations table. `detail` should not use the keys "event", "admin_id", "target_id" or
// "at", because reading the trail overwrites them.
void audit(QSqlDatabase db, const ImpersonationRow& row, const char* event, const Json& detail)
{
    run(db,
        QStringLiteral("INSERT INTO impersonation_audit (impersonation_id, event, admin_id, target_id, at, detail)"
                       " VALUES (?, ?, ?, ?, ?, ?)"),
        {row.id, QString::fromLatin1(event), row.adminId, row.targetId, QDateTime::currentSecsSinceEpoch(),
         QString::fromUtf8(dumpJson(detail))});
}

// Id and e-mail come from the row itself, the rest from its JSON user document. Missing names and
// type become empty text, while a missing company becomes null.
Json impersonableRow(const UserRow& row)
{
    Json out = Json::object();
    out["id"] = row.id;
    out["first_name"] = row.user.value("first_name", Json(""));
    out["last_name"] = row.user.value("last_name", Json(""));
    out["email_id"] = row.email.toStdString();
    out["type"] = row.user.value("type", Json(""));
    out["company_id"] = row.user.contains("company_id") ? row.user.at("company_id") : Json();
    return out;
}

// A staff user who may impersonate, acting in their own session.
Caller requireImpersonator(Backend& backend, const Request& request)
{
    const Caller caller = backend.sessions().require(request);
    // A non-zero impersonatorId means the session is itself an impersonation, so impersonations
    // cannot be nested.
    if (roleRank(caller.role) == 0 || !caller.canImpersonate || caller.impersonatorId != 0)
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("This account may not impersonate."));
    // These are the two checks requireAdmin makes after resolving the session, run here on the
    // caller already in hand.
    requireAdminAccess(caller, request, AdminAccess::Admin);
    requireScreenAccess(backend, caller, request);
    return caller;
}

} // namespace admin_impersonation_detail

// The tables are created here, so the other methods can rely on them.
ImpersonationStore::ImpersonationStore(QSqlDatabase db) : m_db(std::move(db))
{
    for (const char* sql : admin_impersonation_detail::kImpersonationSchema)
        admin_impersonation_detail::run(m_db, QString::fromLatin1(sql), {});
}

// expiresAt is an absolute time in seconds that the caller has worked out, not a duration. The
// returned row has `ended` at its default, false, matching the 0 inserted.
ImpersonationRow ImpersonationStore::start(qint64 adminId, qint64 targetId, qint64 expiresAt)
{
    ImpersonationRow row;
    row.id = randomToken(12);
    row.adminId = adminId;
    row.targetId = targetId;
    row.expiresAt = expiresAt;
    admin_impersonation_detail::run(
        m_db,
        QStringLiteral("INSERT INTO impersonations (id, admin_id, target_id, started_at, expires_at, ended)"
                       " VALUES (?, ?, ?, ?, ?, 0)"),
        {row.id, adminId, targetId, admin_impersonation_detail::nowSeconds(), expiresAt});
    admin_impersonation_detail::audit(m_db, row, "start", Json{{"expires_at", expiresAt}});
    return row;
}

std::optional<ImpersonationRow> ImpersonationStore::find(const QString& id)
{
    QSqlQuery q = admin_impersonation_detail::run(
        m_db, QStringLiteral("SELECT id, admin_id, target_id, expires_at, ended FROM impersonations WHERE id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    ImpersonationRow row;
    row.id = q.value(0).toString();
    row.adminId = q.value(1).toLongLong();
    row.targetId = q.value(2).toLongLong();
    row.expiresAt = q.value(3).toLongLong();
    row.ended = q.value(4).toInt() != 0;
    return row;
}

// The expiry second itself is already outside: with expiresAt 1000 the row is active at 999 and
// not at 1000. Unknown, ended and lapsed ids give the same empty result.
std::optional<ImpersonationRow> ImpersonationStore::active(const QString& id, qint64 now)
{
    auto row = find(id);
    if (!row || row->ended || row->expiresAt <= now)
        return std::nullopt;
    return row;
}

// An unknown id is ignored without an error, since there is no row to take the audit data from.
void ImpersonationStore::end(const QString& id, const QString& reason)
{
    const std::optional<ImpersonationRow> row = find(id);
    if (!row)
        return;
    // The `ended = 0` condition makes the first call win. A second call changes no row, so it adds
    // no audit entry and the first reason stands.
    QSqlQuery q = admin_impersonation_detail::run(
        m_db, QStringLiteral("UPDATE impersonations SET ended = 1 WHERE id = ? AND ended = 0"), {id});
    if (q.numRowsAffected() > 0)
        admin_impersonation_detail::audit(m_db, *row, "end", Json{{"reason", toStd(reason)}});
}

// Lapsed impersonations that were never marked are ended too but not counted. With three open rows
// of which one has expired, three are ended and 2 is returned.
int ImpersonationStore::endAllBy(qint64 adminId, const QString& reason)
{
    QSqlQuery q = admin_impersonation_detail::run(
        m_db, QStringLiteral("SELECT id FROM impersonations WHERE admin_id = ? AND ended = 0"), {adminId});
    // The ids are read out first, so that the updates made by end() do not run while the select is
    // still being stepped through.
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int active = 0;
    for (const QString& id : ids) {
        // This has to be asked before end(), which sets the flag that active() looks at.
        if (this->active(id, now))
            ++active;
        end(id, reason);
    }
    return active;
}

// An unknown id records nothing. Whether the impersonation is still active is not checked here.
void ImpersonationStore::recordWrite(const QString& id, const QByteArray& method, const QString& path, int status)
{
    if (const std::optional<ImpersonationRow> row = find(id))
        admin_impersonation_detail::audit(m_db, *row, "write",
                                          Json{{"method", method.toStdString()}, {"path", toStd(path)}, {"status", status}});
}

Json ImpersonationStore::audit(const QString& id)
{
    Json out = Json::array();
    QSqlQuery q = admin_impersonation_detail::run(
        m_db,
        QStringLiteral("SELECT event, admin_id, target_id, at, detail FROM impersonation_audit"
                       " WHERE impersonation_id = ? ORDER BY seq"),
        {id});
    bool ended = false;
    while (q.next()) {
        // The stored detail is the base of the entry and the columns are written over it. Detail
        // that cannot be parsed becomes an empty object, so the event still shows.
        Json entry = tryParseJson(q.value(4).toString().toUtf8()).value_or(Json::object());
        entry["event"] = toStd(q.value(0).toString());
        entry["admin_id"] = q.value(1).toLongLong();
        entry["target_id"] = q.value(2).toLongLong();
        entry["at"] = q.value(3).toLongLong();
        ended = ended || entry["event"] == "end";
        out.push_back(std::move(entry));
    }
    const std::optional<ImpersonationRow> row = find(id);
    // This entry is made at reading time and not stored. With expiresAt 1000, a read at 1200 shows
    // an "end" at 1000. If end() later marks the row, its own entry with the real time and reason
    // takes this one's place.
    if (row && !ended && row->expiresAt <= QDateTime::currentSecsSinceEpoch())
        out.push_back(Json{{"event", "end"}, {"admin_id", row->adminId}, {"target_id", row->targetId},
                           {"at", row->expiresAt}, {"reason", "expired"}});
    return out;
}

// The first column is the primary key, so recording the same value again moves it to the newer
// impersonation instead of failing.
void ImpersonationStore::recordRefreshToken(const QString& tokenHash, const QString& impersonationId)
{
    admin_impersonation_detail::run(
        m_db, QStringLiteral("INSERT OR REPLACE INTO impersonation_tokens (token_hash, impersonation_id) VALUES (?, ?)"),
        {tokenHash, impersonationId});
}

// A result says which impersonation the token belongs to, not that it is still running; active()
// answers that.
std::optional<QString> ImpersonationStore::impersonationOfRefreshToken(const QString& tokenHash)
{
    QSqlQuery q = admin_impersonation_detail::run(
        m_db, QStringLiteral("SELECT impersonation_id FROM impersonation_tokens WHERE token_hash = ?"), {tokenHash});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool allowedWhileImpersonating(const QByteArray& method, const QString& path)
{
    // Reads pass whatever the path; the rules below concern other methods.
    if (method == "GET" || method == "HEAD")
        return true;
    static const QString kFn = QStringLiteral("/functions/v1/");
    // Tested before the prefixes, because "admin/" in that list would otherwise refuse the way
    // out.
    if (path == kFn + QStringLiteral("admin/impersonation/exit"))
        return true;
    // Entries match by their beginning: "account/" covers what lies below it, while one without a
    // closing slash also covers longer names that start the same. A path that matches none is
    // allowed, so a new route that moves money needs an entry here.
    static const QStringList refusedPrefixes = {
        kFn + QStringLiteral("account/"),
        kFn + QStringLiteral("auth/password-reset"),
        kFn + QStringLiteral("orders/buyer/checkout"),
        kFn + QStringLiteral("buyer/settings/payments"),
        kFn + QStringLiteral("buyer/settings/credit-increase-requests"),
        kFn + QStringLiteral("seller/settings/funding"),
        kFn + QStringLiteral("seller/settings/bank"),
        kFn + QStringLiteral("admin/"),
        QStringLiteral("/truevault/"),
    };
    for (const QString& prefix : refusedPrefixes)
        if (path.startsWith(prefix))
            return false;
    return true;
}

void addImpersonationRoutes(Router& router, Backend& backend)
{
    using namespace admin_impersonation_detail;
    Backend* b = &backend;
    const QString kFn = QStringLiteral("/functions/v1/");

    router.add("GET", kFn + QStringLiteral("admin/impersonation/users"), [b](Request& request) {
        const Caller caller = requireImpersonator(*b, request);
        const int rank = roleRank(caller.role);
        Json rows = Json::array();
        // The same three conditions as in the start route: a super admin is offered admins and
        // plain users, an admin plain users only.
        for (const UserRow& row : b->store().users())
            if (row.tenant == caller.tenant && row.id != caller.userId && roleRank(row.role) < rank)
                rows.push_back(impersonableRow(row));
        return Reply::json(rows);
    });

    router.add("POST", kFn + QStringLiteral("admin/impersonation/start"), [b](Request& request) {
        const Caller caller = requireImpersonator(*b, request);
        const Json body = parseJsonBody(request);
        if (!body.is_object() || !body.contains("user_id") || !body.at("user_id").is_number_integer())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("A user id is required."));
        // A user of another tenant gets the same 404 as an id that does not exist.
        const auto target = b->store().userById(body.at("user_id").get<qint64>());
        if (!target || target->tenant != caller.tenant)
            throw HttpError(404, QStringLiteral("user_not_found"), QStringLiteral("No such user."));
        // Checked again although the list leaves such users out, because the id comes from the
        // request body.
        if (target->id == caller.userId || roleRank(target->role) >= roleRank(caller.role))
            throw HttpError(403, QStringLiteral("forbidden"),
                            QStringLiteral("You cannot impersonate a user of equal or higher role."));
        const Json session = b->sessions().issueImpersonated(*target, caller.userId);
        // The event is filed under the staff user, with the impersonated user as its detail.
        b->store().record(QStringLiteral("impersonation"), caller.userId, Json{{"target", target->id}});
        return Reply::json(Json{{"refresh_token", session.at("refresh_token")}});
    });

    router.add("POST", kFn + QStringLiteral("admin/impersonation/exit"), [b](Request& request) {
        // requireImpersonator would not do here: the session is that of the impersonated user, and
        // it rejects sessions with an impersonator.
        const Caller caller = b->sessions().require(request);
        if (caller.impersonationId.isEmpty())
            throw HttpError(409, QStringLiteral("not_impersonating"), QStringLiteral("This session is not impersonated."));
        b->sessions().impersonations().end(caller.impersonationId, QStringLiteral("exit"));
        return Reply::json(Json{{"success", true}});
    });
}

} // namespace ferrolyn::devbackend
