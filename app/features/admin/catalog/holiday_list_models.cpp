/*
 * Converts between the holiday calendar's JSON and its records, and writes dates and hours as text
 * for display. Calendar rows are read strictly: a text or days field of the wrong kind throws
 * HolidayReadError, while a missing or null one leaves an empty text or a default. Flags and
 * public-holiday rows are read leniently, with a fallback in place of an error. Public holidays
 * take two steps, first the rows of each reply and then one merged, sorted list. The functions
 * share no state, so they can be called in any order.
 */
#include "features/admin/catalog/holiday_list_models.h"

#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <map>

namespace ferrolyn {

namespace holiday_models_detail {

QString textField(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return QString();
    if (it->is_string())
        return fromStd(it->get<std::string>());
    // The id alone may come as a number and is turned into text, so 7 becomes "7"; a number under
    // another key throws below.
    if (std::string(key) == "id" && it->is_number())
        return jsonToText(*it);
    throw HolidayReadError(std::string("holiday row: ") + key + " is not a text");
}

bool flag(const Json& object, const char* key)
{
    // Anything but a real boolean counts as false, so 1 or "true" does not set the flag and
    // nothing is thrown.
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

QDate isoDay(const QString& text)
{
    const QDate plain = QDate::fromString(text.left(10), Qt::ISODate);
    if (text.size() <= 10)
        return plain;
    // A text longer than ten characters is read with its time, because the offset can move the
    // day. If that fails, the first ten characters still decide.
    const QDateTime full = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!full.isValid())
        return plain;
    // With an offset the day is the UTC one: "2025-12-25T22:00:00-05:00" gives 2025-12-26. Without
    // an offset the day stays as written.
    return full.timeSpec() == Qt::LocalTime ? full.date() : full.toUTC().date();
}

} // namespace holiday_models_detail

using namespace holiday_models_detail;

QString holidayStatusLabel(HolidayStatus status)
{
    switch (status) {
    case HolidayStatus::dayBefore:
        return QStringLiteral("Day before holiday");
    case HolidayStatus::dayAfter:
        return QStringLiteral("Day after holiday");
    case HolidayStatus::holiday:
        break;
    }
    return QStringLiteral("Holiday");
}

HolidayEntry HolidayEntry::fromJson(const Json& object)
{
    HolidayEntry e;
    e.id = textField(object, "id");
    e.description = textField(object, "description");
    const QString date = textField(object, "holiday_date");
    const QDate day = isoDay(date);
    // An unreadable or missing date keeps the default 2000-01-01, so the row is still listed and
    // isPast counts it as past.
    if (day.isValid())
        e.date = day;
    if (const auto it = object.find("days_to_skip"); it != object.end() && !it->is_null()) {
        if (!it->is_number())
            throw HolidayReadError("holiday row: days_to_skip is not a number");
        // A fraction is cut toward zero, so 2.9 becomes 2.
        e.daysToSkip = qint64(std::trunc(it->get<double>()));
    }
    const QString start = textField(object, "holiday_start_time");
    // textField gives an empty text for a missing or null time too, so presence is tested here:
    // those keep "00:00:00", while an empty string in the row replaces it.
    if (object.contains("holiday_start_time") && !object["holiday_start_time"].is_null())
        e.startTime = start;
    e.isDayBefore = flag(object, "is_day_before");
    e.isDayAfter = flag(object, "is_day_after");
    e.addedBy = textField(object, "added_by");
    return e;
}

HolidayStatus HolidayEntry::status() const
{
    // The day-before flag wins when both flags are set.
    if (isDayBefore)
        return HolidayStatus::dayBefore;
    if (isDayAfter)
        return HolidayStatus::dayAfter;
    return HolidayStatus::holiday;
}

Json NewHolidayEntry::toJson() const
{
    return Json{{"description", toStd(description)},
                {"holiday_date", toStd(date.toString(Qt::ISODate))},
                {"days_to_skip", daysToSkip},
                {"holiday_start_time", toStd(startTime)},
                {"is_day_before", isDayBefore},
                {"is_day_after", isDayAfter}};
}

// The checks run in form order and stop at the first that fails, so one message is given at a
// time. toJson does not call this; an invalid date would be written there as an empty text.
QString NewHolidayEntry::problem() const
{
    if (description.trimmed().isEmpty())
        return QStringLiteral("Enter the holiday's name.");
    if (!date.isValid())
        return QStringLiteral("Choose the holiday's date.");
    if (daysToSkip < 1)
        return QStringLiteral("Days to skip must be 1 or more.");
    return QString();
}

DeliveryDatePreviewRow DeliveryDatePreviewRow::fromJson(const Json& object)
{
    DeliveryDatePreviewRow r;
    r.title = jsonString(object, "title");
    // A value that does not parse leaves the row's date at 2000-01-01.
    if (const auto day = parseShortMdyy(jsonString(object, "value")))
        r.date = *day;
    r.disabled = flag(object, "disabled");
    return r;
}

std::optional<QDate> parseShortMdyy(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Month and day carry over, as calendar arithmetic does.
    const QDate start(2000 + values[2], 1, 1);
    if (!start.isValid())
        return std::nullopt;
    // Counting starts from 1 January because the first exists in every month, so addMonths has no
    // day to shorten. "2/30/25" goes to 1 February and then 29 days on, to 2025-03-02; "13/1/25"
    // gives 2026-01-01.
    return start.addMonths(values[0] - 1).addDays(values[1] - 1);
}

QString formatHolidayDate(const QDate& date)
{
    return date.toString(QStringLiteral("MM/dd/yy"));
}

QString formatHolidayDayName(const QDate& date)
{
    // The locale is fixed, so the day name is English whatever the system's language.
    return QLocale(QLocale::English, QLocale::UnitedStates).dayName(date.dayOfWeek(), QLocale::LongFormat);
}

QString formatHolidayStartTime(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return text;
    bool ok = false;
    int hour = parts[0].toInt(&ok);
    if (!ok)
        hour = 0;
    // Hour 24 wraps to 0 and shows as "12 AM", as does an hour that is not a number. Minutes are
    // dropped.
    hour %= 24;
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1 %2").arg(twelve, 2, 10, QLatin1Char('0')).arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString formatLocalTimestamp(const QDateTime& time)
{
    // The text carries no offset, so its reader has to take it as this machine's local time.
    const QDateTime local = time.toLocalTime();
    return QString::number(local.date().year()) + local.toString(QStringLiteral("-MM-ddTHH:mm:ss"));
}

std::vector<PublicHoliday> mergePublicHolidays(const std::vector<PublicHoliday>& inReplyOrder)
{
    // The map is keyed by day, which both groups the holidays and puts them in date order.
    std::map<QDate, PublicHoliday> byDay;
    for (const PublicHoliday& h : inReplyOrder) {
        auto it = byDay.find(h.date);
        // The test looks for the name inside the joined text: "Christmas" after "Christmas Day"
        // adds nothing, while "Boxing Day" would be appended.
        if (it == byDay.end())
            byDay.emplace(h.date, h);
        else if (!it->second.name.contains(h.name))
            it->second.name += QStringLiteral(", ") + h.name;
    }
    std::vector<PublicHoliday> out;
    for (auto& [day, h] : byDay)
        out.push_back(h);
    return out;
}

std::vector<PublicHoliday> publicHolidaysFromJson(const Json& reply)
{
    std::vector<PublicHoliday> out;
    if (!reply.is_array())
        return out;
    for (const Json& row : reply) {
        if (!row.is_object())
            continue;
        PublicHoliday h;
        const QDate day = QDate::fromString(jsonString(row, "date").left(10), Qt::ISODate);
        // A row without a readable date is kept under 2000-01-01 rather than dropped.
        h.date = day.isValid() ? day : QDate(2000, 1, 1);
        // "localName" is used when "name" is missing or not a text; an empty "name" is still
        // taken.
        h.name = row.contains("name") && row["name"].is_string() ? jsonString(row, "name") : jsonString(row, "localName");
        out.push_back(h);
    }
    return out;
}

} // namespace ferrolyn
