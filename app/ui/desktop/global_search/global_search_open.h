#pragma once

// Opening a search hit: the header's drop-down closes, the hit becomes the
// page's selection, "/search-result" shows its feature screen, and one turn
// later that feature selects the hit's record.

#include "ui/desktop/chrome/global_search_rules.h"

namespace ferrolyn {

class ProviderContainer;
class AppRouter;

// Selects the hit's record in its feature: the saved search, the quote or
// purchase-order draft, the placed order, or the seller's offered order.
void selectGlobalSearchHitInFeature(ProviderContainer& container, const GlobalSearchResultItem& item);

// The whole road from a click or Enter on a hit.
void openGlobalSearchHit(ProviderContainer& container, AppRouter& router, const GlobalSearchResultItem& item);

} // namespace ferrolyn
