#pragma once

// The holidays of the add-holiday form before they are saved: each draft is a
// holiday with its day-before entry and, for Thanksgiving, its day-after
// entry, each with its own days to skip and start hour.

#include "features/admin/catalog/holiday_list_models.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct HolidayDraftTime {
    qint64 daysToSkip = 1;
    QString hour = QStringLiteral("12"); // "12", "1" ... "11"
    QString meridiem = QStringLiteral("AM");
    bool operator==(const HolidayDraftTime&) const = default;
};

struct HolidayDraft {
    QString name;
    std::optional<QDate> date;
    HolidayDraftTime holiday;
    HolidayDraftTime dayBefore;
    bool dayBeforeDropped = false;
    HolidayDraftTime dayAfter;
    bool dayAfterDropped = false;
    bool operator==(const HolidayDraft&) const = default;

    // The trimmed name, or "Holiday" when it is blank.
    QString labelName() const;
    bool isThanksgiving() const;
    bool usesDayBefore() const { return date && !dayBeforeDropped; }
    bool usesDayAfter() const { return date && isThanksgiving() && !dayAfterDropped; }
    // A new date: the companions come back, except on a weekend day.
    void setDate(const QDate& day);
};

// The fourth Thursday of November.
bool isThanksgivingDay(const QDate& day);
// "12" with "AM" is "00:00:00", "5" with "PM" "17:00:00"; an hour that does not read as one is 12.
QString composeHolidayStartTime(const QString& hour, const QString& meridiem);

// The days the form must not offer: those of existing entries not yet past
// and of every draft but `excluding` (an index into `drafts`).
QSet<QDate> holidayTakenDates(const std::vector<HolidayEntry>& existing, const std::vector<HolidayDraft>& drafts,
                              const QDateTime& now, std::optional<std::size_t> excluding = std::nullopt);
// Whether the draft at `index` may take `day`.
bool holidaySelectable(const QDate& day, const std::vector<HolidayEntry>& existing,
                       const std::vector<HolidayDraft>& drafts, std::size_t index, const QDateTime& now);
// The form can be sent when every draft has a date.
bool holidayDraftsValid(const std::vector<HolidayDraft>& drafts);
// The entries to save, in form order: day before, holiday, day after.
std::vector<NewHolidayEntry> holidayDraftEntries(const std::vector<HolidayDraft>& drafts);
// The public holidays the import puts in the form: from tomorrow, no weekend
// days, none already taken; one draft each, in date order.
std::vector<HolidayDraft> holidayDraftsFromPublic(const std::vector<PublicHoliday>& holidays,
                                                  const QSet<QDate>& taken, const QDate& today);
// Whether the import must ask before replacing the form.
bool holidayDraftsHoldInput(const std::vector<HolidayDraft>& drafts);

} // namespace ferrolyn
