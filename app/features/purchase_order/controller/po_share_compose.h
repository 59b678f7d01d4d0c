#pragma once

// The share panel of each mode (idle, composing, sent) and the rule that
// decides whether a draft may be shared or exported.

#include "core/providers/provider.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_enums.h"

#include <QString>

#include <optional>

namespace ferrolyn {

enum class ShareQuoteView { idle, compose, success };

struct ShareComposeState {
    ShareQuoteView view = ShareQuoteView::idle;
    std::optional<QString> draftId;
    bool operator==(const ShareComposeState&) const = default;
};

class ShareComposeNotifier : public Notifier<ShareComposeState> {
public:
    void openCompose(const QString& draftId) { setState({ShareQuoteView::compose, draftId}); }
    void onSent() { setState({ShareQuoteView::success, state().draftId}); }
    void shareAgain() { setState({ShareQuoteView::compose, state().draftId}); }
    void close() { setState(ShareComposeState{}); }
};

extern const Provider<ShareComposeNotifier> quoteShareComposeProvider;
extern const Provider<ShareComposeNotifier> poShareComposeProvider;
const Provider<ShareComposeNotifier>& shareComposeProviderFor(PoMode mode);

// True only for the open draft of `mode` with lines, a material total, a full
// delivery address, a Job/PO and, for a purchase order, a delivery date.
// Writes one "[PO_SHARE] draft=<id> …" line with the first failing check or PASS.
bool isDraftShareValid(ProviderContainer& container, PoMode mode, const PoDraftModel& draft);

} // namespace ferrolyn
