#include "features/admin/users/external_api_keys.h"

#include "features/admin/frame/admin_row_reading.h"
#include "features/admin/frame/admin_service.h"

#include <QSet>
#include <QUrl>

#include <cmath>

namespace ferrolyn {

namespace external_api_keys_detail {

using namespace admin_service_detail;

qint64 integerOf(const Json& row, const char* key, qint64 fallback)
{
    const auto v = realOf(row, key);
    return v && std::isfinite(*v) ? qint64(std::trunc(*v)) : fallback;
}

void throwIfLegacyError(const Json& reply)
{
    if (!reply.is_object())
        return;
    const auto it = reply.find("error_message");
    if (it != reply.end() && it->is_string())
        throw ExternalApiKeyApiError(fromStd(it->get<std::string>()));
}

} // namespace external_api_keys_detail

using namespace external_api_keys_detail;

ExternalApiKey ExternalApiKey::fromJson(const Json& row)
{
    ExternalApiKey k;
    k.keyId = anyTextOf(row, "api_key_id");
    k.name = textOf(row, "api_key_name");
    k.companyName = textOf(row, "company_name");
    // Only the last four characters of a key longer than four are kept,
    // whatever the server sends.
    if (memberOf(row, "api_key_last4")) {
        k.keyLastFour = textOf(row, "api_key_last4").right(4);
    } else {
        const QString whole = textOf(row, "api_key");
        k.keyLastFour = whole.size() > 4 ? whole.right(4) : QString();
    }
    k.purpose = textOf(row, "api_key_purpose");
    k.createdDate = anyTextOf(row, "created_date");
    if (const Json* list = memberOf(row, "endpoint")) {
        if (!list->is_array())
            wrongKind("endpoint");
        for (const Json& e : *list) {
            if (!e.is_null())
                k.endpoints << jsonToText(e);
        }
    }
    k.userSlots = integerOf(row, "user_slots", 0);
    k.version = integerOf(row, "version", 0);
    return k;
}

QString ExternalApiKey::maskedApiKey() const
{
    return keyLastFour.size() == 4 ? QString(8, QChar(0x2022)) + keyLastFour : QString(4, QChar(0x2022));
}

ExternalApiEndpoint ExternalApiEndpoint::fromJson(const Json& row)
{
    return ExternalApiEndpoint{textOf(row, "endpoint"), textOf(row, "value")};
}

std::vector<ExternalApiEndpointGroup> ExternalApiEndpointGroup::listFromJson(const Json& map)
{
    std::vector<ExternalApiEndpointGroup> out;
    if (!map.is_object())
        return out;
    for (const auto& [name, list] : map.items()) {
        ExternalApiEndpointGroup group{fromStd(name), {}};
        if (!list.is_null()) {
            if (!list.is_array())
                wrongKind("external_api_endpoint");
            for (const Json& e : list) {
                if (e.is_object())
                    group.endpoints.push_back(ExternalApiEndpoint::fromJson(e));
            }
        }
        out.push_back(std::move(group));
    }
    return out;
}

AdminGridPage<ExternalApiKey> parseExternalApiKeysPage(const Json& reply, const AdminGridQuery& query)
{
    AdminGridPage<ExternalApiKey> page;
    const Json data = objectOrEmpty(reply);
    if (const Json* items = memberOf(data, "items")) {
        if (!items->is_array())
            wrongKind("items");
        for (const Json& row : *items) {
            if (row.is_object())
                page.items.push_back(ExternalApiKey::fromJson(row));
        }
    }
    const Json* metaMember = memberOf(data, "meta");
    const Json meta = metaMember ? objectOrEmpty(*metaMember) : Json::object();
    const int rows = int(page.items.size());
    page.total = int(integerOf(meta, "totalItems", rows));
    page.totalPages = int(integerOf(meta, "totalPages", rows > 0 ? 1 : 0));
    page.page = int(integerOf(meta, "currentPage", query.page));
    return page;
}

Json buildExternalApiKeyMappingPayload(const QString& keyId, const QStringList& endpoints, ExternalApiKeyEnvironment env,
                                       qint64 userSlots, qint64 version)
{
    Json list = Json::array();
    for (const QString& e : endpoints)
        list.push_back(e);
    return Json{{"api_key_id", keyId},
                {"endpoint", list},
                {"user_slots", userSlots},
                {"env", externalApiKeyEnvironmentName(env)},
                {"version", version}};
}

QStringList externalApiKeyUnofferedGrants(const std::vector<ExternalApiEndpointGroup>& groups,
                                          const QStringList& keyEndpoints)
{
    QSet<QString> offered;
    for (const ExternalApiEndpointGroup& g : groups) {
        for (const ExternalApiEndpoint& e : g.endpoints)
            offered.insert(e.value);
    }
    QStringList out;
    for (const QString& value : keyEndpoints) {
        if (!offered.contains(value) && !out.contains(value))
            out << value;
    }
    return out;
}

QStringList externalApiKeyMappingEndpoints(const std::vector<ExternalApiEndpointGroup>& groups,
                                           const QStringList& selected, const QStringList& keyEndpoints)
{
    const QSet<QString> chosen(selected.begin(), selected.end());
    QStringList out;
    for (const ExternalApiEndpointGroup& g : groups) {
        for (const ExternalApiEndpoint& e : g.endpoints) {
            if (chosen.contains(e.value))
                out << e.value;
        }
    }
    out << externalApiKeyUnofferedGrants(groups, keyEndpoints);
    return out;
}

ExternalApiKeyService::ExternalApiKeyService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<AdminGridPage<ExternalApiKey>> ExternalApiKeyService::getKeys(ExternalApiKeyEnvironment env,
                                                                          AdminGridQuery query) const
{
    RequestOptions options;
    options.query = {{QStringLiteral("env"), externalApiKeyEnvironmentName(env)},
                     {QStringLiteral("page"), QString::number(query.page)},
                     {QStringLiteral("limit"), QString::number(query.limit)}};
    if (!query.search.trimmed().isEmpty())
        options.query.append({QStringLiteral("search"), query.search.trimmed()});
    const HttpResponse reply = co_await m_client.transport.get(QStringLiteral("/admin/external-api-keys"), options);
    const Json data = objectOrEmpty(reply.data);
    throwIfLegacyError(data);
    co_return parseExternalApiKeysPage(data, query);
}

QCoro::Task<std::vector<ExternalApiEndpointGroup>> ExternalApiKeyService::getEndpointGroups() const
{
    const HttpResponse reply = co_await m_client.transport.get(QStringLiteral("/admin/reference-data"));
    const Json data = objectOrEmpty(reply.data);
    const auto it = data.find("external_api_endpoint");
    if (it == data.end() || !it->is_object())
        co_return std::vector<ExternalApiEndpointGroup>{};
    co_return ExternalApiEndpointGroup::listFromJson(*it);
}

QCoro::Task<QString> ExternalApiKeyService::saveMapping(QString keyId, QStringList endpoints, ExternalApiKeyEnvironment env,
                                                        qint64 userSlots, qint64 version) const
{
    const QString path = QStringLiteral("/admin/external-api-keys/") + QString::fromUtf8(QUrl::toPercentEncoding(keyId))
                         + QStringLiteral("/mapping");
    HttpResponse reply;
    std::exception_ptr failure;
    HttpBody body(buildExternalApiKeyMappingPayload(keyId, endpoints, env, userSlots, version));
    try {
        reply = co_await m_client.transport.put(path, std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const ServerApiException* refusal = adminServerRefusalOf(failure))
            throw ExternalApiKeyApiError(refusal->message());
        std::rethrow_exception(failure);
    }
    throwIfLegacyError(reply.data);
    if (reply.data.is_string() && !reply.data.get<std::string>().empty())
        co_return fromStd(reply.data.get<std::string>());
    co_return kExternalApiKeyMappingUpdated;
}

} // namespace ferrolyn
