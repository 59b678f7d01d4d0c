/*
 * Gets the table of libcrypto functions from an entry point, either linked into the program or
 * looked up by name in a module. Both routes meet in load(), which asks the entry for one table
 * version and turns a null answer into a CryptoError, so callers receive a usable reference.
 */
#include "core/encryption/openssl_api.h"

#include "core/encryption/crypto_errors.h"

#ifdef FERROLYN_CRYPTO_LINKED
extern "C" const ferrolyn::OpensslApi* ferrolyn_crypto_api(int version);
#else
#include "core/platform/app_module.h"
#endif

namespace ferrolyn {

namespace {

[[noreturn]] void notLoaded(const QString& why)
{
    throw CryptoError(QStringLiteral("The cryptography library could not be loaded: ") + why);
}

const OpensslApi& load(const char* module)
{
#ifdef FERROLYN_CRYPTO_LINKED
    (void)module;
    const OpensslApiFunction entry = &ferrolyn_crypto_api;
#else
    QString error;
    const auto entry = reinterpret_cast<OpensslApiFunction>(resolveAppModuleEntry(module, kCryptoApiSymbol, &error));
    if (!entry)
        notLoaded(error);
#endif
    const OpensslApi* api = entry(kOpensslApiVersion);
    if (!api)
        notLoaded(QStringLiteral("the module does not offer version %1").arg(kOpensslApiVersion));
    return *api;
}

} // namespace

const OpensslApi& openssl()
{
    // A throw leaves it unset, so the next call tries again.
    static const OpensslApi& api = load(kCryptoModule);
    return api;
}

const OpensslApi& opensslFrom(const char* module)
{
    // Nothing is cached here, so each call resolves the entry anew and leaves the table kept by
    // openssl() untouched.
    return load(module);
}

} // namespace ferrolyn
