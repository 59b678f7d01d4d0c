#include "core/encryption/crypto_routines.h"

#include "core/encryption/crypto_errors.h"
#include "core/encryption/secure_random.h"
#include "core/utils/fast_json.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>

namespace ferrolyn {

namespace {

constexpr int kBlock = 16;
constexpr qsizetype kIvSize = 16;
// Largest slice handed to one EVP or zlib call; a multiple of the block size.
constexpr qsizetype kMaxSlice = qsizetype(1) << 30;
// The largest first buffer of an inflate, whatever the input claims.
constexpr qsizetype kMaxFirstInflateBuffer = qsizetype(16) << 20;

using AesKey = std::array<unsigned char, 32>;
using Iv = std::array<unsigned char, kIvSize>;

// --- text -------------------------------------------------------------------

QByteArray strictUtf8(const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder(text);
    if (encoder.hasError())
        throw Utf8Error(QStringLiteral("Text is not valid Unicode (unpaired surrogate)"));
    return bytes;
}

QString strictFromUtf8(const char* data, qsizetype size, const QString& what)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(QByteArrayView(data, size));
    if (decoder.hasError())
        throw Utf8Error(what + QStringLiteral(" is not valid UTF-8"));
    return text;
}

// --- digests and keys ---------------------------------------------------------

std::array<unsigned char, 32> sha256(const char* data, qsizetype size)
{
    std::array<unsigned char, 32> digest{};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw CryptoError(QStringLiteral("SHA-256 is not available"));
    while (size > 0) {
        const qsizetype slice = std::min(size, kMaxSlice);
        if (EVP_DigestUpdate(ctx.get(), data, static_cast<std::size_t>(slice)) != 1)
            throw CryptoError(QStringLiteral("SHA-256 failed"));
        data += slice;
        size -= slice;
    }
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size())
        throw CryptoError(QStringLiteral("SHA-256 failed"));
    return digest;
}

AesKey deriveKey(const QString& keyText)
{
    const QByteArray utf8 = strictUtf8(keyText);
    return sha256(utf8.constData(), utf8.size());
}

// --- hex ----------------------------------------------------------------------

constexpr char kHexDigits[] = "0123456789abcdef";

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

void writeHex(const unsigned char* bytes, qsizetype size, QChar* out)
{
    for (qsizetype i = 0; i < size; ++i) {
        out[2 * i] = QLatin1Char(kHexDigits[bytes[i] >> 4]);
        out[2 * i + 1] = QLatin1Char(kHexDigits[bytes[i] & 0x0f]);
    }
}

// --- AES-256-CBC --------------------------------------------------------------

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx newCipher()
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw CryptoError(QStringLiteral("Cipher context could not be created"));
    return ctx;
}

qsizetype paddedSize(qsizetype plainSize)
{
    return (plainSize / kBlock + 1) * kBlock;
}

// Encrypts `size` bytes with PKCS #7 padding into `out`, which holds
// paddedSize(size) bytes.
void encryptInto(const AesKey& key, const unsigned char* iv, const char* in, qsizetype size, unsigned char* out)
{
    CipherCtx ctx = newCipher();
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1)
        throw CipherError(QStringLiteral("Cipher could not be initialised"));
    qsizetype written = 0;
    const auto* src = reinterpret_cast<const unsigned char*>(in);
    while (size > 0) {
        const qsizetype slice = std::min(size, kMaxSlice);
        int n = 0;
        if (EVP_EncryptUpdate(ctx.get(), out + written, &n, src, static_cast<int>(slice)) != 1)
            throw CipherError(QStringLiteral("Encryption failed"));
        written += n;
        src += slice;
        size -= slice;
    }
    int n = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), out + written, &n) != 1)
        throw CipherError(QStringLiteral("Encryption failed"));
}

// Decrypts whole blocks in place and strips the PKCS #7 padding; returns the
// plain size.
qsizetype decryptInPlace(const AesKey& key, const unsigned char* iv, unsigned char* data, qsizetype size)
{
    if (size == 0 || size % kBlock != 0)
        throw CipherError(QStringLiteral("Ciphertext length %1 is not a whole number of 16-byte blocks").arg(size));
    CipherCtx ctx = newCipher();
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1)
        throw CipherError(QStringLiteral("Cipher could not be initialised"));
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    qsizetype done = 0;
    while (done < size) {
        const qsizetype slice = std::min(size - done, kMaxSlice);
        int n = 0;
        if (EVP_DecryptUpdate(ctx.get(), data + done, &n, data + done, static_cast<int>(slice)) != 1 || n != slice)
            throw CipherError(QStringLiteral("Decryption failed"));
        done += slice;
    }
    int n = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), data + done, &n) != 1 || n != 0)
        throw CipherError(QStringLiteral("Decryption failed"));

    const int pad = data[size - 1];
    bool padOk = pad >= 1 && pad <= kBlock;
    for (int i = 1; padOk && i <= pad; ++i)
        padOk = data[size - i] == pad;
    if (!padOk)
        throw CipherError(QStringLiteral("Bad decrypt: wrong key or corrupted data (invalid padding)"));
    return size - pad;
}

// Plain bytes of a ciphertext held in `bytes` (decrypted in place). With
// `ivPrefixed` the first 16 bytes are the IV.
QByteArray openBytes(QByteArray bytes, const QString& keyText, bool ivPrefixed)
{
    const AesKey key = deriveKey(keyText);
    Iv iv{};
    qsizetype offset = 0;
    if (ivPrefixed) {
        if (bytes.size() < kIvSize + 1)
            throw CryptoFormatError(QStringLiteral("Ciphertext too short for IV + body"));
        std::memcpy(iv.data(), bytes.constData(), kIvSize);
        offset = kIvSize;
    }
    auto* body = reinterpret_cast<unsigned char*>(bytes.data()) + offset;
    const qsizetype plain = decryptInPlace(key, iv.data(), body, bytes.size() - offset);
    if (offset > 0)
        std::memmove(bytes.data(), body, static_cast<std::size_t>(plain));
    bytes.truncate(plain);
    return bytes;
}

const QString kDecryptedData = QStringLiteral("Decrypted data");

// Hex of IV (when given) followed by the ciphertext of `plainUtf8`, written
// straight into the returned text.
QString sealToHex(const QByteArray& plainUtf8, const QString& keyText, const unsigned char* ivOrNull)
{
    const AesKey key = deriveKey(keyText);
    const Iv zero{};
    const unsigned char* iv = ivOrNull ? ivOrNull : zero.data();
    const qsizetype cipherSize = paddedSize(plainUtf8.size());
    QByteArray cipher(cipherSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    encryptInto(key, iv, plainUtf8.constData(), plainUtf8.size(), out);

    const qsizetype prefix = ivOrNull ? kIvSize : 0;
    QString hex((prefix + cipherSize) * 2, Qt::Uninitialized);
    QChar* dst = hex.data();
    if (ivOrNull)
        writeHex(ivOrNull, kIvSize, dst);
    writeHex(out, cipherSize, dst + prefix * 2);
    return hex;
}

// --- base64 (standard and URL-safe alphabets) ---------------------------------

int base64Value(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+' || c == u'-')
        return 62;
    if (c == u'/' || c == u'_')
        return 63;
    return -1;
}

QByteArray base64Decode(QStringView text)
{
    qsizetype end = text.size();
    qsizetype padding = 0;
    while (end > 0 && padding < 2 && text[end - 1] == u'=') {
        --end;
        ++padding;
    }
    if (padding > 0 && text.size() % 4 != 0)
        throw DecompressionError(QStringLiteral("Failed to decompress data: invalid base64 padding"));
    if (end % 4 == 1)
        throw DecompressionError(QStringLiteral("Failed to decompress data: invalid base64 length"));

    QByteArray out(end / 4 * 3 + (end % 4 == 0 ? 0 : end % 4 - 1), Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    std::uint32_t acc = 0;
    int bits = 0;
    qsizetype w = 0;
    for (qsizetype i = 0; i < end; ++i) {
        const int v = base64Value(text[i].unicode());
        if (v < 0)
            throw DecompressionError(
                QStringLiteral("Failed to decompress data: invalid base64 character at position %1").arg(i));
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            dst[w++] = static_cast<unsigned char>(acc >> bits);
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

// --- inflate ------------------------------------------------------------------

enum class Wrapper { Zlib, Gzip };

// Inflates a complete zlib stream, or one or more gzip members, into at most
// `limit` bytes. Returns false with `error` set when the data is not such a
// stream; throws DecompressionError when it inflates beyond the limit.
bool inflateAll(const QByteArray& in, Wrapper wrapper, qsizetype limit, QByteArray& out, QString& error)
{
    z_stream zs{};
    const int windowBits = wrapper == Wrapper::Zlib ? MAX_WBITS : MAX_WBITS + 16;
    if (inflateInit2(&zs, windowBits) != Z_OK) {
        error = QStringLiteral("inflate could not start");
        return false;
    }
    const auto guard = std::unique_ptr<z_stream, decltype(&inflateEnd)>(&zs, &inflateEnd);

    const auto inSize = static_cast<qsizetype>(in.size());
    // The first buffer is a guess (gzip's size trailer, or four times the
    // input for zlib) kept small; it grows by doubling up to the limit.
    qsizetype capacity = std::max<qsizetype>(inSize * 4, 4096);
    if (wrapper == Wrapper::Gzip && inSize >= 18) {
        const auto* tail = reinterpret_cast<const unsigned char*>(in.constData()) + inSize - 4;
        const qsizetype recorded = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (qsizetype(tail[3]) << 24);
        capacity = recorded + 1;
    }
    capacity = std::clamp<qsizetype>(capacity, 1, std::min(limit + 1, kMaxFirstInflateBuffer));
    out = QByteArray(capacity, Qt::Uninitialized);

    qsizetype consumed = 0;
    qsizetype produced = 0;
    for (;;) {
        if (produced > limit)
            throw DecompressionError(
                QStringLiteral("Failed to decompress data: the output exceeds %1 bytes").arg(limit));
        // One byte past the limit shows whether the data goes beyond it.
        if (produced == out.size())
            out.resize(std::min(out.size() * 2, limit + 1));
        const qsizetype inSlice = std::min(inSize - consumed, kMaxSlice);
        const qsizetype outSlice = std::min(out.size() - produced, kMaxSlice);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData())) + consumed;
        zs.avail_in = static_cast<uInt>(inSlice);
        zs.next_out = reinterpret_cast<Bytef*>(out.data()) + produced;
        zs.avail_out = static_cast<uInt>(outSlice);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        consumed += inSlice - static_cast<qsizetype>(zs.avail_in);
        produced += outSlice - static_cast<qsizetype>(zs.avail_out);

        if (rc == Z_STREAM_END) {
            // Further gzip members are part of the same payload (RFC 1952).
            if (wrapper == Wrapper::Gzip && consumed < inSize) {
                if (inflateReset(&zs) != Z_OK) {
                    error = QStringLiteral("inflate could not restart");
                    return false;
                }
                continue;
            }
            break;
        }
        if (rc == Z_BUF_ERROR && consumed == inSize && zs.avail_out > 0) {
            error = QStringLiteral("unexpected end of compressed data");
            return false;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            error = zs.msg ? QString::fromLatin1(zs.msg) : QStringLiteral("inflate error %1").arg(rc);
            return false;
        }
    }
    if (produced > limit)
        throw DecompressionError(QStringLiteral("Failed to decompress data: the output exceeds %1 bytes").arg(limit));
    out.truncate(produced);
    return true;
}

} // namespace

// --- public routines ------------------------------------------------------------

QString bytesToHex(const QByteArray& bytes)
{
    QString hex(bytes.size() * 2, Qt::Uninitialized);
    writeHex(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), hex.data());
    return hex;
}

QByteArray hexToBytes(QStringView hex)
{
    const QStringView text = hex.trimmed();
    if (text.isEmpty() || text.size() % 2 != 0)
        throw CryptoFormatError(QStringLiteral("Invalid hex string length"));
    QByteArray bytes(text.size() / 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int hi = hexValue(src[2 * i]);
        const int lo = hexValue(src[2 * i + 1]);
        if (hi < 0 || lo < 0)
            throw CryptoFormatError(QStringLiteral("Invalid hex byte \"%1\" at position %2")
                                        .arg(text.mid(2 * i, 2).toString())
                                        .arg(2 * i));
        out[i] = static_cast<unsigned char>((hi << 4) | lo);
    }
    return bytes;
}

QString sha256Hex(const QByteArray& bytes)
{
    const auto digest = sha256(bytes.constData(), bytes.size());
    QString hex(64, Qt::Uninitialized);
    writeHex(digest.data(), 32, hex.data());
    return hex;
}

QString crypto_detail::encryptUtf8WithRandomIv(const QByteArray& plainUtf8, const QString& keyText)
{
    Iv iv{};
    secureRandom().fill(iv);
    return sealToHex(plainUtf8, keyText, iv.data());
}

QString encryptData(const QString& plainText, const QString& keyText)
{
    return crypto_detail::encryptUtf8WithRandomIv(strictUtf8(plainText), keyText);
}

QString encryptDataZeroIv(const QString& plainText, const QString& keyText)
{
    return sealToHex(strictUtf8(plainText), keyText, nullptr);
}

QString decryptData(QStringView cipherHex, const QString& keyText, bool useGeneratedIv)
{
    const QByteArray plain = openBytes(hexToBytes(cipherHex), keyText, useGeneratedIv);
    return strictFromUtf8(plain.constData(), plain.size(), kDecryptedData);
}

QString commonUiBackendDecryption(QStringView text, const QString& keyText)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0 || text.indexOf(u':', colon + 1) >= 0)
        throw CryptoFormatError(QStringLiteral("Invalid encrypted data format (expected iv:cipher)"));
    const QByteArray iv = hexToBytes(text.left(colon));
    QByteArray cipher = hexToBytes(text.mid(colon + 1));
    if (iv.size() != kIvSize)
        throw CipherError(QStringLiteral("Invalid IV length: expected 16 bytes, got %1").arg(iv.size()));
    const AesKey key = deriveKey(keyText);
    auto* body = reinterpret_cast<unsigned char*>(cipher.data());
    const qsizetype plain =
        decryptInPlace(key, reinterpret_cast<const unsigned char*>(iv.constData()), body, cipher.size());
    return strictFromUtf8(cipher.constData(), plain, kDecryptedData);
}

QString generateHashFromEncryptedData(QStringView encryptedHex, const QString& keyText)
{
    // Valid UTF-8 re-encodes to the same bytes, so the digest is taken over
    // the decrypted bytes once they are known to be UTF-8.
    const QByteArray plain = openBytes(hexToBytes(encryptedHex), keyText, false);
    if (!QByteArrayView(plain).isValidUtf8())
        throw Utf8Error(kDecryptedData + QStringLiteral(" is not valid UTF-8"));
    return sha256Hex(plain);
}

DecompressedData decompressData(QStringView text)
{
    return crypto_detail::decompressData(text, kMaxDecompressedBytes);
}

QByteArray crypto_detail::inflateText(QStringView text, qsizetype maxOutputBytes)
{
    const QByteArray compressed = base64Decode(text);
    QByteArray plain;
    QString zlibError;
    if (!inflateAll(compressed, Wrapper::Zlib, maxOutputBytes, plain, zlibError)) {
        QString gzipError;
        if (!inflateAll(compressed, Wrapper::Gzip, maxOutputBytes, plain, gzipError))
            throw DecompressionError(QStringLiteral("Failed to decompress data: not a zlib stream (%1) nor a gzip stream (%2)")
                                         .arg(zlibError, gzipError));
    }
    return plain;
}

DecompressedData crypto_detail::decompressData(QStringView text, qsizetype maxOutputBytes,
                                               const std::function<void(Json&)>& onListItem)
{
    const QByteArray plain = inflateText(text, maxOutputBytes);
    if (!jsonNestingWithin(plain.cbegin(), plain.cend()))
        throw DecompressionError(QStringLiteral("Failed to decompress data: JSON nests deeper than %1 levels")
                                     .arg(kMaxJsonDepth));
    // A successful parse has also checked the UTF-8 of every string.
    Json value = parseJsonDocument(plain.cbegin(), plain.cend(), onListItem);
    if (!value.is_discarded())
        return value;
    try {
        return strictFromUtf8(plain.constData(), plain.size(), QStringLiteral("the decompressed data"));
    } catch (const Utf8Error& e) {
        throw DecompressionError(QStringLiteral("Failed to decompress data: ") + e.message());
    }
}

} // namespace ferrolyn
