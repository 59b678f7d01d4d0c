/*
 * Sends pricing requests and turns the encrypted replies into checked price data. Both fetch
 * methods build a JSON body and hand it to post(), which awaits the transport, sorts out failures,
 * decrypts the reply with the caller's key and parses it. The fetch methods then check the shape
 * of the decrypted value before they return it. A PricingEdgeException carries two texts: a
 * message for the user, and a detail that names the path and the cause.
 */
#include "core/network/supabase_pricing_gateway.h"

#include "core/encryption/crypto_routines.h"
#include "core/network/service_config.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPricingEdge, "ferrolyn.network.pricing")

namespace ferrolyn {

PricingEdgeException::PricingEdgeException(QString message_, QString detail_, std::optional<QString> path_,
                                           std::optional<int> statusCode_, std::optional<QString> backendMessage_,
                                           std::optional<QString> requestId_)
    : message(std::move(message_)), detail(std::move(detail_)), path(std::move(path_)), statusCode(statusCode_),
      backendMessage(std::move(backendMessage_)), requestId(std::move(requestId_))
{
}

QString PricingEdgeException::toString() const
{
    return QStringLiteral("PricingEdgeException(") + message + QStringLiteral(" — ") + detail + QLatin1Char(')');
}

// Holds neither the message nor the detail, which can contain the whole reply body.
Json PricingEdgeException::raygunDetails() const
{
    Json details = Json::object();
    if (path)
        details["endpoint"] = QStringLiteral("POST /") + *path;
    if (statusCode)
        details["statusCode"] = *statusCode;
    if (backendMessage)
        details["backendMessage"] = *backendMessage;
    if (requestId)
        details["requestId"] = *requestId;
    return details;
}

// The text lives in m_what, so the returned pointer holds until the next call of what() or the end
// of the exception. Building the text can throw, and an exception leaving a noexcept function ends
// the process; hence the fixed literal as a fallback.
const char* PricingEdgeException::what() const noexcept
{
    try {
        m_what = toStd(toString());
    } catch (...) {
        return "PricingEdgeException";
    }
    return m_what.c_str();
}

namespace {

// A JSON string is used as it is, without quotes or escapes; any other value is dumped as JSON.
QString textForm(const Json& body)
{
    return body.is_string() ? fromStd(body.get<std::string>()) : dumpJsonString(body);
}

// The user sentence for a failed reply: the ApiException's own message for
// the kinds that carry one fit for the user, else the generic sentence.
QString userMessage(const HttpFailure& failure)
{
    const ApiException* error = apiExceptionOf(failure);
    if (!error)
        return SupabasePricingGateway::genericMessage;
    // Of the server errors, only a 422 shows its own message; a 500 gives the generic sentence.
    if (auto* server = dynamic_cast<const ServerApiException*>(error))
        return server->statusCode() == 422 ? server->message() : SupabasePricingGateway::genericMessage;
    if (dynamic_cast<const BusinessFailureException*>(error) || dynamic_cast<const RateLimitException*>(error)
        || dynamic_cast<const UnauthorizedException*>(error) || dynamic_cast<const TimeoutApiException*>(error)
        || dynamic_cast<const NetworkException*>(error))
        return error->message();
    return SupabasePricingGateway::genericMessage;
}

std::optional<QString> requestIdOf(const HttpResponse& response)
{
    const QString id = response.headers.value(QStringLiteral("x-request-id"));
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

} // namespace

QCoro::Task<Json> SupabasePricingGateway::post(QString path, Json body, QString key) const
{
    int status = 200;
    Json data;
    std::optional<QString> requestId;
    // The failure is kept past the handler so that a bad status, whether thrown or returned,
    // reaches the same check below.
    std::optional<HttpFailure> failure;
    try {
        const HttpResponse reply = co_await m_api.transport.post(ServiceConfig::url(path).toString(), std::move(body));
        // A reply without a positive status counts as 200 and is judged by its body.
        status = reply.statusCode > 0 ? reply.statusCode : 200;
        data = reply.data;
        requestId = requestIdOf(reply);
    } catch (const HttpFailure& f) {
        failure = f;
    }
    if (failure) {
        // Without a reply there is no status or body to describe, so the caller gets the request
        // failure itself.
        if (!failure->response) {
            qCDebug(lcPricingEdge).noquote() << QStringLiteral("[PRICING_EDGE] %1 failed without a reply").arg(path);
            throw *failure;
        }
        status = failure->response->statusCode;
        data = failure->response->data;
        requestId = requestIdOf(*failure->response);
    }

    // Also catches replies that the transport returned without throwing. A failure reply below 400
    // goes on to the body checks.
    if (status >= 400) {
        qCDebug(lcPricingEdge).noquote() << QStringLiteral("[PRICING_EDGE] %1 failed: HTTP %2").arg(path).arg(status);
        std::optional<QString> backendMessage;
        if (data.is_object()) {
            const auto it = data.find("error");
            // {"error": "bad zip"} gives "bad zip"; an "error" that is an object or a number is
            // left out, though it still shows in the detail.
            if (it != data.end() && it->is_string())
                backendMessage = fromStd(it->get<std::string>());
        }
        // A status that was returned and not thrown has no failure to ask, so it gets the generic
        // sentence.
        throw PricingEdgeException(failure ? userMessage(*failure) : genericMessage,
                                   path + QStringLiteral(" failed: HTTP ") + QString::number(status) + QStringLiteral(", body: ") + textForm(data),
                                   path, status, backendMessage, requestId);
    }
    // An object is a reply that was not encrypted. Errors about the shape carry the path but no
    // status or request id.
    if (data.is_object())
        throw PricingEdgeException(genericMessage, path + QStringLiteral(": expected an encrypted string, got ") + textForm(data), path);
    // Trimming serves only the test for blank text; decryption gets the string unchanged.
    if (data.is_string() && !fromStd(data.get<std::string>()).trimmed().isEmpty()) {
        const QString plain = commonUiBackendDecryption(fromStd(data.get<std::string>()), key);
        auto parsed = tryParseJson(plain);
        if (!parsed)
            throw PricingFormatError("decrypted " + toStd(path) + " reply is not JSON");
        co_return std::move(*parsed);
    }
    throw PricingEdgeException(genericMessage, path + QStringLiteral(": response must be an encrypted string"), path);
}

QCoro::Task<ProductPrices> SupabasePricingGateway::fetchProductPrices(QString key, int orderSize, Json productIds,
                                                                      QString zipCode) const
{
    const QString path = QStringLiteral("pricing/calculate");
    Json body = Json::object();
    body["zip_code"] = zipCode;
    body["product_id"] = std::move(productIds);
    body["order_size"] = orderSize;
    body["include_debug"] = false;
    const Json value = co_await post(path, std::move(body), key);
    // Valid JSON of the wrong kind, such as an array, gets this far, since post() checks only that
    // the text parses.
    if (!value.is_object())
        throw PricingEdgeException(genericMessage, QStringLiteral("Decrypted pricing/calculate data must be a JSON object"), path);
    ProductPrices prices;
    // {"p1": {"box": 12.5, "each": null}} gives p1 with box at 12.5, and the null is skipped. A
    // product without any numeric price still gets an entry, with an empty map. One product whose
    // value is not an object fails the whole call.
    for (const auto& [productId, units] : value.items()) {
        if (!units.is_object())
            throw PricingEdgeException(genericMessage,
                                       QStringLiteral("Decrypted pricing/calculate data must map each product to a JSON object"), path);
        QMap<QString, double> byUnit;
        for (const auto& [unit, price] : units.items()) {
            if (price.is_number())
                byUnit.insert(fromStd(unit), price.get<double>());
        }
        prices.insert(fromStd(productId), byUnit);
    }
    co_return prices;
}

QCoro::Task<std::vector<Json>> SupabasePricingGateway::fetchPoPrices(QString key, Json lineItems, int orderSize,
                                                                     QString poNumber, QString zipCode) const
{
    const QString path = QStringLiteral("pricing/calculate/po");
    Json body = Json::object();
    body["po_number"] = poNumber;
    body["zip_code"] = zipCode;
    body["order_size"] = orderSize;
    body["line_items"] = std::move(lineItems);
    body["include_debug"] = false;
    const Json value = co_await post(path, std::move(body), key);
    if (!value.is_array())
        throw PricingEdgeException(genericMessage, QStringLiteral("Decrypted pricing/calculate/po data must be a JSON array"), path);
    std::vector<Json> lines;
    // Lines keep the order of the reply, and their fields are passed on unchecked. An empty array
    // gives an empty result; a single element that is not an object fails the call.
    for (const auto& line : value) {
        if (!line.is_object())
            throw PricingEdgeException(genericMessage,
                                       QStringLiteral("Decrypted pricing/calculate/po data must hold only JSON objects"), path);
        lines.push_back(line);
    }
    co_return lines;
}

} // namespace ferrolyn
