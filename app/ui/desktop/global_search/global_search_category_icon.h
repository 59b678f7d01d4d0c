#pragma once

// The 14-pixel picture of a search category that cards draw before their title.

#include "ui/desktop/chrome/global_search_rules.h"

#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace ferrolyn {

// "assets/search_result_icons/<name>.svg"; none for the seller's categories.
std::optional<QString> globalSearchCategoryIconPath(GlobalSearchCategory category);
// Draws it into `box`; false when the category has no picture.
bool paintGlobalSearchCategoryIcon(QPainter& painter, GlobalSearchCategory category, const QRectF& box);

} // namespace ferrolyn
