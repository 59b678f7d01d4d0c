#pragma once

// The selected order's detail, kept current from the selection, the order's
// list row, the role, the product mapping and the order's detail row; one
// cached detail row per order id; the standing document links.

#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/order_management/models/om_async_value.h"
#include "features/order_management/models/order_management_selected_order_detail.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace ferrolyn {

class OrderManagementDocumentsService;

// The detail row of one order: loading (first fetch), data (the row, or null
// when the order was not found) or error. A re-fetch keeps the last row and
// raises `refetching` until it ends.
struct OrderDetailRowState {
    OmAsyncValue<std::shared_ptr<const Json>> row;
    bool refetching = false;
    bool operator==(const OrderDetailRowState&) const = default;
};

class OrderDetailRowNotifier : public Notifier<OrderDetailRowState> {
public:
    OrderDetailRowNotifier(ProviderContainer& container, QString orderId);
    ~OrderDetailRowNotifier() override;
    const QString& orderId() const { return m_orderId; }
    // Fetches again; a running fetch is superseded.
    void refetch();

private:
    QCoro::Task<void> fetch(quint64 generation);
    ProviderContainer& m_container;
    QString m_orderId;
    quint64 m_generation = 0;
    bool m_wasSeller = false;
    std::optional<qint64> m_userId;
    ListenerHandle m_loginWatch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Never disposed for lack of watchers: one cached entry per order id.
extern const ProviderFamily<OrderDetailRowNotifier, QString> orderDetailRowProvider;
// Re-fetches the detail row of `orderId` when it has been fetched before.
void invalidateOrderDetailRow(ProviderContainer& container, const QString& orderId);
// Drops the cached detail row of `orderId` and fetches it anew (loading first).
void reloadOrderDetailRow(ProviderContainer& container, const QString& orderId);

// The selected order's detail: data with none (no selection, or the selected
// order not among the rows), loading, data or error. While the order's detail
// row is fetched again the shown detail stays and `refetching` is raised.
struct SelectedOrderDetailState {
    OmAsyncValue<std::shared_ptr<const OrderManagementSelectedOrderDetail>> detail;
    bool refetching = false;
    bool operator==(const SelectedOrderDetailState&) const = default;
};

class OrderManagementSelectedOrderDetailNotifier : public Notifier<SelectedOrderDetailState> {
public:
    explicit OrderManagementSelectedOrderDetailNotifier(ProviderContainer& container);
    ~OrderManagementSelectedOrderDetailNotifier() override;
    void recompute();

private:
    void follow(const std::optional<QString>& id);
    ProviderContainer& m_container;
    std::optional<QString> m_followedId;
    bool m_following = false;
    ProviderSubscription<OrderDetailRowNotifier> m_rowSub;
    ListenerHandle m_rowWatch;
    std::vector<ListenerHandle> m_watches;
    // Inputs of the last mapping: recompute only when one of them changed.
    const void* m_lastListRow = nullptr;
    std::optional<QString> m_lastShownId;
    const void* m_lastDetailRow = nullptr;
    bool m_lastSeller = false;
    quint64 m_lastMappingRevision = 0;
    quint64 m_mappingRevision = 0;
};

extern const Provider<OrderManagementSelectedOrderDetailNotifier> orderManagementSelectedOrderDetailProvider;

// A document link fetched once per container.
using OmDocumentUrlState = OmAsyncValue<std::optional<QString>>;
class OmDocumentUrlNotifier : public Notifier<OmDocumentUrlState> {
public:
    using Fetch = QCoro::Task<std::optional<QString>> (OrderManagementDocumentsService::*)();
    OmDocumentUrlNotifier(ProviderContainer& container, Fetch fetch);
    // The link, awaiting the fetch when it still runs; failures pass through.
    QCoro::Task<std::optional<QString>> url();

private:
    QCoro::Task<void> run();
    ProviderContainer& m_container;
    Fetch m_fetch;
    bool m_started = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<OmDocumentUrlNotifier> w9FormUrlProvider;
extern const Provider<OmDocumentUrlNotifier> resaleCertUrlProvider;

} // namespace ferrolyn
