#pragma once

// The PO numbers of offered orders the seller has seen in the preview and
// claim lists, restored at login and saved whole after each growth, and the
// two side-navigation counts of unseen orders.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/seller_orders/seller_order.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

namespace ferrolyn {

class SellerOrderService;

struct ViewedOrdersBadgeState {
    QStringList viewed;
    bool hydrated = false;
    bool operator==(const ViewedOrdersBadgeState&) const = default;
};

struct SellerBadgeCounts {
    int preview = 0;
    int claim = 0;
    bool operator==(const SellerBadgeCounts&) const = default;
};

SellerBadgeCounts sellerBadgeCounts(const std::vector<SellerOrder>& orders, const QStringList& viewed);

class ViewedOrdersBadgeNotifier : public Notifier<ViewedOrdersBadgeState> {
public:
    explicit ViewedOrdersBadgeNotifier(SellerOrderService& service) : m_service(service) {}

    void hydrate(std::optional<QStringList> list);
    // Adds the PO numbers of the mode's claim state and drops those of orders
    // no longer loaded; saves when the list changed.
    void markViewed(SellerOrderMode mode, const std::vector<SellerOrder>& orders);
    // Logout: the next user starts from their own list.
    void clear();

    // Ends when no save is running or waiting.
    QCoro::Task<void> idle();

private:
    QCoro::Task<void> drainSaves();

    SellerOrderService& m_service;
    bool m_saving = false;
    bool m_saveWanted = false;
    std::uint64_t m_session = 0;
    Completer<void> m_idle;
    Lifetime m_lifetime;
};

extern const Provider<ViewedOrdersBadgeNotifier> viewedOrdersBadgeProvider;
// Recomputed on every change of the order list or the viewed list.
extern const Provider<ValueNotifier<SellerBadgeCounts>> sellerBadgeCountsProvider;

} // namespace ferrolyn
