/*
 * Turns doubles into text and ISO-8601 text into date-times. The number functions start from the
 * shortest digits std::to_chars gives and edit them as strings, so rounding sees the short decimal
 * and not the exact binary value. fixedHalfUp does the rounding; roundHalfUp parses its text back,
 * formatGrouped puts separators into it, and formatMoney adds the dollar sign to that. Text for
 * non-finite values comes from realText. The date parser stands apart.
 */
#include "core/utils/number_text.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <string>

namespace ferrolyn {

namespace {

// Shortest round-trip digits in plain notation, e.g. "240", "0.1875".
std::string shortestFixed(double value)
{
    // Plain notation is longest for tiny doubles near 1e-308: over 300 zeros and then the digits,
    // about 330 characters with the sign. 400 holds every double, so the result's error code is
    // not tested.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

std::string shortestScientific(double value)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return std::string(buf, res.ptr);
}

} // namespace

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const double magnitude = std::fabs(value);
    // Zero is kept out of the exponent form by its own test, since it is also below 1e-6.
    if (magnitude >= 1e21 || (magnitude != 0.0 && magnitude < 1e-6)) {
        // "1.5e-07" -> "1.5e-7", "1e+21" stays.
        std::string s = shortestScientific(value);
        const auto e = s.find('e');
        std::string mantissa = s.substr(0, e);
        std::string exponent = s.substr(e + 1);
        const char sign = exponent[0];
        std::string digits = exponent.substr(1);
        // to_chars writes a sign and at least two exponent digits: "-07" splits into '-' and "07",
        // which becomes "7". One digit is kept whatever it is.
        while (digits.size() > 1 && digits[0] == '0')
            digits.erase(0, 1);
        return QString::fromStdString(mantissa + "e" + sign + digits);
    }
    std::string s = shortestFixed(value);
    if (s.find('.') == std::string::npos)
        s += ".0";
    return QString::fromStdString(s);
}

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21) {
        std::string s = shortestFixed(value);
        // Negative zero is integral too and prints as "-0"; here it loses its sign, while realText
        // keeps it as "-0.0".
        if (s == "-0")
            s = "0";
        return QString::fromStdString(s);
    }
    return realText(value);
}

QString fixedHalfUp(double value, int decimals)
{
    if (!std::isfinite(value))
        return realText(value);
    decimals = std::max(0, decimals);
    // Working on the magnitude makes a half round away from zero for both signs; the sign is put
    // back at the end.
    std::string s = shortestFixed(std::fabs(value));
    const bool negative = std::signbit(value) && value != 0.0;
    auto dot = s.find('.');
    std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    bool roundUp = false;
    if (static_cast<int>(frac.size()) > decimals) {
        // The first dropped digit decides alone: '5' or more means the dropped part is at least
        // half a unit.
        roundUp = frac[static_cast<std::size_t>(decimals)] >= '5';
        frac.resize(static_cast<std::size_t>(decimals));
    } else {
        frac.append(static_cast<std::size_t>(decimals) - frac.size(), '0');
    }
    std::string digits = intPart + frac;
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        // Carries through the nines, with the point left out so that it crosses into the integer
        // part. 9.996 with 2 decimals gives "999", then "000", and with a leading '1' "1000"; the
        // last two digits are the fraction, so the text is "10.00".
        while (i >= 0) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
                --i;
            } else {
                ++digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    const std::size_t intLen = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    if (out.empty())
        out.assign(1, '0');
    if (decimals > 0) {
        out.push_back('.');
        out.append(digits, intLen, std::string::npos);
    }
    // A negative value that rounds to zero gets no sign: -0.004 with 2 decimals is "0.00".
    const bool allZero = out.find_first_not_of("0.") == std::string::npos;
    if (negative && !allZero)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

double roundHalfUp(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    return fixedHalfUp(value, decimals).toDouble();
}

QString formatGrouped(double value, int decimals)
{
    QString text = fixedHalfUp(value, decimals);
    if (!std::isfinite(value))
        return text;
    // The sign must be off before grouping, or "-123" would become "-,123".
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const auto dot = text.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? text : text.left(dot);
    const QString rest = dot < 0 ? QString() : text.mid(dot);
    // Goes from right to left, so an insertion does not shift the places still to come: "1234567"
    // gets commas at 4 and then 1. Three digits start at 0 and get none.
    for (auto i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + intPart + rest;
}

QString formatMoney(double value, int decimals)
{
    QString grouped = formatGrouped(value, decimals);
    if (grouped.startsWith(QLatin1Char('-')))
        return QStringLiteral("-$") + grouped.mid(1);
    return QStringLiteral("$") + grouped;
}

std::optional<QDateTime> parseIsoDateTime(const QString& text)
{
    // Groups 1 to 3 are the date, 4 to 7 the time down to the fraction, 8 the zone. The pattern
    // checks only the shape; QDate and QTime refuse values such as month 13 or hour 24. A date
    // alone means midnight.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int msec = 0;
    if (m.hasCaptured(7)) {
        // The fraction is cut to milliseconds, not rounded, and padded on the right: "5" is 500
        // ms, "123456" is 123 ms.
        QString frac = m.captured(7).left(3);
        while (frac.size() < 3)
            frac.append(QLatin1Char('0'));
        msec = frac.toInt();
    }
    const QTime time(m.hasCaptured(4) ? m.captured(4).toInt() : 0, m.hasCaptured(5) ? m.captured(5).toInt() : 0,
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, msec);
    if (!time.isValid())
        return std::nullopt;
    if (!m.hasCaptured(8))
        return QDateTime(date, time, Qt::LocalTime);
    const QString zone = m.captured(8);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, Qt::UTC);
    // "+05:30" becomes "0530", so 5 hours and 30 minutes, 19800 seconds; a minus sign negates the
    // whole sum. "+02" has no minute digits and counts as 0 minutes.
    QString digits = zone.mid(1);
    digits.remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    int offset = hours * 3600 + minutes * 60;
    if (zone.startsWith(QLatin1Char('-')))
        offset = -offset;
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

} // namespace ferrolyn
