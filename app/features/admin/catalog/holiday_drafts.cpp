/*
 * Builds holiday entries from the drafts an admin edits, and drafts from a list of public
 * holidays. Setting a draft's date also decides whether the days around it start out dropped; the
 * drafts are later expanded into up to three entries each. Weekends and dates already taken are
 * kept out both when a day is picked and when public holidays are proposed. The functions keep no
 * state, and those that depend on the present take the current time or date as an argument.
 */
#include "features/admin/catalog/holiday_drafts.h"

#include <algorithm>

namespace ferrolyn {

namespace {

// Qt numbers the days from Monday 1 to Sunday 7, so 6 and 7 are the weekend.
bool weekend(const QDate& day)
{
    return day.dayOfWeek() >= 6;
}

} // namespace

QString HolidayDraft::labelName() const
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Holiday") : trimmed;
}

bool HolidayDraft::isThanksgiving() const
{
    return date && isThanksgivingDay(*date);
}

// Overwrites both flags, so an earlier choice is lost when the date changes. A Monday holiday
// drops its day before, a Sunday; the day after is kept only for Thanksgiving, whose next day is a
// Friday.
void HolidayDraft::setDate(const QDate& day)
{
    date = day;
    dayBeforeDropped = weekend(day.addDays(-1));
    dayAfterDropped = !isThanksgivingDay(day) || weekend(day.addDays(1));
}

bool isThanksgivingDay(const QDate& day)
{
    if (!day.isValid() || day.month() != 11)
        return false;
    const int w = QDate(day.year(), 11, 1).dayOfWeek(); // Monday 1 ... Sunday 7
    // The fourth Thursday falls between 22 and 28. In 2024 November 1 is a Friday, w = 5, so (11 -
    // 5) % 7 = 6 gives the 28th. Starting from 11 keeps the left side of the remainder positive
    // for w up to 7.
    return day.day() == 22 + ((11 - w) % 7);
}

// Converts a 12-hour clock of 1 to 12: 12 AM gives "00:00:00", 12 PM "12:00:00" and 3 PM
// "15:00:00". An hour that does not parse counts as 12, and anything but "AM" counts as PM.
QString composeHolidayStartTime(const QString& hour, const QString& meridiem)
{
    bool ok = false;
    int h = hour.trimmed().toInt(&ok);
    if (!ok)
        h = 12;
    if (meridiem == QLatin1String("AM"))
        h = h == 12 ? 0 : h;
    else
        h = h == 12 ? 12 : h + 12;
    return QStringLiteral("%1:00:00").arg(h, 2, 10, QLatin1Char('0'));
}

// Past entries do not block a date. Drafts block only their own date, not the days before or after
// it. Passing a draft's index as excluding keeps its current date from blocking itself.
QSet<QDate> holidayTakenDates(const std::vector<HolidayEntry>& existing, const std::vector<HolidayDraft>& drafts,
                              const QDateTime& now, std::optional<std::size_t> excluding)
{
    QSet<QDate> taken;
    for (const HolidayEntry& e : existing)
        if (!e.isPast(now))
            taken.insert(e.date);
    for (std::size_t i = 0; i < drafts.size(); ++i)
        if (drafts[i].date && (!excluding || *excluding != i))
            taken.insert(*drafts[i].date);
    return taken;
}

bool holidaySelectable(const QDate& day, const std::vector<HolidayEntry>& existing,
                       const std::vector<HolidayDraft>& drafts, std::size_t index, const QDateTime& now)
{
    return !weekend(day) && !holidayTakenDates(existing, drafts, now, index).contains(day);
}

// An empty list is valid; names are not checked, since labelName fills in for a blank one.
bool holidayDraftsValid(const std::vector<HolidayDraft>& drafts)
{
    for (const HolidayDraft& d : drafts)
        if (!d.date)
            return false;
    return true;
}

std::vector<NewHolidayEntry> holidayDraftEntries(const std::vector<HolidayDraft>& drafts)
{
    std::vector<NewHolidayEntry> out;
    const auto entry = [](QString description, const QDate& date, const HolidayDraftTime& time, bool before,
                          bool after) {
        NewHolidayEntry e;
        e.description = std::move(description);
        e.date = date;
        e.daysToSkip = time.daysToSkip;
        e.startTime = composeHolidayStartTime(time.hour, time.meridiem);
        e.isDayBefore = before;
        e.isDayAfter = after;
        return e;
    };
    // Each draft gives its entries in date order, each with its own start time and days to skip. A
    // blank name yields "Day Before Holiday", "Holiday" and "Day After Holiday".
    for (const HolidayDraft& d : drafts) {
        if (!d.date)
            continue;
        const QString name = d.labelName();
        if (d.usesDayBefore())
            out.push_back(entry(QStringLiteral("Day Before ") + name, d.date->addDays(-1), d.dayBefore, true, false));
        out.push_back(entry(name, *d.date, d.holiday, false, false));
        if (d.usesDayAfter())
            out.push_back(entry(QStringLiteral("Day After ") + name, d.date->addDays(1), d.dayAfter, false, true));
    }
    return out;
}

std::vector<HolidayDraft> holidayDraftsFromPublic(const std::vector<PublicHoliday>& holidays,
                                                  const QSet<QDate>& taken, const QDate& today)
{
    std::vector<PublicHoliday> kept;
    // Strictly later than today, so a holiday falling today is not proposed.
    for (const PublicHoliday& h : holidays)
        if (h.date > today && !weekend(h.date) && !taken.contains(h.date))
            kept.push_back(h);
    std::stable_sort(kept.begin(), kept.end(), [](const PublicHoliday& a, const PublicHoliday& b) { return a.date < b.date; });
    std::vector<HolidayDraft> out;
    for (const PublicHoliday& h : kept) {
        HolidayDraft d;
        d.name = h.name;
        // Goes through setDate rather than assigning the date, so that the flags for the
        // neighbouring days are set as well.
        d.setDate(h.date);
        out.push_back(std::move(d));
    }
    return out;
}

// A name alone counts as input here, although holidayDraftsValid would still refuse that draft for
// its missing date.
bool holidayDraftsHoldInput(const std::vector<HolidayDraft>& drafts)
{
    for (const HolidayDraft& d : drafts)
        if (d.date || !d.name.trimmed().isEmpty())
            return true;
    return false;
}

} // namespace ferrolyn
