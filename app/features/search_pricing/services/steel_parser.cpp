/*
 * Reads steel text in two stages. parseSteel searches the whole upper-cased text once for each of
 * shape, grade, length and dimensions, so their order in the text doesn't matter and a field that
 * isn't found stays empty. Dimensions remain text at that point; parseDimensionsToNumbers later
 * splits them and sends each part through fractionToDecimal. The patterns and tables are constant,
 * so calls share no changing state.
 */
#include "features/search_pricing/services/steel_parser.h"

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/steel_regex.h"

#include <array>
#include <cmath>

namespace ferrolyn::price_search {

using namespace steel;

namespace {

// Maps a whole matched shape word to its common name. Words must be upper case with single blanks,
// as parseSteel compares them with text in that form.
struct Synonym {
    const char16_t* word;
    const char16_t* shape;
};
constexpr std::array<Synonym, 12> kSynonyms{{
    {u"BEAM", u"W"}, {u"S", u"W"}, {u"RECTANGULAR", u"HSS REC"}, {u"SQ TUBE", u"HSS SQ"},
    {u"SQ TUBING", u"HSS SQ"}, {u"SQ.", u"HSS SQ"}, {u"SQUARE TUBE", u"HSS SQ"}, {u"SHEETING", u"SHEET"},
    {u"PL", u"PLATE"}, {u"CP", u"PLATE"}, {u"SLEEVE", u"MECH TUBING"}, {u"L", u"ANGLE"},
}};

// Gauge number and thickness. Only listed gauges convert: 12 gives 0.105, while 9 gives nothing
// and is not interpolated. Keep the array size equal to the rows, or zero pairs fill the rest.
constexpr std::array<std::pair<int, double>, 12> kGauges{{{7, 0.188}, {8, 0.164}, {10, 0.135}, {11, 0.12},
                                                          {12, 0.105}, {14, 0.075}, {16, 0.06}, {18, 0.048},
                                                          {20, 0.036}, {22, 0.03}, {24, 0.024}, {26, 0.018}}};

double num(const QString& digits)
{
    return parseDouble(digits).value_or(0);
}

} // namespace

const SteelSpec& SteelSpec::empty()
{
    static const SteelSpec spec;
    return spec;
}

// The patterns cover the entire token, so a bare "20" gives nothing. "20 LONG" gives 240; "20FT
// 6IN", "20'-6\"" and "20-6" each give 20 * 12 + 6 = 246.
std::optional<double> lengthTokenToInches(const QString& input)
{
    static const QRegularExpression longWord = csRe(uR"~(^(\d+(?:\.\d+)?)\s+LONG$)~");
    static const QRegularExpression feetWord =
        csRe(uR"~(^(\d+(?:\.\d+)?)\s*(?:FT|FT\.|FEET)(?:\s*-?\s*(\d+(?:\.\d+)?)\s*(?:IN|INCH|"|″)?)?$)~");
    static const QRegularExpression feetMark =
        csRe(uR"~(^(\d+(?:\.\d+)?)\s*[\'′](?:\s*-?\s*(\d+(?:\.\d+)?)\s*(?:IN|INCH|"|″)?)?$)~");
    static const QRegularExpression dash = csRe(uR"~(^(\d+)\s*-\s*(\d+(?:\.\d+)?)\s*(?:["|″])?$)~");
    static const QRegularExpression inches = csRe(uR"~(^(\d+(?:\.\d+)?)\s*["″]$)~");

    const QString t = trim(input).toUpper();
    if (const auto m = longWord.match(t); m.hasMatch())
        return num(m.captured(1)) * 12;
    // The inches group is optional, so "20'" adds 0 and gives 240.
    for (const auto* re : {&feetWord, &feetMark})
        if (const auto m = re->match(t); m.hasMatch())
            return num(m.captured(1)) * 12 + (group(m, 2) ? num(m.captured(2)) : 0.0);
    if (const auto m = dash.match(t); m.hasMatch())
        return num(m.captured(1)) * 12 + num(m.captured(2));
    if (const auto m = inches.match(t); m.hasMatch())
        return num(m.captured(1));
    return std::nullopt;
}

SteelSpec parseSteel(const QString& input)
{
    static const QRegularExpression gradeSeparator = csRe(uR"~(^A[-\s]?(\d))~");
    if (trim(input).isEmpty())
        return SteelSpec::empty();
    // Upper-casing must come before the searches, as the synonym table holds upper-case words.
    const QString text = convertUnicodeFractions(input).toUpper();
    SteelSpec spec;
    if (const auto m = shapeRe().match(text); m.hasMatch()) {
        const QString word = trim(collapseBlanks(m.captured(1)));
        spec.shape = word;
        for (const auto& s : kSynonyms)
            if (word == QStringView(s.word)) {
                spec.shape = QString::fromUtf16(s.shape);
                break;
            }
    }
    // Drops one dash or blank after the leading A, so "A-36" and "A 36" both become "A36". The
    // narrowing step compares grades as text and would otherwise miss such pairs.
    if (const auto m = gradeRe().match(text); m.hasMatch())
        spec.grade = replaceFirst(trim(m.captured(1)), gradeSeparator,
                                  [](const auto& g) { return u'A' + g.captured(1); });
    if (const auto m = lengthRe().match(text); m.hasMatch())
        spec.lengthInches = lengthTokenToInches(m.captured(1));
    if (const auto m = dimsRe().match(text); m.hasMatch()) {
        const QString dims = trim(m.captured(0));
        if (!dims.isEmpty())
            spec.dims = dims;
    }
    return spec;
}

// "12 GA" gives 0.105, "1-1/2" and "1 1/2" give 1.5, "3/4" gives 0.75; other text is tried as a
// decimal.
std::optional<double> fractionToDecimal(const QString& input)
{
    static const QRegularExpression gauge = ciRe(uR"~(^(\d+)\s*GA\.?$)~");
    static const QRegularExpression mixed = csRe(uR"~(^(\d+)[\s-](\d+)/(\d+)$)~");
    static const QRegularExpression fraction = csRe(uR"~(^(\d+)/(\d+)$)~");
    const QString t = trim(input);
    if (t.isEmpty())
        return std::nullopt;
    if (const auto m = gauge.match(t); m.hasMatch()) {
        const auto n = parseInt(m.captured(1));
        for (const auto& [g, thickness] : kGauges)
            if (n && *n == g)
                return thickness;
        // An unlisted gauge ends here and is never read as a plain number.
        return std::nullopt;
    }
    if (const auto m = mixed.match(t); m.hasMatch()) {
        const double d = num(m.captured(3));
        // A zero denominator drops the fraction and keeps the whole part; a fraction alone gives
        // nothing.
        return num(m.captured(1)) + (d == 0 ? 0.0 : num(m.captured(2)) / d);
    }
    if (const auto m = fraction.match(t); m.hasMatch()) {
        const double d = num(m.captured(2));
        if (d == 0)
            return std::nullopt;
        return num(m.captured(1)) / d;
    }
    return parseDouble(t);
}

std::vector<double> parseDimensionsToNumbers(const QString& dims)
{
    static const QRegularExpression separator = csRe(uR"~([Xx])~");
    static const QRegularExpression marks = csRe(uR"~(["″#'′])~");
    std::vector<double> out;
    for (const QString& raw : splitRe(dims, separator)) {
        // The second trim removes the blank that a mark leaves behind, as in `2 "`.
        const QString part = trim(trim(raw).remove(marks));
        if (part.isEmpty())
            continue;
        // Zero is skipped too, so the result may be shorter than the list of parts and positions
        // can shift.
        if (const auto v = fractionToDecimal(part); v && !std::isnan(*v) && *v > 0)
            out.push_back(*v);
    }
    return out;
}

} // namespace ferrolyn::price_search
