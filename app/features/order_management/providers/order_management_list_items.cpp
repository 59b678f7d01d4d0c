/*
 * Turns the raw order rows into cards, and the cards into the side navigation's counts. A change
 * of rows, login or client config runs recompute, which passes loading and errors on, maps the
 * rows it has no cached card for and publishes a new list. The counts provider listens to that
 * list and derives its numbers from it. A card depends on the seller and client flags as well as
 * on its row, so a change of either flag empties the cache.
 */
#include "features/order_management/providers/order_management_list_items.h"

#include "core/config/runtime_client.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/order_management/order_management_list_mapper.h"
#include "features/order_management/providers/order_management_rows.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOmListItems, "ferrolyn.order_management.list")

namespace ferrolyn {

bool isDuvanelClient(ProviderContainer& container)
{
    return container.read(clientConfigProvider.key()).state().id == QLatin1String("duvanel");
}

bool omUserIsSeller(ProviderContainer& container)
{
    const auto& login = container.read(loginAuthProvider.key()).state();
    return login.user && login.user->isSeller();
}

std::optional<qint64> omUserId(ProviderContainer& container)
{
    const auto& login = container.read(loginAuthProvider.key()).state();
    return login.user ? std::optional<qint64>(login.user->userId) : std::nullopt;
}

OrderManagementListItemsNotifier::OrderManagementListItemsNotifier(ProviderContainer& container)
    : m_container(container)
{
}

void OrderManagementListItemsNotifier::recompute()
{
    const OrderRowsState& rows = m_container.read(orderManagementRawOrdersProvider.key()).state();
    if (rows.isLoading()) {
        setState(OrderListItemsState::loading());
        return;
    }
    if (rows.hasError()) {
        setState(OrderListItemsState::failed(rows.error));
        return;
    }
    const bool seller = omUserIsSeller(m_container);
    const bool duvanel = isDuvanelClient(m_container);
    if (seller != m_cacheSeller || duvanel != m_cacheDuvanel) {
        m_cache.clear();
        m_cacheSeller = seller;
        m_cacheDuvanel = duvanel;
    }
    auto items = std::make_shared<OrderListItems>();
    // Collects the cards of the current rows only, so cards of rows that left the list drop out
    // when this replaces the cache.
    QHash<const void*, OrderManagementListItem> next;
    // Data without a list still publishes an empty list of cards.
    if (rows.value) {
        items->reserve(rows.value->size());
        next.reserve(static_cast<qsizetype>(rows.value->size()));
        try {
            for (const OrderRow& row : *rows.value) {
                const void* key = row.get();
                // With 50 rows of which one was replaced by a new object, 49 cards come from the
                // cache and one row is mapped.
                auto it = m_cache.constFind(key);
                OrderManagementListItem item =
                    it != m_cache.constEnd() ? *it : mapOrderToListItem(*row, seller, duvanel);
                // The card is copied into the cache before it is moved into the list; the other
                // order would cache a moved-from card.
                next.insert(key, item);
                items->push_back(std::move(item));
            }
        } catch (const std::exception& e) {
            qCWarning(lcOmListItems).noquote() << "[OrderManagementListService] an order row could not be read: "
                    + QString::fromUtf8(e.what());
            // One unreadable row fails the whole list. With the cache emptied, the next run maps
            // all rows again.
            m_cache.clear();
            setState(OrderListItemsState::failed(QString::fromUtf8(e.what())));
            return;
        }
    }
    // Rows are kept alive by the rows state, so their addresses stay valid keys.
    m_cache = std::move(next);
    setState(OrderListItemsState::data(std::move(items)));
}

const Provider<OrderManagementListItemsNotifier> orderManagementListItemsProvider(
    "orderManagementListItemsProvider", [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        auto holder = std::make_shared<OrderManagementListItemsNotifier>(*container);
        OrderManagementListItemsNotifier* raw = holder.get();
        ref.listen(orderManagementRawOrdersProvider, [raw](const OrderRowsState&, const OrderRowsState&) { raw->recompute(); });
        ref.listen(loginAuthProvider, [raw](const LoginAuthState& a, const LoginAuthState& b) {
            // Signing in or out and a changed seller role matter here. A switch between two buyers
            // does not pass this test; it reaches recompute through the rows, which are rebuilt
            // for a new user id.
            if (a.user.has_value() != b.user.has_value() || (a.user && b.user && a.user->isSeller() != b.user->isSeller()))
                raw->recompute();
        });
        ref.listen(clientConfigProvider, [raw](const ClientConfig&, const ClientConfig&) { raw->recompute(); });
        raw->recompute();
        return holder;
    });

const Provider<OrderManagementSideNavCountsNotifier> orderManagementSideNavCountsProvider(
    "orderManagementSideNavCountsProvider", [](Ref& ref) {
        auto holder = std::make_shared<OrderManagementSideNavCountsNotifier>();
        OrderManagementSideNavCountsNotifier* raw = holder.get();
        auto apply = [raw](const OrderListItemsState& items) {
            // Loading and error give default counts, so the numbers of an earlier list do not
            // linger.
            raw->set(items.hasData() && items.value ? sideNavCountsOf(*items.value) : OrderManagementSideNavCounts{});
        };
        ref.listen(orderManagementListItemsProvider,
                   [apply](const OrderListItemsState&, const OrderListItemsState& next) { apply(next); });
        apply(ref.read(orderManagementListItemsProvider).state());
        return holder;
    });

} // namespace ferrolyn
