// The general cascade of the steel description parser: repair the text, then
// read shape, grade, dimensions and length one after another, each found
// piece taken out of the working text.

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/steel_regex.h"
#include "features/bom_pdf_extractor/services/steel_scan.h"

#include "core/utils/number_text.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <utility>

namespace ferrolyn::steel_detail {

using namespace steel;

namespace {

#define CS(name, pattern) static constinit const SteelPattern name(pattern, Case::Sensitive)
#define CI(name, pattern) static constinit const SteelPattern name(pattern, Case::Insensitive)

using OptText = std::optional<QString>;
using OptNum = std::optional<double>;

double num(QStringView digits)
{
    return parseDouble(digits).value_or(0);
}

// The value of a text: whole numbers, decimals and (mixed) fractions.
OptNum value(const QString& text)
{
    return parseMixedFraction(text);
}

OptNum value(QStringView text)
{
    return mixedFractionValue(text);
}

// The plain number of a text: decimals only.
OptNum plain(QStringView text)
{
    return parseDouble(text);
}

bool allowed(qint64 d)
{
    return d == 2 || d == 4 || d == 8 || d == 16;
}

SteelLength realLength(double v)
{
    return SteelLength(SteelLengthNumber::real(v));
}

QString joinX(const QStringList& parts)
{
    return parts.join(QStringLiteral(" X "));
}

// How many parts a split at every X gives (empty parts kept).
qsizetype xParts(const QString& text)
{
    return text.count(u'X') + 1;
}

// The parts of a split at every X (empty parts kept) as views into `text`,
// with no copies (valid while the text lives).
using XViews = QVarLengthArray<QStringView, 6>;
XViews splitXViews(QStringView text)
{
    XViews parts;
    // A plain scan: the texts are short.
    const QChar* data = text.data();
    qsizetype start = 0;
    for (qsizetype at = 0, n = text.size(); at < n; ++at)
        if (data[at] == u'X') {
            parts.append(text.mid(start, at - start));
            start = at + 1;
        }
    parts.append(text.mid(start));
    return parts;
}

// `parts` joined by `separator`, built in one text.
QString joinViews(std::initializer_list<QStringView> parts, QStringView separator)
{
    qsizetype size = separator.size() * qsizetype(parts.size());
    for (const QStringView p : parts)
        size += p.size();
    QString out;
    out.reserve(size);
    bool first = true;
    for (const QStringView p : parts) {
        if (!first)
            out += separator;
        out += p;
        first = false;
    }
    return out;
}

QString joinXViews(std::initializer_list<QStringView> parts)
{
    return joinViews(parts, u" X ");
}

QStringList splitSpacedX(const QString& text)
{
    return splitAtSpacedX(text);
}

// The parts splitSpacedX gives, as views into `text` or, for a text that is
// not valid UTF-16, into `held`.
XViews spacedXViews(const QString& text, QStringList& held)
{
    XViews parts;
    if (!scan_detail::isValidUtf16(reinterpret_cast<const char16_t*>(text.constData()), text.size())) {
        held = splitSpacedX(text);
        for (const QString& part : std::as_const(held))
            parts.append(part);
        return parts;
    }
    forEachSpacedXPart(text, [&parts](QStringView part) { parts.append(part); });
    return parts;
}

QString trimmed(const QString& s)
{
    return trim(s);
}

QString numerator(const QString& fraction)
{
    return fraction.left(fraction.indexOf(u'/'));
}

// A digit directly followed by ST, ND, RD or TH in any case: what the
// ordinal pattern needs before it can match.
bool hasOrdinalSuffix(const QString& t)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(t.constData());
    for (qsizetype i = 0; i + 2 < t.size(); ++i) {
        if (data[i] < u'0' || data[i] > u'9')
            continue;
        const char16_t a = scan_detail::asciiFold(data[i + 1]);
        const char16_t b = scan_detail::asciiFold(data[i + 2]);
        if ((a == u's' && b == u't') || (a == u'n' && b == u'd') || (a == u'r' && b == u'd') || (a == u't' && b == u'h'))
            return true;
    }
    return false;
}

// What `(\d+)-(\d+)\/(\d+)1\b` needs: a digit, a dash, digits, a slash,
// then two or more digits ending in 1.
bool hasStrayOneShape(const QString& t)
{
    const qsizetype n = t.size();
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (t[i] != u'-' || !isAsciiDigit(t[i - 1]) || !isAsciiDigit(t[i + 1]))
            continue;
        qsizetype j = i + 1;
        while (j < n && isAsciiDigit(t[j]))
            ++j;
        if (j >= n || t[j] != u'/')
            continue;
        const qsizetype from = ++j;
        while (j < n && isAsciiDigit(t[j]))
            ++j;
        if (j - from >= 2 && t[j - 1] == u'1')
            return true;
    }
    return false;
}

// The first index from `i` on that is not a blank of the \s class.
qsizetype skipPatternSpace(const QString& t, qsizetype i)
{
    while (i < t.size() && isPatternSpace(t[i]))
        ++i;
    return i;
}

// What replacing `[″"]` by nothing gives; the text itself when it holds
// neither mark.
QString withoutInchMarks(const QString& text)
{
    CS(inchMarks, uR"~([″"])~");
    const bool marked = std::any_of(text.cbegin(), text.cend(), isInchMark);
    return marked ? replaceAll(text, inchMarks, QString()) : text;
}

// What `(\d)(\d)\/(\d)(\d)\/(\d+)` needs: two digits, a slash, two
// digits, a slash and a digit.
bool hasDoubleMixedShape(const QString& t)
{
    const QChar* d = t.constData();
    for (qsizetype i = 0; i + 6 < t.size(); ++i)
        if (isAsciiDigit(d[i]) && isAsciiDigit(d[i + 1]) && d[i + 2] == u'/' && isAsciiDigit(d[i + 3])
            && isAsciiDigit(d[i + 4]) && d[i + 5] == u'/' && isAsciiDigit(d[i + 6]))
            return true;
    return false;
}

// What `B\s*[″"]` needs: a B, blanks of the \s class, then an inch mark.
bool hasBThenInchMark(const QString& t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] != u'B')
            continue;
        qsizetype j = i + 1;
        while (j < t.size() && isPatternSpace(t[j]))
            ++j;
        if (j < t.size() && isInchMark(t[j]))
            return true;
    }
    return false;
}

// What `375\s+3` needs: 375, blanks of the \s class, then a 3.
bool hasSpacedThreeSevenFive(const QString& t)
{
    for (qsizetype at = t.indexOf(u"375"); at >= 0; at = t.indexOf(u"375", at + 1)) {
        const qsizetype j = skipPatternSpace(t, at + 3);
        if (j > at + 3 && j < t.size() && t[j] == u'3')
            return true;
    }
    return false;
}

// What `(\d+)\s*-\s*(N)\s+(\d+\/\d+)` needs: a dash with a digit after it
// past blanks, then further on a blank and a fraction (digits, a slash, a
// digit).
bool hasDashThenSpacedFraction(const QString& t)
{
    const qsizetype n = t.size();
    for (qsizetype at = t.indexOf(u'-'); at >= 0; at = t.indexOf(u'-', at + 1)) {
        const qsizetype j = skipPatternSpace(t, at + 1);
        if (j >= n || !isAsciiDigit(t[j]))
            continue;
        for (qsizetype k = j + 1; k < n; ++k) {
            if (!isPatternSpace(t[k - 1]) || !isAsciiDigit(t[k]))
                continue;
            qsizetype e = k;
            while (e < n && isAsciiDigit(t[e]))
                ++e;
            if (e + 1 < n && t[e] == u'/' && isAsciiDigit(t[e + 1]))
                return true;
        }
    }
    return false;
}

// The text folded to lower case is `word` (ASCII lower case): what the
// caseless `^WORD$` matches (the long s and the Kelvin sign fold too).
bool isWordCi(const QString& t, std::u16string_view word)
{
    if (std::size_t(t.size()) != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (scan_detail::asciiFold(t[qsizetype(i)].unicode()) != word[i])
            return false;
    return true;
}

// What the caseless `^AR\d+$` matches.
bool isArGrade(const QString& t)
{
    if (t.size() < 3 || scan_detail::asciiFold(t[0].unicode()) != u'a' || scan_detail::asciiFold(t[1].unicode()) != u'r')
        return false;
    return std::all_of(t.cbegin() + 2, t.cend(), IsAsciiDigit{});
}

// What `(\d+['′])(\d+(?:\.\d+)?#)` needs: a digit, a foot mark, a digit.
bool hasFootMarkBetweenDigits(const QString& t)
{
    for (qsizetype i = 1; i + 1 < t.size(); ++i)
        if ((t[i] == u'\'' || t[i] == u'′') && isAsciiDigit(t[i - 1]) && isAsciiDigit(t[i + 1]))
            return true;
    return false;
}

// What the caseless `\d[A-Z]+\d` needs: a digit, a run of letters (any
// character beyond ASCII may be one to the caseless class), then a digit.
bool hasLettersBetweenDigits(const QString& t)
{
    auto letter = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u >= 0x80;
    };
    const qsizetype n = t.size();
    for (qsizetype i = 0; i + 2 < n; ++i) {
        if (!isAsciiDigit(t[i]) || !letter(t[i + 1]))
            continue;
        qsizetype j = i + 1;
        while (j < n && letter(t[j]))
            ++j;
        if (j < n && isAsciiDigit(t[j]))
            return true;
        i = j - 1;
    }
    return false;
}

// What `\d\s+(\d+)\s+(\d+\/\d+)` needs: a digit, blanks of the \s class,
// digits, blanks again, digits, a slash and a digit.
bool hasNumberThenSpacedFraction(const QString& t)
{
    const qsizetype n = t.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (!isAsciiDigit(t[i]) || !isPatternSpace(t[i + 1]))
            continue;
        qsizetype j = i + 1;
        j = skipPatternSpace(t, j);
        const qsizetype digits = j;
        while (j < n && isAsciiDigit(t[j]))
            ++j;
        if (j == digits || j >= n || !isPatternSpace(t[j]))
            continue;
        j = skipPatternSpace(t, j);
        const qsizetype numerator = j;
        while (j < n && isAsciiDigit(t[j]))
            ++j;
        if (j > numerator && j + 1 < n && t[j] == u'/' && isAsciiDigit(t[j + 1]))
            return true;
    }
    return false;
}

// What `^\s*[#]?[A-Z0-9]+-[A-Z0-9]+-` needs in a caseless pattern: blanks,
// an optional #, then two runs of letters or digits each followed by a dash
// (any character beyond ASCII may be a letter to the caseless class).
bool startsLikePartNumber(const QString& t)
{
    const qsizetype n = t.size();
    qsizetype j = 0;
    j = skipPatternSpace(t, j);
    if (j < n && t[j] == u'#')
        ++j;
    auto word = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x80 || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    };
    for (int run = 0; run < 2; ++run) {
        const qsizetype from = j;
        while (j < n && word(t[j]))
            ++j;
        if (j == from || j >= n || t[j] != u'-')
            return false;
        ++j;
    }
    return true;
}

// An [Xx] with, past blanks of the \s class, a digit after it and, for the
// first, a digit before it: what `\d\s*[Xx]\s*\d.*[Xx]\s*\d` needs.
bool hasTwoXBetweenNumbers(const QString& t)
{
    const qsizetype n = t.size();
    bool first = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i] != u'X' && t[i] != u'x')
            continue;
        qsizetype after = i + 1;
        after = skipPatternSpace(t, after);
        if (after >= n || !isAsciiDigit(t[after]))
            continue;
        if (first)
            return true;
        qsizetype before = i;
        while (before > 0 && isPatternSpace(t[before - 1]))
            --before;
        first = before > 0 && isAsciiDigit(t[before - 1]);
    }
    return false;
}

// The text before `end` with blanks of the \s class taken off its end.
qsizetype endBeforeBlanks(const QString& t, qsizetype end)
{
    while (end > 0 && isPatternSpace(t[end - 1]))
        --end;
    return end;
}

// What `A-?\s*$` matches.
bool endsWithGradeLetter(const QString& t)
{
    qsizetype end = endBeforeBlanks(t, t.size());
    if (end > 0 && t[end - 1] == u'-')
        --end;
    return end > 0 && t[end - 1] == u'A';
}

// What `0\.\s*$` matches.
bool endsWithZeroPoint(const QString& t)
{
    const qsizetype end = endBeforeBlanks(t, t.size());
    return end >= 2 && t[end - 1] == u'.' && t[end - 2] == u'0';
}

// What `\d\s+\d+\s*-\s*\d` needs: a number after a blank and a digit, then
// a dash and a digit, blanks of the \s class allowed around the dash.
bool hasSpacedNumberThenDash(const QString& t)
{
    const qsizetype n = t.size();
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (t[i] != u'-')
            continue;
        qsizetype after = i + 1;
        after = skipPatternSpace(t, after);
        if (after >= n || !isAsciiDigit(t[after]))
            continue;
        qsizetype b = endBeforeBlanks(t, i);
        const qsizetype digitsEnd = b;
        while (b > 0 && isAsciiDigit(t[b - 1]))
            --b;
        if (b == digitsEnd || b == 0 || !isPatternSpace(t[b - 1]))
            continue;
        const qsizetype before = endBeforeBlanks(t, b);
        if (before > 0 && isAsciiDigit(t[before - 1]))
            return true;
    }
    return false;
}

// What `\d\s*(?:['′]|FT\.?|FEET)\s*-?\s*\d` needs (the words caseless): a
// number, a foot mark or word, then a digit, blanks of the \s class and one
// dash allowed between.
bool hasFeetThenNumber(const QString& t)
{
    const qsizetype n = t.size();
    auto lower = [&](qsizetype k) { return k < n ? char16_t(t[k].unicode() | 0x20) : char16_t(0); };
    for (qsizetype i = 1; i < n; ++i) {
        qsizetype after = -1;
        if (t[i] == u'\'' || t[i] == u'′') {
            after = i + 1;
        } else if (lower(i) == u'f' && lower(i + 1) == u't') {
            after = i + 2 < n && t[i + 2] == u'.' ? i + 3 : i + 2;
        } else if (lower(i) == u'f' && lower(i + 1) == u'e' && lower(i + 2) == u'e' && lower(i + 3) == u't') {
            after = i + 4;
        } else {
            continue;
        }
        const qsizetype before = endBeforeBlanks(t, i);
        if (before == 0 || !isAsciiDigit(t[before - 1]))
            continue;
        after = skipPatternSpace(t, after);
        if (after < n && t[after] == u'-')
            ++after;
        after = skipPatternSpace(t, after);
        if (after < n && isAsciiDigit(t[after]))
            return true;
    }
    return false;
}

// A W (either case), blanks of the \s class and a digit: what `W\s+\d`
// needs in a caseless pattern.
bool hasWThenSpacedDigit(const QString& t)
{
    const qsizetype n = t.size();
    for (qsizetype i = 0; i + 2 < n; ++i) {
        if ((t[i] != u'W' && t[i] != u'w') || !isPatternSpace(t[i + 1]))
            continue;
        qsizetype j = i + 1;
        j = skipPatternSpace(t, j);
        if (j < n && isAsciiDigit(t[j]))
            return true;
    }
    return false;
}

// Takes every ″, " and # out of the text, in place: what replacing
// `[″"#]` by nothing gives (nothing in a text that is not valid UTF-16).
void removeInchAndWeightMarksInPlace(QString& text)
{
    auto mark = [](QChar c) { return c == u'″' || c == u'"' || c == u'#'; };
    const auto* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    const qsizetype first = std::find_if(text.cbegin(), text.cend(), mark) - text.cbegin();
    if (first == n || !scan_detail::isValidUtf16(data, n))
        return;
    // Read ahead of where it is written, so the text is its own output.
    QChar* d = text.data();
    qsizetype o = first;
    for (qsizetype i = first; i < n; ++i)
        if (!mark(d[i]))
            d[o++] = d[i];
    text.truncate(o);
}

// Every `word` (ASCII letters and digits, no S or K) replaced by `with`, in
// either case, left to right: what a caseless pattern of that word gives
// (none in a text that is not valid UTF-16).
QString replaceWordCi(const QString& text, std::u16string_view word, QStringView with)
{
    const auto* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    const auto size = qsizetype(word.size());
    qsizetype at = scan_detail::findAsciiCiAt(data, n, word.data(), size, 0);
    if (at < 0 || !scan_detail::isValidUtf16(data, n))
        return text;
    QString out;
    out.reserve(n + 4);
    qsizetype from = 0;
    for (; at >= 0; at = scan_detail::findAsciiCiAt(data, n, word.data(), size, from)) {
        out += QStringView(text).mid(from, at - from);
        out += with;
        from = at + size;
    }
    out += QStringView(text).mid(from);
    return out;
}

// What `(\d+\/\d+)\s*['′]` needs: a digit, a slash, digits, blanks of
// the \s class, then a foot mark.
bool hasFractionBeforeFootMark(const QString& t)
{
    const qsizetype n = t.size();
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (t[i] != u'/' || !isAsciiDigit(t[i - 1]) || !isAsciiDigit(t[i + 1]))
            continue;
        qsizetype j = i + 1;
        while (j < n && isAsciiDigit(t[j]))
            ++j;
        j = skipPatternSpace(t, j);
        if (j < n && (t[j] == u'\'' || t[j] == u'′'))
            return true;
    }
    return false;
}

// A digit, then blanks of the \s class or one dash, then a fraction
// (digits, a slash, a digit): what the feet-inch-fraction length forms need.
bool hasNumberThenFraction(const QString& t)
{
    const qsizetype n = t.size();
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (t[i] != u'/' || !isAsciiDigit(t[i - 1]) || !isAsciiDigit(t[i + 1]))
            continue;
        qsizetype s = i - 1;
        while (s > 0 && isAsciiDigit(t[s - 1]))
            --s;
        if (s >= 2 && t[s - 1] == u'-' && isAsciiDigit(t[s - 2]))
            return true;
        qsizetype b = s;
        while (b > 0 && isPatternSpace(t[b - 1]))
            --b;
        if (b < s && b > 0 && isAsciiDigit(t[b - 1]))
            return true;
    }
    return false;
}

// Whether `(N)\s*\/\s*(N)` (N a number, a decimal or one with a fraction
// after blanks) may match with a side that is not a plain number of one or
// two digits, the only match the slash repair rewrites. A "no" is sure: every
// match's slash has a digit run on each side across blanks, and a match with
// a longer side shows as a run of three or more digits, a decimal point or a
// fraction at that slash.
bool slashMayJoin(const QString& t)
{
    const qsizetype n = t.size();
    for (qsizetype at = t.indexOf(u'/'); at >= 0; at = t.indexOf(u'/', at + 1)) {
        qsizetype b = at - 1;
        while (b >= 0 && isPatternSpace(t[b]))
            --b;
        if (b < 0 || !isAsciiDigit(t[b]))
            continue;
        qsizetype s = b;
        while (s > 0 && isAsciiDigit(t[s - 1]))
            --s;
        qsizetype a = at + 1;
        a = skipPatternSpace(t, a);
        if (a >= n || !isAsciiDigit(t[a]))
            continue;
        qsizetype e = a;
        while (e < n && isAsciiDigit(t[e]))
            ++e;
        if (b - s >= 2 || e - a > 2 || (s > 0 && (t[s - 1] == u'.' || t[s - 1] == u'/')) || (e < n && t[e] == u'.'))
            return true;
    }
    return false;
}

// The text is its spaced-X parts joined by " X " with no blank at either
// end: joining them again gives the same text.
bool joinedBySpacedX(const QString& text)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    if (n == 0 || isSteelSpace(text[0]) || isSteelSpace(text[n - 1]))
        return false;
    // Every X is in a separator, so the first one must stand alone too.
    const qsizetype x = text.indexOf(u'X');
    if (x >= 0 && !(x > 0 && x + 1 < n && data[x - 1] == u' ' && data[x + 1] == u' '))
        return false;
    bool same = true;
    qsizetype at = 0;
    bool first = true;
    forEachSpacedXPart(text, [&](QStringView part) {
        if (!same)
            return;
        if (!first) {
            same = at + 3 <= n && data[at] == u' ' && data[at + 1] == u'X' && data[at + 2] == u' ';
            at += 3;
        }
        first = false;
        same = same && reinterpret_cast<const char16_t*>(part.utf16()) == data + at;
        at += part.size();
    });
    return same && at == n;
}

bool isAscii(const QString& t)
{
    return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// What the caseless `^(RECTANGULAR|HSS\s*REC)$` matches, by plain code for
// an ASCII text (`re` is that pattern, for any other).
bool isRectangularName(const QString& t, const SteelRegex& re)
{
    if (!isAscii(t))
        return re.match(t).hasMatch();
    if (equalsCi(t, u"RECTANGULAR"))
        return true;
    if (!startsWithCi(t, u"HSS"))
        return false;
    qsizetype i = 3;
    i = skipPatternSpace(t, i);
    return equalsCi(QStringView(t).mid(i), u"REC");
}

// What `^(HSS\s+REC|HSS\s+SQ|HSS)$` matches; with `blankOptional`,
// `^(HSS|HSS\s*REC|HSS\s*SQ)$`.
bool isHssName(const QString& t, bool blankOptional = false)
{
    if (!t.startsWith(u"HSS"))
        return false;
    qsizetype i = 3;
    i = skipPatternSpace(t, i);
    const QStringView rest = QStringView(t).mid(i);
    return t.size() == 3 || ((i > 3 || blankOptional) && (rest == u"REC" || rest == u"SQ"));
}

// What `(^|[^\d.])N($|[^\d.])` matches, N the number `number` taken
// literally: `number` in the text with no digit or point on either side.
bool holdsWholeNumber(const QString& text, QStringView number)
{
    const auto* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    if (!scan_detail::isValidUtf16(data, n)) {
        const QRegularExpression re = cachedRe(QStringLiteral("(^|[^\\d.])") + QRegularExpression::escape(number)
                                               + QStringLiteral("($|[^\\d.])"));
        return re.match(text).hasMatch();
    }
    auto joins = [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; };
    const auto* word = reinterpret_cast<const char16_t*>(number.utf16());
    const qsizetype m = number.size();
    for (qsizetype at = scan_detail::findAt(data, n, word, m); at >= 0; at = scan_detail::findAt(data, n, word, m, at + 1))
        if ((at == 0 || !joins(data[at - 1])) && (at + m == n || !joins(data[at + m])))
            return true;
    return false;
}

// How many X or x the text holds.
qsizetype countXCi(const QString& t)
{
    const auto* data = reinterpret_cast<const char16_t*>(t.constData());
    qsizetype count = 0;
    for (qsizetype i = 0; i < t.size(); ++i)
        count += (data[i] | 0x20) == u'x';
    return count;
}

bool sameValue(const OptNum& a, const OptNum& b)
{
    return a && b && *a == *b;
}

struct Cascade {
    QString raw;
    // The working text, read through `w` and changed only through setW,
    // edit, changeInPlace, take and trimInPlace, which keep its character
    // facts right (they do not hold it).
    QString wText;
    const QString& w = wText;
    OptText forcedShape;
    OptText shape;
    OptText shapeWord;
    bool squareTube = false;
    bool squareBar = false;
    OptText grade;
    OptText rawGrade;
    OptText dims;
    std::optional<SteelLength> length;
    OptNum squareLengthValue;
    bool squareDims = false;
    bool plateDims = false;
    bool flatDims = false;
    bool lengthSettled = false;
    bool plateLength = false;
    OwnTextFacts wFacts;
    // What stands next to digits and blanks in the working text, read when
    // first asked after each change (every change lets go of it).
    NeighbourFacts wNeighbours;
    bool neighboursRead = false;

    // What the working text holds, as it is now.
    [[gnu::always_inline]] const OwnTextFacts& facts() { return wFacts.of(w); }
    const NeighbourFacts& neighbours()
    {
        if (!neighboursRead) {
            wNeighbours = NeighbourFacts::of(w, !facts().beyondAscii());
            neighboursRead = true;
        }
        return wNeighbours;
    }
    // What is known of the working text: with facts that hold for it and no
    // character beyond ASCII, it is valid UTF-16 (the patterns and scanners
    // then do not read it again for that).
    TextIs wIs() const { return wFacts.isOf(w) && !wFacts.beyondAscii() ? TextIs::ValidUtf16 : TextIs::Unchecked; }
    // The working text matched by `re` from its start, with what is known of it.
    SteelMatch matchW(const SteelRegex& re) const { return re.match(w, 0, wIs()); }
    // Changes the working text in place with `change`: the facts let go of
    // it meanwhile (so it is not shared) and then hold again, widened by
    // `added`, the characters the change may put in.
    template <typename Change>
    void changeInPlace(Change change, CharMask added = u"")
    {
        const bool known = wFacts.isOf(w);
        wFacts.letGo();
        neighboursRead = false;
        change(wText);
        if (known)
            wFacts.rebind(w, added);
    }
    // Takes `piece` out of the working text; what the text held still bounds
    // what it holds now, so its character facts stay.
    // `piece` may be a view into the text itself.
    void take(QStringView piece)
    {
        const qsizetype size = piece.size();
        if (size == 0)
            return;
        const qsizetype at = scan_detail::findAt(reinterpret_cast<const char16_t*>(w.constData()), w.size(),
                                                 reinterpret_cast<const char16_t*>(piece.data()), size);
        if (at >= 0)
            changeInPlace([at, size](QString& t) { t.remove(at, size); });
    }
    // Trims the working text in place; the facts still hold, as trimming
    // only takes characters out.
    void trimInPlace()
    {
        if (trimView(w).size() != w.size())
            changeInPlace([](QString& t) { steel::trimInPlace(t); });
    }
    // Sets the working text to `next`, which holds no character the old
    // text lacked other than `added`; the facts stay, widened by `added`.
    bool passChanged = false;
    void edit(QString next, CharMask added)
    {
        if (next.constData() == w.constData() && next.size() == w.size())
            return;
        const bool known = wFacts.isOf(w);
        wText = std::move(next);
        neighboursRead = false;
        if (known)
            wFacts.rebind(w, added);
        else
            wFacts.letGo();
        passChanged = true;
    }
    // Sets the working text to `next`; its facts are read again when asked
    // (kept when `next` is the working text itself).
    void setW(QString next)
    {
        if (next.constData() == w.constData() && next.size() == w.size())
            return;
        wFacts.letGo();
        neighboursRead = false;
        wText = std::move(next);
    }
    // The shape is one of `names` (their lengths known at compile time, so
    // most fail on the size).
    template <std::size_t... N>
    bool shapeIs(const char16_t (&... names)[N]) const
    {
        if (!shape)
            return false;
        const qsizetype size = shape->size();
        const auto* data = reinterpret_cast<const char16_t*>(shape->constData());
        return ((size == qsizetype(N - 1) && std::equal(names, names + (N - 1), data)) || ...);
    }
    ParsedSteel result(OptText s, OptText d, std::optional<SteelLength> l, OptText g) const
    {
        ParsedSteel r;
        r.shape = std::move(s);
        r.dims = std::move(d);
        r.length = std::move(l);
        r.grade = std::move(g);
        return r;
    }
    ParsedSteel longForm(const SteelMatch& m) const
    {
        return result(shape, cat(m.capturedView(1), u" X ", m.capturedView(2)),
                      realLength(num(m.capturedView(3)) * 12 + value(m.capturedView(4)).value_or(0)),
                      group(m, 5) ? group(m, 5) : grade);
    }

    void repairPasses();
    void singlePassRepairs();
    void removeNoise();
    void readShape();
    void readGrade();
    std::optional<ParsedSteel> angleDoubledX();
    void squareTubeDims();
    void rectangularWall();
    void plate();
    void flatBar();
    void readLength();
    std::optional<ParsedSteel> wShapes();
    std::optional<ParsedSteel> longForms();
    std::optional<ParsedSteel> secondPart();
    ParsedSteel run(QString cleaned, CharFacts* cleanedFacts);
};

// The text with every × written X; the same text (no copy) when it has none.
QString timesAsX(const QString& text)
{
    return has(text, u'×') ? QString(text).replace(u'×', u'X') : text;
}

// Angles are at most 1 3/8 thick (L12X12X1-3/8): a third part below this is
// the thickness, not a length in feet.
constexpr double kThickestAngleLeg = 1.5;

// Stage 1: repairs repeated until a pass changes nothing (capped).
void Cascade::repairPasses()
{
    CS(wholeRunIntoFraction, uR"~((\d)(\d\/\d+))~");
    CS(twoDigitNumerator, uR"~((\d{2,})\/(\d+))~");
    // ^L\d and \b(L|ANGLE)\b (caseless), by a scan.
    auto startsWithLetterL = [](const QString& t) { return t.size() >= 2 && t[0] == u'L' && isAsciiDigit(t[1]); };
    auto angleWord = [](const QString& t) { return hasWordCi(t, u"L") || hasWordCi(t, u"ANGLE"); };
    CS(doubleMixed, uR"~((\d)(\d)\/(\d)(\d)\/(\d+))~");
    CS(twoInchSizes, uR"~((\d+(?:\s+\d+\/\d+)?|\d+\/\d+)"\s+(\d+(?:\s+\d+\/\d+)?|\d+\/\d+)")~");
    CI(letterI, uR"~((\d+(?:\.\d+)?(?:\s+\d+\/\d+)?|\d+\/\d+|\d+-?\d+\/\d+)\s*I\s*(\d+(?:\.\d+)?(?:\s+\d+\/\d+)?|\d+\/\d+|\d+-?\d+\/\d+))~");
    CS(letterR, uR"~((\d+(?:\.\d+)?(?:\s+\d+\/\d+)?|\d+\/\d+|\d+-?\d+\/\d+)\s*R\s*(\d+(?:\.\d+)?(?:\s+\d+\/\d+)?|\d+\/\d+|\d+-?\d+\/\d+))~");
    CS(bar, uR"~((\d+(?:\.\d+)?(?:\s+\d+\/\d+)?|\d+\/\d+|\d+-?\d+\/\d+)\s*\|\s*(\d+(?:\.\d+)?(?:\s+\d+\/\d+)?|\d+\/\d+|\d+-?\d+\/\d+))~");
    CS(slash, uR"~((\d+(?:\.\d+)?(?:\s+\d+\/\d+)?)\s*\/\s*(\d+(?:\.\d+)?(?:\s+\d+\/\d+)?))~");

    auto joinWithX = [](const SteelMatch& m) { return cat(m.capturedView(1), u'X', m.capturedView(2)); };
    // Reads go through a const view: the non-const QString::operator[] would
    // copy the text while its character facts share it.
    const QString& cw = w;
    for (int pass = 0; pass < kRepairPassLimit; ++pass) {
        passChanged = false;
        {
            // ^([A-Za-z]+)(?=\d): a space after a leading word run into a number.
            auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
            qsizetype letters = 0;
            while (letters < w.size() && letter(cw[letters]))
                ++letters;
            // Not for an abrasion-resistant grade such as AR450 written first.
            const bool arGrade = letters == 2 && startsWithCi(w, u"AR");
            if (letters > 0 && letters < w.size() && isAsciiDigit(cw[letters]) && !arGrade) {
                changeInPlace([letters](QString& t) { t.insert(letters, u' '); }, u" ");
            }
        }
        // Both patterns need two digits right before a slash and one after it.
        bool slashes = false;
        if (facts().may(u"/"))
            for (qsizetype i = 2; i + 1 < w.size() && !slashes; ++i)
                slashes = cw[i] == u'/' && isAsciiDigit(cw[i - 1]) && isAsciiDigit(cw[i - 2]) && isAsciiDigit(cw[i + 1]);
        if (slashes) {
            edit(replaceAll(w, wholeRunIntoFraction, [](const SteelMatch& m) -> std::optional<QString> {
                const QStringView f = m.capturedView(2);
                const auto slashAt = f.indexOf(u'/');
                const auto n = parseInt(f.left(slashAt));
                const auto d = parseInt(f.mid(slashAt + 1));
                const auto whole = parseInt(m.capturedView(1));
                if (n && d && whole && allowed(*d) && *n < *d && *whole >= 1 && *whole <= 9)
                    return cat(m.capturedView(1), u' ', m.capturedView(2));
                return std::nullopt;
            }), u" X");
        }
        if (slashes) {
            edit(replaceAll(w, twoDigitNumerator, [](const SteelMatch& m) -> std::optional<QString> {
                const QStringView g1 = m.capturedView(1);
                const auto d = parseInt(m.capturedView(2));
                if (g1.size() == 2 && d) {
                    const int whole = g1[0].digitValue();
                    const int n = g1[1].digitValue();
                    if (whole >= 1 && whole <= 9 && allowed(*d) && n > 0 && n < *d)
                        return QString::number(whole) + u' ' + QString::number(n) + u'/' + m.captured(2);
                }
                return std::nullopt;
            }), u" X");
        }
        if (facts().may(u"/") && facts().mayCi(u"L") && hasDoubleMixedShape(w)
            && (startsWithLetterL(w) || angleWord(w))) {
            edit(replaceAll(w, doubleMixed, [](const SteelMatch& m) -> std::optional<QString> {
                const int whole = m.capturedView(1).toInt();
                const int n1 = m.capturedView(2).toInt();
                const int d1 = m.capturedView(3).toInt();
                const int n2 = m.capturedView(4).toInt();
                const auto d2 = parseInt(m.capturedView(5));
                if (allowed(d1) && d2 && allowed(*d2) && n1 < d1 && n2 < *d2 && whole >= 1 && whole <= 9)
                    return m.captured(1) + u' ' + m.captured(2) + u'/' + m.captured(3) + QStringLiteral(" X ")
                        + m.captured(4) + u'/' + m.captured(5);
                return std::nullopt;
            }), u" X");
        }
        // X(\d+(?:\s+\d+\/\d+)?) -> "X " and the number: a match holds no
        // other X, so this is a blank put after every X touching a digit
        // (as every pattern, none in a text that is not valid UTF-16).
        if (facts().may(u"X") && hasPair(w, [](QChar c) { return c == u'X'; }, IsAsciiDigit{})
            && QStringView(w).isValidUtf16()) {
            // Copied a run at a time, up to and including each such X.
            QString spaced;
            spaced.reserve(w.size() + 4);
            qsizetype from = 0;
            for (qsizetype i = 0; i + 1 < w.size(); ++i) {
                if (cw[i] == u'X' && isAsciiDigit(cw[i + 1])) {
                    spaced += QStringView(w).mid(from, i + 1 - from);
                    spaced += u' ';
                    from = i + 1;
                }
            }
            spaced += QStringView(w).mid(from);
            // Not a change the next pass needs to see (below).
            const bool changed = passChanged;
            edit(std::move(spaced), u" ");
            passChanged = changed;
        }
        // Two inch sizes: an inch mark, blanks, then a digit.
        if (facts().may(u"\"") && facts().mayCi(u"L") && neighbours().mayAcrossBlanks(u"\"", u"0123456789")
            && hasPairAcrossBlanks(w, [](QChar c) { return c == u'"'; }, IsAsciiDigit{}) && angleWord(w))
            edit(replaceAll(w, twoInchSizes, [](const auto& m) {
                return m.captured(1) + QStringLiteral("\" X ") + m.captured(2) + u'"';
            }), u" X");
        if (facts().digit() && facts().mayCi(u"I") && hasDigitsAround(w, u'I', true))
            edit(replaceAll(w, letterI, joinWithX), u" X");
        if (facts().digit() && facts().may(u"R") && hasDigitsAround(w, u'R'))
            edit(replaceAll(w, letterR, joinWithX), u" X");
        if (facts().digit() && facts().may(u"|") && hasDigitsAround(w, u'|'))
            edit(replaceAll(w, bar, joinWithX), u" X");
        if (facts().digit() && facts().may(u"/") && slashMayJoin(w))
            edit(replaceAll(w, slash, [&](const SteelMatch& m) -> std::optional<QString> {
            // Both groups start and end with a digit and hold no other blank
            // than the \s class: the number next to the slash is the piece
            // after the last blank on the left and before the first on the right.
            const QStringView left = m.capturedView(1);
            const QStringView right = m.capturedView(2);
            qsizetype cut = left.size();
            while (cut > 0 && !isPatternSpace(left[cut - 1]))
                --cut;
            const QStringView last = left.mid(cut);
            cut = 0;
            while (cut < right.size() && !isPatternSpace(right[cut]))
                ++cut;
            const QStringView first = right.left(cut);
            auto shortNumber = [](QStringView t) {
                return (t.size() == 1 || t.size() == 2) && std::all_of(t.begin(), t.end(), IsAsciiDigit{});
            };
            if (shortNumber(last) && shortNumber(first))
                return std::nullopt;
            return cat(m.capturedView(1), u'X', m.capturedView(2));
        }), u" X");
        // No step takes out what another put in, so a pass that changed
        // the text left it different. The blank after a leading word and
        // those after an X are left out of that: no step of the pass reads
        // those blanks or can make another, so when they were the only
        // change the next pass would change nothing.
        if (!passChanged)
            break;
    }
}

// Stage 2: repairs that run once.
void Cascade::singlePassRepairs()
{
    CI(ordinal, uR"~((\d+)(?:ST|ND|RD|TH)(?=\s|X|$))~");
    CS(sForFive, uR"~((\d)[Ss](?=\s|X|$|[^\w]))~");
    CI(slashB, uR"~((\d+)\/B\b)~");
    CI(regtangular, uR"~(REGTANGULAR)~");
    CS(wb, uR"~(\bWB\b)~");
    CS(decimalComma, uR"~((\d+),(\d+)#)~");
    CS(feetIntoWeight, uR"~((\d+['′])(\d+(?:\.\d+)?#))~");
    CS(bInch, uR"~(\bB\s*[″"])~");
    CS(fractionFootMark, uR"~((\d+\/\d+)\s*['′])~");
    CS(strayOne, uR"~((\d+)-(\d+)\/(\d+)1\b)~");
    CI(hssMixed, uR"~(\b(HSS)\s+(\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s*[xX]\s*(\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s+(\d+)\s+(\d+\/\d+))~");
    CS(trailingSlash, uR"~((\d+)\/(?=\s|$))~");
    CS(threeSevenFive, uR"~(375\s+3\/?)~");
    CS(doubledXBeforeWall, uR"~((\d+)X(\s+[xX]\s+0\.375))~");
    CI(xSpaceX, uR"~(\bX\s+x\b)~");
    CI(tripleX, uR"~(\bx\s+x\s+x\b)~");
    CS(spacedFraction, uR"~((\d+)\s+\/\s+(\d+))~");
    CI(doubleX, uR"~(\bX\s+X\b)~");
    // The weight of a designation such as W33X118 is pounds per foot, not a wall.
    CS(weightBefore, uR"~(\b(?:W|M|S|HP|WT|MT|ST|C|MC)\s*\d+(?:\.\d+)?\s*X\s*$)~");
    CI(rect, uR"~(RECT)~");
    CI(tubing, uR"~(TUBING)~");
    CI(mc, uR"~(MC)~");
    CI(channel, uR"~(CHANNEL)~");

    // The fraction signs lie beyond ASCII.
    if (facts().beyondAscii())
        setW(convertUnicodeFractions(w));
    if (facts().digit() && neighbours().mayAfterDigit(u"SNRTsnrt") && hasOrdinalSuffix(w))
        edit(replaceAll(w, ordinal, [](const auto& m) { return m.captured(1); }), u"");
    if (facts().digit() && facts().mayCi(u"S") && neighbours().mayAfterDigit(u"Ss") && hasPair(w, IsAsciiDigit{}, [](QChar c) { return c == u'S' || c == u's'; }))
        edit(replaceAll(w, sForFive, [](const auto& m) { return cat(m.capturedView(1), u'5'); }), u"5");
    if (facts().may(u"/") && facts().mayCi(u"B") && neighbours().mayAfterDigit(u"/") && hasCi(w, u"/B"))
        edit(replaceAll(w, slashB, [](const auto& m) { return cat(m.capturedView(1), u"/8"); }), u"/8");
    if (facts().mayCi(u"REGTANUL") && hasCi(w, u"REGTANGULAR"))
        edit(replaceAll(w, regtangular, QStringLiteral("RECTANGULAR")), u"RECTANGULAR");
    if (facts().may(u"WB") && has(w, u"WB"))
        edit(replaceAll(w, wb, QStringLiteral("W8")), u"W8");
    if (facts().may(u","))
        edit(replaceAll(w, decimalComma, [](const auto& m) { return cat(m.capturedView(1), u'.', m.capturedView(2), u'#'); }), u".#");
    if (facts().may(u"#") && hasFootMarkBetweenDigits(w))
        edit(replaceAll(w, feetIntoWeight, [](const auto& m) { return cat(m.capturedView(1), u' ', m.capturedView(2)); }), u" ");
    if (facts().may(u"B") && (facts().may(u"\"") || (facts().may(u"″") && has(w, u'″'))) && hasBThenInchMark(w))
        edit(replaceAll(w, bInch, QStringLiteral("8\"")), u"8\"");
    if (facts().may(u"/") && (facts().may(u"'") || (facts().may(u"′") && has(w, u'′'))) && hasFractionBeforeFootMark(w))
        edit(replaceAll(w, fractionFootMark, [](const auto& m) { return cat(m.capturedView(1), u'"'); }), u"\"");
    if (facts().may(u"/-") && hasStrayOneShape(w))
        edit(replaceAll(w, strayOne,
                   [](const auto& m) { return cat(m.capturedView(1), u' ', m.capturedView(2), u'/', m.capturedView(3)); }), u" /");
    if (facts().may(u"/") && facts().mayCi(u"HS") && hasCi(w, u"HSS") && hasNumberThenSpacedFraction(w))
        edit(replaceAll(w, hssMixed, [](const SteelMatch& m) -> std::optional<QString> {
        if (sameValue(value(m.capturedView(2)), value(m.capturedView(3))) && m.captured(4) == numerator(m.captured(5)))
            return m.captured(1) + u' ' + m.captured(2) + QStringLiteral(" X ") + m.captured(3)
                + QStringLiteral(" X ") + m.captured(5);
        return std::nullopt;
    }), u" X");
    if (facts().may(u"/") && ((neighbours().mayBeforeBlank(u"/") && hasPair(w, [](QChar c) { return c == u'/'; }, isSteelSpace))
                              || w.endsWith(u'/')))
        edit(replaceAll(w, trailingSlash, [](const auto& m) { return m.captured(1); }), u"");
    if (facts().may(u"375") && hasSpacedThreeSevenFive(w))
        edit(replaceAll(w, threeSevenFive, QStringLiteral("0.375")), u"0.375");
    if (facts().may(u"0.375") && has(w, u"0.375"))
        edit(replaceAll(w, doubledXBeforeWall, [](const auto& m) { return m.captured(1) + m.captured(2); }), u"");
    auto isX = [](QChar c) { return c == u'X' || c == u'x'; };
    const bool twoX = facts().mayCi(u"X") && neighbours().mayAcrossBlanks(u"Xx", u"Xx") && hasPairAcrossBlanks(w, isX, isX);
    if (twoX)
        edit(replaceAll(w, xSpaceX, QStringLiteral("X")), u"X");
    if (twoX)
        edit(replaceAll(w, tripleX, QStringLiteral("X")), u"X");
    if (facts().may(u"/") && neighbours().mayAfterBlank(u"/") && hasPair(w, isSteelSpace, [](QChar c) { return c == u'/'; }))
        edit(replaceAll(w, spacedFraction, [](const auto& m) { return cat(m.capturedView(1), u'/', m.capturedView(2)); }), u"/");
    // The fraction step above takes out only blanks between a digit and a
    // slash, so it makes no X-blanks-X pair where there was none.
    if (twoX && neighbours().mayAcrossBlanks(u"Xx", u"Xx") && hasPairAcrossBlanks(w, isX, isX))
        edit(replaceAll(w, doubleX, QStringLiteral("X")), u"X");
    // Every match of `\b([1-9]\d{2})\b(?=\s|$)`, left to right, read by plain
    // code: a lone 100 to 119 is a wall written without its "0.", unless a
    // grade letter, a "0." or a weight stands before the first place its
    // digits occur. Only a run that starts with 1 is changed.
    if (facts().may(u"1") && hasLoneTenOrEleven(w)
        && scan_detail::isValidUtf16(reinterpret_cast<const char16_t*>(w.constData()), w.size())) {
        const QString before = w;
        const QChar* d = before.constData();
        const qsizetype n = before.size();
        QString out;
        qsizetype copied = 0;
        bool changed = false;
        for (qsizetype i = 0; i < n;) {
            if (!isAsciiDigit(d[i])) {
                ++i;
                continue;
            }
            qsizetype e = i;
            while (e < n && isAsciiDigit(d[e]))
                ++e;
            const bool lone = e - i == 3 && d[i] != u'0' && (i == 0 || !isAsciiWord(d[i - 1]))
                && (e == n || isPatternSpace(d[e]));
            if (lone && d[i] == u'1' && d[i + 1] <= u'1') {
                const QStringView digits = QStringView(before).mid(i, 3);
                const QString prefix = before.left(before.indexOf(digits));
                if (!endsWithGradeLetter(prefix) && !endsWithZeroPoint(prefix) && !weightBefore.match(prefix).hasMatch()) {
                    out += QStringView(before).mid(copied, i - copied);
                    out += u"0.";
                    copied = i;
                    changed = true;
                }
            }
            i = e;
        }
        if (changed) {
            out += QStringView(before).mid(copied);
            edit(std::move(out), u"0.");
        }
    }
    if (facts().may(u"RECTUBING") && has(w, u"RECT") && has(w, u"TUBING")) {
        setW(replaceAll(replaceAll(w, rect, QString()), tubing, QString()));
        forcedShape = QStringLiteral("HSS REC");
    }
    if (facts().may(u"MCHANEL") && has(w, u"MC") && has(w, u"CHANNEL")) {
        setW(replaceAll(replaceAll(w, mc, QString()), channel, QString()));
        forcedShape = QStringLiteral("MC CHANNEL");
    }
}

// Stage 3: brackets, leading item numbers and part numbers.
void Cascade::removeNoise()
{
    CS(numberBracket, uR"~((\d+(?:\.\d+)?)\))~");
    CS(bracketedNumber, uR"~(\(\s*\d+\s*\)(?![\s]*[×X]))~");
    CS(leadingCode, uR"~(^\s*\d+[\)\s]+[a-zA-Z]+\d+\s+\d+\s+)~");
    CI(leadingPartNumber, uR"~(^\s*[#]?[A-Z0-9]+-[A-Z0-9]+-[A-Z0-9-]+\s+(?=\b(?:HSS|SQ|SQUARE|ROUND|SHEETING|SHEET|TS|2L|WT|ST|MT|MC|ANGLE|FLAT|HP|W|S|M|L|BEAM|CHANNEL|PLATE|PL|CP|PIPE|BAR)\b))~");
    CS(leadingNumber, uR"~(^\s*\d+\s+(?=\b(?:HSS|SQ|SQUARE|ROUND|SHEETING|SHEET|TS|2L|WT|ST|MT|MC|ANGLE|FLAT|HP|W|S|M|L|BEAM|CHANNEL|PLATE|PL|CP|PIPE|BAR)\b))~");

    // The character checks go by the facts first (read again only when a
    // step above changed the text).
    trimInPlace();
    if (facts().may(u")") && has(w, u')'))
        setW(replaceAll(w, numberBracket, [](const auto& m) { return cat(m.capturedView(1), u' '); }));
    if (facts().may(u"(") && has(w, u'('))
        setW(replaceAll(w, bracketedNumber, QStringLiteral(" ")));
    if (startsWithDigitAfterBlanks(w))
        setW(replaceFirst(w, leadingCode, QString()));
    if (facts().may(u"-") && has(w, u'-') && startsLikePartNumber(w))
        setW(replaceFirst(w, leadingPartNumber, QString()));
    if (startsWithDigitAfterBlanks(w))
        setW(replaceFirst(w, leadingNumber, QString()));
    trimInPlace();
}

// Stage 4: the shape.
void Cascade::readShape()
{
    CI(stainless, uR"~(S\/S\d{3})~");
    CI(sBeamNumber, uR"~(S-BEAM.*S\d+)~");
    CI(sBeam, uR"~(S-BEAM)~");
    CI(wideFlangeDepth, uR"~(\d+(?:IN|INCH)?\s*(?:WF|WIDE\s*FLANGE)\s*BEAM)~");
    CI(wideFlange, uR"~((?:WF|WIDE\s*FLANGE)\s*W?-?BEAM)~");
    CI(wideFlangeWords, uR"~((?:WIDE|IDE)\s*FLANGE\s*W?-?BEAM)~");
    CI(squareTubeShape, uR"~(^(SQ\s*TUBING|SQ\s*TUBE|SQ\.|SQUARE\s*TUBE|SQUARE)$)~");
    CI(rectangular, uR"~(^(RECTANGULAR|HSS\s*REC)$)~");
    CI(sheet, uR"~(^(SHEETING|SHEET)$)~");
    CI(sleeve, uR"~(^SLEEVE$)~");
    CI(mechTubing, uR"~(MECH\s*TUBING)~");
    CI(round, uR"~(RD|ROUND)~");
    CI(tread, uR"~(TREAD)~");
    CI(treadSheet, uR"~((?:SHEET\s+TREAD|TREAD\s+SHEET))~");
    CI(plateWord, uR"~(\bPLATE\b)~");
    CI(expanded, uR"~(^EXPANDED\s*METAL)~");
    CI(walkway, uR"~(WALKWAY)~");
    CI(flat, uR"~(FLAT)~");
    CI(raised, uR"~(RAISED)~");
    CI(cNumberRaw, uR"~(\bC\s*(\d+))~");
    CI(cNumber, uR"~(\bC\s*\d+)~");
    CI(cXNumberRaw, uR"~(\bC\s+X\s+(\d+(?:\.\d+)?))~");
    CI(cXNumber, uR"~(\bC\s+X\s+\d+(?:\.\d+)?)~");

    if (const auto m = facts().digit() && (facts().beyondAscii() || facts().mayAnyCi(u"PWSML")) && neighbours().mayBeforeDigit(u"PWSMLpwsml") && hasLetterBeforeDigit(w, u"PWSML")
            ? scanLetterShape(w, 0, wIs()) : ScanMatch();
        m.hasMatch()) {
        const QString letter = shapeWordText(m.view(w, 1));
        const bool stainlessS = equalsCi(letter, u"S")
            && ((facts().may(u"/") && hasCi(w, u"S/S") && matchW(stainless).hasMatch())
                || (hasCi(w, u"S-BEAM") && matchW(sBeamNumber).hasMatch()));
        if (!stainlessS) {
            shape = letter.toUpper();
            shapeWord = letter;
            take(letter);
        }
    }
    if (!shape) {
        if (forcedShape) {
            shape = forcedShape;
        } else if (const auto m = scanShape(w, 0, wIs()); m.hasMatch()) {
            // The shape word is the whole match (its look-ahead takes nothing).
            shapeWord = shapeWordText(m.view(w));
            shape = trimmed(collapseBlanks(*shapeWord));
        }
    }
    auto is = [&](std::u16string_view name) { return shape && equalsCi(*shape, name); };
    if (is(u"BEAM") && matchW(sBeam).hasMatch())
        shape = QStringLiteral("S");
    if (is(u"BEAM") && (matchW(wideFlangeDepth).hasMatch() || matchW(wideFlange).hasMatch())) {
        shape = QStringLiteral("W");
        setW(replaceAll(w, wideFlangeWords, QString()));
    }
    if (shapeWord && !(is(u"S") && facts().may(u"/") && hasCi(w, u"S/S") && matchW(stainless).hasMatch()))
        take(*shapeWord);
    if (shape) {
        const bool sq = startsWithCi(*shape, u"SQ");
        squareTube = sq && squareTubeShape.match(*shape).hasMatch();
        squareBar = sq && (isWordCi(*shape, u"square bar") || isWordCi(*shape, u"square"));
        if (squareTube)
            shape = QStringLiteral("HSS");
    }
    if (shape) {
        const QChar first = shape->isEmpty() ? QChar() : shape->at(0).toUpper();
        if ((first == u'R' || first == u'H') && isRectangularName(*shape, rectangular))
            shape = QStringLiteral("HSS REC");
        if (startsWithCi(*shape, u"SHEET") && sheet.match(*shape).hasMatch())
            shape = QStringLiteral("SHEET");
        // ^PL$ and ^CP$ (caseless; no other character folds to these letters).
        if (shape->size() == 2) {
            const char16_t a = scan_detail::asciiFold(shape->at(0).unicode());
            const char16_t b = scan_detail::asciiFold(shape->at(1).unicode());
            if ((a == u'p' && b == u'l') || (a == u'c' && b == u'p'))
                shape = QStringLiteral("PLATE");
        }
        if (startsWithCi(*shape, u"SLEEVE") && sleeve.match(*shape).hasMatch()) {
            if (matchW(mechTubing).hasMatch())
                shape = matchW(round).hasMatch() ? QStringLiteral("MECH TUBING (ROUND)") : QStringLiteral("MECH TUBING");
            else
                shape = QStringLiteral("TUBE");
        }
    }
    if (is(u"SHEET") && matchW(tread).hasMatch())
        shape = QStringLiteral("TS");
    else if (!shape && facts().mayCi(u"TREAD") && hasCi(w, u"TREAD") && matchW(treadSheet).hasMatch())
        shape = QStringLiteral("TS");
    if (is(u"L"))
        shape = QStringLiteral("ANGLE");
    if (is(u"S") && matchW(plateWord).hasMatch())
        shape = QStringLiteral("PLATE");
    if (shape && startsWithCi(*shape, u"EXPANDED") && expanded.match(*shape).hasMatch()) {
        if (matchW(walkway).hasMatch()) {
            if (matchW(flat).hasMatch())
                shape = QStringLiteral("EXPANDED METAL WALKWAY (FLAT)");
            else if (matchW(raised).hasMatch())
                shape = QStringLiteral("EXPANDED METAL WALKWAY (RAISED)");
            else
                shape = QStringLiteral("EXPANDED METAL WALKWAY");
        } else {
            shape = QStringLiteral("EXPANDED METAL");
        }
    }
    if (!shape && hasCi(raw, u"C")) {
        if (const auto m = cNumberRaw.match(raw); m.hasMatch()) {
            setW(replaceFirst(w, cNumber, m.captured(1)));
            shape = QStringLiteral("CHANNEL");
        } else if (const auto m2 = cXNumberRaw.match(raw); m2.hasMatch()) {
            setW(replaceFirst(w, cXNumber, m2.captured(1)));
            shape = QStringLiteral("CHANNEL");
        }
    }
}

// `A[-\s](\d+)` replaced by the A and the digits: the dash or blank
// between an A and a digit taken out at every such place (a match ends after
// its digits, which no match can start in). The text itself when there is
// none, or when it is not valid UTF-16 (the pattern never matched one).
QString withoutGradeSeparators(const QString& t)
{
    const QChar* d = t.constData();
    const qsizetype n = t.size();
    auto at = [d](qsizetype i) {
        return d[i] == u'A' && (d[i + 1] == u'-' || isPatternSpace(d[i + 1])) && isAsciiDigit(d[i + 2]);
    };
    qsizetype i = 0;
    while (i + 2 < n && !at(i))
        ++i;
    if (i + 2 >= n || !scan_detail::isValidUtf16(reinterpret_cast<const char16_t*>(d), n))
        return t;
    QString out;
    out.reserve(n - 1);
    qsizetype from = 0; // the next character to copy
    while (i + 2 < n) {
        if (!at(i)) {
            ++i;
            continue;
        }
        out.append(d + from, i + 1 - from);
        from = i + 2;
        i += 2;
        while (i < n && isAsciiDigit(d[i]))
            ++i;
    }
    out.append(d + from, n - from);
    return out;
}

// Stage 5: the grade, normalised.
void Cascade::readGrade()
{
    CI(a500SmallGrade, uR"~(A[-\s]?500\s+GR[-.\s]*\d+$)~");
    CI(a500Split, uR"~(^(A[-\s]?500\s+GR[-.\s]*)(\d+)$)~");
    CI(grTail, uR"~(\s+GR[-.\s]*$)~");
    CI(grWord, uR"~(\b(A\d+),?\s+GR\.?[,\s]*([A-Z0-9]+))~");
    CI(grHyphen, uR"~(\b(A\d+)\s+GR-([A-Z0-9]+))~");
    CI(grJoined, uR"~(\b(A\d+)GR([A-Z0-9]+))~");
    CI(grPointLetterTest, uR"~(A\d{3,4}-GR\.[A-Z]+$)~");
    CI(grPointLetter, uR"~(A(\d{3,4})-GR\.([A-Z]+)$)~");
    CI(grPointNumberTest, uR"~(A\d{3,4}-GR\.(\d+)$)~");
    CI(grPointNumber, uR"~(A(\d{3,4})-GR\.(\d+)$)~");
    CI(grNumberTest, uR"~(A\d{3,4}-GR(\d+)$)~");
    CI(grNumber, uR"~(A(\d{3,4})-GR(\d+)$)~");
    CI(grPointLetterNumberTest, uR"~(A\d{3,4}-GR\.[A-Z]+-\d+)~");
    CI(grPointLetterNumber, uR"~(A(\d{3,4})-GR\.([A-Z]+)-\d+)~");
    CI(a500Gr, uR"~(^A500\s+GR\.?\s*$)~");
    CI(aluminumAlloyTest, uR"~(^ALUMINUM\s+\d{4}(?:-[A-Z0-9]+)?$)~");
    CI(aluminumAlloy, uR"~(^ALUMINUM\s+(\d{4}(?:-[A-Z0-9]+)?)$)~");
    CI(alloyTemper, uR"~(^\d{4}-[A-Z0-9]+$)~");
    CI(squareWord, uR"~(\b(SQ\.?|SQUARE)\b)~");

    // ^A-?\d{2,4} (caseless), by a scan.
    auto astm = [](const QString& f) {
        if (f.isEmpty() || (f[0] != u'A' && f[0] != u'a'))
            return false;
        const qsizetype at = f.size() > 1 && f[1] == u'-' ? 2 : 1;
        return f.size() >= at + 2 && isAsciiDigit(f[at]) && isAsciiDigit(f[at + 1]);
    };
    // The first match that reads as an ASTM grade, else the first match:
    // the search stops at the first ASTM one.
    // (The grade pattern never matches empty text, so each search goes on
    // where the last match ended, as a global match does.)
    std::optional<QString> chosen;
    for (auto m = scanGrade(w, 0, wIs()); m.hasMatch(); m = scanGrade(w, m.capturedEnd(0), wIs())) {
        QString f = m.captured(w);
        const bool isAstm = astm(f);
        if (!chosen || isAstm)
            chosen = std::move(f);
        if (isAstm)
            break;
    }
    if (chosen) {
        grade = *chosen;
        rawGrade = chosen;
        if (squareTube && a500SmallGrade.match(*grade).hasMatch())
            if (const auto m = a500Split.match(*grade); m.hasMatch()) {
                const double n = num(m.capturedView(2));
                if (n >= 1 && n <= 20) {
                    grade = trimmed(replaceAll(m.captured(1), grTail, QString()));
                    rawGrade = m.captured(1);
                }
            }
        if (*grade == u"SEAMLESS" && shape && has(*shape, u"PIPE")) {
            grade.reset();
            rawGrade.reset();
        }
        if (grade) {
            QString g = *grade;
            auto join = [](const SteelMatch& m) { return cat(m.capturedView(1), u'-', m.capturedView(2)); };
            auto aJoin = [](const SteelMatch& m) {
                return cat(u'A', m.capturedView(1), u'-', m.capturedView(2));
            };
            g = withoutGradeSeparators(g);
            if (hasCi(g, u"GR")) {
                g = replaceAll(g, grWord, join);
                if (hasCi(g, u"GR-"))
                    g = replaceAll(g, grHyphen, join);
                // The joined form needs a digit right before the GR.
                if (hasPair(g, IsAsciiDigit{}, [](QChar c) { return c == u'G' || c == u'g'; }))
                    g = replaceAll(g, grJoined, join);
            }
            if (hasCi(g, u"-GR")) {
                if (grPointLetterTest.match(g).hasMatch())
                    g = replaceAll(g, grPointLetter, aJoin);
                else if (grPointNumberTest.match(g).hasMatch())
                    g = replaceAll(g, grPointNumber, aJoin);
                else if (grNumberTest.match(g).hasMatch())
                    g = replaceAll(g, grNumber, aJoin);
                else if (grPointLetterNumberTest.match(g).hasMatch())
                    g = replaceAll(g, grPointLetterNumber, aJoin);
            }
            // Each A500 (either case), and whether one has a B, C or 8 right
            // after it, which the joined forms below need.
            bool a500 = false;
            bool a500Joined = false;
            {
                const auto* data = reinterpret_cast<const char16_t*>(g.constData());
                const qsizetype n = g.size();
                for (qsizetype at = scan_detail::findAsciiCiAt(data, n, u"A500", 4); at >= 0 && !a500Joined;
                     at = scan_detail::findAsciiCiAt(data, n, u"A500", 4, at + 1)) {
                    a500 = true;
                    const char16_t next = at + 4 < n ? data[at + 4] : u'\0';
                    a500Joined = next == u'B' || next == u'b' || next == u'C' || next == u'c' || next == u'8';
                }
            }
            if (a500Joined) {
                g = replaceWordCi(g, u"A500B", u"A500-B");
                g = replaceWordCi(g, u"A500C", u"A500-C");
                g = replaceWordCi(g, u"A5008", u"A500-B");
            }
            if (a500 && hasCi(g, u"GR") && a500Gr.match(g).hasMatch())
                g = QStringLiteral("A500");
            if (hasCi(g, u"ALUMINUM") && aluminumAlloyTest.match(g).hasMatch())
                if (const auto m = aluminumAlloy.match(g); m.hasMatch() && alloyTemper.match(m.captured(1)).hasMatch())
                    g = m.captured(1);
            grade = g;
            take(*rawGrade);
        }
    }
    if (!shape && grade && isArGrade(*grade))
        shape = QStringLiteral("PLATE");
    if (grade && startsWithCi(*grade, u"A500")) {
        if (hasCi(raw, u"SQ") && squareWord.match(raw).hasMatch())
            shape = QStringLiteral("HSS SQ");
        else if (shapeIs(u"TUBING") && has(w, u"SQ"))
            shape = QStringLiteral("HSS SQ");
    }
}

// Stage 6: angles written with a doubled X, read in the raw description.
std::optional<ParsedSteel> Cascade::angleDoubledX()
{
    if (!shapeIs(u"ANGLE"))
        return std::nullopt;
    CS(afterFirst, uR"~((?:^|\s)(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*[Xx]\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*['′]?)~");
    CS(afterSecond, uR"~((?:^|\s)(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[Xx]\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*['′]?)~");
    // Both need two X with only blanks between them.
    auto isX = [](QChar c) { return c == u'X' || c == u'x'; };
    if (!hasPair(raw, isX, isX) && !hasPairAcrossBlanks(raw, isX, isX))
        return std::nullopt;
    for (const auto* re : {&afterFirst, &afterSecond}) {
        const auto m = re->match(raw);
        if (!m.hasMatch())
            continue;
        std::optional<SteelLength> l;
        if (const auto v = value(m.capturedView(3)))
            l = realLength(*v * 12);
        return result(QStringLiteral("ANGLE"), trimmed(m.captured(1)) + QStringLiteral(" X ") + trimmed(m.captured(2)),
                      l, grade);
    }
    return std::nullopt;
}

// Stage 7: square tube sizes, walls, gauges and lengths.
void Cascade::squareTubeDims()
{
    CI(wallFirst, uR"~((\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*['′]?)~");
    CI(gaugeFirst, uR"~((\d+)\s*GA\.?\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*[Xx]\s*(\d+(?:\.\d+)?))~");
    CI(sizeGaugeFeet, uR"~((\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s+(\d+)\s*GA\.?\s+(\d+(?:\.\d+)?)\s*['′]?)~");
    CI(sizeGaugeEnd, uR"~((\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s+(\d+)\s*GA\.?\s*$)~");
    CS(threeJoined, uR"~(\d+\s*[Xx]\s*\d+\s*[Xx]\s*\d+)~");
    CS(sizeXSizeMixedWall, uR"~((\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s+(\d+)\s+(\d+\/\d+))~");
    CS(sizeXWallFeet, uR"~((\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s*[Xx]\s*(\d+\/\d+|\d+(?:\.\d+)?)\s+(\d+(?:\.\d+)?)\s*['′]?)~");
    CS(sizeWallFeet, uR"~((\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s+(\d+\/\d+|\d+(?:\.\d+)?)\s+(\d+(?:\.\d+)?))~");
    CS(sizeFeet, uR"~((\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s+(\d+(?:\.\d+)?)\s*['′]?)~");
    CI(sizeSquareWallFeet, uR"~((\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s+(?:SQ\.?|SQUARE)?\s*(\d+\/\d+|\d+(?:\.\d+)?)\s+(\d+(?:\.\d+)?)\s*['′]?)~");
    CS(hyphenMixed, uR"~((\d+)-(\d+\/\d+))~");

    auto side = [](const QString& s) { return realText(value(s).value_or(0)); };
    auto fire = [&](const SteelMatch& m) {
        squareDims = true;
        take(m.capturedView(0));
    };
    // The patterns below need an X or a gauge where they say so.
    // The wall-first form holds three X's.
    if (squareTube && !squareDims && facts().mayCi(u"X") && countXCi(w) >= 3)
        if (const auto m = matchW(wallFirst); m.hasMatch()) {
            const auto a = value(m.capturedView(2));
            if (a && sameValue(a, value(m.capturedView(3)))) {
                dims = cat(m.capturedView(2), u" X ", m.capturedView(3), u" X ", m.capturedView(1));
                if (const auto feet = value(m.capturedView(4))) {
                    length = realLength(*feet * 12);
                    squareLengthValue = *feet * 12;
                } else {
                    length.reset();
                    squareLengthValue.reset();
                }
                fire(m);
            }
        }
    if (squareTube && !squareDims && facts().mayCi(u"GAX"))
        if (const auto m = matchW(gaugeFirst); m.hasMatch()) {
            const QString s = side(m.captured(2));
            dims = s + QStringLiteral(" X ") + s + QStringLiteral(" X ") + convertGauge(m.captured(1) + QStringLiteral("GA"));
            length = realLength(num(m.capturedView(3)) * 12);
            squareLengthValue = num(m.capturedView(3)) * 12;
            fire(m);
        }
    if (!shapeIs(u"HSS SQ"))
        return;
    if (!squareDims && facts().mayCi(u"GA"))
        if (const auto m = matchW(sizeGaugeFeet); m.hasMatch()) {
            const QString s = side(m.captured(1));
            dims = s + QStringLiteral(" X ") + s + QStringLiteral(" X ") + convertGauge(m.captured(2) + QStringLiteral("GA"));
            length = realLength(num(m.capturedView(3)) * 12);
            fire(m);
        }
    if (!squareDims && facts().mayCi(u"GA"))
        if (const auto m = matchW(sizeGaugeEnd); m.hasMatch()) {
            const QString s = side(m.captured(1));
            dims = s + QStringLiteral(" X ") + s + QStringLiteral(" X ") + convertGauge(m.captured(2) + QStringLiteral("GA"));
            fire(m);
        }
    if (!squareDims && !(facts().mayCi(u"X") && matchW(threeJoined).hasMatch())) {
        if (const auto m = facts().mayCi(u"X") && facts().may(u"/") ? matchW(sizeXSizeMixedWall) : SteelMatch();
            m.hasMatch()
            && sameValue(value(m.capturedView(1)), value(m.capturedView(2)))
            && m.captured(3) == numerator(m.captured(4))) {
            dims = cat(m.capturedView(1), u" X ", m.capturedView(2), u" X ", trimmed(m.captured(4)));
            fire(m);
        }
        for (const auto* re : {&sizeXWallFeet, &sizeWallFeet}) {
            if (squareDims)
                break;
            if (re == &sizeXWallFeet && !facts().mayCi(u"X"))
                continue;
            if (const auto m = re->match(w); m.hasMatch()) {
                const QString s = replaceFirst(trimmed(m.captured(1)), hyphenMixed,
                                               [](const auto& h) { return h.captured(1) + u' ' + h.captured(2); });
                dims = s + QStringLiteral(" X ") + s + QStringLiteral(" X ") + m.captured(2);
                length = realLength(num(m.capturedView(3)) * 12);
                fire(m);
            }
        }
        if (!squareDims && !matchW(sizeSquareWallFeet).hasMatch())
            if (const auto m = matchW(sizeFeet); m.hasMatch()) {
                dims = m.captured(1);
                length = realLength(num(m.capturedView(2)) * 12);
                fire(m);
            }
    }
    if (!squareDims)
        if (const auto m = matchW(sizeSquareWallFeet); m.hasMatch()) {
            const QString s = trimmed(m.captured(1));
            dims = s + QStringLiteral(" X ") + s + QStringLiteral(" X ") + m.captured(2);
            length = realLength(num(m.capturedView(3)) * 12);
            fire(m);
        }
}

// Stage 8: a rectangular tube's wall.
void Cascade::rectangularWall()
{
    if (!(shapeIs(u"HSS REC") || has(w, u"RECTANGULAR")))
        return;
    CS(leadingX, uR"~(^X\s+(\d+)\s+(\d+\/\d+|\d+(?:\.\d+)?))~");
    CS(leadingXPiece, uR"~(^X\s+\d+\s+(\d+\/\d+|\d+(?:\.\d+)?))~");
    CI(xWall, uR"~([Xx]\s*(\d+)\s*WALL)~");
    if (const auto m = matchW(leadingX); m.hasMatch()) {
        dims = cat(m.capturedView(1), u" X ", m.capturedView(2));
        setW(replaceFirst(w, leadingXPiece, QString()));
    }
    if (const auto m = matchW(xWall); m.hasMatch()) {
        const QString g = trimmed(m.captured(1));
        dims = g.size() == 3 ? QStringLiteral("0.") + g : g;
        take(m.capturedView(0));
    }
}

// Stage 9: plate sizes with a foot- or inch-marked length.
void Cascade::plate()
{
    if (!shapeIs(u"PLATE"))
        return;
    CS(dForZero, uR"~((\d+)D([″"]))~");
    CS(feetSize, uR"~((\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*['′]\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″])~");
    CS(feetSizeNoX, uR"~((\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*['′]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″])~");
    CS(inchSizes, uR"~((\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″])~");
    if (has(w, u'D'))
        setW(replaceAll(w, dForZero, [](const auto& m) { return cat(m.capturedView(1), u'0', m.capturedView(2)); }));
    // The first two need a foot mark, all three an inch mark.
    const bool footMark = has(w, u'\'') || has(w, u'′');
    if (!has(w, u'"') && !has(w, u'″'))
        return;
    for (const auto* re : {&feetSize, &feetSizeNoX, &inchSizes}) {
        if (re != &inchSizes && !footMark)
            continue;
        const auto m = re->match(w);
        if (!m.hasMatch())
            continue;
        dims = cat(m.capturedView(1), u" X ", realText(value(m.capturedView(2)).value_or(0)));
        if (const auto l = value(m.capturedView(3)))
            length = realLength(*l);
        else
            length.reset();
        take(m.capturedView(0));
        plateDims = true;
        return;
    }
}

// Stage 10: flat bar.
void Cascade::flatBar()
{
    if (!shapeIs(u"FLAT BAR", u"FLAT"))
        return;
    CS(bracketed, uR"~(^(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]\s*[Xx]\s*\(\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*['′]?\s*\)?)~");
    CS(sizeFeet, uR"~(^(\d+\/\d+|\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\.\d+)?)\s*['′]$)~");
    setW(trim(QString(w).remove(u',')));
    if (const auto m = matchW(bracketed); m.hasMatch()) {
        dims = cat(m.capturedView(1), u" X ", m.capturedView(2));
        if (const auto v = value(m.capturedView(3)))
            length = realLength(*v * 12);
        flatDims = true;
    } else if (const auto m2 = matchW(sizeFeet); m2.hasMatch()) {
        dims = m2.captured(1);
        length = realLength(num(m2.capturedView(2)) * 12);
        flatDims = true;
    }
}

// Stage 11: the length.
void Cascade::readLength()
{
    CI(feetToken, uR"~(\d+(?:\.\d+)?\s*(?:FT|FEET|['′]))~");
    CI(feetByInches, uR"~(\d+(?:\.\d+)?\s*['′]\s*[Xx]\s*\d+(?:\.\d+)?\s*["″]\s*[Xx]\s*\d+)~");
    CS(feetInchFraction, uR"~((\d+)\s*-\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s+(\d+\/\d+))~");
    // Feet, then inches (below 12) with a fraction: 6'-3 1/2" or 6' 3-1/2".
    CI(feetMarkInchFraction, uR"~((\d+(?:\.\d+)?)\s*(?:['′]|FT\.?|FEET)\s*-?\s*(\d+)(?:\s+|-)(\d+\/\d+)\s*(?:IN|INCH|["″])?)~");

    lengthSettled = flatDims || plateDims || squareDims;
    if (!lengthSettled && shapeIs(u"PLATE", u"SHEET", u"FLAT BAR", u"FLAT")) {
        // Both need a foot mark or (the first) an F.
        const bool footMark = facts().may(u"'") || facts().may(u"′");
        int count = 0;
        if (footMark || facts().mayCi(u"F"))
            for (auto it = feetToken.globalMatch(w); it.hasNext() && count < 2; it.next())
                ++count;
        if (count >= 2 || (footMark && facts().mayCi(u"X") && matchW(feetByInches).hasMatch()))
            lengthSettled = true;
    }
    const bool fractionAfterNumber = facts().may(u"/") && hasNumberThenFraction(w);
    if (!lengthSettled && facts().may(u"-") && fractionAfterNumber && hasDigitsAround(w, u'-')
        && hasDashThenSpacedFraction(w))
        if (const auto m = matchW(feetInchFraction); m.hasMatch()) {
            length = realLength(num(m.capturedView(1)) * 12 + value(m.capturedView(2)).value_or(0)
                                + value(m.capturedView(3)).value_or(0));
            take(m.capturedView(0));
            lengthSettled = true;
        }
    if (!lengthSettled && fractionAfterNumber
        && (facts().may(u"'") || (facts().may(u"′") && has(w, u'′')) || (facts().mayCi(u"FT") && hasCi(w, u"FT"))
            || (facts().mayCi(u"FET") && hasCi(w, u"FEET")))
        && hasFeetThenNumber(w))
        if (const auto m = matchW(feetMarkInchFraction); m.hasMatch())
            if (const auto fraction = value(m.capturedView(3)); fraction && num(m.capturedView(2)) < 12) {
                length = realLength(num(m.capturedView(1)) * 12 + num(m.capturedView(2)) + *fraction);
                take(m.capturedView(0));
                lengthSettled = true;
            }
    if (!lengthSettled) {
        // Every form of the pattern needs a foot mark, a dash, FT, FEET or LONG.
        const auto& f = facts();
        const bool candidate = f.may(u"'") || f.may(u"-") || (f.may(u"′") && has(w, u'′'))
            || (f.mayCi(u"FT") && hasCi(w, u"FT")) || (f.mayCi(u"FET") && hasCi(w, u"FEET"))
            || (f.mayCi(u"LONG") && hasCi(w, u"LONG"));
        const auto m = candidate ? scanLength(w, 0, wIs()) : ScanMatch();
        if (m.hasMatch()) {
            const auto inches = tokenToInches(m.view(w));
            length = inches ? std::optional<SteelLength>(SteelLength(*inches)) : std::nullopt;
            take(m.view(w));
        } else {
            length.reset();
        }
    }
}

// Stage 12: wide-flange beams.
std::optional<ParsedSteel> Cascade::wShapes()
{
    if (!shapeIs(u"W"))
        return std::nullopt;
    CI(wideFlangeWords, uR"~((?:WIDE|IDE)\s*FLANGE\s*W?-?BEAM)~");
    CI(longFormW, uR"~(W\s+(\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\.\d+)?)\s+(\d+)\s*['′]\s*-\s*(\d+\/\d+|\d+(?:\s+\d+\/\d+)?)\s*(A\d+[A-Z]?)?)~");
    CI(feetDashInches, uR"~(W\s*(\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\.\d+)?)\s+(\d+)\s*-\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[a-z]*\s*(A\d+[A-Z]?)?)~");
    CI(feetInchesBySize, uR"~((\d+(?:\.\d+)?)\s*['′]\s*(\d+(?:\.\d+)?)\s*["″]\s*[Xx]\s*(\d+(?:\.\d+)?)\s*#?)~");
    CS(feetThenW, uR"~((\d+(?:\.\d+)?)\s+W(\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\.\d+)?)\s*#?)~");
    CS(threeNumbers, uR"~(W?\s*(\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\.\d+)?)\s*#?\s*[Xx]\s*(\d+(?:\.\d+)?))~");

    if (facts().mayCi(u"FLANGE") && hasCi(w, u"FLANGE"))
        setW(replaceAll(w, wideFlangeWords, QString()));
    trimInPlace();
    const bool footMark = has(raw, u'\'') || has(raw, u'′');
    const bool dash = has(raw, u'-');
    const bool spacedDash = dash && hasSpacedNumberThenDash(raw);
    if (const auto m = footMark && dash && hasWThenSpacedDigit(raw) ? longFormW.match(raw) : SteelMatch();
        m.hasMatch())
        return longForm(m);
    if (const auto m = spacedDash ? feetDashInches.match(raw) : SteelMatch(); m.hasMatch()) {
        QString feetText = m.captured(3);
        const QString inches = trimmed(m.captured(4));
        const double feetValue = num(feetText);
        double feet = feetValue;
        if (feetValue > 99 && inches == u"0" && feetText.size() == 3)
            feet = num(feetText.left(2));
        return result(QStringLiteral("W"), cat(m.capturedView(1), u" X ", m.capturedView(2)),
                      realLength(feet * 12 + value(inches).value_or(0)), group(m, 5) ? group(m, 5) : grade);
    }
    if (const auto m = footMark && (has(raw, u'"') || has(raw, u'″')) ? feetInchesBySize.match(raw) : SteelMatch();
        m.hasMatch()) {
        dims = realText(value(m.capturedView(2)).value_or(0)) + QStringLiteral(" X ")
            + realText(value(m.capturedView(3)).value_or(0));
        length = realLength(value(m.capturedView(1)).value_or(0) * 12);
        take(m.capturedView(0));
    } else if (const auto m2 = hasPairAcrossBlanks(w, IsAsciiDigit{}, [](QChar c) { return c == u'W'; })
                   ? matchW(feetThenW) : SteelMatch();
               m2.hasMatch()) {
        dims = realText(num(m2.capturedView(2))) + QStringLiteral(" X ") + realText(num(m2.capturedView(3)));
        length = realLength(num(m2.capturedView(1)) * 12);
        take(m2.capturedView(0));
    } else if (const auto m3 = hasTwoXBetweenNumbers(w) ? matchW(threeNumbers) : SteelMatch();
               m3.hasMatch()) {
        dims = realText(num(m3.capturedView(1))) + QStringLiteral(" X ") + realText(num(m3.capturedView(2)));
        length = realLength(num(m3.capturedView(3)) * 12);
        take(m3.capturedView(0));
    }
    return std::nullopt;
}

// Stage 13: long forms of WT, BAR, TS and CHANNEL, read in the raw description.
std::optional<ParsedSteel> Cascade::longForms()
{
    CI(wt, uR"~(WT\s+(\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\.\d+)?)\s+(\d+)\s*['′]\s*-\s*(\d+\/\d+|\d+(?:\s+\d+\/\d+)?)\s*(A\d+[A-Z]?)?)~");
    CI(barForm, uR"~(BAR\s+(\d+(?:\.\d+)?(?:\/\d+)?)\s*[Xx]\s*(\d+(?:\.\d+)?(?:\/\d+)?)\s+(\d+)\s*['′]\s*-\s*(\d+\/\d+|\d+(?:\s+\d+\/\d+)?)\s*(A\d+[A-Z]?)?)~");
    CI(tsLong, uR"~(TS\s+(\d+(?:\.\d+)?(?:\/\d+)?)\s*[xX]\s*(\d+(?:\.\d+)?(?:\/\d+)?)\s*[xX]\s*(\d+(?:\.\d+)?(?:\/\d+)?)\s+(\d+)\s*['′]\s*-\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*(A\d+[A-Z]?)?)~");
    CI(tsShort, uR"~((?:HSS.*)?TS\s+(\d+(?:\.\d+)?(?:\/\d+)?)\s*[xX]\s*(\d+(?:\.\d+)?(?:\/\d+)?)\s*[xX]\s*(\d+(?:\.\d+)?(?:\/\d+)?)(?:\s+(A500[A-Z]?))?)~");
    CI(channelForm, uR"~(C\s+(\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\.\d+)?)\s+(\d+)\s*['′]\s*-\s*(\d+\/\d+|\d+(?:\s+\d+\/\d+)?)\s*(A\d+[A-Z]?)?)~");
    CS(gradeLetter, uR"~(^(A\d+)([A-Z])$)~");

    auto tsGrade = [&](const OptText& g) -> OptText {
        if (!g)
            return grade;
        return replaceAll(*g, gradeLetter, [](const auto& m) { return cat(m.capturedView(1), u'-', m.capturedView(2)); });
    };
    auto tsShape = [](const SteelMatch& m) {
        return m.captured(1) == m.captured(2) ? QStringLiteral("HSS SQ") : QStringLiteral("HSS REC");
    };
    auto tsDims = [](const SteelMatch& m) {
        return cat(m.capturedView(1), u" X ", m.capturedView(2), u" X ", m.capturedView(3));
    };
    if (shapeIs(u"WT"))
        if (const auto m = wt.match(raw); m.hasMatch())
            return longForm(m);
    if (shapeIs(u"BAR"))
        if (const auto m = barForm.match(raw); m.hasMatch())
            return longForm(m);
    if (shapeIs(u"TS")) {
        if (const auto m = tsLong.match(raw); m.hasMatch())
            return result(tsShape(m), tsDims(m),
                          realLength(num(m.capturedView(4)) * 12 + value(m.capturedView(5)).value_or(0)),
                          tsGrade(group(m, 6)));
        if (const auto m = tsShort.match(raw); m.hasMatch())
            return result(tsShape(m), tsDims(m), length, tsGrade(group(m, 4)));
    }
    // The channel form needs a foot mark and a dash.
    if (shapeIs(u"CHANNEL") && (has(raw, u'\'') || has(raw, u'′')) && has(raw, u'-'))
        if (const auto m = channelForm.match(raw); m.hasMatch())
            return longForm(m);
    return std::nullopt;
}

// Rules of the second half of the cascade, ending in the final assembly.
std::optional<ParsedSteel> Cascade::secondPart()
{
    CS(sBeamLengthFirst, uR"~((\d+(?:\.\d+)?)\s+S(\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\.\d+)?))~");
    CS(sBeamSize, uR"~(S(\d+(?:\.\d+)?)\s+(\d+(?:\.\d+)?))~");
    CS(loneNumber, uR"~(\b(\d+(?:\.\d+)?)\b)~");
    CS(leadingX, uR"~(^X\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*['′]?)~");
    CI(channelLetters, uR"~(([A-Z]+)\s*[Xx]\s*(\d+(?:\.\d+)?)\s*#?\s*[Xx]\s*(\d+(?:\.\d+)?))~");
    CI(plainChannel, uR"~((?:C\s*)?(\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\.\d+)?)\s*#?)~");
    CS(marks, uR"~([″"'′])~");
    CI(pipeErw, uR"~(PIPE\s+ERW\s*-?\s*CS\s+\d+["″]?\s*\(\s*(\d+(?:\.\d+)?)\s*\)\s*[xX]\s*STD\.?\s*\(\s*(\.\d+|\d+(?:\.\d+)?)\s*\)\s*(SRL|DRL)\s*\([^)]+\)\s*(.+?)$)~");
    CI(pipeSchedule, uR"~(PIPE\s+(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]\s*(STD\.?|SCH\.?\s*\d+|XS|XXS)\s+(\d+)\s*['′]\s*-\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*(A\d+[A-Z]?)?)~");
    CI(schWord, uR"~(SCH\.?\s*)~");
    CS(gradeLetter, uR"~(^(A\d+)([A-Z])$)~");
    CI(scheduleBeforePipe, uR"~((?:(\d+(?:\s+\d+\/\d+)?|\d+-\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*)?SCH\.?\s*(\d+)\s*PIPE\s*[×X]\s*(\d+(?:\.\d+)?))~");
    CI(sizeBySchedule, uR"~((\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″]\s*[Xx]\s*\d+\s*SCH\.?\s*(\d+))~");
    CI(schedule, uR"~(SCH\.?\s*(\d+))~");
    CI(standard, uR"~(\bSTD(?:\.(\d+(?:\.\d+)?))?(?:WL)?\b)~");
    CS(allDigits, uR"~(^\d+$)~");
    CI(outsideDiameter, uR"~(\(\s*(\d+(?:\.\d+)?)\s*OD\s*\))~");
    CS(bracketedSize, uR"~(\(\s*(\d+(?:\.\d+)?)\s*[×X]\s*(\d+(?:\.\d+)?)\s*\))~");
    CS(xNumber, uR"~([×X]\s*(\d+(?:\.\d+)?))~");
    CI(odWall, uR"~((\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″']?\s*OD\s*[Xx]\s*(\.?\d+(?:\.\d+)?)\s*['′″"]?\s*WALL)~");
    CI(inchLong, uR"~((\d+(?:\.\d+)?)\s*["″]\s*LG)~");
    CI(domWall, uR"~((\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″']?\s*OD.*?\((\.\d+|\d+(?:\.\d+)?)\s*["″']?\s*WALL\))~");
    CI(seamlessWord, uR"~(\bSEAMLESS\b)~");
    CI(seamlessWall, uR"~((\d+(?:\s*-\s*\d+\/\d+)?|\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*["″']?\s*OD\s*[Xx]\s*(\.?\d+(?:\.\d+)?)\s*["″']?\s*WALL)~");
    CI(tubeWall, uR"~(\(?(\d+\/\d+|\d+(?:\.\d+)?)\s*["″]?\s*WALL)~");
    CS(threeDigits, uR"~(^\d{3}$)~");
    CS(weight, uR"~((\d+(?:\.\d+)?)#)~");
    CS(angleThree, uR"~((\d+\/\d+|\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[Xx]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?))~");
    CI(mcChannelWords, uR"~(MC\s+CHANNEL)~");
    CI(mcB, uR"~(MCB)~");
    CI(mcSInch, uR"~(MCS[″"])~");
    CI(mcS, uR"~(MCS(?!\w))~");
    CI(mcFirst, uR"~(MC\s*(\d+(?:\.\d+)?)\s*[″"]?\s*[Xx]\s*(\d+(?:\.\d+)?)\s*#(?:\s*[Xx]\s*(\d+(?:\.\d+)?)\s*['′]?)?)~");
    CI(mcAfterChannel, uR"~(CHANNEL\s+MC\s*(\d+(?:\.\d+)?)\s*[″"]?\s*[Xx]\s*(\d+(?:\.\d+)?)\s*#(?:\s*[Xx]\s*(\d+(?:\.\d+)?)\s*['′]?)?)~");
    CI(mcNumbersFirst, uR"~((\d+(?:\.\d+)?)\s+(\d+(?:\.\d+)?)\s+(\d+(?:\.\d+)?)\s*['′]?\s+.*MC\s+CHANNEL)~");
    CI(slashB, uR"~((\d+)\/B\b)~");
    CS(roundNumber, uR"~((?:\d+\s+\d+\/\d+|\d+-\d+\/\d+|\d+\/\d+|\d+\.\d+|\d+))~");
    CI(roundWord, uR"~((\d+(?:\.\d+)?(?:\s+\d+\/\d+)?|\d+\/\d+|\d+-?\d+\/\d+)\s*[″"]?\s*(?:HRS\s+)?ROUND)~");
    CI(inchMarkAfterNumber, uR"~(\d+\s*[″"]|\d+\s*IN)~");
    CS(flatRemainder, uR"~(\b(\d+(?:\s+\d+\/\d+)?|\d+(?:\.\d+)?)\b(?!\s*\/))~");
    CS(numberXNumber, uR"~((\d+(?:\s+\d+\/\d+)?)\s*[xX]\s*(\d+(?:\s+\d+\/\d+)?))~");
    CI(feetInDims, uR"~((\d+(?:\.\d+)?)\s*(?:FT|FEET|['′]))~");
    CS(inchWord, uR"~((IN|INCH))~");
    CI(words, uR"~(\b(WF|WIDE|FLANGE|BEAM|CHANNEL|STRUC|STRUCTURAL)\b)~");
    CS(trailingX, uR"~(\s*[Xx]\s*$)~");
    CI(trailingFeet, uR"~(\s*[Xx]\s*\d+\s*(?:FT|'|′|FEET).*$)~");
    CS(mixedNumber, uR"~((?:^|\s)(\d+)\s+(\d+\/\d+)(?=\s|X|$))~");
    CS(spacedNumbers, uR"~((\d+(?:\.\d+)?|\d+\/\d+|\d+-\d+\/\d+)\s+(\d+(?:\.\d+)?|\d+\/\d+|\d+-\d+\/\d+))~");
    CI(letterJoined, uR"~((\d+(?:\.\d+)?|\d+\/\d+|\d+-\d+\/\d+)[A-Z]+(\d+(?:\.\d+)?|\d+\/\d+|\d+-\d+\/\d+))~");
    CS(spaceNotBeforeDigit, uR"~(\s+(?![0-9]))~");
    CS(spaceBetweenDigits, uR"~((?<=[0-9])\s+(?=[0-9]))~");
    CS(spacedParts, uR"~((\d+(?:\/\d+)?)\s+(\d+(?:\/\d+)?))~");
    CS(trailingXRun, uR"~(X+$)~");
    CI(gauge, uR"~((\d+)\s*GA\.?)~");
    CS(trailingNumbers, uR"~((\d+(?:\.\d+)?(?:\s+\d+(?:\.\d+)?)*)\s*$)~");
    CS(sBeamTail, uR"~(S\d+\s+\d+(?:\.\d+)?\s*$)~");
    CI(hotRolledSheet, uR"~(\b(?:H\.?R\.?|HOT\s*ROLLED)\s*SHEET)~");
    CS(trailingChannelNumber, uR"~(\s+(\d+(?:\.\d+)?)[″"']?\s*$)~");
    CS(startsWithDigit, uR"~(^\d)~");
    CI(squareSize, uR"~(X\s*(\d+(?:\.\d+)?(?:\s+\d+\/\d+)?|\d+\/\d+|\d+-?\d+\/\d+)?\s*["″]?\s*(?:SQUARE|SQ\.))~");

    auto x = [](QStringView a, QStringView b) { return joinXViews({a, b}); };
    auto hasInchAfter = [&](const QString& number) {
        return raw.contains(number + u'"') || raw.contains(number + u'″');
    };
    auto addLeadingZero = [](const QString& wall) { return wall.startsWith(u'.') ? u'0' + wall : wall; };

    // 1. S beam.
    if (shapeIs(u"S")) {
        if (const auto m = matchW(sBeamLengthFirst); m.hasMatch()) {
            if (const auto l = plain(m.capturedView(1)))
                length = realLength(*l * 12);
            dims = x(m.capturedView(2), m.capturedView(3));
            take(m.capturedView(0));
        } else if (const auto m2 = matchW(sBeamSize); m2.hasMatch()) {
            dims = x(m2.capturedView(1), m2.capturedView(2));
            take(m2.capturedView(0));
            if (const auto n = matchW(loneNumber); n.hasMatch() && !length)
                if (const auto v = plain(n.captured(1)); v && *v >= 5)
                    length = realLength(*v * 12);
        }
    }
    // 2. Leading X.
    if (!dims && w.startsWith(u'X'))
        if (const auto m = matchW(leadingX); m.hasMatch()) {
            dims = trimmed(m.captured(1));
            if (const auto v = value(m.capturedView(2)))
                length = realLength(*v * 12);
            take(m.capturedView(0));
        }
    // 3. Channel with a letter prefix.
    // It needs two X (either case): one after the letters, one after the number.
    if (shapeIs(u"CHANNEL", u"C") && !dims && countXCi(w) >= 2)
        if (const auto m = matchW(channelLetters); m.hasMatch()) {
            dims = joinX({m.captured(1), m.captured(2), m.captured(3)});
            if (!grade)
                grade = m.captured(1);
        }
    // 4. Plain channel.
    if (shapeIs(u"C", u"CHANNEL") && !dims) {
        const QString copy = QString(w).replace(QStringLiteral("B#"), QStringLiteral("8#"));
        if (const auto m = plainChannel.match(copy); m.hasMatch()) {
            dims = x(m.capturedView(1), m.capturedView(2));
            setW(copy);
        }
    }
    // 5. Generic dimensions.
    if (!dims)
        if (const auto m = scanDims(w, 0, wIs()); m.hasMatch())
            dims = m.captured(w);
    // 6. MC channel with a third number.
    if (shapeIs(u"MC CHANNEL") && dims && dims->contains(u'X')) {
        const QString d = *dims;
        const XViews parts = splitXViews(d);
        if (parts.size() == 3) {
            dims = joinXViews({trimView(parts[0]), trimView(parts[1])});
            const QString lengthPart = trimView(parts[2]).toString();
            const QString numberText = replaceAll(lengthPart, marks, QString());
            const bool inches = lengthPart.contains(u'"') || lengthPart.contains(u'″') || hasInchAfter(numberText);
            if (const auto v = value(numberText))
                length = realLength(inches ? *v : *v * 12);
        }
    }
    // 7. Welded pipe with a random-length word. The raw text is read once
    // for both words this step and step 17 look for.
    bool rawErw = false;
    bool rawMc = false;
    {
        const auto* data = reinterpret_cast<const char16_t*>(raw.constData());
        const qsizetype n = raw.size();
        for (qsizetype i = 0; i + 1 < n; ++i) {
            const char16_t c = data[i] | 0x20;
            if (c == u'e')
                rawErw = rawErw || (i + 2 < n && (data[i + 1] | 0x20) == u'r' && (data[i + 2] | 0x20) == u'w');
            else if (c == u'm')
                rawMc = rawMc || (data[i + 1] | 0x20) == u'c';
        }
    }
    if (rawErw)
        if (const auto m = pipeErw.match(raw); m.hasMatch())
            return result(QStringLiteral("PIPE ERW"), x(m.captured(1), addLeadingZero(m.captured(2))),
                          SteelLength(SteelLengthSentinel{m.captured(3).toUpper()}), trimmed(m.captured(4)));
    // 8. Pipe with schedule and feet-inches length.
    if (shapeIs(u"PIPE"))
        if (const auto m = pipeSchedule.match(raw); m.hasMatch()) {
            QString sched = m.captured(2);
            if (sched.endsWith(u'.'))
                sched.chop(1);
            sched = sched.toUpper();
            QString pipeShape;
            if (sched == u"STD")
                pipeShape = QStringLiteral("PIPE STD");
            else if (sched.startsWith(u"SCH"))
                pipeShape = QStringLiteral("PIPE SCH ") + replaceAll(sched, schWord, QString());
            else
                pipeShape = QStringLiteral("PIPE ") + sched;
            OptText pipeGrade;
            if (const auto g = group(m, 5))
                pipeGrade = replaceAll(*g, gradeLetter, [](const auto& gm) { return cat(gm.capturedView(1), u'-', gm.capturedView(2)); });
            return result(pipeShape, trimmed(m.captured(1)),
                          realLength(num(m.capturedView(3)) * 12 + value(m.capturedView(4)).value_or(0)), pipeGrade);
        }
    // 9. Pipe schedule written before the word PIPE.
    if (shapeIs(u"PIPE"))
        if (const auto m = scheduleBeforePipe.match(raw); m.hasMatch()) {
            shape = cat(u"PIPE SCH ", m.capturedView(2));
            if (const auto g = group(m, 1))
                dims = trimmed(withoutInchMarks(*g));
            else
                dims.reset();
            if (const auto l = plain(m.capturedView(3)))
                length = realLength(*l * 12);
        }
    // 10. Other pipe descriptions.
    if (shapeIs(u"PIPE")) {
        if (const auto m = matchW(sizeBySchedule); m.hasMatch())
            dims = trimmed(m.captured(1));
        if (const auto m = matchW(schedule); m.hasMatch()) {
            shape = cat(u"PIPE SCH ", m.capturedView(1));
            take(m.capturedView(0));
        }
        if (const auto m = matchW(standard); m.hasMatch()) {
            if (const auto g = group(m, 1)) {
                const QString wall = allDigits.match(*g).hasMatch() ? QStringLiteral("0.") + *g : *g;
                shape = QStringLiteral("PIPE STD ") + wall;
            } else {
                shape = QStringLiteral("PIPE STD");
            }
            take(m.capturedView(0));
        }
        if (const auto m = matchW(outsideDiameter); m.hasMatch())
            dims = m.captured(1);
        if (const auto m = bracketedSize.match(raw); m.hasMatch())
            dims = cat(m.capturedView(1), u' ', m.capturedView(2));
        if (shape && (has(*shape, u"SCH") || has(*shape, u"STD")))
            if (const auto m = matchW(xNumber); m.hasMatch()) {
                if (const auto l = plain(m.capturedView(1)))
                    length = realLength(*l * 12);
                take(m.capturedView(0));
                if (dims && dims->contains(u'X'))
                    dims.reset();
            }
    }
    // 11. Mechanical tubing and tube.
    // Both patterns need an OD or LG word; an ASCII text holds it when its
    // upper-case form does.
    if (shape && (has(*shape, u"MECH TUBING") || shapeIs(u"TUBE", u"SLEEVE"))
        && (hasCi(raw, u"OD") || hasCi(raw, u"LG") || !isAscii(raw))) {
        const QString upper = raw.toUpper();
        if (const auto m = odWall.match(upper); m.hasMatch()) {
            dims = x(trimmed(m.captured(1)), addLeadingZero(trimmed(m.captured(2))));
            if (const auto mw = matchW(odWall); mw.hasMatch())
                take(mw.capturedView(0));
        }
        if (const auto m = inchLong.match(upper); m.hasMatch()) {
            if (const auto l = plain(m.capturedView(1)))
                length = realLength(*l);
            if (const auto mw = matchW(inchLong); mw.hasMatch())
                take(mw.capturedView(0));
        }
    }
    // 12. DOM welded tubing.
    if (shape && has(*shape, u"DOM WELDED TUBING"))
        if (const auto m = domWall.match(raw.toUpper()); m.hasMatch()) {
            dims = x(trimmed(m.captured(1)), addLeadingZero(trimmed(m.captured(2))));
            if (const auto mw = matchW(domWall); mw.hasMatch())
                take(mw.capturedView(0));
        }
    // 13. Seamless tubing.
    if (shapeIs(u"TUBING") && ((grade && *grade == u"SEAMLESS") || seamlessWord.match(raw).hasMatch()))
        if (const auto m = seamlessWall.match(raw.toUpper()); m.hasMatch()) {
            dims = x(trimmed(m.captured(1)), addLeadingZero(trimmed(m.captured(2))));
            if (const auto mw = matchW(seamlessWall); mw.hasMatch())
                take(mw.capturedView(0));
        }
    // 14. Tube wall.
    if (shape && isHssName(*shape, /*blankOptional=*/true) && dims)
        if (const auto m = facts().mayCi(u"WAL") && hasCi(w, u"WALL") ? matchW(tubeWall) : SteelMatch(); m.hasMatch() && !dims->contains(m.captured(1))) {
            const QString g = m.captured(1);
            dims = x(*dims, threeDigits.match(g).hasMatch() ? QStringLiteral("0.") + g : g);
            take(m.capturedView(0));
        }
    // 15. Weight per foot.
    if (shapeIs(u"W", u"C", u"HP", u"S", u"M", u"ANGLE") && dims)
        if (const auto m = hasPair(w, IsAsciiDigit{}, [](QChar c) { return c == u'#'; }) ? matchW(weight) : SteelMatch();
            m.hasMatch() && !dims->contains(m.captured(1))) {
            dims = cat(*dims, u' ', m.capturedView(1));
            take(m.capturedView(0));
        }
    // 16. Third angle size.
    if (shapeIs(u"ANGLE") && dims && xParts(*dims) < 3)
        if (const auto m = matchW(angleThree); m.hasMatch())
            dims = joinX({m.captured(1), m.captured(2), m.captured(3)});
    // 17. MC channel.
    if (shapeIs(u"MC", u"MC CHANNEL") || (shapeIs(u"CHANNEL") && has(raw, u"MC"))
        || (rawMc && mcChannelWords.match(raw).hasMatch())) {
        QString copy = hasCi(raw, u"MCB") ? replaceAll(raw, mcB, QStringLiteral("MC8")) : raw;
        if (hasCi(copy, u"MCS")) {
            copy = replaceAll(copy, mcSInch, QStringLiteral("MC5\""));
            copy = replaceAll(copy, mcS, QStringLiteral("MC5"));
        }
        // The first two need a weight mark, the last the word CHANNEL.
        const bool weightMark = has(copy, u'#');
        const bool channelWord = hasCi(copy, u"CHANNEL");
        for (const auto* re : {&mcFirst, &mcAfterChannel, &mcNumbersFirst}) {
            if (re == &mcNumbersFirst ? !channelWord : !weightMark)
                continue;
            const auto m = re->match(copy);
            if (!m.hasMatch())
                continue;
            std::optional<SteelLength> l;
            if (const auto g3 = group(m, 3))
                if (const auto v = plain(*g3))
                    l = realLength(*v * 12);
            return result(QStringLiteral("MC CHANNEL"), x(m.capturedView(1), m.capturedView(2)), l, grade);
        }
        shape = QStringLiteral("CHANNEL");
    }
    // 18. Round bar.
    if (shapeIs(u"ROUND BAR", u"ROUND")) {
        QString copy = replaceAll(raw, slashB, [](const auto& m) { return cat(m.capturedView(1), u"/8"); });
        if (grade)
            copy.remove(*grade);
        dims.reset();
        OptNum candidate;
        for (auto it = roundNumber.globalMatch(copy); it.hasNext();) {
            const auto m = it.next();
            const auto v = value(m.capturedView(0));
            if (!v)
                continue;
            if (*v >= 12)
                candidate = *v * 12;
            else
                dims = trimmed(m.captured(0));
        }
        if (candidate)
            length = realLength(*candidate);
        if (!dims)
            if (const auto m = matchW(roundWord); m.hasMatch())
                dims = trimmed(withoutInchMarks(m.captured(1)));
    }
    // 19. Plate, flat and bar with a length part.
    if (shapeIs(u"PLATE", u"FLAT BAR", u"FLAT", u"BAR") && dims && !(shapeIs(u"FLAT BAR", u"FLAT") && flatDims)) {
        // The parts as views of the dims as they are now (the dims are
        // set again below); a part built anew is held in `rebuilt`.
        const QString dimsText = *dims;
        XViews parts = splitXViews(dimsText);
        QString rebuilt[2];
        // A plate's thickness written before the word PLATE comes out run
        // into the width by a blank ("3/4\" 96 X 48", "1 1/2 48 X 96"); a
        // mixed number ("1 1/2 X 48") stays one part.
        if (parts.size() == 2 && shapeIs(u"PLATE")) {
            const QStringList pieces = splitBlanks(trimView(parts[0]).toString(), Qt::SkipEmptyParts);
            const QString thickness = pieces.mid(0, pieces.size() - 1).join(u' ');
            const QString width = pieces.isEmpty() ? QString() : pieces.last();
            if (pieces.size() >= 2 && value(withoutInchMarks(thickness))
                && value(withoutInchMarks(width))
                && (thickness.contains(u'"') || thickness.contains(u'″') || !width.contains(u'/'))) {
                const QStringView widthPart = parts[1];
                rebuilt[0] = thickness;
                rebuilt[1] = width;
                parts.resize(3);
                parts[0] = rebuilt[0];
                parts[1] = rebuilt[1];
                parts[2] = widthPart;
            }
        }
        if (parts.size() == 3) {
            if (shapeIs(u"PLATE")) {
                const auto first = plain(parts[0]);
                const auto second = plain(parts[1]);
                const auto third = plain(parts[2]);
                if (first && second && (*first > 2 * *second || (third && *first > 2 * *third))) {
                    rebuilt[0] = cat(u"0.", trimView(parts[0]));
                    parts[0] = rebuilt[0];
                }
            }
            dims = cat(parts[0], u'X', parts[1]);
            // A plate's third part may carry an inch mark ("120\"").
            QStringView third = parts[2];
            QString thirdUnmarked;
            if (shapeIs(u"PLATE")) {
                if (std::any_of(third.begin(), third.end(), isInchMark)) {
                    thirdUnmarked = trimmed(withoutInchMarks(third.toString()));
                    third = thirdUnmarked;
                } else {
                    third = trimView(third);
                }
            }
            if (const auto v = value(third); v && *v != 0) {
                if (shapeIs(u"PLATE")) {
                    length = realLength(*v);
                    plateLength = true;
                } else if (shapeIs(u"BAR")) {
                    length = realLength(*v * 12);
                } else {
                    length = realLength(inchMarkAfterNumber.match(raw).hasMatch() ? *v : *v * 12);
                }
            }
        } else if (parts.size() == 2) {
            QString scratch = w;
            QString spaced;
            spaced.reserve(dims->size());
            forEachSpacedXPart(*dims, [&spaced, first = true](QStringView part) mutable {
                if (!first)
                    spaced += u' ';
                spaced += part;
                first = false;
            });
            if (w.contains(spaced))
                scratch = removeFirstLiteral(scratch, spaced);
            for (const QStringView part : parts) {
                const QString p = withoutInchMarks(trimView(part).toString());
                if (p.isEmpty() || !scratch.contains(p))
                    continue;
                scratch = removeFirstWord(scratch, p);
            }
            if (const auto m = flatRemainder.match(scratch); m.hasMatch())
                if (const auto v = value(m.capturedView(1)); v && *v >= 10)
                    length = realLength(*v);
        } else if (parts.size() == 1) {
            const QString scratch = removeFirstLiteral(w, *dims);
            if (const auto m = numberXNumber.match(scratch); m.hasMatch()) {
                dims = cat(*dims, u'X', m.capturedView(1));
                if (const auto v = value(m.capturedView(2)); v && *v != 0)
                    length = realLength(*v);
            }
        }
    }
    // 20. Abrasion-resistant plate.
    if (shapeIs(u"PLATE") && grade && isArGrade(*grade) && dims && !plateLength) {
        const QString d = *dims;
        const XViews parts = splitXViews(d);
        if (parts.size() == 2) {
            dims = trimView(parts[0]).toString();
            if (const auto v = plain(parts[1]); v && *v != 0)
                length = realLength(*v);
        }
    }
    // 21. Clean-up of the dimensions text.
    if (dims) {
        // Taken over (its storage is then not shared and the blanks go in place).
        QString d = std::move(*dims);
        CharFacts dFacts;
        auto footMarkOrF = [&] {
            const CharFacts& f = dFacts.of(d);
            return f.may(u"'") || f.mayCi(u"F") || (f.may(u"′") && has(d, u'′'));
        };
        if (footMarkOrF())
            d = replaceAll(d, feetInDims, [](const SteelMatch& m) {
                return realText(plain(m.capturedView(1)).value_or(0) * 12);
            });
        if (dFacts.of(d).may(u"\"") || dFacts.of(d).may(u"#") || (dFacts.of(d).may(u"″") && has(d, u'″'))) {
            dFacts.letGo();
            removeInchAndWeightMarksInPlace(d);
        }
        if (dFacts.of(d).may(u"IN") && has(d, u"IN"))
            d = replaceAll(d, inchWord, QStringLiteral(" "));
        const auto word = [&](CharMask letters, QStringView text) {
            return dFacts.of(d).mayCi(letters) && hasCi(d, text);
        };
        // Each word has a letter of this set; most dimension texts hold none.
        if (dFacts.of(d).mayAnyCi(u"WIDEFLANGBMCHSTRU")
            && (word(u"WF", u"WF") || word(u"WIDE", u"WIDE") || word(u"FLANGE", u"FLANGE") || word(u"BEAM", u"BEAM")
                || word(u"CHANEL", u"CHANNEL") || word(u"STRUC", u"STRUC")))
            d = replaceAll(d, words, QStringLiteral(" "));
        auto endsWithX = [](const QString& t) {
            qsizetype e = t.size();
            while (e > 0 && isSteelSpace(t[e - 1]))
                --e;
            return e > 0 && (t[e - 1] == u'X' || t[e - 1] == u'x');
        };
        if (!shapeIs(u"ANGLE") && endsWithX(d))
            d = replaceAll(d, trailingX, QString());
        if (!shapeIs(u"ANGLE") && dFacts.of(d).mayCi(u"X") && footMarkOrF()) {
            d = replaceAll(d, trailingFeet, QString());
        }
        const bool mixed = dFacts.of(d).may(u"/") && hasPairAcrossBlanks(d, IsAsciiDigit{}, IsAsciiDigit{})
            && mixedNumber.match(d).hasMatch();
        const bool hasX = d.contains(u'X');
        auto joinGroups = [](const SteelMatch& m) { return cat(m.capturedView(1), u'X', m.capturedView(2)); };
        const bool blanks = hasBlank(d);
        if (!hasX && !mixed) {
            if (blanks)
                d = replaceAll(d, spacedNumbers, joinGroups);
            if (hasLettersBetweenDigits(d))
                d = replaceAll(d, letterJoined, joinGroups);
        }
        if (!mixed && hasBlank(d)) {
            if (shapeIs(u"HSS REC")) {
                d = replaceAll(d, spaceNotBeforeDigit, QString());
                d = replaceAll(d, spaceBetweenDigits, QStringLiteral("X"));
            } else {
                if (dFacts.of(d).digit() && hasPairAcrossBlanks(d, IsAsciiDigit{}, IsAsciiDigit{}))
                    d = replaceAll(d, spacedParts, joinGroups);
                dFacts.letGo();
                removeBlanksInPlace(d);
            }
        }
        dims = std::move(d);
    }
    // 22. Gauges in the dimensions.
    if (dims) {
        QString d = dims->endsWith(u'X') ? replaceAll(*dims, trailingXRun, QString()) : *dims;
        // A gauge is a dimension of its own: "14GA 36 X 96" (its blank gone
        // by now) must not run the thickness into the width.
        if (hasCi(d, u"GA"))
            d = replaceAll(d, gauge, [&d](const SteelMatch& m) {
                const qsizetype end = m.capturedEnd(0);
                const bool numberFollows = end < d.size() && isAsciiDigit(std::as_const(d)[end]);
                return convertGauge(m.captured(1) + QStringLiteral("GA")) + (numberFollows ? QStringLiteral("X") : QString());
            });
        dims = d;
    }
    // 23. Dimensions taken out of the working text, each part as a whole
    // number: "5" must not eat the 5 of "5/16" or of "14.75". Only steps 24,
    // 28 and 29 read the working text from here on; when none of them can,
    // the text is left as it is. (Taking parts out puts a blank in their
    // place, so it never makes an "SQ" that was not there.)
    const bool trailingLength
        = !length && shape && (shapeIs(u"W", u"HP", u"S", u"M", u"C", u"ANGLE", u"L") || isHssName(*shape));
    const bool textReadLater = trailingLength || shapeIs(u"CHANNEL", u"C") || has(w, u"SQ");
    if (dims && textReadLater) {
        // The text only gets shorter; the blanks put in widen the facts.
        changeInPlace(
            [this](QString& t) {
                forEachSpacedXPart(*dims, [&t](QStringView part) {
                    const QStringView p = trimView(part);
                    // An ASCII part is looked for by the removal itself (in
                    // either case when it has a letter), so it is not looked
                    // for first.
                    const bool ascii = std::all_of(p.begin(), p.end(), [](QChar c) { return c.unicode() < 0x80; });
                    if (!p.isEmpty() && (ascii || hasCi(t, p)))
                        removeWholePartInPlace(t, p);
                });
                collapseBlanksAndTrimInPlace(t);
            },
            u" ");
    }
    // 24. Trailing length of structural shapes.
    if (trailingLength)
        if (const auto m = matchW(trailingNumbers); m.hasMatch()) {
            const QStringList pieces = splitBlanks(trimmed(m.captured(1)), Qt::SkipEmptyParts);
            OptNum candidate;
            OptNum firstNumber;
            for (const auto& piece : pieces) {
                const auto v = plain(piece);
                if (!v)
                    continue;
                if (!firstNumber)
                    firstNumber = v;
                if (*v >= 5) {
                    candidate = v;
                    break;
                }
            }
            if (!candidate)
                candidate = firstNumber;
            if (candidate && *candidate > 0) {
                const bool sBeam = shapeIs(u"S") && matchW(sBeamTail).hasMatch();
                const bool wall = isHssName(*shape) && *candidate >= 100 && *candidate <= 999
                    && dims && xParts(*dims) == 2;
                if (!sBeam && !wall) {
                    length = realLength(*candidate * 12);
                    take(m.capturedView(0));
                }
            }
        }
    // 25. Sheet with a length part.
    if (shapeIs(u"SHEET") && dims) {
        const QString d = *dims;
        const XViews parts = splitXViews(d);
        if (parts.size() == 3) {
            dims = joinXViews({trimView(parts[0]), trimView(parts[1])});
            if (const auto v = value(parts[2]); v && *v != 0)
                length = realLength(*v);
        }
    }
    // 26. Hot-rolled sheet grade.
    if (shapeIs(u"SHEET") && !grade && hotRolledSheet.match(raw).hasMatch())
        grade = QStringLiteral("A1011");
    // 27. Tread sheet.
    if (shapeIs(u"TS") && dims) {
        // Split at every X and joined again by X: the same text.
        if (xParts(*dims) == 3)
            length.reset();
    }
    // 28. Channel parts.
    if (shapeIs(u"CHANNEL", u"C") && dims) {
        // The parts as views of the dims as they are now (the dims are set
        // again below); a number taken from the working text is held apart.
        const QString dimsText = *dims;
        XViews parts = splitXViews(dimsText);
        QString trailing;
        if (parts.size() == 2 && !length)
            if (const auto m = matchW(trailingChannelNumber); m.hasMatch()) {
                if (!holdsWholeNumber(*dims, m.capturedView(1))) {
                    trailing = m.captured(1);
                    parts.append(trailing);
                    take(m.capturedView(0));
                }
            }
        if (parts.size() == 3) {
            const QStringView first = trimView(parts[0]);
            const QStringView second = trimView(parts[1]);
            const QStringView third = trimView(parts[2]);
            if (!plain(first) && !startsWithDigit.match(first.toString()).hasMatch()) {
                const QString weightText = trimmed(second.toString().remove(u'#'));
                if (const auto v = value(weightText); v && *v != 0)
                    dims = weightText;
                if (!grade)
                    grade = first.toString();
                if (const auto v = value(third); v && *v != 0)
                    length = realLength(*v * 12);
            } else {
                dims = cat(first, u'X', second);
                if (const auto v = value(third); v && *v != 0)
                    length = realLength(hasInchAfter(third.toString()) ? *v : *v * 12);
            }
        }
    }
    // 29. Square tube and square bar.
    if ((squareTube || squareBar || has(w, u"SQUARE") || has(w, u"SQ.")) && !squareDims) {
        if (dims && dims->contains(u'X')) {
            const QString d = *dims;
            const XViews parts = splitXViews(d);
            if (parts.size() == 2) {
                const QStringView first = trimView(parts[0]);
                const QStringView second = trimView(parts[1]);
                const auto p = plain(second);
                if ((p && *p > 0 && *p < 1) || second.contains(u'/'))
                    dims = joinXViews({first, first, second});
            }
        } else if (!dims) {
            if (const auto m = matchW(squareSize); m.hasMatch()) {
                const QString size = trimmed(withoutInchMarks(group(m, 1) ? *group(m, 1) : QStringLiteral("1")));
                dims = cat(size, u'X', size);
            }
        } else {
            dims = cat(*dims, u'X', *dims);
        }
    }
    // 30. HSS, square or rectangular.
    if (shapeIs(u"HSS") && dims) {
        if (squareTube) {
            shape = QStringLiteral("HSS SQ");
        } else {
            const XViews parts = splitXViews(*dims);
            if (parts.size() >= 2)
                shape = sameValue(plain(parts[0]), plain(parts[1])) ? QStringLiteral("HSS SQ")
                                                                    : QStringLiteral("HSS REC");
        }
    }
    // 31. Rectangular tube: finding the wall.
    if (shapeIs(u"HSS REC") && dims) {
        const QString d = *dims;
        const XViews parts = splitXViews(d);
        auto isThousandths = [](QStringView p) {
            const auto v = plain(p);
            return v && *v > 100 && *v < 1000;
        };
        // A part as it goes into the dims, "0." put before a thousandths wall
        // (held in `held`).
        auto prefixed = [](QStringView p, QString& held) -> QStringView {
            held = cat(u"0.", p);
            return held;
        };
        // Index of the wall among `list`, and the wall as it goes into the
        // dims (a part of `list`, or held in `held`).
        auto findWall = [&](const XViews& list, QStringView& wall, QString& held) -> int {
            for (int i = 0; i < list.size(); ++i) {
                const auto v = plain(list[i]);
                if (!v)
                    continue;
                if (*v < 1) {
                    wall = list[i];
                    return i;
                }
                if (*v > 100 && *v < 1000) {
                    wall = prefixed(list[i], held);
                    return i;
                }
            }
            return -1;
        };
        // The two parts of `list` (of three) other than the one at `at`.
        auto others = [](const XViews& list, int at) {
            std::array<QStringView, 3> out;
            int k = 0;
            for (int i = 0; i < list.size(); ++i)
                if (i != at)
                    out[k++] = list[i];
            return out;
        };
        // The parts trimmed, as views of the dims text.
        XViews trimmedParts;
        int nonBlank = 0;
        for (const QStringView p : parts) {
            const QStringView kept = trimView(p);
            trimmedParts.append(kept);
            if (!kept.isEmpty())
                ++nonBlank;
        }
        QString held;
        if (parts.size() == 4 && nonBlank == 3) {
            XViews three;
            for (const QStringView p : trimmedParts)
                if (!p.isEmpty())
                    three.append(p);
            QStringView wall;
            const int at = findWall(three, wall, held);
            if (at >= 0) {
                const auto rest = others(three, at);
                dims = joinXViews({rest[0], rest[1], wall});
            } else {
                const QStringView first = isThousandths(three[0]) ? prefixed(three[0], held) : three[0];
                dims = joinXViews({three[1], three[2], first});
            }
        } else if (parts.size() == 4 && nonBlank == 4) {
            QStringView wall;
            const int at = findWall(trimmedParts, wall, held);
            if (at >= 0) {
                const auto rest = others(trimmedParts, at);
                dims = joinXViews({rest[0], rest[1], wall});
                if (const auto l = plain(rest[2]); l && *l != 0)
                    length = realLength(*l * 12);
            } else {
                const QStringView third = isThousandths(trimmedParts[2]) ? prefixed(trimmedParts[2], held)
                                                                         : trimmedParts[2];
                dims = joinXViews({trimmedParts[0], trimmedParts[1], third});
                if (const auto l = plain(trimmedParts[3]); l && *l != 0)
                    length = realLength(*l * 12);
            }
        } else if (parts.size() == 3) {
            QStringView wall;
            const int at = findWall(trimmedParts, wall, held);
            if (at >= 0) {
                XViews written = trimmedParts;
                written[at] = wall;
                dims = joinViews({written[0], written[1], written[2]}, u"X");
            }
        } else if (parts.size() == 2) {
            dims = joinXViews({parts[0], parts[1]});
        } else if (parts.size() == 1 && parts[0].contains(u' ')) {
            const QStringList pieces = splitBlanks(trimmedParts[0].toString(), Qt::SkipEmptyParts);
            if (pieces.size() == 2)
                dims = x(pieces[0], pieces[1]);
        }
        if (shapeIs(u"HSS REC") && dims->contains(u'X')) {
            QStringList held;
            const QString d2 = *dims;
            const XViews spaced = spacedXViews(d2, held);
            if (spaced.size() >= 2 && sameValue(value(spaced[0]), value(spaced[1])))
                shape = QStringLiteral("HSS SQ");
        }
    }
    // 32. Square tube parts.
    if (shapeIs(u"HSS SQ") && dims && !squareDims) {
        const QString d = *dims;
        XViews parts = splitXViews(d);
        for (auto& p : parts)
            p = trimView(p);
        QString prefixed; // a part written with "0." before it
        if (parts.size() == 4) {
            const auto fourth = value(parts[3]);
            if (parts[0] == parts[1] && fourth && *fourth < 1) {
                dims = joinXViews({parts[1], parts[2], parts[3]});
            } else {
                if (const auto v = plain(parts[2]); v && *v > 100 && *v < 1000) {
                    prefixed = QStringLiteral("0.") + parts[2].toString();
                    parts[2] = prefixed;
                }
                dims = joinXViews({parts[0], parts[1], parts[2]});
                if (fourth && *fourth >= 1)
                    length = realLength(*fourth * 12);
            }
        } else if (parts.size() == 3) {
            // "44X4X1/4" is a 4X4 typed with a doubled digit; "22X22X7/8" is a real size.
            const QStringView p0 = parts[0];
            if (p0.size() == 2 && isAsciiDigit(p0[0]) && p0[0] == p0[1] && parts[1] != p0) {
                parts[0] = p0.left(1);
                parts[1] = parts[0];
            }
            for (int i = 0; i < 3; ++i) {
                const auto v = value(parts[i]);
                if (!v)
                    continue;
                if (*v < 1 || (*v > 100 && *v < 1000)) {
                    if (*v >= 1) {
                        prefixed = QStringLiteral("0.") + parts[i].toString();
                        parts[i] = prefixed;
                    }
                    dims = joinViews({parts[0], parts[1], parts[2]}, u"X");
                    break;
                }
            }
        }
    }
    // 33. Angle parts.
    if (shapeIs(u"ANGLE", u"L") && dims) {
        const QString d = *dims;
        XViews parts = splitXViews(d);
        for (auto& p : parts)
            p = trimView(p);
        if (parts.size() == 4) {
            dims = joinViews({parts[0], parts[1], parts[2]}, u"X");
            if (const auto v = value(parts[3]))
                length = realLength(*v * 12);
        } else if (parts.size() == 3) {
            const auto v = value(parts[2]);
            if (v && *v >= 10) {
                dims = joinViews({parts[0], parts[1], parts[1]}, u"X");
                length = realLength(*v * 12);
            } else if ((!v || *v >= kThickestAngleLeg) && !length) {
                dims = joinViews({parts[0], parts[1], parts[1]}, u"X");
                if (v)
                    length = realLength(*v * 12);
            } else {
                dims = joinViews({parts[0], parts[1], parts[2]}, u"X");
            }
        } else if (parts.size() == 2) {
            dims = joinViews({parts[0], parts[1], parts[1]}, u"X");
        }
    }
    // 34. Angle thickness order.
    if (shapeIs(u"ANGLE", u"L") && dims && dims->contains(u'X')) {
        QStringList held;
        const QString d = *dims;
        const XViews parts = spacedXViews(d, held);
        if (parts.size() == 3) {
            std::array<OptNum, 3> v{value(parts[0]), value(parts[1]), value(parts[2])};
            if (v[0] && v[1] && v[2]) {
                int small = 0;
                int large = -1;
                for (int i = 0; i < 3; ++i) {
                    if (*v[i] < 1)
                        ++small;
                    else
                        large = i;
                }
                if (small == 2 && large >= 0) {
                    int a = -1;
                    int b = -1;
                    for (int i = 0; i < 3; ++i) {
                        if (i == large)
                            continue;
                        (a < 0 ? a : b) = i;
                    }
                    const double s0 = std::min(*v[a], *v[b]);
                    const double s1 = std::max(*v[a], *v[b]);
                    if (s0 == s1 || s1 < 0.6) {
                        const int smallest = *v[b] < *v[a] ? b : a;
                        dims = joinXViews({parts[smallest], parts[large], parts[large]});
                    }
                }
            }
        }
    }
    // 35. No shape.
    if (!shape && dims && dims->contains(u'X')) {
        const QString d = *dims;
        const XViews parts = splitXViews(d);
        if (parts.size() == 3) {
            dims = joinXViews({trimView(parts[0]), trimView(parts[1])});
            if (const auto v = value(parts[2]))
                length = realLength(*v);
            shape = QStringLiteral("UNKNOWN");
        }
    }
    // 36. Rectangular tube with two equal sides.
    if (shapeIs(u"HSS REC") && dims && dims->contains(u'X')) {
        QStringList held;
        const XViews parts = spacedXViews(*dims, held);
        if (parts.size() >= 3) {
            const OptNum a = value(parts[0]);
            const OptNum b = value(parts[1]);
            const OptNum c = value(parts[2]);
            if (sameValue(a, b) || sameValue(a, c) || sameValue(b, c))
                shape = QStringLiteral("HSS SQ");
        }
    }
    // 37. Square length restored.
    if (squareDims && squareLengthValue && !length)
        length = realLength(*squareLengthValue);
    // 38. Final assembly.
    if (shapeIs(u"S"))
        shape = QStringLiteral("W");
    if (dims && dims->contains(u'X') && !joinedBySpacedX(*dims)) {
        // The spaced-X parts joined again by " X ", written into one text
        // sized for the most it can hold (each X stands for one join).
        const QString d = *dims;
        QString joined(d.size() + 2 * d.count(u'X'), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(joined.data());
        qsizetype at = 0;
        bool first = true;
        forEachSpacedXPart(d, [&](QStringView part) {
            if (!first) {
                out[at++] = u' ';
                out[at++] = u'X';
                out[at++] = u' ';
            }
            std::copy_n(reinterpret_cast<const char16_t*>(part.data()), part.size(), out + at);
            at += part.size();
            first = false;
        });
        joined.truncate(at);
        const QStringView kept = trimView(joined);
        dims = kept.size() == joined.size() ? joined : kept.toString();
    }
    // Built in place: the result is not moved through the corrections.
    std::optional<ParsedSteel> out(std::in_place);
    out->shape = std::move(shape);
    out->dims = std::move(dims);
    out->length = std::move(length);
    out->grade = std::move(grade);
    cleanUpResultInPlace(*out);
    correctStandardLengthInPlace(*out);
    return out;
}

ParsedSteel Cascade::run(QString cleaned, CharFacts* cleanedFacts)
{
    // × lies beyond ASCII.
    const bool known = cleanedFacts && cleanedFacts->isOf(cleaned);
    const bool ascii = known && !cleanedFacts->beyondAscii();
    // The text itself is taken over when it needs no change, so that no one
    // else holds it.
    const bool same = ascii || !has(cleaned, u'×');
    if (same)
        wText = std::move(cleaned);
    else
        wText = QString(cleaned).replace(u'×', u'X');
    neighboursRead = false;
    // The same text, or the text with its × written X; the cleaned text's
    // facts let go of it, so it is held only here.
    if (known) {
        wFacts.adopt(*cleanedFacts, w, same ? CharMask(u"") : CharMask(u"X"));
        cleanedFacts->letGo();
    }
    repairPasses();
    singlePassRepairs();
    removeNoise();
    readShape();
    readGrade();
    if (auto r = angleDoubledX())
        return std::move(*r);
    squareTubeDims();
    rectangularWall();
    plate();
    flatBar();
    readLength();
    if (auto r = wShapes())
        return std::move(*r);
    if (auto r = longForms())
        return std::move(*r);
    return std::move(*secondPart());
}

} // namespace

QString repairedWorkingText(const QString& cleanedText, int stage)
{
    Cascade c;
    c.setW(timesAsX(cleanedText));
    c.repairPasses();
    if (stage >= 2)
        c.singlePassRepairs();
    return c.w;
}

ParsedSteel parseSteelContinued(const QString& rawDescription, QString cleanedText, CharFacts* cleanedFacts)
{
    Cascade c;
    c.raw = rawDescription;
    return c.run(std::move(cleanedText), cleanedFacts);
}

} // namespace ferrolyn::steel_detail

