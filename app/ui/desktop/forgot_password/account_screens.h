#pragma once

namespace ferrolyn {

class ScreenRegistry;

// Registers the "forgot-password" and "change-password" pages by route name.
void registerAccountScreens(ScreenRegistry& screens);

} // namespace ferrolyn
