/*
 * Turns backend or typed text into amounts and dates, and back into display text. Both amount
 * functions read through readAdminAmount, so they agree on what a number is; parseAdminAmount
 * alone strips grouping commas before that. Rounding is done on decimal digits in
 * exactTwoDecimals, not by floating-point arithmetic.
 */
#include "features/admin/frame/admin_format.h"

#include "core/utils/number_text.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>

namespace ferrolyn {

namespace admin_format_detail {

// Decimal number as typed: sign, digits with an optional point, exponent.
std::optional<double> readAdminAmount(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    // The pattern keeps out "inf" and "nan", which from_chars would accept, and ensures at least
    // one digit, so front() below has a character to read.
    if (!re.match(trimmed).hasMatch())
        return std::nullopt;
    std::string s = trimmed.toStdString();
    // from_chars takes a leading minus but not a plus.
    if (s.front() == '+')
        s.erase(0, 1);
    double value = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    // Overflow such as "1e999" is reported in ec and gives none.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Two fraction digits from the exact binary value; a tie (only possible
// when the value is exact) goes away from zero.
std::string exactTwoDecimals(double magnitude)
{
    // 1074 fraction digits hold any double exactly; 309 integer digits at most.
    static thread_local char buf[1500];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, 1074);
    std::string s(buf, res.ptr);
    const auto dot = s.find('.');
    // The point is dropped so that a carry can run from the cents into the whole part: 9.999 gives
    // "999", the next digit 9 rounds it to "000", and a leading 1 makes "1000", read as 10.00.
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, 2);
    // One digit is enough because the expansion is exact: 0.125 gives 0.13, while 1.005 is stored
    // just below that value and gives 1.00.
    if (s[dot + 3] >= '5') {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
            digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[static_cast<std::size_t>(i)];
    }
    return digits;
}

} // namespace admin_format_detail

std::optional<double> parseAdminAmount(const QString& text)
{
    static const QRegularExpression grouped(QStringLiteral(R"(^[+-]?\d{1,3}(?:,\d{3})+(?:\.\d*)?$)"));
    QString trimmed = text.trimmed();
    // "1,234.50" becomes "1234.50"; "12,34" does not match, keeps its comma and is then refused.
    if (grouped.match(trimmed).hasMatch())
        trimmed.remove(QLatin1Char(','));
    return admin_format_detail::readAdminAmount(trimmed);
}

QString formatAdminMoney(const QString& text)
{
    const auto value = admin_format_detail::readAdminAmount(text);
    if (!value)
        return QStringLiteral("0.00");
    const std::string digits = admin_format_detail::exactTwoDecimals(std::fabs(*value));
    std::string intPart = digits.substr(0, digits.size() - 2);
    const std::string frac = digits.substr(digits.size() - 2);
    const bool zero = intPart.find_first_not_of('0') == std::string::npos && frac == "00";
    // The index is signed because it starts below zero for one or two digits. "1234567" gets
    // commas at 4 and then 1, giving "1,234,567".
    for (auto i = static_cast<long>(intPart.size()) - 3; i > 0; i -= 3)
        intPart.insert(static_cast<std::size_t>(i), 1, ',');
    // Zero is judged after rounding, so -0.004 shows as "0.00".
    const bool negative = std::signbit(*value) && !zero;
    return QString::fromStdString((negative ? "-" : "") + intPart + "." + frac);
}

QString formatAdminShortDate(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return QString();
    const QDate d = date->date();
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(QString::number(d.year()).mid(2));
}

std::optional<QDateTime> parseAdminDateTime(const std::optional<QString>& text)
{
    QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto blank = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
    if (blank >= 0)
        trimmed[blank] = QLatin1Char('T');
    auto parsed = parseIsoDateTime(trimmed);
    if (!parsed)
        return std::nullopt;
    // The UTC day can differ from the written one: 23:30 on 4 March at -05:00 becomes 04:30 on 5
    // March.
    if (parsed->timeSpec() != Qt::LocalTime)
        return parsed->toUTC();
    return parsed;
}

} // namespace ferrolyn
