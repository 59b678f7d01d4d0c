/*
 * Makes and checks the protected texts that pass between server and client, with a TenantKeys
 * value supplying the key for each form. Keys come from generateTenantKeys or loadTenantKeys, and
 * the sealing, signing and picture routines read the member they need from them. Malformed bodies
 * and key files are reported by throwing SealError, while a wrong password or token gives false or
 * nullopt. A failure inside OpenSSL throws SealError from the checking routines too. Signing and
 * checking share the same small helpers, so a change to one helper changes both sides together.
 */
#include "seed/server_crypto.h"

#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"
#include "core/encryption/secure_random.h"
#include "features/app_bootup/key_bundle_errors.h"
#include "features/app_bootup/steg_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ferrolyn::devbackend {

namespace {

// Written into each new hash text. verifyPassword reads the count back from there, so raising this
// value leaves older hashes verifiable.
constexpr int kPasswordIterations = 210000;
constexpr int kSaltBytes = 16;
// Both the length pbkdf2 produces and the exact length verifyPassword demands, so changing it
// makes stored hashes of the old length fail.
constexpr int kHashBytes = 32;
const QString kHashScheme = QStringLiteral("pbkdf2_sha256");

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    secureRandom().fill(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), std::size_t(count)));
    return out;
}

QString randomKeyText(int bytes)
{
    return bytesToHex(randomBytes(bytes));
}

// JWT parts use the URL alphabet without padding: a 32-byte signature becomes 43 characters, not
// 44 with a trailing "=".
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> fromBase64Url(const QByteArray& text)
{
    // The abort flag turns an illegal character into a failure; without it Qt skips such
    // characters and decodes the rest. Empty text decodes to empty bytes, not to nullopt.
    auto decoded = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data)
{
    // Sized for the largest digest OpenSSL has; HMAC reports the length really used, 32 for
    // SHA-256, and just that part is returned.
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(data.constData()),
              std::size_t(data.size()), out.data(), &length))
        throw SealError("HMAC-SHA256 failed");
    return QByteArray(reinterpret_cast<const char*>(out.data()), int(length));
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    // CRYPTO_memcmp reads the same count from both buffers, so the sizes are compared first. Its
    // time does not depend on where the first difference lies.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), std::size_t(a.size())) == 0;
}

QByteArray pbkdf2(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw SealError("PBKDF2 failed");
    return out;
}

QString requiredKeyText(const Json& map, const char* key)
{
    const QString value = jsonString(map, key);
    if (value.isEmpty())
        throw SealError(QStringLiteral("tenant keys: missing or empty \"%1\"").arg(QLatin1String(key)).toStdString());
    return value;
}

} // namespace

QString TenantKeys::securityHash() const
{
    // Hashes the characters of the secret as they stand, not the bytes its hex digits spell, so
    // the other end has to hash the same text.
    return sha256Hex(securitySecret.toUtf8());
}

Json TenantKeys::toJson() const
{
    Json out = Json::object();
    out["entity"] = entity.toJson();
    out["security_secret"] = securitySecret;
    // The JWT secret is raw bytes, which a JSON string cannot hold, so it travels as base64 and
    // fromJson decodes it again.
    out["jwt_secret"] = QString::fromLatin1(jwtSecret.toBase64());
    return out;
}

TenantKeys TenantKeys::fromJson(const Json& map)
{
    // Reading a missing member of a const Json is undefined, so the member is checked before
    // map["entity"] is used below.
    if (!map.is_object() || !map.contains("entity"))
        throw SealError("tenant keys: not a key map");
    TenantKeys keys;
    try {
        keys.entity = DecryptionEntity::fromJson(map["entity"]);
    } catch (const KeyBundleFormatError& error) {
        // Rethrown as SealError so that callers of fromJson and loadTenantKeys have one type to
        // catch for a bad key map.
        throw SealError(std::string("tenant keys: ") + error.what());
    }
    keys.securitySecret = requiredKeyText(map, "security_secret");
    const auto secret = QByteArray::fromBase64Encoding(requiredKeyText(map, "jwt_secret").toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    // An empty secret is refused at load because verifyJwt rejects every token under one.
    if (!secret || secret.decoded.isEmpty())
        throw SealError("tenant keys: \"jwt_secret\" is not base64");
    keys.jwtSecret = secret.decoded;
    return keys;
}

TenantKeys generateTenantKeys()
{
    TenantKeys keys;
    keys.securitySecret = randomKeyText(32);
    keys.jwtSecret = randomBytes(32);
    DecryptionEntity& e = keys.entity;
    e.decryption_algo = QStringLiteral("aes-256-cbc");
    e.decryption_key = randomKeyText(32);
    e.excel_decryption_key = randomKeyText(32);
    e.search_decryption_algo = QStringLiteral("aes-256-cbc");
    e.search_token_key = randomKeyText(32);
    e.search_res_key = randomKeyText(32);
    // Needs securitySecret and decryption_key, so it comes after both are set. Replacing either
    // one later means computing this token again.
    e.security_token = encryptDataZeroIv(keys.securitySecret, e.decryption_key);
    return keys;
}

void saveTenantKeys(const TenantKeys& keys, const QString& path)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // an existing key file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw SealError(QStringLiteral("Cannot write tenant keys to %1: %2").arg(path, file.errorString()).toStdString());
    // Set before the first key byte is written, so the contents are not readable by others in the
    // meantime.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result needs no check here: QSaveFile remembers a write error and commit then returns
    // false.
    file.write(QByteArray::fromStdString(keys.toJson().dump(2)));
    if (!file.commit())
        throw SealError(QStringLiteral("Cannot write tenant keys to %1: %2").arg(path, file.errorString()).toStdString());
}

TenantKeys loadTenantKeys(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SealError(QStringLiteral("Cannot read tenant keys from %1: %2").arg(path, file.errorString()).toStdString());
    const auto parsed = tryParseJson(file.readAll());
    if (!parsed)
        throw SealError(QStringLiteral("Tenant key file %1 is not JSON").arg(path).toStdString());
    return TenantKeys::fromJson(*parsed);
}

QByteArray keyBundlePng(const TenantKeys& keys)
{
    const QString payload = dumpJsonString(keys.entity.toJson());
    // Eight bits per character of payload and end marker, carried three to a pixel. With 1200
    // characters that is 9600 bits, 3200 pixels, 51 rows of 64 after rounding up, and 52 with the
    // spare row.
    const qsizetype bits = (payload.size() + StegDecoder::endMarker().size()) * 8;
    const int width = 64;
    const int height = int((bits / 3 + 1 + width - 1) / width) + 1;

    // An opaque picture of soft noise; its low bits then carry the bundle.
    QImage image(width, height, QImage::Format_RGBA8888);
    const QByteArray noise = randomBytes(width * height * 4);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int i = (y * width + x) * 4;
            // The mask keeps 0 to 63 of each noise byte, so red lies in 96 to 159, green in 112 to
            // 175 and blue in 128 to 191, and no sum overflows a byte.
            line[x * 4 + 0] = uchar(96 + (uchar(noise[i]) & 0x3F));
            line[x * 4 + 1] = uchar(112 + (uchar(noise[i + 1]) & 0x3F));
            line[x * 4 + 2] = uchar(128 + (uchar(noise[i + 2]) & 0x3F));
            line[x * 4 + 3] = 255;
        }
    }
    // A row is 64 * 4 = 256 bytes, already a multiple of four, so QImage adds no padding and the
    // picture can be copied as one block.
    QByteArray rgba(reinterpret_cast<const char*>(image.constBits()), qsizetype(width) * height * 4);
    StegDecoder::assertOpaque(rgba);
    StegDecoder::encodeIntoRgba(rgba, payload);
    // This image refers to the bytes of rgba without copying them, so rgba must stay alive and
    // unchanged until the save is done.
    const QImage carrier(reinterpret_cast<const uchar*>(rgba.constData()), width, height, width * 4,
                         QImage::Format_RGBA8888);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, which the low bits depend on; a lossy format would destroy the payload.
    if (!carrier.save(&buffer, "PNG"))
        throw SealError("Cannot write the key-bundle picture");
    return png;
}

bool securityHeaderMatches(const QString& header, const TenantKeys& keys)
{
    return constantTimeEqual(header.trimmed().toLatin1(), keys.securityHash().toLatin1());
}

Json openSealed(const Json& body, const TenantKeys& keys)
{
    if (!body.is_object() || !body.contains("enc") || !body["enc"].is_string())
        throw SealError("Sealed body must be {\"enc\": <text>}");
    QString plain;
    try {
        plain = decryptData(fromStd(body["enc"].get<std::string>()), keys.entity.decryption_key, true);
    } catch (const CryptoError& error) {
        throw SealError("Sealed body does not open: " + error.message().toStdString());
    }
    const auto parsed = tryParseJson(plain);
    if (!parsed || !parsed->is_object())
        throw SealError("Sealed body is not a JSON object");
    return *parsed;
}

// Compression comes first because encrypted text hardly shrinks, and base64 turns the binary
// stream into the text that the encryption takes. A reader undoes the steps in reverse.
QByteArray encodeCatalogue(const Json& rows, const TenantKeys& keys)
{
    // qCompress puts a four-byte length before the zlib stream.
    const QByteArray zlib = qCompress(dumpJson(rows), 6).mid(4);
    const QString base64 = QString::fromLatin1(zlib.toBase64());
    return encryptDataZeroIv(base64, keys.entity.decryption_key).toLatin1();
}

Json encryptPricingReply(const Json& reply, const TenantKeys& keys)
{
    const QString prefixed = crypto_detail::encryptUtf8WithRandomIv(dumpJson(reply), keys.entity.excel_decryption_key);
    // The first 32 characters are the 16-byte IV in hex; the colon is put between them and the
    // cipher text.
    return Json(prefixed.left(32) + QLatin1Char(':') + prefixed.mid(32));
}

QString hashPassword(const QString& password)
{
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray hash = pbkdf2(password, salt, kPasswordIterations);
    // Base64 has no "$", so splitting the text at "$" gives back exactly these four fields.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kHashScheme)
        .arg(kPasswordIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kHashScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The stored count sets how much work the check does, so the bounds keep a damaged text from
    // occupying the server for very long.
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    // Uses the salt and count from the stored text, not the current constants, so hashes made
    // under another count still match.
    return constantTimeEqual(pbkdf2(password, salt.decoded, iterations), hash.decoded);
}

QString signJwt(const Json& claims, const QByteArray& secret)
{
    static const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray signingInput = header + '.' + base64Url(dumpJson(claims));
    return QString::fromLatin1(signingInput + '.' + base64Url(hmacSha256(secret, signingInput)));
}

std::optional<Json> verifyJwt(const QString& token, const QByteArray& secret, const QDateTime& now)
{
    const QByteArray text = token.toLatin1();
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 3 || secret.isEmpty())
        return std::nullopt;
    const auto header = fromBase64Url(parts[0]);
    const auto payload = fromBase64Url(parts[1]);
    const auto signature = fromBase64Url(parts[2]);
    if (!header || !payload || !signature)
        return std::nullopt;
    const auto headerJson = tryParseJson(*header);
    // The algorithm must be the one this code computes, so a token naming "none" or another
    // algorithm ends here.
    if (!headerJson || !headerJson->is_object() || jsonString(*headerJson, "alg") != QLatin1String("HS256"))
        return std::nullopt;
    // Computed over the parts as received. Encoding the parsed JSON again could change spacing or
    // member order and so the signature.
    if (!constantTimeEqual(hmacSha256(secret, parts[0] + '.' + parts[1]), *signature))
        return std::nullopt;
    auto claims = tryParseJson(*payload);
    if (!claims || !claims->is_object())
        return std::nullopt;
    if (claims->contains("exp")) {
        const auto exp = jsonNumber(*claims, "exp");
        // A token expires at the very second of "exp": 1000 is refused when now is 1000, 1001 is
        // accepted. An "exp" that yields no number is refused too.
        if (!exp || *exp <= double(now.toSecsSinceEpoch()))
            return std::nullopt;
    }
    return claims;
}

} // namespace ferrolyn::devbackend
