/*
 * Keeps the detail of the selected order up to date. For each order id a row holder fetches the
 * raw detail row as buyer or seller, and numbers its requests so that only the newest answer
 * counts. The selected-detail holder follows the row holder of the current selection, joins its
 * row with the list row and the product mapping, and publishes the result. Changes of selection,
 * list, login, mapping or detail row all lead to recompute(), which decides what to show from the
 * current state. The document link holders at the end fetch a link once and share it.
 */
#include "features/order_management/providers/order_management_detail_providers.h"

#include "core/async/async.h"
#include "core/network/network_providers.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/order_management/order_management_detail_mapper.h"
#include "features/order_management/order_management_formatters.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/order_management/services/order_management_detail_service.h"
#include "features/order_management/services/order_management_documents_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOmDetailRows, "ferrolyn.order_management.detail_rows")

namespace ferrolyn {


OrderDetailRowNotifier::OrderDetailRowNotifier(ProviderContainer& container, QString orderId)
    : m_container(container), m_orderId(std::move(orderId))
{
    // Role and user are noted before listening starts, as the listener compares against them to
    // skip login changes that alter neither.
    m_wasSeller = omUserIsSeller(m_container);
    m_userId = omUserId(m_container);
    // Another user (or the same one in another role) gets the row fetched for them.
    m_loginWatch = m_container.read(loginAuthProvider.key()).listen([this](const LoginAuthState&, const LoginAuthState&) {
        const bool seller = omUserIsSeller(m_container);
        const std::optional<qint64> user = omUserId(m_container);
        if (seller == m_wasSeller && user == m_userId)
            return;
        m_wasSeller = seller;
        m_userId = user;
        // Signing out only records the missing user and fetches nothing. When the same user signs
        // in again, the id differs from the recorded empty one, so the row is fetched anew.
        if (user)
            refetch();
    });
    refetch();
}

OrderDetailRowNotifier::~OrderDetailRowNotifier() { *m_alive = false; }

void OrderDetailRowNotifier::refetch()
{
    // Each fetch gets its own number; raising the counter makes every earlier fetch outdated,
    // though its request still runs on.
    const quint64 generation = ++m_generation;
    // The first fetch comes from the constructor and leaves the initial loading state alone. Later
    // ones keep the present row on show and only mark it as being fetched again.
    if (state().row.isLoading() && generation == 1) {
        launchDetached(QStringLiteral("OrderDetailRow.fetch"), fetch(generation));
        return;
    }
    OrderDetailRowState next = state();
    next.refetching = true;
    // A QCoro task starts running as soon as it is called, so the mark is set before fetch(). The
    // other way round, a fetch that ended without suspending would have its result overwritten by
    // this older state.
    setState(std::move(next));
    launchDetached(QStringLiteral("OrderDetailRow.fetch"), fetch(generation));
}

QCoro::Task<void> OrderDetailRowNotifier::fetch(quint64 generation)
{
    // Taken before the first co_await, since the holder may be destroyed while the request runs.
    const std::weak_ptr<bool> alive = m_alive;
    const bool seller = omUserIsSeller(m_container);
    qCInfo(lcOmDetailRows).noquote() << "[OM_DETAIL] fetching " + m_orderId + " (isSeller="
            + (seller ? QStringLiteral("true") : QStringLiteral("false")) + ")";
    OrderManagementDetailService service(m_container.read(apiClientProvider.key()));
    std::optional<Json> row;
    std::exception_ptr failure;
    try {
        // The copy lives in the coroutine frame, whereas m_orderId goes away with the holder.
        const QString id = m_orderId;
        if (seller) {
            std::optional<Json> fetched = co_await service.fetchSellerOrderDetail(id);
            row = std::move(fetched);
        } else {
            std::optional<Json> fetched = co_await service.fetchBuyerOrderDetail(id);
            row = std::move(fetched);
        }
    } catch (...) {
        // The failure is only stored, so that the test below covers both outcomes: a late error
        // must not replace a newer row either.
        failure = std::current_exception();
    }
    // The life check has to come first, as m_generation is itself a member. If fetch 2 started
    // while fetch 1 was waiting, the answer to 1 is dropped here.
    if (alive.expired() || generation != m_generation)
        co_return;
    OrderDetailRowState next;
    // A failed refetch replaces the row shown so far with the error. A successful answer without a
    // row is no error: it becomes data holding null, and the detail is then mapped from the list
    // row alone.
    if (failure)
        next.row = OmAsyncValue<std::shared_ptr<const Json>>::failed(omFailureMessage(failure));
    else
        next.row = OmAsyncValue<std::shared_ptr<const Json>>::data(row ? std::make_shared<const Json>(std::move(*row))
                                                                      : nullptr);
    setState(std::move(next));
}

const ProviderFamily<OrderDetailRowNotifier, QString> orderDetailRowProvider(
    "orderDetailRowProvider", [](Ref& ref, const QString& orderId) {
        return std::make_shared<OrderDetailRowNotifier>(ref.container(), orderId);
    });

void invalidateOrderDetailRow(ProviderContainer& container, const QString& orderId)
{
    // Without this check the read would create a holder, and so start a request, for an order
    // nobody is looking at.
    if (container.exists(orderDetailRowProvider(orderId)))
        container.read(orderDetailRowProvider(orderId)).refetch();
}

void reloadOrderDetailRow(ProviderContainer& container, const QString& orderId)
{
    // Unlike invalidateOrderDetailRow, this drops the holder with its row, so the detail goes back
    // to loading. The read makes sure a new holder exists, whose constructor starts the fetch.
    container.invalidate(orderDetailRowProvider(orderId));
    container.read(orderDetailRowProvider(orderId));
}

OrderManagementSelectedOrderDetailNotifier::OrderManagementSelectedOrderDetailNotifier(ProviderContainer& container)
    : m_container(container)
{
    m_watches.push_back(m_container.read(selectedOrderManagementIdProvider.key())
                            .listen([this](const std::optional<QString>&, const std::optional<QString>&) { recompute(); }));
    m_watches.push_back(m_container.read(orderManagementRawOrdersProvider.key())
                            .listen([this](const OrderRowsState&, const OrderRowsState&) { recompute(); }));
    m_watches.push_back(m_container.read(loginAuthProvider.key())
                            .listen([this](const LoginAuthState&, const LoginAuthState&) { recompute(); }));
    m_watches.push_back(m_container.read(productMappingProvider.key()).listen([this](const ProductMapping&, const ProductMapping&) {
        // The revision number lets recompute() notice a changed mapping without comparing its
        // contents.
        ++m_mappingRevision;
        recompute();
    }));
    recompute();
}

OrderManagementSelectedOrderDetailNotifier::~OrderManagementSelectedOrderDetailNotifier()
{
    // These listeners call recompute() on this object, so they are removed before the members it
    // reads are destroyed.
    m_rowWatch.reset();
    m_watches.clear();
}

void OrderManagementSelectedOrderDetailNotifier::follow(const std::optional<QString>& id)
{
    if (id == m_followedId)
        return;
    // The listener is dropped before the subscription to the holder it listens to.
    m_rowWatch.reset();
    m_rowSub.reset();
    m_followedId = id;
    // Past its first check recompute() has a list row that is not null, so null here matches
    // nothing and forces a new mapping for the new order.
    m_lastDetailRow = nullptr;
    m_lastListRow = nullptr;
    if (!id)
        return;
    // A holder made anew (after an invalidation) is followed too and shown at once.
    m_following = true;
    // If the callback runs inside watch(), m_rowSub is still empty and recompute() would read
    // through it. While m_following is set the callback therefore only attaches its listener, and
    // the recompute() that called follow() carries on by itself.
    m_rowSub = m_container.watch(orderDetailRowProvider(*id), [this](OrderDetailRowNotifier& row) {
        m_rowWatch = row.listen([this](const OrderDetailRowState&, const OrderDetailRowState&) { recompute(); });
        if (!m_following)
            recompute();
    });
    m_following = false;
}

// The cases run from least to most known: no order, row loading, row failed, waiting for a
// refetch, nothing changed, and last the mapping itself.
void OrderManagementSelectedOrderDetailNotifier::recompute()
{
    using DetailValue = OmAsyncValue<std::shared_ptr<const OrderManagementSelectedOrderDetail>>;
    const std::optional<QString> selected = m_container.read(selectedOrderManagementIdProvider.key()).state();
    // The list row is required: an order missing from the list shows no detail, even if its detail
    // row could be fetched.
    const OrderRow listRow =
        selected ? m_container.read(orderManagementRawOrdersProvider.key()).rowById(*selected) : nullptr;
    if (!selected || !listRow) {
        follow(std::nullopt);
        setState(SelectedOrderDetailState{DetailValue::data(nullptr), false});
        return;
    }
    follow(selected);
    // Valid only after follow(), which has set m_rowSub for this id.
    const OrderDetailRowState& rowState = m_rowSub->state();
    const bool seller = omUserIsSeller(m_container);
    if (rowState.row.isLoading()) {
        setState(SelectedOrderDetailState{DetailValue::loading(), false});
        return;
    }
    if (rowState.row.hasError()) {
        setState(SelectedOrderDetailState{DetailValue::failed(rowState.row.error), false});
        return;
    }
    const Json* detailRow = rowState.row.value.get();
    // The list row changed while the detail row is fetched again (an event
    // replaced the row and invalidated the detail): the shown detail stays
    // until the new detail row comes, and is mapped once from both.
    const bool shownForThisOrder = state().detail.hasData() && state().detail.value && m_lastShownId == selected;
    // m_lastShownId matters when the selection moves to an order whose row is already loaded: the
    // state still holds the previous order's detail, which must not pass for this one.
    // m_lastListRow stays as it was, so the inputs still differ once the refetch ends and the
    // mapping runs.
    if (shownForThisOrder && rowState.refetching && listRow.get() != m_lastListRow) {
        SelectedOrderDetailState next = state();
        next.refetching = true;
        setState(std::move(next));
        return;
    }
    // Rows are compared by address, not by content, so a replaced row is mapped again even if it
    // is equal. When a refetch merely starts, all inputs match, and only the refetching mark
    // changes while the same detail object stays.
    const bool sameInputs = state().detail.hasData() && state().detail.value && listRow.get() == m_lastListRow
        && detailRow == m_lastDetailRow && seller == m_lastSeller && m_mappingRevision == m_lastMappingRevision;
    if (sameInputs) {
        SelectedOrderDetailState next = state();
        next.refetching = rowState.refetching;
        setState(std::move(next));
        return;
    }
    try {
        const ProductMapping& mapping = m_container.read(productMappingProvider.key()).state();
        const OmProductLookup products = omProductLookup(mapping);
        auto detail = std::make_shared<const OrderManagementSelectedOrderDetail>(
            seller ? mapSellerOrderDetail(*listRow, detailRow, products)
                   : mapBuyerOrderDetail(*listRow, detailRow, products));
        // The inputs are recorded only after the mapping succeeded, so they describe the detail
        // that is really shown.
        m_lastListRow = listRow.get();
        m_lastShownId = selected;
        m_lastDetailRow = detailRow;
        m_lastSeller = seller;
        m_lastMappingRevision = m_mappingRevision;
        setState(SelectedOrderDetailState{DetailValue::data(std::move(detail)), rowState.refetching});
    } catch (const std::exception& e) {
        // A row the mapper cannot read ends as a failed state, instead of an exception escaping
        // into whichever listener called recompute().
        qCWarning(lcOmDetailRows).noquote() << "[OM_DETAIL] order " + *selected
                + " could not be read: " + QString::fromUtf8(e.what());
        m_lastListRow = nullptr;
        setState(SelectedOrderDetailState{DetailValue::failed(QString::fromUtf8(e.what())), false});
    }
}

const Provider<OrderManagementSelectedOrderDetailNotifier> orderManagementSelectedOrderDetailProvider(
    "orderManagementSelectedOrderDetailProvider",
    [](Ref& ref) { return std::make_shared<OrderManagementSelectedOrderDetailNotifier>(ref.container()); });

OmDocumentUrlNotifier::OmDocumentUrlNotifier(ProviderContainer& container, Fetch fetch)
    : m_container(container), m_fetch(fetch)
{
}

// The first caller runs the fetch, and callers arriving while it loads wait for its result. After
// a success m_started stays true, so later calls return the stored link without a request.
QCoro::Task<std::optional<QString>> OmDocumentUrlNotifier::url()
{
    if (!m_started) {
        m_started = true;
        const std::weak_ptr<bool> alive = m_alive;
        OrderManagementDocumentsService service(m_container.read(apiClientProvider.key()));
        try {
            std::optional<QString> link = co_await (service.*m_fetch)();
            // If the holder is gone by now, its state is left alone, but the caller still gets the
            // link.
            if (!alive.expired())
                setState(OmDocumentUrlState::data(link));
            co_return link;
        } catch (...) {
            if (!alive.expired()) {
                m_started = false; // a failed fetch may be tried again
                setState(OmDocumentUrlState::failed(omFailureMessage(std::current_exception())));
            }
            throw;
        }
    }
    // The state is tested again after each change, as a change need not end the loading. The
    // handle is declared after the completer and so destroyed before it, which keeps the listener
    // from touching a dead completer.
    while (state().isLoading()) {
        Completer<bool> changed;
        ListenerHandle h = listen([&changed](const OmDocumentUrlState&, const OmDocumentUrlState&) {
            if (!changed.isCompleted())
                changed.complete(true);
        });
        co_await changed;
    }
    // Waiting callers get the failure as a runtime_error with the stored message; the caller that
    // ran the fetch gets the original exception.
    if (state().hasError())
        throw std::runtime_error(state().error.toStdString());
    co_return state().value;
}

// Drops the link but not the failure, which still reaches whoever awaits this task.
QCoro::Task<void> OmDocumentUrlNotifier::run() { co_await url(); }

// Each document has its own holder and state; only the service method passed in differs.
const Provider<OmDocumentUrlNotifier> w9FormUrlProvider("w9FormUrlProvider", [](Ref& ref) {
    return std::make_shared<OmDocumentUrlNotifier>(ref.container(), &OrderManagementDocumentsService::fetchW9FormUrl);
});

const Provider<OmDocumentUrlNotifier> resaleCertUrlProvider("resaleCertUrlProvider", [](Ref& ref) {
    return std::make_shared<OmDocumentUrlNotifier>(ref.container(),
                                                   &OrderManagementDocumentsService::fetchResaleCertUrl);
});

} // namespace ferrolyn
