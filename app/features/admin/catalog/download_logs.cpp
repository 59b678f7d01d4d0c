#include "features/admin/catalog/download_logs.h"

#include "core/network/http_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"

#include <cmath>

namespace ferrolyn {

namespace download_logs_detail {

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(std::string("download log row: ") + key + " is not a text");
    return fromStd(it->get<std::string>());
}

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
    for (const char* key : {"method", "referer", "ray_id"})
        optionalText(object, key);
    return r;
}

QString DownloadLogRow::fullPath() const
{
    return query && !query->isEmpty() ? path + *query : path;
}

QString DownloadLogRow::displayTime() const
{
    return ts.size() >= 19 ? ts.left(10) + QLatin1Char(' ') + ts.mid(11, 8) : ts;
}

DownloadLogsPage DownloadLogsService::pageOf(const Json& reply, const AdminGridQuery& query)
{
    DownloadLogsPage page;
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
    page.total = total != object.end() && total->is_number() ? int(total->get<double>()) : int(page.rows.size());
    const int limit = std::max(1, query.limit);
    page.totalPages = page.total == 0 ? 1 : (page.total + limit - 1) / limit;
    page.page = std::max(1, query.page);
    return page;
}

QCoro::Task<DownloadLogsPage> DownloadLogsService::getLogs(AdminGridQuery query) const
{
    RequestOptions options;
    options.query = {{QStringLiteral("limit"), QString::number(query.limit)},
                     {QStringLiteral("offset"), QString::number(query.limit * (std::max(1, query.page) - 1))}};
    const QString search = query.search.trimmed();
    if (!search.isEmpty())
        options.query.append({QStringLiteral("q"), search});
    const HttpResponse reply = co_await m_api.transport.get(QStringLiteral("/admin/download-page-logs"), options);
    co_return pageOf(reply.data, query);
}

const Provider<DownloadLogsService> downloadLogsServiceProvider("downloadLogsService", [](Ref& ref) {
    ApiClientOptions options;
    options.state = &ref.watch(appNetworkStateProvider);
    options.scheduler = &ref.watch(schedulerProvider);
    return std::make_shared<DownloadLogsService>(ApiClient(std::move(options)));
});

} // namespace ferrolyn
