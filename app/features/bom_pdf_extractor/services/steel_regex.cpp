/*
 * Cleans, tests and splits steel descriptions, partly with patterns and partly with plain scans
 * that stand in for a pattern. Patterns are first rewritten by translatePattern and then run
 * through QRegularExpression or, for SteelRegex, straight through PCRE2. The blank, split and
 * removal helpers scan valid UTF-16 and hand other text to a pattern, so both routes give the same
 * result. SteelRegex matches all pass through attempt, which borrows a stack and a match block
 * from the thread's scratch and copies the offsets out before the next attempt reuses them. The
 * in-place helpers write over their own text, which works because the result cannot grow.
 */
#include "features/bom_pdf_extractor/services/steel_regex.h"

#include "core/utils/number_text.h"

#include <algorithm>
#include <array>

#include <QHash>

// Has to stand before pcre2.h: it binds the plain pcre2_ names to the 16-bit library, whose code
// unit is as wide as a QChar.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cmath>
#include <cstdint>

namespace ferrolyn::steel {

namespace {

// Blanks beyond ASCII that `\s` covers in the descriptions' flavour.
constexpr auto kExtraSpaces = u"\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";

} // namespace

namespace {

// The bit of each ASCII character in the low or high word; entry 128 (for
// every other character) has none.
struct CharBits {
    // Characters 0 to 63 are in low, 64 to 127 in high: '0' (48) is bit 48 of low, 'A' (65) is bit
    // 1 of high.
    std::uint64_t low;
    std::uint64_t high;
};
constexpr auto kCharBits = [] {
    std::array<CharBits, 129> bits{};
    for (unsigned c = 0; c < 128; ++c)
        (c < 64 ? bits[c].low : bits[c].high) = std::uint64_t(1) << (c & 63);
    return bits;
}();

} // namespace

template <bool Holds>
void BasicCharFacts<Holds>::read(const QString& t)
{
    // A table look-up a character, with no branch on it: text has no
    // pattern to predict.
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    char16_t any = 0;
    for (const QChar ch : t) {
        const char16_t c = ch.unicode();
        const CharBits& bits = kCharBits[c < 128 ? c : 128];
        low |= bits.low;
        high |= bits.high;
        // The OR of all code units reaches 128 exactly when at least one unit does, so a single
        // comparison after the loop finds text beyond ASCII.
        any |= c;
    }
    m_low = low;
    m_high = high;
    m_other = any >= 128;
    // False for a string over borrowed data, such as a literal or fromRawData: it has no counted
    // block that would keep the characters from changing.
    m_held = t.data_ptr().isMutable();
    bindText(t);
}

template class BasicCharFacts<true>;
template class BasicCharFacts<false>;

namespace {

// What NeighbourFacts reads of an ASCII character: its kept bit (low 16
// bits) and whether it is a digit, a word character or a blank.
constexpr std::uint32_t kNeighbourDigit = 1u << 16;
constexpr std::uint32_t kNeighbourWord = 1u << 17;
constexpr std::uint32_t kNeighbourBlank = 1u << 18;
constexpr auto kNeighbourClass = [] {
    std::array<std::uint32_t, 128> classes{};
    for (unsigned c = 0; c < 128; ++c) {
        const bool digit = c >= '0' && c <= '9';
        const bool word = digit || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool blank = (c >= 9 && c <= 13) || c == ' ';
        // The kept bit and the flags share one word, so the loop below needs a single look-up a
        // character.
        classes[c] = NeighbourFacts::bitOf(char16_t(c)) | (digit ? kNeighbourDigit : 0) | (word ? kNeighbourWord : 0)
            | (blank ? kNeighbourBlank : 0);
    }
    return classes;
}();

} // namespace

// Gathers in one pass which kept characters stand directly next to a digit or a blank. In "A5 X"
// the bit of 'A' goes to beforeDigit, that of '5' to beforeBlank and that of 'X' to afterBlank.
// Pass ascii as true just for text that is all ASCII; otherwise the facts stay at their defaults.
NeighbourFacts NeighbourFacts::of(const QString& t, bool ascii)
{
    NeighbourFacts f;
    if (!ascii)
        return f;
    f.ascii = true;
    const char16_t* data = reinterpret_cast<const char16_t*>(t.constData());
    const qsizetype n = t.size();
    // Masks, not branches: the texts have no pattern to predict.
    auto all = [](std::uint32_t flag) { return std::uint32_t(0) - (flag != 0); };
    // Zero carries no flags, so the first character counts as having nothing before it.
    std::uint32_t prev = 0;
    std::uint32_t afterDigit = 0;
    std::uint32_t beforeDigit = 0;
    std::uint32_t afterBlank = 0;
    std::uint32_t beforeBlank = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i];
        // The mask keeps the index inside the table; it leaves an ASCII character as it is.
        const std::uint32_t cls = kNeighbourClass[c & 127];
        const std::uint32_t bit = cls & 0xFFFF;
        const unsigned digit = (cls >> 16) & 1;
        const unsigned blank = (cls >> 18) & 1;
        afterDigit |= bit & all(prev & kNeighbourDigit);
        afterBlank |= bit & all(prev & kNeighbourBlank);
        // Here the previous character is recorded, since it is the current one that shows what
        // follows it.
        beforeDigit |= prev & all(digit);
        beforeBlank |= prev & all(blank);
        prev = cls;
    }
    f.afterDigit = afterDigit;
    // prev was gathered together with its class flags, so they are cut off here; the two
    // after-sets took bare bits and need no cut.
    f.beforeDigit = beforeDigit & 0xFFFF;
    f.afterBlank = afterBlank;
    f.beforeBlank = beforeBlank & 0xFFFF;
    return f;
}

// Rewrites a pattern for PCRE2 in one pass, with inClass telling whether the position is inside
// square brackets, where '$' and '.' are plain characters. Outside them "\s+$" becomes a bracketed
// blank set, '+' and "\z".
QString translatePattern(QStringView pattern)
{
    const QString extra = QString::fromUtf16(kExtraSpaces);
    QString out;
    out.reserve(pattern.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // An escape is taken as a pair, so "\." or "\]" is copied and does not reach the tests
        // below. A lone backslash at the end of the pattern falls through and is copied.
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar n = pattern[i + 1];
            ++i;
            if (n == u's') {
                // Inside a class the extra blanks join the members already there. Outside, they
                // need brackets of their own, so that a following '+' or '*' applies to the whole
                // set.
                out += inClass ? QStringLiteral("\\s") + extra : QStringLiteral("[\\s") + extra + u']';
            } else if (n == u'S' && !inClass) {
                out += QStringLiteral("[^\\s") + extra + u']';
            } else {
                out += c;
                out += n;
            }
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            // A leading ']' or '^]' is a literal member.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'^') {
                out += u'^';
                ++i;
            }
            // If this bracket were left to the next round, it would clear inClass and the rest of
            // the class would be translated as plain pattern.
            if (i + 1 < pattern.size() && pattern[i + 1] == u']') {
                out += u']';
                ++i;
            }
            continue;
        }
        if (c == u'$') {
            // In PCRE2 a '$' also matches before a final line feed; "\z" matches at the very end
            // alone.
            out += QStringLiteral("\\z");
            continue;
        }
        if (c == u'.') {
            // PCRE2's own dot stops at its configured newline; this set stops at a carriage return
            // and the two Unicode line separators as well.
            out += QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");
            continue;
        }
        out += c;
    }
    return out;
}

// Compiles a translated pattern. A malformed one trips the assertion in debug builds; in release
// builds it comes back invalid and matches nothing.
QRegularExpression steelRe(QStringView pattern, Case c)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (c == Case::Insensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(translatePattern(pattern), options);
    Q_ASSERT_X(re.isValid(), "steelRe", qPrintable(re.errorString() + u' ' + pattern.toString()));
    // Does the compiling work now instead of leaving it to the first matches.
    re.optimize();
    return re;
}

// Keeps compiled patterns per thread, so no lock is needed, in one table for each case rule. The
// key is the pattern as given, before translation.
QRegularExpression cachedRe(const QString& pattern, Case c)
{
    thread_local QHash<QString, QRegularExpression> cache[2];
    auto& slot = cache[c == Case::Insensitive ? 1 : 0];
    if (const auto it = slot.constFind(pattern); it != slot.constEnd())
        return *it;
    // Patterns built from description text would otherwise grow the table without end. Dropping it
    // all is harmless to results handed out earlier: a QRegularExpression copy shares ownership of
    // its compiled pattern.
    if (slot.size() >= 256)
        slot.clear();
    return *slot.insert(pattern, steelRe(pattern, c));
}

QString replaceAll(const QString& text, const QRegularExpression& re, const QString& with)
{
    return replaceAll(text, re, [&](const QRegularExpressionMatch&) { return with; });
}

QString replaceFirst(const QString& text, const QRegularExpression& re,
                     const std::function<QString(const QRegularExpressionMatch&)>& fn)
{
    const auto m = re.match(text);
    if (!m.hasMatch())
        return text;
    // Both cuts come from the match on the untouched text, so the replacement is not searched
    // again.
    return text.left(m.capturedStart(0)) + fn(m) + text.mid(m.capturedEnd(0));
}

// The replacement goes in as it stands: a "\1" inside it is not expanded.
QString replaceFirst(const QString& text, const QRegularExpression& re, const QString& with)
{
    return replaceFirst(text, re, [&](const QRegularExpressionMatch&) { return with; });
}

// Cuts out the first occurrence, compared unit by unit. "PL10X200" without "10X": found at 2, the
// result has 8 - 3 = 5 characters, 2 copied from the front and 3 from behind the piece, giving
// "PL200".
QString removeFirstLiteral(const QString& text, const QString& piece)
{
    if (piece.isEmpty())
        return text;
    const qsizetype m = piece.size();
    const auto at = scan_detail::findAt(reinterpret_cast<const char16_t*>(text.constData()), text.size(),
                                        reinterpret_cast<const char16_t*>(piece.constData()), m);
    if (at < 0)
        return text;
    // Piece and text are equally long, so the match is at 0 and the result is empty.
    if (text.size() == m)
        return text.left(at) + text.mid(at + m);
    // One allocation, filled in place.
    QString out(text.size() - m, Qt::Uninitialized);
    QChar* d = out.data();
    std::copy_n(text.constData(), at, d);
    std::copy_n(text.constData() + at + m, text.size() - at - m, d + at);
    return out;
}

QStringList splitRe(const QString& text, const QRegularExpression& re)
{
    return text.split(re, Qt::KeepEmptyParts);
}


// Tells a group that took no part (nullopt) from one that matched an empty text (an empty string);
// captured() alone gives an empty string for both.
std::optional<QString> group(const QRegularExpressionMatch& m, int n)
{
    if (m.capturedStart(n) < 0)
        return std::nullopt;
    return m.captured(n);
}


// The first character that is not a blank decides: "  12" is true, " A1" is false, and a text that
// is empty or all blanks is false.
bool startsWithDigitAfterBlanks(const QString& t)
{
    for (const QChar c : t) {
        if (isSteelSpace(c))
            continue;
        return c >= u'0' && c <= u'9';
    }
    return false;
}

// Finds the word with no ASCII letter, digit or underscore touching it: "PL" is found in "10 pl 5"
// but not in "PLATE".
bool hasWordCi(const QString& t, QStringView word)
{
    const qsizetype n = word.size();
    for (qsizetype i = 0; i + n <= t.size(); ++i) {
        if (i > 0 && isAsciiWord(t[i - 1]))
            continue;
        qsizetype k = 0;
        while (k < n && scan_detail::asciiFold(t[i + k].unicode()) == scan_detail::asciiFold(word[k].unicode()))
            ++k;
        if (k == n && (i + n == t.size() || !isAsciiWord(t[i + n])))
            return true;
    }
    return false;
}

// Looks for a number from 100 to 119 standing alone: exactly three digits, the first 1 and the
// second 0 or 1, no word character before and a blank or the end after. "L 110" passes; "L110",
// "110X" and "1100" do not.
bool hasLoneTenOrEleven(const QString& t)
{
    const QChar* d = t.constData();
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n;) {
        if (!isAsciiDigit(d[i])) {
            ++i;
            continue;
        }
        qsizetype e = i + 1;
        while (e < n && isAsciiDigit(d[e]))
            ++e;
        if (e - i == 3 && d[i] == u'1' && d[i + 1] <= u'1' && (i == 0 || !isAsciiWord(d[i - 1]))
            && (e == n || isPatternSpace(d[e])))
            return true;
        // Jumps over the whole run, so the tail of a longer number is not tested as a number of
        // its own.
        i = e;
    }
    return false;
}

// The same test for 100 to 999: "S 355" passes, "S355" fails on the letter before it and "055" on
// its leading zero.
bool hasLoneThreeDigits(const QString& t)
{
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n;) {
        if (!isAsciiDigit(t[i])) {
            ++i;
            continue;
        }
        qsizetype e = i;
        while (e < n && isAsciiDigit(t[e]))
            ++e;
        if (e - i == 3 && t[i] != u'0' && (i == 0 || !isAsciiWord(t[i - 1])) && (e == n || isPatternSpace(t[e])))
            return true;
        i = e;
    }
    return false;
}

bool has(const QString& t, QStringView word)
{
    return scan_detail::hasAt(reinterpret_cast<const char16_t*>(t.constData()), t.size(),
                              reinterpret_cast<const char16_t*>(word.data()), word.size());
}

bool hasCi(const QString& t, QStringView word)
{
    // The scan below takes an ASCII word. One character beyond that sends the search to Qt's
    // caseless comparison, which knows the other alphabets.
    for (const QChar c : word)
        if (c.unicode() >= 0x80)
            return t.contains(word, Qt::CaseInsensitive);
    return scan_detail::hasAsciiCi(reinterpret_cast<const char16_t*>(t.constData()), t.size(),
                                   reinterpret_cast<const char16_t*>(word.data()), word.size());
}

// True when mid has a digit on either side, with blanks allowed between: "10 x 5" passes for 'X'
// when caseless, "A x 5" does not.
bool hasDigitsAround(const QString& t, QChar mid, bool caseless)
{
    const qsizetype n = t.size();
    const char16_t want = mid.unicode();
    // Caseless widens a capital to its small letter, 'X' (88) to 'x' (120). For another mid both
    // values are equal, so a caller wanting both cases passes the capital.
    const char16_t other = caseless && want >= u'A' && want <= u'Z' ? char16_t(want + 32) : want;
    const auto* data = reinterpret_cast<const char16_t*>(t.constData());
    auto skip = [want, other](std::uint64_t v) {
        return !scan_detail::blockHas(v, want) && !scan_detail::blockHas(v, other);
    };
    auto isMid = [data, want, other](qsizetype k) { return data[k] == want || data[k] == other; };
    // The middle needs a neighbour on each side, so positions run from 1 to n - 2.
    for (qsizetype i = 1; i + 1 < n; ++i) {
        i = scan_detail::findFirst(data, i, n - 2, skip, isMid);
        if (i < 0)
            break;
        // The walk left stops at index 0 and the walk right at n - 1, so both digit tests read
        // inside the text even when blanks reach its ends.
        qsizetype b = i - 1;
        while (b > 0 && isPatternSpace(t[b]))
            --b;
        if (!isAsciiDigit(t[b]))
            continue;
        qsizetype a = i + 1;
        while (a + 1 < n && isPatternSpace(t[a]))
            ++a;
        if (isAsciiDigit(t[a]))
            return true;
    }
    return false;
}

bool hasBlank(const QString& t)
{
    for (const QChar c : t)
        if (isSteelSpace(c))
            return true;
    return false;
}

bool hasDigitRun(const QString& t, int count)
{
    int run = 0;
    for (const QChar c : t) {
        // Any other character starts the count again: "12-34" holds no run of three.
        run = isAsciiDigit(c) ? run + 1 : 0;
        if (run >= count)
            return true;
    }
    return false;
}

// True when one of the letters stands directly before a digit. The text is folded to capitals but
// the letters are not, so they have to be given as capitals. With "CL", bits 2 and 11 are set, and
// "c12" passes through bit 2.
bool hasLetterBeforeDigit(const QString& t, QStringView letters)
{
    // The capital letters as bits; any other character is looked up.
    std::uint32_t mask = 0;
    bool others = false;
    for (const QChar l : letters) {
        if (l >= u'A' && l <= u'Z')
            mask |= std::uint32_t(1) << (l.unicode() - u'A');
        else
            others = true;
    }
    const QChar* data = t.constData();
    for (qsizetype i = 0, n = t.size(); i + 1 < n; ++i) {
        if (!isAsciiDigit(data[i + 1]))
            continue;
        char16_t c = data[i].unicode();
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - 32);
        } else {
            // A few letters beyond ASCII (the dotless i, the long s) have an
            // ASCII upper case.
            c = data[i].toUpper().unicode();
        }
        // A capital is answered by the mask alone. Another character is searched for just when the
        // list holds something outside A to Z.
        if (c >= u'A' && c <= u'Z' ? (mask >> (c - u'A')) & 1 : others && letters.contains(QChar(c)))
            return true;
    }
    return false;
}

// Upper-cases ASCII text without Qt's Unicode tables. A text with nothing to change is returned as
// it is and shares its storage.
QString toUpper(const QString& text)
{
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype first = -1; // the first lower-case ASCII letter
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        // Beyond ASCII the upper case can be longer than the original, as with the sharp s, so the
        // fixed-size copy below would not do.
        if (c >= 0x80)
            return text.toUpper();
        if (first < 0 && c >= u'a' && c <= u'z')
            first = i;
    }
    if (first < 0)
        return text;
    QString out(n, Qt::Uninitialized);
    QChar* d = out.data();
    std::copy_n(data, first, d);
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = data[i].unicode();
        d[i] = (c >= u'a' && c <= u'z') ? QChar(char16_t(c - 32)) : data[i];
    }
    return out;
}

QString trim(const QString& text)
{
    const QStringView kept = trimView(text);
    // An equal size means nothing was cut, so the text is shared instead of copied.
    return kept.size() == text.size() ? text : kept.toString();
}

void trimInPlace(QString& text)
{
    const QStringView kept = trimView(text);
    if (kept.size() == text.size())
        return;
    // Both numbers are taken before the text changes, because kept points into it and remove may
    // move or reallocate the characters.
    const qsizetype from = kept.data() - text.constData();
    const qsizetype size = kept.size();
    if (from > 0)
        text.remove(0, from);
    text.truncate(size);
}

// The result points into the caller's characters, which have to outlive it. A text of blanks alone
// gives an empty view, as the second loop stops at b.
QStringView trimView(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isSteelSpace(text[b]))
        ++b;
    while (e > b && isSteelSpace(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// Reads a plain decimal number with blanks allowed around it: an optional sign, digits with an
// optional point, an optional exponent. The whole text has to be used up, so "12 mm" and "1e" give
// nullopt, as does a text without a digit.
std::optional<double> parseDouble(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isSteelSpace(text[b]))
        ++b;
    while (e > b && isSteelSpace(text[e - 1]))
        --e;
    if (b == e)
        return std::nullopt;
    {
        // Common case, digits with an optional fraction that has digits on
        // both sides of the point, no sign or exponent, at most 15 digits: the digits
        // as a whole number are exact in a double, and so is the power of ten
        // below 1e22, so one division gives the correctly rounded value that
        // the full conversion below gives too.
        std::int64_t whole = 0;
        int digits = 0;
        // -1 means no point yet, otherwise the count of digits after it. "12.50" ends with whole
        // 1250, four digits and fraction 2, that is 1250 / 100.
        int fraction = -1;
        qsizetype k = b;
        // Stops after a sixteenth digit, so whole stays below 10^16 and cannot overflow; the test
        // below then turns such a number away.
        for (; k < e && digits <= 15; ++k) {
            const char16_t c = text[k].unicode();
            if (c >= u'0' && c <= u'9') {
                whole = whole * 10 + (c - u'0');
                ++digits;
                if (fraction >= 0)
                    ++fraction;
            } else if (c == u'.' && fraction < 0 && digits > 0) {
                fraction = 0;
            } else {
                break;
            }
        }
        // A fraction of 0 is a point with nothing after it, as in "12."; that is left to the
        // general path.
        if (k == e && digits > 0 && digits <= 15 && fraction != 0)
            return exactDecimal(static_cast<std::uint64_t>(whole), fraction > 0 ? fraction : 0);
    }
    QByteArray ascii;
    ascii.reserve(e - b);
    qsizetype i = b;
    // Reads as a null character past the end, so the tests below need no bounds check.
    auto at = [&](qsizetype k) { return k < e ? text[k].unicode() : u'\0'; };
    if (at(i) == u'+' || at(i) == u'-')
        ascii += char(text[i++].unicode());
    bool digits = false;
    while (at(i) >= u'0' && at(i) <= u'9') {
        ascii += char(text[i++].unicode());
        digits = true;
    }
    if (at(i) == u'.') {
        ascii += '.';
        ++i;
        while (at(i) >= u'0' && at(i) <= u'9') {
            ascii += char(text[i++].unicode());
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    if (at(i) == u'e' || at(i) == u'E') {
        QByteArray exp("e");
        qsizetype k = i + 1;
        if (at(k) == u'+' || at(k) == u'-')
            exp += char(text[k++].unicode());
        bool expDigits = false;
        while (at(k) >= u'0' && at(k) <= u'9') {
            exp += char(text[k++].unicode());
            expDigits = true;
        }
        // An exponent mark without digits makes the whole text no number, instead of ending the
        // number before the 'e'.
        if (!expDigits)
            return std::nullopt;
        ascii += exp;
        i = k;
    }
    // Something is left over that is not part of the number.
    if (i != e)
        return std::nullopt;
    bool ok = false;
    const double v = ascii.toDouble(&ok);
    if (!ok && std::isfinite(v))
        return std::nullopt;
    // A well-formed number can still be too large: "1e999" becomes infinity and is refused.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> parseInt(QStringView text)
{
    const QStringView t = trimView(text);
    if (t.isEmpty())
        return std::nullopt;
    // Lets through ASCII digits and one sign in first place, which is narrower than what
    // toLongLong takes.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!((c >= u'0' && c <= u'9') || (i == 0 && (c == u'-' || c == u'+'))))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // A lone sign or a value beyond 64 bits passes the loop above and is refused here.
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {

// Blank runs are found by a plain scan below. A text that is not valid UTF-16
// makes every pattern fail, so such a text goes to the pattern to stay alike.
bool scannable(QStringView text)
{
    return scan_detail::isValidUtf16(text.utf16(), text.size());
}

} // namespace

// Turns each run of blanks into one ASCII space: "A", two spaces, a tab and "B" become "A B". Runs
// at the ends shrink to a space too; they are not trimmed.
void collapseBlanksInPlace(QString& text)
{
    if (!scannable(text)) {
        text.replace(whiteSpaceRun(), QStringLiteral(" "));
        return;
    }
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Read through constData, so a shared text is not detached unless there is something to
    // change.
    const QChar* s = text.constData();
    // Nothing to do while every blank is a lone ASCII space.
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (isPatternSpace(c) && (c != u' ' || (i + 1 < n && isPatternSpace(s[i + 1]))))
            break;
    }
    if (i == n)
        return;
    // Never longer than the text: read ahead of where it is written, so the
    // text is its own output.
    QChar* d = text.data();
    // All before i is already right. From here o stays at or behind i, since a run of at least one
    // blank writes one space.
    qsizetype o = i;
    while (i < n) {
        if (isPatternSpace(d[i])) {
            while (i < n && isPatternSpace(d[i]))
                ++i;
            d[o++] = u' ';
        } else {
            d[o++] = d[i++];
        }
    }
    text.truncate(o);
}

QString collapseBlanks(const QString& text)
{
    // The copy shares its storage until the first write, so a text with nothing to collapse costs
    // no allocation.
    QString out = text;
    collapseBlanksInPlace(out);
    return out;
}

// Finds the first blank before asking for writable data, so a text without blanks is neither
// detached nor copied.
void removeBlanksInPlace(QString& text)
{
    if (!scannable(text)) {
        text.remove(whiteSpaceRun());
        return;
    }
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !isPatternSpace(text.constData()[i]))
        ++i;
    if (i == n)
        return;
    // Read ahead of where it is written, so the text is its own output.
    QChar* d = text.data();
    qsizetype o = i;
    for (; i < n; ++i)
        if (!isPatternSpace(d[i]))
            d[o++] = d[i];
    text.truncate(o);
}

QString removeBlanks(const QString& text)
{
    QString out = text;
    removeBlanksInPlace(out);
    return out;
}

// Splits at each X together with the blanks around it: "10 X 20X30" gives "10", "20" and "30".
// Small x counts as well when the case is ignored.
QStringList splitAtSpacedX(const QString& text, Case letterCase)
{
    const bool caseless = letterCase == Case::Insensitive;
    if (!scannable(text)) {
        static const QRegularExpression spacedX = steelRe(uR"~(\s*X\s*)~");
        static const QRegularExpression spacedXCaseless = steelRe(uR"~(\s*X\s*)~", Case::Insensitive);
        return splitRe(text, caseless ? spacedXCaseless : spacedX);
    }
    // Every X ends a part: one part more than there are X's.
    const qsizetype parts =
        1 + std::count_if(text.cbegin(), text.cend(), [caseless](QChar ch) { return ch == u'X' || (caseless && ch == u'x'); });
    // Without an X the text is the single part, with any blanks at its ends kept.
    if (parts == 1)
        return QStringList{text};
    QStringList out;
    out.reserve(parts);
    forEachSpacedXPart(text, [&out](QStringView part) { out << part.toString(); }, letterCase);
    return out;
}

// Gives the parts that QString::split gives for runs of blanks. " A B" yields "", "A", "B" when
// empty parts are kept and "A", "B" when they are skipped.
QStringList splitBlanks(const QString& text, Qt::SplitBehavior behavior)
{
    if (!scannable(text))
        return text.split(whiteSpaceRun(), behavior);
    QStringList out;
    const bool skip = behavior.testFlag(Qt::SkipEmptyParts);
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (!isPatternSpace(text[i])) {
            ++i;
            continue;
        }
        if (!skip || i > start)
            out << text.mid(start, i - start);
        while (i < n && isPatternSpace(text[i]))
            ++i;
        start = i;
    }
    // The part after the last run. With empty parts kept, a trailing run adds an empty part and an
    // empty text gives one empty part.
    if (!skip || n > start)
        out << text.mid(start);
    return out;
}

const QRegularExpression& whiteSpaceRun()
{
    // Compiled on first use and then shared by all threads; C++ guards the initialisation of a
    // local static.
    static const QRegularExpression re = csRe(u"\\s+");
    return re;
}

QString removeWholePart(const QString& text, QStringView piece)
{
    QString out = text;
    removeWholePartInPlace(out, piece);
    return out;
}

// Removes each occurrence of piece that is not part of a longer number, with the blanks around it
// and one X after it, and leaves a space. "PL 10 X 200" without "10": found at 3, start moves back
// to 2 and end on to 8, giving "PL 200".
void removeWholePartInPlace(QString& text, QStringView piece)
{
    const bool ascii = !piece.isEmpty()
        && std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.unicode() < 0x80; });
    // An empty piece takes this path as well, so the scan can rely on m being at least 1.
    if (!ascii || !scannable(text)) {
        const QRegularExpression re = cachedRe(QStringLiteral("\\s*(?<![\\d./])") + QRegularExpression::escape(piece)
                                                   + QStringLiteral("(?![\\d./])\\s*[Xx]?\\s*"),
                                               Case::Insensitive);
        text = replaceAll(text, re, QStringLiteral(" "));
        return;
    }
    // Characters that would make the piece part of another number: "10" is left alone in "110",
    // "10.5" and "1/10".
    auto joins = [](QChar c) { return isAsciiDigit(c) || c == u'.' || c == u'/'; };
    const qsizetype n = text.size();
    const qsizetype m = piece.size();
    const auto* data = reinterpret_cast<const char16_t*>(text.constData());
    const auto* word = reinterpret_cast<const char16_t*>(piece.constData());
    // Letters match in either case (and s, k as the long s, the Kelvin sign).
    const bool letters = std::any_of(piece.begin(), piece.end(), [](QChar c) { return c.isLetter(); });
    // The result is never longer than the text: it is gathered here and
    // written back over the text, which then keeps its storage.
    QVarLengthArray<char16_t, 256> out;
    qsizetype last = 0; // end of the previous match
    bool changed = false;
    for (qsizetype from = 0;;) {
        const qsizetype at = letters ? scan_detail::findAsciiCiAt(data, n, word, m, from)
                                     : scan_detail::findAt(data, n, word, m, from);
        if (at < 0)
            break;
        if ((at > 0 && joins(text[at - 1])) || (at + m < n && joins(text[at + m]))) {
            // Moves on by one, not by m, since the next occurrence may overlap the refused one.
            from = at + 1;
            continue;
        }
        qsizetype start = at;
        // Does not go back past the previous match, whose text has already been replaced.
        while (start > last && isPatternSpace(text[start - 1]))
            --start;
        qsizetype end = at + m;
        while (end < n && isPatternSpace(text[end]))
            ++end;
        // Takes one X at most; a second one stays in the text.
        if (end < n && (text[end] == u'X' || text[end] == u'x')) {
            ++end;
            while (end < n && isPatternSpace(text[end]))
                ++end;
        }
        // Keeps the text between the previous match and this one, then puts one space for all that
        // was matched.
        out.append(data + last, start - last);
        out.append(u' ');
        changed = true;
        last = end;
        from = end;
    }
    if (!changed)
        return;
    out.append(data + last, n - last);
    // data() may detach and move the text, so it is called after the last read through the older
    // pointer.
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    std::copy_n(out.constData(), out.size(), d);
    text.truncate(out.size());
}

void collapseBlanksAndTrimInPlace(QString& text)
{
    // An outer run is one character at most by the time the ends are trimmed.
    collapseBlanksInPlace(text);
    trimInPlace(text);
}

// Removes the first occurrence with a word boundary at both ends, in matching case, and leaves the
// blanks around it. "PL L" without "L": the one at 1 is refused because 'P' precedes it, the one
// at 3 goes, giving "PL ".
QString removeFirstWord(const QString& text, const QString& piece)
{
    const bool ascii = !piece.isEmpty()
        && std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii || !scannable(text))
        return replaceFirst(text,
                            cachedRe(QStringLiteral("\\b") + QRegularExpression::escape(piece) + QStringLiteral("\\b")),
                            QString());
    const qsizetype n = text.size();
    const qsizetype m = piece.size();
    const auto* data = reinterpret_cast<const char16_t*>(text.constData());
    const auto* word = reinterpret_cast<const char16_t*>(piece.constData());
    // \b is ASCII: a boundary lies between a word character and anything else.
    const bool wordFirst = isAsciiWord(piece.front());
    const bool wordLast = isAsciiWord(piece.back());
    for (qsizetype at = scan_detail::findAt(data, n, word, m); at >= 0;
         at = scan_detail::findAt(data, n, word, m, at + 1)) {
        const bool before = at > 0 && isAsciiWord(text[at - 1]);
        const bool after = at + m < n && isAsciiWord(text[at + m]);
        // A boundary needs a word character on exactly one side. So a piece that begins with a
        // letter must not follow one, while a piece that begins with '/' has to follow a word
        // character.
        if (before != wordFirst && after != wordLast) {
            QString out;
            out.reserve(n - m);
            out.append(QStringView(text).left(at));
            out.append(QStringView(text).mid(at + m));
            return out;
        }
    }
    return text;
}

// --- SteelRegex ----------------------------------------------------------

namespace {

// Per thread: the JIT stack and the match context that hands it out, sized
// as QRegularExpression sizes its own, and one match block grown as needed.
struct MatchScratch {
    pcre2_jit_stack* stack = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_match_data* data = nullptr;
    // How many offset pairs data has room for; the whole match takes one and each group another.
    uint32_t pairs = 0;
    MatchScratch()
    {
        stack = pcre2_jit_stack_create(32 * 1024, 512 * 1024, nullptr);
        context = pcre2_match_context_create(nullptr);
        // Without a callback the last argument is the stack itself. A JIT stack serves one match
        // at a time, hence one per thread.
        pcre2_jit_stack_assign(context, nullptr, stack);
    }
    ~MatchScratch()
    {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
    }
    // Gives a block with room for at least the wanted pairs; it grows and does not shrink. Growing
    // frees the old block, so offsets have to be copied out before the next call.
    pcre2_match_data* dataFor(uint32_t wanted)
    {
        if (!data || pairs < wanted) {
            pcre2_match_data_free(data);
            data = pcre2_match_data_create(wanted, nullptr);
            pairs = wanted;
        }
        return data;
    }
    // The last text found valid, held so that its text cannot change while
    // it is kept.
    QString lastValid;
};

MatchScratch& scratchSlow()
{
    thread_local MatchScratch s;
    return s;
}

// The thread's scratch through a plain pointer: the object itself has a
// constructor, so every use of it would check its guard again.
MatchScratch& scratch()
{
    thread_local MatchScratch* s = nullptr;
    if (!s) [[unlikely]]
        s = &scratchSlow();
    return *s;
}

constexpr qsizetype kReadAgainBelow = 256;

// matchableFrom with the thread's scratch from `scratchOf`, asked only for a
// long text (one thread-local look-up a match at most).
template <typename ScratchOf>
bool matchableWith(ScratchOf&& scratchOf, const QString& subject, qsizetype offset, TextIs known)
{
    if (offset < 0 || offset > subject.size())
        return false;
    // A start between the two halves of a surrogate pair is not a character boundary, which PCRE2
    // requires when its own check is turned off.
    if (offset > 0 && offset < subject.size() && subject.at(offset).isLowSurrogate()
        && subject.at(offset - 1).isHighSurrogate())
        return false;
    // The caller vouches for the text alone; the offset has been checked above in any case.
    if (known == TextIs::ValidUtf16)
        return true;
    const auto* data = reinterpret_cast<const char16_t*>(subject.constData());
    // A short text is read again: that costs less than holding it.
    if (subject.size() <= kReadAgainBelow)
        return scan_detail::isValidUtf16(data, subject.size());
    MatchScratch& s = scratchOf();
    // Address and length are enough: lastValid holds a reference to the block, so a writer
    // elsewhere detaches and gets a new address.
    if (subject.constData() == s.lastValid.constData() && subject.size() == s.lastValid.size())
        return true;
    if (!scan_detail::isValidUtf16(data, subject.size()))
        return false;
    // Borrowed data can change while its address stays the same, so it is not remembered.
    if (subject.data_ptr().isMutable())
        s.lastValid = subject;
    return true;
}

} // namespace

bool matchableFrom(const QString& subject, qsizetype offset, TextIs known)
{
    return matchableWith(scratch, subject, offset, known);
}

namespace {

pcre2_code* codeOf(const std::shared_ptr<void>& p)
{
    return static_cast<pcre2_code*>(p.get());
}

} // namespace

QString SteelMatch::captured(int n) const
{
    // The start is negative for a group that took no part, which gives a null string.
    const qsizetype start = capturedStart(n);
    if (start < 0)
        return QString();
    return m_subject.mid(start, capturedEnd(n) - start);
}

// Compiles the translated pattern with PCRE2 directly. If that fails, m_code holds null and each
// attempt returns no match.
SteelRegex::SteelRegex(QStringView pattern, Case c)
{
    const QString translated = translatePattern(pattern);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    const uint32_t options = PCRE2_UTF | (c == Case::Insensitive ? PCRE2_CASELESS : 0);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.utf16()), PCRE2_SIZE(translated.size()),
                                     options, &error, &errorOffset, nullptr);
    Q_ASSERT_X(code, "SteelRegex", qPrintable(pattern.toString()));
    if (code) {
        // If the JIT compiler declines, m_jit stays false and attempt runs pcre2_match instead.
        m_jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &m_captures);
    }
    // The last owner frees the code. The pointer is untyped, so the deleter has to restore the
    // type.
    m_code = std::shared_ptr<void>(code, [](void* p) { pcre2_code_free(static_cast<pcre2_code*>(p)); });
}

// Runs one match from offset and copies its result into an object of its own. afterEmpty says that
// the previous match was empty and ended at offset, so finding the same one again has to be
// prevented.
SteelMatch SteelRegex::attempt(const QString& subject, qsizetype offset, bool afterEmpty, TextIs known) const
{
    SteelMatch m;
    pcre2_code* code = codeOf(m_code);
    if (!code || offset < 0 || offset > subject.size())
        return m;
    const uint32_t captures = m_captures;
    auto& s = scratch();
    // Pair 0 is the whole match, so a pattern with two groups needs three pairs.
    pcre2_match_data* data = s.dataFor(captures + 1);
    // A text that is not valid UTF-16, or a start inside a surrogate pair,
    // matches nothing. The text is checked here once, not by every PCRE2
    // call: the parser runs many patterns over the same text.
    if (!matchableWith([&s]() -> MatchScratch& { return s; }, subject, offset, known))
        return m;
    constexpr uint32_t kChecked = PCRE2_NO_UTF_CHECK;
    const auto text = reinterpret_cast<PCRE2_SPTR>(subject.constData());
    const auto length = PCRE2_SIZE(subject.size());
    int rc = 0;
    if (afterEmpty) {
        // As QRegularExpression: the same place once more, anchored and not
        // empty, then one character (a whole surrogate pair) further on.
        rc = pcre2_match(code, text, length, PCRE2_SIZE(offset), kChecked | PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED,
                         data, s.context);
        // With "a*" on "ba", the match at 0 is empty and no other starts there, so the search goes
        // on from 1 and finds the "a".
        if (rc == PCRE2_ERROR_NOMATCH) {
            ++offset;
            if (offset < subject.size() && subject.at(offset).isLowSurrogate())
                ++offset;
            // The empty match was at the very end, so there is nothing further to try.
            if (offset > subject.size())
                return m;
            rc = pcre2_match(code, text, length, PCRE2_SIZE(offset), kChecked, data, s.context);
        }
    } else if (m_jit) {
        // The text and the start are checked above, which is all that
        // pcre2_match adds before it runs the same machine code.
        rc = pcre2_jit_match(code, text, length, PCRE2_SIZE(offset), 0, data, s.context);
    } else {
        rc = pcre2_match(code, text, length, PCRE2_SIZE(offset), kChecked, data, s.context);
    }
    // Covers a plain miss and also errors such as a match limit or an exhausted JIT stack; both
    // come out as no match.
    if (rc < 0)
        return m;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    m.m_groups = int(captures + 1);
    // Each group needs a start and an end. The list is sized before its address is taken, as
    // resizing could move it.
    if (m.m_groups > SteelMatch::kInlineGroups)
        m.m_more.resize(std::size_t(m.m_groups) * 2);
    qsizetype* out = m.offsets();
    // Groups past the count returned took no part (rc is at least 1 here).
    const uint32_t returned = std::min(uint32_t(rc), captures + 1) * 2;
    uint32_t i = 0;
    for (; i < returned; ++i)
        out[i] = ov[i] == PCRE2_UNSET ? qsizetype(-1) : qsizetype(ov[i]);
    for (; i < (captures + 1) * 2; ++i)
        out[i] = -1;
    // Only a match keeps the text (a failed one has no groups to read).
    QString held(subject);
    m.m_subject.swap(held);
    m.m_matched = true;
    return m;
}

SteelMatch SteelRegex::match(const QString& subject, qsizetype offset, TextIs known) const
{
    return attempt(subject, offset, false, known);
}

// Looks one match ahead: the first is found here, the others by next(). The iterator keeps a
// pointer to this object, which therefore has to outlive it.
SteelMatchIterator SteelRegex::globalMatch(const QString& subject) const
{
    SteelMatchIterator it;
    it.m_re = this;
    it.m_next = attempt(subject, 0, false, TextIs::Unchecked);
    // A match means the text was valid; held by the match (and not over
    // borrowed data), it stays so for the later attempts.
    if (it.m_next.hasMatch() && it.m_next.m_subject.data_ptr().isMutable())
        it.m_known = TextIs::ValidUtf16;
    return it;
}

// Hands out the waiting match and looks for the one after it. Call it while hasNext() holds, since
// a failed attempt keeps no text to go on with.
SteelMatch SteelMatchIterator::next()
{
    SteelMatch current = std::move(m_next);
    const qsizetype start = current.capturedStart(0);
    const qsizetype end = current.capturedEnd(0);
    // Goes on from where this match ended; equal start and end mark it as empty, so the next
    // attempt does not stay on it.
    m_next = m_re->attempt(current.m_subject, end, start == end, m_known);
    return current;
}

// Collects the text between the matches. "1,2," split at "," gives "1", "2" and an empty part;
// without a match the whole text is the one part.
QStringList splitRe(const QString& text, const SteelRegex& re)
{
    QStringList out;
    qsizetype last = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out << text.mid(last, m.capturedStart(0) - last);
        last = m.capturedEnd(0);
    }
    out << text.mid(last);
    return out;
}

} // namespace ferrolyn::steel
