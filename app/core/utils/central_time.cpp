/*
 * Shifts UTC times to US Central by computing the year's two changeover instants itself, without a
 * time zone database.
 */
#include "core/utils/central_time.h"

namespace ferrolyn {

QDateTime nthSundayUtc(int year, int month, int n)
{
    const QDate first(year, month, 1);
    const int weekday = first.dayOfWeek(); // Monday = 1 ... Sunday = 7
    // March 2024 starts on a Friday (5), so toSunday is 2 and the first Sunday is the 3rd; n = 2
    // adds 7 days and gives the 10th.
    const int toSunday = weekday == 7 ? 0 : 7 - weekday;
    return QDateTime(first.addDays(toSunday + 7 * (n - 1)), QTime(0, 0), Qt::UTC);
}

QDateTime toCentral(const QDateTime& time)
{
    const QDateTime utc = time.toUTC();
    const int year = utc.date().year();
    // Both changes happen at 02:00 local time: 08:00 UTC while the offset is -6 h, 07:00 UTC while
    // it is -5 h.
    const QDateTime dstStart = nthSundayUtc(year, 3, 2).addSecs(8 * 3600);
    const QDateTime dstEnd = nthSundayUtc(year, 11, 1).addSecs(7 * 3600);
    const bool daylight = utc >= dstStart && utc < dstEnd;
    return utc.addSecs((daylight ? -5 : -6) * 3600);
}

} // namespace ferrolyn
