#pragma once

// The thumbs-up or thumbs-down feedback on a placed order.

#include "core/network/api_client.h"

#include <QCoroTask>
#include <QString>

namespace ferrolyn {

class OrderManagementRatingsService {
public:
    explicit OrderManagementRatingsService(ApiClient client);
    // POST "orders/ratings" {"po_number", "rating": "5" or "0"}.
    QCoro::Task<void> submitRating(QString poNumber, bool thumbsUp);

private:
    ApiClient m_client;
};

} // namespace ferrolyn
