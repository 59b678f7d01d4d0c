#pragma once

// The slices of the offered orders that the three seller screens show, split
// into the seller's own fulfilment states and the rest and sorted; the
// selected order, the PO number waiting to be opened, the availability
// minutes and previous/next navigation.

#include "core/providers/provider.h"
#include "features/seller_orders/seller_order.h"

#include <QCoroTask>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

namespace ferrolyn {

struct SellerShipmentPreferences {
    QSet<qint64> fulfillmentStateIds;
    bool orderClaimPreferences = false;
};

struct SellerOrderGroups {
    std::vector<SellerOrder> filtered;
    std::vector<SellerOrder> all;
    bool isEmpty() const { return filtered.empty() && all.empty(); }
    bool operator==(const SellerOrderGroups&) const = default;
};

// "general_settings"."seller_avail_in_minutes" as a whole number; 60 otherwise.
int sellerAvailInMinutes(const Json* referenceData);

bool sellerOrderInMode(const SellerOrder& order, SellerOrderMode mode);
SellerOrderGroups sellerOrderGroups(const std::vector<SellerOrder>& orders, SellerOrderMode mode,
                                    const SellerShipmentPreferences& preferences);
SellerOrderGroups sortSellerOrderGroups(SellerOrderGroups groups, SellerOrderSort sort);

struct SellerOrderNeighbours {
    std::optional<SellerOrder> previous;
    std::optional<SellerOrder> next;
};
// Within the order's own group only.
SellerOrderNeighbours sellerOrderPrevNext(const SellerOrder& order, const SellerOrderGroups& groups);

std::optional<SellerOrder> findSellerOrder(const std::vector<SellerOrder>& orders, const QString& id);

extern const Provider<ValueNotifier<SellerOrderSort>> sellerOrderSortProvider;
extern const Provider<ValueNotifier<std::optional<QString>>> selectedSellerOrderIdProvider;
extern const Provider<ValueNotifier<std::optional<QString>>> pendingSellerOrderPoProvider;

// Selects the order of the pending PO number once the list has loaded, and
// consumes the number; no match leaves the selection as it was.
QCoro::Task<void> resolvePendingSellerOrder(ProviderContainer& container);

} // namespace ferrolyn
