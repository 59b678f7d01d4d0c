/*
 * Gathers the console's payment screens behind one call, which hands the same registry to the
 * register function of each feature in turn.
 */
#include "ui/desktop/admin/payments/admin_payments_screens.h"

#include "ui/desktop/admin/payments/ach_credit_orders_screen.h"
#include "ui/desktop/admin/payments/bnpl_screens.h"
#include "ui/desktop/admin/payments/buyer_payments_screen.h"
#include "ui/desktop/admin/payments/cass_payment_status_screen.h"
#include "ui/desktop/admin/payments/convert_ach_to_bnpl_screen.h"
#include "ui/desktop/admin/payments/deposit_screens.h"
#include "ui/desktop/admin/payments/make_a_payment_screen.h"
#include "ui/desktop/router/screen_registry.h"

namespace ferrolyn {

// A payments screen added later needs its register call in this list too; the function keeps no
// state and discovers nothing by itself.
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

} // namespace ferrolyn
