#pragma once

// Regular-expression helpers of the steel parsers.
//
// The description patterns were written for a flavour in which `\d` and `\b`
// are ASCII-only, `\s` also covers the Unicode blanks (no-break space, the
// U+2000 spaces, line and paragraph separators, ideographic space, BOM), `$`
// matches only at the very end of the text and `.` stops at any line
// terminator. PCRE2 differs on the last three, so `steelRe` rewrites a pattern
// into PCRE2 with those meanings before compiling it. Unicode properties stay
// off, which keeps `\d`, `\w` and `\b` ASCII.

#include <QRegularExpression>
#include <QString>
#include <QStringBuilder>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <string_view>
#include <type_traits>

namespace ferrolyn::steel {

enum class Case { Sensitive, Insensitive };

// Rewrites `pattern` as described above (exposed for tests).
QString translatePattern(QStringView pattern);

// What a caller already knows of a text it matches: a text found valid
// UTF-16 (for one, a text of ASCII characters only) is not read again for
// it. The start is checked either way.
enum class TextIs : std::uint8_t { Unchecked, ValidUtf16 };

// Compiles a translated pattern (JIT-optimised). Call it from a function-local
// static so every pattern is compiled once.
QRegularExpression steelRe(QStringView pattern, Case c = Case::Sensitive);

// A pattern built at run time (from a piece of the text), compiled once per
// thread and kept in a small cache.
QRegularExpression cachedRe(const QString& pattern, Case c = Case::Sensitive);

// A compiled pattern matched through PCRE2 directly, with the results and the
// global-match stepping of QRegularExpression (UTF-16 checked, an empty match
// retried anchored and non-empty, then one character on) but without its
// per-match allocations. The parser's fixed patterns use it.
class SteelMatch {
public:
    bool hasMatch() const { return m_matched; }
    qsizetype capturedStart(int n = 0) const { return n >= 0 && n < m_groups ? offsets()[2 * n] : -1; }
    qsizetype capturedEnd(int n = 0) const { return n >= 0 && n < m_groups ? offsets()[2 * n + 1] : -1; }
    qsizetype capturedLength(int n = 0) const { return capturedStart(n) < 0 ? 0 : capturedEnd(n) - capturedStart(n); }
    // The text of group `n`; a null text when it took no part in the match.
    QString captured(int n = 0) const;
    // The same as a view into the matched text (valid while the match lives).
    QStringView capturedView(int n = 0) const
    {
        const qsizetype start = capturedStart(n);
        return start < 0 ? QStringView() : QStringView(m_subject).mid(start, capturedEnd(n) - start);
    }

private:
    friend class SteelRegex;
    friend class SteelMatchIterator;
    // Start and end per group, -1 when unset; most patterns fit the inline room.
    static constexpr int kInlineGroups = 12;
    const qsizetype* offsets() const { return m_groups <= kInlineGroups ? m_inline : m_more.data(); }
    qsizetype* offsets() { return m_groups <= kInlineGroups ? m_inline : m_more.data(); }
    QString m_subject;
    int m_groups = 0;
    qsizetype m_inline[2 * kInlineGroups];
    std::vector<qsizetype> m_more;
    bool m_matched = false;
};

class SteelRegex;

class SteelMatchIterator {
public:
    bool hasNext() const { return m_next.hasMatch(); }
    SteelMatch next();

private:
    friend class SteelRegex;
    const SteelRegex* m_re = nullptr;
    SteelMatch m_next;
    // The text was found valid by the first attempt and is held by the
    // match, so it cannot change.
    TextIs m_known = TextIs::Unchecked;
};

class SteelRegex {
public:
    // `pattern` is written in the descriptions' flavour and translated as by steelRe.
    SteelRegex(QStringView pattern, Case c);
    SteelMatch match(const QString& subject, qsizetype offset = 0, TextIs known = TextIs::Unchecked) const;
    SteelMatchIterator globalMatch(const QString& subject) const;

private:
    friend class SteelMatchIterator;
    // One attempt; `afterEmpty` repeats Qt's handling of a previous empty match.
    SteelMatch attempt(const QString& subject, qsizetype offset, bool afterEmpty, TextIs known) const;
    std::shared_ptr<void> m_code;
    uint32_t m_captures = 0;
    // Compiled to machine code: unanchored attempts call it directly.
    bool m_jit = false;
};

// One of the parser's fixed patterns: constant-initialized, so its
// declaration costs no guard check on every call, and compiled on its first
// use (once, whichever thread gets there first); the compiled form is kept
// for the program's life. `pattern` must outlive it (a literal).
class SteelPattern {
public:
    constexpr SteelPattern(QStringView pattern, Case c) : m_pattern(pattern), m_case(c) {}
    [[gnu::always_inline]] const SteelRegex& get() const
    {
        if (const SteelRegex* re = m_compiled.load(std::memory_order_acquire)) [[likely]]
            return *re;
        return compile();
    }
    [[gnu::always_inline]] operator const SteelRegex&() const { return get(); }
    SteelMatch match(const QString& subject, qsizetype offset = 0, TextIs known = TextIs::Unchecked) const
    {
        return get().match(subject, offset, known);
    }
    SteelMatchIterator globalMatch(const QString& subject) const { return get().globalMatch(subject); }

private:
    [[gnu::cold, gnu::noinline]] const SteelRegex& compile() const
    {
        auto* fresh = new SteelRegex(m_pattern, m_case);
        const SteelRegex* expected = nullptr;
        if (m_compiled.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            return *fresh;
        delete fresh; // another thread compiled it first
        return *expected;
    }
    QStringView m_pattern;
    Case m_case;
    mutable std::atomic<const SteelRegex*> m_compiled{nullptr};
};

inline std::optional<QString> group(const SteelMatch& m, int n)
{
    if (m.capturedStart(n) < 0)
        return std::nullopt;
    return m.captured(n);
}

namespace cat_detail {
inline QStringView piece(QStringView v) { return v; }
inline QChar piece(QChar c) { return c; }
} // namespace cat_detail

// The pieces (texts, views, characters) one after another in one text,
// allocated once at its final size (Qt's string builder).
template <typename... Pieces>
QString cat(const Pieces&... pieces)
{
    static_assert(sizeof...(Pieces) >= 2, "cat joins two pieces or more");
    return (... % cat_detail::piece(pieces));
}

// Replaces every match by what `fn` gives, or keeps it when `fn` gives none
// (no copy of it is made). When every match is kept or replaced by its own
// text, `text` itself is returned (no copy is built).
template <typename Fn>
    requires std::is_invocable_r_v<std::optional<QString>, Fn, const SteelMatch&>
    && (!std::is_invocable_r_v<QString, Fn, const SteelMatch&>)
QString replaceAll(const QString& text, const SteelRegex& re, Fn&& fn)
{
    auto it = re.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    bool changed = false;
    qsizetype last = 0;
    while (it.hasNext()) {
        const auto m = it.next();
        const qsizetype start = m.capturedStart(0);
        const std::optional<QString> with = fn(m);
        if (!with)
            continue;
        const QStringView matched = QStringView(text).mid(start, m.capturedEnd(0) - start);
        if (!changed) {
            if (*with == matched)
                continue;
            changed = true;
            out.reserve(text.size() + with->size());
        }
        out += QStringView(text).mid(last, start - last);
        out += *with;
        last = m.capturedEnd(0);
    }
    if (!changed)
        return text;
    out += QStringView(text).mid(last);
    return out;
}
// The same with a replacement for every match.
template <typename Fn>
    requires std::is_invocable_r_v<QString, Fn, const SteelMatch&>
QString replaceAll(const QString& text, const SteelRegex& re, Fn&& fn)
{
    return replaceAll(text, re, [&fn](const SteelMatch& m) -> std::optional<QString> { return fn(m); });
}
inline QString replaceAll(const QString& text, const SteelRegex& re, const QString& with)
{
    return replaceAll(text, re, [&](const SteelMatch&) { return with; });
}
template <typename Fn>
    requires std::is_invocable_r_v<QString, Fn, const SteelMatch&>
QString replaceFirst(const QString& text, const SteelRegex& re, Fn&& fn)
{
    const auto m = re.match(text);
    if (!m.hasMatch())
        return text;
    const qsizetype start = m.capturedStart(0);
    const qsizetype end = m.capturedEnd(0);
    const QString with = fn(m);
    const qsizetype size = text.size() - (end - start) + with.size();
    if (size == 0)
        return text.left(start) + with + text.mid(end);
    // Built in one allocation.
    QString out;
    out.reserve(size);
    out.append(QStringView(text).left(start));
    out.append(with);
    out.append(QStringView(text).mid(end));
    return out;
}
inline QString replaceFirst(const QString& text, const SteelRegex& re, const QString& with)
{
    return replaceFirst(text, re, [&](const SteelMatch&) { return with; });
}
// Splits at every match, keeping empty parts (as QString::split with a pattern).
QStringList splitRe(const QString& text, const SteelRegex& re);

inline SteelRegex csFast(QStringView pattern) { return SteelRegex(pattern, Case::Sensitive); }
inline SteelRegex ciFast(QStringView pattern) { return SteelRegex(pattern, Case::Insensitive); }

// Shorthands for the common case-insensitive flag.
inline QRegularExpression ciRe(QStringView pattern) { return steelRe(pattern, Case::Insensitive); }
inline QRegularExpression csRe(QStringView pattern) { return steelRe(pattern, Case::Sensitive); }

inline bool matches(const QRegularExpression& re, const QString& text)
{
    return re.match(text).hasMatch();
}

// Replaces every non-overlapping match, left to right, by what `fn` returns.
template <typename Fn>
    requires std::is_invocable_r_v<QString, Fn, const QRegularExpressionMatch&>
QString replaceAll(const QString& text, const QRegularExpression& re, Fn&& fn)
{
    auto it = re.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    qsizetype last = 0;
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart(0) - last);
        out += fn(m);
        last = m.capturedEnd(0);
    }
    out += QStringView(text).mid(last);
    return out;
}
// Replaces every match by a fixed text (no group references).
QString replaceAll(const QString& text, const QRegularExpression& re, const QString& with);
// Replaces the first match only.
QString replaceFirst(const QString& text, const QRegularExpression& re,
                     const std::function<QString(const QRegularExpressionMatch&)>& fn);
QString replaceFirst(const QString& text, const QRegularExpression& re, const QString& with);

// Removes the first plain-text occurrence of `piece` (nothing when it is empty or absent).
QString removeFirstLiteral(const QString& text, const QString& piece);

// Splits at every match of `re`, keeping empty parts.
QStringList splitRe(const QString& text, const QRegularExpression& re);

// A group as text, or none when it did not take part in the match.
std::optional<QString> group(const QRegularExpressionMatch& m, int n);

// Lenient decimal reading: surrounding white space allowed, an optional sign,
// digits with an optional fraction (".5" and "5." too) and an optional exponent.
// No hex, no "NaN" or "Infinity"; a non-finite result is rejected.
std::optional<double> parseDouble(QStringView text);
inline std::optional<double> parseDouble(const QString& text) { return parseDouble(QStringView(text)); }
// Whole number (optional sign, digits only, surrounding white space allowed)
// that fits a 64-bit integer.
std::optional<qint64> parseInt(QStringView text);
inline std::optional<qint64> parseInt(const QString& text) { return parseInt(QStringView(text)); }

// Cheap necessary conditions, checked before a pattern runs: a pattern that
// needs a character or word the text lacks cannot match.
inline bool has(const QString& t, QChar c) { return t.contains(c); }
// A plain scan: cheaper than QString::contains for the short words used here.
bool has(const QString& t, QStringView word);
// Ignoring case; for an ASCII word a fast scan that also lets the long s and
// the Kelvin sign stand for s and k, as caseless patterns do.
bool hasCi(const QString& t, QStringView word);

namespace scan_detail {

// The scans below read four UTF-16 units as one 64-bit word and pass over a
// word that holds none of the units they look for.
inline std::uint64_t block4(const char16_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
constexpr std::uint64_t kLanes = 0x0001000100010001ull;
inline std::uint64_t spread(char16_t c)
{
    return kLanes * c;
}
// One of the four units of `v` is `c` (the usual zero-lane test: a borrow
// only starts at a lane that is zero).
inline bool blockHas(std::uint64_t v, char16_t c)
{
    const std::uint64_t x = v ^ spread(c);
    return ((x - kLanes) & ~x & 0x8000800080008000ull) != 0;
}

// The first index in [from, last] at which `at` holds, or -1. A block of four
// for which `skip` holds is passed over whole: `skip` may only hold when `at`
// holds nowhere in the block.
template <typename Skip, typename At>
inline qsizetype findFirst(const char16_t* data, qsizetype from, qsizetype last, Skip skip, At at)
{
    qsizetype i = from;
    for (; i + 3 <= last; i += 4) {
        if (skip(block4(data + i)))
            continue;
        for (qsizetype k = i; k < i + 4; ++k)
            if (at(k))
                return k;
    }
    for (; i <= last; ++i)
        if (at(i))
            return i;
    return -1;
}

// The first index at or after `from` where `w` (of length `n`) starts, or -1.
inline qsizetype findAt(const char16_t* data, qsizetype size, const char16_t* w, qsizetype n, qsizetype from = 0)
{
    if (n == 0)
        return from <= size ? from : -1;
    const char16_t first = w[0];
    return findFirst(
        data, from, size - n, [first](std::uint64_t v) { return !blockHas(v, first); },
        [=](qsizetype i) {
            if (data[i] != first)
                return false;
            qsizetype k = 1;
            while (k < n && data[i + k] == w[k])
                ++k;
            return k == n;
        });
}

inline bool hasAt(const char16_t* data, qsizetype size, const char16_t* w, qsizetype n)
{
    return findAt(data, size, w, n) >= 0;
}

inline char16_t asciiFold(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    if (c == 0x017F)
        return u's';
    if (c == 0x212A)
        return u'k';
    return c;
}

// Where the ASCII word `w` next occurs in `data` from `from` on, ignoring
// case, or -1; `isFirst` and `skip` find the characters that fold to its
// first one.
template <typename IsFirst, typename Skip>
inline qsizetype findAsciiCi(const char16_t* data, qsizetype size, const char16_t* w, qsizetype n, qsizetype from,
                             IsFirst isFirst, Skip skip)
{
    return findFirst(data, from, size - n, skip, [=](qsizetype i) {
        if (!isFirst(data[i]))
            return false;
        qsizetype k = 1;
        while (k < n && asciiFold(data[i + k]) == asciiFold(w[k]))
            ++k;
        return k == n;
    });
}

// The same for any ASCII word `w` (not empty): what a caseless pattern
// finds for it.
inline qsizetype findAsciiCiAt(const char16_t* data, qsizetype size, const char16_t* w, qsizetype n,
                               qsizetype from = 0)
{
    // The characters that fold to the word's first one: for a letter, its two
    // cases (an OR with 0x20 folds both, and nothing else, onto the lower
    // one), and for s and k the long s or the Kelvin sign too.
    const char16_t first = asciiFold(w[0]);
    if (first < u'a' || first > u'z')
        return findAsciiCi(
            data, size, w, n, from, [first](char16_t c) { return c == first; },
            [first](std::uint64_t v) { return !blockHas(v, first); });
    const std::uint64_t lower = spread(0x20);
    if (first != u's' && first != u'k')
        return findAsciiCi(
            data, size, w, n, from, [first](char16_t c) { return char16_t(c | 0x20) == first; },
            [first, lower](std::uint64_t v) { return !blockHas(v | lower, first); });
    const char16_t other = first == u's' ? char16_t(0x017F) : char16_t(0x212A);
    return findAsciiCi(
        data, size, w, n, from, [first, other](char16_t c) { return char16_t(c | 0x20) == first || c == other; },
        [first, other, lower](std::uint64_t v) { return !blockHas(v | lower, first) && !blockHas(v, other); });
}

// `w` is ASCII.
inline bool hasAsciiCi(const char16_t* data, qsizetype size, const char16_t* w, qsizetype n)
{
    return n == 0 || findAsciiCiAt(data, size, w, n) >= 0;
}

// False for a text with a lone surrogate, as QStringView::isValidUtf16.
inline bool isValidUtf16(const char16_t* p, qsizetype n)
{
    // Eight units at a time while none has its top bit set (every surrogate
    // does), which is all of an ASCII text.
    constexpr std::uint64_t kTop = 0x8000800080008000ull;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8)
        if (((block4(p + i) | block4(p + i + 4)) & kTop) != 0)
            break;
    if (i + 8 > n) {
        // The rest, as the last eight units when there are that many.
        bool high = false;
        if (n >= 8) {
            high = ((block4(p + n - 8) | block4(p + n - 4)) & kTop) != 0;
        } else {
            for (qsizetype k = i; k < n; ++k)
                high = high || p[k] >= 0x8000;
        }
        if (!high)
            return true;
    }
    auto surrogate = [](char16_t c) { return (c & 0xF800) == 0xD800; };
    const std::uint64_t mask = spread(0xF800);
    i = findFirst(
        p, i, n - 1, [mask](std::uint64_t v) { return !blockHas(v & mask, 0xD800); },
        [&](qsizetype k) { return surrogate(p[k]); });
    if (i < 0)
        return true;
    for (; i < n; ++i) {
        if (!surrogate(p[i]))
            continue;
        if (p[i] >= 0xDC00 || i + 1 == n || (p[i + 1] & 0xFC00) != 0xDC00)
            return false;
        ++i;
    }
    return true;
}

} // namespace scan_detail

// Whether a pattern can match `subject` from `offset` at all: the start is
// inside the text and not inside a surrogate pair, and the text is valid
// UTF-16. A text of up to 256 units is read again each time (cheaper than
// holding it); of a longer one, the last found valid is kept per thread, as
// the patterns and scanners of one parse run over the same text many times;
// a text over borrowed data is checked every time, as it could change at the
// same place. With TextIs::ValidUtf16 only the start is checked.
bool matchableFrom(const QString& subject, qsizetype offset, TextIs known = TextIs::Unchecked);

// The same for a literal word, its length known at compile time.
template <std::size_t N>
inline bool has(const QString& t, const char16_t (&word)[N])
{
    return scan_detail::hasAt(reinterpret_cast<const char16_t*>(t.constData()), t.size(), word, qsizetype(N - 1));
}
template <std::size_t N>
inline bool hasCi(const QString& t, const char16_t (&word)[N])
{
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (word[i] >= 0x80)
            return hasCi(t, QStringView(word, qsizetype(N - 1)));
    return scan_detail::hasAsciiCi(reinterpret_cast<const char16_t*>(t.constData()), t.size(), word,
                                   qsizetype(N - 1));
}

// A set of characters as CharFacts tests it: ASCII ones as bits, anything
// beyond ASCII as one flag. Made at compile time from a literal.
struct CharMask {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool other = false;

    template <std::size_t N>
    consteval CharMask(const char16_t (&chars)[N]) // NOLINT: converts from a literal on purpose
    {
        for (std::size_t i = 0; i + 1 < N; ++i)
            add(chars[i]);
    }
    constexpr explicit CharMask(std::u16string_view chars)
    {
        for (const char16_t c : chars)
            add(c);
    }

private:
    constexpr void add(char16_t c)
    {
        if (c < 64)
            low |= std::uint64_t(1) << c;
        else if (c < 128)
            high |= std::uint64_t(1) << (c - 64);
        else
            other = true;
    }
};

// Which ASCII characters a text may hold, found in one pass, so that a check
// for a character or word the text lacks is answered without reading it
// again: a "no" is sure, a "yes" leaves the exact check to run. CharFacts
// holds the text while its facts are kept: it cannot change under them, and
// a text at the same place and of the same size is the same text.
// OwnTextFacts holds nothing (no reference count is touched): it is for a
// text whose owner lets go of the facts or gives them anew (`letGo`,
// `rebind`, `of`) whenever that text changes or is replaced, so that a
// later text at the same place is never taken for it.
template <bool Holds>
class BasicCharFacts {
public:
    [[gnu::always_inline]] const BasicCharFacts& of(const QString& t)
    {
        if (!isOf(t))
            read(t);
        return *this;
    }
    // These facts are for `t` as it is now.
    [[gnu::always_inline]] bool isOf(const QString& t) const
    {
        if constexpr (Holds)
            return m_held && t.constData() == m_text.constData() && t.size() == m_text.size();
        else
            return m_held && t.constData() == m_data && t.size() == m_size;
    }
    // Keeps these facts for `t`, a text with no character that their own
    // text lacks (that text with some taken out): every answer below stays
    // true as a "may".
    void keepFor(const QString& t)
    {
        m_held = m_held && t.data_ptr().isMutable();
        bindText(t);
    }
    // Stops holding the text (so it can be changed in place); `rebind` may
    // then give the facts to the changed text.
    void letGo()
    {
        m_held = false;
        if constexpr (Holds)
            m_text = QString();
    }
    // These facts, widened by `added`, for `t`: a text that holds no
    // character the facts' own text lacked other than those of `added`.
    void rebind(const QString& t, CharMask added)
    {
        m_low |= added.low;
        m_high |= added.high;
        m_other = m_other || added.other;
        m_held = t.data_ptr().isMutable();
        bindText(t);
    }
    // The characters of `other` (not its text), for `t` as by `rebind`.
    template <bool OtherHolds>
    void adopt(const BasicCharFacts<OtherHolds>& other, const QString& t, CharMask added)
    {
        m_low = other.m_low;
        m_high = other.m_high;
        m_other = other.m_other;
        rebind(t, added);
    }
    // Every one of `chars` may be in the text (a character beyond ASCII
    // whenever the text holds any such character).
    [[gnu::always_inline]] bool may(CharMask chars) const
    {
        return (m_low & chars.low) == chars.low && (m_high & chars.high) == chars.high && (m_other || !chars.other);
    }
    // The same for ASCII letters (given in upper case) in either case; S and
    // K also as the long s and the Kelvin sign, as the caseless checks take them.
    bool mayCi(CharMask letters) const { return (eitherCase() & letters.high) == letters.high; }
    // One of the ASCII letters (upper case) may be there, in either case.
    bool mayAnyCi(CharMask letters) const { return (eitherCase() & letters.high) != 0; }
    bool digit() const { return ((m_low >> u'0') & 0x3FF) != 0; }
    bool beyondAscii() const { return m_other; }
    // A lower-case ASCII letter may be there.
    bool lowerAscii() const { return (m_high & kLowerLetters) != 0; }
    // These facts, for an ASCII text, moved to `t`: that text with its
    // lower-case letters written in upper case.
    void upperCased(const QString& t)
    {
        m_high = (m_high & ~kLowerLetters) | ((m_high & kLowerLetters) >> 32);
        rebind(t, u"");
    }

private:
    template <bool>
    friend class BasicCharFacts;
    // Finds the facts of `t` (out of line: the check above is what most
    // calls need).
    void read(const QString& t);
    // Ties the facts to `t` (held only when `m_held`).
    void bindText(const QString& t)
    {
        if constexpr (Holds) {
            m_text = m_held ? t : QString();
        } else {
            m_data = t.constData();
            m_size = t.size();
        }
    }
    // The upper-case letter bits of `m_high`, set for either case: a lower
    // case letter sits 32 bits above its upper case.
    std::uint64_t eitherCase() const
    {
        constexpr std::uint64_t longSAndKelvin = (std::uint64_t(1) << (u'S' - 64)) | (std::uint64_t(1) << (u'K' - 64));
        return m_high | (m_high >> 32) | (m_other ? longSAndKelvin : 0);
    }
    // The bits of a to z in `m_high`.
    static constexpr std::uint64_t kLowerLetters = ((std::uint64_t(1) << 26) - 1) << (u'a' - 64);
    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
    bool m_other = false;
    bool m_held = false;
    struct NoText {};
    [[no_unique_address]] std::conditional_t<Holds, QString, NoText> m_text;
    const QChar* m_data = nullptr;
    qsizetype m_size = 0;
};

using CharFacts = BasicCharFacts<true>;
using OwnTextFacts = BasicCharFacts<false>;
extern template class BasicCharFacts<true>;
extern template class BasicCharFacts<false>;

// What stands next to a digit or a blank in an ASCII text, read in one
// pass, so that the checks for a character beside a digit or a blank are
// answered without walking the text again. Like CharFacts, a "no" is sure
// and a "yes" leaves the exact check to run; a text beyond ASCII is not
// read and every answer is "yes". Blanks here are those of `isSteelSpace`
// within ASCII (tab to carriage return and space). Only the characters of
// `kNeighbourChars` are kept, one bit each (a letter's two cases share it,
// X and x aside), so that the pass stays short.
struct NeighbourFacts {
    // A set of those characters, made at compile time from a literal (a
    // character not among them does not compile).
    struct Chars {
        std::uint32_t bits = 0;
        template <std::size_t N>
        consteval Chars(const char16_t (&chars)[N]) // NOLINT: converts from a literal on purpose
        {
            for (std::size_t i = 0; i + 1 < N; ++i) {
                if (bitOf(chars[i]) == 0)
                    throw "not a character NeighbourFacts keeps";
                bits |= bitOf(chars[i]);
            }
        }
        // The same at run time: a character not kept adds nothing.
        constexpr explicit Chars(std::u16string_view chars)
        {
            for (const char16_t c : chars)
                bits |= bitOf(c);
        }
    };
    static constexpr std::uint32_t bitOf(char16_t c)
    {
        constexpr std::u16string_view letters = u"SNRTPWML";
        for (std::size_t i = 0; i < letters.size(); ++i)
            if (c == letters[i] || c == letters[i] + 32)
                return std::uint32_t(1) << i;
        if (c == u'X')
            return 1u << 8;
        if (c == u'x')
            return 1u << 9;
        if (c == u'/')
            return 1u << 10;
        if (c == u'"')
            return 1u << 11;
        if (c >= u'0' && c <= u'9')
            return 1u << 12;
        return 0;
    }

    std::uint32_t afterDigit = 0;  // characters with an ASCII digit right before them
    std::uint32_t beforeDigit = 0; // characters with an ASCII digit right after them
    std::uint32_t afterBlank = 0;  // characters with a blank right before them
    std::uint32_t beforeBlank = 0; // characters with a blank right after them
    bool ascii = false;

    // The facts of `t`; `ascii` tells that `t` holds nothing beyond ASCII
    // (without it the text is not read).
    static NeighbourFacts of(const QString& t, bool ascii);
    // One of `chars` right after a digit (hasPair(digit, chars)).
    bool mayAfterDigit(Chars chars) const { return !ascii || (afterDigit & chars.bits) != 0; }
    bool mayBeforeDigit(Chars chars) const { return !ascii || (beforeDigit & chars.bits) != 0; }
    bool mayAfterBlank(Chars chars) const { return !ascii || (afterBlank & chars.bits) != 0; }
    bool mayBeforeBlank(Chars chars) const { return !ascii || (beforeBlank & chars.bits) != 0; }
    // One of `before`, blanks, then one of `after` (hasPairAcrossBlanks).
    bool mayAcrossBlanks(Chars before, Chars after) const
    {
        return !ascii || ((beforeBlank & before.bits) != 0 && (afterBlank & after.bits) != 0);
    }
};

// QStringView::startsWith(prefix, Qt::CaseInsensitive) for an ASCII
// `prefix`, by hand while the text compared is ASCII.
inline bool startsWithCi(QStringView t, std::u16string_view prefix)
{
    if (std::size_t(t.size()) < prefix.size())
        return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char16_t c = t[qsizetype(i)].unicode();
        if (c >= 0x80)
            return t.startsWith(QStringView(prefix.data(), qsizetype(prefix.size())), Qt::CaseInsensitive);
        if (lower(c) != lower(prefix[i]))
            return false;
    }
    return true;
}
// QString::compare(name, Qt::CaseInsensitive) == 0 for an ASCII `name`.
inline bool equalsCi(QStringView t, std::u16string_view name)
{
    return std::size_t(t.size()) == name.size() && startsWithCi(t, name);
}

bool startsWithDigitAfterBlanks(const QString& t);
// The ASCII word `word` (either case) with no ASCII letter, digit or
// underscore on either side: what `\bWORD\b` needs in a caseless pattern.
bool hasWordCi(const QString& t, QStringView word);
// A run of exactly three ASCII digits, the first not 0, with no word
// character before it and a blank of the \s class or the end after it:
// what `\b([1-9]\d{2})\b(?=\s|$)` needs.
bool hasLoneThreeDigits(const QString& t);
// A run of exactly three ASCII digits starting 10 or 11, with no word
// character before it and a blank of the \s class or the end after it.
bool hasLoneTenOrEleven(const QString& t);
bool hasBlank(const QString& t);
// `count` or more ASCII digits in a row somewhere in the text.
bool hasDigitRun(const QString& t, int count);
// One of `letters` (either case) directly followed by an ASCII digit.
bool hasLetterBeforeDigit(const QString& t, QStringView letters);
inline bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
// The same as a function object, for scans that take the test as an
// argument: called inline where a function pointer would be called through.
struct IsAsciiDigit {
    bool operator()(QChar c) const { return isAsciiDigit(c); }
};
// A word character of the ASCII `\b`: letter, digit or underscore.
inline bool isAsciiWord(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}
inline bool isInchMark(QChar c) { return c == u'"' || c == u'″'; }

// The shared white-space class of the patterns, for code that splits or trims.
const QRegularExpression& whiteSpaceRun();
// What replace, remove and split with whiteSpaceRun() give, by a plain scan.
QString collapseBlanks(const QString& text);
QString removeBlanks(const QString& text);
// The same on `text` itself, which keeps its storage when it is not shared.
void collapseBlanksInPlace(QString& text);
void removeBlanksInPlace(QString& text);
QStringList splitBlanks(const QString& text, Qt::SplitBehavior behavior = Qt::KeepEmptyParts);
// What splitRe gives with the pattern `\s*X\s*`, by a plain scan; with
// Case::Insensitive an x separates too.
QStringList splitAtSpacedX(const QString& text, Case c = Case::Sensitive);
// The same parts handed to `fn` one by one as views into `text`, with no
// list built.
template <typename Fn>
void forEachSpacedXPart(const QString& text, Fn&& fn, Case c = Case::Sensitive);
// What replacing every match of the caseless pattern
// `\s*(?<![\d./])PIECE(?![\d./])\s*[Xx]?\s*` by one blank gives: each
// occurrence of `piece` as a whole number, with the blanks and the one X
// around it. A plain scan when `piece` is ASCII.
QString removeWholePart(const QString& text, QStringView piece);
// The same on `text` itself, which keeps its storage when it is not shared
// (`piece` must not view `text`).
void removeWholePartInPlace(QString& text, QStringView piece);
// text = trim(collapseBlanks(text)), in place.
void collapseBlanksAndTrimInPlace(QString& text);
// What replacing the first match of `\bPIECE\b` (PIECE taken literally,
// case kept) by nothing gives. A plain scan when `piece` is ASCII.
QString removeFirstWord(const QString& text, const QString& piece);
[[gnu::always_inline]] inline bool isSteelSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u > 0x20 && u < 0x85) // the common case: printable ASCII
        return false;
    return (u >= 9 && u <= 13) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680
        || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F
        || u == 0x3000 || u == 0xFEFF;
}
// `before` directly followed by `after` (hasPair), or with one or more
// blanks between them (hasPairAcrossBlanks).
template <typename Before, typename After>
inline bool hasPair(const QString& t, Before before, After after)
{
    const QChar* data = t.constData();
    for (qsizetype i = 0, n = t.size(); i + 1 < n; ++i)
        if (before(data[i]) && after(data[i + 1]))
            return true;
    return false;
}
template <typename Before, typename After>
inline bool hasPairAcrossBlanks(const QString& t, Before before, After after)
{
    const QChar* data = t.constData();
    const qsizetype n = t.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (!before(data[i]))
            continue;
        qsizetype j = i + 1;
        while (j < n && isSteelSpace(data[j]))
            ++j;
        if (j > i + 1 && j < n && after(data[j]))
            return true;
    }
    return false;
}
// A character of the patterns' \s class.
inline bool isPatternSpace(QChar c)
{
    return c.unicode() != 0x85 && isSteelSpace(c);
}
// `mid` with an ASCII digit before and after it, blanks of the \s class
// allowed between: what `\d\s*MID\s*\d` needs. With `caseless`, `mid` is
// an upper-case ASCII letter and its lower case counts too.
bool hasDigitsAround(const QString& t, QChar mid, bool caseless = false);
// What QString::toUpper gives; ASCII text is done by hand, and a text with
// nothing to change comes back as it is.
QString toUpper(const QString& text);
// Trims the blanks of `isSteelSpace` from both ends.
QString trim(const QString& text);
// The same as a view into `text`.
QStringView trimView(QStringView text);
// The same on `text` itself, which keeps its storage when it is not shared.
void trimInPlace(QString& text);

template <typename Fn>
void forEachSpacedXPart(const QString& text, Fn&& fn, Case c)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    if (!scan_detail::isValidUtf16(data, n)) {
        // Such a text matches no pattern: the pattern's split gives it whole.
        for (const QString& part : splitAtSpacedX(text, c))
            fn(QStringView(part));
        return;
    }
    const bool caseless = c == Case::Insensitive;
    qsizetype start = 0;    // start of the current part
    qsizetype runStart = 0; // start of the blank run ending at i, not before `start`
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch(data[i]);
        if (isPatternSpace(ch)) {
            if (i == start || !isPatternSpace(QChar(data[i - 1])))
                runStart = i;
            continue;
        }
        if (ch != u'X' && !(caseless && ch == u'x'))
            continue;
        const qsizetype from = (i > start && isPatternSpace(QChar(data[i - 1]))) ? runStart : i;
        fn(QStringView(data + start, from - start));
        qsizetype j = i + 1;
        while (j < n && isPatternSpace(QChar(data[j])))
            ++j;
        start = j;
        i = j - 1;
    }
    fn(QStringView(data + start, n - start));
}

} // namespace ferrolyn::steel
