/*
 * Turns a draft into the ready-made texts of a list card or of the share summary. Both builders
 * pass the draft's total, weight and address through the same formatters, so a card and a summary
 * of one draft show equal texts. The money path rounds on decimal digits, not on the double, and
 * shares its comma grouping with the weight path. The functions keep no state between calls.
 */
#include "features/purchase_order/models/share_quote_summary.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ferrolyn {

namespace {

// Works from the right, so positions still to be visited do not shift: "1234567" gets commas at 4
// and then at 1, giving "1,234,567". The input must be bare digits, since a sign would be counted
// as one: "-123" would become "-,123".
QString groupSummaryDigits(QString digits)
{
    for (auto i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

// |value| with two decimals from its exact binary expansion, halves away from zero.
QString exactTwoDecimals(double magnitude)
{
    // A double's exact expansion has at most 1074 fractional digits.
    static constexpr int kPrecision = 1100;
    // The largest double has 309 integer digits; with the dot and 1100 decimals that is 1410
    // characters, which fits.
    std::string buf(1500, '\0');
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed,
                                   kPrecision);
    if (res.ec != std::errc())
        return QString::number(magnitude, 'f', 2);
    buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
    const auto dot = buf.find('.');
    std::string digits = buf.substr(0, dot) + buf.substr(dot + 1, 2);
    // The third decimal alone decides, because the expansion is exact. 0.125 is stored exactly and
    // gives 0.13, while 2.675 is stored slightly below its written value and gives 2.67.
    if (buf[dot + 3] >= '5') {
        int i = static_cast<int>(digits.size()) - 1;
        // Carries the rounding leftwards through nines: 9.996 has the digits "999", which turn
        // into "000", then get a leading 1 and read as 10.00.
        for (; i >= 0; --i) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
            } else {
                ++digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    const QString all = QString::fromStdString(digits);
    return groupSummaryDigits(all.left(all.size() - 2)) + QLatin1Char('.') + all.right(2);
}

// A line counts when it has a description and is neither deleted nor skipped; the status match is
// case-sensitive.
bool countable(const std::optional<QString>& description, const QString& status)
{
    return description && !description->isEmpty() && status != QLatin1String("DELETED") &&
           status != QLatin1String("SKIPPED");
}

} // namespace

QString formatCardMoney(double amount)
{
    // Infinity and NaN have no decimal point for exactTwoDecimals to split at, so they must leave
    // here.
    if (!std::isfinite(amount))
        return QStringLiteral("$") + QString::number(amount);
    const QString text = exactTwoDecimals(std::fabs(amount));
    // The sign is decided after rounding, so -0.004 shows as "$0.00" and not "-$0.00".
    const bool negative = amount < 0 && text != QLatin1String("0.00");
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + text;
}

QString formatCardMoneySpaced(double amount)
{
    // Replacing only the dollar sign keeps a minus in front: "-$5.00" becomes "-$ 5.00".
    QString text = formatCardMoney(amount);
    const auto dollar = text.indexOf(QLatin1Char('$'));
    text.replace(dollar, 1, QStringLiteral("$ "));
    return text;
}

QString formatCardWeight(double weight)
{
    if (weight == 0 || !std::isfinite(weight))
        return (weight == 0 ? QStringLiteral("0") : QString::number(weight)) + QStringLiteral(" LBS");
    // Rounding -0.4 gives negative zero, which prints as "-0"; taking the sign off first lets the
    // zero check below catch it.
    QString text = QString::number(std::round(weight), 'f', 0);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    if (text == QLatin1String("0"))
        return QStringLiteral("0 LBS");
    return (negative ? QStringLiteral("-") : QString()) + groupSummaryDigits(text) + QStringLiteral(" LBS");
}

QString formatCardDate(const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    const QTime t = local.time();
    // Midnight and noon both give 0 here and are shown as 12: 00:05 is "12:05am" and 12:05 is
    // "12:05pm".
    int hour = t.hour() % 12;
    if (hour == 0)
        hour = 12;
    return QStringLiteral("%1/%2/%3 @ %4:%5%6")
        .arg(local.date().month())
        .arg(local.date().day())
        .arg(local.date().year(), 4, 10, QLatin1Char('0'))
        .arg(hour)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

std::optional<QString> shippingLocationText(const PoShippingDetails& d)
{
    if (!d.stateCode || d.stateCode->isEmpty())
        return d.city.isEmpty() ? std::nullopt : std::optional<QString>(d.city);
    return d.city.isEmpty() ? *d.stateCode : d.city + QStringLiteral(", ") + *d.stateCode;
}

RecordItem poDraftToRecordItem(const PoDraftModel& draft)
{
    // Values are matched to RecordItem by position. Several neighbours are QString, so a swapped
    // pair would still compile.
    return {draft.id,
            draft.buyerInternalPo,
            formatCardMoney(poDraftTotal(draft)),
            shippingLocationText(draft.shippingDetails),
            formatCardWeight(draft.totalWeight),
            formatCardDate(draft.createdDate),
            draft.createdDate,
            draft.isConverted};
}

PoMode shareSummaryModeFor(const PoDraftModel& draft)
{
    return draft.orderType == PoDraftOrderType::Po ? PoMode::Purchase : PoMode::Quote;
}

ShareQuoteSummary buildShareQuoteSummary(const PoDraftModel& draft, const ShareSummarySources& sources)
{
    int count = 0;
    // For the draft that is open, the live lines are counted, even if loaded lines are present
    // too. With neither source the count stays 0.
    if (sources.selectedDraftId && *sources.selectedDraftId == draft.id) {
        for (const auto& line : sources.liveLines)
            count += countable(line.description, line.lineStatus.value_or(QString())) ? 1 : 0;
    } else if (sources.loadedLines) {
        for (const auto& line : *sources.loadedLines)
            count += countable(line.description, line.lineStatus) ? 1 : 0;
    }
    return {draft.buyerInternalPo,
            shippingLocationText(draft.shippingDetails),
            formatCardWeight(draft.totalWeight),
            draft.deliveryDate && !draft.deliveryDate->isEmpty() ? draft.deliveryDate : std::nullopt,
            formatCardMoney(poDraftTotal(draft)),
            count};
}

} // namespace ferrolyn
