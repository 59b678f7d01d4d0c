#pragma once

// Money and unit-price texts of the order screens: grouped, fixed decimals, no currency sign.

#include <QDate>
#include <QSet>
#include <QString>

namespace ferrolyn {

// Two decimals, "," every three digits, half-up on the shortest decimal text;
// "-" only when a non-zero digit remains after rounding.
QString formatCreatePoMoney(double value);
// Four decimals for a unit (trimmed, lower-cased) in `fourDecimalUnits`, else two.
QString formatCreatePoUnitPrice(double value, const QSet<QString>& fourDecimalUnits, const QString& unit);

// "M/D/YY" without leading zeros (1 June 2026 -> "6/1/26", 5 March 2009 -> "3/5/9").
QString shortDraftDate(const QDate& date);

} // namespace ferrolyn
