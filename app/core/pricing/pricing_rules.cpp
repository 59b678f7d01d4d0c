#include "core/pricing/pricing_rules.h"

#include "core/utils/number_text.h"

#include <QRegularExpression>

#include <cmath>

namespace ferrolyn {

int pricePrecisionForUnit(const QString& unit, const QSet<QString>& fourDecimalUnits, bool isSafeProductCode)
{
    if (isSafeProductCode)
        return 2;
    return fourDecimalUnits.contains(unit.trimmed().toLower()) ? 4 : 2;
}

QString toFixedLikeIntl(double value, int decimals)
{
    decimals = std::max(0, decimals);
    if (!std::isfinite(value) || realText(value).contains(QLatin1Char('e')))
        return QString::number(value, 'f', decimals);
    return fixedHalfUp(value, decimals);
}

QString formatPriceWithCommas(double price, int decimals)
{
    if (!std::isfinite(price) || realText(price).contains(QLatin1Char('e')))
        return toFixedLikeIntl(price, decimals);
    return formatGrouped(price, decimals);
}

const std::vector<std::pair<QString, QString>>& neutralPriceColumns()
{
    static const std::vector<std::pair<QString, QString>> columns{
        {QStringLiteral("ft"), QStringLiteral("Neutral_Pricing_Ft")},
        {QStringLiteral("pc"), QStringLiteral("Neutral_Pricing_Ea")},
        {QStringLiteral("lb"), QStringLiteral("Neutral_Pricing_LB")},
        {QStringLiteral("cwt"), QStringLiteral("Neutral_Pricing_CWT")},
    };
    return columns;
}

double catalogPriceValue(const Json* cell)
{
    if (!cell)
        return 0;
    if (cell->is_number())
        return cell->get<double>();
    if (!cell->is_string())
        return 0;
    static const QRegularExpression strip(QStringLiteral("[\\$,\\s]"));
    QString text = fromStd(cell->get_ref<const std::string&>());
    text.remove(strip);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

double buyerSpreadMultiplier(bool isDiscounted, bool isSafeProduct, double discountRate)
{
    if (isSafeProduct)
        return 1;
    return isDiscounted ? discountRate : 1;
}

ProductPriceMap applyBuyerSpreadToPriceMap(const ProductPriceMap& prices, bool isDiscounted,
                                           const std::function<bool(const QString&)>& isSafe, double discountRate)
{
    ProductPriceMap out;
    for (auto it = prices.cbegin(); it != prices.cend(); ++it) {
        const bool safe = isSafe && isSafe(it.key());
        const double factor = isDiscounted && !safe ? discountRate : 1.0;
        UnitPrices units;
        for (auto u = it.value().cbegin(); u != it.value().cend(); ++u)
            units.insert(u.key(), u.value() * factor);
        out.insert(it.key(), units);
    }
    return out;
}

} // namespace ferrolyn
