#pragma once

// Widget-free rules of the header's global search: the categories and their
// pages, and the rows of the results drop-down.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ferrolyn {

enum class GlobalSearchCategory { previewOrder, claimOrder, pricing, quote, purchase, order };

// "Preview Orders", "Claim Orders", "Instant Price Search", "Quoting", "Purchasing", "Order Management".
QString globalSearchCategoryLabel(GlobalSearchCategory category);

struct GlobalSearchResultItem {
    QString id;
    GlobalSearchCategory category = GlobalSearchCategory::order;
    QString label;
    std::optional<QString> dateText;
    bool operator==(const GlobalSearchResultItem&) const = default;
};

// Display label -> hits, in category order.
using GlobalSearchGroups = std::vector<std::pair<QString, std::vector<GlobalSearchResultItem>>>;

// The page a category label leads to; none for "All" and unknown labels.
std::optional<QString> routeForCategoryLabel(const QString& label);

struct GlobalSearchDropdownRow {
    enum class Kind { heading, hit, divider };
    Kind kind = Kind::hit;
    // Heading: the label in upper case; hit: the hit's label.
    QString text;
    // Hits are numbered from 0 across all groups in display order; -1 otherwise.
    int hitNumber = -1;
    std::optional<GlobalSearchResultItem> item;
};

// Grouped: heading, hits, divider per non-empty group. Flat: hits only.
// The flat list wins when both are given.
std::vector<GlobalSearchDropdownRow> globalSearchDropdownRows(const std::optional<GlobalSearchGroups>& groups,
                                                              const std::optional<std::vector<GlobalSearchResultItem>>& flat);

// "No result found for text " + the query as typed.
QString globalSearchEmptyText(const QString& query);

// Shimmer phase for the animation value t in [0, 1]: 0 -> 1 -> 0 once per cycle.
double globalSearchShimmerPhase(double t);

} // namespace ferrolyn
