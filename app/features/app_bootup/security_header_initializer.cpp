/*
 * Awaits the client's key bundle and publishes two values from it to the shared network state: a
 * hash of the security token and the decryption key. Both are stored only after loading and
 * hashing have succeeded, so they change together.
 */
#include "features/app_bootup/security_header_initializer.h"

#include "core/encryption/crypto_routines.h"
#include "core/network/network_providers.h"
#include "core/services/backend_crash_reports.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSecurityHeader, "ferrolyn.security")

namespace ferrolyn {

SecurityHeaderInitializer::SecurityHeaderInitializer(DecryptionEntityNotifier& entities, AppNetworkState& state)
    : m_entities(entities), m_state(state)
{
}

QCoro::Task<void> SecurityHeaderInitializer::ensureReadyForClient(QString clientId, bool reload)
{
    std::exception_ptr failure;
    try {
        const DecryptionEntity entity = co_await m_entities.loadForClient(clientId, reload);
        // Computed into a local first: if the hashing throws, neither member of the state has been
        // touched.
        const QString header = generateHashFromEncryptedData(entity.security_token, entity.decryption_key);
        m_state.securityHeader = header;
        m_state.decryptionKey = entity.decryption_key;
        qCDebug(lcSecurityHeader).noquote()
            << "[SECURITY] security header ready for \"" + clientId + "\" (hashed space_5 security_token)";
    } catch (...) {
        failure = std::current_exception();
    }
    // Works from the saved pointer after the catch clause has ended. The caller receives the
    // original exception, so a boot step awaiting this can still classify it by type.
    if (failure) {
        reportBackendFailure(failure, {QStringLiteral("failed-to-fetch-security-token")});
        std::rethrow_exception(failure);
    }
}

const Provider<SecurityHeaderInitializer> securityHeaderInitProvider{
    "securityHeaderInitProvider", [](Ref& ref) {
        return std::make_shared<SecurityHeaderInitializer>(ref.read(decryptionEntityStateProvider),
                                                           ref.read(appNetworkStateProvider));
    }};

} // namespace ferrolyn
