#pragma once

// What the restocking-fee dialog shows and accepts, without widgets.

#include <QString>

#include <optional>

namespace ferrolyn {

// "$ " + the total grouped with two decimals ("$ 1,234,567.89").
QString restockingFeeTotalText(double baseTotal);
// 20 % of the total with two decimals and no separators (the amount hint).
QString restockingFeeAmountHint(double baseTotal);

// A plain decimal as typed (digits with at most one point, after trimming);
// none for anything else ("nan", "1e9", "-5", "12,5").
std::optional<double> readPlainDecimal(const QString& text);

// The text the linked field takes after the other one changed: empty when the
// edited text is empty, none (leave it) when the total is 0 or less or the
// text is not a plain decimal; else the value with two decimals.
std::optional<QString> restockingFeeAmountForPercent(const QString& percentText, double baseTotal);
std::optional<QString> restockingFeePercentForAmount(const QString& amountText, double baseTotal);

// Whether the amount may be submitted, and the field's message when it may not.
struct RestockingFeeCheck {
    bool ok = false;
    QString message; // empty while the field is empty
};
// A finite amount with 0 < fee <= total and at most two decimals. A total of
// 0 or less means the caller has none: only the upper bound is not checked.
RestockingFeeCheck checkRestockingFeeAmount(const QString& amountText, double baseTotal);

} // namespace ferrolyn
