/*
 * Turns a JSON object into text and encrypts it under the caller's key text. Both sealing methods
 * go through payloadText and draw a fresh IV, so equal payloads give different sealed texts.
 */
#include "core/encryption/credential_cipher.h"

#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"
#include "core/encryption/secure_random.h"

#include <array>
#include <cstdint>

namespace ferrolyn {

namespace {

QByteArray payloadText(const Json& payload)
{
    if (!payload.is_object())
        throw CryptoFormatError(QStringLiteral("A sealed payload must be a JSON object"));
    try {
        const std::string text = payload.dump();
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const Json::type_error&) {
        // Translated so that callers meet bad text as a CryptoError, not as a JSON library
        // exception.
        throw Utf8Error(QStringLiteral("A sealed payload holds text that is not valid UTF-8"));
    }
}

} // namespace

QString CredentialCipher::seal(const Json& payload, const QString& keyText)
{
    return crypto_detail::encryptUtf8WithRandomIv(payloadText(payload), keyText);
}

QString CredentialCipher::sealWithNonce(const Json& payload, const QString& keyText, const Clock& clock)
{
    // Checked before the copy is changed: assigning a key turns a null into an object, which
    // payloadText would then accept.
    if (!payload.is_object())
        throw CryptoFormatError(QStringLiteral("A sealed payload must be a JSON object"));
    std::array<std::uint8_t, 16> nonce{};
    secureRandom().fill(nonce);
    // 16 bytes become 24 characters, the last two being "=" padding.
    const QByteArray nonceText =
        QByteArray(reinterpret_cast<const char*>(nonce.data()), nonce.size()).toBase64(QByteArray::Base64UrlEncoding);

    Json copy = payload;
    copy["nonce"] = nonceText.toStdString();
    copy["ts"] = static_cast<std::int64_t>(clock.nowMs());
    return crypto_detail::encryptUtf8WithRandomIv(payloadText(copy), keyText);
}

// Only wraps the text; sealing comes first.
Json CredentialCipher::envelope(const QString& sealed)
{
    return Json{{"enc", toStd(sealed)}};
}

} // namespace ferrolyn
