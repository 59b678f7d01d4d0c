#pragma once

// The order cards over the raw rows (loading and error pass through) and the
// side navigation's badge counts over the cards.

#include "core/providers/provider.h"
#include "features/order_management/models/om_async_value.h"
#include "features/order_management/models/order_management_list_item.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

using OrderListItems = std::vector<OrderManagementListItem>;
using OrderListItemsState = OmAsyncValue<std::shared_ptr<const OrderListItems>>;

// Re-maps only the rows that changed since the last list (rows are compared by identity).
class OrderManagementListItemsNotifier : public Notifier<OrderListItemsState> {
public:
    explicit OrderManagementListItemsNotifier(ProviderContainer& container);
    void recompute();

private:
    ProviderContainer& m_container;
    QHash<const void*, OrderManagementListItem> m_cache;
    bool m_cacheSeller = false;
    bool m_cacheDuvanel = false;
};

class OrderManagementSideNavCountsNotifier : public Notifier<OrderManagementSideNavCounts> {
public:
    void set(OrderManagementSideNavCounts counts) { setState(counts); }
};

extern const Provider<OrderManagementListItemsNotifier> orderManagementListItemsProvider;
extern const Provider<OrderManagementSideNavCountsNotifier> orderManagementSideNavCountsProvider;

// The client id of the running tenant is "duvanel".
bool isDuvanelClient(ProviderContainer& container);
// The signed-in user is a seller (false without a user).
bool omUserIsSeller(ProviderContainer& container);
// The signed-in user's id (none without a user).
std::optional<qint64> omUserId(ProviderContainer& container);

} // namespace ferrolyn
