/*
 * Posts a thumbs-up or thumbs-down for one order as a fixed rating and logs the status of the
 * reply.
 */
#include "features/order_management/services/order_management_ratings_service.h"

#include "core/utils/json.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOmRatings, "ferrolyn.order_management.ratings")

namespace ferrolyn {

OrderManagementRatingsService::OrderManagementRatingsService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<void> OrderManagementRatingsService::submitRating(QString poNumber, bool thumbsUp)
{
    Json body = Json::object();
    body["po_number"] = poNumber;
    // The rating is sent as text, "5" or "0", not as a number, and no value between them is
    // possible.
    body["rating"] = thumbsUp ? "5" : "0";
    qCInfo(lcOmRatings).noquote() << "[OrderManagementRatingsService] POST orders/ratings request: rating "
            + QString(thumbsUp ? QStringLiteral("5") : QStringLiteral("0"));
    // The status is only logged, so the caller learns of a failure only if the transport throws.
    const HttpResponse reply =
        co_await m_client.transport.post(QStringLiteral("orders/ratings"), HttpBody(body));
    qCInfo(lcOmRatings).noquote() << QStringLiteral("[OrderManagementRatingsService] POST orders/ratings response: %1")
                                           .arg(reply.statusCode);
}

} // namespace ferrolyn
