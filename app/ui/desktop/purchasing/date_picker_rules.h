#pragma once

// The calendar rules of the order screens' date field: which days may be
// picked, the 35-day grid, keyboard movement across it, where the menu opens,
// and the date texts the faces and lines show.

#include <QDate>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

inline constexpr int kDatePickerGridDays = 35;
// Height the menu needs below (or above) its trigger.
inline constexpr double kDatePickerMenuRoom = 196;

// After `today` and Monday to Friday; no holidays.
bool isBusinessDayFromTomorrow(const QDate& date, const QDate& today);
// The Sunday on or before `date`.
QDate firstGridDayOfWeek(const QDate& date);
// "Sun" … "Sat".
QString formatWeekdayAbbrev(const QDate& date);
// "Tue, Mar 05, 2024".
QString formatNewLineSelectedDate(const QDate& date);
// "March 5, 2024".
QString formatLongDate(const QDate& date);

struct DatePickRule {
    std::optional<QSet<QDate>> allowedDates;
    bool businessDaysOnly = false;
    std::optional<QDate> firstDate;
};

bool isPickableDay(const DatePickRule& rule, const QDate& day, const QDate& today);

// 35 days from the Sunday of `today`'s week.
QList<QDate> datePickerGrid(const QDate& today);

// The next focused day for an arrow step: from none, the first pickable day of
// the grid; else the walk by `step` (wrapping) to the next pickable day. None
// when nothing changes.
std::optional<QDate> moveFocusedDay(const QList<QDate>& grid, const std::optional<QDate>& focused, int step,
                                    const std::function<bool(const QDate&)>& pickable);

// Whether the menu opens above a trigger at `trigger` (window coordinates) in
// a window `windowHeight` high; below when either is unknown.
bool datePickerOpensAbove(const std::optional<QRect>& trigger, std::optional<int> windowHeight, double room);

} // namespace ferrolyn
