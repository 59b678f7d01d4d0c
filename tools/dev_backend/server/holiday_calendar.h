#pragma once

// The tenant's holiday calendar and the delivery dates that skip it, shared by
// the buyer's date picker and the console's preview so both show the same days.

#include "core/utils/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace ferrolyn::devbackend {

class Backend;

// The stored entries (seeded with a past, a current and a coming one on first read).
Json holidayCalendar(Backend& backend, const QString& tenant);
void storeHolidayCalendar(Backend& backend, const QString& tenant, const Json& entries);

// True when an entry of the calendar covers `day` (its date and the days it skips).
bool isHolidayClosed(const Json& calendar, const QDate& day);

// The date options from `now`: pickups from the next day, deliveries from the second;
// weekends (for deliveries) and calendar days are disabled.
Json deliveryDateOptions(const Json& calendar, const QDateTime& now, bool willCall);

// The US federal holidays of a year, as the public-holiday service lists them.
Json usFederalHolidays(int year);

} // namespace ferrolyn::devbackend
