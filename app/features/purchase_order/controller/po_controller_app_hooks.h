#pragma once

// The order controller's hooks over the real header, delivery and no-match
// holders, and the per-mode header, checkout and no-match operations whose
// open-draft hooks go to that mode's controller.

#include "core/providers/provider.h"
#include "features/purchase_order/checkout/place_order.h"
#include "features/purchase_order/controller/po_controller_seams.h"
#include "features/purchase_order/header/po_header_actions.h"
#include "features/purchase_order/header/zdx_no_match_state.h"
#include "features/purchase_order/models/po_enums.h"

namespace ferrolyn {

// The defaults of `defaultPoControllerHooks` with every member that has a
// holder filled from it (the session id and share panel holders included).
// The part-number refresh and priced-product counter members keep their defaults.
PoControllerHooks appPoControllerHooks(ProviderContainer& container);

// Replaces the members of `poControllerHooksProvider` that `appPoControllerHooks`
// fills; the dialogs and the members without a holder stay as they are.
void installPoControllerHooks(ProviderContainer& container);

// The open draft of `mode` as its header and checkout operations see it.
PoOpenDraftHooks poOpenDraftHooksFor(ProviderContainer& container, PoMode mode);
PoCheckoutHooks poCheckoutHooksFor(ProviderContainer& container, PoMode mode);

// One of each per mode, kept for the life of the container.
extern const ProviderFamily<PoHeaderActions, PoMode> poHeaderActionsProviderFor;
extern const ProviderFamily<PoCheckoutActions, PoMode> poCheckoutActionsProviderFor;
extern const ProviderFamily<ZdxNoMatchActions, PoMode> zdxNoMatchActionsProviderFor;

} // namespace ferrolyn
