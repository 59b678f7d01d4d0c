/*
 * Fills buffers from libcrypto's generator through a replaceable process-wide pointer. An override
 * saves the pointer it finds and puts it back when destroyed, so nested overrides must end in
 * reverse order.
 */
#include "core/encryption/secure_random.h"

#include "core/encryption/crypto_errors.h"
#include "core/encryption/openssl_api.h"


#include <climits>

namespace ferrolyn {

namespace {

class SystemSecureRandom final : public SecureRandom {
public:
    void fill(std::span<std::uint8_t> out) override
    {
        while (!out.empty()) {
            // RAND_bytes takes an int length: INT_MAX + 5 bytes go out as INT_MAX, then 5.
            const std::size_t chunk = std::min<std::size_t>(out.size(), INT_MAX);
            if (openssl().RAND_bytes(out.data(), static_cast<int>(chunk)) != 1)
                throw CryptoError(QStringLiteral("Secure random source failed"));
            out = out.subspan(chunk);
        }
    }
};

// Returned by reference to the pointer so the override can assign through it.
SecureRandom*& currentSource()
{
    static SystemSecureRandom system;
    static SecureRandom* current = &system;
    return current;
}

} // namespace

SecureRandom& secureRandom()
{
    return *currentSource();
}

ScopedSecureRandomOverride::ScopedSecureRandomOverride(SecureRandom& source)
    : m_previous(currentSource())
{
    currentSource() = &source;
}

ScopedSecureRandomOverride::~ScopedSecureRandomOverride()
{
    currentSource() = m_previous;
}

} // namespace ferrolyn
