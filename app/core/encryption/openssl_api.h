#pragma once

// The part of OpenSSL's libcrypto the app calls, reached through the crypto
// module (libapp_crypto.so) that links it: the module is opened the first
// time a digest, a cipher or random bytes are asked for, so the start does not
// load libcrypto. The header needs no Qt: the module includes it too.

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace ferrolyn {

struct OpensslApi {
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
    decltype(&::EVP_sha256) EVP_sha256;
    decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex;
    decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new;
    decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free;
    decltype(&::EVP_CIPHER_CTX_ctrl) EVP_CIPHER_CTX_ctrl;
    decltype(&::EVP_CIPHER_CTX_set_padding) EVP_CIPHER_CTX_set_padding;
    decltype(&::EVP_aes_256_cbc) EVP_aes_256_cbc;
    decltype(&::EVP_aes_256_gcm) EVP_aes_256_gcm;
    decltype(&::EVP_EncryptInit_ex) EVP_EncryptInit_ex;
    decltype(&::EVP_EncryptUpdate) EVP_EncryptUpdate;
    decltype(&::EVP_EncryptFinal_ex) EVP_EncryptFinal_ex;
    decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex;
    decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate;
    decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex;
    decltype(&::RAND_bytes) RAND_bytes;
};

// Bumped whenever OpensslApi changes, so a stale module is refused.
inline constexpr int kOpensslApiVersion = 1;
inline constexpr char kCryptoModule[] = "app_crypto";
inline constexpr char kCryptoApiSymbol[] = "ferrolyn_crypto_api";
using OpensslApiFunction = const OpensslApi* (*)(int version);

// The module's functions, loaded on the first call. Throws CryptoError ("The
// cryptography library could not be loaded: ...") when the module is missing
// or refuses this version; a later call tries again.
const OpensslApi& openssl();

// The same for the module `module` (tests name one that is not shipped).
const OpensslApi& opensslFrom(const char* module);

// Deleters for OpenSSL's contexts in a std::unique_ptr; a null pointer is
// never passed on, so an empty one needs no module.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { openssl().EVP_CIPHER_CTX_free(ctx); }
};
struct DigestCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { openssl().EVP_MD_CTX_free(ctx); }
};

} // namespace ferrolyn
