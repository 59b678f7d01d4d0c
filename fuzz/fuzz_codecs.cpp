// Hex and base64 text from outside: hexToBytes reads any text without a crash,
// takes exactly the texts of hex digit pairs (as Qt's own reader decodes
// them) and gives back what bytesToHex wrote; decompressData reads any text,
// or the base64 of any bytes (to reach the zlib and gzip readers), and either
// gives a result or throws its DecompressionError; ASCII text inflates the
// same from bytes as from a QString.

#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return -1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // Hex both ways, against a plain check of the digits.
    const QString hexText = QString::fromUtf8(bytes);
    const QString trimmed = hexText.trimmed();
    bool allDigits = !trimmed.isEmpty() && trimmed.size() % 2 == 0;
    for (const QChar c : trimmed)
        allDigits = allDigits && c.unicode() < 128 && std::isxdigit(c.unicode());
    try {
        if (hexToBytes(hexText) != QByteArray::fromHex(trimmed.toLatin1()) || !allDigits)
            std::abort();
    } catch (const CryptoFormatError&) {
        if (allDigits)
            std::abort();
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

    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        const QByteArray latin1 = text.toLatin1();
        QByteArray fromText;
        QByteArray fromBytes;
        QString textError;
        QString bytesError;
        try {
            fromText = crypto_detail::inflateText(text, 1 << 20);
        } catch (const DecompressionError& e) {
            textError = e.message();
        }
        try {
            fromBytes = crypto_detail::inflateText(QByteArrayView(latin1), 1 << 20);
        } catch (const DecompressionError& e) {
            bytesError = e.message();
        }
        if (fromText != fromBytes || textError != bytesError)
            std::abort();
    }
    return 0;
}
