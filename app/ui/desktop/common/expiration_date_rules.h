#pragma once

// Date rules of the expiration date field: the MM/DD/YYYY mask, its parsing,
// the selectable span (today to ten years ahead) and the calendar's views.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ferrolyn {

enum class CalendarView { Days, Months, Years };

// Digits only, at most eight, slashes after the 2nd and 4th digit when more follow.
QString maskDate(const QString& text);
// A complete MM/DD/YYYY text naming a real day, else none.
std::optional<QDate> tryParseMdY(const QString& text);
// The picked date written back: two-digit month and day, "/", the year.
QString formatMdY(const QDate& date);

bool sameDay(const QDate& a, const QDate& b);

// Ten years after `today`; 29 February becomes 1 March in a year without one.
QDate maxSelectableDate(const QDate& today);

struct SelectableRange {
    QDate first;
    QDate last;
    static SelectableRange fromToday(const QDate& today) { return {today, maxSelectableDate(today)}; }
    // The span [from, to] touches the range.
    bool overlaps(const QDate& from, const QDate& to) const { return !(to < first) && !(from > last); }
    bool contains(const QDate& day) const { return overlaps(day, day); }
};

struct CalendarCell {
    QString label;
    QDate date;      // the day, or the first day of the month, or 1 January of the year
    bool muted = false;
    bool disabled = false;
    bool selected = false;
    bool today = false;
    bool operator==(const CalendarCell&) const = default;
};

// 42 days from the Sunday on or before the first day of `viewMonth`'s month.
std::vector<CalendarCell> calendarDayCells(const QDate& viewMonth, const std::optional<QDate>& selected,
                                           const QDate& today, const SelectableRange& range);
// The twelve months of `viewMonth`'s year.
std::vector<CalendarCell> calendarMonthCells(const QDate& viewMonth, const std::optional<QDate>& selected,
                                             const QDate& today, const SelectableRange& range);
// The twelve years from the view year minus 4 to plus 7.
std::vector<CalendarCell> calendarYearCells(const QDate& viewMonth, const std::optional<QDate>& selected,
                                            const QDate& today, const SelectableRange& range);

QString calendarHeaderText(CalendarView view, const QDate& viewMonth);
// One month, one year or twelve years back (`forward` false) or ahead; always the 1st of a month.
QDate calendarStep(CalendarView view, const QDate& viewMonth, bool forward);
const QStringList& shortMonthNames();

} // namespace ferrolyn
