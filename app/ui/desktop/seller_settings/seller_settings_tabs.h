#pragma once

// The seller settings pages: company, user, shipments (the pickup location
// for the Duvanel tenant), payments and notification preferences, each in
// its own `SellerSettingsShell`. Every tab edits a working copy of its part
// of the settings model against a baseline, registers its save handle with
// the shell and takes a new part from the server only while it has no
// unsaved edits.

#include "ui/desktop/seller_settings/seller_company_tab.h"
#include "ui/desktop/seller_settings/seller_user_tab.h"
#include "ui/desktop/seller_settings/seller_shipments_tab.h"
#include "ui/desktop/seller_settings/seller_pickup_tab.h"
#include "ui/desktop/seller_settings/seller_payments_tab.h"
#include "ui/desktop/seller_settings/seller_notifications_tab.h"

namespace ferrolyn {

class ScreenRegistry;

void registerSellerSettingsScreens(ScreenRegistry& screens);

} // namespace ferrolyn
