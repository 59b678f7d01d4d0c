/*
 * Registers the payment, deposit and credit screens of the admin console by calling the register
 * function of each in turn, and offers adminPaymentsShell(), which wraps a screen's body in the
 * admin shell for the matched path.
 */
#include "ui/desktop/admin/admin_payments_screens.h"

#include "core/router/app_router.h"
#include "ui/desktop/admin/ach_credit_orders_screen.h"
#include "ui/desktop/admin/admin_shell.h"
#include "ui/desktop/admin/bnpl_screens.h"
#include "ui/desktop/admin/buyer_payments_screen.h"
#include "ui/desktop/admin/cass_payment_status_screen.h"
#include "ui/desktop/admin/convert_ach_to_bnpl_screen.h"
#include "ui/desktop/admin/deposit_screens.h"
#include "ui/desktop/admin/make_a_payment_screen.h"
#include "ui/desktop/router/screen_registry.h"

#include <QPointer>

namespace ferrolyn {

void registerAdminPaymentsScreens(ScreenRegistry& screens)
{
    registerDepositScreens(screens);
    registerMakeAPaymentScreen(screens);
    registerCassPaymentStatusScreen(screens);
    registerBnplScreens(screens);
    registerAchCreditOrderScreen(screens);
    registerConvertAchToBnplScreen(screens);
    registerBuyerPaymentsScreen(screens);
}

// Navigation from the shell goes through a guarded router pointer, so a request that arrives after
// the router is destroyed does nothing.
QWidget* adminPaymentsShell(const RouteMatch& match, const ScreenContext& context, QWidget* body)
{
    QPointer<AppRouter> router = &context.router;
    return new AdminShell(*context.container, match.path, body, [router](const QString& location) {
        if (router)
            router->go(location);
    });
}

} // namespace ferrolyn
