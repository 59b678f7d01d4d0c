#pragma once

// Failures of the cryptographic routines. Every routine fails by throwing one
// of these; none logs or returns a partial result.

#include <QString>

#include <stdexcept>

namespace ferrolyn {

class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Malformed input: bad hex, a body too short for its IV, a malformed "iv:cipher" form.
class CryptoFormatError : public CryptoError {
public:
    using CryptoError::CryptoError;
};

// The cipher refused the input: wrong key or corrupted data (bad padding),
// a ciphertext that is not whole blocks, or an IV that is not 16 bytes.
class CipherError : public CryptoError {
public:
    using CryptoError::CryptoError;
};

// Bytes that should be UTF-8 text are not (or a text holds a lone surrogate).
class Utf8Error : public CryptoError {
public:
    using CryptoError::CryptoError;
};

// A compressed payload could not be opened; the message begins
// "Failed to decompress data: ".
class DecompressionError : public CryptoError {
public:
    using CryptoError::CryptoError;
};

} // namespace ferrolyn
