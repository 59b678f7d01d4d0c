#pragma once

// Each order mode's view of the draft list: its drafts in the mode's sort order.

#include "core/providers/provider.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_enums.h"

#include <optional>
#include <vector>

namespace ferrolyn {

enum class RecordSortOption { newestToOldest, oldestToNewest, aToZ, zToA, highestToLowest, lowestToHighest };

// "Newest to Oldest", "Oldest to Newest", "A to Z", "Z to A", "Highest to Lowest", "Lowest to Highest".
QString recordSortOptionLabel(RecordSortOption option);

// The drafts of `mode` in list order, sorted by `option` (no secondary key).
std::vector<PoDraftModel> draftsForMode(const std::vector<PoDraftModel>& drafts, PoMode mode, RecordSortOption option);

// The first draft of the mode's sorted list with `selectedId`; none without one.
std::optional<PoDraftModel> selectedDraftIn(const std::vector<PoDraftModel>& drafts, PoMode mode,
                                            RecordSortOption option, const std::optional<QString>& selectedId);

using DraftSortNotifier = ValueNotifier<RecordSortOption>;
extern const Provider<DraftSortNotifier> quoteDraftSortProvider;
extern const Provider<DraftSortNotifier> poDraftSortProvider;
const Provider<DraftSortNotifier>& draftSortProviderFor(PoMode mode);

} // namespace ferrolyn
