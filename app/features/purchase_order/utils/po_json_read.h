#pragma once

// Lenient and strict readers of backend rows for the order model: amounts as
// numbers or numeric texts, flags as true or 1, date-times written back in UTC.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace ferrolyn {

// A row whose key holds a value of the wrong JSON type.
class PoRowTypeError : public std::invalid_argument {
public:
    PoRowTypeError(const char* key, const char* expected);
};

namespace po_read {

// Text at `key`; `fallback` when absent or null; throws for another type.
QString text(const Json& row, const char* key, const QString& fallback = QString());
std::optional<QString> optText(const Json& row, const char* key);
// The value's text form (numbers as their shortest text), for keys that accept any type.
QString textForm(const Json& row, const char* key, const QString& fallback = QString());
std::optional<QString> optTextForm(const Json& row, const char* key);
// An integer or none; a fractional number or any other type throws.
std::optional<qint64> optInt(const Json& row, const char* key);
// An optional number; another type throws.
std::optional<double> optNumber(const Json& row, const char* key);

// The value's text parsed as a decimal real (blanks and an exponent allowed); 0 otherwise.
double lenientNumber(const Json& value);
double lenientNumber(const Json& row, const char* key);
// True for the JSON value true or the number 1 (1.0 included).
bool flag(const Json& row, const char* key);
// True only for the JSON value true.
bool strictTrue(const Json& row, const char* key);

// Date-time without a zone is UTC; unreadable values give the epoch instant.
QDateTime draftDate(const Json& value);
// "YYYY-MM-DD HH:MM:SS" in UTC.
QString draftDateText(const QDateTime& value);

// A JSON value's own shortest text: 3 -> "3", 3.0 -> "3.0", texts as they are.
QString shortestText(const Json& value);

} // namespace po_read

} // namespace ferrolyn
