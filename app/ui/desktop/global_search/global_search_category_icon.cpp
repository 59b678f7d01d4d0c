/*
 * Picks the SVG for a search category and paints it through a renderer that is loaded on first use
 * and kept for the rest of the process.
 */
#include "ui/desktop/global_search/global_search_category_icon.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace ferrolyn {

std::optional<QString> globalSearchCategoryIconPath(GlobalSearchCategory category)
{
    switch (category) {
    case GlobalSearchCategory::pricing: return QStringLiteral(":/assets/search_result_icons/instant_pricing.svg");
    case GlobalSearchCategory::quote: return QStringLiteral(":/assets/search_result_icons/quoting.svg");
    case GlobalSearchCategory::purchase: return QStringLiteral(":/assets/search_result_icons/purchasing.svg");
    case GlobalSearchCategory::order: return QStringLiteral(":/assets/search_result_icons/order_management.svg");
    case GlobalSearchCategory::previewOrder:
    case GlobalSearchCategory::claimOrder: return std::nullopt;
    }
    // Reached for a value outside the listed enumerators; the switch has no default, so compilers
    // can warn about a new one.
    return std::nullopt;
}

bool paintGlobalSearchCategoryIcon(QPainter& painter, GlobalSearchCategory category, const QRectF& box)
{
    const std::optional<QString> path = globalSearchCategoryIconPath(category);
    if (!path)
        return false;
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    // operator[] inserts a null pointer for a new path, and the reference lets the next lines fill
    // that slot. A renderer that failed to load stays cached too and is not retried.
    std::shared_ptr<QSvgRenderer>& renderer = renderers[*path];
    if (!renderer)
        renderer = std::make_shared<QSvgRenderer>(*path);
    if (!renderer->isValid())
        return false;
    renderer->render(&painter, box);
    return true;
}

} // namespace ferrolyn
