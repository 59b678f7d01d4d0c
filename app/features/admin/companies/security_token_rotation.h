#pragma once

// Rotating the tenant's security token: the new key image is built from the
// tenant's live image (the one its clients read now, so every other key stays
// as it is) with the new token, and sent with the fingerprint of that live
// image: the backend refuses a rotation built on an image another rotation
// has replaced. On success the app's own security header follows the new key.

#include "core/network/api_client.h"
#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>

#include <variant>

namespace ferrolyn {

class AppNetworkState;

struct SecurityTokenRotationSuccess {};
struct SecurityTokenRotationError {
    QString message;
};
using SecurityTokenRotationOutcome = std::variant<SecurityTokenRotationSuccess, SecurityTokenRotationError>;

class SecurityTokenService {
public:
    SecurityTokenService(ApiClient client, AppNetworkState* state) : m_client(std::move(client)), m_state(state) {}

    // Server refusals and image failures are error outcomes; a failure without
    // a server reply (no connection, time-out) propagates.
    QCoro::Task<SecurityTokenRotationOutcome> updateSecurityToken(QString key) const;

private:
    ApiClient m_client;
    AppNetworkState* m_state;
};

extern const Provider<SecurityTokenService> securityTokenServiceProvider;

} // namespace ferrolyn
