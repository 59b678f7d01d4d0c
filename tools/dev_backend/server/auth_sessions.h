#pragma once

// Access tokens (HS256, short-lived) and refresh tokens (single use, rotated on
// every exchange) of the development backend.

#include "server/http_core.h"
#include "server/store.h"

#include "seed/server_crypto.h"

namespace ferrolyn::devbackend {

class Sessions {
public:
    Sessions(Store& store, const TenantKeys& keys, int accessTtlSeconds);

    // A fresh session for the user in the auth token reply's shape.
    Json issue(const UserRow& user);
    // Swaps an unused refresh token for a new session; a 400 "invalid_grant" otherwise.
    Json exchange(const QString& refreshToken);
    // The caller behind a valid, unexpired access token.
    std::optional<Caller> verify(const QString& accessToken);
    // The caller of an authenticated request: a 401 without a valid token.
    Caller require(const Request& request);

private:
    Store& m_store;
    const TenantKeys& m_keys;
    int m_ttl;
};

// Lowercase hex SHA-256 of a text.
QString sha256Hex(const QString& text);
// A random token of `bytes` bytes as lowercase hex.
QString randomToken(int bytes);

} // namespace ferrolyn::devbackend
