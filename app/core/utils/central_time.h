#pragma once

// US Central time for dates shown to buyers and sellers.

#include <QDateTime>

namespace ferrolyn {

// `time` as Central wall-clock time in a UTC-flagged QDateTime: UTC plus
// -5 h from the second Sunday of March 08:00 UTC until the first Sunday of
// November 07:00 UTC, -6 h otherwise.
QDateTime toCentral(const QDateTime& time);

// 00:00 UTC of the `n`th Sunday of `month` in `year`.
QDateTime nthSundayUtc(int year, int month, int n);

} // namespace ferrolyn
