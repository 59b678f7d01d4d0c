/*
 * Provides the single shared record and two depths of reset, the full one built on the session
 * one.
 */
#include "core/network/app_network_state.h"

namespace ferrolyn {

AppNetworkState& AppNetworkState::instance()
{
    // Initialised once, on the first call, even with concurrent callers.
    static AppNetworkState state;
    return state;
}

void AppNetworkState::clearSession()
{
    accessToken = QString();
    authUserId = QString();
    impersonatorId = QString();
    endingAccessToken = QString();
}

void AppNetworkState::clearAll()
{
    clearSession();
    tenantId = QString();
    securityHeader = QString();
    decryptionKey = QString();
}

} // namespace ferrolyn
