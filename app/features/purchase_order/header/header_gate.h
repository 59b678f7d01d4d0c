#pragma once

// Whether the order header is complete enough for the order actions, and the
// header confirmation a draft arriving from elsewhere waits for.

#include "core/providers/provider.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/models/po_header_form_model.h"

#include <optional>

namespace ferrolyn {

// Job/PO, line1, city, zip and a state id, no zip or state error, and in the
// purchase mode a delivery date.
bool isHeaderGateOpen(const PoHeaderFormModel& header, PoMode mode);

extern const ProviderFamily<ValueNotifier<bool>, PoMode> headerGateProvider;

enum class HeaderConfirmReason { quoteConversion, instantPricing };

class HeaderConfirmPendingNotifier : public Notifier<std::optional<HeaderConfirmReason>> {
public:
    void set(HeaderConfirmReason reason) { setState(reason); }
    void clear() { setState(std::nullopt); }
};

extern const Provider<HeaderConfirmPendingNotifier> quoteHeaderConfirmPendingProvider;
extern const Provider<HeaderConfirmPendingNotifier> purchaseHeaderConfirmPendingProvider;
ProviderKey<HeaderConfirmPendingNotifier> headerConfirmPendingProviderFor(PoMode mode);

} // namespace ferrolyn
