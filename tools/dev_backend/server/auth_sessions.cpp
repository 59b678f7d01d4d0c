/*
 * Issues, renews, checks and ends sign-in sessions. A session is a database row with a generation
 * number; issueFor signs an access token for it and derives the refresh token from the session id
 * and generation, and exchange moves the generation on. verify accepts an access token only while
 * its signature, account, session row and any impersonation it names all hold, and require turns a
 * refusal into an HTTP error. Revoking has to reach both the session rows, which verify reads, and
 * the refresh token rows, which exchange reads.
 */
#include "server/auth_sessions.h"

#include "core/encryption/secure_random.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <array>

namespace ferrolyn::devbackend {

namespace auth_sessions_detail {

// 30 days, or 2,592,000 seconds, counted from the moment a refresh token is first recorded, so
// each rotation starts a new period. Impersonated sessions use the end of the impersonation
// instead.
constexpr qint64 kRefreshLifetimeSeconds = 30LL * 24 * 3600;

// Run at every start, so each statement must be harmless when its table or index already exists.
// Tokens are kept only as hashes.
const char* const kSessionSchema[] = {
    "CREATE TABLE IF NOT EXISTS auth_sessions (id TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " generation INTEGER NOT NULL DEFAULT 0, revoked INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS auth_session_tokens (token_hash TEXT PRIMARY KEY, session_id TEXT NOT NULL,"
    " generation INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS auth_session_tokens_session ON auth_session_tokens (session_id)",
};

// Binds the values to the question marks in order and throws on a failed prepare or exec, so
// callers need no error test. The returned query stands before its first row: next() must be
// called before value().
QSqlQuery runSessionSql(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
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

// Empty, unknown, revoked and expired refresh tokens all get this one reply, which does not tell
// the cases apart.
HttpError refreshTokenNotFound()
{
    return HttpError(400, QStringLiteral("refresh_token_not_found"),
                     QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
}

} // namespace auth_sessions_detail

using auth_sessions_detail::runSessionSql;

// Gives 64 lower-case hex digits of the UTF-8 bytes. No salt is added, so the same text gives the
// same hash and tokens can be looked up by it.
QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The result has two hex digits per byte: 24 bytes give 48 characters.
QString randomToken(int bytes)
{
    QByteArray buffer(bytes, '\0');
    secureRandom().fill(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()));
    return QString::fromLatin1(buffer.toHex());
}

// All three durations are in seconds. A refreshReuseSeconds of zero or less turns the reuse window
// off, and any replaced refresh token that is presented then ends its session.
Sessions::Sessions(Store& store, const TenantKeys& keys, int accessTtlSeconds, int refreshReuseSeconds,
                   int impersonationSeconds)
    : m_store(store), m_keys(keys), m_ttl(accessTtlSeconds), m_reuse(refreshReuseSeconds),
      m_impersonationSeconds(impersonationSeconds), m_impersonations(store.database())
{
    ensureSchema();
}

void Sessions::ensureSchema()
{
    for (const char* sql : auth_sessions_detail::kSessionSchema)
        runSessionSql(m_store.database(), QString::fromLatin1(sql));
}

Json Sessions::issue(const UserRow& user)
{
    return issueFor(user, std::nullopt);
}

// The session belongs to the target user; the administrator is known only through the
// impersonation row. That row's expiry caps the tokens in issueFor.
Json Sessions::issueImpersonated(const UserRow& target, qint64 adminId)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return issueFor(target, m_impersonations.start(adminId, target.id, now + m_impersonationSeconds));
}

// The same session and generation give the same token, so the current token can be handed out
// again during the reuse window without its plain text ever being stored.
QString Sessions::refreshTokenFor(const QString& sessionId, qint64 generation) const
{
    // A separate key is derived from the JWT secret through a fixed label, so refresh tokens and
    // JWT signatures do not share one key.
    const QByteArray key =
        QMessageAuthenticationCode::hash("ferrolyn refresh tokens", m_keys.jwtSecret, QCryptographicHash::Sha256);
    // The input reads like "id:2" for generation 2. The first 48 hex digits are kept, which is 192
    // bits.
    const QByteArray text = (sessionId + QLatin1Char(':') + QString::number(generation)).toUtf8();
    return QString::fromLatin1(QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex().left(48));
}

// May run more than once for one generation, as a repeat in the reuse window does. The ignored
// insert and the lookup before addRefreshToken leave the existing row, its expiry and its used
// mark as they were.
QString Sessions::recordRefreshToken(const QString& sessionId, qint64 generation, qint64 userId, qint64 expiresAt)
{
    const QString token = refreshTokenFor(sessionId, generation);
    const QString hash = sha256Hex(token);
    runSessionSql(m_store.database(),
                  QStringLiteral("INSERT OR IGNORE INTO auth_session_tokens (token_hash, session_id, generation)"
                                 " VALUES (?, ?, ?)"),
                  {hash, sessionId, generation});
    if (!runSessionSql(m_store.database(), QStringLiteral("SELECT 1 FROM refresh_tokens WHERE token_hash = ?"), {hash})
             .next())
        m_store.addRefreshToken(hash, userId, expiresAt);
    return token;
}

// An empty sessionId opens a new session at generation 0. Otherwise the session continues, and the
// caller must already have stored the generation passed in.
Json Sessions::issueFor(const UserRow& user, const std::optional<ImpersonationRow>& impersonation, QString sessionId,
                        qint64 generation)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // An impersonated session never outlives its impersonation.
    const qint64 expiresAt = impersonation ? std::min(now + m_ttl, impersonation->expiresAt) : now + m_ttl;
    if (sessionId.isEmpty()) {
        sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        generation = 0;
        runSessionSql(m_store.database(),
                      QStringLiteral("INSERT INTO auth_sessions (id, user_id, generation) VALUES (?, ?, 0)"),
                      {sessionId, user.id});
    }
    Json claims = Json::object();
    claims["sub"] = user.authId;
    claims["email"] = user.email;
    claims["role"] = "authenticated";
    claims["aud"] = "authenticated";
    claims["user_id"] = user.id;
    claims["session_id"] = toStd(sessionId);
    claims["iat"] = now;
    // revokeAll stores its cut-off in milliseconds. The whole seconds in "iat" could not tell
    // whether a token was issued before or after a revocation in the same second.
    claims["iat_ms"] = QDateTime::currentMSecsSinceEpoch();
    claims["exp"] = expiresAt;
    // verify looks this impersonation up on each use, so ending it stops the access token at once
    // and not only at its expiry.
    if (impersonation)
        claims["imp"] = impersonation->id;
    const QString refresh =
        recordRefreshToken(sessionId, generation, user.id,
                           impersonation ? impersonation->expiresAt : now + auth_sessions_detail::kRefreshLifetimeSeconds);
    // This link is how exchange finds the impersonation again. Without it, a refresh would yield
    // an ordinary session of the target user.
    if (impersonation)
        m_impersonations.recordRefreshToken(sha256Hex(refresh), impersonation->id);

    Json session = Json::object();
    session["access_token"] = signJwt(claims, m_keys.jwtSecret);
    session["token_type"] = "bearer";
    // With the clock at 1000, a lifetime of 3600 and an impersonation ending at 2000, the token
    // expires at 2000 and this is 1000.
    session["expires_in"] = expiresAt - now;
    session["expires_at"] = expiresAt;
    session["refresh_token"] = refresh;
    session["user"] = authUser(user);
    return session;
}

// Renews a session from its refresh token. A current token rotates, a recently replaced one gets
// the current token again, and an older one ends the whole session.
Json Sessions::exchange(const QString& refreshToken)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString token = refreshToken.trimmed();
    if (token.isEmpty())
        throw auth_sessions_detail::refreshTokenNotFound();
    const QString hash = sha256Hex(token);
    // Joins the token to its session and to its refresh_tokens row; a token missing from any of
    // the three is treated as unknown. The values below are read by column position, so the select
    // order must match.
    QSqlQuery q = runSessionSql(
        m_store.database(),
        QStringLiteral("SELECT t.session_id, t.generation, s.generation, s.revoked, s.user_id, r.used, r.expires_at"
                       " FROM auth_session_tokens t JOIN auth_sessions s ON s.id = t.session_id"
                       " JOIN refresh_tokens r ON r.token_hash = t.token_hash WHERE t.token_hash = ?"),
        {hash});
    if (!q.next())
        throw auth_sessions_detail::refreshTokenNotFound();
    const QString sessionId = q.value(0).toString();
    const qint64 tokenGeneration = q.value(1).toLongLong();
    const qint64 current = q.value(2).toLongLong();
    const bool revoked = q.value(3).toLongLong() != 0;
    const qint64 userId = q.value(4).toLongLong();
    const qint64 used = q.value(5).toLongLong();
    const qint64 expiresAt = q.value(6).toLongLong();
    // used is 0 for a fresh token, the time of its rotation once replaced, and -1 after
    // revokeSession.
    if (revoked || used < 0 || expiresAt <= now)
        throw auth_sessions_detail::refreshTokenNotFound();
    const auto user = m_store.userById(userId);
    if (!user)
        throw HttpError(400, QStringLiteral("user_not_found"), QStringLiteral("User from sub claim in JWT does not exist"));

    // With a reuse window of 10, a generation 3 token presented at 100 moves the session to 4. The
    // same token at 105 receives the generation 4 token again, as 5 is within the window; at 111
    // the gap is 11 and the session is revoked.
    qint64 generation = current;
    if (tokenGeneration == current) {
        // The current token: rotate.
        runSessionSql(m_store.database(), QStringLiteral("UPDATE refresh_tokens SET used = ? WHERE token_hash = ?"),
                      {now, hash});
        generation = current + 1;
        runSessionSql(m_store.database(), QStringLiteral("UPDATE auth_sessions SET generation = ? WHERE id = ?"),
                      {generation, sessionId});
    } else if (m_reuse <= 0 || used == 0 || now - used > m_reuse) {
        // A replay after the reuse window: the token may have been stolen.
        revokeSession(sessionId);
        throw HttpError(400, QStringLiteral("refresh_token_already_used"),
                        QStringLiteral("Invalid Refresh Token: Already Used"));
    }
    // Within the reuse window the session's current refresh token comes back again.

    // A refresh of an impersonated session stays tied to its impersonation while that lasts.
    if (const auto id = m_impersonations.impersonationOfRefreshToken(hash)) {
        const auto impersonation = m_impersonations.active(*id, now);
        if (!impersonation)
            throw HttpError(400, QStringLiteral("invalid_grant"), QStringLiteral("The impersonation has ended."));
        return issueFor(*user, impersonation, sessionId, generation);
    }
    return issueFor(*user, std::nullopt, sessionId, generation);
}

// The session row stops its access tokens in verify, and the -1 mark stops its refresh tokens in
// exchange. Repeating the call changes nothing further.
void Sessions::revokeSession(const QString& sessionId)
{
    runSessionSql(m_store.database(), QStringLiteral("UPDATE auth_sessions SET revoked = 1 WHERE id = ?"), {sessionId});
    runSessionSql(m_store.database(),
                  QStringLiteral("UPDATE refresh_tokens SET used = -1 WHERE token_hash IN"
                                 " (SELECT token_hash FROM auth_session_tokens WHERE session_id = ?)"),
                  {sessionId});
}

// "local" ends the caller's session, "others" each of the user's sessions but that one, and any
// other scope all of them. Callers must therefore check the scope first.
void Sessions::signOut(const Caller& caller, const QString& scope)
{
    if (scope == QLatin1String("local")) {
        revokeSession(caller.sessionId);
        return;
    }
    QSqlQuery q = runSessionSql(m_store.database(),
                                QStringLiteral("SELECT id FROM auth_sessions WHERE user_id = ? AND revoked = 0"),
                                {caller.userId});
    // The ids are collected before anything is revoked, so the updates do not change rows the
    // select is still stepping through.
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    for (const QString& id : ids) {
        if (scope == QLatin1String("others") && id == caller.sessionId)
            continue;
        revokeSession(id);
    }
    // revokeAll also stores a cut-off time that refuses every access token issued so far. For
    // "others" that would end the caller's own session too.
    if (scope != QLatin1String("others"))
        revokeAll(caller.userId);
}

// Verifies against a clock set to 1970, so an expired token still passes while its signature is
// checked as usual. Returns 0 when the signature fails or "exp" is not an integer.
qint64 Sessions::expiryOf(const QString& accessToken) const
{
    const auto claims = verifyJwt(accessToken, m_keys.jwtSecret, QDateTime::fromSecsSinceEpoch(0));
    if (!claims)
        return 0;
    const auto exp = claims->find("exp");
    return exp != claims->end() && exp->is_number_integer() ? exp->get<qint64>() : 0;
}

// The reason is set ahead of each group of checks, so every early return already reports the right
// one. New checks must go below the reason they belong to.
std::optional<Caller> Sessions::verify(const QString& accessToken, Refusal* refusal)
{
    Refusal ignored = Refusal::none;
    Refusal& why = refusal ? *refusal : ignored;
    why = Refusal::invalid;
    if (accessToken.isEmpty())
        return std::nullopt;
    const auto claims = verifyJwt(accessToken, m_keys.jwtSecret);
    // A token that fails now but has a readable expiry was properly signed and is merely out of
    // date; anything else stays invalid.
    if (!claims || !claims->contains("exp")) {
        if (expiryOf(accessToken) > 0)
            why = Refusal::expired;
        return std::nullopt;
    }
    const auto user = m_store.userByAuthId(jsonString(*claims, "sub"));
    if (!user)
        return std::nullopt;
    why = Refusal::sessionEnded;
    // With a cut-off of 5000, a token issued at 5000 is refused and one at 5001 passes. A token
    // without a whole-number "iat_ms" cannot be placed in time and is refused as well.
    if (const QString revoked = m_store.meta(QStringLiteral("sessions_revoked_at:%1").arg(user->id)); !revoked.isEmpty()) {
        const auto issued = claims->find("iat_ms");
        if (issued == claims->end() || !issued->is_number_integer() || issued->get<qint64>() <= revoked.toLongLong())
            return std::nullopt;
    }
    const QString sessionId = jsonString(*claims, "session_id");
    // The user id is matched too, so a session id counts only together with the account it belongs
    // to.
    QSqlQuery session = runSessionSql(m_store.database(),
                                      QStringLiteral("SELECT revoked FROM auth_sessions WHERE id = ? AND user_id = ?"),
                                      {sessionId, user->id});
    if (!session.next() || session.value(0).toLongLong() != 0)
        return std::nullopt;
    Caller caller;
    caller.userId = user->id;
    caller.authId = user->authId;
    caller.kind = user->kind;
    caller.role = user->role;
    caller.tenant = user->tenant;
    caller.canImpersonate = user->canImpersonate;
    caller.accessToken = accessToken;
    caller.sessionId = sessionId;
    // Besides still being active, the impersonation must target this very user. The caller keeps
    // the target's identity, and a non-zero impersonatorId is what marks it as impersonated.
    if (claims->contains("imp")) {
        const auto impersonation =
            m_impersonations.active(jsonString(*claims, "imp"), QDateTime::currentSecsSinceEpoch());
        if (!impersonation || impersonation->targetId != user->id)
            return std::nullopt;
        caller.impersonatorId = impersonation->adminId;
        caller.impersonationId = impersonation->id;
    }
    why = Refusal::none;
    return caller;
}

// Covers refresh tokens, session rows and, through the stored time, access tokens already handed
// out. Sessions issued in a later millisecond are unaffected.
void Sessions::revokeAll(qint64 userId)
{
    m_store.revokeRefreshTokens(userId);
    runSessionSql(m_store.database(), QStringLiteral("UPDATE auth_sessions SET revoked = 1 WHERE user_id = ?"), {userId});
    m_store.setMeta(QStringLiteral("sessions_revoked_at:%1").arg(userId), QString::number(QDateTime::currentMSecsSinceEpoch()));
}

// Every refusal becomes the same 401, whatever verify's reason. An impersonated caller must also
// pass a test on method and path, so a route that calls verify directly does not get that
// protection.
Caller Sessions::require(const Request& request)
{
    auto caller = verify(request.bearer());
    if (!caller)
        throw HttpError(401, QStringLiteral("unauthorized"), QStringLiteral("A valid, unexpired access token is required."));
    if (caller->impersonatorId != 0 && !allowedWhileImpersonating(request.method, request.path))
        throw HttpError(403, QStringLiteral("impersonation_forbidden"),
                        QStringLiteral("This change is not allowed while impersonating a user."));
    return *caller;
}

// The first call for an account without "created_at" writes to the store, so this is not a pure
// read.
Json Sessions::authUser(const UserRow& user)
{
    Json out = Json::object();
    out["id"] = user.authId;
    out["aud"] = "authenticated";
    out["role"] = "authenticated";
    out["email"] = user.email;
    out["app_metadata"] = Json{{"provider", "email"}, {"providers", Json::array({"email"})}};
    Json metadata = Json::object();
    for (const char* key : {"first_name", "last_name"}) {
        // A name that is missing or not text is left out instead of being sent as null.
        if (user.user.contains(key) && user.user[key].is_string())
            metadata[key] = user.user[key];
    }
    out["user_metadata"] = metadata;
    // Accounts carry no creation time of their own: the first time one is
    // shown is kept as it, so it never changes afterwards.
    QString created = jsonString(user.user, "created_at");
    if (created.isEmpty()) {
        const QString key = QStringLiteral("auth_created_at:%1").arg(user.id);
        created = m_store.meta(key);
        if (created.isEmpty()) {
            created = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
            m_store.setMeta(key, created);
        }
    }
    out["created_at"] = toStd(created);
    // No separate time of change is kept, so both fields show the creation time.
    out["updated_at"] = toStd(created);
    return out;
}

} // namespace ferrolyn::devbackend
