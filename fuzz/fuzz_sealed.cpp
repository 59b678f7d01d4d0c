// The encrypted text forms read from the backend and from files: the sealed
// (prefixed-IV hex) form, the zero-IV form and the "iv:cipher" colon form.
// Any text either opens or throws a CryptoError; hex of any bytes reaches
// the cipher, padding and UTF-8 checks. What encryptData seals, decryptData
// opens unchanged.

#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"

#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

namespace {

const QString kKey = QStringLiteral("fuzz-key");

template <typename Fn>
void opens(Fn&& fn)
{
    try {
        (void)fn();
    } catch (const CryptoError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096)
        return -1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    const QString hex = bytesToHex(bytes);
    switch (data[0] % 4) {
    case 0:
        opens([&] { return decryptData(text, kKey, true); });
        opens([&] { return decryptData(text, kKey, false); });
        opens([&] { return commonUiBackendDecryption(text, kKey); });
        opens([&] { return generateHashFromEncryptedData(text, kKey); });
        break;
    case 1:
        opens([&] { return decryptData(hex, kKey, true); });
        opens([&] { return decryptData(hex, kKey, false); });
        break;
    case 2: {
        // The colon form: the first 16 bytes as the IV, the rest as the cipher.
        const QString colon = bytesToHex(bytes.left(16)) + u':' + bytesToHex(bytes.mid(16));
        opens([&] { return commonUiBackendDecryption(colon, kKey); });
        break;
    }
    default:
        if (decryptData(encryptData(text, kKey), kKey, true) != text)
            std::abort();
        if (decryptData(encryptDataZeroIv(text, kKey), kKey, false) != text)
            std::abort();
        break;
    }
    return 0;
}
