#include "ui/desktop/admin/admin_payments_screens.h"

#include "ui/desktop/admin/cass_payment_status_screen.h"
#include "ui/desktop/admin/deposit_screens.h"
#include "ui/desktop/admin/make_a_payment_screen.h"

namespace ferrolyn {

void registerAdminPaymentsScreens(ScreenRegistry& screens)
{
    registerDepositScreens(screens);
    registerMakeAPaymentScreen(screens);
    registerCassPaymentStatusScreen(screens);
}

} // namespace ferrolyn
