/*
 * Does the arithmetic of invoicing in integers, so that amounts never pass through floating point.
 * Text is parsed into an exact mantissa and scale, then rounded once to either six decimals
 * (InvoiceDecimal, where 1.5 is 1500000) or whole cents. Line amounts and weights multiply such
 * values by a unit ratio taken from the product's order increments, using 128-bit intermediates,
 * and round only at the end. Failure is reported as an empty optional, which callers have to
 * check. The rest covers input checks, dates, the page layout and line numbering, and all
 * functions are free of shared mutable state.
 */
#include "features/admin/invoicing/split_invoice_pricing.h"

#include <QLocale>
#include <QStringList>

#include <limits>

namespace ferrolyn {

namespace split_invoice_pricing_detail {

using Wide = __int128;

// a / b rounded half away from zero; b > 0.
Wide divideHalfUp(Wide a, Wide b)
{
    // Integer division cuts toward zero, so the rounding is done on the magnitude and the sign put
    // back: 5 / 2 gives 3 and -5 / 2 gives -3.
    const bool negative = a < 0;
    const Wide magnitude = negative ? -a : a;
    Wide q = magnitude / b;
    if ((magnitude % b) * 2 >= b)
        ++q;
    return negative ? -q : q;
}

// Tested before a 128-bit result is narrowed to qint64, since the cast itself would drop the high
// bits without notice.
bool fitsDecimal(Wide value)
{
    return value >= Wide(std::numeric_limits<qint64>::min()) && value <= Wide(std::numeric_limits<qint64>::max());
}

Wide pow10(int n)
{
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace split_invoice_pricing_detail

namespace split_invoice_pricing_detail {

// The exact value of a decimal text: mantissa and digits after the point
// (at most 18 are kept; later ones cannot change a rounding to six places
// unless they are all that is left of a tie, which 18 digits rule out).
struct ExactDecimal {
    // The value is mantissa / 10^scale, so "12.50" is 1250 with scale 2.
    Wide mantissa = 0;
    int scale = 0;
};

// Accepts an optional sign, digits and one point, with white space around them. ".5" and "5." are
// fine; an exponent, a comma or an inner blank gives none.
std::optional<ExactDecimal> parseExactDecimal(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    ExactDecimal out;
    int digits = 0;
    bool seenPoint = false;
    bool stickyTail = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.')) {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        ++digits;
        // Once 18 decimals are kept, further digits are still checked for being digits but only
        // remembered as zero or not.
        if (seenPoint && out.scale >= 18) {
            stickyTail = stickyTail || digit != 0;
            continue;
        }
        out.mantissa = out.mantissa * 10 + digit;
        if (seenPoint)
            ++out.scale;
        // Checked after each digit so that the next step fits: 10^36 times 10 plus a digit stays
        // below the 128-bit limit of about 1.7 * 10^38.
        if (out.mantissa > pow10(36))
            return std::nullopt;
    }
    // Catches texts such as "-" or ".", which pass the loop without a single digit.
    if (digits == 0)
        return std::nullopt;
    if (stickyTail) {
        // A non-zero tail past 18 digits only ever breaks a tie upwards.
        out.mantissa = out.mantissa * 10 + 1;
        ++out.scale;
    }
    if (negative)
        out.mantissa = -out.mantissa;
    return out;
}

// The exact value rounded half away from zero to `places` decimals.
std::optional<qint64> roundExact(const ExactDecimal& value, int places)
{
    // Too many decimals are divided away with rounding, too few are filled with zeros. For two
    // places, "2.345" is 2345 / 10, rounded to 235, and "2.3" is 23 * 10 = 230.
    Wide scaled = value.scale > places ? divideHalfUp(value.mantissa, pow10(value.scale - places))
                                       : value.mantissa * pow10(places - value.scale);
    if (!fitsDecimal(scaled))
        return std::nullopt;
    return qint64(scaled);
}

// Signs and commas are removed wherever they stand, so "$1,234.50" and "-$5" both parse.
std::optional<ExactDecimal> parseExactAmount(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char('$')).remove(QLatin1Char(','));
    return parseExactDecimal(cleaned);
}

} // namespace split_invoice_pricing_detail

// Does not strip currency signs or commas, so "1,200" gives none here while parseInvoiceAmount
// reads it as 1200.
std::optional<InvoiceDecimal> parseInvoiceDecimal(QStringView text)
{
    namespace d = split_invoice_pricing_detail;
    const auto exact = d::parseExactDecimal(text);
    if (!exact)
        return std::nullopt;
    return d::roundExact(*exact, 6);
}

std::optional<InvoiceDecimal> parseInvoiceAmount(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char('$')).remove(QLatin1Char(','));
    return parseInvoiceDecimal(cleaned);
}

// One cent is 10000 of the decimal's units, so 1.005 (1005000) becomes 101 cents.
qint64 invoiceDecimalToCents(InvoiceDecimal value)
{
    return qint64(split_invoice_pricing_detail::divideHalfUp(value, kInvoiceDecimalOne / 100));
}

std::optional<qint64> invoiceAmountCents(const QString& text)
{
    namespace d = split_invoice_pricing_detail;
    // Straight from the text: rounding to six places first would round twice.
    const auto exact = d::parseExactAmount(text);
    if (!exact)
        return std::nullopt;
    return d::roundExact(*exact, 2);
}

QString invoiceCentsText(qint64 cents)
{
    const bool negative = cents < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart and a signed
    // negation would overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    // The cents are padded to two digits, so -5 gives "-0.05". No thousands separators are added.
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Rounds for display, so 1234567 with two decimals gives "1.23".
QString invoiceDecimalText(InvoiceDecimal value, int decimals)
{
    namespace d = split_invoice_pricing_detail;
    decimals = std::clamp(decimals, 0, 6);
    const d::Wide scaled = d::divideHalfUp(value, d::pow10(6 - decimals));
    // The sign is taken after rounding, so -0.004 at two decimals prints "0.00" without a minus.
    const bool negative = scaled < 0;
    const d::Wide magnitude = negative ? -scaled : scaled;
    const d::Wide unit = d::pow10(decimals);
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(qint64(magnitude / unit));
    if (decimals > 0)
        out += QLatin1Char('.') + QStringLiteral("%1").arg(qint64(magnitude % unit), decimals, 10, QLatin1Char('0'));
    return out;
}

QString invoiceQuantityText(InvoiceDecimal value)
{
    QString text = invoiceDecimalText(value, 6);
    // Six decimals always put a point in the text, and that point stops the loop before it reaches
    // the whole digits: "100.000000" ends as "100." and then "100".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// The key under which increments are stored and looked up. Pieces have two spellings, and "EA" and
// "pc" must meet under one key, or a ratio between them would not be found.
QString invoiceUnitKey(const QString& unit)
{
    const QString key = unit.trimmed().toLower();
    return key == QLatin1String("ea") ? QStringLiteral("pc") : key;
}

// Collects the members named order_increment_ plus a unit, so "order_increment_ft": 20 is stored
// as ft = 20. Values that do not parse are skipped. If two keys lead to the same unit, such as ea
// and pc, the one visited later wins.
InvoiceIncrements invoiceIncrementsFrom(const Json& weightParameter)
{
    InvoiceIncrements out;
    if (!weightParameter.is_object())
        return out;
    static const QString prefix = QStringLiteral("order_increment_");
    for (auto it = weightParameter.begin(); it != weightParameter.end(); ++it) {
        const QString key = QString::fromStdString(it.key()).toLower();
        if (!key.startsWith(prefix))
            continue;
        std::optional<InvoiceDecimal> value;
        // The number's own JSON text is parsed, which keeps this on the same decimal path as typed
        // input.
        if (it.value().is_number())
            value = parseInvoiceDecimal(QString::fromStdString(it.value().dump()));
        else if (it.value().is_string())
            value = parseInvoiceAmount(QString::fromStdString(it.value().get<std::string>()));
        if (value)
            out[invoiceUnitKey(key.mid(prefix.size()))] = *value;
    }
    return out;
}

std::optional<InvoiceUnitRatio> invoiceUnitRatio(const InvoiceIncrements& increments, const QString& from,
                                                 const QString& to)
{
    // A hundredweight is 100 lb whatever the product's increments.
    const auto base = [](const QString& unit) {
        const QString key = invoiceUnitKey(unit);
        return key == QLatin1String("cwt") ? std::pair<QString, InvoiceDecimal>(QStringLiteral("lb"), 100)
                                           : std::pair<QString, InvoiceDecimal>(key, 1);
    };
    const auto [f, fScale] = base(from);
    const auto [t, tScale] = base(to);
    // Equal base units need no increments, so lb and cwt convert even for a product that has none:
    // from cwt to lb gives 100 to 1.
    if (f == t)
        return InvoiceUnitRatio{fScale * kInvoiceDecimalOne, tScale * kInvoiceDecimalOne};
    const auto fi = increments.find(f);
    const auto ti = increments.find(t);
    // Zero or negative increments are refused here, as they would make the ratio meaningless or
    // its denominator zero.
    if (fi == increments.end() || ti == increments.end() || fi->second <= 0 || ti->second <= 0)
        return std::nullopt;
    // One increment is fi `from` units and ti `to` units, so one `from` is ti/fi `to`.
    return InvoiceUnitRatio{ti->second * fScale, fi->second * tScale};
}

// With increments ft = 20 and lb = 50, 10 ft at 0.50 per lb is 10 * 50 / 20 = 25 lb, or 1250
// cents. None means that the units cannot be converted or the amount does not fit.
std::optional<qint64> invoiceLineCents(InvoiceDecimal quantity, const QString& qtyUnit, InvoiceDecimal price,
                                       const QString& priceUnit, const InvoiceIncrements& increments)
{
    namespace d = split_invoice_pricing_detail;
    const auto ratio = invoiceUnitRatio(increments, qtyUnit, priceUnit);
    if (!ratio)
        return std::nullopt;
    // quantity × price in 1e-12, times the ratio, to cents (1e-2): one rounding.
    const d::Wide numerator = d::Wide(quantity) * d::Wide(price) * d::Wide(ratio->numerator);
    const d::Wide denominator = d::Wide(ratio->denominator) * d::Wide(10'000'000'000LL);
    const d::Wide cents = d::divideHalfUp(numerator, denominator);
    if (!d::fitsDecimal(cents))
        return std::nullopt;
    return qint64(cents);
}

// Prices the full and the moved quantity, then derives the kept share from these two rounded
// amounts. Pricing the remaining quantity separately would add a rounding of its own.
std::optional<InvoiceSplitCents> invoiceSplitLineCents(InvoiceDecimal ordered, InvoiceDecimal moved,
                                                       const QString& qtyUnit, InvoiceDecimal price,
                                                       const QString& priceUnit, const InvoiceIncrements& increments)
{
    const auto whole = invoiceLineCents(ordered, qtyUnit, price, priceUnit, increments);
    const auto movedCents = invoiceLineCents(moved, qtyUnit, price, priceUnit, increments);
    if (!whole || !movedCents)
        return std::nullopt;
    return InvoiceSplitCents{invoiceKeptShareCents(*whole, *movedCents), *movedCents};
}

std::optional<InvoiceDecimal> invoiceLineWeight(InvoiceDecimal quantity, const QString& qtyUnit,
                                                const InvoiceIncrements& increments)
{
    namespace d = split_invoice_pricing_detail;
    const auto ratio = invoiceUnitRatio(increments, qtyUnit, QStringLiteral("lb"));
    if (!ratio)
        return std::nullopt;
    // Rounds to hundredths of a pound and scales back to six decimals. With pc = 3 and lb = 10,
    // one piece is 3.333... lb, which gives 333 and then 3330000, or 3.33 lb.
    const d::Wide hundredths =
        d::divideHalfUp(d::Wide(quantity) * ratio->numerator, d::Wide(ratio->denominator) * 10'000);
    return InvoiceDecimal(hundredths * 10'000);
}

int invoicePricePrecision(const QString& priceUnit)
{
    return priceUnit.trimmed().toLower() == QLatin1String("lb") ? 4 : 2;
}

// A rate of 10000 basis points is 100 percent. 12345 cents at 825 gives 1018.46, so 1018.
qint64 invoiceSalesTaxCents(qint64 materialCents, int rateBasisPoints)
{
    return qint64(split_invoice_pricing_detail::divideHalfUp(
        split_invoice_pricing_detail::Wide(materialCents) * rateBasisPoints, 10'000));
}

// Returns the message to show, or an empty text when the input is acceptable. Blank input is no
// problem, and neither is moving zero or the whole ordered quantity. The first failed check
// decides the message.
QString invoiceSplitQuantityProblem(const QString& typed, InvoiceDecimal ordered, const QString& qtyUnit)
{
    if (typed.trimmed().isEmpty())
        return {};
    const auto value = parseInvoiceDecimal(typed);
    if (!value)
        return QStringLiteral("Enter a number.");
    if (*value < 0)
        return QStringLiteral("The quantity cannot be negative.");
    if (*value > ordered)
        return QStringLiteral("At most %1 can move.").arg(invoiceQuantityText(ordered));
    // Stands before the check for two decimals, so 1.5 pieces gets the message about whole
    // numbers.
    if (invoiceUnitKey(qtyUnit) == QLatin1String("pc") && *value % kInvoiceDecimalOne != 0)
        return QStringLiteral("Pieces move in whole numbers.");
    if (*value % 10'000 != 0)
        return QStringLiteral("Use at most two decimals.");
    return {};
}

// Reads month/day/year, or an ISO date that may be followed by a time. "3/7/25" is March 7, 2025.
std::optional<QDate> parseInvoiceDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3) {
        const QDate iso = QDate::fromString(t.left(10), Qt::ISODate);
        // Only T or a blank may follow the ten date characters, so a date with a stray digit after
        // it is refused.
        if (!iso.isValid() || (t.size() > 10 && t[10] != QLatin1Char('T') && t[10] != QLatin1Char(' ')))
            return std::nullopt;
        return iso;
    }
    int values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        bool ok = false;
        values[i] = part.toInt(&ok, 10);
        // toInt accepts a leading sign, so signs are refused separately.
        if (!ok || part.isEmpty() || part.startsWith(QLatin1Char('-')) || part.startsWith(QLatin1Char('+')))
            return std::nullopt;
    }
    int year = values[2];
    const QString yearText = parts[2].trimmed();
    // One or two digits mean a year from 2000 on; otherwise exactly four are required.
    if (yearText.size() <= 2)
        year += 2000;
    else if (yearText.size() != 4)
        return std::nullopt;
    const QDate date(year, values[0], values[1]);
    // QDate finds days that do not exist, such as 2/30.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QDate invoiceDueDate(const QDate& invoiceDate)
{
    // Calendar days, not a month: January 31, 2025 is due on March 2.
    return invoiceDate.addDays(30);
}

QString invoiceLongDate(const QDate& date)
{
    // The locale is fixed so that month names do not follow the settings of the machine.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMMM d, yyyy"));
}

QString invoiceShortDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(QString::number(date.year()).mid(2));
}

// Gives the number of lines for each page. Up to two lines give {2}, even for none, so that entry
// is a capacity and not a count. Five lines give {4, 1}, and 13 give {4, 8, 1}.
std::vector<int> invoicePageSchedule(int n)
{
    if (n <= 2)
        return {2};
    if (n <= 4)
        return {2, n - 2};
    std::vector<int> out{4};
    int rest = n - 4;
    while (rest > 0) {
        if (rest > 8) {
            out.push_back(8);
            rest -= 8;
            continue;
        }
        // A last page takes at most 7, so a remainder of exactly 8 is split: 12 lines give {4, 7,
        // 1}.
        out.push_back(std::min(rest, 7));
        if (rest == 8)
            out.push_back(1);
        break;
    }
    return out;
}

// Gaps are not filled: 1 and 4 give 5. An empty list gives 1.
int nextInvoiceLineNumber(const std::vector<int>& lineNumbers)
{
    int highest = 0;
    for (int n : lineNumbers)
        highest = std::max(highest, n);
    return highest + 1;
}

} // namespace ferrolyn
