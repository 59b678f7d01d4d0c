/*
 * Gets a token through the app's backend transport, posts a supplier document with it to a URL
 * given by the caller, and sends the resulting identifier back to the backend. The steps are
 * separate static coroutines that share no state, so the caller carries the token from the first
 * to the second and the identifier from the second to the third. Error text is dug out of a JSON
 * body by one helper, used for failed and for successful supplier responses.
 */
#include "core/services/cass_service.h"

#include <QStringList>

namespace ferrolyn {

namespace {

// An array or object entry is dumped as JSON, so a structured error entry still yields text.
QString textOf(const Json& value)
{
    if (value.is_string() || value.is_number() || value.is_boolean() || value.is_null())
        return jsonToText(value);
    return dumpJsonString(value);
}

// A non-object, a missing key and a non-string value all give empty text, so callers test a single
// condition. The type check has to come before get<std::string>(), which throws for other types.
QString nonEmptyText(const Json& map, const char* key)
{
    if (!map.is_object())
        return QString();
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return QString();
    return fromStd(it->get<std::string>());
}

} // namespace

// m_what is built once because what() hands out a raw pointer into it. toString() reads
// m_errorMessage, so that member must stay declared before m_what.
CassException::CassException(QString errorMessage)
    : m_errorMessage(std::move(errorMessage)), m_what(toString().toStdString())
{
}

// For "errors" holding {"name": ["too short", "taken"], "vat": "bad"} the result is "too short;
// taken": the value of "vat" is not a list and is skipped.
std::optional<QString> CassService::extractErrorMessage(const Json& body)
{
    if (!body.is_object())
        return std::nullopt;
    if (auto it = body.find("validationErrors"); it != body.end() && it->is_array() && !it->empty()) {
        QStringList parts;
        for (const auto& item : *it)
            parts << textOf(item);
        return parts.join(QStringLiteral("; "));
    }
    if (auto it = body.find("errors"); it != body.end() && it->is_object() && !it->empty()) {
        QStringList parts;
        for (const auto& [field, value] : it->items()) {
            Q_UNUSED(field);
            if (!value.is_array())
                continue;
            for (const auto& item : value)
                parts << textOf(item);
        }
        // Lists that are all empty count as no error and fall through to none.
        if (!parts.isEmpty())
            return parts.join(QStringLiteral("; "));
    }
    return std::nullopt;
}

// A bare, non-empty JSON string is the token; another body is a failure, even though the request
// itself succeeded.
QCoro::Task<QString> CassService::fetchAccessToken(const ApiClient& api, QString path)
{
    // Options passed explicitly: a defaulted temporary inside co_await is destroyed twice by GCC 12.
    const RequestOptions options;
    const HttpResponse reply = co_await api.transport.get(path, options);
    if (reply.data.is_string() && !reply.data.get_ref<const std::string&>().empty())
        co_return fromStd(reply.data.get<std::string>());
    const QString message = nonEmptyText(reply.data, "error_message");
    throw CassException(message.isEmpty() ? QStringLiteral("No CASS access token returned by the backend") : message);
}

QCoro::Task<QString> CassService::fetchAdminAccessToken(const ApiClient& api)
{
    co_return co_await fetchAccessToken(api, QStringLiteral("/admin/cass/access-token"));
}

QCoro::Task<QString> CassService::createSupplier(QString accessToken, Json supplier, QString apiUrl)
{
    if (apiUrl.isEmpty())
        throw CassException(QStringLiteral("No CASS master-data API url configured"));
    HttpClient http;
    RequestOptions options;
    options.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + accessToken);
    std::optional<HttpResponse> reply;
    std::optional<QString> failureMessage;
    try {
        reply = co_await http.post(apiUrl, supplier, options);
    } catch (const HttpFailure& failure) {
        std::optional<QString> extracted;
        if (failure.response && failure.response->data.is_object())
            extracted = extractErrorMessage(failure.response->data);
        // The text found in the response body comes first, then the failure's own message, then a
        // fixed text.
        failureMessage = extracted ? *extracted
                                   : (!failure.message.isEmpty() ? failure.message : QStringLiteral("CASS createSupplier failed"));
    }
    if (failureMessage)
        throw CassException(*failureMessage);
    // A reply that did not fail can still carry error entries, so they are checked before the
    // identifier. reply is set here, because the handler above leads to a throw.
    if (const auto error = extractErrorMessage(reply->data))
        throw CassException(*error);
    const QString id = nonEmptyText(reply->data, "uniqueIdentifier");
    if (id.isEmpty())
        throw CassException(QStringLiteral("CASS createSupplier response missing a uniqueIdentifier"));
    co_return id;
}

// The result is true whenever there is one; a failed post leaves as an exception.
QCoro::Task<bool> CassService::saveSupplier(const ApiClient& api, QString uniqueId)
{
    Json body = Json::object();
    body["cass_unique_id"] = uniqueId;
    const RequestOptions options;
    co_await api.transport.post(QStringLiteral("/seller/settings/payments/cass-supplier"), body, options);
    co_return true;
}

} // namespace ferrolyn
