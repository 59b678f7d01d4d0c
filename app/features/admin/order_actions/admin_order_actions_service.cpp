/*
 * Sends the admin console's order-action requests and turns the replies into rows or an
 * OrderActionOutcome. List reads await the transport and let failures propagate. The single
 * actions build a JSON POST and hand it to orderMutation, which yields Done or Refused and
 * rethrows whatever it cannot classify; runOrderAction wraps such an action and turns the leftover
 * exception into Unknown. The batch close stands apart: it returns its own result type, and a
 * refusal of it reaches the caller as an exception. Shipment addresses and resale certificates
 * travel through the client of the AdminService passed in, the other calls through the service's
 * own client.
 */
#include "features/admin/order_actions/admin_order_actions_service.h"

#include "features/admin/frame/admin_server_page.h"

#include "core/network/http_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/admin/frame/admin_service.h"

#include <QUrl>
#include <QUuid>

#include <stdexcept>

namespace ferrolyn {

namespace admin_order_actions_service_detail {

// A mutation's reply through `read`, a server refusal as refused (with
// `genericFrom500`, 500 and more as the generic text); others propagate.
QCoro::Task<OrderActionOutcome> orderMutation(HttpClient http, HttpRequest request,
                                              std::function<QString(const Json&)> read, bool genericFrom500 = false)
{
    // Kept outside the handler so the exception can be inspected below and, if it is no refusal,
    // rethrown unchanged.
    std::exception_ptr failure;
    try {
        const HttpResponse reply = co_await http.send(std::move(request));
        // `read` runs inside the try on purpose: a reader that throws is handled like a failed
        // send. The server has already answered by then, so such a failure leaves the result open
        // instead of reporting Done.
        co_return OrderActionOutcome{OrderActionOutcomeKind::Done, read(reply.data)};
    } catch (...) {
        failure = std::current_exception();
    }
    // With `genericFrom500`, a 503 shows kAdminGenericFailure while a 409 still shows the server's
    // own message; without it both show the server's message.
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        co_return OrderActionOutcome{OrderActionOutcomeKind::Refused,
                                     genericFrom500 && refusal->statusCode() >= 500 ? kAdminGenericFailure
                                                                                    : refusal->message()};
    // Not an answer from the server, for instance a lost connection, so the order may or may not
    // have changed. It must not become Refused; runOrderAction reports it as Unknown.
    std::rethrow_exception(failure);
}

// Only builds the request, with default options; nothing is sent until orderMutation awaits it.
HttpRequest jsonPost(const ApiClient& client, const QString& path, Json body)
{
    return client.transport.makeRequest(HttpMethod::Post, path, HttpBody(std::move(body)), RequestOptions{});
}

// Null becomes an empty object, so a later find() simply misses and the caller's default applies.
// A list, text or number throws instead of passing for "no value".
Json objectOrEmpty(const Json& v)
{
    if (v.is_null())
        return Json::object();
    if (!v.is_object())
        throw std::runtime_error("order actions: the reply is not an object");
    return v;
}

// Makes a new client on each call. The options hold addresses of the watched network state and
// scheduler, not copies, so both have to outlive the client.
std::shared_ptr<ApiClient> ownClient(Ref& ref)
{
    ApiClientOptions options;
    options.state = &ref.watch(appNetworkStateProvider);
    options.scheduler = &ref.watch(schedulerProvider);
    return std::make_shared<ApiClient>(std::move(options));
}

} // namespace admin_order_actions_service_detail

namespace aoa_service = admin_order_actions_service_detail;

// The text tells the admin that the list was loaded again, which does not happen here: the caller
// has to reload before showing it.
OrderActionOutcome unknownOrderActionOutcome(const std::exception_ptr& failure)
{
    return {OrderActionOutcomeKind::Unknown,
            QStringLiteral("The result is unknown: ") + adminFailureMessage(failure) +
                QStringLiteral("\nThe list has been loaded again. Check the order there before trying again.")};
}

// Takes a callable rather than a started task. Methods such as AchCloseOrderService::closeOrder
// are plain functions that build their body before any coroutine starts, so an exception from that
// step is thrown by the call itself; calling `action` inside the try catches it too.
QCoro::Task<OrderActionOutcome> runOrderAction(std::function<QCoro::Task<OrderActionOutcome>()> action)
{
    std::exception_ptr failure;
    try {
        OrderActionOutcome outcome = co_await action();
        co_return outcome;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return unknownOrderActionOutcome(failure);
}

// Accepts a bare text or an object with a "message" text. "Closed" gives "Closed"; {"message":
// ""}, null, a number or a list give the fallback. An unexpected kind does not throw, so an action
// the server accepted is not turned into Unknown just because its reply has an odd shape.
QString orderActionReplyText(const Json& reply, const QString& fallback)
{
    if (reply.is_string()) {
        const QString text = fromStd(reply.get<std::string>());
        return text.isEmpty() ? fallback : text;
    }
    if (reply.is_object()) {
        const auto it = reply.find("message");
        if (it != reply.end() && it->is_string() && !it->get<std::string>().empty())
            return fromStd(it->get<std::string>());
    }
    return fallback;
}

// A fresh random id per call. Starting the same action again therefore sends a different id;
// repeating a request under the same id would mean reusing the body already built.
QString newOrderActionRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// ---- Cash in advance -----------------------------------------------------

QCoro::Task<std::vector<AchCloseOrderRow>> AchCloseOrderService::listOrders() const
{
    const QString path = QStringLiteral("/admin/close-orders/ach");
    const HttpResponse reply = co_await m_client.transport.get(path);
    co_return adminRowsOf<AchCloseOrderRow>(reply.data, &AchCloseOrderRow::fromJson);
}

// Amounts are normalised here, so callers may pass the text as typed. The expected due amount goes
// out exactly as given, because the backend compares it with its current value.
Json AchCloseOrderService::closeBody(const std::vector<AchCloseOrderLineInput>& lines, const QString& buyerPoNumber,
                                     const QString& requestId)
{
    Json list = Json::array();
    for (const auto& l : lines) {
        // "125.5" becomes 12550 cents and is sent as "125.50". Text that does not parse, such as
        // "1,000", is sent trimmed rather than dropped or turned into zero, which leaves the
        // decision to the backend.
        const auto cents = adminAmountCents(l.buyerPaidAmt);
        list.push_back(Json{{"id", l.id},
                            {"po_line", l.poLine},
                            {"buyer_paid_amt", cents ? adminCentsText(*cents) : l.buyerPaidAmt.trimmed()},
                            {"expected_due_amount", l.expectedDueAmount}});
    }
    return Json{{"po_number", buyerPoNumber}, {"type", "BUYER"}, {"purchase_order_line", list}, {"request_id", requestId}};
}

// Not a coroutine itself: the body is complete when this returns. orderMutation takes client,
// request and reader by value, so `lines` and `buyerPoNumber` need not survive until the reply.
QCoro::Task<OrderActionOutcome> AchCloseOrderService::closeOrder(std::vector<AchCloseOrderLineInput> lines,
                                                                 QString buyerPoNumber) const
{
    return aoa_service::orderMutation(
        m_client.transport,
        aoa_service::jsonPost(m_client, QStringLiteral("/admin/close-orders/action"),
                    closeBody(lines, buyerPoNumber, newOrderActionRequestId())),
        [](const Json& reply) { return orderActionReplyText(reply, QStringLiteral("Order closed successfully.")); });
}

// ---- Terms (BNPL) --------------------------------------------------------

QCoro::Task<std::vector<BnplCloseOrderRow>> BnplCloseOrderService::listOrders() const
{
    const QString path = QStringLiteral("/admin/close-orders/bnpl");
    const HttpResponse reply = co_await m_client.transport.get(path);
    co_return adminRowsOf<BnplCloseOrderRow>(reply.data, &BnplCloseOrderRow::fromJson);
}

// Same endpoint and type as the cash-in-advance close, but the lines carry only id and number: no
// amount is entered for terms orders.
QCoro::Task<OrderActionOutcome> BnplCloseOrderService::closeOrder(std::vector<BnplCloseOrderLine> lines,
                                                                  QString poNumber) const
{
    // Starts as an array so that an empty selection is sent as [] and not as null.
    Json list = Json::array();
    for (const auto& l : lines)
        list.push_back(Json{{"id", l.id}, {"po_line", l.poLine}});
    Json body{{"po_number", poNumber},
              {"type", "BUYER"},
              {"purchase_order_line", list},
              {"request_id", newOrderActionRequestId()}};
    return aoa_service::orderMutation(
        m_client.transport, aoa_service::jsonPost(m_client, QStringLiteral("/admin/close-orders/action"), std::move(body)),
        [](const Json& reply) { return orderActionReplyText(reply, QStringLiteral("Order closed successfully.")); });
}

// A batch can succeed in part, so the reply is read into closed and failed orders instead of one
// outcome. Since orderMutation is not involved, callers have to handle refusals and network
// failures as exceptions.
QCoro::Task<BnplBatchCloseResult> BnplCloseOrderService::closeBatch(QStringList poNumbers) const
{
    Json list = Json::array();
    for (const QString& po : poNumbers)
        list.push_back(po);
    const QString path = QStringLiteral("/admin/close-orders/batch");
    HttpBody body(Json{{"po_numbers", list}, {"request_id", newOrderActionRequestId()}});
    const HttpResponse reply = co_await m_client.transport.post(path, std::move(body));
    co_return BnplBatchCloseResult::fromJson(reply.data);
}

// ---- Cancellation --------------------------------------------------------

QCoro::Task<AdminGridPage<CancelOrderRow>> CancelOrderService::getOrders(AdminGridQuery query) const
{
    const QString path = QStringLiteral("/admin/cancel-orders");
    const HttpResponse reply = co_await m_client.transport.get(path, adminServerPageRequest(query));
    // The query is used again after the await, which is why it is taken by value.
    co_return adminServerPage<CancelOrderRow>(reply.data, query, &CancelOrderRow::fromWire);
}

// Encoding keeps the id within one path segment: "A/1" becomes "A%2F1" instead of adding a level
// to the path. The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
QString CancelOrderService::cancelPath(const QString& orderId)
{
    return QStringLiteral("/admin/cancel-orders/") + QString::fromLatin1(QUrl::toPercentEncoding(orderId)) +
           QStringLiteral("/cancel");
}

Json CancelOrderService::cancelBody(CancelOrderAction action, const std::vector<CancelOrderLine>& lines,
                                    const QString& requestId)
{
    // Line number -> line id; a later line with the same number replaces an earlier one.
    Json ids = Json::object();
    for (const auto& l : lines)
        ids[toStd(QString::number(l.poLine))] = toStd(l.purchaseOrderLineId);
    return Json{{"type", cancelOrderActionApiType(action)}, {"purchase_order_line_id", ids}, {"request_id", requestId}};
}

// Chooses the text from the reply's flags, not from the lines that were sent. {"po_level": true,
// "buyer_po_number": "77"} gives "Order 77 has been cancelled."; a reply that is no object falls
// through to the text about selected lines, with the caller's PO number.
QString CancelOrderService::cancelMessage(const Json& reply, const QString& poNumber)
{
    const Json data = reply.is_object() ? reply : Json::object();
    QString po = poNumber;
    if (const auto it = data.find("buyer_po_number"); it != data.end() && it->is_string())
        po = fromStd(it->get<std::string>());
    // A flag counts only as a real JSON true; a missing one, or the text "true", counts as false.
    const auto isTrue = [&data](const char* key) {
        const auto it = data.find(key);
        return it != data.end() && it->is_boolean() && it->get<bool>();
    };
    // Tested before "po_level": when both flags are set, the return to the seller pool is what
    // gets reported.
    if (isTrue("unclaimed"))
        return QStringLiteral("Order ") + po + QStringLiteral(" has been returned to the seller pool.");
    if (isTrue("po_level"))
        return QStringLiteral("Order ") + po + QStringLiteral(" has been cancelled.");
    return QStringLiteral("The selected line(s) of order ") + po + QStringLiteral(" have been cancelled.");
}

QCoro::Task<OrderActionOutcome> CancelOrderService::cancelOrder(CancelOrderAction action,
                                                                std::vector<CancelOrderLine> lines, QString orderId,
                                                                QString poNumber) const
{
    // Captures the number by copy, because the reader runs after cancelOrder has returned and its
    // parameters are gone.
    std::function<QString(const Json&)> read = [poNumber](const Json& reply) { return cancelMessage(reply, poNumber); };
    return aoa_service::orderMutation(
        m_client.transport, aoa_service::jsonPost(m_client, cancelPath(orderId), cancelBody(action, lines, newOrderActionRequestId())),
        std::move(read));
}

// The seller's side of the close endpoint: type "SELLER" sets it apart from the buyer closes, and
// the line id comes from purchaseOrderLineId.
QCoro::Task<OrderActionOutcome> CancelOrderService::closeOrder(std::vector<CancelOrderLine> lines, QString poNumber) const
{
    Json list = Json::array();
    for (const auto& l : lines)
        list.push_back(Json{{"id", l.purchaseOrderLineId}, {"po_line", l.poLine}});
    Json body{{"po_number", poNumber},
              {"type", "SELLER"},
              {"purchase_order_line", list},
              {"request_id", newOrderActionRequestId()}};
    return aoa_service::orderMutation(
        m_client.transport, aoa_service::jsonPost(m_client, QStringLiteral("/admin/close-orders/action"), std::move(body)),
        [](const Json& reply) { return orderActionReplyText(reply, QStringLiteral("Order closed successfully.")); });
}

// ---- Sales tax -----------------------------------------------------------

QCoro::Task<std::vector<OpenSalesTaxPo>> SalesTaxService::getAllOpenPo() const
{
    const QString path = QStringLiteral("/admin/orders/open-pos");
    const HttpResponse reply = co_await m_client.transport.get(path);
    co_return adminRowsOf<OpenSalesTaxPo>(reply.data, &OpenSalesTaxPo::fromJson);
}

// The PO number is encoded like the order id in cancelPath, so a slash in it cannot change the
// route.
QString SalesTaxService::removePath(const QString& po)
{
    return QStringLiteral("/admin/orders/") + QString::fromLatin1(QUrl::toPercentEncoding(po)) +
           QStringLiteral("/remove-sales-tax");
}

QCoro::Task<OrderActionOutcome> SalesTaxService::removeSalesTax(QString po) const
{
    return aoa_service::orderMutation(
        m_client.transport,
        m_client.transport.makeRequest(HttpMethod::Post, removePath(po), HttpBody(Json{{"request_id", newOrderActionRequestId()}}),
                                       RequestOptions{}),
        [](const Json& reply) { return orderActionReplyText(reply, QStringLiteral("Sales Tax removed successfully")); });
}

// A null reply, a missing member and a null member all read as "not exempt".
QCoro::Task<bool> SalesTaxService::getExemptAllUsers() const
{
    const QString path = QStringLiteral("/admin/sales-tax/exempt-all-users");
    const HttpResponse reply = co_await m_client.transport.get(path);
    const Json data = aoa_service::objectOrEmpty(reply.data);
    const auto it = data.find("sales_tax_exempt_all_users");
    if (it == data.end() || it->is_null())
        co_return false;
    // Throws rather than falling back to false, so a malformed setting is not displayed as
    // switched off.
    if (!it->is_boolean())
        throw std::runtime_error("sales tax: \"sales_tax_exempt_all_users\" is not true or false");
    co_return it->get<bool>();
}

// Sends the wanted value, not a toggle, so repeating the call asks for the same state; unlike the
// other mutations it carries no request id. Done comes with an empty message, leaving the wording
// to the caller.
QCoro::Task<OrderActionOutcome> SalesTaxService::setExemptAllUsers(bool exempt) const
{
    return aoa_service::orderMutation(
        m_client.transport,
        aoa_service::jsonPost(m_client, QStringLiteral("/admin/sales-tax/exempt-all-users"),
                    Json{{"sales_tax_exempt_all_users", exempt}}),
        [](const Json&) { return QString(); });
}

QCoro::Task<std::vector<SalesTaxNexusRow>> SalesTaxService::getNexusStatus() const
{
    const QString path = QStringLiteral("/admin/sales-tax/nexus-status");
    const HttpResponse reply = co_await m_client.transport.get(path);
    co_return adminRowsOf<SalesTaxNexusRow>(reply.data, &SalesTaxNexusRow::fromJson);
}

// ---- Through the console's service ---------------------------------------

QCoro::Task<std::vector<AdminShipmentAddress>> getAdminShipmentAddresses(const AdminService& service)
{
    const QString path = QStringLiteral("/admin/shipment-addresses");
    // `service` is held by reference across this await, so it has to outlive the task.
    const std::vector<Json> rows = co_await service.getAllPages(path);
    std::vector<AdminShipmentAddress> out;
    out.reserve(rows.size());
    // Same rule as adminRowsOf, repeated because the pages arrive as a vector and not as one JSON
    // list: non-objects are skipped, while an object with a member of the wrong kind fails the
    // whole load.
    for (const Json& row : rows)
        if (row.is_object())
            out.push_back(AdminShipmentAddress::fromJson(row));
    co_return out;
}

// One decision for all the ids: `approve` applies to the whole list. The final `true` hides server
// texts of status 500 and above behind the generic failure.
QCoro::Task<OrderActionOutcome> adminShipmentAddressAction(const AdminService& service, QStringList ids, bool approve)
{
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id);
    return aoa_service::orderMutation(
        service.client().transport,
        aoa_service::jsonPost(service.client(), QStringLiteral("/admin/shipment-addresses/action"),
                    Json{{"delivery_address_ids", list}, {"is_approved", approve}, {"request_id", newOrderActionRequestId()}}),
        [](const Json& reply) {
            // Only a bare text is shown. A "message" member is not looked up, so an object reply
            // gives the fixed text.
            return reply.is_string() ? fromStd(reply.get<std::string>()) : QStringLiteral("Successfully Updated.");
        },
        true);
}

QCoro::Task<std::vector<AdminResaleCertReview>> getAdminResaleCertQueue(const AdminService& service)
{
    const QString path = QStringLiteral("/admin/resale-certificates");
    const std::vector<Json> rows = co_await service.getAllPages(path);
    std::vector<AdminResaleCertReview> out;
    out.reserve(rows.size());
    for (const Json& row : rows)
        if (row.is_object())
            out.push_back(AdminResaleCertReview::fromJson(row));
    co_return out;
}

// A coroutine of its own, unlike the other single actions, because it still has to adjust the
// outcome after orderMutation finishes.
QCoro::Task<OrderActionOutcome> decideAdminResaleCert(const AdminService& service, bool approve, QString id)
{
    const QString path = QStringLiteral("/admin/resale-certificates/action");
    HttpRequest request = aoa_service::jsonPost(service.client(), path,
                                                Json{{"id", id}, {"approve", approve}, {"request_id", newOrderActionRequestId()}});
    std::function<QString(const Json&)> read = [](const Json& reply) {
        if (reply.is_null())
            return QStringLiteral("Success");
        // A reply that is not text is shown through dumpJsonString as a whole, without picking out
        // a "message".
        const QString text = reply.is_string() ? fromStd(reply.get<std::string>()) : dumpJsonString(reply);
        return text.isEmpty() ? QStringLiteral("Success") : text;
    };
    OrderActionOutcome outcome =
        co_await aoa_service::orderMutation(service.client().transport, std::move(request), std::move(read));
    // A refusal without text would leave the admin with a blank message. Failures that are not
    // refusals do not get here: they propagate from the await above.
    if (outcome.kind == OrderActionOutcomeKind::Refused && outcome.message.isEmpty())
        outcome.message = QStringLiteral("Something went wrong.");
    co_return outcome;
}

// ---- Providers -----------------------------------------------------------

const Provider<AchCloseOrderService> achCloseOrderServiceProvider("achCloseOrderService", [](Ref& ref) {
    // Each of the four services is built on a client of its own, while all those clients work on
    // the same network state and scheduler.
    return std::make_shared<AchCloseOrderService>(*aoa_service::ownClient(ref));
});
const Provider<BnplCloseOrderService> bnplCloseOrderServiceProvider("bnplCloseOrderService", [](Ref& ref) {
    return std::make_shared<BnplCloseOrderService>(*aoa_service::ownClient(ref));
});
const Provider<CancelOrderService> cancelOrderServiceProvider("cancelOrderService", [](Ref& ref) {
    return std::make_shared<CancelOrderService>(*aoa_service::ownClient(ref));
});
const Provider<SalesTaxService> salesTaxServiceProvider("salesTaxService", [](Ref& ref) {
    return std::make_shared<SalesTaxService>(*aoa_service::ownClient(ref));
});

} // namespace ferrolyn
