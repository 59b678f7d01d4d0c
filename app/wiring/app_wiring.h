#pragma once

// Puts the app together: the container overrides that connect the holders
// of different subsystems (router inputs, deep-link stream), and the root
// app: the router-driven navigator inside the desktop chrome, the registered
// screens and shell frame, platform set-up and boot.

#include "wiring/app.h"
#include "features/auth_onboarding/forced_password_migration.h"
#include "ui/desktop/shell/desktop_chrome.h"

#include <vector>

class QWidget;

namespace ferrolyn {

namespace platform {
class NativePlugins;
}

// `plugins` must outlive every container built with these overrides.
std::vector<ProviderOverride> appProviderOverrides(platform::NativePlugins* plugins);

// The forced password change's hold on the user's notification channel.
std::shared_ptr<const NotificationChannelHooks> notificationChannelHooksFor(ProviderContainer& container);

// The parts of the real app; `appView` is the runner-adopted root view.
VelkAppParts appParts(QWidget* appView);

// Registers every built screen with the container's screen registry.
void registerAppScreens(ProviderContainer& container);

// The routed app: the navigator with the authenticated shell as its shell
// frame, wrapped in the desktop chrome (status overlays, global loader).
QWidget* buildRoutedApp(ProviderContainer& container, QWidget* parent);

// The platform start-up over the app's own steps: URL scheme, tray with the
// current branding (again on every change), start at login (not in the test host).
DesktopPlatformSeams appPlatformSeams(ProviderContainer& container);

} // namespace ferrolyn
