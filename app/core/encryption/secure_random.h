#pragma once

// The process-wide secure random source (OpenSSL's generator). Tests swap in
// a fixed source with ScopedSecureRandomOverride.

#include <cstdint>
#include <span>

namespace ferrolyn {

class SecureRandom {
public:
    virtual ~SecureRandom() = default;
    // Fills `out` with random bytes; throws CryptoError when the source fails.
    virtual void fill(std::span<std::uint8_t> out) = 0;
};

// The source in use: the system's unless a test has overridden it.
SecureRandom& secureRandom();

// Replaces the source for its lifetime (tests only; not thread-safe).
class ScopedSecureRandomOverride {
public:
    explicit ScopedSecureRandomOverride(SecureRandom& source);
    ~ScopedSecureRandomOverride();
    ScopedSecureRandomOverride(const ScopedSecureRandomOverride&) = delete;
    ScopedSecureRandomOverride& operator=(const ScopedSecureRandomOverride&) = delete;

private:
    SecureRandom* m_previous;
};

} // namespace ferrolyn
