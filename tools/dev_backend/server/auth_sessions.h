#pragma once

// Access tokens (HS256, short-lived) and refresh tokens of the development
// backend. Each sign-in starts a session (its id is the tokens' "session_id");
// its refresh token rotates on every exchange. A used token replayed within
// the reuse window gets the session's current refresh token (a reply lost on
// the way does not end the session); replayed later, it revokes the whole
// session. Refresh tokens are derived from the session id and its rotation
// count with a key kept by the server, so only their hashes are stored.

#include "server/admin_impersonation.h"
#include "server/http_core.h"
#include "server/store.h"

#include "seed/server_crypto.h"

namespace ferrolyn::devbackend {

class Sessions {
public:
    Sessions(Store& store, const TenantKeys& keys, int accessTtlSeconds, int refreshReuseSeconds,
             int impersonationSeconds = 2 * 3600);

    // A fresh session for the user in the auth token reply's shape.
    Json issue(const UserRow& user);
    // A session of `target` tied to the staff user `adminId`: it ends with the
    // impersonation (exit, sign-out, the admin's own session, or its lifetime).
    Json issueImpersonated(const UserRow& target, qint64 adminId);
    ImpersonationStore& impersonations() { return m_impersonations; }
    // Swaps a refresh token that is unused, or used within the reuse window,
    // for a new session; a 400 "invalid_grant" otherwise.
    Json exchange(const QString& refreshToken);
    // The auth service's user object.
    Json authUser(const UserRow& user);
    // Why an access token was refused.
    enum class Refusal { none, invalid, expired, sessionEnded };
    // The caller behind a valid, unexpired access token of a live session.
    std::optional<Caller> verify(const QString& accessToken, Refusal* refusal = nullptr);
    // The access token's "exp" (0 when it is not a token of this server).
    qint64 expiryOf(const QString& accessToken) const;
    // Sign-out of the session behind a caller's token: "global" ends every
    // session of the user, "local" this one, "others" all but this one.
    void signOut(const Caller& caller, const QString& scope);
    // The caller of an authenticated request: a 401 without a valid token, a
    // 403 for a money or security change made in an impersonated session.
    Caller require(const Request& request);
    // Ends every session of the user: refresh tokens are revoked and access
    // tokens issued before now stop verifying.
    void revokeAll(qint64 userId);

private:
    Store& m_store;
    const TenantKeys& m_keys;
    Json issueFor(const UserRow& user, const std::optional<ImpersonationRow>& impersonation,
                  QString sessionId = QString(), qint64 generation = 0);
    QString refreshTokenFor(const QString& sessionId, qint64 generation) const;
    // The session's refresh token of `generation`, recorded as issued.
    QString recordRefreshToken(const QString& sessionId, qint64 generation, qint64 userId, qint64 expiresAt);
    void revokeSession(const QString& sessionId);
    void ensureSchema();

    int m_ttl;
    int m_reuse;
    int m_impersonationSeconds;
    ImpersonationStore m_impersonations;
};

// Lowercase hex SHA-256 of a text.
QString sha256Hex(const QString& text);
// A random token of `bytes` bytes as lowercase hex.
QString randomToken(int bytes);

} // namespace ferrolyn::devbackend
