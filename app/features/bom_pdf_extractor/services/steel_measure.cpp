// Number helpers, tables, shared patterns and result corrections of the
// steel description parser.

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/steel_regex.h"

#include "core/utils/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ferrolyn {

using namespace steel;

namespace {

// The thickness is kept as text, so gaugeThickness hands back the digits as written: 16 gives
// "0.060" with its last zero, which a number would lose.
struct GaugeRow {
    int gauge;
    const char* thickness;
};
// Only the listed gauges convert. For one between them, such as 9 or 13, gaugeThickness returns
// nothing and convertGauge leaves its text unchanged.
constexpr std::array<GaugeRow, 12> kGauges{{{7, "0.188"}, {8, "0.164"}, {10, "0.135"}, {11, "0.120"},
                                           {12, "0.105"}, {14, "0.075"}, {16, "0.060"}, {18, "0.048"},
                                           {20, "0.036"}, {22, "0.030"}, {24, "0.024"}, {26, "0.018"}}};

struct DecimalFraction {
    double decimal;
    const char* fraction;
};
// Neighbouring rows are at least 1/32 (0.03125) apart, far more than the 0.001 tolerance of
// convertDecimalToFraction, so at most one row can match a value and their order does not matter.
// Rows added closer than 0.002 would end that.
constexpr std::array<DecimalFraction, 16> kDecimalFractions{{
    {0.0625, "1/16"}, {0.09375, "3/32"}, {0.125, "1/8"}, {0.1875, "3/16"}, {0.25, "1/4"}, {0.3125, "5/16"},
    {0.375, "3/8"}, {0.4375, "7/16"}, {0.5, "1/2"}, {0.5625, "9/16"}, {0.625, "5/8"}, {0.6875, "11/16"},
    {0.75, "3/4"}, {0.8125, "13/16"}, {0.875, "7/8"}, {0.9375, "15/16"},
}};

// Compared as text, not by value: "1/4" is on the list, while the equal "2/8" is not.
constexpr std::array<const char*, 7> kStandardWalls{"3/16", "1/4", "5/16", "3/8", "1/2", "5/8", "3/4"};

// Whole inches: 720 is 60 feet and 7200 is 600 feet. They must stay sorted, because
// correctStandardLengthInPlace takes the first and last entries as the bounds of its range check.
constexpr std::array<int, 12> kStandardLengths{720, 1152, 1296, 1440, 1728, 2160, 2880, 3024, 3456, 4320, 5760, 7200};
static_assert(std::is_sorted(kStandardLengths.begin(), kStandardLengths.end()));

struct WallWeight {
    const char* wall;
    double weight;
};
struct WallRow {
    const char* size;
    std::array<WallWeight, 6> walls;
    // How many entries of `walls` are real; the rest is padding with an empty wall and weight 0.
    // The search must stop here: for 8x8 and a weight of 0.05, the padding would be nearest and an
    // empty wall would be returned.
    int count;
};
const std::array<WallRow, 3> kWallWeights{{
    {"6x6", {{{"3/16", 0.27}, {"1/4", 0.35}, {"5/16", 0.43}, {"3/8", 0.38}, {"1/2", 0.58}, {"5/8", 0.71}}}, 6},
    {"8x8", {{{"3/16", 0.36}, {"1/4", 0.47}, {"5/16", 0.58}, {"3/8", 0.68}, {"1/2", 0.89}, {"", 0}}}, 5},
    {"4x4", {{{"3/16", 0.2}, {"1/4", 0.26}, {"5/16", 0.32}, {"3/8", 0.37}, {"1/2", 0.47}, {"", 0}}}, 5},
}};

// The denominators for which mixedFractionValue may read a run of digits as a whole number and a
// fraction. With others, such as 3 or 32, the fraction is simply divided.
bool allowedDenominator(double d)
{
    return d == 2 || d == 4 || d == 8 || d == 16;
}

// IEEE division spelled out so that a zero denominator is not a sanitizer finding.
double divide(double n, double d)
{
    if (d != 0)
        return n / d;
    // Gives what IEEE division would: 0/0 is NaN and 5/0 is infinity. A fraction read from text
    // can therefore yield a value that is not finite, and callers of parseMixedFraction must
    // expect one.
    if (n == 0 || std::isnan(n))
        return std::numeric_limits<double>::quiet_NaN();
    return (std::signbit(n) != std::signbit(d)) ? -std::numeric_limits<double>::infinity()
                                                 : std::numeric_limits<double>::infinity();
}

} // namespace

QString steel_detail::real(double v)
{
    return realText(v);
}

std::optional<QString> gaugeThickness(qint64 gauge)
{
    for (const auto& row : kGauges)
        if (row.gauge == gauge)
            return QString::fromLatin1(row.thickness);
    return std::nullopt;
}

namespace {

// A hand reading of the three forms of parseMixedFraction; each is exactly
// the anchored pattern named beside it.
struct Cursor {
    // A view only: the text it was made from must outlive the cursor. A reading that fails halfway
    // leaves `i` where it stopped, so a new form starts with a new cursor unless it means to go on
    // from the same place.
    QStringView t;
    qsizetype i = 0;
    bool end() const { return i >= t.size(); }
    QStringView digits()
    {
        // With no digit at the cursor, the result is empty and the cursor stays put; callers test
        // for empty to see that the form does not fit.
        const qsizetype b = i;
        while (!end() && isAsciiDigit(t[i]))
            ++i;
        return t.mid(b, i - b);
    }
    // \d+(?:\.\d+)?
    QStringView number()
    {
        const qsizetype b = i;
        if (digits().isEmpty())
            return {};
        // The dot is taken only when a digit follows. In "12.5" the whole text is read, but in
        // "12." the reading ends at "12" and the dot is left for the caller to accept or refuse.
        if (!end() && t[i] == u'.' && i + 1 < t.size() && isAsciiDigit(t[i + 1])) {
            ++i;
            digits();
        }
        return t.mid(b, i - b);
    }
    bool take(QChar c)
    {
        // A refusal does not move the cursor, so calls can be chained with || to try one character
        // after another at the same place.
        if (end() || t[i] != c)
            return false;
        ++i;
        return true;
    }
};

double digitsOf(QStringView v)
{
    return parseDouble(v).value_or(0);
}

} // namespace

std::optional<double> parseMixedFraction(const std::optional<QString>& input)
{
    if (!input)
        return std::nullopt;
    return mixedFractionValue(*input);
}

// Tries a whole number with a fraction ("1 1/2" or "1-1/2", both 1.5), then a lone fraction, and
// leaves other texts to parseDouble. Blanks at the ends are trimmed first.
std::optional<double> mixedFractionValue(QStringView input)
{
    if (input.isEmpty())
        return std::nullopt;
    const QStringView text = trimView(input);
    // ^(\d+(?:\.\d+)?)\s+(\d+)\/(\d+)$ and ^(\d+(?:\.\d+)?)-(\d+)\/(\d+)$
    {
        Cursor c{text};
        const QStringView whole = c.number();
        if (!whole.isEmpty() && !c.end()) {
            bool separated = false;
            // The separator is either one dash or a run of blanks, not a mix: "1 - 1/2" stops at
            // the dash after the blank, finds no digits there and drops out of this form.
            if (c.take(u'-')) {
                separated = true;
            } else {
                while (!c.end() && isPatternSpace(c.t[c.i])) {
                    ++c.i;
                    separated = true;
                }
            }
            if (separated) {
                const QStringView n = c.digits();
                if (!n.isEmpty() && c.take(u'/')) {
                    const QStringView d = c.digits();
                    if (!d.isEmpty() && c.end())
                        return digitsOf(whole) + divide(digitsOf(n), digitsOf(d));
                }
            }
        }
    }
    // ^(\d+)\/(\d+)$
    Cursor c{text};
    const QStringView nView = c.digits();
    const bool slash = !nView.isEmpty() && c.take(u'/');
    const QStringView dView = slash ? c.digits() : QStringView();
    // Not a complete fraction, so the whole trimmed text is tried as a plain number; this is how
    // "0.25" gets its value.
    if (!slash || dView.isEmpty() || !c.end())
        return parseDouble(text);
    const QStringView nText = nView;
    const double n = digitsOf(nView);
    const double d = digitsOf(dView);
    if (nText.startsWith(u'0') && nText.size() > 1 && allowedDenominator(d)) {
        if (const auto cut = parseInt(nText.mid(1)); cut && *cut > 0 && double(*cut) < d)
            return double(*cut) / d;
    }
    // An improper fraction may be a mixed number whose separator was lost: "35/8" is read as 3 and
    // 5/8, which is 3.625, not 4.375. convertUnicodeFractions produces such texts, as it puts no
    // blank between the whole number and the fraction.
    if (n >= d && allowedDenominator(d) && nText.size() > 1) {
        // The longest whole part is tried first, so "115/16" becomes 11 and 5/16 (11.3125) before
        // 1 and 15/16 is considered. The whole part may not exceed 11, and the remainder must be a
        // proper fraction above zero: "20/4" has no such cut and is divided to 5.
        for (qsizetype cut = nText.size() - 1; cut >= 1; --cut) {
            const auto w = parseInt(nText.left(cut));
            const auto r = parseInt(nText.mid(cut));
            if (w && r && *w <= 11 && *r > 0 && double(*r) < d)
                return double(*w) + double(*r) / d;
        }
    }
    return divide(n, d);
}

namespace {

// The length forms read from a token with no blanks, in upper case.
std::optional<SteelLengthNumber> inchesOfCleanToken(QStringView t)
{
    // The forms below are tried in order and the first that fits wins; the result is in inches.
    // The special dash forms must stay ahead of the general feet-inches form, which would also
    // accept some of their texts.
    const QStringView upper = t;
    // Every form is an anchored pattern, read here by hand (each is named
    // beside its reading); `restIs` ends a reading at `c` with one of the
    // given texts or, with `orNone`, nothing.
    auto restIs = [&t](const Cursor& c, std::initializer_list<QStringView> ends, bool orNone) {
        // The whole rest is compared, not just its start, which is what anchors a form at its end:
        // after "20FT6" has been read up to the 20, the rest "FT6" does not equal "FT".
        const QStringView rest = t.mid(c.i);
        if (rest.isEmpty())
            return orNone;
        return std::any_of(ends.begin(), ends.end(), [&rest](QStringView e) { return rest == e; });
    };
    auto skipBlanks = [](Cursor& c) {
        while (!c.end() && isPatternSpace(c.t[c.i]))
            ++c.i;
    };
    const std::initializer_list<QStringView> inchMarks{u"″", u"\""};
    const std::initializer_list<QStringView> inchEnds{u"IN", u"INCH", u"″", u"\""};

    // Each form needs a character the token may lack; those are checked
    // first, all in one pass.
    bool dashed = false;
    bool feet = false;
    bool letterL = false;
    for (const QChar ch : upper) {
        const char16_t c = ch.unicode();
        dashed = dashed || c == u'-';
        feet = feet || c == u'F' || c == u'\'' || c == u'′';
        letterL = letterL || c == u'L';
    }
    if (dashed) {
        // ^(\d{3})-0[″"]?$
        {
            Cursor c{t};
            const QStringView d = c.digits();
            // Only the first two of the three digits count as feet: "200-0" is 20 * 12 = 240
            // inches. Reached later, the general dash form would make it 200 * 12 = 2400.
            if (d.size() == 3 && c.take(u'-') && c.take(u'0') && restIs(c, inchMarks, true))
                return SteelLengthNumber::integer(*parseInt(d.left(2)) * 12);
        }
        // ^(\d{2,3})\s*-\s*[IX]\s*0[″"]?$
        {
            Cursor c{t};
            const QStringView d = c.digits();
            // Here the digits are kept whole: "20-I0" and "20-X0" both give 240 inches, and
            // "100-X0" gives 1200.
            if (d.size() >= 2 && d.size() <= 3) {
                skipBlanks(c);
                if (c.take(u'-')) {
                    skipBlanks(c);
                    if (c.take(u'I') || c.take(u'X')) {
                        skipBlanks(c);
                        if (c.take(u'0') && restIs(c, inchMarks, true))
                            return SteelLengthNumber::integer(*parseInt(d) * 12);
                    }
                }
            }
        }
    }
    if (feet) {
        // ^(\d+(?:\.\d+)?)(?:FT\.?|FEET)$
        Cursor c{t};
        const QStringView number = c.number();
        if (!number.isEmpty() && restIs(c, {u"FT", u"FT.", u"FEET"}, false))
            return SteelLengthNumber::real(digitsOf(number) * 12);
        // ^(\d+(?:\.\d+)?)['′]$
        if (!number.isEmpty() && restIs(c, {u"'", u"′"}, false))
            return SteelLengthNumber::real(digitsOf(number) * 12);
        // ^(\d+(?:\.\d+)?)(?:FT\.?|FEET|['′])-?(\d+(?:\.\d+)?)(?:IN|INCH|[″"])?$
        // (the dash form first; a dot after FT is always taken, as neither a
        // dash nor a digit could follow without it).
        if (!number.isEmpty()) {
            // The checks above took a copy of nothing and moved nothing, so the cursor still
            // stands just after the feet and the same reading can go on into the inches.
            const QStringView rest = t.mid(c.i);
            if (rest.startsWith(u"FEET"))
                c.i += 4;
            else if (rest.startsWith(u"FT"))
                c.i += rest.startsWith(u"FT.") ? 3 : 2;
            else if (rest.startsWith(u'\'') || rest.startsWith(u'′'))
                c.i += 1;
            else
                c.i = -1;
            // A negative index marks that no foot mark followed the number; it must not be used as
            // a position, so the inches are read only past this check.
            if (c.i >= 0) {
                // The dash may be absent, so the result is not tested: "20FT6IN" and "20'-6\""
                // both give 20 * 12 + 6 = 246.
                c.take(u'-');
                const QStringView inches = c.number();
                if (!inches.isEmpty() && restIs(c, inchEnds, true))
                    return SteelLengthNumber::real(digitsOf(number) * 12 + digitsOf(inches));
            }
        }
    }
    // ^(\d+(?:\.\d+)?)(?:IN|INCH|[″"])$
    {
        Cursor c{t};
        const QStringView number = c.number();
        // A unit is required here. A bare "240" passes none of the forms and ends as no value, so
        // the caller can tell it from a length.
        if (!number.isEmpty() && restIs(c, inchEnds, false))
            return SteelLengthNumber::real(digitsOf(number));
    }
    // ^(\d+)-(\d+(?:\.\d+)?)[″"]$ and ^(\d+)-(\d+(?:\.\d+)?)$
    if (dashed) {
        Cursor c{t};
        const QStringView feetDigits = c.digits();
        if (!feetDigits.isEmpty() && c.take(u'-')) {
            const QStringView inches = c.number();
            // The general feet-inches form, with or without an inch mark: "20-6" is 246. A
            // fraction such as "1-1/2" is refused, since "/2" is left over.
            if (!inches.isEmpty() && restIs(c, inchMarks, true))
                return SteelLengthNumber::real(digitsOf(feetDigits) * 12 + digitsOf(inches));
        }
    }
    // ^(\d+(?:\.\d+)?)LONG$
    if (letterL && upper.contains(u"LONG")) {
        Cursor c{t};
        const QStringView number = c.number();
        // The number before LONG is taken as feet: "20LONG" gives 240.
        if (!number.isEmpty() && restIs(c, {u"LONG"}, false))
            return SteelLengthNumber::real(digitsOf(number) * 12);
    }
    return std::nullopt;
}

} // namespace

std::optional<SteelLengthNumber> convertToInches(const std::optional<QString>& input)
{
    if (!input || input->isEmpty())
        return std::nullopt;
    // Blanks go first because the forms expect one unbroken upper-case token: "20 ft 6 in" becomes
    // "20FT6IN" and gives 246.
    return inchesOfCleanToken(toUpper(removeBlanks(*input)));
}

std::optional<SteelLengthNumber> tokenToInches(QStringView token)
{
    if (token.isEmpty())
        return std::nullopt;
    // Printable ASCII with no lower-case letter has no blank to remove and
    // nothing to upper-case: it is read as it is, with no copy.
    const bool clean = std::all_of(token.cbegin(), token.cend(), [](QChar ch) {
        const char16_t c = ch.unicode();
        // A double prime or another character outside ASCII fails this test and takes the copying
        // path below; the plain ASCII quote passes.
        return c > 0x20 && c < 0x7F && !(c >= u'a' && c <= u'z');
    });
    if (clean)
        return inchesOfCleanToken(token);
    const QString upper = toUpper(removeBlanks(token.toString()));
    return upper.isEmpty() ? std::nullopt : inchesOfCleanToken(upper);
}

QString convertGauge(const QString& text)
{
    static const SteelRegex ga = ciFast(uR"(\s*GA\.?)");
    // The pattern only strips the mark and does not demand it: "12 GA" and a bare "12" both become
    // "0.105". Callers must know that the text is a gauge. If no whole number remains or the gauge
    // is not listed, the text comes back as it was.
    if (const auto n = parseInt(replaceAll(text, ga, QString())))
        if (const auto t = gaugeThickness(*n))
            return *t;
    return text;
}

QString convertUnicodeFractions(const QString& text)
{
    static const std::array<std::pair<char16_t, const char*>, 7> table{
        {{u'½', "1/2"}, {u'¼', "1/4"}, {u'¾', "3/4"}, {u'⅛', "1/8"}, {u'⅜', "3/8"}, {u'⅝', "5/8"}, {u'⅞', "7/8"}}};
    // All seven characters lie above U+00BC: most texts need no replacing.
    const bool any = std::any_of(text.cbegin(), text.cend(), [](QChar ch) {
        return ch.unicode() >= u'¼' && std::any_of(table.begin(), table.end(), [ch](const auto& e) { return e.first == ch; });
    });
    if (!any)
        return text;
    QString out = text;
    for (const auto& [c, f] : table)
        out.replace(QChar(c), QLatin1String(f));
    return out;
}

QString convertDecimalToFraction(double value)
{
    // The tolerance lets rounded decimals find their fraction: 0.188 is 0.0005 from 0.1875 and
    // gives "3/16". The table holds only values below one, so 1.25 comes back as number text.
    for (const auto& row : kDecimalFractions)
        if (std::fabs(row.decimal - value) < 0.001)
            return QString::fromLatin1(row.fraction);
    return realText(value);
}

bool isInvalidFraction(const QString& text)
{
    static const SteelRegex plain = csFast(uR"(^(\d+)\/(\d+)$)");
    // A text that is not a bare fraction, such as "0.25" or "1 1/2", is not judged and counts as
    // not invalid.
    if (!plain.match(text).hasMatch())
        return false;
    for (const char* wall : kStandardWalls)
        if (text == QLatin1String(wall))
            return false;
    // Invalid means absent from the wall list, not malformed: "7/16" ends here as well.
    return true;
}

namespace {

// The four shared patterns, as written.
constexpr const char16_t* kDimsPattern =
    uR"((\d+\s*GA\.?|[½¼¾⅛⅜⅝⅞]|\d+-?\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?(?:\s+\d+\/\d+)?(?:\s*(?:IN|INCH|FT|FEET))?)[″"#'′]?(?:\s+(\d+\s*GA\.?|\d+-?\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?(?:\s+\d+\/\d+)?(?:\s*(?:IN|INCH|FT|FEET))?)[″"#'′]?)*(?:\s*[Xx]\s*(\d+\s*GA\.?|\d+-?\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?(?:\s+\d+\/\d+)?(?:\s*(?:IN|INCH|FT|FEET))?)[″"#'′]?)*)";
// In the dash form without an inch mark, a blank or the end must follow. That keeps the "1-1" of
// "1-1/2" from being read as 1 foot 1 inch.
constexpr const char16_t* kLengthPattern =
    uR"((\d+(?:\.\d+)?\s*(?:FT|FT\.|FEET)(?:\s*-?\s*\d+(?:\.\d+)?\s*(?:IN|INCH|"|″)?)?|\d+(?:\.\d+)?\s*['′](?:\s*-?\s*\d+(?:\.\d+)?\s*(?:IN|INCH|"|″)?)?|\d+\s*-\s*\d+(?:\.\d+)?\s*["|″]|\d+\s*-\s*\d+(?:\.\d+)?(?=\s|$)|\d+(?:\.\d+)?\s+LONG|\d{2,3}\s*-\s*[IX]\s*0[″"]?))";
// The first alternative that fits wins, so aluminum with an alloy number stands before the bare
// word; the other way round, "ALUMINUM 6061-T6" would match only as "ALUMINUM".
constexpr const char16_t* kGradePattern =
    uR"((STAINLESS\s+STEEL|ALUMINUM\s+\d{4}(?:-[A-Z0-9]+)?|\bALUMINUM\b|S\/S\d{3}|SS\d{3}|T-?(?:304|316|410|430)L?(?=\s|$)|(?:304|316|410|430)L?(?=\s|$)|\bA500[BC8]\b|A\d{3,4}-GR\.(?:[A-Z]+|\d+)(?:-\d+)?|A[-\s]?\d{2,4}(?:-[A-Z0-9]+(?:\/[A-Z0-9]+)*)?(?:\/A-?\d{2,4}(?:-[A-Z0-9]+)?)*(?:[-\s,]*GR[-.\s,]*[A-Z0-9]+(?=[\s,]|$))?|\bAR\d+\b|\b(?:1045|4140|8620)\b|\b\d{4}-[A-Z]\d+\b|\bMANGANESE\b|\bSEAMLESS\b))";
// The bill-of-materials parser's grade pattern: the A of a gauge ("12 GA 48")
// starts no ASTM grade.
constexpr const char16_t* kGaugeAwareGradePattern =
    uR"((STAINLESS\s+STEEL|ALUMINUM\s+\d{4}(?:-[A-Z0-9]+)?|\bALUMINUM\b|S\/S\d{3}|SS\d{3}|T-?(?:304|316|410|430)L?(?=\s|$)|(?:304|316|410|430)L?(?=\s|$)|\bA500[BC8]\b|A\d{3,4}-GR\.(?:[A-Z]+|\d+)(?:-\d+)?|(?<!G)A[-\s]?\d{2,4}(?:-[A-Z0-9]+(?:\/[A-Z0-9]+)*)?(?:\/A-?\d{2,4}(?:-[A-Z0-9]+)?)*(?:[-\s,]*GR[-.\s,]*[A-Z0-9]+(?=[\s,]|$))?|\bAR\d+\b|\b(?:1045|4140|8620)\b|\b\d{4}-[A-Z]\d+\b|\bMANGANESE\b|\bSEAMLESS\b))";
// Longer names stand before those they begin with: were FLAT ahead of FLAT BAR, "FLAT BAR" would
// match as FLAT, since a blank may follow. The closing lookahead accepts a digit, so the W of
// "W12" is a shape while the W of "WELDED" is not.
constexpr const char16_t* kShapePattern =
    uR"(\b(EXPANDED\s*METAL\s*WALKWAY|EXPANDED\s*METAL|DOM\s*WELDED\s*TUBING|MECH\s*TUBING|HSS\s*REC|RECTANGULAR|HSS|SQ\s*TUBING|SQ\s*TUBE|SQ\.|SQUARE\s*TUBE|SQUARE\s*BAR|ROUND\s*BAR|SHEETING|SHEET|TS|2L|WT|ST|MT|MC|ANGLE|FLAT\s*BAR|FLAT|HP|W|S|M|L|BEAM|CHANNEL|PLATE|PL|CP|PIPE|SLEEVE|TUBE|TUBING|BAR|SQUARE)(?=\s|\d|,|$))";

} // namespace

// The pattern is built on the first call and kept for the life of the program, so the reference
// stays valid; C++ makes that first initialisation safe across threads. The accessors below work
// the same way.
const QRegularExpression& dimsRe()
{
    static const QRegularExpression re = csRe(kDimsPattern);
    return re;
}

// Case-sensitive, unlike the length, grade and shape patterns: both cases of X are spelled out,
// but GA, IN and FT are upper case only. In "12 ga" just the number would be matched, so text
// should be upper-cased beforehand.
const steel::SteelRegex& steel_detail::dimsPattern()
{
    static const steel::SteelRegex re(kDimsPattern, steel::Case::Sensitive);
    return re;
}

const QRegularExpression& lengthRe()
{
    static const QRegularExpression re = ciRe(kLengthPattern);
    return re;
}

const steel::SteelRegex& steel_detail::lengthPattern()
{
    static const steel::SteelRegex re(kLengthPattern, steel::Case::Insensitive);
    return re;
}

const QRegularExpression& gradeRe()
{
    static const QRegularExpression re = ciRe(kGradePattern);
    return re;
}

// Not the same pattern as gradeRe: on "12 GA 48", gradeRe can find "A 48", while this one refuses
// an A that follows a G. The two must not be swapped.
const steel::SteelRegex& steel_detail::gradePattern()
{
    static const steel::SteelRegex re(kGaugeAwareGradePattern, steel::Case::Insensitive);
    return re;
}

const QRegularExpression& shapeRe()
{
    static const QRegularExpression re = ciRe(kShapePattern);
    return re;
}

const steel::SteelRegex& steel_detail::shapePattern()
{
    static const steel::SteelRegex re(kShapePattern, steel::Case::Insensitive);
    return re;
}

// Finds a shape letter joined to its size and captures them apart: "W12" gives W in group 1 and 12
// in group 2.
const steel::SteelRegex& steel_detail::letterShapePattern()
{
    static const steel::SteelRegex re(uR"~(\b(HP|W|S|M|L)(\d+))~", steel::Case::Insensitive);
    return re;
}

// --- Result corrections ----------------------------------------------------

void steel_detail::cleanUpResultInPlace(ParsedSteel& result)
{
    // The sizes first: most texts are neither.
    auto notFound = [](const QString& t) { return t.size() == 9 && t == u"Not found"; };
    // Only the exact text "0" counts as no dimensions; "0.5" stays.
    if (result.dims && ((result.dims->size() == 1 && *result.dims == u"0") || notFound(*result.dims)))
        result.dims.reset();
    if (result.shape && notFound(*result.shape))
        result.shape.reset();
    if (result.grade && notFound(*result.grade))
        result.grade.reset();
}

void steel_detail::correctStandardLengthInPlace(ParsedSteel& result)
{
    // A length held as text, or none at all, is left alone.
    if (!result.length || !result.length->isNumber())
        return;
    const double value = result.length->number().value;
    const double truncated = std::trunc(value);
    // Written as a negated range so that NaN, which fails both comparisons, also leaves here.
    if (!(truncated >= kStandardLengths.front() && truncated <= kStandardLengths.back()))
        return;
    for (int standard : kStandardLengths)
        if (truncated == standard) {
            // The match is on the whole inches, but the full value is divided: 720 becomes 60 and
            // 720.6 becomes 60.05. Results stay below the smallest listed length, so a second run
            // changes nothing.
            result.length = SteelLength(SteelLengthNumber::real(value / 12));
            return;
        }
}

ParsedSteel cleanupResult(ParsedSteel result)
{
    steel_detail::cleanUpResultInPlace(result);
    return result;
}

ParsedSteel applyStandardLengthCorrection(ParsedSteel result)
{
    steel_detail::correctStandardLengthInPlace(result);
    return result;
}

// Reads a weight below one, written in brackets with a leading dot: "(X .35)" and "(.35)" both
// capture "35" and give 0.35. The first pattern needs an X or a blank before the dot, so the
// second covers a bracket holding the number alone.
std::optional<double> extractWeightPerFoot(const QString& description)
{
    static const SteelRegex inBracket = ciFast(uR"(\([^)]*?[Xx\s]\s*\.(\d+(?:\.\d+)?)\s*[^)]*?\))");
    static const SteelRegex alone = ciFast(uR"(\(\s*\.(\d+(?:\.\d+)?)\s*\))");
    auto m = inBracket.match(description);
    if (!m.hasMatch())
        m = alone.match(description);
    if (!m.hasMatch())
        return std::nullopt;
    // "(X .35.5)" gives "0.35.5", which is not a number: no weight.
    return parseDouble(QStringLiteral("0.") + m.captured(1));
}

// Picks the listed wall whose weight is nearest: 8x8 with 0.5 is 0.03 from 0.47 and gives "1/4".
// The size must match a table key as text, so "8.0" by "8" finds no row.
std::optional<QString> correctWallThicknessFromWeight(const QString& width, const QString& height, double weight)
{
    if (std::isnan(weight))
        return std::nullopt;
    const QString size = width + u'x' + height;
    for (const auto& row : kWallWeights) {
        if (size != QLatin1String(row.size))
            continue;
        int best = -1;
        double bestDistance = 0;
        for (int i = 0; i < row.count; ++i) {
            const double distance = std::fabs(row.walls[i].weight - weight);
            // Strictly nearer, so at equal distance the earlier entry is kept.
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        // A nearest entry can still be far off: 8x8 with 1.2 is 0.31 from its closest weight,
        // 0.89, and gives no wall rather than a poor guess.
        if (best >= 0 && bestDistance <= 0.1)
            return QString::fromLatin1(row.walls[best].wall);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ferrolyn
