/*
 * Counts the offers the seller has not looked at yet and keeps the list of viewed PO numbers
 * behind that count. hydrate fills the list at login, markViewed changes it and starts a save, and
 * a derived provider recounts whenever the orders or the viewed list change.
 */
#include "features/seller_orders/viewed_orders_badge.h"

#include "features/seller_orders/seller_order_service.h"
#include "features/seller_orders/seller_orders_notifier.h"

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcViewedOrdersBadge, "ferrolyn.seller_orders.badge")

namespace ferrolyn {

SellerBadgeCounts sellerBadgeCounts(const std::vector<SellerOrder>& orders, const QStringList& viewed)
{
    const QSet<QString> seen(viewed.begin(), viewed.end());
    SellerBadgeCounts counts;
    // An order is counted in one group at most. With S1 pending, S2 ready to claim and S1 viewed,
    // the result is preview 0 and claim 1.
    for (const SellerOrder& order : orders) {
        if (seen.contains(order.buyerPoNumber))
            continue;
        if (order.isPending())
            ++counts.preview;
        else if (order.isReadyToClaim())
            ++counts.claim;
    }
    return counts;
}

void ViewedOrdersBadgeNotifier::hydrate(std::optional<QStringList> list)
{
    ViewedOrdersBadgeState next = state();
    if (list) {
        // Replaces the list, keeping the first of repeated numbers in their order. Without a list
        // the current one stays, and the badge still becomes hydrated.
        next.viewed.clear();
        QSet<QString> seen;
        for (const QString& po : *list) {
            if (!seen.contains(po)) {
                seen.insert(po);
                next.viewed << po;
            }
        }
    }
    next.hydrated = true;
    setState(std::move(next));
}

void ViewedOrdersBadgeNotifier::markViewed(SellerOrderMode mode, const std::vector<SellerOrder>& orders)
{
    // Before hydration the local list is not yet the backend's, and saving it would overwrite what
    // is kept there.
    if (!state().hydrated || mode == SellerOrderMode::delete_)
        return;
    const QString wanted = mode == SellerOrderMode::preview ? kSellerPending : kSellerReadyToClaim;
    QSet<QString> loaded;
    for (const SellerOrder& order : orders)
        loaded.insert(order.buyerPoNumber);
    // Orders that left the list (claimed, cancelled) need no badge entry any more.
    QStringList next;
    QSet<QString> seen;
    for (const QString& po : state().viewed) {
        if (loaded.contains(po)) {
            next << po;
            seen.insert(po);
        }
    }
    // Adds the orders of the opened mode only. With viewed S1, S9 and loaded S1, S2, where S2 is
    // in the wanted state, S9 is dropped and the new list is S1, S2.
    for (const SellerOrder& order : orders) {
        if (order.claimedBy != wanted || seen.contains(order.buyerPoNumber))
            continue;
        seen.insert(order.buyerPoNumber);
        next << order.buyerPoNumber;
    }
    if (next == state().viewed)
        return;
    setState({next, true});
    // Set before the check, so a save already running sees it when its call returns and goes round
    // again.
    m_saveWanted = true;
    if (!m_saving)
        launchDetached(QStringLiteral("ViewedOrdersBadge.save"), drainSaves());
}

void ViewedOrdersBadgeNotifier::clear()
{
    ++m_session;
    // Keeps a waiting change from being sent after logout, when the state it would read is already
    // empty.
    m_saveWanted = false;
    setState({});
}

QCoro::Task<void> ViewedOrdersBadgeNotifier::idle()
{
    if (!m_saving)
        co_return;
    // Holds its own copy, because the next drainSaves puts a new Completer into m_idle.
    Completer<void> done = m_idle;
    co_await done.wait();
}

// One save at a time; while it runs, later changes wait and only the newest
// list is sent next, so an older list never lands last.
QCoro::Task<void> ViewedOrdersBadgeNotifier::drainSaves()
{
    const AliveGuard alive = m_lifetime.guard();
    m_saving = true;
    m_idle = Completer<void>();
    const std::uint64_t session = m_session;
    while (m_saveWanted && session == m_session) {
        // Lowered before the list is read, so a change made during the call raises it again. Three
        // changes, the last two during the first save, make two calls: the first list and the
        // third.
        m_saveWanted = false;
        const QStringList list = state().viewed;
        const bool saved = co_await m_service.saveViewedOrders(list);
        if (!alive)
            co_return;
        if (!saved)
            qCWarning(lcViewedOrdersBadge).noquote() << "[ViewedOrdersBadgeNotifier] save failed, local state kept optimistic";
    }
    // Lowered before the waiters are woken, so they find no save running.
    m_saving = false;
    m_idle.complete();
}

const Provider<ViewedOrdersBadgeNotifier> viewedOrdersBadgeProvider("viewedOrdersBadge", [](Ref& ref) {
    return std::make_shared<ViewedOrdersBadgeNotifier>(ref.read(sellerOrderServiceProvider));
});

const Provider<ValueNotifier<SellerBadgeCounts>> sellerBadgeCountsProvider("sellerBadgeCounts", [](Ref& ref) {
    auto counts = std::make_shared<ValueNotifier<SellerBadgeCounts>>();
    SellerOrdersNotifier* orders = &ref.watch(sellerOrdersProvider);
    ViewedOrdersBadgeNotifier* badge = &ref.watch(viewedOrdersBadgeProvider);
    ValueNotifier<SellerBadgeCounts>* out = counts.get();
    auto recompute = [orders, badge, out] { out->set(sellerBadgeCounts(orders->state().orders, badge->state().viewed)); };
    // Sets the first value; the listeners below react to later changes only.
    recompute();
    ref.listen(sellerOrdersProvider, [recompute](const SellerOrdersState&, const SellerOrdersState&) { recompute(); });
    ref.listen(viewedOrdersBadgeProvider,
               [recompute](const ViewedOrdersBadgeState&, const ViewedOrdersBadgeState&) { recompute(); });
    return counts;
});

} // namespace ferrolyn
