/*
 * Talks to the seller order endpoints and turns their replies into orders or plain JSON.
 * fetchOrders gets raw bytes, hands them to decodeOffers on a worker thread and acts on the
 * outcome after resuming; the other calls post small JSON bodies directly. Malformed replies
 * surface as SellerOrderFormatError, while saveViewedOrders reports failure as false.
 */
#include "features/seller_orders/seller_order_service.h"

#include "core/async/async.h"
#include "core/network/interceptors/error_mapping_interceptor.h"
#include "core/network/network_providers.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

Q_LOGGING_CATEGORY(lcSellerOrderService, "ferrolyn.seller_orders.service")

namespace ferrolyn {

// A null reply counts as no orders. One bad row doesn't cost the rest: with three rows and the
// second malformed, two orders return and the log names row 1, counting from zero.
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

// A blank body means no orders and must be caught before parsing, where it would count as invalid
// JSON.
std::vector<SellerOrder> sellerOrdersFromReplyBytes(const QByteArray& raw)
{
    if (raw.trimmed().isEmpty())
        return {};
    const std::optional<Json> parsed = tryParseJson(raw);
    if (!parsed)
        throw SellerOrderFormatError("seller orders: the reply is not JSON");
    return sellerOrdersFromReply(*parsed);
}

namespace seller_order_service_detail {
// Carries a decoding failure back from the worker as data. When `error` is set, `orders` is empty.
struct DecodedOffers {
    std::vector<SellerOrder> orders;
    std::optional<std::string> error;
    bool staleSecurity = false;
};

// Runs off the UI thread, so it only records that the prompt is needed and leaves launching it to
// fetchOrders.
DecodedOffers decodeOffers(const QByteArray& raw, int status)
{
    DecodedOffers out;
    try {
        out.orders = sellerOrdersFromReplyBytes(raw);
    } catch (const SellerOrderFormatError& error) {
        out.error = error.what();
        // The transport's own check of a stale security header, which a bytes reply skips.
        const std::optional<Json> parsed = tryParseJson(raw);
        // A body that isn't JSON is passed as a JSON string of its trimmed text, so the check can
        // still examine a plain-text reply.
        out.staleSecurity = isAttestationSwallow(parsed ? *parsed : Json(toStd(QString::fromUtf8(raw).trimmed())), status);
    }
    return out;
}
} // namespace seller_order_service_detail

QCoro::Task<std::vector<SellerOrder>> SellerOrderService::fetchOrders()
{
    namespace d = seller_order_service_detail;
    // The copy lives in the coroutine frame, so nothing after a suspension reads the member. The
    // other calls do the same.
    const ApiClient api = m_api;
    // The list arrives as bytes and is decoded on a worker: 2,000 offers are about
    // 3 MB of JSON, whose decoding would hold the UI thread for tens of milliseconds.
    RequestOptions options;
    options.responseType = ResponseType::Bytes;
    // 33,554,432 bytes, roughly eleven times the 3 MB list described above.
    options.maxBodyBytes = 32 * 1024 * 1024;
    const HttpResponse reply = co_await api.transport.get(QStringLiteral("/orders/seller/available"), options);
    // The lambda captures its own bytes and status, so the worker holds no reference into this
    // frame.
    QFuture<d::DecodedOffers> decoding =
        QtConcurrent::run([raw = reply.raw, status = reply.statusCode] { return d::decodeOffers(raw, status); });
    d::DecodedOffers decoded = co_await decoding;
    // Must come before the throw below, since a stale header is only detected along with a
    // decoding error. The prompt runs detached and doesn't delay that error.
    if (decoded.staleSecurity)
        launchDetached(QStringLiteral("securityRefreshPrompt"), SecurityRefreshPromptInterceptor::prompt());
    if (decoded.error)
        throw SellerOrderFormatError(*decoded.error);
    co_return std::move(decoded.orders);
}

// Resolves to an object in every successful case: a null reply becomes an empty one, and other
// kinds throw. The number is taken by value because a coroutine can outlive its caller's argument.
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

// Serves both directions: `hide` false sends the request to show the order again. The reply is
// ignored, and an exception from the post reaches the awaiting caller.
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

// Saving is best effort: standard exceptions from the post are logged and become false, so callers
// must check the result instead of catching.
QCoro::Task<bool> SellerOrderService::saveViewedOrders(QStringList poNumbers)
{
    qCInfo(lcSellerOrderService).noquote()
        << QStringLiteral("[ViewedOrdersBadgeService] POST notifications/ui-event-data (viewedOrdersListForBadgeCount: %1 ids)")
               .arg(poNumbers.size());
    const ApiClient api = m_api;
    // Created as an array up front, so an empty list is posted as [] and not as null.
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
