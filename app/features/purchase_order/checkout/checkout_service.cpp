/*
 * Turns an order map into the flat checkout request, posts it and returns the PO number from the
 * reply. checkoutBody copies named fields through small helpers that replace missing values with
 * null or a default, so the body has the same keys whatever the caller left out. PoCheckoutService
 * builds that body once per call, sends it directly or, with an idempotency key, through
 * sendSettled, and then checks the reply before it runs the after-save callback. Product
 * suggestions go out through the same client.
 */
#include "features/purchase_order/checkout/checkout_service.h"

#include "core/async/async.h"
#include "core/network/idempotent_send.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/purchase_order/services/draft_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPoCheckout, "ferrolyn.purchase_order.checkout")

namespace ferrolyn {

namespace {

// Gives null both for an absent key and for a non-object, so callers can read nested optional
// parts without testing each level.
Json checkoutMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

bool isBlankText(const Json& value)
{
    return value.is_null() || (value.is_string() && fromStd(value.get<std::string>()).trimmed().isEmpty());
}

// Non-string values pass through unchanged, so a missing unit stays null.
Json upperText(const Json& value)
{
    if (value.is_string() && !value.get_ref<const std::string&>().empty())
        return toStd(fromStd(value.get<std::string>()).toUpper());
    return value;
}

Json textOrEmpty(const Json& value)
{
    return value.is_null() ? Json("") : value;
}

// The second address line is trimmed, and one of blanks alone becomes null: " Suite 4 " is sent as
// "Suite 4" and "   " as null.
Json shippingBody(const Json& details)
{
    Json out = Json::object();
    out["line1"] = checkoutMember(details, "line1");
    const Json line2 = checkoutMember(details, "line2");
    if (line2.is_string()) {
        const QString trimmed = fromStd(line2.get<std::string>()).trimmed();
        out["line2"] = trimmed.isEmpty() ? Json(nullptr) : Json(toStd(trimmed));
    } else {
        out["line2"] = nullptr;
    }
    out["city"] = checkoutMember(details, "city");
    out["state_id"] = checkoutMember(details, "state_id");
    out["zip"] = checkoutMember(details, "zip");
    out["address_nickname"] = nullptr;
    out["delivery_address_id"] = checkoutMember(details, "delivery_address_id");
    return out;
}

// Copies by name, so a field that the order map adds, such as is_bundle_fee_applied, is not sent
// unless it is listed here. The reference product and both weights are fixed values, whatever the
// line holds.
Json cartItemBody(const Json& line)
{
    Json out = Json::object();
    out["line_id"] = checkoutMember(line, "line_id");
    out["product_id"] = checkoutMember(line, "product_id");
    out["qty"] = checkoutMember(line, "qty");
    out["qty_unit"] = upperText(checkoutMember(line, "qty_unit"));
    out["price_unit"] = upperText(checkoutMember(line, "price_unit"));
    out["shape"] = checkoutMember(line, "shape");
    out["description"] = checkoutMember(line, "description");
    out["domestic_material_only"] = checkoutMember(line, "domestic_material_only");
    out["product_tag"] = textOrEmpty(checkoutMember(line, "product_tag"));
    out["product_tag_mapping_id"] = textOrEmpty(checkoutMember(line, "product_tag_mapping_id"));
    out["reference_product_id"] = "";
    out["line_status"] = textOrEmpty(checkoutMember(line, "line_status"));
    out["total_weight"] = nullptr;
    out["actual_total_weight"] = nullptr;
    return out;
}

} // namespace

// The year is cut to two digits and padded with a zero, while month and day are not padded: 12
// November 2007 gives "11/12/07".
QString checkoutDeliveryDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

Json checkoutBody(const Json& given, const QDateTime& now)
{
    const Json data = checkoutMember(given, "data");
    // A caller may pass the order itself or wrap it in "data"; a "data" that is not an object is
    // ignored and the outer map is read.
    const Json& order = data.is_object() ? data : given;
    Json body = Json::object();
    const Json po = checkoutMember(order, "internal_po_number");
    // Null and the empty string both become "Untitled", but a name of blanks is kept as given.
    body["internal_po_number"] = po.is_null() || po == Json("") ? Json("Untitled") : po;
    body["delivery_date"] = checkoutMember(order, "delivery_date");
    body["payment_method"] = checkoutMember(order, "payment_method");
    const Json term = checkoutMember(order, "freight_term");
    body["freight_term"] = term.is_null() ? Json("Delivered") : term;
    // Taken from `now` even if the order carries its own timestamp. The text is local time to the
    // millisecond and has no zone offset.
    body["checkout_local_timestamp"] = toStd(now.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    body["shipping_details"] = shippingBody(checkoutMember(order, "shipping_details"));
    Json items = Json::array();
    const Json given_items = checkoutMember(order, "cart_items");
    if (given_items.is_array()) {
        // Entries that are not objects are dropped, and a missing list still yields an empty
        // array.
        for (const Json& line : given_items) {
            if (line.is_object())
                items.push_back(cartItemBody(line));
        }
    }
    body["cart_items"] = items;
    body["draft_id"] = checkoutMember(order, "draft_id");
    body["user_resale_cert_uuid"] = checkoutMember(order, "user_resale_cert_uuid");
    body["delivery_date_offset"] = nullptr;
    body["order_type"] = "PO";
    return body;
}

// The scheduler is kept by address and not owned, so it has to outlive the service.
PoCheckoutService::PoCheckoutService(ApiClient client, std::function<void()> afterSave,
                                     std::function<QDateTime()> now, Scheduler& scheduler)
    : m_client(std::move(client)), m_afterSave(std::move(afterSave)), m_now(std::move(now)), m_scheduler(&scheduler)
{
}

QCoro::Task<QString> PoCheckoutService::checkout(Json order)
{
    return checkout(std::move(order), QString());
}

QCoro::Task<QString> PoCheckoutService::checkout(Json order, QString idempotencyKey)
{
    // The body is built before any send, so each resend under the key carries the same items and
    // timestamp.
    const Json body = checkoutBody(order, m_now ? m_now() : QDateTime::currentDateTime());
    const ApiClient client = m_client;
    Scheduler& scheduler = *m_scheduler;
    const AliveGuard schedulerOwner = m_lifetime.guard();
    const RequestOptions options = withIdempotencyKey(RequestOptions{}, idempotencyKey);
    // The captures live in the lambda object, not in the task it returns, so `post` has to stay
    // alive until the awaited send has finished.
    auto post = [client, body = HttpBody(body), options]() -> QCoro::Task<HttpResponse> {
        co_return co_await client.transport.post(QStringLiteral("orders/buyer/checkout"), body, options);
    };
    const OutcomeAsks asks{{1000, 3000, 8000}, kOrderUnconfirmedMessage};
    // Without a key the order is sent once, because a resend could not be recognised as the same
    // order.
    const HttpResponse reply = idempotencyKey.isEmpty() ? co_await post()
                                                        : co_await sendSettled(post, scheduler, schedulerOwner, asks, {});
    requireChangeTaken(reply);
    // A PO number that arrives as a JSON number is refused too; the callback below is reached with
    // a non-blank text in hand.
    if (!reply.data.is_string() || isBlankText(reply.data))
        throw CheckoutReplyError("POST orders/buyer/checkout: expected a plain PO number string response");
    if (m_afterSave)
        m_afterSave();
    co_return fromStd(reply.data.get<std::string>());
}

QCoro::Task<bool> PoCheckoutService::submitProductSuggestion(QString text)
{
    const Json body{{"suggestion", text}};
    const ApiClient client = m_client;
    co_await client.transport.post(QStringLiteral("buyer/product-suggestions"), HttpBody(body));
    co_return true;
}

const Provider<PoCheckoutService> poCheckoutServiceProvider("poCheckoutService", [](Ref& ref) {
    // The clock and the container are captured by address and must outlive the service. The clock
    // is asked at each checkout, so the stamp is the time of the call and not of this
    // construction.
    Clock* clock = &ref.read(clockProvider);
    ProviderContainer* container = &ref.container();
    return std::make_shared<PoCheckoutService>(
        ref.watch(apiClientProvider), [container] { startPartNumberRefresh(*container); },
        [clock] { return clock->now(); }, ref.watch(schedulerProvider));
});

} // namespace ferrolyn
