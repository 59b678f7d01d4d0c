/*
 * Sequences the login and logout steps across the order list and the badge, and reads the kept
 * viewed list out of the backend's reply. At login the orders load first and the badge list
 * second, each step rechecking that the container still exists.
 */
#include "features/seller_orders/seller_orders_session.h"

#include "core/network/network_providers.h"
#include "features/seller_orders/seller_order_groups.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "features/seller_orders/viewed_orders_badge.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSellerOrdersSession, "ferrolyn.seller_orders.session")

namespace ferrolyn {

std::optional<QStringList> viewedOrdersFromUiEvent(const Json& reply)
{
    if (!reply.is_object())
        return std::nullopt;
    const auto it = reply.find("viewedOrdersListForBadgeCount");
    if (it == reply.end())
        return std::nullopt;
    // The list may come as JSON text or as a real array; both end as an array here. The text
    // ["S1", 5] gives just S1, since entries that are not text are skipped. An empty array gives
    // an empty list and not none: hydrate replaces its list for the first and keeps it for the
    // second.
    std::optional<Json> list;
    if (it->is_string())
        list = tryParseJson(fromStd(it->get_ref<const std::string&>()));
    else if (it->is_array())
        list = *it;
    if (!list || !list->is_array())
        return std::nullopt;
    QStringList out;
    for (const Json& po : *list) {
        if (po.is_string())
            out << fromStd(po.get_ref<const std::string&>());
    }
    return out;
}

QCoro::Task<std::optional<QStringList>> readViewedOrdersBadge(ApiClient api)
{
    try {
        const HttpResponse reply = co_await api.transport.get(QStringLiteral("/notifications/ui-event-data"));
        co_return viewedOrdersFromUiEvent(reply.data);
    } catch (const std::exception& error) {
        qCWarning(lcSellerOrdersSession).noquote() << "[SellerOrders] viewed list not restored: " + QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

QCoro::Task<void> startSellerOrders(QPointer<ProviderContainer> container, qint64 userId)
{
    if (!container)
        co_return;
    co_await container->read(sellerOrdersProvider).fetch(userId);
    // The container can be destroyed during either wait; the QPointer is then null and the rest is
    // skipped.
    if (!container)
        co_return;
    const std::optional<QStringList> viewed = co_await readViewedOrdersBadge(container->read(apiClientProvider));
    if (!container)
        co_return;
    // Called even when nothing could be read, because markViewed does nothing until the badge is
    // hydrated.
    container->read(viewedOrdersBadgeProvider).hydrate(viewed);
}

void clearSellerOrders(ProviderContainer& container)
{
    // Reading a provider would create it, so each one is checked first and logout builds nothing
    // just to empty it.
    if (container.exists(sellerOrdersProvider.key()))
        container.read(sellerOrdersProvider).clear();
    if (container.exists(viewedOrdersBadgeProvider.key()))
        container.read(viewedOrdersBadgeProvider).clear();
    if (container.exists(lastClaimConfirmationProvider.key()))
        container.read(lastClaimConfirmationProvider).clear();
    if (container.exists(pendingSellerOrderPoProvider.key()))
        container.read(pendingSellerOrderPoProvider).set(std::nullopt);
}

} // namespace ferrolyn
