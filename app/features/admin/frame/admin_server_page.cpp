/*
 * Turns a grid query into request parameters and reads the items and totals out of the paged
 * reply. A null reply counts as an empty object, while a reply of another wrong kind throws
 * std::runtime_error.
 */
#include "features/admin/frame/admin_server_page.h"

#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace admin_server_page_detail {

// The empty object is static because a reference to it is returned.
const Json& replyObject(const Json& reply)
{
    static const Json empty = Json::object();
    if (reply.is_null())
        return empty;
    if (!reply.is_object())
        throw std::runtime_error("admin page: the reply is not an object");
    return reply;
}

qint64 wholeMember(const Json& object, const char* key, qint64 fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_number())
        throw std::runtime_error(std::string("admin page: \"") + key + "\" is not a number");
    if (it->is_number_integer())
        return it->get<qint64>();
    // Fractions are cut toward zero, so 2.9 reads as 2; a non-finite number gives the fallback.
    const double value = it->get<double>();
    return std::isfinite(value) ? qint64(std::trunc(value)) : fallback;
}

} // namespace admin_server_page_detail

RequestOptions adminServerPageRequest(const AdminGridQuery& query)
{
    RequestOptions options;
    options.query = {{QStringLiteral("page"), QString::number(query.page)},
                     {QStringLiteral("limit"), QString::number(query.limit)}};
    // A search of only spaces sends no parameter at all.
    const QString search = query.search.trimmed();
    if (!search.isEmpty())
        options.query.push_back({QStringLiteral("search"), search});
    return options;
}

// The pointers refer into `reply`, which must outlive them and stay unmodified. Elements that are
// not objects are skipped, so the result can be shorter than "items".
std::vector<const Json*> adminServerPageItems(const Json& reply)
{
    const Json& data = admin_server_page_detail::replyObject(reply);
    std::vector<const Json*> out;
    const auto items = data.find("items");
    if (items == data.end() || items->is_null())
        return out;
    if (!items->is_array())
        throw std::runtime_error("admin page: \"items\" is not a list");
    for (const Json& item : *items)
        if (item.is_object())
            out.push_back(&item);
    return out;
}

AdminServerPageTotals adminServerPageTotals(const Json& reply, const AdminGridQuery& query)
{
    namespace d = admin_server_page_detail;
    const Json& data = d::replyObject(reply);
    Json meta = Json::object();
    // The first of the two that is an object wins; they are never merged.
    for (const char* key : {"meta", "pagination"}) {
        const auto it = data.find(key);
        if (it != data.end() && it->is_object()) {
            meta = *it;
            break;
        }
    }
    AdminServerPageTotals totals;
    totals.total = int(d::wholeMember(meta, "total", 0));
    const qint64 limit = d::wholeMember(meta, "limit", query.limit);
    totals.page = int(d::wholeMember(meta, "page", query.page));
    // Rounds up: 21 rows at limit 10 give (21 + 9) / 10 = 3 pages. A limit of zero or less gives 0
    // pages instead of dividing by it.
    totals.totalPages = limit > 0 ? int((qint64(totals.total) + limit - 1) / limit) : 0;
    return totals;
}

} // namespace ferrolyn
