#pragma once

// The backend calls of edit mode: hold an unclaimed order back from sellers,
// save an unclaimed order, cancel an order or some of its lines. Failures
// reach the caller unchanged. Methods are virtual so tests can stand in.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <optional>

namespace ferrolyn {

inline const QString kBuyerOrderCancel = QStringLiteral("BUYER_ORDER_CANCEL");
inline const QString kSellerOrderCancel = QStringLiteral("SELLER_ORDER_CANCEL");

inline constexpr int kEditHoldRenewalMs = 60000;

class OrderManagementEditService {
public:
    // `scheduler` paces the asks after a reply lost on the way.
    explicit OrderManagementEditService(ApiClient client = ApiClient(), Scheduler& scheduler = Scheduler::system())
        : m_client(std::move(client)), m_scheduler(&scheduler)
    {
    }
    virtual ~OrderManagementEditService() = default;

    // POST "orders/buyer/<po>/edit-mode"; sent again every `kEditHoldRenewalMs`
    // while editing, so the backend keeps the order from sellers only as long
    // as the app is there.
    virtual QCoro::Task<void> submitEditMode(QString poNumber);
    // PUT "buyer/<po>": po_number, internal_po_number, delivery_date, shipping_details, cart_items.
    // Sent under `idempotencyKey` (none when empty); a lost reply is asked about again under it.
    virtual QCoro::Task<void> submitEditUnclaimedOrder(Json cartItems, QString deliveryDate, QString internalPoNumber,
                                                       QString poNumber, Json shippingDetails, QString idempotencyKey);
    // POST "orders/<id>/cancel": po_number, type, and purchase_order_line_id (line number
    // as text to cart item id) only for a cancellation of lines.
    virtual QCoro::Task<void> submitCancelOrder(QString orderId, QString poNumber, QString type,
                                                std::optional<QMap<QString, QString>> purchaseOrderLineId);

    static Json unclaimedOrderBody(const Json& cartItems, const QString& deliveryDate, const QString& internalPoNumber,
                                   const QString& poNumber, const Json& shippingDetails);
    static Json cancelOrderBody(const QString& poNumber, const QString& type,
                                const std::optional<QMap<QString, QString>>& purchaseOrderLineId);

private:
    ApiClient m_client;
    Scheduler* m_scheduler;
    Lifetime m_lifetime; // guards taken by resends: the scheduler is used while this service exists
};

extern const Provider<OrderManagementEditService> orderManagementEditServiceProvider;

} // namespace ferrolyn
