/*
 * Turns the price, ZIP and quantity texts of the feedback panel into display text and into a
 * submission, with no widgets and no stored state. Prices and quantities gain commas when their
 * field is left and lose them when it gains focus, so the submit side has to read both forms. The
 * submit check and the submission clean the price text in the same way; a change to one must be
 * made in the other.
 */
#include "ui/desktop/instant_price_search/price_search_edit_price/price_edit_rules.h"

#include "core/utils/number_text.h"

#include <cmath>

namespace ferrolyn {

namespace {

QString withoutDollarsAndCommas(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char('$'));
    out.remove(QLatin1Char(','));
    return out;
}

// Plain decimal text only; "inf", "nan" and friends are not prices.
std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

QString priceEditFormatPlain(double value)
{
    QString text = QString::number(value, 'f', 2);
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    return text;
}

QString priceEditWithThousands(const QString& digits)
{
    QString body = digits;
    const bool negative = body.startsWith(QLatin1Char('-'));
    // The sign comes off before counting; counted as a digit it would turn "-123" into "-,123".
    if (negative)
        body.remove(0, 1);
    QString out;
    out.reserve(body.size() + body.size() / 3 + 1);
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A comma goes in where a multiple of three digits is still to come: for "1234567" at i =
        // 1 (6 left) and i = 4 (3 left).
        if (i > 0 && (body.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += body.at(i);
    }
    return negative ? QLatin1Char('-') + out : out;
}

QString priceEditFormatOnBlur(const QString& text, int decimals)
{
    const QString cleaned = withoutDollarsAndCommas(text).trimmed();
    if (cleaned.isEmpty())
        return {};
    const std::optional<double> v = readNumber(cleaned);
    if (!v)
        return {};
    if (*v == std::trunc(*v))
        return priceEditWithThousands(QString::number(*v, 'f', 0));
    // Rounds first, then drops zeros: "$1,234.50" with 2 decimals becomes "1234.50" and ends as
    // "1,234.5"; 12.34567 with 4 decimals ends as "12.3457".
    const QString fixed = QString::number(*v, 'f', decimals);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? fixed : fixed.left(dot);
    QString frac = dot < 0 ? QString() : fixed.mid(dot + 1);
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // A fraction that rounds away leaves no dangling point ("2.001" -> "2").
    if (frac.isEmpty())
        return priceEditWithThousands(intPart);
    return priceEditWithThousands(intPart) + QLatin1Char('.') + frac;
}

int priceEditBlurDecimals(const QString& unit)
{
    return unit.toLower() == QLatin1String("lb") ? 4 : 2;
}

QString priceEditFormatQuantityOnBlur(const QString& text)
{
    const QString cleaned = withoutDollarsAndCommas(text).trimmed();
    if (cleaned.isEmpty())
        return {};
    // The later pieces are joined back untouched, so "1200.50" gives "1,200.50" with its last zero
    // kept. Splitting a non-empty text yields at least one piece, so pieces[0] exists.
    QStringList pieces = cleaned.split(QLatin1Char('.'));
    pieces[0] = priceEditWithThousands(pieces[0]);
    return pieces.join(QLatin1Char('.'));
}

QString priceEditStripForEditing(const QString& text)
{
    return withoutDollarsAndCommas(text);
}

bool priceEditIsDirty(const QString& priceText)
{
    return !priceText.trimmed().isEmpty();
}

bool priceEditCanSubmit(const QString& priceText)
{
    const QString trimmed = priceText.trimmed();
    if (trimmed.isEmpty())
        return false;
    QString plain = trimmed;
    plain.remove(QLatin1Char(','));
    return readNumber(plain).has_value();
}

std::optional<PriceSearchEditPriceSubmission> priceEditSubmission(const QString& priceText, const QString& zipText,
                                                                  const QString& quantityText, const QString& unit,
                                                                  const QString& defaultZip)
{
    if (!priceEditCanSubmit(priceText))
        return std::nullopt;
    PriceSearchEditPriceSubmission s;
    const QString zip = zipText.trimmed();
    s.zip = zip.isEmpty() ? defaultZip : zip;
    QString price = priceText.trimmed();
    price.remove(QLatin1Char(','));
    // The dereference relies on the check at the top having read the same cleaned text.
    s.price = *readNumber(price);
    QString quantity = quantityText.trimmed();
    quantity.remove(QLatin1Char(','));
    if (!quantity.isEmpty()) {
        const std::optional<double> q = readNumber(quantity);
        // An unreadable or zero quantity does not block the submission; it goes out with the price
        // and no quantity.
        if (q && *q != 0)
            s.quantity = *q;
    }
    s.unit = unit;
    return s;
}

QString priceEditTrimZeros(double value)
{
    return numberText(value);
}

QString feedbackDetailLine(const PriceSearchEditPriceSubmission& submission)
{
    QString line = QLatin1Char('$') + priceEditTrimZeros(submission.price) + QLatin1String(" / ") +
                   submission.unit.toUpper() + QLatin1String(" to ") + submission.zip;
    if (submission.quantity)
        line += QLatin1String(" for ") + priceEditTrimZeros(*submission.quantity) + QLatin1String(" PCs");
    return line;
}

} // namespace ferrolyn
