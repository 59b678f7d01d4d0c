#pragma once

// Fills the home pages' account-setup card seam with the onboarding card.

namespace ferrolyn {

class ProviderContainer;

// Installs the card builder and its watch (status, login and location) for this build of the container.
void installAccountSetupCard(ProviderContainer& container);

} // namespace ferrolyn
