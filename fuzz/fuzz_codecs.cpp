// Hex and base64 text from outside: hexToBytes reads any text without a crash
// and gives back what bytesToHex wrote; decompressData reads any text, or the
// base64 of any bytes (to reach the zlib and gzip readers), and either gives a
// result or throws its DecompressionError.

#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"

#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return -1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // Hex both ways.
    try {
        (void)hexToBytes(QString::fromLatin1(bytes));
    } catch (const CryptoFormatError&) {
    }
    // (Empty hex is refused as a length error, which callers rely on.)
    if (!bytes.isEmpty() && hexToBytes(bytesToHex(bytes)) != bytes)
        std::abort();

    // The decompressor over raw text, or over the base64 of the bytes.
    QString text;
    switch (data[0] % 3) {
    case 0:
        text = QString::fromUtf8(bytes);
        break;
    case 1:
        text = QString::fromLatin1(bytes.toBase64());
        break;
    default:
        text = QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
        break;
    }
    try {
        (void)decompressData(text);
    } catch (const DecompressionError&) {
    }
    return 0;
}
