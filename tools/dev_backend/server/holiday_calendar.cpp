/*
 * Keeps a tenant's closing days as a JSON array in the backend's meta store and works out from
 * them which delivery or pickup dates are open. holidayCalendar() supplies the array, writing
 * starter entries when none is stored, and isHolidayClosed() and deliveryDateOptions() take it as
 * an argument. Those two touch no store and read no clock, so equal inputs give equal dates. The
 * federal holiday list is computed on its own and does not feed into the closing days.
 */
#include "server/holiday_calendar.h"

#include "server/backend.h"

#include <QUuid>

namespace ferrolyn::devbackend {

namespace holiday_calendar_detail {

QString calendarKey(const QString& tenant)
{
    return QStringLiteral("admin_holiday_calendar:") + tenant;
}

Json entry(const QString& description, const QDate& day, int daysToSkip, const QString& addedBy)
{
    return Json{{"id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                {"description", toStd(description)},
                {"holiday_date", toStd(day.toString(Qt::ISODate))},
                {"days_to_skip", daysToSkip},
                {"holiday_start_time", "00:00:00"},
                {"is_day_before", false},
                {"is_day_after", false},
                {"added_by", toStd(addedBy)}};
}

// The n-th (1-based) weekday of a month; n = -1 for the last.
QDate nthWeekday(int year, int month, int weekday, int n)
{
    if (n < 0) {
        // Starts from the last day of the month and walks back. For May 2024 that is Friday the
        // 31st, and the last Monday found is the 27th.
        QDate day = QDate(year, month, 1).addMonths(1).addDays(-1);
        while (day.dayOfWeek() != weekday)
            day = day.addDays(-1);
        return day;
    }
    QDate day(year, month, 1);
    while (day.dayOfWeek() != weekday)
        day = day.addDays(1);
    // The loop stopped on the first match, so n - 1 whole weeks are added. In November 2024 the
    // first Thursday is the 7th, and n = 4 gives the 28th. The month's end is not checked, so n =
    // 5 can land in the next month.
    return day.addDays(7 * (n - 1));
}

QString optionText(const QDate& date)
{
    // Month and day are unpadded but the year has two digits: 7 March 2025 becomes "3/7/25".
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

} // namespace holiday_calendar_detail

using namespace holiday_calendar_detail;

Json holidayCalendar(Backend& backend, const QString& tenant)
{
    const auto stored = backend.store().metaJson(calendarKey(tenant));
    // A stored empty array counts as a calendar, so a tenant who removed every entry is not seeded
    // again.
    if (stored && stored->is_array())
        return *stored;
    const QDate today = QDate::currentDate();
    const QDate newYear(today.year() + 1, 1, 1);
    Json seeded = Json::array({entry(QStringLiteral("Inventory count"), today.addDays(-21), 1, QStringLiteral("seed")),
                               entry(QStringLiteral("Warehouse maintenance"), today, 1, QStringLiteral("seed")),
                               entry(QStringLiteral("New Year's Day"), newYear, 1, QStringLiteral("seed"))});
    // Saved before returning because entry() draws a random id each time; later reads then find
    // the same ids.
    storeHolidayCalendar(backend, tenant, seeded);
    return seeded;
}

void storeHolidayCalendar(Backend& backend, const QString& tenant, const Json& entries)
{
    backend.store().setMeta(calendarKey(tenant), QString::fromUtf8(dumpJson(entries)));
}

bool isHolidayClosed(const Json& calendar, const QDate& day)
{
    if (!calendar.is_array())
        return false;
    for (const Json& e : calendar) {
        // Only the first ten characters are parsed, so a value with a time after the ISO date
        // still works.
        const QDate start = QDate::fromString(jsonString(e, "holiday_date").left(10), Qt::ISODate);
        if (!start.isValid())
            continue;
        // At least the start day itself is closed, even when the count is zero or negative.
        const qint64 skip = std::max<qint64>(1, e.value("days_to_skip", qint64(1)));
        // The end is exclusive: a start of 2025-12-24 with 2 days closes the 24th and 25th, not
        // the 26th.
        if (day >= start && day < start.addDays(skip))
            return true;
    }
    return false;
}

Json deliveryDateOptions(const Json& calendar, const QDateTime& now, bool willCall)
{
    const QDate today = now.date();
    Json options = Json::array();
    for (int days = willCall ? 1 : 2; days <= 8; ++days) {
        const QDate date = today.addDays(days);
        // Qt numbers Saturday 6 and Sunday 7. From a Thursday, the first delivery option is
        // Saturday and comes out disabled, while a pickup on that day stays open unless the
        // calendar closes it.
        const bool weekend = date.dayOfWeek() >= 6;
        options.push_back(Json{{"days_to_add", days},
                               {"title", toStd(date.toString(QStringLiteral("dddd, MMM d")))},
                               {"value", toStd(optionText(date))},
                               {"disabled", (weekend && !willCall) || isHolidayClosed(calendar, date)}});
    }
    return options;
}

Json usFederalHolidays(int year)
{
    // Fixed-date holidays keep their calendar date even on a weekend; no observed weekday is
    // substituted.
    const auto row = [](const QDate& day, const char* name) {
        return Json{{"date", toStd(day.toString(Qt::ISODate))}, {"localName", name}, {"name", name}, {"countryCode", "US"}};
    };
    return Json::array({row(QDate(year, 1, 1), "New Year's Day"),
                        row(nthWeekday(year, 1, Qt::Monday, 3), "Martin Luther King, Jr. Day"),
                        row(nthWeekday(year, 2, Qt::Monday, 3), "Washington's Birthday"),
                        row(nthWeekday(year, 5, Qt::Monday, -1), "Memorial Day"),
                        row(QDate(year, 6, 19), "Juneteenth National Independence Day"),
                        row(QDate(year, 7, 4), "Independence Day"),
                        row(nthWeekday(year, 9, Qt::Monday, 1), "Labor Day"),
                        row(nthWeekday(year, 10, Qt::Monday, 2), "Columbus Day"),
                        row(QDate(year, 11, 11), "Veterans Day"),
                        row(nthWeekday(year, 11, Qt::Thursday, 4), "Thanksgiving Day"),
                        row(QDate(year, 12, 25), "Christmas Day")});
}

} // namespace ferrolyn::devbackend
