#pragma once

// What the buyer changed in an edit, as the badges show it: a tick on every
// line whose quantity changed ("Quantity Change", "Originally 10 PC", or
// "Line Added" for a new line) and one on the header date ("Date Change",
// "Originally 3/7/25") while it differs from the date before the first change.

#include "features/order_management/edit/order_edit_controller.h"
#include "ui/desktop/line_items/cells/slide_labels.h"

#include <QMap>
#include <QSet>

#include <optional>
#include <vector>

namespace ferrolyn {

// Empty outside edit mode. Steps are read oldest first; a later step of the
// same line replaces the earlier badge. A line whose quantity was just
// committed carries the saved flag.
QMap<int, LineChangeBadge> orderLineChangeBadges(const std::vector<OrderEditUndoEntry>& undoStack,
                                                 const OrderEditOrder* order, const QSet<int>& justCommitted,
                                                 bool isEditing);

// None outside edit mode, and none while the shown date is the one from
// before the first date change.
std::optional<SlideLabelContent> orderHeaderDeliveryDateBadge(const std::vector<OrderEditUndoEntry>& undoStack,
                                                              const std::optional<QDateTime>& shownDate,
                                                              bool isEditing);

} // namespace ferrolyn
