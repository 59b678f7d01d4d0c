/*
 * Fetches one page of the download log and turns the reply into rows and page counts. The provider
 * works out the base address from the app configuration, and an empty address means the service is
 * not configured, in which case a fetch throws before sending anything. The reply goes through
 * pageOf, which tolerates missing values but throws on values of the wrong kind, so one malformed
 * row fails the whole page.
 */
#include "features/admin/catalog/download_logs.h"

#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/network/service_config.h"

#include <QHostAddress>
#include <QUrl>

#include <cmath>

namespace ferrolyn {

namespace download_logs_detail {

// Missing and null both give nothing, while an empty text is kept as a value.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(std::string("download log row: ") + key + " is not a text");
    return fromStd(it->get<std::string>());
}

// Missing or null counts as 0; a number sent as text throws instead of being converted.
double numberOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    if (!it->is_number())
        throw std::runtime_error(std::string("download log row: ") + key + " is not a number");
    return it->get<double>();
}

} // namespace download_logs_detail

using namespace download_logs_detail;

DownloadLogRow DownloadLogRow::fromJson(const Json& object)
{
    DownloadLogRow r;
    r.id = qint64(std::trunc(numberOf(object, "id")));
    r.ts = optionalText(object, "ts").value_or(QString());
    r.host = optionalText(object, "host");
    r.ip = optionalText(object, "ip");
    r.country = optionalText(object, "country");
    r.path = optionalText(object, "path").value_or(QString());
    r.query = optionalText(object, "query");
    r.status = int(numberOf(object, "status"));
    r.ua = optionalText(object, "ua");
    // These values are not stored. The calls are made for their check alone, so a row whose
    // "referer" is a number still throws.
    for (const char* key : {"method", "referer", "ray_id"})
        optionalText(object, key);
    return r;
}

QString DownloadLogRow::fullPath() const
{
    // No separator is added, so the query has to bring its own "?": "/a" and "?x=1" give "/a?x=1".
    return query && !query->isEmpty() ? path + *query : path;
}

QString DownloadLogRow::displayTime() const
{
    // The date takes 10 characters, the separator 1 and the time 8, hence 19.
    // "2024-05-01T12:34:56Z" becomes "2024-05-01 12:34:56", with no time zone conversion; shorter
    // text is shown as it came.
    return ts.size() >= 19 ? ts.left(10) + QLatin1Char(' ') + ts.mid(11, 8) : ts;
}

DownloadLogsPage DownloadLogsService::pageOf(const Json& reply, const AdminGridQuery& query)
{
    DownloadLogsPage page;
    // A reply that is not an object counts as an empty one and gives no rows on page 1 of 1,
    // unless the query asked for a later page.
    const Json object = reply.is_object() ? reply : Json::object();
    if (const auto rows = object.find("rows"); rows != object.end() && !rows->is_null()) {
        if (!rows->is_array())
            throw std::runtime_error("download logs: rows is not a list");
        for (const Json& row : *rows) {
            if (row.is_object())
                page.rows.push_back(DownloadLogRow::fromJson(row));
        }
    }
    const auto total = object.find("total");
    if (total != object.end() && !total->is_null() && !total->is_number())
        throw std::runtime_error("download logs: total is not a number");
    // Without a total the rows received are counted, so the result then describes this page only.
    page.total = total != object.end() && total->is_number() ? int(total->get<double>()) : int(page.rows.size());
    // At least 1, since the next line divides by it.
    const int limit = std::max(1, query.limit);
    // Rounds up: 101 rows at 50 a page give 150 / 50 = 3 pages. An empty log still has one page,
    // where the formula alone would give 0.
    page.totalPages = page.total == 0 ? 1 : (page.total + limit - 1) / limit;
    page.page = std::max(1, query.page);
    return page;
}

QCoro::Task<DownloadLogsPage> DownloadLogsService::getLogs(AdminGridQuery query) const
{
    RequestOptions options;
    // Pages count from 1 and the offset from 0, so page 3 with a limit of 50 starts at 100. A page
    // below 1 is taken as the first.
    options.query = {{QStringLiteral("limit"), QString::number(query.limit)},
                     {QStringLiteral("offset"), QString::number(query.limit * (std::max(1, query.page) - 1))}};
    const QString search = query.search.trimmed();
    if (!search.isEmpty())
        options.query.append({QStringLiteral("q"), search});
    // Read at each call, so a changed token is used by the next request; without one the request
    // goes out with no authorization header.
    if (m_state && m_state->hasAccessToken())
        options.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer ") + m_state->accessToken);
    if (!isConfigured())
        throw std::runtime_error("download logs: DOWNLOADS_PAGE_URL is not set");
    // Trailing slashes are removed so that the appended path does not start with a double slash.
    QString base = m_baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const HttpResponse reply = co_await m_http.get(base + QStringLiteral("/admin/logs"), options);
    co_return pageOf(reply.data, query);
}

QString DownloadLogsService::baseUrlOf(const ClientConfig& client)
{
    const auto it = client.extras.find("DOWNLOADS_PAGE_URL");
    if (it == client.extras.end() || !it->is_string())
        return QString();
    const QString configured = fromStd(it->get<std::string>()).trimmed();
    if (configured.isEmpty())
        return QString();
    const QUrl url(configured);
    if (url.isRelative())
        return QUrl(ServiceConfig::domain()).resolved(url).toString();
    // The admin's token goes with each request: never over plain HTTP, except to this machine.
    const bool local = QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    // Returning an empty address here leaves the service unconfigured, and getLogs then throws.
    if (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && local))
        return QString();
    return configured;
}

// The service holds a pointer to the network state, not a copy, so that state must outlive it.
const Provider<DownloadLogsService> downloadLogsServiceProvider("downloadLogsService", [](Ref& ref) {
    const QString base = DownloadLogsService::baseUrlOf(ref.watch(clientConfigProvider).state());
    return std::make_shared<DownloadLogsService>(base, &ref.watch(appNetworkStateProvider));
});

} // namespace ferrolyn
