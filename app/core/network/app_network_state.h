#pragma once

// The one process-wide record of the values that request headers need. The
// header interceptors read it as each request passes them.

#include <QString>

namespace ferrolyn {

class AppNetworkState {
public:
    AppNetworkState() = default;
    AppNetworkState(const AppNetworkState&) = delete;
    AppNetworkState& operator=(const AppNetworkState&) = delete;

    // Created on first use, never replaced.
    static AppNetworkState& instance();

    // A null QString is "absent"; readers treat absent and empty alike.
    QString tenantId;
    QString securityHeader;
    QString decryptionKey;
    QString accessToken;
    QString authUserId;
    QString impersonatorId;
    // The session the app is ending itself (an impersonation being left):
    // its requests are expected to be refused, and that ends no session.
    QString endingAccessToken;

    bool isImpersonating() const { return !impersonatorId.isEmpty(); }
    bool hasAccessToken() const { return !accessToken.isEmpty(); }

    // Forgets the user's session; tenant, security header and key stay.
    void clearSession();
    void clearAll();
};

} // namespace ferrolyn
