/*
 * Maps search categories to labels and pages, and flattens search results into the rows of the
 * drop-down. Row building gives hits a running number, which the drop-down uses for keyboard
 * selection, hover and taps. Nothing here keeps state.
 */
#include "ui/desktop/chrome/global_search_rules.h"

namespace ferrolyn {

QString globalSearchCategoryLabel(GlobalSearchCategory category)
{
    switch (category) {
    case GlobalSearchCategory::previewOrder: return QStringLiteral("Preview Orders");
    case GlobalSearchCategory::claimOrder: return QStringLiteral("Claim Orders");
    case GlobalSearchCategory::pricing: return QStringLiteral("Instant Price Search");
    case GlobalSearchCategory::quote: return QStringLiteral("Quoting");
    case GlobalSearchCategory::purchase: return QStringLiteral("Purchasing");
    case GlobalSearchCategory::order: return QStringLiteral("Order Management");
    }
    return {};
}

// An exact, case-sensitive match against the texts of globalSearchCategoryLabel(); changing a
// label there means changing it here too.
std::optional<QString> routeForCategoryLabel(const QString& label)
{
    if (label == QLatin1String("Instant Price Search"))
        return QStringLiteral("/home");
    if (label == QLatin1String("Quoting"))
        return QStringLiteral("/quote");
    if (label == QLatin1String("Purchasing"))
        return QStringLiteral("/create-po");
    if (label == QLatin1String("Order Management"))
        return QStringLiteral("/order-management");
    if (label == QLatin1String("Preview Orders"))
        return QStringLiteral("/preview-order");
    if (label == QLatin1String("Claim Orders"))
        return QStringLiteral("/claim-order");
    return std::nullopt;
}

std::vector<GlobalSearchDropdownRow> globalSearchDropdownRows(const std::optional<GlobalSearchGroups>& groups,
                                                              const std::optional<std::vector<GlobalSearchResultItem>>& flat)
{
    using Row = GlobalSearchDropdownRow;
    std::vector<Row> rows;
    int number = 0;
    // A flat list that is present but empty still wins, and yields no rows even if there are
    // groups.
    if (flat) {
        for (const auto& item : *flat)
            rows.push_back(Row{Row::Kind::hit, item.label, number++, item});
        return rows;
    }
    if (!groups)
        return rows;
    for (const auto& [label, items] : *groups) {
        // Skipping the whole group avoids a heading with nothing under it. Groups of 2, 0 and 1
        // hits give heading, 0, 1, divider, heading, 2, divider.
        if (items.empty())
            continue;
        rows.push_back(Row{Row::Kind::heading, label.toUpper(), -1, std::nullopt});
        for (const auto& item : items)
            rows.push_back(Row{Row::Kind::hit, item.label, number++, item});
        rows.push_back(Row{Row::Kind::divider, QString(), -1, std::nullopt});
    }
    return rows;
}

QString globalSearchEmptyText(const QString& query) { return QStringLiteral("No result found for text ") + query; }

// A triangle wave: 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 0.5. It ends where it began, so a
// looping animation shows no jump.
double globalSearchShimmerPhase(double t) { return t <= 0.5 ? 2 * t : 2 * (1 - t); }

} // namespace ferrolyn
