#pragma once

// Registers the sign-up pages and the post-login terms page with the router's screens.

namespace ferrolyn {

class ScreenRegistry;

void registerOnboardingScreens(ScreenRegistry& screens);

} // namespace ferrolyn
