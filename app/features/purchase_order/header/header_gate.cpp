/*
 * Works out whether the header is complete enough for the order actions and keeps that answer
 * current for each mode. The gate starts from the header as it stands; after that a listener
 * recomputes it from each new header and sets the same notifier. Pending confirmations are held
 * per mode.
 */
#include "features/purchase_order/header/header_gate.h"

#include "features/purchase_order/header/po_header_form_state.h"

namespace ferrolyn {

bool isHeaderGateOpen(const PoHeaderFormModel& header, PoMode mode)
{
    const PoShippingDetails& address = header.shippingDetails;
    // A quote opens without a delivery date; a purchase with the same address stays closed until
    // one is set.
    return !header.buyerInternalPo.isEmpty() && !address.line1.isEmpty() && !address.city.isEmpty() &&
           !address.zip.isEmpty() && address.stateId.has_value() && !header.zipError && !header.stateError &&
           (mode == PoMode::Quote || header.deliveryDate.has_value());
}

const ProviderFamily<ValueNotifier<bool>, PoMode> headerGateProvider(
    "headerGate", [](Ref& ref, const PoMode& mode) {
        auto& header = ref.watch(headerFormProviderFor(mode));
        auto gate = std::make_shared<ValueNotifier<bool>>(isHeaderGateOpen(header.state(), mode));
        // The callback runs after this builder returns, so mode is copied and the gate is captured
        // as a non-owning pointer.
        ref.listen(headerFormProviderFor(mode),
                   [raw = gate.get(), mode](const PoHeaderFormModel&, const PoHeaderFormModel& next) {
                       raw->set(isHeaderGateOpen(next, mode));
                   });
        return gate;
    });

const Provider<HeaderConfirmPendingNotifier> quoteHeaderConfirmPendingProvider(
    "quoteHeaderConfirmPending", [](Ref&) { return std::make_shared<HeaderConfirmPendingNotifier>(); });
const Provider<HeaderConfirmPendingNotifier> purchaseHeaderConfirmPendingProvider(
    "purchaseHeaderConfirmPending", [](Ref&) { return std::make_shared<HeaderConfirmPendingNotifier>(); });

ProviderKey<HeaderConfirmPendingNotifier> headerConfirmPendingProviderFor(PoMode mode)
{
    return mode == PoMode::Quote ? quoteHeaderConfirmPendingProvider.key()
                                 : purchaseHeaderConfirmPendingProvider.key();
}

} // namespace ferrolyn
