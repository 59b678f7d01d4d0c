#pragma once

// Text forms of numbers and times shared across the app.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace ferrolyn {

// The shortest text that reads back as the same double, always with a
// fractional part for finite values inside the plain range: 240 -> "240.0",
// 0.1875 -> "0.1875". Magnitudes from 1e21 and below 1e-6 use an exponent
// ("1e+21", "1.5e-7"); non-finite values are "NaN", "Infinity", "-Infinity".
// The value of one hexadecimal digit (either letter case), or -1.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString realText(double value);

// mantissa / 10^fractionDigits when both are exact in a double (mantissa up to
// 2^53, up to 22 fraction digits): one division then rounds exactly as the
// full decimal conversion does. None otherwise.
inline std::optional<double> exactDecimal(std::uint64_t mantissa, int fractionDigits)
{
    constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (mantissa > (std::uint64_t(1) << 53) || fractionDigits < 0 || fractionDigits > 22)
        return std::nullopt;
    return static_cast<double>(mantissa) / kTens[fractionDigits];
}

// An integral double prints without a fraction ("240"), any other as realText.
QString numberText(double value);

// Rounds half away from zero on the value's shortest decimal text, so that
// 2.675 gives "2.68" and 1.005 gives "1.01". Always `decimals` digits.
QString fixedHalfUp(double value, int decimals);
double roundHalfUp(double value, int decimals);

// en-US grouping: 1234567.891 with 2 decimals -> "1,234,567.89" (half-up).
QString formatGrouped(double value, int decimals);

// en-US money: "$1,234.50"; negative amounts "-$1,234.50".
QString formatMoney(double value, int decimals = 2);

// Tolerant ISO-8601: "2024-05-01", "2024-05-01T10:20", "2024-05-01 10:20:30.123456",
// with "Z" (UTC), "+02:00", "+0200" or "+02"; no zone means local time.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

} // namespace ferrolyn
