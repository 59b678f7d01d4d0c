#include "core/encryption/crypto_routines.h"

#include "core/encryption/crypto_errors.h"
#include "core/encryption/openssl_api.h"
#include "core/encryption/secure_random.h"
#include "core/utils/fast_json.h"
#include "core/utils/page_buffer.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>
#include <QThreadPool>

#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define FERROLYN_HEX_AVX2 1
#endif
#if defined(Q_OS_LINUX)
#include <sched.h>
#endif
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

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
    std::unique_ptr<EVP_MD_CTX, DigestCtxFree> ctx(openssl().EVP_MD_CTX_new());
    if (!ctx || openssl().EVP_DigestInit_ex(ctx.get(), openssl().EVP_sha256(), nullptr) != 1)
        throw CryptoError(QStringLiteral("SHA-256 is not available"));
    while (size > 0) {
        const qsizetype slice = std::min(size, kMaxSlice);
        if (openssl().EVP_DigestUpdate(ctx.get(), data, static_cast<std::size_t>(slice)) != 1)
            throw CryptoError(QStringLiteral("SHA-256 failed"));
        data += slice;
        size -= slice;
    }
    unsigned int length = 0;
    if (openssl().EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size())
        throw CryptoError(QStringLiteral("SHA-256 failed"));
    return digest;
}

AesKey deriveKey(const QString& keyText)
{
    // The same key text comes again and again (a tenant's key for each file
    // and reply): this thread keeps the last one's key instead of making a
    // digest context for it each time.
    thread_local std::optional<QString> lastText;
    thread_local AesKey lastKey{};
    if (lastText && *lastText == keyText)
        return lastKey;
    const QByteArray utf8 = strictUtf8(keyText);
    const AesKey key = sha256(utf8.constData(), utf8.size());
    lastText = keyText;
    lastKey = key;
    return key;
}

// --- hex ----------------------------------------------------------------------

constexpr char kHexDigits[] = "0123456789abcdef";

// Nibble value of each ASCII character; 0xff for what is not a hex digit.
constexpr std::array<unsigned char, 128> kHexValue = [] {
    std::array<unsigned char, 128> table{};
    table.fill(0xff);
    for (int c = '0'; c <= '9'; ++c)
        table[std::size_t(c)] = static_cast<unsigned char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) {
        table[std::size_t(c)] = static_cast<unsigned char>(c - 'a' + 10);
        table[std::size_t(c - 'a' + 'A')] = static_cast<unsigned char>(c - 'a' + 10);
    }
    return table;
}();

int hexValue(char16_t c)
{
    return c < 128 && kHexValue[c] != 0xff ? kHexValue[c] : -1;
}

void writeHex(const unsigned char* bytes, qsizetype size, QChar* out)
{
    for (qsizetype i = 0; i < size; ++i) {
        out[2 * i] = QLatin1Char(kHexDigits[bytes[i] >> 4]);
        out[2 * i + 1] = QLatin1Char(kHexDigits[bytes[i] & 0x0f]);
    }
}

// Decodes `byteCount` bytes from twice as many hex digits at `src` (UTF-16
// or 8-bit text); false when any of them is not a hex digit (what was
// written is then of no use).
#if defined(FERROLYN_HEX_AVX2)
#define FERROLYN_AVX2_TARGET __attribute__((target("avx2")))

// 32 characters as bytes. From UTF-16 they come in groups of eight in the
// order a0 b0 a1 b1 of the two halves of `at`, and a character past 0xff
// saturates to 0x00 or 0xff, neither of them a digit. From 8-bit text the
// low lane holds the 16 at `at` and the high lane the 16 at `at + 32`.
template <typename Char>
FERROLYN_AVX2_TARGET inline __m256i hexAvx2Bytes(const Char* at)
{
    if constexpr (sizeof(Char) == 2) {
        const auto* wide = reinterpret_cast<const __m256i*>(at);
        return _mm256_packus_epi16(_mm256_loadu_si256(wide), _mm256_loadu_si256(wide + 1));
    } else {
        return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at + 32), reinterpret_cast<const __m128i*>(at));
    }
}

// The value of each byte of `v` read as a hex digit, and in `valid` a byte
// that is zero wherever `v` holds anything else (kept by a running minimum).
FERROLYN_AVX2_TARGET inline __m256i hexAvx2Nibbles(__m256i v, __m256i& valid)
{
    const __m256i lowNibbles = _mm256_set1_epi8(0x0f);
    // By the high nibble: 3 is a digit's (bit 1), 4 and 6 a letter's (bit 2).
    const __m256i byHigh = _mm256_setr_epi8(0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                            0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // By the low nibble: 0 to 9 end a digit, 1 to 6 a letter.
    const __m256i byLow = _mm256_setr_epi8(1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, //
                                           1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    const __m256i low = _mm256_and_si256(v, lowNibbles);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), lowNibbles);
    valid = _mm256_min_epu8(valid, _mm256_and_si256(_mm256_shuffle_epi8(byHigh, high), _mm256_shuffle_epi8(byLow, low)));
    // A letter ('A'-'F', 'a'-'f') is past '@' and counts nine more than its
    // low nibble.
    const __m256i letter = _mm256_cmpgt_epi8(v, _mm256_set1_epi8('@'));
    return _mm256_add_epi8(low, _mm256_and_si256(letter, _mm256_set1_epi8(9)));
}

// The value of each byte of `v` read as a lowercase digit ('0'-'9',
// 'a'-'f', as this code and the backend write them), 16 or more for any
// other byte, upper case included; `seen` keeps the OR of the values, so a
// run was all digits when no byte of it reaches 16. The signed maximum with
// 'J' leaves the bytes 'K' to 0x7f as they are and makes all others 'J'; its
// low nibble picks -118 for 'J' and 99 for 1 to 6, and that plus v + 0x46
// (signed, saturating) is the value. For a byte made 'J' it lies between -128
// and 9, and is not negative only for '0'-'9'; 'a'-'f' give 10 to 15, and
// every other byte from 'K' on gives 16 or more.
FERROLYN_AVX2_TARGET inline __m256i lowerHexAvx2Nibbles(__m256i v, __m256i& seen)
{
    const __m256i byNibble = _mm256_setr_epi8(0, 99, 99, 99, 99, 99, 99, 0, 0, 0, -118, 0, 0, 0, 0, 0, //
                                              0, 99, 99, 99, 99, 99, 99, 0, 0, 0, -118, 0, 0, 0, 0, 0);
    const __m256i value = _mm256_adds_epi8(_mm256_shuffle_epi8(byNibble, _mm256_max_epi8(v, _mm256_set1_epi8('J'))),
                                           _mm256_add_epi8(v, _mm256_set1_epi8(0x46)));
    seen = _mm256_or_si256(seen, value);
    return value;
}

enum class HexCase { any, lower };

// 32 bytes from the 64 digits at `at`; `check` kept as the nibble step of
// `digits` keeps it.
template <HexCase digits, typename Char>
FERROLYN_AVX2_TARGET inline void decodeHexStepAvx2(const Char* at, unsigned char* out, __m256i& check)
{
    // (high digit, low digit) byte pairs -> high * 16 + low in 16 bits.
    const __m256i pairWeights = _mm256_set1_epi16(0x0110);
    // From UTF-16 the final pack leaves the output's groups of four bytes in
    // the order 0 2 4 6 1 3 5 7. From 8-bit text each lane of the two loads
    // holds the digits of 8 output bytes, 0 and 16 in the first, 8 and 24 in
    // the second, so the pack writes them in order.
    __m256i first = hexAvx2Bytes(at);
    __m256i second = hexAvx2Bytes(at + (sizeof(Char) == 2 ? 32 : 16));
    if constexpr (digits == HexCase::lower) {
        first = lowerHexAvx2Nibbles(first, check);
        second = lowerHexAvx2Nibbles(second, check);
    } else {
        first = hexAvx2Nibbles(first, check);
        second = hexAvx2Nibbles(second, check);
    }
    first = _mm256_maddubs_epi16(first, pairWeights);
    second = _mm256_maddubs_epi16(second, pairWeights);
    __m256i bytes = _mm256_packus_epi16(first, second);
    if constexpr (sizeof(Char) == 2)
        bytes = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
}

FERROLYN_AVX2_TARGET inline bool anyZeroByte(__m256i v)
{
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())) != 0;
}

// The wide steps of decodeHexDigits where the processor has AVX2: 32 bytes
// from 64 digits at a time. Returns how many bytes it wrote (a multiple of
// 32); `bad` is set when any of their digits is not a hex digit.
template <typename Char>
FERROLYN_AVX2_TARGET qsizetype decodeHexDigitsAvx2(const Char* src, qsizetype byteCount, unsigned char* out, bool& bad)
{
    __m256i valid = _mm256_set1_epi8(-1);
    qsizetype i = 0;
    for (; i + 32 <= byteCount; i += 32)
        decodeHexStepAvx2<HexCase::any>(src + 2 * i, out + i, valid);
    bad = anyZeroByte(valid);
    return i;
}

// Bytes decoded from lowercase digits before each check of them.
constexpr qsizetype kLowerHexRun = 1024;
// How far ahead of the step the text is asked for, in bytes: the steps read
// faster than the hardware prefetcher brings it from the level-3 cache.
constexpr std::size_t kHexPrefetchAhead = 1024;

// The same over lowercase digits only, in fewer steps: returns how many
// bytes it wrote, up to the run that holds anything else (upper case or not
// a digit), which it leaves to decodeHexDigitsAvx2.
template <typename Char>
FERROLYN_AVX2_TARGET qsizetype decodeLowerHexAvx2(const Char* src, qsizetype byteCount, unsigned char* out)
{
    qsizetype done = 0;
    while (done + 32 <= byteCount) {
        const qsizetype end = std::min(byteCount, done + kLowerHexRun);
        __m256i seen = _mm256_setzero_si256();
        qsizetype i = done;
        for (; i + 64 <= end; i += 64) {
            // The text of these two steps is 2 (8-bit) or 4 (UTF-16) cache lines.
            const char* ahead = reinterpret_cast<const char*>(src + 2 * i) + kHexPrefetchAhead;
            for (std::size_t line = 0; line < 2 * sizeof(Char); ++line)
                _mm_prefetch(ahead + 64 * line, _MM_HINT_T0);
            decodeHexStepAvx2<HexCase::lower>(src + 2 * i, out + i, seen);
            decodeHexStepAvx2<HexCase::lower>(src + 2 * i + 64, out + i + 32, seen);
        }
        if (i + 32 <= end) {
            decodeHexStepAvx2<HexCase::lower>(src + 2 * i, out + i, seen);
            i += 32;
        }
        if (!_mm256_testz_si256(seen, _mm256_set1_epi8(char(0xf0))))
            return done;
        done = i;
    }
    return done;
}

bool hexHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

#if defined(__SSE2__)
// 16 characters as bytes; from UTF-16 a character past 0xff saturates to
// 0x00 or 0xff, neither of them a digit.
template <typename Char>
inline __m128i hexSse2Bytes(const Char* at)
{
    if constexpr (sizeof(Char) == 2) {
        const auto* wide = reinterpret_cast<const __m128i*>(at);
        return _mm_packus_epi16(_mm_loadu_si128(wide), _mm_loadu_si128(wide + 1));
    } else {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
}
#endif

// Bytes `from` to `to` a digit pair at a time, branch-free: what is not a
// hex digit sets a bit of 0xf0 in the result.
template <typename Char>
unsigned decodeHexDigitPairs(const Char* src, qsizetype from, qsizetype to, unsigned char* out)
{
    using Unit = std::make_unsigned_t<Char>;
    unsigned bad = 0;
    for (qsizetype i = from; i < to; ++i) {
        const unsigned a = static_cast<Unit>(src[2 * i]);
        const unsigned b = static_cast<Unit>(src[2 * i + 1]);
        const unsigned hi = kHexValue[a & 0x7f] | (a >> 7 ? 0xffu : 0u);
        const unsigned lo = kHexValue[b & 0x7f] | (b >> 7 ? 0xffu : 0u);
        bad |= hi | lo;
        out[i] = static_cast<unsigned char>((hi << 4) | lo);
    }
    return bad;
}

template <typename Char>
bool decodeHexDigits(const Char* src, qsizetype byteCount, unsigned char* out)
{
    // A bad character shows in the OR of the nibbles, and the byte is then
    // looked at again for the message.
    unsigned bad = 0;
    qsizetype i = 0;
#if defined(FERROLYN_HEX_AVX2)
    if (hexHasAvx2()) {
        // The wide steps load from 32-byte boundaries where the text's own
        // alignment allows it; the pairs before the first are read one by one.
        constexpr std::uintptr_t perByte = 2 * sizeof(Char);
        const auto address = reinterpret_cast<std::uintptr_t>(src);
        if (address % perByte == 0)
            i = std::min<qsizetype>(byteCount, static_cast<qsizetype>((32 - address % 32) % 32 / perByte));
        bad = decodeHexDigitPairs(src, 0, i, out);
        bool wideBad = false;
        i += decodeLowerHexAvx2(src + 2 * i, byteCount - i, out + i);
        i += decodeHexDigitsAvx2(src + 2 * i, byteCount - i, out + i, wideBad);
        if (wideBad)
            return false;
    }
#endif
#if defined(__SSE2__)
    // Thirty-two digits at a time; a block with anything else is left to
    // the loop below, which finds it again.
    {
        const __m128i lowByte = _mm_set1_epi16(0x00ff);
        const __m128i zero = _mm_setzero_si128();
        const auto nibbles = [&](__m128i v, __m128i& invalid) {
            const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
            const __m128i isDigit = _mm_cmpeq_epi8(_mm_subs_epu8(digit, _mm_set1_epi8(9)), zero);
            const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
            const __m128i isLetter = _mm_cmpeq_epi8(_mm_subs_epu8(letter, _mm_set1_epi8(5)), zero);
            invalid = _mm_or_si128(invalid, _mm_andnot_si128(_mm_or_si128(isDigit, isLetter), _mm_set1_epi8(-1)));
            return _mm_or_si128(_mm_and_si128(isDigit, digit),
                                _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
        };
        // Sixteen digit pairs (as 16-bit lanes, high digit first) -> bytes.
        const auto pairs = [&](__m128i n) {
            return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(n, lowByte), 4), _mm_srli_epi16(n, 8));
        };
        for (; i + 16 <= byteCount; i += 16) {
            const Char* at = src + 2 * i;
            __m128i invalid = zero;
            const __m128i n0 = nibbles(hexSse2Bytes(at), invalid);
            const __m128i n1 = nibbles(hexSse2Bytes(at + 16), invalid);
            if (_mm_movemask_epi8(invalid) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(pairs(n0), pairs(n1)));
        }
    }
#endif
    bad |= decodeHexDigitPairs(src, i, byteCount, out);
    return (bad & 0xf0) == 0;
}

// Throws the error for the first character of `text` that is not a hex digit.
[[noreturn]] void throwBadHexDigit(QStringView text)
{
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; 2 * i + 1 < text.size(); ++i) {
        if (hexValue(src[2 * i]) < 0 || hexValue(src[2 * i + 1]) < 0)
            throw CryptoFormatError(QStringLiteral("Invalid hex byte \"%1\" at position %2")
                                        .arg(text.mid(2 * i, 2).toString())
                                        .arg(2 * i));
    }
    throw CryptoFormatError(QStringLiteral("Invalid hex string length"));
}

// --- AES-256-CBC --------------------------------------------------------------

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

CipherCtx newCipher()
{
    CipherCtx ctx(openssl().EVP_CIPHER_CTX_new());
    if (!ctx)
        throw CryptoError(QStringLiteral("Cipher context could not be created"));
    return ctx;
}

// A CBC context of this thread for one direction, kept between messages: a
// message under the key it already holds sets only its IV, instead of making
// the cipher's state and the key's schedule again. Decryption leaves the
// padding to its caller.
class CbcContext {
public:
    explicit CbcContext(bool encrypt) : m_encrypt(encrypt) {}
    CbcContext(const CbcContext&) = delete;
    CbcContext& operator=(const CbcContext&) = delete;

    EVP_CIPHER_CTX* begin(const AesKey& key, const unsigned char* iv)
    {
        if (!m_ctx) {
            CipherCtx ctx = newCipher();
            if (init(ctx.get(), openssl().EVP_aes_256_cbc(), key.data(), iv) != 1)
                throw CipherError(QStringLiteral("Cipher could not be initialised"));
            if (!m_encrypt)
                openssl().EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
            m_ctx = std::move(ctx);
            m_key = key;
            return m_ctx.get();
        }
        // Forgotten first: a failed start leaves the key unknown.
        const bool sameKey = m_key && *m_key == key;
        m_key.reset();
        if (init(m_ctx.get(), nullptr, sameKey ? nullptr : key.data(), iv) != 1)
            throw CipherError(QStringLiteral("Cipher could not be initialised"));
        m_key = key;
        return m_ctx.get();
    }

private:
    int init(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, const unsigned char* key, const unsigned char* iv)
    {
        return m_encrypt ? openssl().EVP_EncryptInit_ex(ctx, cipher, nullptr, key, iv)
                         : openssl().EVP_DecryptInit_ex(ctx, cipher, nullptr, key, iv);
    }

    bool m_encrypt;
    CipherCtx m_ctx;
    std::optional<AesKey> m_key;
};

qsizetype paddedSize(qsizetype plainSize)
{
    return (plainSize / kBlock + 1) * kBlock;
}

// Encrypts `size` bytes with PKCS #7 padding into `out`, which holds
// paddedSize(size) bytes.
void encryptInto(const AesKey& key, const unsigned char* iv, const char* in, qsizetype size, unsigned char* out)
{
    thread_local CbcContext encrypting(true);
    EVP_CIPHER_CTX* const ctx = encrypting.begin(key, iv);
    qsizetype written = 0;
    const auto* src = reinterpret_cast<const unsigned char*>(in);
    while (size > 0) {
        const qsizetype slice = std::min(size, kMaxSlice);
        int n = 0;
        if (openssl().EVP_EncryptUpdate(ctx, out + written, &n, src, static_cast<int>(slice)) != 1)
            throw CipherError(QStringLiteral("Encryption failed"));
        written += n;
        src += slice;
        size -= slice;
    }
    int n = 0;
    if (openssl().EVP_EncryptFinal_ex(ctx, out + written, &n) != 1)
        throw CipherError(QStringLiteral("Encryption failed"));
}

// CBC decryption without padding over whole blocks, slice by slice; the
// context carries the chaining from one slice to the next.
CipherCtx beginDecrypt(const AesKey& key, const unsigned char* iv)
{
    CipherCtx ctx = newCipher();
    if (openssl().EVP_DecryptInit_ex(ctx.get(), openssl().EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1)
        throw CipherError(QStringLiteral("Cipher could not be initialised"));
    openssl().EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    return ctx;
}

// Decrypts `size` bytes (whole blocks) in place.
void decryptSliceInPlace(EVP_CIPHER_CTX* ctx, unsigned char* data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const qsizetype slice = std::min(size - done, kMaxSlice);
        int n = 0;
        if (openssl().EVP_DecryptUpdate(ctx, data + done, &n, data + done, static_cast<int>(slice)) != 1 || n != slice)
            throw CipherError(QStringLiteral("Decryption failed"));
        done += slice;
    }
}

// Ends the decryption of the `size` bytes at `data` and strips the PKCS #7
// padding; returns the plain size.
qsizetype finishDecrypt(EVP_CIPHER_CTX* ctx, unsigned char* data, qsizetype size)
{
    int n = 0;
    if (openssl().EVP_DecryptFinal_ex(ctx, data + size, &n) != 1 || n != 0)
        throw CipherError(QStringLiteral("Decryption failed"));

    const int pad = data[size - 1];
    bool padOk = pad >= 1 && pad <= kBlock;
    for (int i = 1; padOk && i <= pad; ++i)
        padOk = data[size - i] == pad;
    if (!padOk)
        throw CipherError(QStringLiteral("Bad decrypt: wrong key or corrupted data (invalid padding)"));
    return size - pad;
}

void checkWholeBlocks(qsizetype size)
{
    if (size == 0 || size % kBlock != 0)
        throw CipherError(QStringLiteral("Ciphertext length %1 is not a whole number of 16-byte blocks").arg(size));
}

// Decrypts whole blocks in place and strips the PKCS #7 padding; returns the
// plain size.
qsizetype decryptInPlace(const AesKey& key, const unsigned char* iv, unsigned char* data, qsizetype size)
{
    checkWholeBlocks(size);
    thread_local CbcContext decrypting(false);
    EVP_CIPHER_CTX* const ctx = decrypting.begin(key, iv);
    decryptSliceInPlace(ctx, data, size);
    return finishDecrypt(ctx, data, size);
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

// Bytes decoded from hex before they are decrypted in place: small enough to
// be decrypted while still in the level-2 cache, large enough that the cost
// of each cipher call is small.
constexpr qsizetype kHexDecryptChunk = qsizetype(128) << 10;

// Decodes the whole-block hex `text` chunk by chunk into `out` and decrypts
// each chunk there at once; false at the first bad digit.
template <typename Char>
bool decodeAndDecryptChunks(EVP_CIPHER_CTX* ctx, const Char* src, qsizetype size, unsigned char* out)
{
    for (qsizetype done = 0; done < size; done += kHexDecryptChunk) {
        const qsizetype chunk = std::min(size - done, kHexDecryptChunk);
        if (!decodeHexDigits(src + 2 * done, chunk, out + done))
            return false;
        decryptSliceInPlace(ctx, out + done, chunk);
    }
    return true;
}

// openBytes(hexToBytes(cipherHex), keyText, false) in one pass: each chunk of
// hex is decoded into the output and decrypted there at once. Fails with the
// same errors in the same order: the hex first, then the key and the cipher.
QByteArray openZeroIvHex(QStringView cipherHex, const QString& keyText)
{
    const QStringView text = cipherHex.trimmed();
    const qsizetype size = text.size() / 2;
    if (text.isEmpty() || text.size() % 2 != 0 || size % kBlock != 0)
        return openBytes(hexToBytes(cipherHex), keyText, false);
    QByteArray bytes(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const Iv iv{};
    CipherCtx ctx;
    try {
        ctx = beginDecrypt(deriveKey(keyText), iv.data());
    } catch (const CryptoError&) {
        (void)hexToBytes(text); // bad hex is reported before a bad key
        throw;
    }
    if (!decodeAndDecryptChunks(ctx.get(), text.utf16(), size, out))
        throwBadHexDigit(text);
    bytes.truncate(finishDecrypt(ctx.get(), out, size));
    return bytes;
}

// From this many bytes of ciphertext on, a second thread helps to open the
// UTF-8 hex. CBC decrypts each block from its own ciphertext and the one
// before it, so any chunk can be opened alone, starting from the block before
// it (decoded from the hex, which stays as it is) as its IV. Both threads take
// the next chunk not yet taken, and the caller waits only for chunks that
// were taken: a helper that starts late finds nothing left and is not waited
// for, one that runs slowly delays the open by one chunk at the most.
constexpr qsizetype kHelpedDecrypt = qsizetype(1) << 20;

// The chunks of one open, taken in turn by the threads that decrypt them.
// Shared with the helper, which may start after the open has returned; it
// touches `hex` and `out` only for a chunk it took, and the open returns only
// once every chunk is done.
struct HexDecryptChunks {
    const char* hex = nullptr;
    unsigned char* out = nullptr;
    qsizetype size = 0;
    CipherCtx helperCtx;
    std::atomic<qsizetype> next{0};
    // Bytes of the chunks done (opened, or given up after a failure).
    std::atomic<qsizetype> done{0};
    std::atomic<bool> badDigit{false};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    std::exception_ptr error; // the first failure of the cipher
};

// Takes and opens chunks until none is left; `ctx` holds the key. After a bad
// digit or a failure of the cipher the chunks still taken are only counted.
void openHexChunks(HexDecryptChunks& chunks, EVP_CIPHER_CTX* ctx)
{
    // Where the chaining that `ctx` holds goes on: it starts from the zero
    // IV, and after a chunk it has the chunk's last block.
    qsizetype chainedTo = 0;
    for (;;) {
        const qsizetype from = chunks.next.fetch_add(kHexDecryptChunk, std::memory_order_relaxed);
        if (from >= chunks.size)
            return;
        const qsizetype chunk = std::min(chunks.size - from, kHexDecryptChunk);
        if (!chunks.badDigit.load(std::memory_order_relaxed) && !chunks.failed.load(std::memory_order_relaxed)) {
            try {
                bool ok = true;
                if (from != chainedTo) {
                    Iv iv{};
                    ok = decodeHexDigits(chunks.hex + 2 * (from - kBlock), kBlock, iv.data());
                    if (ok) {
                        if (openssl().EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, iv.data()) != 1)
                            throw CipherError(QStringLiteral("Cipher could not be initialised"));
                        openssl().EVP_CIPHER_CTX_set_padding(ctx, 0);
                    }
                }
                ok = ok && decodeHexDigits(chunks.hex + 2 * from, chunk, chunks.out + from);
                chainedTo = -1;
                if (ok) {
                    decryptSliceInPlace(ctx, chunks.out + from, chunk);
                    chainedTo = from + chunk;
                } else
                    chunks.badDigit.store(true, std::memory_order_relaxed);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(chunks.errorLock);
                if (!chunks.error)
                    chunks.error = std::current_exception();
                chunks.failed.store(true, std::memory_order_relaxed);
            }
        }
        if (chunks.done.fetch_add(chunk, std::memory_order_acq_rel) + chunk == chunks.size)
            chunks.done.notify_all();
    }
}

// The helper's own thread, kept between opens so that none is started for
// each one.
Q_GLOBAL_STATIC(QThreadPool, hexDecryptHelpers)

// Whether this thread may run on more than one processor: pinned to one, a
// helper would only take turns with it.
bool mayUseTwoProcessors()
{
#if defined(Q_OS_LINUX)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return CPU_COUNT(&allowed) > 1;
#endif
    return QThread::idealThreadCount() > 1;
}

// Hands the rest of `chunks` to the helper thread; false when it cannot be
// had.
bool startHelper(const std::shared_ptr<HexDecryptChunks>& chunks)
{
    QThreadPool* pool = hexDecryptHelpers();
    if (!pool)
        return false;
    if (pool->maxThreadCount() != 1)
        pool->setMaxThreadCount(1);
    try {
        pool->start([chunks] { openHexChunks(*chunks, chunks->helperCtx.get()); });
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The same over UTF-8 hex, read a byte a digit. Whatever that way cannot
// decide alone (a bad digit, an odd length, a bad key, white space beyond
// ASCII) is read again as UTF-16, so failures read as they do there.
QByteArray openZeroIvHex(QByteArrayView cipherHexUtf8, const QString& keyText)
{
    const auto asText = [&] { return openZeroIvHex(QStringView(QString::fromUtf8(cipherHexUtf8)), keyText); };
    const QByteArrayView text = cipherHexUtf8.trimmed();
    const qsizetype size = text.size() / 2;
    if (text.isEmpty() || text.size() % 2 != 0 || size % kBlock != 0)
        return asText();
    const bool helped = size >= kHelpedDecrypt && mayUseTwoProcessors();
    const Iv zeroIv{};
    auto chunks = std::make_shared<HexDecryptChunks>();
    CipherCtx mine;
    try {
        const AesKey key = deriveKey(keyText);
        mine = beginDecrypt(key, zeroIv.data());
        if (helped)
            chunks->helperCtx = beginDecrypt(key, zeroIv.data());
    } catch (const CryptoError&) {
        return asText();
    }
    QByteArray bytes(size, Qt::Uninitialized);
    chunks->hex = text.data();
    chunks->out = reinterpret_cast<unsigned char*>(bytes.data());
    chunks->size = size;
    // Without a helper this thread takes every chunk.
    if (helped)
        (void)startHelper(chunks);
    openHexChunks(*chunks, mine.get());
    for (qsizetype done = chunks->done.load(std::memory_order_acquire); done != size;
         done = chunks->done.load(std::memory_order_acquire))
        chunks->done.wait(done, std::memory_order_acquire);
    if (chunks->error)
        std::rethrow_exception(chunks->error);
    if (chunks->badDigit.load())
        return asText();
    // The last block was opened by whichever thread took the last chunk; the
    // padding is read from the bytes.
    bytes.truncate(finishDecrypt(mine.get(), chunks->out, size));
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

// Sextet value of each ASCII character (both alphabets); 0xff for others.
constexpr std::array<unsigned char, 128> kBase64Value = [] {
    std::array<unsigned char, 128> table{};
    table.fill(0xff);
    for (int i = 0; i < 26; ++i) {
        table[std::size_t('A' + i)] = static_cast<unsigned char>(i);
        table[std::size_t('a' + i)] = static_cast<unsigned char>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        table[std::size_t('0' + i)] = static_cast<unsigned char>(52 + i);
    table['+'] = table['-'] = 62;
    table['/'] = table['_'] = 63;
    return table;
}();

template <typename Char>
unsigned base64Value(Char c)
{
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    return u < 128 ? kBase64Value[u] : 0xffu;
}

// For bytes: each character's sextet already in its place of the quartet's
// 24 bits, and bit 24 set for what is not in either alphabet.
struct Base64Shifted {
    std::array<std::uint32_t, 256> at[4];
};
constexpr Base64Shifted kBase64Shifted = [] {
    Base64Shifted t{};
    for (int c = 0; c < 256; ++c) {
        const unsigned v = c < 128 ? kBase64Value[std::size_t(c)] : 0xffu;
        for (int k = 0; k < 4; ++k)
            t.at[k][std::size_t(c)] = v == 0xffu ? (1u << 24) : v << (18 - 6 * k);
    }
    return t;
}();

// Standard or URL-safe base64 of 8-bit or 16-bit characters.
template <typename Char>
QByteArray base64Decode(const Char* text, qsizetype size)
{
    qsizetype end = size;
    qsizetype padding = 0;
    while (end > 0 && padding < 2 && text[end - 1] == Char('=')) {
        --end;
        ++padding;
    }
    if (padding > 0 && size % 4 != 0)
        throw DecompressionError(QStringLiteral("Failed to decompress data: invalid base64 padding"));
    if (end % 4 == 1)
        throw DecompressionError(QStringLiteral("Failed to decompress data: invalid base64 length"));

    QByteArray out(end / 4 * 3 + (end % 4 == 0 ? 0 : end % 4 - 1), Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    // Whole quartets first; a bad character shows in the OR of the values.
    const qsizetype whole = end / 4 * 4;
    unsigned bad = 0;
    qsizetype w = 0;
    qsizetype start = 0;
    if constexpr (sizeof(Char) == 1) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        std::uint32_t invalid = 0;
        for (; start < whole; start += 4) {
            const std::uint32_t v = kBase64Shifted.at[0][bytes[start]] | kBase64Shifted.at[1][bytes[start + 1]]
                                    | kBase64Shifted.at[2][bytes[start + 2]] | kBase64Shifted.at[3][bytes[start + 3]];
            invalid |= v;
            dst[w] = static_cast<unsigned char>(v >> 16);
            dst[w + 1] = static_cast<unsigned char>(v >> 8);
            dst[w + 2] = static_cast<unsigned char>(v);
            w += 3;
        }
        if (invalid >> 24)
            bad = 0xff;
    }
    for (qsizetype i = start; i < whole; i += 4) {
        const unsigned a = base64Value(text[i]);
        const unsigned b = base64Value(text[i + 1]);
        const unsigned c = base64Value(text[i + 2]);
        const unsigned d = base64Value(text[i + 3]);
        bad |= a | b | c | d;
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        dst[w] = static_cast<unsigned char>(v >> 16);
        dst[w + 1] = static_cast<unsigned char>(v >> 8);
        dst[w + 2] = static_cast<unsigned char>(v);
        w += 3;
    }
    std::uint32_t acc = 0;
    int bits = 0;
    for (qsizetype i = whole; i < end; ++i) {
        const unsigned v = base64Value(text[i]);
        bad |= v;
        acc = (acc << 6) | (v & 0x3f);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            dst[w++] = static_cast<unsigned char>(acc >> bits);
            acc &= (1u << bits) - 1;
        }
    }
    if (bad & 0xc0) {
        for (qsizetype i = 0; i < end; ++i) {
            if (base64Value(text[i]) == 0xffu)
                throw DecompressionError(
                    QStringLiteral("Failed to decompress data: invalid base64 character at position %1").arg(i));
        }
    }
    return out;
}

// --- inflate ------------------------------------------------------------------

enum class Wrapper { Zlib, Gzip };

// Deflate writes at most 1032 bytes for each byte it reads (RFC 1951's longest match for the shortest code).
constexpr qsizetype kMaxDeflateRatio = 1032;

} // namespace

qsizetype crypto_detail::firstInflateCapacity(QByteArrayView in, bool gzip, qsizetype limit)
{
    const auto inSize = static_cast<qsizetype>(in.size());
    // Four times the input for zlib; for gzip the size trailer, read only
    // behind gzip's own header and never beyond what the input can inflate to.
    qsizetype capacity = std::max<qsizetype>(inSize * 4, 4096);
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
    if (gzip && inSize >= 18 && bytes[0] == 0x1f && bytes[1] == 0x8b) {
        const auto* tail = bytes + inSize - 4;
        const qsizetype recorded = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (qsizetype(tail[3]) << 24);
        capacity = std::min(recorded + 1, inSize * kMaxDeflateRatio);
    }
    return std::clamp<qsizetype>(capacity, 1, std::min(limit + 1, kMaxFirstInflateBuffer));
}

namespace {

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
    out = QByteArray(crypto_detail::firstInflateCapacity(in, wrapper == Wrapper::Gzip, limit), Qt::Uninitialized);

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
    if (!decodeHexDigits(text.utf16(), bytes.size(), reinterpret_cast<unsigned char*>(bytes.data())))
        throwBadHexDigit(text);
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

QByteArray crypto_detail::decryptZeroIvBytes(QStringView cipherHex, const QString& keyText)
{
    return openZeroIvHex(cipherHex, keyText);
}

QByteArray crypto_detail::decryptZeroIvBytes(QByteArrayView cipherHexUtf8, const QString& keyText)
{
    return openZeroIvHex(cipherHexUtf8, keyText);
}

QString decryptData(QStringView cipherHex, const QString& keyText, bool useGeneratedIv)
{
    const QByteArray plain =
        useGeneratedIv ? openBytes(hexToBytes(cipherHex), keyText, true) : openZeroIvHex(cipherHex, keyText);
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
    const QByteArray plain = openZeroIvHex(encryptedHex, keyText);
    if (!QByteArrayView(plain).isValidUtf8())
        throw Utf8Error(kDecryptedData + QStringLiteral(" is not valid UTF-8"));
    return sha256Hex(plain);
}

DecompressedData decompressData(QStringView text)
{
    return crypto_detail::decompressData(text, kMaxDecompressedBytes);
}

namespace {

// The first output buffer of a one-shot inflate: JSON shrinks about twenty
// times, so most streams fit the first try. Pages never written cost nothing.
constexpr qsizetype kFirstOneShotRatio = 32;
constexpr qsizetype kMaxFirstOneShotBuffer = qsizetype(128) << 20;

// A zlib stream inflated in one pass (libdeflate), retried into a buffer
// twice as large while it does not fit. False when the stream is not one
// libdeflate reads; the streaming path then decides, with its own messages.
template <typename Buffer>
bool inflateZlibOneShot(const QByteArray& in, qsizetype limit, Buffer& out)
{
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!d)
        return false;
    // At least 64 KiB, but never past the limit (plus the byte that shows an overflow).
    const qsizetype highest = std::min(limit + 1, kMaxFirstOneShotBuffer);
    qsizetype capacity = std::clamp<qsizetype>(in.size() * kFirstOneShotRatio, std::min<qsizetype>(64 << 10, highest), highest);
    for (;;) {
        out = Buffer();
        out = Buffer(capacity, Qt::Uninitialized);
        std::size_t consumed = 0;
        std::size_t produced = 0;
        const libdeflate_result rc =
            libdeflate_zlib_decompress_ex(d.get(), in.constData(), static_cast<std::size_t>(in.size()), out.data(),
                                          static_cast<std::size_t>(capacity), &consumed, &produced);
        if (rc == LIBDEFLATE_SUCCESS && static_cast<qsizetype>(produced) <= limit) {
            out.truncate(static_cast<qsizetype>(produced));
            return true;
        }
        if (rc != LIBDEFLATE_SUCCESS && rc != LIBDEFLATE_INSUFFICIENT_SPACE) {
            out = Buffer();
            return false;
        }
        if (capacity > limit)
            throw DecompressionError(
                QStringLiteral("Failed to decompress data: the output exceeds %1 bytes").arg(limit));
        capacity = std::min(capacity * 2, limit + 1);
    }
}

// A PageBuffer made like a QByteArray, for the template above.
struct Pages : PageBuffer {
    Pages() = default;
    Pages(qsizetype capacity, Qt::Initialization) : PageBuffer(static_cast<std::size_t>(capacity)) {}
    void truncate(qsizetype size) { PageBuffer::truncate(static_cast<std::size_t>(size)); }
};

// The streaming path, for what libdeflate does not read (gzip, streams it
// rejects), with its own messages.
QByteArray inflateStreaming(const QByteArray& compressed, qsizetype maxOutputBytes)
{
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

QByteArray inflateCompressed(const QByteArray& compressed, qsizetype maxOutputBytes)
{
    QByteArray fast;
    if (inflateZlibOneShot(compressed, maxOutputBytes, fast))
        return fast;
    return inflateStreaming(compressed, maxOutputBytes);
}

} // namespace

QByteArray crypto_detail::inflateText(QStringView text, qsizetype maxOutputBytes)
{
    return inflateCompressed(base64Decode(text.utf16(), text.size()), maxOutputBytes);
}

QByteArray crypto_detail::inflateText(QByteArrayView asciiText, qsizetype maxOutputBytes)
{
    return inflateCompressed(base64Decode(asciiText.data(), asciiText.size()), maxOutputBytes);
}

PageBuffer crypto_detail::inflateTextToPages(QByteArrayView asciiText, qsizetype maxOutputBytes)
{
    Pages out;
    {
        const QByteArray compressed = base64Decode(asciiText.data(), asciiText.size());
        if (inflateZlibOneShot(compressed, maxOutputBytes, out))
            return out;
        const QByteArray plain = inflateStreaming(compressed, maxOutputBytes);
        out = Pages(plain.size(), Qt::Uninitialized);
        std::memcpy(out.data(), plain.constData(), static_cast<std::size_t>(plain.size()));
    }
    return out;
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
