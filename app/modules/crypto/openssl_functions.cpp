// The crypto module: OpenSSL's libcrypto behind one table of its functions
// (core/encryption/openssl_api.h), so the app links no libcrypto itself.

#include "core/encryption/openssl_api.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) const ferrolyn::OpensslApi* ferrolyn_crypto_api(int version)
{
    if (version != ferrolyn::kOpensslApiVersion)
        return nullptr;
    static const ferrolyn::OpensslApi api{
        .EVP_MD_CTX_new = &EVP_MD_CTX_new,
        .EVP_MD_CTX_free = &EVP_MD_CTX_free,
        .EVP_sha256 = &EVP_sha256,
        .EVP_DigestInit_ex = &EVP_DigestInit_ex,
        .EVP_DigestUpdate = &EVP_DigestUpdate,
        .EVP_DigestFinal_ex = &EVP_DigestFinal_ex,
        .EVP_CIPHER_CTX_new = &EVP_CIPHER_CTX_new,
        .EVP_CIPHER_CTX_free = &EVP_CIPHER_CTX_free,
        .EVP_CIPHER_CTX_ctrl = &EVP_CIPHER_CTX_ctrl,
        .EVP_CIPHER_CTX_set_padding = &EVP_CIPHER_CTX_set_padding,
        .EVP_aes_256_cbc = &EVP_aes_256_cbc,
        .EVP_aes_256_gcm = &EVP_aes_256_gcm,
        .EVP_EncryptInit_ex = &EVP_EncryptInit_ex,
        .EVP_EncryptUpdate = &EVP_EncryptUpdate,
        .EVP_EncryptFinal_ex = &EVP_EncryptFinal_ex,
        .EVP_DecryptInit_ex = &EVP_DecryptInit_ex,
        .EVP_DecryptUpdate = &EVP_DecryptUpdate,
        .EVP_DecryptFinal_ex = &EVP_DecryptFinal_ex,
        .RAND_bytes = &RAND_bytes,
    };
    return &api;
}

static_assert(std::is_same_v<decltype(&ferrolyn_crypto_api), ferrolyn::OpensslApiFunction>,
              "the exported entry must match the app's table");
