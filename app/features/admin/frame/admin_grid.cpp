/*
 * Holds the arithmetic behind admin lists: sort cycling, page bounds, search matching and pager
 * buttons. The functions keep no state; AdminGridPage::fromLocal filters with adminGridNeedle and
 * adminGridMatches, then passes the number of rows left to adminGridWindow.
 */
#include "features/admin/frame/admin_grid.h"

#include <set>

namespace ferrolyn {

std::optional<AdminGridSort> nextAdminGridSort(const std::optional<AdminGridSort>& current, int column)
{
    if (!current || current->column != column)
        return AdminGridSort{column, AdminSortDirection::Ascending};
    if (current->direction == AdminSortDirection::Ascending)
        return AdminGridSort{column, AdminSortDirection::Descending};
    return std::nullopt;
}

AdminGridWindow adminGridWindow(int total, const AdminGridQuery& query)
{
    AdminGridWindow w;
    w.total = std::max(0, total);
    // A limit below 1 would divide by zero. With 23 rows, limit 10 and page 9 asked, the result is
    // page 3 of 3, first 20, count 3.
    const int limit = std::max(1, query.limit);
    w.totalPages = w.total == 0 ? 0 : (w.total + limit - 1) / limit;
    w.page = w.totalPages == 0 ? 1 : std::clamp(query.page, 1, w.totalPages);
    w.first = std::min(w.total, (w.page - 1) * limit);
    w.count = std::min(limit, w.total - w.first);
    return w;
}

QString adminGridNeedle(const QString& search)
{
    return search.trimmed().toLower();
}

bool adminGridMatches(const QStringList& texts, const QString& loweredNeedle)
{
    if (loweredNeedle.isEmpty())
        return true;
    for (const QString& text : texts) {
        if (text.contains(loweredNeedle, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::vector<int> adminGridPageButtons(int page, int totalPages)
{
    std::vector<int> out;
    if (totalPages <= 0)
        return out;
    if (totalPages <= 9) {
        for (int p = 1; p <= totalPages; ++p)
            out.push_back(p);
        return out;
    }
    // The set sorts and removes overlaps; numbers out of range are skipped below. Page 10 of 20
    // gives 1, 0, 8 to 12, 0, 18, 19, 20.
    std::set<int> pages{1, totalPages - 2, totalPages - 1, totalPages};
    for (int p = page - 2; p <= page + 2; ++p)
        pages.insert(p);
    int last = 0;
    for (int p : pages) {
        if (p < 1 || p > totalPages)
            continue;
        if (last != 0 && p != last + 1)
            out.push_back(0);
        out.push_back(p);
        last = p;
    }
    return out;
}

QString adminGridTotalLabel(int total)
{
    if (total <= 0)
        return QString();
    return QString::number(total) + QStringLiteral(" total");
}

} // namespace ferrolyn
