#pragma once

// One page of a server-paged admin list: the query sent as "page", "limit"
// and, when not blank, the trimmed "search"; the reply's "items" objects as
// rows and its "meta" (or "pagination") totals, the sent page and limit
// standing in for missing ones.

#include "core/network/models/http_types.h"
#include "features/admin/frame/admin_grid.h"
#include "core/utils/json.h"

#include <functional>

namespace ferrolyn {

RequestOptions adminServerPageRequest(const AdminGridQuery& query);

// The totals of a reply object: total, page, and the pages of the limit
// (0 when the limit is not positive). Throws std::runtime_error for a
// member of the wrong kind.
struct AdminServerPageTotals {
    int total = 0;
    int page = 1;
    int totalPages = 0;
};
AdminServerPageTotals adminServerPageTotals(const Json& reply, const AdminGridQuery& query);

// The reply's item objects, in order (other entries skipped). A null reply
// is empty; a reply that is no object, or "items" that is no list, throws.
std::vector<const Json*> adminServerPageItems(const Json& reply);

template <typename T>
AdminGridPage<T> adminServerPage(const Json& reply, const AdminGridQuery& query,
                                 const std::function<T(const Json&)>& readRow)
{
    AdminGridPage<T> page;
    for (const Json* item : adminServerPageItems(reply))
        page.items.push_back(readRow(*item));
    const AdminServerPageTotals totals = adminServerPageTotals(reply, query);
    page.total = totals.total;
    page.page = totals.page;
    page.totalPages = totals.totalPages;
    return page;
}

} // namespace ferrolyn
