#pragma once

// What start-up wires for the login: call once, after the backend client has
// been initialised and before the first screen.

namespace ferrolyn {

class ProviderContainer;

// Installs the session refresher over the backend client (single-flight
// refresh of every ApiClient) and builds the AuthService, which registers the
// forced-logout handler that runs LoginAuthNotifier::forceLogout.
void installAuthRecovery(ProviderContainer& container);

} // namespace ferrolyn
