#pragma once

// The desktop platform set-up, run whenever the root app starts (process
// start and in-process restart): the window is adopted, the URL scheme is
// registered, the tray starts for the client, and start at login is
// registered on the first start. Best effort throughout.

#include "core/config/client_config.h"
#include "core/providers/provider.h"

class QWidget;

namespace ferrolyn {

// `appView` is any widget inside the main window (the engine's view).
void desktopPlatformInit(ProviderContainer& container, QWidget* appView, const ClientConfig& config, AppEnv env);

} // namespace ferrolyn
