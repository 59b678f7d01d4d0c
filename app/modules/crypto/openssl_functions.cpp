// The crypto module: OpenSSL's libcrypto behind one table of its functions
// (core/encryption/openssl_api.h), so the app links no libcrypto itself.

#include "core/encryption/openssl_api.h"

#include <type_traits>

namespace {

// OpenSSL 3 looks an algorithm given by its built-in object up by name on
// every initialisation; the table hands out ones fetched once instead (the
// built-in one where the fetch fails or OpenSSL is older).
#if OPENSSL_VERSION_NUMBER >= 0x30000000L
const EVP_MD* fetchedSha256()
{
    static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return fetched ? fetched : EVP_sha256();
}

const EVP_CIPHER* fetchedAes256Cbc()
{
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return fetched ? fetched : EVP_aes_256_cbc();
}

const EVP_CIPHER* fetchedAes256Gcm()
{
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return fetched ? fetched : EVP_aes_256_gcm();
}
#else
const EVP_MD* fetchedSha256() { return EVP_sha256(); }
const EVP_CIPHER* fetchedAes256Cbc() { return EVP_aes_256_cbc(); }
const EVP_CIPHER* fetchedAes256Gcm() { return EVP_aes_256_gcm(); }
#endif

} // namespace

extern "C" __attribute__((visibility("default"))) const ferrolyn::OpensslApi* ferrolyn_crypto_api(int version)
{
    if (version != ferrolyn::kOpensslApiVersion)
        return nullptr;
    static const ferrolyn::OpensslApi api{
        .EVP_MD_CTX_new = &EVP_MD_CTX_new,
        .EVP_MD_CTX_free = &EVP_MD_CTX_free,
        .EVP_sha256 = &fetchedSha256,
        .EVP_DigestInit_ex = &EVP_DigestInit_ex,
        .EVP_DigestUpdate = &EVP_DigestUpdate,
        .EVP_DigestFinal_ex = &EVP_DigestFinal_ex,
        .EVP_CIPHER_CTX_new = &EVP_CIPHER_CTX_new,
        .EVP_CIPHER_CTX_free = &EVP_CIPHER_CTX_free,
        .EVP_CIPHER_CTX_ctrl = &EVP_CIPHER_CTX_ctrl,
        .EVP_CIPHER_CTX_set_padding = &EVP_CIPHER_CTX_set_padding,
        .EVP_aes_256_cbc = &fetchedAes256Cbc,
        .EVP_aes_256_gcm = &fetchedAes256Gcm,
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
