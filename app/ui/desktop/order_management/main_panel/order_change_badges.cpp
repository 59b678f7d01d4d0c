/*
 * Works out the change badges of an order being edited from its undo steps, comparing them with
 * the order's base lines for quantities and with the shown date for the header. Both badge
 * functions give nothing outside edit mode. They read the same stack in opposite ways: for a line
 * the last matching step decides, while for the header date the first one does, because it holds
 * the value from before any change.
 */
#include "ui/desktop/order_management/main_panel/order_change_badges.h"

#include "ui/desktop/order_management/main_panel/order_main_panel.h"

#include <cmath>

namespace ferrolyn {

namespace order_change_badges_detail {

// A whole number is printed as an integer, since QString::number on a double keeps six significant
// digits: 1234567 would come out as 1.23457e+06. A missing or non-finite quantity gives empty
// text.
QString baseQuantityText(const std::optional<double>& quantity)
{
    if (!quantity || !std::isfinite(*quantity))
        return {};
    if (*quantity == std::trunc(*quantity))
        return QString::number(static_cast<qint64>(*quantity));
    return QString::number(*quantity);
}

} // namespace order_change_badges_detail

QMap<int, LineChangeBadge> orderLineChangeBadges(const std::vector<OrderEditUndoEntry>& undoStack,
                                                 const OrderEditOrder* order, const QSet<int>& justCommitted,
                                                 bool isEditing)
{
    QMap<int, LineChangeBadge> out;
    if (!isEditing)
        return out;
    for (const OrderEditUndoEntry& step : undoStack) {
        if (step.field != OrderEditUndoField::qty || !step.lineNumber)
            continue;
        const int n = *step.lineNumber;
        const CreatePoLine* base = order ? order->baseLine(n) : nullptr;
        LineChangeBadge badge;
        // Without an order, a base line or a cart item id on it, there is no earlier quantity to
        // quote, so the line counts as added.
        if (base && base->cartItemId) {
            badge.content.title = QStringLiteral("Quantity Change");
            badge.content.detail = QStringLiteral("Originally ") +
                                   order_change_badges_detail::baseQuantityText(base->quantity) + QLatin1Char(' ') +
                                   base->quantityUnit.toUpper(); // as the unit picker shows it
        } else {
            badge.content.title = QStringLiteral("Line Added");
        }
        badge.justSaved = justCommitted.contains(n);
        out.insert(n, badge);
    }
    return out;
}

std::optional<SlideLabelContent> orderHeaderDeliveryDateBadge(const std::vector<OrderEditUndoEntry>& undoStack,
                                                              const std::optional<QDateTime>& shownDate,
                                                              bool isEditing)
{
    if (!isEditing)
        return std::nullopt;
    for (const OrderEditUndoEntry& step : undoStack) {
        // With steps 3/7 to 3/9 and 3/9 to 3/12, the loop ends at the first one and the badge
        // reads "Originally 3/7/25".
        if (step.field != OrderEditUndoField::headerDeliveryDate)
            continue;
        if (!step.previousValue || !step.previousValue->isValid())
            return std::nullopt;
        const QDate before = step.previousValue->date();
        // Days are compared without their times, so a changed hour alone raises no badge.
        if (shownDate && shownDate->isValid() && shownDate->date() == before)
            return std::nullopt;
        return SlideLabelContent{QStringLiteral("Date Change"), QStringLiteral("Originally ") + orderPanelShortDate(before)};
    }
    return std::nullopt;
}

} // namespace ferrolyn
