/*
 * Builds the display strings of the order header and the state banner, plus one box height, from
 * their arguments alone. The date formatters share one constant locale; nothing else is kept
 * between calls, so the functions can be called in any order. The address formatters gather the
 * non-empty parts first and join them afterwards, which keeps stray separators out.
 */
#include "ui/desktop/order_detail/order_header_formats.h"

#include "core/utils/number_text.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace ferrolyn {

namespace order_header_formats_detail {
// Pinned to US English so day and month names don't follow the machine's language. Built on the
// first call and reused after that.
const QLocale& usLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}
} // namespace order_header_formats_detail

QString formatOrderDetailsDeliveryDate(const QDate& date)
{
    return order_header_formats_detail::usLocale().toString(date, QStringLiteral("dddd, MMMM d, yyyy"));
}

QString formatOrderDetailsPoCreateDate(const QDateTime& date)
{
    if (!date.isValid())
        return QStringLiteral("-");
    return order_header_formats_detail::usLocale().toString(date.date(), QStringLiteral("ddd, MMM dd, yyyy"));
}

QString formatOrderDetailsPoCreateTime(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    // Hours 0 and 12 both leave remainder 0 and must read 12: 00:30 gives "12:30AM", 21:05 gives
    // "09:05PM".
    const int hour = date.time().hour();
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2%3")
        .arg(h12, 2, 10, QLatin1Char('0'))
        .arg(date.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString formatOrderDetailsAddress(const OrderDetailsAddress& a)
{
    QStringList street;
    if (!a.line1.isEmpty())
        street << a.line1;
    if (a.line2 && !a.line2->isEmpty())
        street << *a.line2;
    QStringList cityState;
    if (!a.city.isEmpty())
        cityState << a.city;
    if (!a.stateCode.isEmpty())
        cityState << a.stateCode;
    // The comma belongs only between city and state; the ZIP follows after a blank. Without a
    // state, "Austin" and "78701" give "Austin 78701".
    QStringList cityLine;
    if (!cityState.isEmpty())
        cityLine << cityState.join(QStringLiteral(", "));
    if (!a.zip.isEmpty())
        cityLine << a.zip;
    const QString s = street.join(QStringLiteral(", "));
    const QString c = cityLine.join(QLatin1Char(' '));
    // The line break appears only when both halves have text, so a partial address never starts or
    // ends with an empty line.
    if (s.isEmpty())
        return c;
    if (c.isEmpty())
        return s;
    return s + QLatin1Char('\n') + c;
}

QString formatSellerHeaderAddress(const OrderDetailsAddress& a)
{
    QStringList parts;
    for (const QString& p : {a.line1.trimmed(), a.line2.value_or(QString()).trimmed(), a.city.trimmed()})
        if (!p.isEmpty())
            parts << p;
    // State and ZIP are joined first and added as one part, so the result reads "Austin, TX 78701"
    // with no comma before the ZIP.
    QStringList stateZip;
    if (!a.stateCode.trimmed().isEmpty())
        stateZip << a.stateCode.trimmed();
    if (!a.zip.trimmed().isEmpty())
        stateZip << a.zip.trimmed();
    if (!stateZip.isEmpty())
        parts << stateZip.join(QLatin1Char(' '));
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

QString formatSellerHeaderDeliveryDate(const QDate& date)
{
    return order_header_formats_detail::usLocale().toString(date, QStringLiteral("ddd, MMMM dd, yyyy"));
}

QString formatOrderHeaderWeight(double pounds)
{
    // NaN and infinity show as "0". Halves round away from zero: 1234.5 becomes 1235 before
    // grouping.
    if (!std::isfinite(pounds))
        return QStringLiteral("0");
    return formatGrouped(std::round(pounds), 0);
}

bool isPickupFreightTerm(const QString& freightTerm)
{
    return freightTerm == QLatin1String("Will Call");
}

QString orderNewLineLabel(const QString& freightTerm)
{
    return isPickupFreightTerm(freightTerm) ? QStringLiteral("Pickup New Line by:")
                                            : QStringLiteral("Deliver New Line by:");
}

QString orderStateBannerText(bool isSeller, bool isCanceled, bool isClosed, const std::optional<QString>& cancelDate,
                             std::optional<double> restockingFee)
{
    const QString date = cancelDate.value_or(QString());
    // Canceled is tested first and wins when both flags are set. A positive fee selects the fee
    // sentence, with 12.5 printed as "$12.50"; a missing or zero fee selects the sentence naming
    // the other party, so a seller reads "buyer".
    if (isCanceled) {
        if (restockingFee && *restockingFee > 0)
            return QStringLiteral("This order was canceled with a $") + QString::number(*restockingFee, 'f', 2)
                + QStringLiteral(" restocking fee on ") + date + QLatin1Char('.');
        return QStringLiteral("This order was canceled by the ") + (isSeller ? QStringLiteral("buyer") : QStringLiteral("supplier"))
            + QStringLiteral(" on ") + date + QStringLiteral(". ");
    }
    if (isClosed)
        return QStringLiteral("This order was closed.");
    return {};
}

double orderLinesBoxHeight(bool isEditMode, int visibleLines)
{
    if (isEditMode)
        return 600;
    // No visible lines still reserves one row: 162 + 52 + 0 + 16 = 230. Three lines give 486 + 52
    // + 48 + 16 = 602.
    const int rows = std::max(visibleLines, 1);
    return rows * 162.0 + 52 + (rows - 1) * 24.0 + 16;
}

} // namespace ferrolyn
