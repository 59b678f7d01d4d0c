#pragma once

// Amount and date texts shown by every admin tool.

#include <QDateTime>
#include <QString>

#include <optional>

namespace ferrolyn {

// "1234.5" -> "1,234.50": two decimals rounded half away from zero from the
// double's exact value, "," grouping, no currency sign. A text that does not
// read as a finite number gives "0.00"; a zero result never carries a sign.
QString formatAdminMoney(const QString& text);

// An amount written by a backend or typed: "1234.5", "-12", "1,234.50"
// ("," only between groups of three digits). None when it does not read.
std::optional<double> parseAdminAmount(const QString& text);

// M/D/YY from the date-time's own fields (4 March 2025 -> "3/4/25"); empty
// for no date.
QString formatAdminShortDate(const std::optional<QDateTime>& date);

// Trimmed ISO 8601 date or date-time, the first blank taken as "T". No zone
// gives local time, "Z" or an offset gives UTC. Empty or unreadable: none.
std::optional<QDateTime> parseAdminDateTime(const std::optional<QString>& text);

} // namespace ferrolyn
