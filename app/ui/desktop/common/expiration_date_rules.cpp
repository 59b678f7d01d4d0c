/*
 * Date arithmetic behind a typed expiration date and the calendar that picks one. maskDate shapes
 * raw input into the slash form that tryParseMdY reads once it is complete, and formatMdY turns a
 * date back into that form. The three cell builders take a view month and mark their cells against
 * the selected date, today and a range. calendarHeaderText and calendarStep must stay in line with
 * them, since the years view relies on one window of twelve years. Nothing here keeps state apart
 * from a constant list of month names.
 */
#include "ui/desktop/common/expiration_date_rules.h"

namespace ferrolyn {

QString maskDate(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    digits.truncate(8);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        out += digits[i];
        // A slash is added only when another digit follows, so "12" stays "12", "123" becomes
        // "12/3" and "12252030" becomes "12/25/2030". Without that condition, deleting back to two
        // digits would put the slash straight back.
        if ((i == 1 || i == 3) && i + 1 < digits.size())
            out += QLatin1Char('/');
    }
    return out;
}

std::optional<QDate> tryParseMdY(const QString& text)
{
    // Half-typed or unpadded text stops here: "1/2/2030" has only 8 characters.
    if (text.size() < 10)
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        if (part.isEmpty())
            return std::nullopt;
        // toInt would also accept a sign, as in "+5", so each character is checked first. The ok
        // flag then catches digit runs too long for an int.
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        bool ok = false;
        numbers[i] = part.toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const int month = numbers[0], day = numbers[1], year = numbers[2];
    if (month < 1 || month > 12)
        return std::nullopt;
    const QDate date(year, month, day);
    // Rejects days the month lacks, such as 02/30/2030.
    if (!date.isValid() || date.month() != month || date.day() != day)
        return std::nullopt;
    return date;
}

QString formatMdY(const QDate& date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

bool sameDay(const QDate& a, const QDate& b)
{
    // Two invalid dates do not count as the same day, unlike with QDate's own ==.
    return a.isValid() && b.isValid() && a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

QDate maxSelectableDate(const QDate& today)
{
    const QDate later(today.year() + 10, today.month(), today.day());
    if (later.isValid())
        return later;
    // Reached when today is 29 February and the target year has none: 2024-02-29 gives 2034-02-01,
    // then 2034-03-01.
    return QDate(today.year() + 10, today.month(), 1).addMonths(1);
}

const QStringList& shortMonthNames()
{
    static const QStringList names{
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    return names;
}

std::vector<CalendarCell> calendarDayCells(const QDate& viewMonth, const std::optional<QDate>& selected,
                                           const QDate& today, const SelectableRange& range)
{
    const QDate first(viewMonth.year(), viewMonth.month(), 1);
    // The remainder turns Sunday's 7 into 0, so a month starting on Sunday has no leading days.
    // March 2025 starts on a Saturday (6), so its grid starts on 23 February.
    const QDate start = first.addDays(-(first.dayOfWeek() % 7)); // Qt: Monday 1 ... Sunday 7
    std::vector<CalendarCell> cells;
    cells.reserve(42);
    // Six full weeks fit every month: at most 6 leading days plus 31 make 37. The grid therefore
    // keeps its size from month to month.
    for (int i = 0; i < 42; ++i) {
        const QDate day = start.addDays(i);
        cells.push_back({QString::number(day.day()), day, day.month() != first.month(), !range.contains(day),
                         selected && sameDay(*selected, day), sameDay(today, day)});
    }
    return cells;
}

std::vector<CalendarCell> calendarMonthCells(const QDate& viewMonth, const std::optional<QDate>& selected,
                                             const QDate& today, const SelectableRange& range)
{
    std::vector<CalendarCell> cells;
    const int year = viewMonth.year();
    for (int m = 1; m <= 12; ++m) {
        const QDate first(year, m, 1);
        const QDate last = first.addMonths(1).addDays(-1);
        // A month is disabled only if no day of it is in the range. With a range starting on 15
        // June, June stays enabled and May does not.
        cells.push_back({shortMonthNames()[m - 1], first, false, !range.overlaps(first, last),
                         selected && selected->year() == year && selected->month() == m,
                         today.year() == year && today.month() == m});
    }
    return cells;
}

std::vector<CalendarCell> calendarYearCells(const QDate& viewMonth, const std::optional<QDate>& selected,
                                            const QDate& today, const SelectableRange& range)
{
    std::vector<CalendarCell> cells;
    for (int y = viewMonth.year() - 4; y <= viewMonth.year() + 7; ++y) {
        cells.push_back({QString::number(y), QDate(y, 1, 1), false,
                         y < range.first.year() || y > range.last.year(), selected && selected->year() == y,
                         today.year() == y});
    }
    return cells;
}

QString calendarHeaderText(CalendarView view, const QDate& viewMonth)
{
    switch (view) {
    case CalendarView::Days:
        return shortMonthNames()[viewMonth.month() - 1] + QLatin1Char(' ') + QString::number(viewMonth.year());
    case CalendarView::Months:
        return QString::number(viewMonth.year());
    case CalendarView::Years:
        return QStringLiteral("%1 - %2").arg(viewMonth.year() - 4).arg(viewMonth.year() + 7);
    }
    return {};
}

QDate calendarStep(CalendarView view, const QDate& viewMonth, bool forward)
{
    // Starting from the 1st keeps addMonths from clamping the day, as it would from 31 January to
    // the end of February.
    const QDate first(viewMonth.year(), viewMonth.month(), 1);
    const int sign = forward ? 1 : -1;
    switch (view) {
    case CalendarView::Days:
        return first.addMonths(sign);
    case CalendarView::Months:
        return first.addYears(sign);
    case CalendarView::Years:
        // Twelve years is exactly the window's length, so pages meet without overlap: 2025 shows
        // 2021 to 2032, and 2037 shows 2033 to 2044.
        return first.addYears(12 * sign);
    }
    return first;
}

} // namespace ferrolyn
