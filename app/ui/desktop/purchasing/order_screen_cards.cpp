/*
 * Forwards the order screen's account-setup card and resale-certificate dialog to the features
 * that own them.
 */
#include "ui/desktop/purchasing/order_screen_cards.h"

#include "ui/desktop/onboarding/complete_account_setup_card.h"
#include "ui/desktop/resale_certificate/add_resale_cert_dialog.h"

namespace ferrolyn {

QWidget* buildOrderAccountSetupCard(ProviderContainer& container, QWidget* parent)
{
    return CompleteAccountSetupCard::maybeBuild(container, parent);
}

QCoro::Task<void> openOrderResaleCertDialog(QPointer<ProviderContainer> container, QPointer<QWidget> parent,
                                            PoMode mode)
{
    // Both pointers are guarded, so a container or parent destroyed earlier ends the task without
    // a dialog.
    if (container && parent)
        co_await showAddResaleCertDialog(*container, parent.data(), mode);
}

} // namespace ferrolyn
