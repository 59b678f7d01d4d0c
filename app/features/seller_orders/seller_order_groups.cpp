/*
 * Decides which offered orders a screen mode shows and in which group, and keeps the sort,
 * selection and pending-PO state. Data runs one way: sellerOrderGroups filters and splits the
 * loaded list, sortSellerOrderGroups orders each group, and sellerOrderPrevNext walks the result.
 * Those functions are pure; the three providers hold the shared state, and
 * resolvePendingSellerOrder moves a value from the pending PO to the selected id.
 */
#include "features/seller_orders/seller_order_groups.h"

#include "core/async/async.h"
#include "features/seller_orders/seller_orders_notifier.h"

#include <QLoggingCategory>
#include <QCoroSignal>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSellerOrderGroups, "ferrolyn.seller_orders.groups")

namespace ferrolyn {

// Text "90" gives 90. A missing setting becomes an empty string, which fails to parse just as
// "1.5" does, so both give 60.
int sellerAvailInMinutes(const Json* referenceData)
{
    if (!referenceData || !referenceData->is_object())
        return 60;
    const auto settings = referenceData->find("general_settings");
    if (settings == referenceData->end() || !settings->is_object())
        return 60;
    const auto value = settings->find("seller_avail_in_minutes");
    const QString text = value == settings->end() ? QString() : jsonToText(*value);
    bool ok = false;
    const int minutes = text.toInt(&ok, 10);
    return ok ? minutes : 60;
}

// The hidden flag outranks the claim state: a hidden pending order appears only under delete_. A
// visible order that is neither pending nor ready to claim matches no mode.
bool sellerOrderInMode(const SellerOrder& order, SellerOrderMode mode)
{
    switch (mode) {
    case SellerOrderMode::preview:
        return order.isPending() && !order.isOrderHidden;
    case SellerOrderMode::claim:
        return order.isReadyToClaim() && !order.isOrderHidden;
    case SellerOrderMode::delete_:
        return order.isOrderHidden;
    }
    return false;
}

SellerOrderGroups sellerOrderGroups(const std::vector<SellerOrder>& orders, SellerOrderMode mode,
                                    const SellerShipmentPreferences& preferences)
{
    SellerOrderGroups groups;
    for (const SellerOrder& order : orders) {
        if (!sellerOrderInMode(order, mode))
            continue;
        // With the preference off, even an order in a listed state goes to `all`. Each order lands
        // in exactly one group, in input order.
        if (preferences.orderClaimPreferences && preferences.fulfillmentStateIds.contains(order.stateId))
            groups.filtered.push_back(order);
        else
            groups.all.push_back(order);
    }
    return groups;
}

// The groups are sorted apart, so a filtered order never mixes with the rest.
SellerOrderGroups sortSellerOrderGroups(SellerOrderGroups groups, SellerOrderSort sort)
{
    groups.filtered = sortSellerOrders(std::move(groups.filtered), sort);
    groups.all = sortSellerOrders(std::move(groups.all), sort);
    return groups;
}

// With filtered [A, B] and all [C], B gets A as previous and no next, because C is in the other
// group. An order in neither group gets no neighbours.
SellerOrderNeighbours sellerOrderPrevNext(const SellerOrder& order, const SellerOrderGroups& groups)
{
    auto indexIn = [&](const std::vector<SellerOrder>& group) {
        return std::find_if(group.begin(), group.end(), [&](const SellerOrder& o) { return o.id == order.id; });
    };
    const bool inFiltered = indexIn(groups.filtered) != groups.filtered.end();
    const std::vector<SellerOrder>& group = inFiltered ? groups.filtered : groups.all;
    const auto it = indexIn(group);
    SellerOrderNeighbours result;
    if (it == group.end())
        return result;
    if (it != group.begin())
        result.previous = *(it - 1);
    if (it + 1 != group.end())
        result.next = *(it + 1);
    return result;
}

// Returns a copy, so the result stays valid after the list is replaced.
std::optional<SellerOrder> findSellerOrder(const std::vector<SellerOrder>& orders, const QString& id)
{
    const auto it = std::find_if(orders.begin(), orders.end(), [&](const SellerOrder& o) { return o.id == id; });
    if (it == orders.end())
        return std::nullopt;
    return *it;
}

const Provider<ValueNotifier<SellerOrderSort>> sellerOrderSortProvider("sellerOrderSort", [](Ref&) {
    return std::make_shared<ValueNotifier<SellerOrderSort>>(SellerOrderSort::newestFirst);
});

const Provider<ValueNotifier<std::optional<QString>>> selectedSellerOrderIdProvider(
    "selectedSellerOrderId", [](Ref&) { return std::make_shared<ValueNotifier<std::optional<QString>>>(); },
    ProviderOptions{true});

const Provider<ValueNotifier<std::optional<QString>>> pendingSellerOrderPoProvider(
    "pendingSellerOrderPo", [](Ref&) { return std::make_shared<ValueNotifier<std::optional<QString>>>(); });

QCoro::Task<void> resolvePendingSellerOrder(ProviderContainer& container)
{
    // The container can be destroyed while this coroutine is suspended; the guarded pointer then
    // turns null.
    QPointer<ProviderContainer> c = &container;
    auto& pending = container.read(pendingSellerOrderPoProvider);
    const std::optional<QString> po = pending.state();
    if (!po)
        co_return;
    // Cleared before the first suspension, so a second call during loading finds nothing to
    // resolve. `po` is a copy and survives the reset.
    pending.set(std::nullopt);
    SellerOrdersNotifier& orders = container.read(sellerOrdersProvider);
    // A change signal need not mean loading has ended, so the phase is read again after each one,
    // but only once the container is known to be alive.
    while (orders.state().phase == SellerOrdersState::Phase::loading) {
        co_await qCoro(&orders, &NotifierBase::changed);
        if (!c)
            co_return;
    }
    if (orders.state().phase == SellerOrdersState::Phase::error) {
        qCWarning(lcSellerOrderGroups).noquote() << "[SELLER_PENDING_ORDER] FAILED to resolve " + *po + ": " + orders.state().error;
        co_return;
    }
    const std::vector<SellerOrder>& list = orders.state().orders;
    qCInfo(lcSellerOrderGroups).noquote() << QStringLiteral("[SELLER_PENDING_ORDER] %1 among %2 loaded orders").arg(*po).arg(list.size());
    // If several orders share the PO number, the first in list order is selected.
    const auto it = std::find_if(list.begin(), list.end(), [&](const SellerOrder& o) { return o.buyerPoNumber == *po; });
    if (it == list.end()) {
        QStringList known;
        for (const SellerOrder& o : list)
            known << o.buyerPoNumber;
        qCInfo(lcSellerOrderGroups).noquote() << "[SELLER_PENDING_ORDER] NO MATCH " + *po + " in " + known.join(QStringLiteral(", "));
        co_return;
    }
    qCInfo(lcSellerOrderGroups).noquote() << "[SELLER_PENDING_ORDER] MATCHED " + *po + " -> " + it->id;
    container.read(selectedSellerOrderIdProvider).set(it->id);
}

} // namespace ferrolyn
