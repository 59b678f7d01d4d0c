/*
 * Builds and sends the buyer's requests for entering edit mode, saving an unclaimed order and
 * cancelling an order or some of its lines. Two static-style builders shape the JSON bodies, and
 * the submit methods log, send and log again. Saving can be repeated under one idempotency key,
 * while the other two requests are a single post call. Failures leave through the awaited task.
 */
#include "features/order_management/edit/order_edit_service.h"

#include "core/network/idempotent_send.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/router/app_routes.h"

#include <QLoggingCategory>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcOrderEditService, "ferrolyn.order_management.edit_service")

namespace order_edit_service_detail {

// Ids and counts only: bodies carry addresses and prices.
void logEditCall(const QString& what, const QString& id, const char* stage)
{
    // Prints, for example, "[OrderManagementEditService] POST edit-mode 4500 request"; noquote
    // keeps Qt from putting the strings in quotation marks.
    qCInfo(lcOrderEditService).noquote() << "[OrderManagementEditService]" << what << id << stage;
}

} // namespace order_edit_service_detail

using order_edit_service_detail::logEditCall;

Json OrderManagementEditService::unclaimedOrderBody(const Json& cartItems, const QString& deliveryDate,
                                                    const QString& internalPoNumber, const QString& poNumber,
                                                    const Json& shippingDetails)
{
    Json body = Json::object();
    body["po_number"] = poNumber;
    body["internal_po_number"] = internalPoNumber;
    body["delivery_date"] = deliveryDate;
    body["shipping_details"] = shippingDetails;
    // Anything but an array becomes [], so the field has one shape and submitEditUnclaimedOrder
    // can take its size as the item count.
    body["cart_items"] = cartItems.is_array() ? cartItems : Json::array();
    return body;
}

Json OrderManagementEditService::cancelOrderBody(const QString& poNumber, const QString& type,
                                                 const std::optional<QMap<QString, QString>>& lineIds)
{
    Json body = Json::object();
    body["po_number"] = poNumber;
    body["type"] = type;
    // No map leaves the field out altogether, while an empty map is sent as {}. With "4" mapped to
    // "a1" the body gets "purchase_order_line_id": {"4": "a1"}.
    if (lineIds) {
        Json map = Json::object();
        for (auto it = lineIds->cbegin(); it != lineIds->cend(); ++it)
            map[toStd(it.key())] = it.value();
        body["purchase_order_line_id"] = std::move(map);
    }
    return body;
}

QCoro::Task<void> OrderManagementEditService::submitEditMode(QString poNumber)
{
    const QString path = QStringLiteral("orders/buyer/") + encodePathSegment(poNumber) + QStringLiteral("/edit-mode");
    logEditCall(QStringLiteral("POST edit-mode"), poNumber, "request");
    co_await m_client.transport.post(path);
    // Reached only if the post did not throw, so a "request" entry without its "response" marks a
    // call that failed or is still running.
    logEditCall(QStringLiteral("POST edit-mode"), poNumber, "response");
}

QCoro::Task<void> OrderManagementEditService::submitEditUnclaimedOrder(Json cartItems, QString deliveryDate,
                                                                       QString internalPoNumber, QString poNumber,
                                                                       Json shippingDetails, QString idempotencyKey)
{
    Json body = unclaimedOrderBody(cartItems, deliveryDate, internalPoNumber, poNumber, shippingDetails);
    // Counted before the body is moved into the lambda below; afterwards it can no longer be
    // relied on.
    const QString items = QString::number(body["cart_items"].size());
    logEditCall(QStringLiteral("PUT buyer"), poNumber + QStringLiteral(" items ") + items, "request");
    // Copied so that the lambda does not depend on this object. The scheduler is only referenced,
    // which is why a guard from m_lifetime goes along with it to sendSettled.
    const ApiClient client = m_client;
    Scheduler& scheduler = *m_scheduler;
    const AliveGuard schedulerOwner = m_lifetime.guard();
    const QString path = QStringLiteral("buyer/") + encodePathSegment(poNumber);
    const RequestOptions options = withIdempotencyKey(RequestOptions{}, idempotencyKey);
    // Repeatable: the body stays in the capture, and each call puts the same path, body and key.
    // The captures live in this object and not in the coroutine it starts, so it has to remain a
    // named local until the sending is over.
    auto send = [client, path, body = HttpBody(std::move(body)), options]() -> QCoro::Task<HttpResponse> {
        co_return co_await client.transport.put(path, body, options);
    };
    // Without a key a second send could make the change twice: it is sent once.
    // (GCC 12 mishandles temporaries built inside a co_await: the asks are named first.)
    const OutcomeAsks asks;
    const HttpResponse reply = idempotencyKey.isEmpty() ? co_await send()
                                                        : co_await sendSettled(send, scheduler, schedulerOwner, asks, {});
    // Checked before the log line, so a reply rejected by an exception here leaves no "response"
    // entry.
    requireChangeTaken(reply);
    logEditCall(QStringLiteral("PUT buyer"), poNumber, "response");
}

QCoro::Task<void> OrderManagementEditService::submitCancelOrder(QString orderId, QString poNumber, QString type,
                                                                std::optional<QMap<QString, QString>> lineIds)
{
    Json body = cancelOrderBody(poNumber, type, lineIds);
    const QString what = lineIds ? QStringLiteral(" lines ") + QString::number(lineIds->size()) : QString();
    logEditCall(QStringLiteral("POST cancel"), orderId + what, "request");
    co_await m_client.transport.post(QStringLiteral("orders/") + encodePathSegment(orderId) + QStringLiteral("/cancel"),
                                     HttpBody(std::move(body)));
    logEditCall(QStringLiteral("POST cancel"), orderId, "response");
}

const Provider<OrderManagementEditService> orderManagementEditServiceProvider(
    "orderManagementEditService",
    [](Ref& ref) {
        // Of the two dependencies, the scheduler serves only the repeatable save; the other
        // requests use just the client.
        return std::make_shared<OrderManagementEditService>(ref.read(apiClientProvider), ref.read(schedulerProvider));
    });

} // namespace ferrolyn
