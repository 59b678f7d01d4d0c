/*
 * Maps the route names of the seller settings to factories that build a fresh screen for each
 * request. Registration only stores the factories; the container and router come from the context
 * passed in when a screen is built. No parent is given here, so the caller takes over the returned
 * widget.
 */
#include "ui/desktop/seller_settings/seller_settings_tabs.h"

#include "core/config/runtime_client.h"
#include "ui/desktop/router/screen_registry.h"

namespace ferrolyn {

void registerSellerSettingsScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("seller-settings-company"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new SellerCompanyTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("seller-settings-user"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new SellerUserTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("seller-settings-shipments"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        // The tenant is checked when the screen is built and not at registration, so the client
        // configuration of that moment decides. Both variants share one route name, and links to
        // it need not know the tenant.
        if (c.container->read(clientConfigProvider).state().isDuvanel())
            return new SellerPickupTabScreen(*c.container, c.router);
        return new SellerShipmentsTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("seller-settings-payments"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new SellerPaymentsTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("seller-settings-notifications"),
                           [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
                               return new SellerNotificationsTabScreen(*c.container, c.router);
                           });
}

} // namespace ferrolyn
