#pragma once

// Turns the tenant key bundle into the "security" header and the credential
// file key of AppNetworkState.

#include "core/network/app_network_state.h"
#include "core/providers/provider.h"
#include "features/app_bootup/decryption_entity_notifier.h"

#include <QCoroTask>
#include <QString>

namespace ferrolyn {

class SecurityHeaderInitializer {
public:
    SecurityHeaderInitializer(DecryptionEntityNotifier& entities, AppNetworkState& state);

    // Waits for the client's bundle, stores SHA-256 of its decrypted security
    // token as the security header and its decryption key. On failure: one crash
    // report "failed-to-fetch-security-token", the state keeps its values, and the
    // failure is passed on. With `reload` the bundle is fetched anew even when
    // one is held.
    QCoro::Task<void> ensureReadyForClient(QString clientId, bool reload = false);

private:
    DecryptionEntityNotifier& m_entities;
    AppNetworkState& m_state;
};

extern const Provider<SecurityHeaderInitializer> securityHeaderInitProvider;

} // namespace ferrolyn
