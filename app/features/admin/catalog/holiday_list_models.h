#pragma once

// The holiday calendar's records and its date and time texts.

#include "core/utils/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

enum class HolidayStatus { holiday, dayBefore, dayAfter };
QString holidayStatusLabel(HolidayStatus status);

// A value of the wrong kind in a calendar row.
class HolidayReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HolidayEntry {
    QString id;
    QString description;
    QDate date = QDate(2000, 1, 1);
    qint64 daysToSkip = 1;
    QString startTime = QStringLiteral("00:00:00");
    bool isDayBefore = false;
    bool isDayAfter = false;
    QString addedBy;
    bool operator==(const HolidayEntry&) const = default;

    // Throws HolidayReadError for a text or days field of another kind.
    static HolidayEntry fromJson(const Json& object);
    bool isPast(const QDateTime& now) const { return date < now.date(); }
    HolidayStatus status() const;
};

struct NewHolidayEntry {
    QString description;
    QDate date;
    qint64 daysToSkip = 1;
    QString startTime = QStringLiteral("00:00:00");
    bool isDayBefore = false;
    bool isDayAfter = false;
    Json toJson() const;
    // Why the entry cannot be saved, or empty.
    QString problem() const;
};

struct PublicHoliday {
    QDate date;
    QString name;
    bool operator==(const PublicHoliday&) const = default;
};

struct DeliveryDatePreviewRow {
    QString title;
    QDate date = QDate(2000, 1, 1);
    bool disabled = false;
    static DeliveryDatePreviewRow fromJson(const Json& object);
};

struct HolidayListMessage {
    QString text;
};
struct HolidayListFailure {
    QString text;
};
using HolidayListResult = std::variant<HolidayListMessage, HolidayListFailure>;

// "12/25/25" -> 2025-12-25; out-of-range months and days carry over.
std::optional<QDate> parseShortMdyy(const QString& text);
QString formatHolidayDate(const QDate& date);       // "MM/dd/yy"
QString formatHolidayDayName(const QDate& date);    // "Thursday"
QString formatHolidayStartTime(const QString& text); // "13:30:00" -> "01 PM"
QString formatLocalTimestamp(const QDateTime& time); // "2026-12-24T09:05:00"

// One list from the two years' replies: same-day names joined with ", ", sorted by date.
std::vector<PublicHoliday> mergePublicHolidays(const std::vector<PublicHoliday>& inReplyOrder);
std::vector<PublicHoliday> publicHolidaysFromJson(const Json& reply);

} // namespace ferrolyn
