#pragma once

// Access tokens (HS256, short-lived) and refresh tokens (rotated on every
// exchange; a used one still works for a short reuse window, as the hosted
// auth server allows, so a reply lost on the way does not end the session)
// of the development backend.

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
    // The caller behind a valid, unexpired access token.
    std::optional<Caller> verify(const QString& accessToken);
    // The caller of an authenticated request: a 401 without a valid token, a
    // 403 for a money or security change made in an impersonated session.
    Caller require(const Request& request);
    // Ends every session of the user: refresh tokens are revoked and access
    // tokens issued before now stop verifying.
    void revokeAll(qint64 userId);

private:
    Store& m_store;
    const TenantKeys& m_keys;
    Json issueFor(const UserRow& user, const std::optional<ImpersonationRow>& impersonation);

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
