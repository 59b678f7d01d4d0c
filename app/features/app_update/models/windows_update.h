#pragma once

// The installer feed entry, the outcome of a signature check and the install
// tag that keeps the download folders of two installs apart.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace ferrolyn {

struct WindowsUpdate {
    qint64 build = 0;
    QString version;
    QString url;
    qint64 size = 0;
    QString sha256; // 64 lower-case hexadecimal characters
    QString notes;  // empty when the feed has none

    bool operator==(const WindowsUpdate&) const = default;

    // None unless `body` is a JSON object meeting every rule of the feed.
    static std::optional<WindowsUpdate> tryParse(const QByteArray& body);
    // "1.4.0 (27)".
    QString displayVersion() const;
};

// How the revocation of the signing chain was checked.
enum class RevocationCheck {
    online, // the issuers' revocation lists or responders were asked
    cached, // they could not be reached: the revocation data cached on the machine
};

struct AuthenticodeResult {
    // What WinVerifyTrust returned; 0 means trusted.
    std::uint32_t status = 0;
    // The signing certificate's common name.
    std::optional<QString> signer;
    // SHA-256 of the signing certificate and of its public key
    // (SubjectPublicKeyInfo), 64 lower-case hexadecimal characters; read
    // only for a trusted file.
    std::optional<QString> certificateSha256;
    std::optional<QString> publicKeySha256;
    RevocationCheck revocation = RevocationCheck::online;

    bool operator==(const AuthenticodeResult&) const = default;

    // Trusted and signed by exactly `expected` (case matters); never for an
    // empty name. With `pins`, the certificate or its public key must also
    // be one of them: another certificate issued to the same name is refused.
    bool isSignedBy(const QString& expected, const QStringList& pins = {}) const;
    // "status=0x800b0100 signer=null".
    QString text() const;
};

// The signer pins of a setting: SHA-256 hashes of certificates or public
// keys separated by ",", ";" or blanks, any case, with or without ":"
// between the bytes. Empty text gives no pins (the name check alone). An
// entry that is not a SHA-256 hash is kept as it is and matches nothing,
// so a mistyped setting refuses every signer instead of dropping the pin.
QStringList parseSignerPins(const QString& text);

// Status codes of a revocation check that could not be completed because
// the revocation servers were out of reach (CERT_E_REVOCATION_FAILURE,
// CRYPT_E_REVOCATION_OFFLINE, CRYPT_E_NO_REVOCATION_CHECK).
bool isRevocationUnreachable(std::uint32_t status);

// One signature check of a file; `cacheOnly` reads revocation data from the
// machine's cache instead of the network.
using AuthenticodeProbe = std::function<AuthenticodeResult(const QString& path, bool cacheOnly)>;

// The check with the chain's revocation asked online, and, when the servers
// are out of reach, asked again of the cache: a certificate revoked since the
// cache was filled is caught once online, and a machine without a network
// still accepts what its cache vouches for. Anything else is the answer.
AuthenticodeResult verifyWithRevocationFallback(const AuthenticodeProbe& probe, const QString& path);

// The process's AppUserModelID without its first "Mardex.Velk." and every
// character outside A-Z, a-z, 0-9 and "_"; "app" when nothing is left.
QString installTag(const std::optional<QString>& appUserModelId);

// "mardex-update-" + tag + "-".
QString downloadFolderPrefix(const QString& tag);

// The app's own build number, when it is a plain decimal integer.
std::optional<qint64> parseBuildNumber(const QString& text);

} // namespace ferrolyn
