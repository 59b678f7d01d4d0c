#include "features/bom_pdf_extractor/services/steel_scan.h"

#include "features/bom_pdf_extractor/services/steel_regex.h"

#include <array>
#include <cstdint>
#include <string>

namespace ferrolyn::steel {

namespace {

// The text being scanned, with the character tests the patterns use.
struct Text {
    const char16_t* s;
    qsizetype n;

    bool digit(qsizetype i) const { return i < n && s[i] >= u'0' && s[i] <= u'9'; }
    bool space(qsizetype i) const { return i < n && isPatternSpace(QChar(s[i])); }
    bool is(qsizetype i, char16_t c) const { return i < n && s[i] == c; }
    // A caseless ASCII letter `up` (upper case). Inlined: the scanners ask it
    // at almost every position.
    [[gnu::always_inline]] bool letter(qsizetype i, char16_t up) const
    {
        if (i >= n)
            return false;
        const char16_t c = s[i];
        return c == up || c == up + 32 || (up == u'S' && c == 0x017F) || (up == u'K' && c == 0x212A);
    }
    // [A-Z] caseless.
    bool anyLetter(qsizetype i) const
    {
        if (i >= n)
            return false;
        const char16_t c = s[i];
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == 0x017F || c == 0x212A;
    }
    // [A-Z0-9] caseless.
    bool alnum(qsizetype i) const { return anyLetter(i) || digit(i); }
    bool word(qsizetype i) const
    {
        if (i < 0 || i >= n)
            return false;
        const char16_t c = s[i];
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    }
    bool boundary(qsizetype i) const { return word(i - 1) != word(i); }

    qsizetype digits(qsizetype i) const
    {
        while (digit(i))
            ++i;
        return i;
    }
    qsizetype spaces(qsizetype i) const
    {
        while (space(i))
            ++i;
        return i;
    }
    qsizetype alnums(qsizetype i) const
    {
        while (alnum(i))
            ++i;
        return i;
    }
    // A caseless literal: letters caseless, ' ' for `\s*`, anything else as is.
    // Returns the end, or -1.
    qsizetype words(qsizetype i, const char16_t* lit) const
    {
        for (; *lit; ++lit) {
            const char16_t c = *lit;
            if (c == u' ')
                i = spaces(i);
            else if (c >= u'A' && c <= u'Z' ? letter(i, c) : is(i, c))
                ++i;
            else
                return -1;
        }
        return i;
    }
    // `\d+(?:\.\d+)?` at i: the end, or -1.
    qsizetype decimal(qsizetype i) const
    {
        if (!digit(i))
            return -1;
        i = digits(i);
        if (is(i, u'.') && digit(i + 1))
            i = digits(i + 1);
        return i;
    }
};

// The regex's own refusal: a broken text or a start inside a surrogate pair.
Text textOf(const QString& subject)
{
    return Text{reinterpret_cast<const char16_t*>(subject.constData()), subject.size()};
}

ScanMatch whole(qsizetype start, qsizetype end)
{
    ScanMatch m;
    m.starts[0] = m.starts[1] = start;
    m.ends[0] = m.ends[1] = end;
    return m;
}

// --- Grade ------------------------------------------------------------------

// (?:304|316|410|430)L?(?=\s|$) at i.
qsizetype stainlessNumber(const Text& t, qsizetype i)
{
    if (!t.digit(i) || !t.digit(i + 1) || !t.digit(i + 2))
        return -1;
    const char16_t a = t.s[i], b = t.s[i + 1], c = t.s[i + 2];
    const bool known = (a == u'3' && b == u'0' && c == u'4') || (a == u'3' && b == u'1' && c == u'6')
        || (a == u'4' && b == u'1' && c == u'0') || (a == u'4' && b == u'3' && c == u'0');
    if (!known)
        return -1;
    qsizetype e = i + 3;
    if (t.letter(e, u'L'))
        ++e;
    return t.space(e) || e == t.n ? e : -1;
}

// A[-\s]?\d{2,4}(...) with the (?<!G) before it, at i (an A).
qsizetype astmGrade(const Text& t, qsizetype i)
{
    if (i > 0 && t.letter(i - 1, u'G'))
        return -1;
    qsizetype p = i + 1;
    if (t.is(p, u'-') || t.space(p))
        ++p;
    if (!t.digit(p) || !t.digit(p + 1))
        return -1;
    p += 2;
    for (int k = 0; k < 2 && t.digit(p); ++k)
        ++p;
    // (?:-[A-Z0-9]+(?:\/[A-Z0-9]+)*)?
    if (t.is(p, u'-') && t.alnum(p + 1)) {
        p = t.alnums(p + 1);
        while (t.is(p, u'/') && t.alnum(p + 1))
            p = t.alnums(p + 1);
    }
    // (?:\/A-?\d{2,4}(?:-[A-Z0-9]+)?)*
    for (;;) {
        if (!t.is(p, u'/') || !t.letter(p + 1, u'A'))
            break;
        qsizetype q = p + 2;
        if (t.is(q, u'-'))
            ++q;
        if (!t.digit(q) || !t.digit(q + 1))
            break;
        q += 2;
        for (int k = 0; k < 2 && t.digit(q); ++k)
            ++q;
        if (t.is(q, u'-') && t.alnum(q + 1))
            q = t.alnums(q + 1);
        p = q;
    }
    // (?:[-\s,]*GR[-.\s,]*[A-Z0-9]+(?=[\s,]|$))?
    qsizetype q = p;
    while (t.is(q, u'-') || t.is(q, u',') || t.space(q))
        ++q;
    if (t.letter(q, u'G') && t.letter(q + 1, u'R')) {
        q += 2;
        while (t.is(q, u'-') || t.is(q, u'.') || t.is(q, u',') || t.space(q))
            ++q;
        if (t.alnum(q)) {
            q = t.alnums(q);
            if (q == t.n || t.space(q) || t.is(q, u','))
                p = q;
        }
    }
    return p;
}

// The grade alternatives in pattern order at i: the end, or -1.
// The ASCII characters a grade can start with: S, A, T, M in either case
// and the digits.
constexpr auto kGradeStarts = [] {
    std::array<bool, 128> starts{};
    for (const char16_t c : std::u16string_view(u"SATMsatm0123456789"))
        starts[c] = true;
    return starts;
}();

qsizetype gradeAt(const Text& t, qsizetype i)
{
    const char16_t c = t.s[i];
    // Every alternative starts with S, A, T, M or a digit (S also as the long s).
    if (c < 128 ? !kGradeStarts[c] : c != 0x017F)
        return -1;
    // Those that start with a digit start with three digits at least.
    if (c >= u'0' && c <= u'9' && !(t.digit(i + 1) && t.digit(i + 2)))
        return -1;
    // The letter starts by the character after them: A takes L, R, a dash,
    // a blank or a digit; S takes T, E, S or a slash; T a dash or a digit;
    // M an A.
    if (c > u'9') {
        const qsizetype d = i + 1;
        bool may = false;
        if (t.letter(i, u'A'))
            may = t.letter(d, u'L') || t.letter(d, u'R') || t.is(d, u'-') || t.digit(d) || t.space(d);
        else if (t.letter(i, u'T'))
            may = t.is(d, u'-') || t.digit(d);
        else if (t.letter(i, u'M'))
            may = t.letter(d, u'A');
        else // S or the long s
            may = t.letter(d, u'T') || t.letter(d, u'E') || t.letter(d, u'S') || t.is(d, u'/');
        if (!may)
            return -1;
    }
    qsizetype e = -1;
    if (t.letter(i, u'S')) {
        // STAINLESS\s+STEEL
        if ((e = t.words(i, u"STAINLESS")) >= 0 && t.space(e) && (e = t.words(t.spaces(e), u"STEEL")) >= 0)
            return e;
    }
    if (t.letter(i, u'A')) {
        // ALUMINUM\s+\d{4}(?:-[A-Z0-9]+)?
        if ((e = t.words(i, u"ALUMINUM")) >= 0 && t.space(e)) {
            qsizetype p = t.spaces(e);
            if (t.digit(p) && t.digit(p + 1) && t.digit(p + 2) && t.digit(p + 3)) {
                p += 4;
                if (t.is(p, u'-') && t.alnum(p + 1))
                    p = t.alnums(p + 1);
                return p;
            }
        }
        // \bALUMINUM\b
        if (t.boundary(i) && (e = t.words(i, u"ALUMINUM")) >= 0 && t.boundary(e))
            return e;
    }
    if (t.letter(i, u'S')) {
        // S\/S\d{3}, SS\d{3}
        if (t.is(i + 1, u'/') && t.letter(i + 2, u'S') && t.digit(i + 3) && t.digit(i + 4) && t.digit(i + 5))
            return i + 6;
        if (t.letter(i + 1, u'S') && t.digit(i + 2) && t.digit(i + 3) && t.digit(i + 4))
            return i + 5;
    }
    if (t.letter(i, u'T')) {
        // T-?(?:304|316|410|430)L?(?=\s|$)
        if ((e = stainlessNumber(t, t.is(i + 1, u'-') ? i + 2 : i + 1)) >= 0)
            return e;
    }
    if (c >= u'0' && c <= u'9') {
        // (?:304|316|410|430)L?(?=\s|$)
        if ((e = stainlessNumber(t, i)) >= 0)
            return e;
    }
    if (t.letter(i, u'A')) {
        // \bA500[BC8]\b
        if (t.boundary(i) && (e = t.words(i, u"A500")) >= 0
            && (t.letter(e, u'B') || t.letter(e, u'C') || t.is(e, u'8')) && t.boundary(e + 1))
            return e + 1;
        // A\d{3,4}-GR\.(?:[A-Z]+|\d+)(?:-\d+)?
        const qsizetype d = t.digits(i + 1);
        if ((d - i - 1 == 3 || d - i - 1 == 4) && (e = t.words(d, u"-GR.")) >= 0) {
            if (t.anyLetter(e) || t.digit(e)) {
                if (t.anyLetter(e))
                    while (t.anyLetter(e))
                        ++e;
                else
                    e = t.digits(e);
                if (t.is(e, u'-') && t.digit(e + 1))
                    e = t.digits(e + 1);
                return e;
            }
        }
        if ((e = astmGrade(t, i)) >= 0)
            return e;
        // \bAR\d+\b
        if (t.boundary(i) && t.letter(i + 1, u'R') && t.digit(i + 2)) {
            e = t.digits(i + 2);
            if (t.boundary(e))
                return e;
        }
    }
    if (c >= u'0' && c <= u'9' && t.boundary(i)) {
        // \b(?:1045|4140|8620)\b
        if (t.digit(i + 3)) {
            const char16_t* f = t.s + i;
            auto is = [f](const char16_t* w) { return f[0] == w[0] && f[1] == w[1] && f[2] == w[2] && f[3] == w[3]; };
            if ((is(u"1045") || is(u"4140") || is(u"8620")) && t.boundary(i + 4))
                return i + 4;
        }
        // \b\d{4}-[A-Z]\d+\b
        if (t.digit(i + 1) && t.digit(i + 2) && t.digit(i + 3) && t.is(i + 4, u'-') && t.anyLetter(i + 5)
            && t.digit(i + 6)) {
            e = t.digits(i + 6);
            if (t.boundary(e))
                return e;
        }
    }
    if (t.boundary(i)) {
        // \bMANGANESE\b, \bSEAMLESS\b
        if (t.letter(i, u'M') && (e = t.words(i, u"MANGANESE")) >= 0 && t.boundary(e))
            return e;
        if (t.letter(i, u'S') && (e = t.words(i, u"SEAMLESS")) >= 0 && t.boundary(e))
            return e;
    }
    return -1;
}

// --- Length -----------------------------------------------------------------

// (?:\s*-?\s*\d+(?:\.\d+)?\s*(?:IN|INCH|"|″)?)? after a foot mark or word.
qsizetype inchesTail(const Text& t, qsizetype p)
{
    qsizetype q = t.spaces(p);
    if (t.is(q, u'-'))
        q = t.spaces(q + 1);
    if (!t.digit(q))
        return p;
    q = t.spaces(t.decimal(q));
    if (t.letter(q, u'I') && t.letter(q + 1, u'N'))
        return q + 2;
    if (t.is(q, u'"') || t.is(q, u'″'))
        return q + 1;
    return q;
}

qsizetype lengthAt(const Text& t, qsizetype i)
{
    const qsizetype number = t.decimal(i);
    if (number < 0)
        return -1;
    // \d+(?:\.\d+)?\s*(?:FT|FT\.|FEET)(tail)? — FT wins over FT. (the tail may be empty).
    qsizetype p = t.spaces(number);
    if (t.letter(p, u'F') && t.letter(p + 1, u'T'))
        return inchesTail(t, p + 2);
    if (t.letter(p, u'F') && t.letter(p + 1, u'E') && t.letter(p + 2, u'E') && t.letter(p + 3, u'T'))
        return inchesTail(t, p + 4);
    // \d+(?:\.\d+)?\s*['′](tail)?
    if (t.is(p, u'\'') || t.is(p, u'′'))
        return inchesTail(t, p + 1);
    // \d+\s*-\s*\d+(?:\.\d+)?\s*["|″] and \d+\s*-\s*\d+(?:\.\d+)?(?=\s|$)
    const qsizetype whole = t.digits(i);
    p = t.spaces(whole);
    if (t.is(p, u'-')) {
        const qsizetype second = t.decimal(t.spaces(p + 1));
        if (second >= 0) {
            const qsizetype q = t.spaces(second);
            if (t.is(q, u'"') || t.is(q, u'|') || t.is(q, u'″'))
                return q + 1;
            if (second == t.n || t.space(second))
                return second;
        }
    }
    // \d+(?:\.\d+)?\s+LONG
    if (t.space(number) && (p = t.words(t.spaces(number), u"LONG")) >= 0)
        return p;
    // \d{2,3}\s*-\s*[IX]\s*0[″"]?
    if (whole - i == 2 || whole - i == 3) {
        p = t.spaces(whole);
        if (t.is(p, u'-')) {
            p = t.spaces(p + 1);
            if (t.letter(p, u'I') || t.letter(p, u'X')) {
                p = t.spaces(p + 1);
                if (t.is(p, u'0')) {
                    ++p;
                    if (t.is(p, u'″') || t.is(p, u'"'))
                        ++p;
                    return p;
                }
            }
        }
    }
    return -1;
}

// --- Dimensions -------------------------------------------------------------

bool isVulgarFraction(char16_t c)
{
    return c == u'½' || c == u'¼' || c == u'¾' || c == u'⅛' || c == u'⅜' || c == u'⅝' || c == u'⅞';
}

bool isSizeMark(const Text& t, qsizetype i)
{
    return t.is(i, u'″') || t.is(i, u'"') || t.is(i, u'#') || t.is(i, u'\'') || t.is(i, u'′');
}

// One size: \d+\s*GA\.?|[½¼¾⅛⅜⅝⅞]|\d+-?\d+\/\d+|\d+\/\d+|\d+(?:\.\d+)?(?:\s+\d+\/\d+)?(?:\s*(?:IN|INCH|FT|FEET))?
// (the fraction sign only for the first): the end, or -1.
qsizetype sizeAt(const Text& t, qsizetype i, bool first)
{
    if (first && i < t.n && isVulgarFraction(t.s[i]))
        return i + 1;
    if (!t.digit(i))
        return -1;
    const qsizetype run = t.digits(i);
    // \d+\s*GA\.?
    qsizetype p = t.spaces(run);
    if (t.is(p, u'G') && t.is(p + 1, u'A'))
        return t.is(p + 2, u'.') ? p + 3 : p + 2;
    // \d+-?\d+\/\d+: with a dash, the whole run before it; without, the run
    // split before its last digit.
    if (t.is(run, u'-') && t.digit(run + 1)) {
        p = t.digits(run + 1);
        if (t.is(p, u'/') && t.digit(p + 1))
            return t.digits(p + 1);
    }
    // \d+\/\d+ (the same span when the run has two digits or more)
    if (t.is(run, u'/') && t.digit(run + 1))
        return t.digits(run + 1);
    // \d+(?:\.\d+)?(?:\s+\d+\/\d+)?(?:\s*(?:IN|INCH|FT|FEET))?
    p = t.decimal(i);
    if (t.space(p)) {
        const qsizetype q = t.spaces(p);
        if (t.digit(q)) {
            const qsizetype slash = t.digits(q);
            if (t.is(slash, u'/') && t.digit(slash + 1))
                p = t.digits(slash + 1);
        }
    }
    const qsizetype u = t.spaces(p);
    if ((t.is(u, u'I') && t.is(u + 1, u'N')) || (t.is(u, u'F') && t.is(u + 1, u'T')))
        return u + 2;
    if (t.is(u, u'F') && t.is(u + 1, u'E') && t.is(u + 2, u'E') && t.is(u + 3, u'T'))
        return u + 4;
    return p;
}

ScanMatch dimsFrom(const Text& t, qsizetype i)
{
    ScanMatch m;
    qsizetype p = sizeAt(t, i, true);
    if (p < 0)
        return m;
    m.starts[1] = i;
    m.ends[1] = p;
    if (isSizeMark(t, p))
        ++p;
    // (?:\s+(size)[marks]?)*
    while (t.space(p)) {
        const qsizetype from = t.spaces(p);
        const qsizetype e = sizeAt(t, from, false);
        if (e < 0)
            break;
        m.starts[2] = from;
        m.ends[2] = e;
        p = isSizeMark(t, e) ? e + 1 : e;
    }
    // (?:\s*[Xx]\s*(size)[marks]?)*
    for (;;) {
        const qsizetype x = t.spaces(p);
        if (!t.is(x, u'X') && !t.is(x, u'x'))
            break;
        const qsizetype from = t.spaces(x + 1);
        const qsizetype e = sizeAt(t, from, false);
        if (e < 0)
            break;
        m.starts[3] = from;
        m.ends[3] = e;
        p = isSizeMark(t, e) ? e + 1 : e;
    }
    m.starts[0] = i;
    m.ends[0] = p;
    return m;
}

// --- Shape ------------------------------------------------------------------

// The shape words in pattern order; a blank stands for \s*.
constexpr const char16_t* kShapeWords[] = {
    u"EXPANDED METAL WALKWAY", u"EXPANDED METAL", u"DOM WELDED TUBING", u"MECH TUBING", u"HSS REC",
    u"RECTANGULAR", u"HSS", u"SQ TUBING", u"SQ TUBE", u"SQ.", u"SQUARE TUBE", u"SQUARE BAR", u"ROUND BAR",
    u"SHEETING", u"SHEET", u"TS", u"2L", u"WT", u"ST", u"MT", u"MC", u"ANGLE", u"FLAT BAR", u"FLAT", u"HP",
    u"W", u"S", u"M", u"L", u"BEAM", u"CHANNEL", u"PLATE", u"PL", u"CP", u"PIPE", u"SLEEVE", u"TUBE",
    u"TUBING", u"BAR", u"SQUARE",
};

// The shape words by first letter (A to Z, then 2), each list in pattern
// order: only words with the letter at i can match there, so trying those in
// their order gives the pattern's first alternative.
struct ShapeBuckets {
    static constexpr int kMax = 12;
    std::uint8_t count[27] = {};
    std::uint8_t words[27][kMax] = {};
};

constexpr ShapeBuckets shapeBuckets()
{
    ShapeBuckets b;
    std::uint8_t index = 0;
    for (const char16_t* word : kShapeWords) {
        const int bucket = word[0] == u'2' ? 26 : word[0] - u'A';
        b.words[bucket][b.count[bucket]++] = index++;
    }
    return b;
}
constexpr ShapeBuckets kShapeBuckets = shapeBuckets();
static_assert([] {
    for (const char16_t* word : kShapeWords)
        if (!((word[0] >= u'A' && word[0] <= u'Z') || word[0] == u'2'))
            return false;
    for (const auto count : kShapeBuckets.count)
        if (count > ShapeBuckets::kMax)
            return false;
    return true;
}());

// The shape words as texts over their literals (static, never copied).
const std::array<QString, std::size(kShapeWords)>& shapeWordTexts()
{
    static const auto texts = [] {
        std::array<QString, std::size(kShapeWords)> out;
        for (std::size_t k = 0; k < out.size(); ++k)
            out[k] = QString::fromRawData(reinterpret_cast<const QChar*>(kShapeWords[k]),
                                          qsizetype(std::char_traits<char16_t>::length(kShapeWords[k])));
        return out;
    }();
    return texts;
}

qsizetype shapeAt(const Text& t, qsizetype i)
{
    // Lower case and the long s read as their capital letters.
    const char16_t c = t.s[i];
    int bucket;
    if (c >= u'A' && c <= u'Z')
        bucket = c - u'A';
    else if (c >= u'a' && c <= u'z')
        bucket = c - u'a';
    else if (c == 0x017F)
        bucket = u'S' - u'A';
    else if (c == u'2')
        bucket = 26;
    else
        return -1;
    const int count = kShapeBuckets.count[bucket];
    if (count == 0 || !t.boundary(i))
        return -1;
    for (int k = 0; k < count; ++k) {
        const qsizetype e = t.words(i, kShapeWords[kShapeBuckets.words[bucket][k]]);
        if (e >= 0 && (e == t.n || t.space(e) || t.digit(e) || t.is(e, u',')))
            return e;
    }
    return -1;
}

// `\b(HP|W|S|M|L)(\d+)` at i: the end of the letters, or -1.
qsizetype letterShapeAt(const Text& t, qsizetype i)
{
    if (!t.boundary(i))
        return -1;
    if (t.letter(i, u'H'))
        return t.letter(i + 1, u'P') && t.digit(i + 2) ? i + 2 : -1;
    const bool letter = t.letter(i, u'W') || t.letter(i, u'S') || t.letter(i, u'M') || t.letter(i, u'L');
    return letter && t.digit(i + 1) ? i + 1 : -1;
}

// The first start from `offset` at which `at` matches.
template <typename At>
ScanMatch leftmost(const QString& subject, qsizetype offset, TextIs known, At at)
{
    if (!matchableFrom(subject, offset, known))
        return {};
    const Text t = textOf(subject);
    for (qsizetype i = offset; i < t.n; ++i)
        if (const qsizetype e = at(t, i); e >= 0)
            return whole(i, e);
    return {};
}

} // namespace

ScanMatch scanGrade(const QString& subject, qsizetype offset, TextIs known)
{
    return leftmost(subject, offset, known, [](const Text& t, qsizetype i) { return gradeAt(t, i); });
}

ScanMatch scanLength(const QString& subject, qsizetype offset, TextIs known)
{
    if (!matchableFrom(subject, offset, known))
        return {};
    const Text t = textOf(subject);
    // Every form starts with a digit. A start inside a digit run reads the
    // same number and what follows it as the run's first digit, so it fails
    // wherever that start failed except in the two- or three-digit form,
    // which then holds for the run's last three digits first.
    for (qsizetype i = offset; i < t.n; ++i) {
        if (!t.digit(i))
            continue;
        const qsizetype run = t.digits(i);
        // After the number and its blanks every form needs a foot mark, an
        // F, a dash (no decimal before it) or the L of LONG (blanks before it).
        const qsizetype number = t.decimal(i);
        const qsizetype p = t.spaces(number);
        const bool may = t.letter(p, u'F') || t.is(p, u'\'') || t.is(p, u'′') || (t.is(p, u'-') && number == run)
            || (t.letter(p, u'L') && p > number);
        if (may) {
            if (const qsizetype e = lengthAt(t, i); e >= 0)
                return whole(i, e);
            if (run - 3 > i)
                if (const qsizetype e = lengthAt(t, run - 3); e >= 0)
                    return whole(run - 3, e);
        }
        i = run - 1;
    }
    return {};
}

ScanMatch scanDims(const QString& subject, qsizetype offset, TextIs known)
{
    if (!matchableFrom(subject, offset, known))
        return {};
    const Text t = textOf(subject);
    for (qsizetype i = offset; i < t.n; ++i) {
        // A size starts with a digit or a fraction sign.
        if (!t.digit(i) && !isVulgarFraction(t.s[i]))
            continue;
        if (const ScanMatch m = dimsFrom(t, i); m.hasMatch())
            return m;
    }
    return {};
}

ScanMatch scanLetterShape(const QString& subject, qsizetype offset, TextIs known)
{
    if (!matchableFrom(subject, offset, known))
        return {};
    const Text t = textOf(subject);
    for (qsizetype i = offset; i < t.n; ++i) {
        const qsizetype letters = letterShapeAt(t, i);
        if (letters < 0)
            continue;
        ScanMatch m;
        m.starts[0] = m.starts[1] = i;
        m.ends[1] = m.starts[2] = letters;
        m.ends[0] = m.ends[2] = t.digits(letters);
        return m;
    }
    return {};
}

QString shapeWordText(QStringView word)
{
    const char16_t c = word.isEmpty() ? u'\0' : word[0].unicode();
    const int bucket = c >= u'A' && c <= u'Z' ? c - u'A' : c == u'2' ? 26 : -1;
    if (bucket >= 0)
        for (int k = 0; k < kShapeBuckets.count[bucket]; ++k) {
            const QString& known = shapeWordTexts()[kShapeBuckets.words[bucket][k]];
            if (known == word)
                return known;
        }
    return word.toString();
}

ScanMatch scanShape(const QString& subject, qsizetype offset, TextIs known)
{
    return leftmost(subject, offset, known, [](const Text& t, qsizetype i) { return shapeAt(t, i); });
}

} // namespace ferrolyn::steel
