/*
 * Works out, from the filter text alone, which codes match, are exact or are dimmed, how a pick
 * rewrites the text, and how far a menu moves to fit the window. Nothing is stored between calls.
 * In multi mode two views of the text matter: the active token after the last comma drives
 * stateMatches() and switches dimming on, while the match and exact tests look at every token.
 */
#include "ui/desktop/common/state_menu_rules.h"

#include "ui/desktop/common/us_states.h"

namespace ferrolyn {

QString activeFilterToken(const QString& filter, StateSelectionMode mode)
{
    if (mode == StateSelectionMode::Single)
        return filter.trimmed().toUpper();
    // Without a comma lastIndexOf() gives -1, so mid(0) takes the whole text. "TX, ca" gives "CA",
    // and "TX, " gives an empty token.
    const auto comma = filter.lastIndexOf(QLatin1Char(','));
    return filter.mid(comma + 1).trimmed().toUpper();
}

QStringList filterTokens(const QString& filter)
{
    QStringList tokens;
    for (const QString& part : filter.split(QLatin1Char(','))) {
        const QString token = part.trimmed().toUpper();
        if (!token.isEmpty())
            tokens << token;
    }
    return tokens;
}

bool stateCodeMatches(const QString& code, const QString& filter, StateSelectionMode mode)
{
    const QString upper = code.toUpper();
    // An empty token must be ruled out here, as every string starts with the empty one;
    // filterTokens() has already dropped such parts for multi mode.
    if (mode == StateSelectionMode::Single) {
        const QString token = activeFilterToken(filter, mode);
        return !token.isEmpty() && upper.startsWith(token);
    }
    for (const QString& token : filterTokens(filter))
        if (upper.startsWith(token))
            return true;
    return false;
}

bool stateCodeIsExact(const QString& code, const QString& filter, StateSelectionMode mode)
{
    const QString upper = code.toUpper();
    if (mode == StateSelectionMode::Single)
        return upper == activeFilterToken(filter, mode);
    return filterTokens(filter).contains(upper);
}

bool stateCodeDimmed(const QString& code, const QString& filter, StateSelectionMode mode)
{
    // With "TX, " nothing is dimmed, as a new token has not been started. With "TX, C" both TX and
    // CA stay bright and NY is dimmed.
    if (activeFilterToken(filter, mode).isEmpty())
        return false;
    return !stateCodeMatches(code, filter, mode) && !stateCodeIsExact(code, filter, mode);
}

QStringList stateMatches(const QStringList& states, const QString& filter, StateSelectionMode mode)
{
    const QString token = activeFilterToken(filter, mode);
    QStringList out;
    if (token.isEmpty())
        return out;
    for (const QString& code : states)
        if (code.toUpper().startsWith(token))
            out << code;
    return out;
}

// A code already in the list is removed, and that test comes first: "TX, CA" with TX gives "CA".
// Otherwise an unfinished last part is completed, so "TX, C" with CA gives "TX, CA", or the code
// is appended.
QString commitMultiStatePick(const QString& filter, const QString& code)
{
    QStringList parts;
    for (const QString& part : filter.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    QString right = filter;
    while (!right.isEmpty() && right.back().isSpace())
        right.chop(1);
    // A trailing comma marks the last part as finished: "T," with TX becomes "T, TX", while "T"
    // with TX becomes "TX".
    const bool endsWithComma = right.endsWith(QLatin1Char(','));
    const QString upper = code.toUpper();

    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].toUpper() == upper) {
            parts.removeAt(i);
            return parts.join(QStringLiteral(", "));
        }
    }
    if (parts.isEmpty())
        return upper;
    const QString last = parts.last().toUpper();
    if (!endsWithComma && upper.startsWith(last) && upper != last)
        parts.last() = code;
    else
        parts << code;
    return parts.join(QStringLiteral(", "));
}

QList<QStringList> stateGridRows(const QStringList& states)
{
    QList<QStringList> rows;
    // Codes past the 51st are left out. 20 codes give rows of 17 and 3, an empty list gives no
    // rows.
    const qsizetype shown = std::min<qsizetype>(states.size(), kStateGridColumns * kStateGridRows);
    for (qsizetype i = 0; i < shown; i += kStateGridColumns)
        rows << states.mid(i, std::min<qsizetype>(kStateGridColumns, shown - i));
    return rows;
}

QString sanitizeStateFilter(const QString& text)
{
    QString out;
    // Upper-casing comes before the test, so small letters are kept as capitals: "c1a" gives "CA".
    for (const QChar c : text.toUpper())
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char(',') || c == QLatin1Char(' '))
            out += c;
    return out;
}

double stateGridMenuShift(double fieldLeft, double windowWidth)
{
    const double left = fieldLeft - kStatePickerGridLeftOffset;
    double shift = 0;
    // With the field at 900 in a window of 1000 the grid spans 573 to 1073, past 988, so the shift
    // is -85. The left test follows and replaces this result, which is how the left edge wins in a
    // narrow window.
    if (left + kStatePickerGridWidth > windowWidth - kWindowMargin)
        shift = (windowWidth - kWindowMargin) - (left + kStatePickerGridWidth);
    if (left + shift < kWindowMargin)
        shift = kWindowMargin - left;
    return shift;
}

double stateListMenuShift(double fieldLeft, double windowWidth, std::optional<double> cardRight)
{
    double shift = 0;
    if (cardRight && fieldLeft + kStateListMenuWidth > *cardRight)
        shift = *cardRight - (fieldLeft + kStateListMenuWidth);
    if (fieldLeft + shift < kWindowMargin)
        shift = kWindowMargin - fieldLeft;
    // Measured with the shift so far, because this rule is last and may undo the left margin: a
    // field at 12 in a window of 600 ends at 616.4, past 588, and moves by -28.4 to -16.4.
    const double right = fieldLeft + shift + kStateListMenuWidth;
    if (right > windowWidth - kWindowMargin)
        shift -= right - (windowWidth - kWindowMargin);
    return shift;
}

const QStringList& defaultStatePickerCodes()
{
    return usStateCodes();
}

// Only `value` is upper-cased here, so `code` has to come in capitals, unlike in
// stateCodeMatches().
bool statePickerCodeMatches(const QString& code, const QString& value)
{
    const QString prefix = value.trimmed().toUpper();
    return prefix.isEmpty() || code.startsWith(prefix);
}

} // namespace ferrolyn
