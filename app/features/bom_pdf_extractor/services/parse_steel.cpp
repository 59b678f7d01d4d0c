// Entry of the steel description parser: clean-up, then the whole-line forms
// whose layout is fixed; everything else goes to the general cascade.

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/steel_regex.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace ferrolyn {

using namespace steel;
using steel_detail::real;

namespace {

// Both macros define a function-local static, and constinit requires it to be
// constant-initialised, so entering the function runs no initialisation and needs no guard check.
// Choose CS where the case of a letter carries meaning, as in the lower-case l repair, or where
// the text is already upper-case.
#define CS(name, pattern) static constinit const SteelPattern name(pattern, Case::Sensitive)
#define CI(name, pattern) static constinit const SteelPattern name(pattern, Case::Insensitive)

double num(QStringView digits)
{
    // Digits that do not parse count as 0 instead of stopping the form. Callers pass text that a
    // pattern has already captured, so the fallback is reached only when the parser turns such a
    // capture down.
    return parseDouble(digits).value_or(0);
}

double mixed(QStringView text)
{
    // Accepts what mixedFractionValue accepts, so "2 1/2" gives 2.5 and a plain "20" gives 20.0;
    // text without a value counts as 0.
    return mixedFractionValue(text).value_or(0);
}

// An integer length in inches from a whole number of feet; none when the
// digits do not fit (the form then does not apply).
std::optional<qint64> feetToInches(QStringView digits, qint64 plusInches = 0)
{
    const auto v = parseInt(digits);
    // The limit is divided rather than the product tested, so the check itself cannot overflow.
    // plusInches must not be negative, or the subtraction from the largest value would overflow.
    // With 20 feet and 6 extra inches the result is 246.
    if (!v || *v > (std::numeric_limits<qint64>::max() - plusInches) / 12)
        return std::nullopt;
    return *v * 12 + plusInches;
}

// What `A-?(\d{2})(\d+\/\d+)` needs: A, an optional dash, three or more
// digits, a slash and a digit.
bool hasGradeRunIntoFraction(const QString& t)
{
    // This is a cheap filter for the gradeIntoFraction pattern in cleanUpDescription and has to
    // stay in step with it: a form accepted there but refused here would go unrepaired.
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i] != u'A')
            continue;
        qsizetype j = i + 1;
        if (j < n && t[j] == u'-')
            ++j;
        const qsizetype digits = j;
        while (j < n && isAsciiDigit(t[j]))
            ++j;
        // Three digits are the least that split into a two-digit grade and a numerator: "A361/4"
        // passes as 36 and 1/4, while "A36/4" has nothing left for the numerator and fails.
        if (j - digits >= 3 && j + 1 < n && t[j] == u'/' && isAsciiDigit(t[j + 1]))
            return true;
    }
    return false;
}

// What `HSS\s+S` needs in the upper-case text (the S caseless).
bool hasHssThenS(const QString& t)
{
    // The search resumes one character after the last hit, so an HSS that is not followed by
    // blanks and an S does not hide a later one that is.
    for (qsizetype at = t.indexOf(u"HSS"); at >= 0; at = t.indexOf(u"HSS", at + 1)) {
        qsizetype j = at + 3;
        while (j < t.size() && isPatternSpace(t[j]))
            ++j;
        // Being past at + 3 means at least one blank was skipped, so "HSSS" fails and "HSS S4"
        // passes.
        if (j > at + 3 && j < t.size() && scan_detail::asciiFold(t[j].unicode()) == u's')
            return true;
    }
    return false;
}

// The end of the ASCII word `w` (either case) at `i` in `t`, or -1.
qsizetype wordEndCi(const QString& t, qsizetype i, std::u16string_view w)
{
    // A negative index is accepted and handed on as -1. With the same rule in pastBlanks, calls
    // can be nested to follow a phrase word by word, and a miss at any step carries through to the
    // end.
    if (i < 0 || i + qsizetype(w.size()) > t.size())
        return -1;
    for (std::size_t k = 0; k < w.size(); ++k)
        if (scan_detail::asciiFold(t[i + qsizetype(k)].unicode()) != scan_detail::asciiFold(w[k]))
            return -1;
    return i + qsizetype(w.size());
}

// The first index past one or more blanks of the \s class at `i`, or -1.
qsizetype pastBlanks(const QString& t, qsizetype i)
{
    // Passes on the miss of an inner wordEndCi call; without this the loop below would index the
    // text at -1.
    if (i < 0)
        return -1;
    const qsizetype from = i;
    while (i < t.size() && isPatternSpace(t[i]))
        ++i;
    return i > from ? i : -1;
}

// What `POCKET\s+SHIM\s+AR\d` (caseless) needs, and with `arFirst` what
// `AR\d+\s+POCKET\s+SHIM` needs.
bool hasPocketShimGrade(const QString& t, bool arFirst)
{
    const auto* data = reinterpret_cast<const char16_t*>(t.constData());
    for (qsizetype at = scan_detail::findAsciiCiAt(data, t.size(), u"POCKET", 6); at >= 0;
         at = scan_detail::findAsciiCiAt(data, t.size(), u"POCKET", 6, at + 1)) {
        // The end of SHIM after this POCKET, or -1. Both directions below depend on it, the first
        // by testing it and the second by continuing from it.
        const qsizetype shim = wordEndCi(t, pastBlanks(t, at + 6), u"SHIM");
        // The grade stands before POCKET here, so the text is read backwards: over the blanks,
        // over the digits, then two characters back for AR. In "AR500 POCKET SHIM" POCKET is at 6,
        // the blanks begin at 5 and the digits at 2, and AR read from 0 ends at 2, which is where
        // the digits begin.
        if (arFirst) {
            qsizetype d = at;
            while (d > 0 && isPatternSpace(t[d - 1]))
                --d;
            qsizetype digits = d;
            while (digits > 0 && isAsciiDigit(t[digits - 1]))
                --digits;
            if (shim >= 0 && d < at && digits < d && wordEndCi(t, digits - 2, u"AR") == digits)
                return true;
        } else {
            // One digit after AR is enough, since the patterns behind this check read the rest of
            // the grade themselves.
            const qsizetype ar = wordEndCi(t, pastBlanks(t, shim), u"AR");
            if (ar >= 0 && ar < t.size() && isAsciiDigit(t[ar]))
                return true;
        }
    }
    return false;
}

// What `#[A-Z0-9\-]+` (caseless) needs: a # with a letter, digit or dash
// after it (any character beyond ASCII may be a letter to the caseless class).
bool hasPartNumberMark(const QString& t)
{
    // The loop stops one short of the end because a # in the last place has nothing after it to
    // remove; so the # of a closing "15#" stays.
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != u'#')
            continue;
        const char16_t c = t[i + 1].unicode();
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c >= 0x80)
            return true;
    }
    return false;
}

// Whether a bare decimal point stands at `i`: a point before a digit, with
// no digit or point before it (what `(?<![\d.])\.(\d)` matches).
bool bareDecimalAt(const QChar* d, qsizetype n, qsizetype i)
{
    // ".25" at the start or after a blank is bare. In "1.25" the digit before the point rules it
    // out, and in "..5" the second point is ruled out by the first, so both texts stay unchanged.
    return i + 1 < n && d[i] == u'.' && isAsciiDigit(d[i + 1])
        && (i == 0 || !(isAsciiDigit(d[i - 1]) || d[i - 1] == u'.'));
}

bool hasBareDecimal(const QString& t)
{
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (bareDecimalAt(t.constData(), t.size(), i))
            return true;
    return false;
}

// `(?<![\d.])\.(\d)` replaced by "0." and the digit: a 0 put before each
// bare decimal point. Matches cannot overlap (each takes the point and the
// digit after it, and a point after a digit is not bare). A text that is not
// valid UTF-16 is returned as it is, as the pattern never matched one.
QString withBareDecimalsZeroed(const QString& t)
{
    const QChar* d = t.constData();
    const qsizetype n = t.size();
    if (!scan_detail::isValidUtf16(reinterpret_cast<const char16_t*>(d), n))
        return t;
    // Counting first gives the exact size of the result, so one allocation is enough. The buffer
    // starts uninitialised, which means the copying loop must write n + count characters using
    // this same test.
    qsizetype count = 0;
    for (qsizetype i = 0; i + 1 < n; ++i)
        count += bareDecimalAt(d, n, i) ? 1 : 0;
    if (count == 0)
        return t;
    QString out(n + count, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        // The test reads the source and not the output, so a 0 just written cannot affect a later
        // decision. ".25 X 1.5 X .5" becomes "0.25 X 1.5 X 0.5".
        if (bareDecimalAt(d, n, i))
            *o++ = u'0';
        *o++ = d[i];
    }
    return out;
}

// What `(We|W\s*e)\s*[X×]` (caseless) needs: a W, blanks, an E, blanks,
// then an X or ×.
bool hasWeThenTimes(const QString& t)
{
    // Blanks are optional at both gaps, so "WEX15" and "W E X 15" both pass. A W that leads
    // nowhere only moves the outer loop on by one character.
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (scan_detail::asciiFold(t[i].unicode()) != u'w')
            continue;
        qsizetype j = i + 1;
        while (j < n && isPatternSpace(t[j]))
            ++j;
        if (j >= n || scan_detail::asciiFold(t[j].unicode()) != u'e')
            continue;
        ++j;
        while (j < n && isPatternSpace(t[j]))
            ++j;
        if (j < n && (scan_detail::asciiFold(t[j].unicode()) == u'x' || t[j] == u'×'))
            return true;
    }
    return false;
}

// What `FLAT\s+BAR\s+A` (caseless) needs: FLAT, blanks, BAR, blanks, an A.
bool hasFlatBarThenA(const QString& t)
{
    const auto* data = reinterpret_cast<const char16_t*>(t.constData());
    for (qsizetype at = scan_detail::findAsciiCiAt(data, t.size(), u"FLAT", 4); at >= 0;
         at = scan_detail::findAsciiCiAt(data, t.size(), u"FLAT", 4, at + 1)) {
        // Read from the inside out: past the blanks after FLAT, over BAR, past the blanks after
        // BAR. A miss anywhere arrives here as -1.
        const qsizetype a = pastBlanks(t, wordEndCi(t, pastBlanks(t, at + 4), u"BAR"));
        if (a >= 0 && a < t.size() && scan_detail::asciiFold(t[a].unicode()) == u'a')
            return true;
    }
    return false;
}

// What `^ANGLE\s+\d{2}\s` (caseless) needs, the text known to start with ANGLE.
bool hasAngleTwoDigits(const QString& t)
{
    // The 5 is the length of ANGLE, which the caller has already checked. Exactly two digits and
    // then a blank are needed, so "ANGLE 36 2X2" passes, and "ANGLE 3 X 3" fails because a blank
    // stands where the second digit should be.
    const qsizetype i = pastBlanks(t, 5);
    return i >= 0 && i + 2 < t.size() && isAsciiDigit(t[i]) && isAsciiDigit(t[i + 1]) && isPatternSpace(t[i + 2]);
}

// In the whole-line forms integer lengths come from feetToInches, while a length that went through
// num or mixed is stored as real. The two kinds stay distinct in the result, so switching a form
// from one to the other changes its output even when the value is equal.
SteelLength integerLength(qint64 v)
{
    return SteelLength(SteelLengthNumber::integer(v));
}

SteelLength realLength(double v)
{
    return SteelLength(SteelLengthNumber::real(v));
}

// The parts joined by " X ", built in one text.
QString x3(QStringView a, QStringView b, QStringView c)
{
    QString out;
    // The 6 is the length of the two " X " separators; x2 reserves 3 for its single one.
    out.reserve(a.size() + b.size() + c.size() + 6);
    out += a;
    out += u" X ";
    out += b;
    out += u" X ";
    out += c;
    return out;
}

QString x2(QStringView a, QStringView b)
{
    QString out;
    out.reserve(a.size() + b.size() + 3);
    out += a;
    out += u" X ";
    out += b;
    return out;
}

} // namespace

// For callers that need only the text; the character facts are gathered for the repairs and then
// dropped.
QString steel_detail::cleanUpDescription(const QString& description)
{
    CharFacts facts;
    return cleanUpDescription(description, facts);
}

// The order of the repairs matters. The lower-case l is handled while the text still has its
// written case, and the grade and B repairs look for capitals only, so they follow the
// upper-casing. On return the facts belong to the returned text and may name characters it no
// longer holds, but must not lack one that it does.
QString steel_detail::cleanUpDescription(const QString& description, CharFacts& facts)
{
    CI(sBeamOne, uR"~(S-BEAM\s*\(1\))~");
    CS(lowerL, uR"~((\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*l\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?))~");
    CS(gradeIntoFraction, uR"~(A-?(\d{2})(\d+\/\d+))~");
    CS(bForEight, uR"~((\d+)B([″"]))~");
    CI(partNumber, uR"~(#[A-Z0-9\-]+)~");
    CI(angleGrade, uR"~(^ANGLE\s+(\d{2})\s+(.+))~");

    // The trimmed text's characters are read once; the checks below and the
    // upper-casing go by them, and they are kept (as what the text may hold)
    // through the repairs, each widening them by what it puts in.
    QString t = trim(description);
    facts.of(t);
    // The facts can only rule a text out, so the real search still follows them. The repair reads
    // the digit in "S-BEAM (1)" as the letter I.
    if (facts.mayCi(u"SBEAM") && facts.may(u"-") && hasCi(t, u"S-BEAM")) {
        t = replaceAll(t, sBeamOne, QStringLiteral("S-BEAM (I)"));
        facts.of(t);
    }
    // A lower-case l between two sizes is read as a times sign: "4l4" becomes "4X4". After
    // upper-casing it would be an ordinary L and this pattern would no longer find it.
    if (facts.may(u"l")) {
        t = replaceAll(t, lowerL, [](const auto& m) { return cat(m.capturedView(1), u'X', m.capturedView(2)); });
        facts.of(t);
    }
    // Upper-casing a character beyond ASCII can bring in other characters, so the facts are read
    // again from the new text. For pure ASCII the change is predictable, and upperCased adjusts
    // the facts without another pass.
    if (facts.beyondAscii()) {
        t = toUpper(t);
        facts.of(t);
    } else if (facts.lowerAscii()) {
        t = toUpper(t);
        facts.upperCased(t);
    }
    if (facts.may(u"/") && facts.may(u"A") && hasGradeRunIntoFraction(t)) {
        // "A361/4" becomes "A-36 1/4": two digits go to the grade and the rest to the fraction.
        t = replaceAll(t, gradeIntoFraction,
                   [](const auto& m) { return cat(u"A-", m.capturedView(1), u' ', m.capturedView(2)); });
        // The second argument names the characters the replacement puts in. Leaving one out could
        // make a later may() check skip a pattern that applies.
        facts.rebind(t, u"A- ");
    }
    // A B between a digit and an inch mark is read as 8, so 4B" becomes 48". The inch mark may
    // also be the ″ character, hence the test for text beyond ASCII beside the plain quote.
    if (facts.may(u"B") && (facts.may(u"\"") || facts.beyondAscii())
        && hasPair(t, [](QChar c) { return c == u'B'; }, isInchMark)) {
        t = replaceAll(t, bForEight, [](const auto& m) { return cat(m.capturedView(1), u'8', m.capturedView(2)); });
        facts.rebind(t, u"8");
    }
    if (facts.may(u"#")) {
        // Trimmed again because taking out a part number at either end leaves its blank behind:
        // "BEAM W8X10 #A1" would otherwise end in a space.
        t = trim(hasPartNumberMark(t) ? replaceAll(t, partNumber, QString()) : t);
        facts.rebind(t, u"");
    }
    if (facts.may(u".") && facts.digit() && hasBareDecimal(t)) {
        t = withBareDecimalsZeroed(t);
        facts.rebind(t, u"0");
    }
    if (!startsWithCi(t, u"ANGLE") || !hasAngleTwoDigits(t))
        return t;
    // The bare number after ANGLE is taken as a grade: "ANGLE 36 2X2X1/4" becomes "ANGLE A-36
    // 2X2X1/4".
    if (const auto m = angleGrade.match(t); m.hasMatch()) {
        t = cat(u"ANGLE A-", m.capturedView(1), u' ', m.capturedView(2));
        facts.rebind(t, u"A- ");
    }
    return t;
}

namespace {

std::optional<QString> opt(const SteelMatch& m, int n)
{
    return group(m, n);
}

// What `^\.?\d{3}$` matches.
bool isThousandths(const QString& t)
{
    // Both "250" and ".250" qualify. "0.250" does not, since it has five characters and no leading
    // point.
    const qsizetype from = t.startsWith(u'.') ? 1 : 0;
    return t.size() - from == 3 && std::all_of(t.cbegin() + from, t.cend(), IsAsciiDigit{});
}

// What splitRe gives with `[X×]` (`re`): the parts between every X and ×,
// read by plain code for a text that is valid UTF-16.
QStringList splitAtTimes(const QString& s, const SteelRegex& re)
{
    // Text with broken surrogates goes to the pattern version, so the result there stays whatever
    // splitRe gives.
    if (!scan_detail::isValidUtf16(reinterpret_cast<const char16_t*>(s.constData()), s.size()))
        return splitRe(s, re);
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i] == u'X' || s[i] == u'×') {
            parts << s.mid(start, i - start);
            start = i + 1;
        }
    // The tail is added even when empty, so "6X4X" gives three parts with the last one empty, and
    // a text without a separator gives one part.
    parts << s.mid(start);
    return parts;
}

// Form 14: a size such as "B6X4X.2503/16" run together after the grade.
ParsedSteel rectangularRunTogether(const QString& grade, QString s)
{
    CS(leadingCapital, uR"~(^[A-Z])~");
    CS(decimalIntoFraction, uR"~(\.(\d{3})\d+\/\d+)~");
    CS(mSixteenth, uR"~((\d+)M61)~");
    CS(mSlash, uR"~((\d+)M(\d+))~");
    CS(separator, uR"~([X×])~");
    CI(wall, uR"~(\s*WALL)~");

    // Each pattern needs what its check asks for.
    if (!s.isEmpty() && s[0] >= u'A' && s[0] <= u'Z')
        s = replaceFirst(s, leadingCapital, QString());
    // A three-place decimal run into a fraction keeps only the decimal: "0.2503/16" becomes
    // "0.250".
    if (s.contains(u'.') && s.contains(u'/'))
        s = replaceFirst(s, decimalIntoFraction, [](const auto& m) { return cat(u'.', m.capturedView(1)); });
    // Must come before the general M rule. "3M61" becomes "3/16" here, while the rule below would
    // turn it into "3/61"; that rule serves cases such as "1M4", which becomes "1/4".
    if (s.contains(u"M61"))
        s = replaceAll(s, mSixteenth, [](const auto& m) { return cat(m.capturedView(1), u"/16"); });
    if (s.contains(u'M'))
        s = replaceAll(s, mSlash, [](const auto& m) { return cat(m.capturedView(1), u'/', m.capturedView(2)); });
    QStringList parts = splitAtTimes(s, separator);
    // A third part of exactly 12 is read as a wall of 1/2 that lost its slash, so "6X4X12" becomes
    // "6X4X1/2". Left alone, it would pass the test for 10 or more below and be taken as 12 feet.
    if (parts.size() > 2 && trim(parts[2]) == u"12") {
        parts[2] = QStringLiteral("1/2");
        s = parts.join(u'X');
        parts = splitAtTimes(s, separator);
    }
    // Makes the three reads below valid for any input. It also means that a count of 3 later on
    // stands for "no fourth part".
    while (parts.size() < 3)
        parts << QString();
    const QString a = trim(parts[0]);
    const QString b = trim(parts[1]);
    QString c = trim(parts[2]);
    if (c.contains(u"WALL", Qt::CaseInsensitive))
        c = replaceAll(c, wall, QString());
    // This has to precede the feet test: "6X4X250" has its wall turned into 0.250 and then "1/4"
    // here, whereas a plain 250 would be read as a length of 250 feet.
    if (isThousandths(c)) {
        const QString decimal = c.startsWith(u'.') ? u'0' + c : QStringLiteral("0.") + c;
        c = convertDecimalToFraction(num(decimal));
    }
    std::optional<SteelLength> length;
    // Call this only when there are at least four parts, since it indexes the fourth directly. A
    // value below 10, one that is not a whole number or one that does not fit in inches gives no
    // length.
    auto fourthPartLength = [&]() -> std::optional<SteelLength> {
        if (const auto v = parseInt(trim(parts[3])); v && *v >= 10)
            if (const auto inches = feetToInches(QString::number(*v)))
                return integerLength(*inches);
        return std::nullopt;
    };
    // A whole number of 10 or more in third place is not a wall. "6X4X20" gives dims "6 X 4" and
    // length 240. With a fourth part the length comes from there instead, and the third is dropped
    // from the dims either way.
    if (const auto feet = parseInt(c); feet && *feet >= 10) {
        if (parts.size() == 3) {
            if (const auto inches = feetToInches(c))
                length = integerLength(*inches);
        } else {
            length = fourthPartLength();
        }
        c.clear();
    } else if (parts.size() >= 4) {
        length = fourthPartLength();
    }
    ParsedSteel r;
    r.shape = QStringLiteral("HSS REC");
    r.dims = c.isEmpty() ? x2(a, b) : x3(a, b, c);
    r.length = length;
    r.grade = grade;
    return r;
}

// The forms are tried in a fixed order and the first that succeeds returns. When a form matches
// but its feet do not fit, control falls through to the later ones and finally to none, which
// sends the caller on to the cascade. The text must be the cleaned one, and the facts must cover
// its characters, since a missing character would skip a form silently.
std::optional<ParsedSteel> specialForm(const QString& raw, const QString& t, const CharFacts& facts)
{
    using steel_detail::normalizeA500GradeToken;

    CI(hssSquare, uR"~(HSS\s+S(\d+(?:\.\d+)?(?:\/\d+)?)\s*[xX]\s*(\d+(?:\.\d+)?(?:\/\d+)?)\s*[xX]\s*(\d+(?:\.\d+)?(?:\/\d+)?)\s+(\d+)\s*['′]\s*-\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]?\s*(A\d+[A-Z]?)?)~");
    CI(rectLengthFirst, uR"~(RECTANGULAR\s+(?:STRUCTURAL\s+STEEL\s+TUBING\s+)?(A-?\d+(?:-?\d+)?(?:\s*GR\.?\s*[A-Z])?)\s+(\d+)\s+[xX]\s+(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[xX]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[xX]\s*(\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]?\s*WALL)~");
    CI(rectNumeric, uR"~(RECTANGULAR\s+STRUCTURAL\s+STEEL\s+TUBING\s+(A-?\d+(?:-?\d+)?)\s+(\d+(?:\.\d+)?)\)\s+(\d+)\s+[xX]\s+(\d{3})\s+[xX]\s+(\d+))~");
    CI(rectTwoSizes, uR"~(RECTANGULAR\s+(A-?\d+(?:-?\d+)?(?:\s*GR\.?\s*[A-Z])?)\s+(\d+\s+\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s+(\d+\s+\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[xX]\s*(\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[xX]\s*(\d+)\s*['′]\s*(\d+)?)~");
    CI(rectWallRun, uR"~(RECTANGULAR\s+(A-?\d+(?:-?\d+)?(?:\s*GR\.?\s*[A-Z])?)\s+(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[xX]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[xX]\s*(\d{3})WALL)~");
    CI(rectWallFeet, uR"~(RECTANGULAR\s+(A-?\d+(?:-?\d+)?(?:\s*GR\.?\s*[A-Z])?)\s+(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[xX]\s*(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[xX]\s*(\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]?\s*WALL\s*[xX]\s*(\d+)\s*['′])~");
    CI(galvanizedSheet, uR"~((\d+)\s*GA\s+(GALVANIZED)\s+SHEET\s+(\d+(?:\.\d+)?)\s*['′]\s*[X×]\s*(\d+(?:\.\d+)?)\s*['′])~");
    CI(pocketShimDoubleX, uR"~((\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[X×]\s*[X×]\s*(\d+(?:-\d+\/\d+)?)\s*[″"]?\s*.*?POCKET\s+SHIM\s+(AR\d+))~");
    CI(pocketShim, uR"~((\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[X×]\s*(\d+(?:\.\d+)?)\s*[″"]?\s*.*?POCKET\s+SHIM\s+(AR\d+))~");
    CI(springBoardFirst, uR"~(SPRING\s+BOARD\s+SHIMS?\s+(\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[X×]\s*(\d+(?:\.\d+)?)\s*[″"]\s*[X×]\s*(\d+(?:\.\d+)?)\s*[″"]?\s+(AR\d+))~");
    CI(springBoardLast, uR"~((\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[X×]\s*(\d+(?:\.\d+)?)\s*[″"]\s*[X×]\s*(\d+(?:\.\d+)?)\s*[″"]\s+SPRING\s+BOARD\s+SHIM\s+(AR\d+(?:\/AR\d+)?))~");
    CI(pocketShimThree, uR"~((\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]\s*[xX×]\s*(\d+(?:\.\d+)?)\s*[″"]\s*[X×]\s*(\d+(?:\.\d+)?)\s*[″"]?\s+(AR\d+)\s+POCKET\s+SHIM)~");
    CI(wideFlangeWe, uR"~(WIDE\s+FLANGE\s+W[-\s]?BEAM\s+(\d+)\s*['′]\s+(We|W\s*e)\s*[X×]\s*(\d+(?:\.\d+)?)\s*#?)~");
    CI(beamInchLength, uR"~(^BEAM\s+W(\d+)\s*[X×]\s*(\d+(?:\.\d+)?)\s*#?\s*[X×]\s*(\d+)\s*[″"])~");
    CI(rectRunTogether, uR"~(RECTANGULAR\s+(A-?\d+(?:-?\d+)?(?:\s*GR\.?\s*[A-Z])?)\s*([B-Z]?\d+[X×]\d+[X×].*?)(?:\s*WALL|$))~");
    CI(rectThreeDigit, uR"~(RECTANGULAR\s+(A-?\d+(?:-?\d+)?(?:\s*GR\.?\s*[A-Z])?)\s+(\d+(?:\.\d+)?)\s*[X×]\s*(\d{3})\s+(\d+\/\d+|\d+(?:\.\d+)?)\s*[″"]?\s*WALL)~");
    CI(squareNote, uR"~(SQUARE\s+(A-?\d+(?:-\d+)?(?:\s*GR\.?\s*[A-Z])?)\s+(\d+(?:\.\d+)?)\s*[″"]\s*[Xx]\s*(\d+(?:\.\d+)?)\s*[″"]\s*[xX]\s*(\d+\/\d+)\s*[″"]\s*[Xx]\s*(\d+)\s*['′]\s*\([^)]*\))~");
    CI(squareGrade, uR"~(A[-\s]?(\d+)(?:\s*GR\.?\s*([A-Z]))?)~");
    CI(gaugeSheet, uR"~(SHEET\s+(\d+)\s*GA\.?\s+(\d+(?:\.\d+)?)\s*[″"]\s*[Xx]\s*(\d+(?:\.\d+)?)\s*[″"])~");
    CI(flatBarGrade, uR"~(FLAT\s+BAR\s+(A-?\d+(?:-\d+)?(?:\s*GR\s*\d+)?)\s*\.\s*(\d+\/\d+|\d+(?:\s+\d+\/\d+)?)\s+[Xx]\s+(\d+\/\d+|\d+(?:\s+\d+\/\d+)?)\s+[Xx]\s+(\d+(?:\s+\d+\/\d+)?|\d+\/\d+|\d+(?:\.\d+)?)\s*['′])~");
    CS(gradeSeparator, uR"~(A[-\s](\d+))~");

    auto make = [](QString shape, QString dims, std::optional<SteelLength> length,
                   std::optional<QString> grade) {
        ParsedSteel r;
        r.shape = std::move(shape);
        r.dims = std::move(dims);
        r.length = std::move(length);
        r.grade = std::move(grade);
        return r;
    };

    // The whole-line forms need a word that the cleaned (upper-case) text must
    // hold; checking it first skips most patterns for most descriptions. The
    // letters the text holds (`facts`) rule out most words unread.
    const bool rect = facts.may(u"RECTANGUL") && has(t, u"RECTANGULAR");

    // The string given to may lists each letter of the word once, so HS stands for HSS and SHET
    // for SHEET. For example, HSS S4X4X1/4 20'-6" A500 gives dims "4 X 4 X 1/4", length 20 * 12 +
    // 6 = 246.0 and grade "A500".
    if (facts.may(u"HS") && has(t, u"HSS") && hasHssThenS(t))
        if (const auto m = hssSquare.match(t); m.hasMatch())
            return make(QStringLiteral("HSS SQ"), x3(m.capturedView(1), m.capturedView(2), m.capturedView(3)),
                        realLength(num(m.capturedView(4)) * 12 + mixed(m.capturedView(5))), opt(m, 6));
    // Of the rectangular forms, the four below need an inch mark and the
    // numeric one a closing bracket.
    const bool inchMark = facts.may(u"\"") || (facts.beyondAscii() && has(t, u'″'));
    // The length stands before the sizes and has no foot mark. RECTANGULAR A500 GR B 20 X 6" X 4"
    // X 1/4" WALL gives length 240, dims "6 X 4 X 1/4" and grade "A500-B".
    if (rect && inchMark)
        if (const auto m = rectLengthFirst.match(t); m.hasMatch())
            if (const auto inches = feetToInches(m.capturedView(2)))
                return make(QStringLiteral("HSS REC"), x3(m.capturedView(3), m.capturedView(4), m.capturedView(5)), integerLength(*inches),
                            normalizeA500GradeToken(m.captured(1), true));
    if (rect && facts.may(u")"))
        if (const auto m = rectNumeric.match(t); m.hasMatch())
            if (const auto inches = feetToInches(m.capturedView(3)))
                return make(QStringLiteral("HSS REC"), x3(m.capturedView(3), m.capturedView(4), cat(u"0.", m.capturedView(5))),
                            integerLength(*inches),
                            m.captured(1) == u"A5008" ? QStringLiteral("A500-B")
                                                       : normalizeA500GradeToken(m.captured(1), false));
    if (rect && inchMark) {
        if (const auto m = rectTwoSizes.match(t); m.hasMatch()) {
            // Missing inches count as 0, but inches that are written and do not parse leave extra
            // empty, and the form is then passed over rather than given a shortened length. The
            // sign check keeps the precondition of feetToInches.
            const auto extra = group(m, 6) ? parseInt(*group(m, 6)) : std::optional<qint64>(0);
            const auto inches = extra && *extra >= 0 ? feetToInches(m.capturedView(5), *extra) : std::nullopt;
            if (inches)
                return make(QStringLiteral("HSS REC"), x3(m.capturedView(2), m.capturedView(3), m.capturedView(4)), integerLength(*inches),
                            normalizeA500GradeToken(m.captured(1), true));
        }
        // Three digits run into WALL are thousandths, so "188WALL" gives a wall of "0.188". This
        // form carries no length.
        if (const auto m = rectWallRun.match(t); m.hasMatch())
            return make(QStringLiteral("HSS REC"), x3(m.capturedView(2), m.capturedView(3), cat(u"0.", m.capturedView(4))),
                        std::nullopt, normalizeA500GradeToken(m.captured(1), true));
        if (const auto m = rectWallFeet.match(t); m.hasMatch())
            if (const auto inches = feetToInches(m.capturedView(5)))
                return make(QStringLiteral("HSS REC"), x3(m.capturedView(2), m.capturedView(3), m.capturedView(4)), integerLength(*inches),
                            normalizeA500GradeToken(m.captured(1), true));
    }
    // Both sheet sides are in feet: 16 GA GALVANIZED SHEET 4' X 10' gives dims "16GA X 48.0" and
    // length 120.0. The word GALVANIZED itself is returned as the grade.
    if (facts.may(u"GALVNIZED") && has(t, u"GALVANIZED"))
        if (const auto m = galvanizedSheet.match(t); m.hasMatch())
            return make(QStringLiteral("SHEET"), cat(m.capturedView(1), u"GA X ", real(num(m.capturedView(3)) * 12)),
                        realLength(num(m.capturedView(4)) * 12), m.captured(2));
    const bool shim = facts.may(u"SHIM") && has(t, u"SHIM");
    const bool pocket = shim && facts.may(u"POCKET") && has(t, u"POCKET");
    if (pocket && hasPocketShimGrade(t, false)) {
        // With two times signs in a row the second number is the length, not a width. In 1/4" X X
        // 12-1/2" POCKET SHIM AR500 the part before the dash gives 12 and the part after it 0.5,
        // so the length is 12.5 and the dims are just "1/4". The single-X form below has two dims
        // and no length.
        if (const auto m = pocketShimDoubleX.match(t); m.hasMatch()) {
            const QString l = m.captured(2);
            const auto dash = l.indexOf(u'-');
            const double inches = dash < 0 ? num(l) : num(l.left(dash)) + mixed(l.mid(dash + 1));
            return make(QStringLiteral("POCKET SHIM"), m.captured(1), realLength(inches), m.captured(3));
        }
        if (const auto m = pocketShim.match(t); m.hasMatch())
            return make(QStringLiteral("POCKET SHIM"), x2(m.capturedView(1), m.capturedView(2)), std::nullopt, m.captured(3));
    }
    if (shim && facts.may(u"SPRING") && has(t, u"SPRING")) {
        // Both patterns number their groups alike: two dims, the length in inches, then the grade.
        // That lets one return serve both, so a group added to one pattern has to be matched in
        // the other.
        for (const auto* re : {&springBoardFirst, &springBoardLast})
            if (const auto m = re->match(t); m.hasMatch())
                return make(QStringLiteral("SPRING BOARD SHIM"), x2(m.capturedView(1), m.capturedView(2)), realLength(num(m.capturedView(3))),
                            m.captured(4));
    }
    if (pocket && hasPocketShimGrade(t, true))
        if (const auto m = pocketShimThree.match(t); m.hasMatch())
            return make(QStringLiteral("POCKET SHIM"), x2(m.capturedView(1), m.capturedView(2)), realLength(num(m.capturedView(3))),
                        m.captured(4));
    // A "WE" or "W E" before the times sign is read as W6, and the 6 is written into the dims as a
    // constant: WIDE FLANGE W-BEAM 20' WE X 15 gives "6 X 15" and length 240.
    if (facts.may(u"WIDE") && has(t, u"WIDE") && hasWeThenTimes(t))
        if (const auto m = wideFlangeWe.match(t); m.hasMatch())
            if (const auto inches = feetToInches(m.capturedView(1)))
                return make(QStringLiteral("WIDE FLANGE W-BEAM"), cat(u"6 X ", m.capturedView(3)), integerLength(*inches),
                            std::nullopt);
    // The plain prefix test mirrors the pattern's ^BEAM, so a line with BEAM further along does
    // not reach this form.
    if (t.startsWith(u"BEAM") && std::any_of(t.cbegin(), t.cend(), isInchMark))
        if (const auto m = beamInchLength.match(t); m.hasMatch())
            if (const auto inches = feetToInches(m.capturedView(3)))
                return make(QStringLiteral("WIDE FLANGE W-BEAM"), x2(m.capturedView(1), m.capturedView(2)), integerLength(*inches),
                            std::nullopt);
    if (rect) {
        // This pattern asks for little more than two numbers, each followed by a times sign, and
        // lets anything come after them. It therefore comes after the stricter rectangular forms,
        // and once it matches, its result is returned without a further check.
        if (const auto m = rectRunTogether.match(t); m.hasMatch())
            return rectangularRunTogether(normalizeA500GradeToken(m.captured(1), true), m.captured(2));
        if (const auto m = rectThreeDigit.match(t); m.hasMatch())
            return make(QStringLiteral("HSS REC"), x2(m.capturedView(2), m.capturedView(4)), std::nullopt,
                        normalizeA500GradeToken(m.captured(1), true));
    }
    if (facts.may(u"SQUARE") && has(t, u"SQUARE"))
        if (const auto m = squareNote.match(t); m.hasMatch()) {
            QString wall = m.captured(4);
            // A wall fraction that is no standard tube wall is looked up through the weight figure
            // in the raw description. If the weight is missing or no wall fits it, the fraction
            // stays as written.
            if (isInvalidFraction(wall))
                if (const auto weight = extractWeightPerFoot(raw))
                    if (const auto corrected = correctWallThicknessFromWeight(m.captured(2), m.captured(3), *weight))
                        wall = *corrected;
            if (const auto inches = feetToInches(m.capturedView(5))) {
                // The grade letter is kept as written here, so "A500 GR A" becomes "A500-A"; the
                // rectangular forms that pass true to normalizeA500GradeToken would give "A500-B".
                const QString grade = replaceAll(m.captured(1), squareGrade, [](const auto& g) {
                    return group(g, 2) ? cat(u'A', g.capturedView(1), u'-', g.capturedView(2)) : cat(u'A', g.capturedView(1));
                });
                return make(QStringLiteral("HSS SQ"), x3(m.capturedView(2), m.capturedView(3), wall), integerLength(*inches), grade);
            }
        }
    if (facts.may(u"SHET") && facts.mayCi(u"GA") && has(t, u"SHEET") && hasCi(t, u"GA"))
        if (const auto m = gaugeSheet.match(t); m.hasMatch()) {
            // A gauge that is unknown, or too large to parse, keeps its number followed by " GA"
            // as the first dim. The sides carry inch marks, so the length is not multiplied by 12
            // as it is for the galvanized sheet.
            const auto gauge = parseInt(m.captured(1));
            const auto thickness = gauge ? gaugeThickness(*gauge) : std::nullopt;
            const QString first = thickness ? *thickness : cat(m.capturedView(1), u" GA");
            return make(QStringLiteral("SHEET"), x2(first, m.capturedView(2)), realLength(num(m.capturedView(3))), std::nullopt);
        }
    // A point separates the grade from the sizes: FLAT BAR A-36.1/4 X 2 X 20' gives dims "1/4 X
    // 2", length 240.0 and grade "A36". The feet go through mixed because the pattern also allows
    // a fraction there.
    if (facts.may(u"FLATBR") && hasFlatBarThenA(t))
        if (const auto m = flatBarGrade.match(t); m.hasMatch())
            return make(QStringLiteral("FLAT BAR"), x2(m.capturedView(2), m.capturedView(3)), realLength(mixed(m.capturedView(4)) * 12),
                        replaceAll(m.captured(1), gradeSeparator,
                                   [](const auto& g) { return cat(u'A', g.capturedView(1)); }));
    return std::nullopt;
}

} // namespace

QString steel_detail::normalizeA500GradeToken(const QString& grade, bool gradeAIsB)
{
    CI(token, uR"~(A[-\s]?(\d+)(?:\s*GR\.?\s*([A-Z]))?)~");
    // Each grade token in the text is rewritten and everything around it is kept. The number is
    // not limited to 500, so "A-36" becomes "A36".
    return replaceAll(grade, token, [gradeAIsB](const SteelMatch& m) {
        const auto letter = group(m, 2);
        // Without a GR letter only the dash or blank after the A is dropped: "A-500" becomes
        // "A500". With a letter, "A500 GR A" becomes "A500-B" when gradeAIsB is set and "A500-A"
        // when it is not.
        if (!letter)
            return cat(u'A', m.capturedView(1));
        const QString written = (gradeAIsB && equalsCi(*letter, u"A")) ? QStringLiteral("B")
                                                                                                : *letter;
        return cat(u'A', m.capturedView(1), u'-', written);
    });
}

ParsedSteel parseSteel(const QString& description)
{
    CharFacts facts;
    QString cleaned = steel_detail::cleanUpDescription(description, facts);
    // A static or borrowed text is copied anyway by the first pattern run on
    // it (QString::utf16 ends it by U+0000); copied now, its character facts
    // hold for the whole parse.
    if (!cleaned.data_ptr().isMutable()) {
        cleaned = QString(cleaned.constData(), cleaned.size());
        // The copy holds the same characters, so the facts are tied to the new text with nothing
        // added to them.
        facts.rebind(cleaned, u"");
    }
    // The raw description goes along because the square form reads its weight figure from it. This
    // call has to come before the cleaned text is moved into the cascade below.
    if (auto special = specialForm(description, cleaned, facts))
        return std::move(*special);
    // Moved on with its facts: the cascade's working text is then held only
    // there and its pieces are taken out in place.
    return steel_detail::parseSteelContinued(description, std::move(cleaned), &facts);
}

} // namespace ferrolyn
