#pragma once

// GET "buyer/orders/<id>" and "seller/orders/<id>": an order's detail row with
// its cart items and order-level dispute.

#include "core/network/api_client.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ferrolyn {

class OrderManagementDetailService {
public:
    explicit OrderManagementDetailService(ApiClient client);
    // The reply object, or none when the reply is not an object (order not
    // found). The id goes into the path as one encoded segment. Failures pass through.
    QCoro::Task<std::optional<Json>> fetchBuyerOrderDetail(QString orderId);
    QCoro::Task<std::optional<Json>> fetchSellerOrderDetail(QString orderId);

private:
    QCoro::Task<std::optional<Json>> fetch(QString prefix, QString orderId);
    ApiClient m_client;
};

// "prefix/" + the text as one percent-encoded path segment.
QString omPathWithSegment(const QString& prefix, const QString& segment);

} // namespace ferrolyn
