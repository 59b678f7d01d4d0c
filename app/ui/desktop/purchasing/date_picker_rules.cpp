/*
 * Decides which calendar days can be picked, builds the 35-day grid and moves the keyboard focus
 * over it, with free functions that keep no state. The current date and the pickable test come in
 * as arguments, so nothing here reads the clock. Grid positions are list indexes, with the Sunday
 * of the current week at 0.
 */
#include "ui/desktop/purchasing/date_picker_rules.h"

#include <QLocale>

namespace ferrolyn {

namespace date_picker_rules_detail {

QString englishMonth(int month)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).monthName(month, QLocale::LongFormat);
}

} // namespace date_picker_rules_detail

bool isBusinessDayFromTomorrow(const QDate& date, const QDate& today)
{
    return date.isValid() && date > today && date.dayOfWeek() <= 5;
}

// Tuesday March 5, 2024 has weekday 2 and gives Sunday March 3; a Sunday gives 7 % 7 = 0 and
// stays.
QDate firstGridDayOfWeek(const QDate& date)
{
    // Qt counts Monday 1 … Sunday 7.
    return date.addDays(-(date.dayOfWeek() % 7));
}

QString formatWeekdayAbbrev(const QDate& date)
{
    static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return QString::fromLatin1(names[date.dayOfWeek() - 1]);
}

QString formatNewLineSelectedDate(const QDate& date)
{
    return QStringLiteral("%1, %2 %3, %4")
        .arg(formatWeekdayAbbrev(date), date_picker_rules_detail::englishMonth(date.month()).left(3))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString formatLongDate(const QDate& date)
{
    return QStringLiteral("%1 %2, %3")
        .arg(date_picker_rules_detail::englishMonth(date.month()))
        .arg(date.day())
        .arg(date.year());
}

bool isPickableDay(const DatePickRule& rule, const QDate& day, const QDate& today)
{
    // A present list decides alone, overriding firstDate and the weekday test. Only an empty list
    // combined with businessDaysOnly falls through to the rules below.
    if (rule.allowedDates && (!rule.businessDaysOnly || !rule.allowedDates->isEmpty()))
        return rule.allowedDates->contains(day);
    if (rule.firstDate && day < *rule.firstDate)
        return false;
    if (rule.businessDaysOnly && !isBusinessDayFromTomorrow(day, today))
        return false;
    return true;
}

QList<QDate> datePickerGrid(const QDate& today)
{
    QList<QDate> days;
    const QDate first = firstGridDayOfWeek(today);
    for (int i = 0; i < kDatePickerGridDays; ++i)
        days.append(first.addDays(i));
    return days;
}

std::optional<QDate> moveFocusedDay(const QList<QDate>& grid, const std::optional<QDate>& focused, int step,
                                    const std::function<bool(const QDate&)>& pickable)
{
    const int n = static_cast<int>(grid.size());
    const int start = focused ? static_cast<int>(grid.indexOf(*focused)) : -1;
    if (start < 0) {
        for (const QDate& day : grid)
            if (pickable(day))
                return day;
        return std::nullopt;
    }
    int index = start;
    for (int i = 0; i < n; ++i) {
        // Adding n keeps the index positive on backward steps: from 3 by -7 in 35 days, -4 becomes
        // 31. Steps of 7 stay on one weekday and return to the start after five.
        index = ((index + step) % n + n) % n;
        if (index == start)
            return std::nullopt;
        if (pickable(grid[index]))
            return grid[index];
    }
    return std::nullopt;
}

bool datePickerOpensAbove(const std::optional<QRect>& trigger, std::optional<int> windowHeight, double room)
{
    if (!trigger || !windowHeight)
        return false;
    const double below = *windowHeight - (trigger->top() + trigger->height());
    const double above = trigger->top();
    // With room on neither side, the larger side wins; a tie opens below.
    return below < room && (above >= room || above > below);
}

} // namespace ferrolyn
