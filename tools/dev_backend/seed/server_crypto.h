#pragma once

// The server side of the encrypted forms the client reads and writes: tenant
// keys and their key-bundle picture, sealed request bodies, the catalogue
// download, pricing replies, password hashes and HS256 access tokens. Every
// routine is built on the client's own crypto (core/encryption) so both ends
// agree byte for byte.

#include "core/utils/json.h"
#include "features/app_bootup/decryption_entity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace ferrolyn::devbackend {

// A body, token or file the server cannot open.
class SealError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TenantKeys {
    // The bundle the client loads from the key-bundle picture.
    DecryptionEntity entity;
    // The plain text behind entity.security_token; its SHA-256 is the
    // "security" header value.
    QString securitySecret;
    // Signs the access tokens the server hands out.
    QByteArray jwtSecret;

    // Lowercase hex SHA-256 of the security secret: the expected "security" header.
    QString securityHash() const;

    Json toJson() const;
    // Throws SealError when a member is missing or empty.
    static TenantKeys fromJson(const Json& map);

    bool operator==(const TenantKeys&) const = default;
};

// Fresh random keys (secure random source).
TenantKeys generateTenantKeys();

// Writes the keys as JSON, readable by the owner only. Throws SealError on failure.
void saveTenantKeys(const TenantKeys& keys, const QString& path);
// Throws SealError when the file is missing or not a key file.
TenantKeys loadTenantKeys(const QString& path);

// "space_5.png": the bundle's JSON carried in an opaque picture.
QByteArray keyBundlePng(const TenantKeys& keys);

// Constant-time check of a request's "security" header against the keys.
bool securityHeaderMatches(const QString& header, const TenantKeys& keys);

// Opens {"enc": sealed} made by CredentialCipher with the decryption key.
// Throws SealError when the body is not an envelope or does not open to a JSON object.
Json openSealed(const Json& body, const TenantKeys& keys);

// The catalogue download: hex of the zero-IV encryption of base64(zlib(JSON text)).
QByteArray encodeCatalogue(const Json& rows, const TenantKeys& keys);

// A pricing reply body: the "iv:cipher" text of the reply's JSON under the
// excel decryption key, as a JSON string; the server sends the string itself
// as the body.
Json encryptPricingReply(const Json& reply, const TenantKeys& keys);

// PBKDF2-HMAC-SHA256 with a random salt: "pbkdf2_sha256$<iterations>$<salt b64>$<hash b64>".
QString hashPassword(const QString& password);
// Constant-time check of a password against hashPassword's text; false for a malformed text.
bool verifyPassword(const QString& password, const QString& stored);

// HS256 JSON web tokens.
QString signJwt(const Json& claims, const QByteArray& secret);
// The claims when the signature matches and "exp" (seconds since the epoch),
// when present, is after `now`; nullopt otherwise.
std::optional<Json> verifyJwt(const QString& token, const QByteArray& secret,
                              const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace ferrolyn::devbackend
