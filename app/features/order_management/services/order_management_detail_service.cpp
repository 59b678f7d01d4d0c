/*
 * Fetches one order's detail row for a buyer or a seller. Both public calls pick a path prefix and
 * share fetch, which encodes the id, awaits the GET and turns a reply that is not an object into
 * an empty result.
 */
#include "features/order_management/services/order_management_detail_service.h"

#include "core/router/app_routes.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcOmDetail, "ferrolyn.order_management.detail")

namespace ferrolyn {

// Encoding keeps a slash inside the segment from adding a path level: "A/7" under "buyer/orders"
// gives "buyer/orders/A%2F7".
QString omPathWithSegment(const QString& prefix, const QString& segment)
{
    return prefix + QLatin1Char('/') + encodePathSegment(segment);
}

OrderManagementDetailService::OrderManagementDetailService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<std::optional<Json>> OrderManagementDetailService::fetchBuyerOrderDetail(QString orderId)
{
    co_return co_await fetch(QStringLiteral("buyer/orders"), std::move(orderId));
}

QCoro::Task<std::optional<Json>> OrderManagementDetailService::fetchSellerOrderDetail(QString orderId)
{
    co_return co_await fetch(QStringLiteral("seller/orders"), std::move(orderId));
}

QCoro::Task<std::optional<Json>> OrderManagementDetailService::fetch(QString prefix, QString orderId)
{
    const QString path = omPathWithSegment(prefix, orderId);
    qCInfo(lcOmDetail).noquote() << "[OrderManagementDetailService] GET " + prefix + "/" + orderId;
    const HttpResponse reply = co_await m_client.transport.get(path);
    // An array or a null body also ends here, so a caller that gets a value can look up keys
    // without checking its type.
    if (!reply.data.is_object()) {
        qCInfo(lcOmDetail).noquote() << "[OrderManagementDetailService] response: null (order not found: " + orderId
                + ")";
        co_return std::nullopt;
    }
    // The detail carries addresses and prices: the log keeps to its size.
    qCInfo(lcOmDetail).noquote() << QStringLiteral("[OrderManagementDetailService] response: order %1, %2 keys")
                                        .arg(orderId)
                                        .arg(reply.data.size());
    co_return reply.data;
}

} // namespace ferrolyn
