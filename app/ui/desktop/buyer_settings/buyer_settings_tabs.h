#pragma once

// The buyer settings pages: company, user, ship-to locations and payments,
// each inside its own `BuyerSettingsShell`, and their registration with the
// screen registry.

#include "ui/desktop/buyer_settings/company_tab.h"
#include "ui/desktop/buyer_settings/user_tab.h"
#include "ui/desktop/buyer_settings/ship_to_tab.h"
#include "ui/desktop/buyer_settings/ship_to_editor_dialog.h"
#include "ui/desktop/buyer_settings/resale_certs_tab.h"

namespace ferrolyn {

class ScreenRegistry;

void registerBuyerSettingsScreens(ScreenRegistry& screens);

} // namespace ferrolyn
