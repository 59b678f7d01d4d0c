// Where the order-action screens meet the router and the app's services.

#include "ui/desktop/admin/order_actions/admin_order_action_screens.h"

#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "features/admin/frame/admin_service.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QDesktopServices>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_order_action_registry_detail {

using BodyFactory = std::function<QWidget*(ProviderContainer& container)>;

// Registers a screen that is shown inside the admin shell. The body factory is copied into the
// builder, because the builder runs later, when the route is opened, and long after this call has
// returned.
void registerInShell(ScreenRegistry& screens, const QString& name, BodyFactory make)
{
    screens.registerScreen(name, [make](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer& container = *context.container;
        return adminShellPage(match, context, make(container));
    });
}

} // namespace admin_order_action_registry_detail

// Ties each order action's route name to a factory for its screen. Services are read inside the
// factories, so registering creates no screen and reads no provider.
void registerAdminOrderActionScreens(ScreenRegistry& screens)
{
    namespace aoa_registry = admin_order_action_registry_detail;
    aoa_registry::registerInShell(screens, QStringLiteral("admin-ach-credit-close-order"), [](ProviderContainer& c) -> QWidget* {
        return new CloseOrderScreen(c.read(achCloseOrderServiceProvider));
    });
    aoa_registry::registerInShell(screens, QStringLiteral("admin-bnpl-close-order-and-replenish"), [](ProviderContainer& c) -> QWidget* {
        // Decided from the client config when the screen is built: the client whose id is "zdx"
        // gets true, others false. A later change of config does not reach a screen that is
        // already open.
        const bool bulk = c.read(clientConfigProvider).state().id == QLatin1String("zdx");
        return new CloseOrderAndReplenishScreen(c.read(bnplCloseOrderServiceProvider), bulk);
    });
    aoa_registry::registerInShell(screens, QStringLiteral("admin-cancel-order"), [](ProviderContainer& c) -> QWidget* {
        return new CancelOrderScreen(c.read(cancelOrderServiceProvider));
    });
    aoa_registry::registerInShell(screens, QStringLiteral("admin-shipment-approval"), [](ProviderContainer& c) -> QWidget* {
        // The screen keeps the lookup below and calls it after this factory has returned, so it
        // captures a pointer to the container, which must outlive the screen.
        ProviderContainer* container = &c;
        // Turns a state id into its code by a linear search. The list is read anew on each call,
        // so states loaded after the screen was opened are found too.
        return new ShipmentApprovalScreen(c.read(adminServiceProvider), [container](qint64 id) {
            for (const StateRef& s : container->read(refStatesProvider).state())
                if (s.id == id)
                    return s.code;
            // An id that is not in the list, or a list still empty, gives an empty string, so the
            // caller has to cope with a missing code.
            return QString();
        });
    });
    aoa_registry::registerInShell(screens, QStringLiteral("admin-resale-certificate-approve-reject"),
                        [](ProviderContainer& c) -> QWidget* {
                            // This body has no title of its own, so the page, margins and title
                            // are put together here; the page gets no parent, as the shell page
                            // takes it over.
                            auto* page = new QWidget();
                            auto* layout = new QVBoxLayout(page);
                            layout->setContentsMargins(24, 24, 24, 24);
                            layout->setSpacing(16);
                            layout->addWidget(new AdminPageTitle(QStringLiteral("Resale Certificate Approvals"), page));
                            // SANDBOX / PROD for a super admin of a tenant with the external API.
                            layout->addWidget(new AdminEnvironmentBody(
                                                  c, AdminEnvironmentScreen::resaleCertificates,
                                                  [](AdminService& service) -> QWidget* {
                                                      // The service comes in as an argument instead of
                                                      // being read from the container, so the screen works
                                                      // with the one AdminEnvironmentBody passes for its
                                                      // environment.
                                                      return new ResaleCertificateScreen(service, [](const QUrl& url) {
                                                          // Certificate links open in the system's handler for
                                                          // the URL, usually the browser, not inside the app.
                                                          QDesktopServices::openUrl(url);
                                                      });
                                                  }),
                                              1);
                            return page;
                        });
    // This screen and the nexus one below read the same sales tax provider.
    aoa_registry::registerInShell(screens, QStringLiteral("admin-sales-tax-remove"), [](ProviderContainer& c) -> QWidget* {
        return new RemoveSalesTaxScreen(c.read(salesTaxServiceProvider));
    });
    aoa_registry::registerInShell(screens, QStringLiteral("admin-sales-tax-nexus"), [](ProviderContainer& c) -> QWidget* {
        return new ViewNexusThresholdScreen(c.read(salesTaxServiceProvider));
    });
}

} // namespace ferrolyn
