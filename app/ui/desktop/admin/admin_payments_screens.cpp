#include "ui/desktop/admin/admin_payments_screens.h"

#include "ui/desktop/admin/deposit_screens.h"

namespace ferrolyn {

void registerAdminPaymentsScreens(ScreenRegistry& screens)
{
    registerDepositScreens(screens);
}

} // namespace ferrolyn
