/*
 * Formatters run as a chain over an edited value, and the two built in here strip unwanted
 * characters and put the caret at the end.
 */
#include "ui/shared/input_formatters.h"

#include <QRegularExpression>

namespace ferrolyn {

TextEditingValue applyFormatters(const InputFormatters& formatters, const TextEditingValue& oldValue,
                                 TextEditingValue newValue)
{
    for (const auto& f : formatters) {
        // Each formatter sees the previous one's result, but the same oldValue from before the
        // edit; null entries are skipped.
        if (f)
            newValue = f->formatEditUpdate(oldValue, newValue);
    }
    return newValue;
}

TextEditingValue UsaZipFormatter::formatEditUpdate(const TextEditingValue&, const TextEditingValue& newValue) const
{
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    QString t = newValue.text;
    t.remove(nonDigit);
    // "12345-6789" becomes "123456789", then "12345".
    if (t.size() > 5)
        t.truncate(5);
    return TextEditingValue::caretAtEnd(t);
}

TextEditingValue NumericTextFormatter::formatEditUpdate(const TextEditingValue&,
                                                        const TextEditingValue& newValue) const
{
    static const QRegularExpression notNumeric(QStringLiteral("[^0-9.]"));
    QString t = newValue.text;
    t.remove(notNumeric);
    const qsizetype firstPoint = t.indexOf(u'.');
    if (firstPoint >= 0) {
        // Later points are dropped and their digits kept: "1.2.3" splits into "1." and "2.3",
        // giving "1.23".
        QString rest = t.mid(firstPoint + 1);
        rest.remove(u'.');
        t = t.left(firstPoint + 1) + rest;
    }
    return TextEditingValue::caretAtEnd(t);
}

} // namespace ferrolyn
