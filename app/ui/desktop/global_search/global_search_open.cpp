/*
 * Routes one chosen hit to the feature that owns its record. The shared page state is updated
 * first and the record is selected in a later pass of the event loop, by the same function other
 * callers can use directly when no navigation is needed.
 */
#include "ui/desktop/global_search/global_search_open.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "features/global_search/global_search.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/seller_orders/seller_order_groups.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcGlobalSearchOpen, "ferrolyn.search.open")

void selectGlobalSearchHitInFeature(ProviderContainer& container, const GlobalSearchResultItem& item)
{
    // Seller hits of both kinds end in one provider, while quotes and purchase orders share a
    // controller type told apart by mode.
    switch (item.category) {
    case GlobalSearchCategory::pricing:
        selectInstantPriceSearchItem(container, item.id, false);
        break;
    case GlobalSearchCategory::quote:
    case GlobalSearchCategory::purchase: {
        const PoMode mode = item.category == GlobalSearchCategory::quote ? PoMode::Quote : PoMode::Purchase;
        // The selection runs as a detached task, so this function can return before the draft is
        // selected.
        launchDetached(QStringLiteral("global search select draft"),
                       container.read(purchaseOrderControllerProvider(mode)).selectDraft(item.id));
        break;
    }
    case GlobalSearchCategory::order:
        container.read(selectedOrderManagementIdProvider).select(item.id);
        break;
    case GlobalSearchCategory::previewOrder:
    case GlobalSearchCategory::claimOrder:
        container.read(selectedSellerOrderIdProvider).set(item.id);
        break;
    }
}

void openGlobalSearchHit(ProviderContainer& container, AppRouter& router, const GlobalSearchResultItem& item)
{
    container.read(globalSearchProvider).closeDropdown();
    // Set before the route changes, so the page finds its selection already in place when it is
    // shown.
    container.read(globalSearchSelectionProvider).set(item);
    router.go(QStringLiteral("/search-result"));
    QPointer<ProviderContainer> guarded = &container;
    // The lambda holds its own copy of the hit, because the caller's reference may be gone by the
    // time the timer fires.
    QTimer::singleShot(0, &container, [guarded, item] {
        if (guarded)
            selectGlobalSearchHitInFeature(*guarded, item);
        else
            qCDebug(lcGlobalSearchOpen) << "[GlobalSearchClickHandler] the app went away before the hit was selected";
    });
}

} // namespace ferrolyn
