/*
 * Builds the cell texts of the read-only lines table from plain numbers and units, leaving
 * grouping and decimals to the shared number helpers.
 */
#include "features/order_management/models/order_preview_line.h"

#include "core/utils/number_text.h"
#include "features/purchase_order/utils/create_po_format.h"

#include <cmath>

namespace ferrolyn {

QString formatOrderPreviewQuantity(double quantity)
{
    return numberText(quantity);
}

QString formatOrderPreviewExtended(double amount)
{
    // Infinite or NaN amounts show as "$0.00". The sign is added separately, so it lands after the
    // "$".
    const double v = std::isfinite(amount) ? amount : 0.0;
    QString grouped = formatGrouped(std::abs(v), 2);
    return QStringLiteral("$") + (v < 0 ? QStringLiteral("-") : QString()) + grouped;
}

QString formatOrderPreviewUnitPriceCell(double price, const QString& priceUnit, const QSet<QString>& fourDecimalUnits)
{
    QString text = formatCreatePoUnitPrice(price, fourDecimalUnits, priceUnit);
    if (!priceUnit.isEmpty())
        text += QLatin1Char(' ') + priceUnit;
    return text;
}

} // namespace ferrolyn
