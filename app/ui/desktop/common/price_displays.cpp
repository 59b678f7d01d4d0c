/*
 * Builds the price and fee texts, filters symbols out of typed part numbers and works out how
 * odometer digits move. All of it is free of widgets: the functions turn input values into new
 * ones and keep no state between calls, apart from one shared filter instance.
 */
#include "ui/desktop/common/price_displays.h"

#include "core/utils/number_text.h"
#include "features/purchase_order/utils/create_po_format.h"

namespace ferrolyn {

QString formatCompareMoney(double amount)
{
    return QStringLiteral("$ ") + formatCreatePoMoney(amount);
}

QString formatCompareUnitPrice(std::optional<double> price, const QString& unit, const QSet<QString>& fourDecimalUnits)
{
    return QStringLiteral("$ ") + formatCreatePoUnitPrice(price.value_or(0), fourDecimalUnits, unit)
        + QLatin1Char(' ') + unit.toUpper();
}

QString restockingFeeNoteText(double fee, const QString& dateLabel)
{
    return QStringLiteral("This line was canceled with a\n$") + fixedHalfUp(fee, 2)
        + QStringLiteral(" restocking fee on ") + dateLabel + QLatin1Char('.');
}

namespace {
bool denied(char32_t cp)
{
    // The first range is wider than emoji: it also takes in the en dash (U+2013) and the euro sign
    // (U+20AC).
    return cp == 0xA9 || cp == 0xAE || (cp >= 0x2000 && cp <= 0x3300) || (cp >= 0x1F000 && cp <= 0x1FBFF);
}
} // namespace

QString PartNumberEmojiFilter::strip(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Characters above U+FFFF are stored as two halves that must be judged together: D83D DE00
        // is U+1F600, so both are dropped. A lone half falls through to the test below and is
        // kept.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, text[i + 1]);
            if (!denied(cp))
                out += c, out += text[i + 1];
            ++i;
            continue;
        }
        if (!denied(c.unicode()))
            out += c;
    }
    return out;
}

TextEditingValue PartNumberEmojiFilter::formatEditUpdate(const TextEditingValue&, const TextEditingValue& newValue) const
{
    // A negative extent means there is no caret, which is treated as one at the end of the text.
    const int caret = newValue.selectionExtent < 0 ? int(newValue.text.size()) : newValue.selectionExtent;
    // Filtering the part before the caret separately gives the new caret position. With "A",
    // U+2713, "B" and the caret at 2, the text becomes "AB" with the caret at 1.
    const QString before = strip(newValue.text.left(caret));
    TextEditingValue v;
    v.text = before + strip(newValue.text.mid(caret));
    v.selectionBase = v.selectionExtent = int(before.size());
    return v;
}

const std::shared_ptr<const TextInputFormatter>& partNumberEmojiFilter()
{
    static const std::shared_ptr<const TextInputFormatter> filter = std::make_shared<PartNumberEmojiFilter>();
    return filter;
}

std::vector<OdometerPlace> odometerPlaces(const QString& previous, const QString& next)
{
    std::vector<OdometerPlace> places;
    // Only places of `next` are listed, so a shorter text drops its tail. From "$ 9" to "$ 12",
    // place 2 rolls 9 to 1 and place 3 rolls 0 to 2.
    for (qsizetype i = 0; i < next.size(); ++i) {
        const QChar c = next[i];
        // `isDigit()` also accepts digits of other scripts; the limit of 128 leaves just 0 to 9.
        OdometerPlace p{c, c.isDigit() && c.unicode() < 128, 0, 0};
        if (p.digit) {
            p.to = c.digitValue();
            const bool hadDigit = i < previous.size() && previous[i].isDigit() && previous[i].unicode() < 128;
            p.from = hadDigit ? previous[i].digitValue() : 0;
        }
        places.push_back(p);
    }
    return places;
}

} // namespace ferrolyn
