#pragma once

// The REST calls of seller claiming. Stateless; holders read it from
// `sellerOrderServiceProvider` (tests override it with a fake).

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/seller_orders/seller_order.h"

#include <QCoroTask>
#include <QByteArray>
#include <QStringList>

#include <vector>

namespace ferrolyn {

// Reads the available-orders reply: null is an empty list, anything but a
// list fails; a row that cannot be read is skipped and logged, so one bad
// row does not hide every other offer.
std::vector<SellerOrder> sellerOrdersFromReply(const Json& reply);
// The same from the reply's bytes: none for an empty body; a body that is not JSON raises.
std::vector<SellerOrder> sellerOrdersFromReplyBytes(const QByteArray& raw);

class SellerOrderService {
public:
    explicit SellerOrderService(ApiClient api) : m_api(std::move(api)) {}
    virtual ~SellerOrderService() = default;

    virtual QCoro::Task<std::vector<SellerOrder>> fetchOrders();
    // The claim reply object ({} for a null reply); HTTP failures raise ApiException.
    virtual QCoro::Task<Json> claimPo(QString buyerPoNumber);
    virtual QCoro::Task<void> hideOrder(QString id, bool hide);
    virtual QCoro::Task<void> markOrderViewed(QString id);
    // The whole viewed list; true when the backend took it. Never raises.
    virtual QCoro::Task<bool> saveViewedOrders(QStringList poNumbers);

private:
    ApiClient m_api;
};

extern const Provider<SellerOrderService> sellerOrderServiceProvider;

} // namespace ferrolyn
