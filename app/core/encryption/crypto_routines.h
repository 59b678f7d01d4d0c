#pragma once

// The encrypted forms shared with the backend and with files already written.
// All use AES-256-CBC with PKCS #7 padding; the AES key is SHA-256 of the
// key text's UTF-8 bytes. Every routine throws a CryptoError subclass
// (core/encryption/crypto_errors.h) on bad input and never returns a partial
// result.
//
//   prefixed-IV hex  hex(IV 16 bytes || ciphertext)   encryptData / decryptData(.., true)
//   zero-IV hex      hex(ciphertext), IV all zero      encryptDataZeroIv / decryptData
//   colon form       hex(IV) ":" hex(ciphertext)       commonUiBackendDecryption

#include "core/utils/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <variant>

namespace ferrolyn {

class PageBuffer; // core/utils/page_buffer.h

// Random IV; returns the prefixed-IV hex of the plain text's UTF-8 bytes.
QString encryptData(const QString& plainText, const QString& keyText);

// Reads hex; with `useGeneratedIv` the first 16 bytes are the IV, otherwise
// the IV is zero and every byte is ciphertext. Returns the UTF-8 text.
QString decryptData(QStringView cipherHex, const QString& keyText, bool useGeneratedIv = false);

// Zero IV; returns the hex of the ciphertext only.
QString encryptDataZeroIv(const QString& plainText, const QString& keyText);

// Opens the backend's "iv:cipher" form.
QString commonUiBackendDecryption(QStringView text, const QString& keyText);

// SHA-256 (64 lowercase hex digits) of the zero-IV decryption of `encryptedHex`.
QString generateHashFromEncryptedData(QStringView encryptedHex, const QString& keyText);

// A decompressed payload: its JSON value, or its text when it is not JSON.
using DecompressedData = std::variant<Json, QString>;

// Largest output of decompressData; a stream that inflates beyond it fails.
inline constexpr qsizetype kMaxDecompressedBytes = qsizetype(256) << 20;

// base64 (standard or URL-safe) -> zlib, else gzip -> UTF-8 -> JSON or text.
// Throws DecompressionError ("Failed to decompress data: ...") when any of
// the first three steps fails, when the output passes kMaxDecompressedBytes
// (all gzip members together) or when JSON nests deeper than kMaxJsonDepth.
DecompressedData decompressData(QStringView text);

// Building blocks shared by the routines above.
QString bytesToHex(const QByteArray& bytes);
// Surrounding white space is ignored; throws CryptoFormatError.
QByteArray hexToBytes(QStringView hex);
// Lowercase hex SHA-256 of `bytes`.
QString sha256Hex(const QByteArray& bytes);

namespace crypto_detail {
// decompressData with its own output limit; `onListItem` (when set) sees
// each item of a JSON list as it is read.
DecompressedData decompressData(QStringView text, qsizetype maxOutputBytes,
                                const std::function<void(Json&)>& onListItem = {});
// The first two steps of decompressData (base64, then zlib or gzip), with the
// same failures; the caller reads the bytes.
QByteArray inflateText(QStringView text, qsizetype maxOutputBytes);
// The same over text already known to be ASCII (one byte per character).
QByteArray inflateText(QByteArrayView asciiText, qsizetype maxOutputBytes);
// The same into a buffer of its own pages (see page_buffer.h), for a large
// output that is read once.
PageBuffer inflateTextToPages(QByteArrayView asciiText, qsizetype maxOutputBytes);
// The first output buffer of the streaming inflate, which grows by doubling
// up to `limit` (plus the byte that shows an overflow).
qsizetype firstInflateCapacity(QByteArrayView compressed, bool gzip, qsizetype limit);
// decryptData of zero-IV hex without the UTF-8 step: the plain bytes.
QByteArray decryptZeroIvBytes(QStringView cipherHex, const QString& keyText);
// The same over hex as UTF-8 text (a download's bytes), with the same
// results and failures.
QByteArray decryptZeroIvBytes(QByteArrayView cipherHexUtf8, const QString& keyText);
// Encrypts UTF-8 bytes under a random IV into prefixed-IV hex.
QString encryptUtf8WithRandomIv(const QByteArray& plainUtf8, const QString& keyText);
} // namespace crypto_detail

} // namespace ferrolyn
