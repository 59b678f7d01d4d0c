#pragma once

// What each build of the app's container wires for the login: call after the
// backend client has been initialised (start-up installs the session
// refresher over it) and before the first screen.

namespace ferrolyn {

class ProviderContainer;

// Builds the AuthService, which registers the forced-logout handler that
// runs LoginAuthNotifier::forceLogout.
void installAuthRecovery(ProviderContainer& container);

} // namespace ferrolyn
