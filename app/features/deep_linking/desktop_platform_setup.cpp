/*
 * Runs the start-up steps in a fixed order: the window first, then the URL scheme, the tray and
 * start at login, with no result checked here.
 */
#include "features/deep_linking/desktop_platform_setup.h"

#include "core/providers/core_providers.h"
#include "core/window/app_window.h"
#include "core/window/launch_at_login.h"
#include "core/window/tray_controller.h"
#include "features/deep_linking/url_scheme.h"

#include <QWidget>

namespace ferrolyn {

void desktopPlatformInit(ProviderContainer& container, QWidget* appView, const ClientConfig& config, AppEnv env)
{
    if (appView)
        AppWindow::instance().attach(appView);
    registerUrlScheme(env);
    TrayController::instance().start(config, env);
    // registerUrlScheme makes this same test itself; start at login relies on it being made here.
    if (!isHeadlessTestHost())
        ensureLaunchAtLoginRegistered(container.read(preferenceStoreProvider));
}

} // namespace ferrolyn
