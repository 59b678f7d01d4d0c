#pragma once

// The paging contract of every admin list: the query a grid sends (page from
// 1, page size, search text as typed), the page it shows, and the local pager
// over a list that was loaded whole. Sorting is done on the whole list before
// the page is cut, so a sorted grid shows the first rows of the sorted list,
// not the rows of one page reordered.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

struct AdminGridQuery {
    int page = 1;
    int limit = 10;
    QString search;

    // `page` given; `pageSize` and `search` replace the current values when given.
    AdminGridQuery copyWith(int newPage, std::optional<int> pageSize = std::nullopt,
                            std::optional<QString> newSearch = std::nullopt) const
    {
        return AdminGridQuery{newPage, pageSize.value_or(limit), newSearch.value_or(search)};
    }
    bool operator==(const AdminGridQuery&) const = default;
};

// The start query of every admin list.
inline const AdminGridQuery kAdminGridStartQuery{};

// The page sizes the grid offers.
inline const std::vector<int> kAdminGridPageSizes{10, 25, 50, 100};

enum class AdminSortDirection { Ascending, Descending };

struct AdminGridSort {
    int column = -1;
    AdminSortDirection direction = AdminSortDirection::Ascending;
    bool operator==(const AdminGridSort&) const = default;
};

// A click on sortable header `column`: another column (or none) sorts it
// ascending, ascending turns descending, descending clears the sort.
std::optional<AdminGridSort> nextAdminGridSort(const std::optional<AdminGridSort>& current, int column);

// The position of the page in a list of `total` rows after the search.
struct AdminGridWindow {
    int total = 0;
    int totalPages = 0;
    int page = 1;
    int first = 0; // index of the page's first row
    int count = 0; // rows on the page
};
AdminGridWindow adminGridWindow(int total, const AdminGridQuery& query);

// True when the trimmed, lower-cased `needle` is empty or one of `texts`,
// lower-cased, contains it.
bool adminGridMatches(const QStringList& texts, const QString& loweredNeedle);
QString adminGridNeedle(const QString& search);

// The pagination bar's buttons: page numbers, with 0 standing for "…".
std::vector<int> adminGridPageButtons(int page, int totalPages);
// "1234 total"; empty when the total is 0.
QString adminGridTotalLabel(int total);

template <typename T>
struct AdminGridPage {
    std::vector<T> items;
    int total = 0;
    int totalPages = 0;
    int page = 1;
    bool operator==(const AdminGridPage&) const = default;

    // One page of a list held in memory. With `less` the kept rows are sorted
    // (stable) before the page is cut.
    static AdminGridPage fromLocal(const std::vector<T>& rows, const AdminGridQuery& query,
                                   const std::function<QStringList(const T&)>& searchTexts,
                                   const std::function<bool(const T&, const T&)>& less = {})
    {
        const QString needle = adminGridNeedle(query.search);
        std::vector<const T*> kept;
        kept.reserve(rows.size());
        for (const T& row : rows) {
            if (needle.isEmpty() || adminGridMatches(searchTexts(row), needle))
                kept.push_back(&row);
        }
        const AdminGridWindow window = adminGridWindow(int(kept.size()), query);
        AdminGridPage out;
        out.total = window.total;
        out.totalPages = window.totalPages;
        out.page = window.page;
        if (less) {
            // The whole list, stably: rows with equal keys keep one order on
            // every page, so none shows on two pages and none on no page.
            std::stable_sort(kept.begin(), kept.end(), [&less](const T* a, const T* b) { return less(*a, *b); });
        }
        out.items.reserve(std::size_t(window.count));
        for (int i = window.first; i < window.first + window.count; ++i)
            out.items.push_back(*kept[std::size_t(i)]);
        return out;
    }
};

} // namespace ferrolyn
