#pragma once

// The Authenticode check of a file: WinVerifyTrust with the generic verify
// action, no user interface and revocation checked for the whole chain (but
// the root), and the common name and SHA-256 hashes of the first signer's
// certificate. Blocking: call it off the UI thread.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ferrolyn::win32 {

struct AuthenticodeCheck {
    // What WinVerifyTrust returned; 0 means trusted.
    std::uint32_t status = 0;
    // The signer's common name; read only for a trusted file.
    std::optional<std::wstring> signer;
    // SHA-256 of the signer's certificate and of its SubjectPublicKeyInfo,
    // lower-case hexadecimal; read only for a trusted file.
    std::optional<std::string> certificateSha256;
    std::optional<std::string> publicKeySha256;
};

// Where the revocation data comes from: the issuers' servers, or only what
// the machine has cached (when the servers are out of reach).
enum class RevocationSource { online, cacheOnly };

AuthenticodeCheck VerifyAuthenticode(const std::wstring& path, RevocationSource revocation = RevocationSource::online);

} // namespace ferrolyn::win32

namespace ferrolyn::win32 {

// Opens the file so that nobody can write, rename or delete it while the
// handle is held (others may still read and run it); INVALID_HANDLE_VALUE
// when it cannot be opened. Hold it from the signature check until the
// program has started, so the checked file is the one that runs.
HANDLE HoldFileUnchanged(const std::wstring& path);

} // namespace ferrolyn::win32
