#pragma once

// Puts the app together: the container overrides that connect the holders
// of different subsystems (router inputs, deep-link stream), and the root
// app with the router-driven navigator, the registered screens, platform
// set-up and boot.

#include "app.h"

#include <vector>

class QWidget;

namespace ferrolyn {

namespace platform {
class NativePlugins;
}

// `plugins` must outlive every container built with these overrides.
std::vector<ProviderOverride> appProviderOverrides(platform::NativePlugins* plugins);

// The parts of the real app; `appView` is the runner-adopted root view.
VelkAppParts appParts(QWidget* appView);

// Registers every built screen with the container's screen registry.
void registerAppScreens(ProviderContainer& container);

} // namespace ferrolyn
