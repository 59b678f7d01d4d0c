/*
 * Translates between the console's checkout configuration and broadcast types and the JSON of the
 * admin endpoints, and sends the requests. Reading fills gaps with defaults but throws for a
 * number or text of the wrong kind. Saving goes through checkoutConfigBody, which writes just the
 * members that were given, and then through adminMutation, which yields a success or an error
 * value. Custom and templated broadcasts build different bodies and meet in postBroadcast, so they
 * share one endpoint and one reading of the reply.
 */
#include "features/admin/catalog/admin_catalog_service.h"

#include <cmath>

namespace ferrolyn {

namespace admin_catalog_service_detail {

// A missing key and a null both give the fallback, while a value of another kind throws with the
// key in its message. With a fallback of 1000, an absent minimum order value reads as 1000, but
// the text "1000" is an error and is not converted.
double numberOr(const Json& object, const char* key, double fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_number())
        throw std::runtime_error(std::string("checkout config: \"") + key + "\" is not a number");
    return it->get<double>();
}

// Follows the same rule as numberOr. An empty text is a value of its own and does not bring in the
// fallback.
QString textOr(const Json& object, const char* key, const QString& fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_string())
        throw std::runtime_error(std::string("checkout config: \"") + key + "\" is not a text");
    return fromStd(it->get<std::string>());
}

} // namespace admin_catalog_service_detail

using namespace admin_catalog_service_detail;

qint64 roundHalfAway(double value)
{
    // std::round takes halves away from zero whatever the rounding mode, so 2.5 becomes 3 and -2.5
    // becomes -3.
    return qint64(std::round(value));
}

Json BundleBreakingTolerance::toJson() const
{
    return Json{{"product_id_min_pc_per_bundle", roundHalfAway(minPiecesPerBundle)},
                {"product_id_max_pc_per_bundle", roundHalfAway(maxPiecesPerBundle)},
                {"config_pcs_tolerance", roundHalfAway(piecesTolerance)}};
}

Json BreakingBundleMultiplierBracket::toJson() const
{
    // An open maximum is written as an explicit null, so the key stays present and fromJson reads
    // it back as none. A maximum weight of 499.5 goes out as 500.
    return Json{{"bracket", bracket},
                {"min_weight", roundHalfAway(minWeight)},
                {"max_weight", maxWeight ? Json(roundHalfAway(*maxWeight)) : Json()},
                {"breaking_bundle_multiplier", multiplier}}; // a decimal factor: never rounded
}

BreakingBundleMultiplierBracket BreakingBundleMultiplierBracket::fromJson(const Json& object)
{
    BreakingBundleMultiplierBracket b;
    b.bracket = int(std::llround(numberOr(object, "bracket", 0)));
    b.minWeight = numberOr(object, "min_weight", 0);
    // Missing and null are caught here, before numberOr, because its fallback of 0 would turn an
    // open bracket into one that ends at weight 0.
    if (const auto it = object.find("max_weight"); it != object.end() && !it->is_null())
        b.maxWeight = numberOr(object, "max_weight", 0);
    b.multiplier = numberOr(object, "breaking_bundle_multiplier", 0);
    return b;
}

AdminConsoleCheckoutConfig AdminConsoleCheckoutConfig::fromJson(const Json& object)
{
    AdminConsoleCheckoutConfig c;
    // Anything but an object gives the defaults declared in the struct. The fallbacks further down
    // repeat those defaults, so the two places must be changed together.
    if (!object.is_object())
        return c;
    if (const auto it = object.find("bundle_breaking_tolerance"); it != object.end() && it->is_array()) {
        for (const Json& row : *it) {
            // Entries that are not objects are skipped, but a field of the wrong kind inside an
            // object throws and gives up the whole configuration.
            if (row.is_object())
                c.bundleBreakingTolerance.push_back({numberOr(row, "product_id_min_pc_per_bundle", 0),
                                                     numberOr(row, "product_id_max_pc_per_bundle", 0),
                                                     numberOr(row, "config_pcs_tolerance", 0)});
        }
    }
    if (const auto it = object.find("breaking_bundle_multiplier_matrix"); it != object.end() && it->is_array()) {
        for (const Json& row : *it) {
            if (row.is_object())
                c.breakingBundleMultiplierMatrix.push_back(BreakingBundleMultiplierBracket::fromJson(row));
        }
    }
    c.brokenBundleFee = numberOr(object, "broken_bundle_fee", 0);
    c.maxOrderValueToRemoveBbFee = numberOr(object, "max_order_value_to_remove_bb_fee", 10000);
    c.minimumOrderValueCheckout = numberOr(object, "minimum_order_value_checkout", 1000);
    c.pricingBracketOrderUnit = textOr(object, "pricing_bracket_order_unit", QStringLiteral("dollar"));
    c.checkoutCutoffTime = textOr(object, "checkout_cutoff_time", QStringLiteral("14:00"));
    // Only a whole number is accepted. Any other value leaves the version empty without an error,
    // and a save started from this configuration then has no revision to send.
    if (const auto it = object.find("version"); it != object.end() && it->is_number_integer())
        c.version = it->get<qint64>();
    return c;
}

QString broadcastSendToWire(BroadcastSendTo to)
{
    switch (to) {
    case BroadcastSendTo::All:
        return QStringLiteral("ALL");
    case BroadcastSendTo::Buyers:
        return QStringLiteral("BUYERS");
    case BroadcastSendTo::Sellers:
        return QStringLiteral("SELLERS");
    case BroadcastSendTo::Users:
        return QStringLiteral("USERS");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new recipient group is added without its wire text.
    return QString();
}

QString broadcastSeverityWire(BroadcastSeverity severity)
{
    switch (severity) {
    case BroadcastSeverity::Low:
        return QStringLiteral("LOW");
    case BroadcastSeverity::Medium:
        return QStringLiteral("MEDIUM");
    case BroadcastSeverity::High:
        return QStringLiteral("HIGH");
    }
    return QString();
}

QString broadcastActionWire(BroadcastAction action)
{
    return action == BroadcastAction::Close ? QStringLiteral("CLOSE") : QStringLiteral("REFRESH");
}

std::optional<Json> AdminCatalogService::checkoutConfigBody(const AdminCheckoutConfigChange& change)
{
    Json body = Json::object();
    if (change.minimumOrderValueCheckout)
        body["minimum_order_value_checkout"] = *change.minimumOrderValueCheckout;
    if (change.pricingBracketOrderUnit)
        body["pricing_bracket_order_unit"] = *change.pricingBracketOrderUnit;
    if (change.brokenBundleFee)
        body["broken_bundle_fee"] = *change.brokenBundleFee;
    if (change.checkoutCutoffTime)
        body["checkout_cutoff_time"] = *change.checkoutCutoffTime;
    // A list that was given but is empty is sent as [], which differs from a list not given, whose
    // key is left out. Starting from Json::array() matters here, since a plain Json would be sent
    // as null.
    if (change.bundleBreakingTolerance) {
        Json rows = Json::array();
        for (const auto& t : *change.bundleBreakingTolerance)
            rows.push_back(t.toJson());
        body["bundle_breaking_tolerance"] = rows;
    }
    if (change.breakingBundleMultiplierMatrix) {
        Json rows = Json::array();
        for (const auto& b : *change.breakingBundleMultiplierMatrix)
            rows.push_back(b.toJson());
        body["breaking_bundle_multiplier_matrix"] = rows;
    }
    // This test has to come before the version is added. A change that holds just a base version
    // is no change, and with the version already in the body it would look like one.
    if (body.empty())
        return std::nullopt;
    if (change.baseVersion)
        body["version"] = *change.baseVersion;
    return body;
}

Json AdminCatalogService::broadcastBody(const BroadcastMessage& m)
{
    Json body{{"message", m.message},
              {"send_to", broadcastSendToWire(m.sendTo)},
              {"priority", broadcastSeverityWire(m.severity)},
              {"action", broadcastActionWire(m.action)}};
    // The ids go out only for chosen users. For the other groups userIds is ignored, even when it
    // is filled.
    if (m.sendTo == BroadcastSendTo::Users) {
        Json ids = Json::array();
        for (qint64 id : m.userIds)
            ids.push_back(id);
        body["send_to_users"] = ids;
    }
    if (m.expiryDate)
        body["expiry_date"] = AdminService::dateOnly(*m.expiryDate);
    // Without an id the key is left out, so the server sees no request to tell apart from a
    // repeat.
    if (!m.requestId.isEmpty())
        body["request_id"] = m.requestId;
    return body;
}

QCoro::Task<AdminConsoleCheckoutConfig> AdminCatalogService::getCheckoutConfig() const
{
    const HttpResponse reply = co_await m_service.client().transport.get(QStringLiteral("/admin/checkout-config"));
    // A reply that is not an object gives the default configuration and no error. Request failures
    // are not caught here and reach the caller.
    co_return AdminConsoleCheckoutConfig::fromJson(reply.data.is_object() ? reply.data : Json::object());
}

// The change is taken by value so that the coroutine holds its own copy while it is suspended.
QCoro::Task<CheckoutConfigSaveOutcome> AdminCatalogService::saveCheckoutConfig(AdminCheckoutConfigChange change) const
{
    // An empty change is answered here with an error value, and no request is made.
    const std::optional<Json> body = checkoutConfigBody(change);
    if (!body)
        co_return CheckoutConfigSaveError{QStringLiteral("At least one config field is required.")};
    const HttpClient& http = m_service.client().transport;
    const HttpRequest request =
        http.makeRequest(HttpMethod::Post, QStringLiteral("/admin/checkout-config"), HttpBody(*body), RequestOptions{});
    // The server's own text is shown when the reply is a plain string. Any other reply to a
    // successful save gets the fixed text.
    const std::function<CheckoutConfigSaveOutcome(const Json&)> success = [](const Json& reply) -> CheckoutConfigSaveOutcome {
        return CheckoutConfigSaveSuccess{reply.is_string() ? fromStd(reply.get<std::string>())
                                                           : QStringLiteral("Checkout config updated successfully.")};
    };
    co_return co_await adminMutation<CheckoutConfigSaveOutcome, CheckoutConfigSaveError>(http, request, success, true);
}

QCoro::Task<BroadcastSendResult> AdminCatalogService::postBroadcast(Json body) const
{
    const HttpClient& http = m_service.client().transport;
    const HttpRequest request = http.makeRequest(HttpMethod::Post, QStringLiteral("/admin/notifications/broadcast"),
                                                 HttpBody(std::move(body)), RequestOptions{});
    return adminMutation<BroadcastSendResult, BroadcastSendFailure>(
        http, request,
        [](const Json& reply) -> BroadcastSendResult {
            // The send has already succeeded at this point, so an unexpected reply is not treated
            // as a failure. A missing or unusable message gets the fixed text, and a missing or
            // non-numeric recipient count reads as 0.
            const Json object = reply.is_object() ? reply : Json::object();
            QString message = QStringLiteral("Notification sent successfully!");
            if (const auto it = object.find("message"); it != object.end() && it->is_string())
                message = fromStd(it->get<std::string>());
            qint64 recipients = 0;
            if (const auto it = object.find("recipients"); it != object.end() && it->is_number())
                recipients = qint64(it->get<double>());
            return BroadcastSendSuccess{message, recipients};
        },
        true);
}

QCoro::Task<BroadcastSendResult> AdminCatalogService::sendBroadcast(BroadcastMessage message) const
{
    return postBroadcast(broadcastBody(message));
}

QCoro::Task<BroadcastSendResult> AdminCatalogService::sendTemplatedBroadcast(QString notificationEvent, QString poNumber) const
{
    // The empty id makes the longer overload leave "request_id" out of the body.
    return sendTemplatedBroadcast(std::move(notificationEvent), std::move(poNumber), QString());
}

QCoro::Task<BroadcastSendResult> AdminCatalogService::sendTemplatedBroadcast(QString notificationEvent, QString poNumber,
                                                                             QString requestId) const
{
    Json body{{"notification_event", notificationEvent}};
    if (!poNumber.isEmpty())
        body["po_number"] = poNumber;
    if (!requestId.isEmpty())
        body["request_id"] = requestId;
    return postBroadcast(std::move(body));
}

} // namespace ferrolyn
