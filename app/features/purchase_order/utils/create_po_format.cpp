/*
 * Turns amounts and dates into screen text; both number formatters go through grouped() and differ
 * only in how many decimals they ask for.
 */
#include "features/purchase_order/utils/create_po_format.h"

#include "core/utils/number_text.h"

#include <cmath>

namespace ferrolyn {

namespace {

QString grouped(double value, int decimals)
{
    if (!std::isfinite(value) || realText(value).contains(QLatin1Char('e')))
        return QString::number(value, 'f', decimals);
    QString text = formatGrouped(value, decimals);
    // A small negative such as -0.004 can round to "-0.00"; with no digit from 1 to 9 left, the
    // sign is dropped.
    if (text.startsWith(QLatin1Char('-'))) {
        bool nonZero = false;
        for (const QChar c : text)
            if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
                nonZero = true;
        if (!nonZero)
            text.remove(0, 1);
    }
    return text;
}

} // namespace

QString formatCreatePoMoney(double value)
{
    return grouped(value, 2);
}

QString formatCreatePoUnitPrice(double value, const QSet<QString>& fourDecimalUnits, const QString& unit)
{
    // Only the unit is normalised, so the set's entries must be lower case for " FT " to match
    // "ft".
    return grouped(value, fourDecimalUnits.contains(unit.trimmed().toLower()) ? 4 : 2);
}

QString shortDraftDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year() % 100);
}

} // namespace ferrolyn
