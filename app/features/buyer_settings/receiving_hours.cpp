/*
 * Turns stored hour texts into display text and decides how picking an hour changes a day. Hours
 * are whole numbers on a 24-hour clock kept as text, or "closed". A menu takes its values from the
 * choices, tests each against the row's other end, and gets back a changed copy of the row.
 */
#include "features/buyer_settings/receiving_hours.h"

namespace ferrolyn {

QString formatShipmentHour(const QString& value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("closed") || v.isEmpty())
        return QStringLiteral("Closed");
    bool ok = false;
    const int h = v.toInt(&ok);
    if (!ok)
        return value;
    if (h == 0)
        return QStringLiteral("12 am");
    if (h == 12)
        return QStringLiteral("12 pm");
    // Midnight and noon are handled above, so "9" gives "9 am" and "17" gives "5 pm".
    return h < 12 ? QStringLiteral("%1 am").arg(h) : QStringLiteral("%1 pm").arg(h - 12);
}

QString formatHoursRow(const ReceivingHoursRow& row)
{
    const QString day = row.displayName.isEmpty() ? row.day.left(3) : row.displayName;
    if (!row.isAvailable)
        return day + QStringLiteral(" Closed");
    return day + QLatin1Char(' ') + formatShipmentHour(row.from) + QStringLiteral(" - ") + formatShipmentHour(row.to);
}

QStringList receivingHourChoices(bool isFrom)
{
    QStringList out;
    // The latest start, 13, lies before 18 and the earliest end, 10, lies after 3, so a closed day
    // can open from either menu with its end after its start.
    const int first = isFrom ? 3 : 10;
    const int last = isFrom ? 13 : 18;
    for (int h = first; h <= last; ++h)
        out << QString::number(h);
    out << QStringLiteral("closed");
    return out;
}

bool isReceivingHourSelectable(const ReceivingHoursRow& row, bool isFrom, const QString& value)
{
    bool ok = false;
    const int picked = value.toInt(&ok);
    // A text that is no number, such as "closed", sets no limit, whether it is the picked value or
    // the other end.
    if (!ok)
        return true;
    bool otherOk = false;
    const int other = (isFrom ? row.to : row.from).toInt(&otherOk);
    if (!otherOk)
        return true;
    // Equal hours are refused: with an end of "12", a start of 11 passes and 12 does not.
    return isFrom ? picked < other : picked > other;
}

ReceivingHoursRow applyReceivingHourSelection(ReceivingHoursRow row, bool isFrom, const QString& value)
{
    const auto isClosed = [](const QString& v) { return v.trimmed().compare(QLatin1String("closed"), Qt::CaseInsensitive) == 0; };
    // Closing either end closes both, so a row never keeps one open end after a pick.
    if (isClosed(value)) {
        row.from = QStringLiteral("closed");
        row.to = QStringLiteral("closed");
        row.isAvailable = false;
        return row;
    }
    if (isFrom) {
        row.from = value;
        if (isClosed(row.to))
            row.to = QStringLiteral("18");
    } else {
        row.to = value;
        if (isClosed(row.from))
            row.from = QStringLiteral("3");
    }
    row.isAvailable = true;
    return row;
}

} // namespace ferrolyn
