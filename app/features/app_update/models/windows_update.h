#pragma once

// The installer feed entry, the outcome of a signature check and the install
// tag that keeps the download folders of two installs apart.

#include <QByteArray>
#include <QString>

#include <cstdint>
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

struct AuthenticodeResult {
    // What WinVerifyTrust returned; 0 means trusted.
    std::uint32_t status = 0;
    // The signing certificate's common name.
    std::optional<QString> signer;

    bool operator==(const AuthenticodeResult&) const = default;

    // Trusted and signed by exactly `expected` (case matters); never for an empty name.
    bool isSignedBy(const QString& expected) const;
    // "status=0x800b0100 signer=null".
    QString text() const;
};

// The process's AppUserModelID without its first "Mardex.Velk." and every
// character outside A-Z, a-z, 0-9 and "_"; "app" when nothing is left.
QString installTag(const std::optional<QString>& appUserModelId);

// "mardex-update-" + tag + "-".
QString downloadFolderPrefix(const QString& tag);

// The app's own build number, when it is a plain decimal integer.
std::optional<qint64> parseBuildNumber(const QString& text);

} // namespace ferrolyn
