#include "features/seller_orders/seller_order_service.h"

#include "core/network/network_providers.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSellerOrderService, "ferrolyn.seller_orders.service")

namespace ferrolyn {

std::vector<SellerOrder> sellerOrdersFromReply(const Json& reply)
{
    if (reply.is_null())
        return {};
    if (!reply.is_array())
        throw SellerOrderFormatError("seller orders: the reply is not a list");
    std::vector<SellerOrder> orders;
    orders.reserve(reply.size());
    for (std::size_t i = 0; i < reply.size(); ++i) {
        try {
            orders.push_back(SellerOrder::fromJson(reply[i]));
        } catch (const SellerOrderFormatError& error) {
            qCWarning(lcSellerOrderService).noquote()
                << QStringLiteral("[SellerOrderService] row %1 skipped: %2").arg(i).arg(QString::fromUtf8(error.what()));
        }
    }
    return orders;
}

QCoro::Task<std::vector<SellerOrder>> SellerOrderService::fetchOrders()
{
    const ApiClient api = m_api;
    const HttpResponse reply = co_await api.transport.get(QStringLiteral("/orders/seller/available"));
    co_return sellerOrdersFromReply(reply.data);
}

QCoro::Task<Json> SellerOrderService::claimPo(QString buyerPoNumber)
{
    const ApiClient api = m_api;
    Json body = Json::object();
    body["buyer_po_number"] = toStd(buyerPoNumber);
    const HttpResponse reply = co_await api.transport.post(QStringLiteral("/orders/seller/claim"), body);
    if (reply.data.is_null())
        co_return Json::object();
    if (!reply.data.is_object())
        throw SellerOrderFormatError("seller claim: the reply is not an object");
    co_return reply.data;
}

QCoro::Task<void> SellerOrderService::hideOrder(QString id, bool hide)
{
    const ApiClient api = m_api;
    Json body = Json::object();
    body["id"] = toStd(id);
    body["hide"] = hide;
    co_await api.transport.post(QStringLiteral("/orders/seller/visibility"), body);
}

QCoro::Task<void> SellerOrderService::markOrderViewed(QString id)
{
    const ApiClient api = m_api;
    Json body = Json::object();
    body["id"] = toStd(id);
    co_await api.transport.post(QStringLiteral("/orders/seller/views"), body);
}

QCoro::Task<bool> SellerOrderService::saveViewedOrders(QStringList poNumbers)
{
    qCInfo(lcSellerOrderService).noquote()
        << QStringLiteral("[ViewedOrdersBadgeService] POST notifications/ui-event-data (viewedOrdersListForBadgeCount: %1 ids)")
               .arg(poNumbers.size());
    const ApiClient api = m_api;
    Json list = Json::array();
    for (const QString& po : poNumbers)
        list.push_back(toStd(po));
    Json body = Json::object();
    body["viewedOrdersListForBadgeCount"] = std::move(list);
    try {
        const HttpResponse reply = co_await api.transport.post(QStringLiteral("/notifications/ui-event-data"), body);
        qCInfo(lcSellerOrderService).noquote() << "[ViewedOrdersBadgeService] response: " + dumpJsonString(reply.data);
        co_return true;
    } catch (const std::exception& error) {
        qCWarning(lcSellerOrderService).noquote() << "[ViewedOrdersBadgeService] error: " + QString::fromUtf8(error.what());
        co_return false;
    }
}

const Provider<SellerOrderService> sellerOrderServiceProvider("sellerOrderService", [](Ref& ref) {
    return std::make_shared<SellerOrderService>(ref.watch(apiClientProvider));
});

} // namespace ferrolyn
