/*
 * Looks up which lines source a draft's list entry calls for, then hands the request to the
 * purchase order service.
 */
#include "features/purchase_order/services/draft_lines.h"

#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"

namespace ferrolyn {

QCoro::Task<std::vector<PoDraftLineModel>> fetchPoDraftLines(ProviderContainer& container, QString id, PoMode mode)
{
    if (isLocalDraftId(id))
        co_return std::vector<PoDraftLineModel>{};
    BuyerDraftLinesSource source = BuyerDraftLinesSource::Quote;
    if (container.exists(poDraftsProvider)) {
        for (const PoDraftModel& draft : container.read(poDraftsProvider).state().drafts) {
            // The id alone does not identify an entry: fetchAllDrafts can list a quote and a PO
            // under the same id, and the two may need different sources.
            if (draft.id == id && draftModeOf(draft) == mode) {
                source = getBuyerDraftLinesSourceFromDraft(draft);
                break;
            }
        }
    }
    co_return co_await container.read(purchaseOrderServiceProvider).fetchDraftLines(id, source);
}

} // namespace ferrolyn
