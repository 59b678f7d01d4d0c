/*
 * Turns the typed fee texts into numbers and back. One parser, readPlainDecimal, feeds both the
 * percent and amount conversion and the submit check, so both start from the same idea of a
 * number. No state is kept: each result depends only on the text and the total passed in.
 */
#include "ui/desktop/order_detail/restocking_fee_rules.h"

#include "core/utils/number_text.h"

#include <QRegularExpression>

#include <cmath>

namespace ferrolyn {

QString restockingFeeTotalText(double baseTotal)
{
    return QStringLiteral("$ ") + formatGrouped(baseTotal, 2);
}

QString restockingFeeAmountHint(double baseTotal)
{
    return QString::number(baseTotal * 20 / 100, 'f', 2);
}

std::optional<double> readPlainDecimal(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral(R"(^(\d+\.?\d*|\.\d+)$)"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {

std::optional<QString> restockingFeeLinked(const QString& text, double baseTotal, bool fromPercent)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // Written as a negation so that a NaN total is refused along with zero, which the division
    // below could not take.
    if (!(baseTotal > 0))
        return std::nullopt;
    const std::optional<double> v = readPlainDecimal(t);
    if (!v)
        return std::nullopt;
    // With a total of 200, the percent "12.5" gives "25.00" and the amount "25" gives "12.50".
    const double out = fromPercent ? baseTotal * *v / 100 : *v / baseTotal * 100;
    return QString::number(out, 'f', 2);
}

} // namespace

std::optional<QString> restockingFeeAmountForPercent(const QString& percentText, double baseTotal)
{
    return restockingFeeLinked(percentText, baseTotal, true);
}

std::optional<QString> restockingFeePercentForAmount(const QString& amountText, double baseTotal)
{
    return restockingFeeLinked(amountText, baseTotal, false);
}

RestockingFeeCheck checkRestockingFeeAmount(const QString& amountText, double baseTotal)
{
    const QString t = amountText.trimmed();
    if (t.isEmpty())
        return {};
    const std::optional<double> v = readPlainDecimal(t);
    if (!v)
        return {false, QStringLiteral("Enter the fee as a dollar amount, like 125.50.")};
    const int point = t.indexOf(QLatin1Char('.'));
    // "125.505" has three characters after the point and is refused; "125." has none and passes.
    if (point >= 0 && t.size() - point - 1 > 2)
        return {false, QStringLiteral("Use at most two decimals.")};
    if (!(*v > 0))
        return {false, QStringLiteral("The fee must be more than $0.00.")};
    if (baseTotal > 0 && *v > baseTotal + 1e-9)
        return {false, QStringLiteral("The fee can't be more than the total (") + restockingFeeTotalText(baseTotal)
                           + QStringLiteral(").")};
    return {true, QString()};
}

} // namespace ferrolyn
