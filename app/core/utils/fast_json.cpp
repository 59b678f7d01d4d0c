/*
 * Builds Json values in a single forward pass over the text and leaves whatever it declines to
 * nlohmann's parser. JsonScanner owns the cursor and reads the small parts (space, literals,
 * strings, numbers), while Reader recurses over objects and arrays, moving that same cursor
 * through references. For each nesting depth Reader remembers the size and keys of the last object
 * it closed, which saves allocations and key searches in lists of similar rows. A false from any
 * step ends the whole fast attempt, so partly filled output is dropped, not repaired.
 * parseJsonDocument joins the two parsers and runs the item hook on either path.
 */
#include "core/utils/fast_json.h"

#include "core/utils/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace ferrolyn {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

void JsonScanner::skipMoreSpace()
{
    // Only the four whitespace characters of JSON are passed over. Another control byte, such as a
    // vertical tab, stops the loop and fails the caller's next check.
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
        ++m_p;
}

bool JsonScanner::literal(const char* word, std::size_t size)
{
    // The length test comes first so that the comparison cannot read past the end. What follows
    // the word is not checked here: "truex" matches, and the x then fails where the caller expects
    // a comma, a closing bracket or the end.
    if (static_cast<std::size_t>(m_end - m_p) < size)
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        if (m_p[i] != word[i])
            return false;
    }
    m_p += size;
    return true;
}

// Four hex digits after "\u"; -1 when malformed.
long JsonScanner::hex4()
{
    if (m_end - m_p < 4)
        return -1;
    long v = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hexDigitValue(m_p[i]);
        if (d < 0)
            return -1;
        // Each digit shifts the earlier ones up by four bits: "00e9" goes 0, 0, 0xE, 0xE9. The
        // result is at most 0xFFFF, so -1 cannot be mistaken for a code unit.
        v = (v << 4) | d;
    }
    m_p += 4;
    return v;
}

void JsonScanner::appendUtf8(std::string& out, std::uint32_t cp)
{
    // The lead byte takes the top bits and each following byte takes six more. U+00E9 needs two
    // bytes: 0xC0 | 0x03 gives C3, and 0x80 | 0x29 gives A9. Surrogates are not tested for here;
    // escape() refuses or combines them first.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Length of the well-formed UTF-8 sequence at m_p (RFC 3629: no overlong
// forms, no surrogates, nothing past U+10FFFF); 0 when ill-formed.
std::size_t JsonScanner::utf8Sequence() const
{
    const auto* s = reinterpret_cast<const unsigned char*>(m_p);
    const std::size_t left = static_cast<std::size_t>(m_end - m_p);
    // Read without a bounds check, so the cursor must be before the end, as it is when string()
    // calls this. Later bytes go through cont, which tests the length first, so a sequence cut off
    // by the end of the text gives 0.
    const unsigned char c = s[0];
    auto cont = [&](std::size_t i, unsigned char lo, unsigned char hi) {
        return i < left && s[i] >= lo && s[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1, 0x80, 0xBF) ? 2 : 0;
    // Four lead bytes narrow the range of their second byte. E0 starts at A0 and F0 at 90 to shut
    // out overlong forms, ED stops at 9F to shut out surrogates, and F4 stops at 8F to stay within
    // U+10FFFF.
    if (c == 0xE0)
        return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED)
        return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0)
        return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

// The text after an opening quote, up to and past the closing one.
bool JsonScanner::string(std::string& out)
{
    for (;;) {
        // Plain ASCII is gathered as a run and appended in one go; only quotes, escapes, control
        // bytes and non-ASCII bytes leave the inner loop. The text is added to `out` without
        // clearing it, so callers pass an empty string.
        const char* run = m_p;
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++m_p;
        }
        out.append(run, m_p);
        if (m_p >= m_end)
            return false;
        const auto c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            ++m_p;
            return true;
        }
        if (c < 0x20)
            return false;
        if (c >= 0x80) {
            const std::size_t n = utf8Sequence();
            if (n == 0)
                return false;
            out.append(m_p, n);
            m_p += n;
            continue;
        }
        if (!escape(out))
            return false;
    }
}

bool JsonScanner::escape(std::string& out)
{
    ++m_p; // the backslash
    if (m_p >= m_end)
        return false;
    const char e = *m_p++;
    switch (e) {
    case '"': out.push_back('"'); return true;
    case '\\': out.push_back('\\'); return true;
    case '/': out.push_back('/'); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': break;
    default: return false;
    }
    const long first = hex4();
    if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF))
        return false;
    if (first >= 0xD800 && first <= 0xDBFF) {
        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
            return false;
        m_p += 2;
        const long second = hex4();
        if (second < 0xDC00 || second > 0xDFFF)
            return false;
        appendUtf8(out, 0x10000u + ((static_cast<std::uint32_t>(first) - 0xD800u) << 10)
                            + (static_cast<std::uint32_t>(second) - 0xDC00u));
        return true;
    }
    appendUtf8(out, static_cast<std::uint32_t>(first));
    return true;
}


// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? as nlohmann reads it:
// an integer is unsigned without a sign, signed with one, and a double
// when it does not fit; a fraction or exponent makes a double.
bool JsonScanner::number(JsonNumber& out)
{
    // A local cursor: stores through the member would be reloaded after
    // every character read.
    const char* const start = m_p;
    const char* const end = m_end;
    const char* p = start;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // value() sends every character it does not recognise here, so this test is also what refuses
    // stray ones, such as the closing bracket in "[1,]".
    if (p >= end || !isDigit(*p))
        return false;
    // The digits as one whole number while it fits in 19 of them.
    std::uint64_t mantissa = 0;
    // Counts the digits folded into the mantissa, which may wrap beyond 19 of them. Every use of
    // the mantissa therefore checks for `digits <= 19` first: nineteen nines are still below 2^64.
    int digits = 0;
    // A leading zero stands alone: "012" ends after the 0, and the caller then refuses the 1. It
    // is not counted, so "0.05" has two digits.
    if (*p == '0') {
        ++p;
    } else {
        for (; p < end && isDigit(*p); ++p, ++digits)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    bool integral = true;
    int fractionDigits = 0;
    if (p < end && *p == '.') {
        integral = false;
        ++p;
        if (p >= end || !isDigit(*p))
            return false;
        const char* first = p;
        for (; p < end && isDigit(*p); ++p, ++digits)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        fractionDigits = static_cast<int>(p - first);
    }
    bool hasExponent = false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        integral = false;
        hasExponent = true;
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= end || !isDigit(*p))
            return false;
        while (p < end && isDigit(*p))
            ++p;
    }
    m_p = p;
    if (integral) {
        if (!negative && digits <= 19) {
            out.kind = JsonNumber::Kind::unsignedInteger;
            out.unsignedInteger = mantissa;
            return true;
        }
        if (negative) {
            // from_chars takes the minus sign itself and reports overflow. -9223372036854775808 is
            // still an integer; one less falls through and becomes a double.
            std::int64_t v = 0;
            const auto r = std::from_chars(start, p, v);
            if (r.ec == std::errc() && r.ptr == p) {
                out.kind = JsonNumber::Kind::integer;
                out.integer = v;
                return true;
            }
        } else {
            // Reached with 20 digits or more. 18446744073709551615 still fits, while
            // 18446744073709551616 goes on to the double conversion.
            std::uint64_t v = 0;
            const auto r = std::from_chars(start, p, v);
            if (r.ec == std::errc() && r.ptr == p) {
                out.kind = JsonNumber::Kind::unsignedInteger;
                out.unsignedInteger = v;
                return true;
            }
        }
    }
    // A decimal without exponent whose digits and scale a double holds
    // exactly: one division rounds it as correctly as the full conversion.
    if (!hasExponent && digits <= 19) {
        // "-12.50" arrives as mantissa 1250 with 2 fraction digits. The mantissa has no sign, so
        // it is put back on the result.
        if (const std::optional<double> d = exactDecimal(mantissa, fractionDigits)) {
            out.kind = JsonNumber::Kind::real;
            out.real = negative ? -*d : *d;
            return true;
        }
    }
    double d = 0;
    const auto r = std::from_chars(start, p, d);
    // Out of range (overflow, and underflow as from_chars reports it)
    // is left to nlohmann's parser.
    if (r.ec != std::errc() || r.ptr != p || !std::isfinite(d))
        return false;
    out.kind = JsonNumber::Kind::real;
    out.real = d;
    return true;
}

namespace {

// Deeper documents go to nlohmann's parser (this reader recurses).
constexpr int kMaxDepth = 256;

// Depth counts the containers around a value: the document is at 0 and the inside of a top-level
// list at 1. An instance must not be copied, because the copy's cursor references would still
// point into the source's scanner.
class Reader {
public:
    Reader(const char* begin, const char* end, const JsonItemHook& hook) : m_scan(begin, end), m_hook(hook) {}

    bool document(Json& out)
    {
        skipSpace();
        if (!value(out, 0))
            return false;
        skipSpace();
        // Anything left after the value, as in "1 2", makes the whole document fail.
        return m_p == m_end;
    }

    const char* position() const { return m_p; }

    // One value at `depth` (a member of a list item is at 2).
    bool valueAt(Json& out, int depth) { return value(out, depth); }

private:
    void skipSpace() { m_scan.skipSpace(); }
    bool literal(const char* word, std::size_t size) { return m_scan.literal(word, size); }

    bool value(Json& out, int depth)
    {
        // Expects space to have been skipped already, and leaves the cursor just past the value.
        if (m_p >= m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            ++m_p;
            std::string text;
            if (!string(text))
                return false;
            out = std::move(text);
            return true;
        }
        case 't':
            if (!literal("true", 4))
                return false;
            out = true;
            return true;
        case 'f':
            if (!literal("false", 5))
                return false;
            out = false;
            return true;
        case 'n':
            if (!literal("null", 4))
                return false;
            out = nullptr;
            return true;
        default:
            return number(out);
        }
    }

    // Members go straight into the object's ordered map; the size of the
    // last object at the same depth is reserved up front (catalogue rows
    // share one shape), so the maps carry little slack. While the keys so far
    // are those of the last object at this depth (whose keys are distinct),
    // a key equal to its next one is new without searching the others.
    bool object(Json& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p;
        out = Json(Json::value_t::object);
        auto& members = *out.get_ptr<Json::object_t*>();
        // These entries belong to this depth alone. Nested objects use deeper ones, so neither
        // changes while the members are being read.
        std::size_t& hint = m_objectHint[static_cast<std::size_t>(depth)];
        std::vector<std::string>& shape = m_shape[static_cast<std::size_t>(depth)];
        bool onShape = true;
        if (hint > 0)
            members.reserve(hint);
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            shape.clear();
            return true;
        }
        for (;;) {
            if (m_p >= m_end || *m_p != '"')
                return false;
            ++m_p;
            std::string key;
            if (!string(key))
                return false;
            skipSpace();
            if (m_p >= m_end || *m_p != ':')
                return false;
            ++m_p;
            skipSpace();
            Json* slot = nullptr;
            const std::size_t index = members.size();
            if (onShape && index < shape.size() && shape[index] == key) {
                members.emplace_back(std::move(key), Json());
                slot = &members.back().second;
            } else {
                // Once off the shape, the object stays off it. With the shape id, name, price, the
                // keys id, price, price leave it at the second key; matching again at the third
                // would append a duplicate.
                onShape = false;
                // A repeated key keeps its first place and takes the later value.
                slot = &members.emplace(std::move(key), Json()).first->second;
            }
            // The slot pointer stays valid because `members` does not grow until this value is
            // complete.
            if (!value(*slot, depth))
                return false;
            skipSpace();
            if (m_p >= m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                skipSpace();
                continue;
            }
            if (*m_p != '}')
                return false;
            ++m_p;
            hint = members.size();
            // An object that kept to the shape and has the same size already equals it, so its
            // keys are not copied again.
            if (!onShape || shape.size() != members.size()) {
                shape.clear();
                for (const auto& member : members)
                    shape.push_back(member.first);
            }
            return true;
        }
    }

    bool array(Json& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p;
        out = Json(Json::value_t::array);
        auto& items = *out.get_ptr<Json::array_t*>();
        std::size_t& hint = m_arrayHint[static_cast<std::size_t>(depth)];
        // The cap keeps one long list from making every later short list at this depth reserve as
        // much.
        if (hint > 0 && hint <= 64)
            items.reserve(hint);
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            items.emplace_back();
            if (!value(items.back(), depth))
                return false;
            // The hook may change the item in place but must not keep the reference, since the
            // next emplace_back can move the items.
            if (depth == 1 && m_hook)
                m_hook(items.back());
            skipSpace();
            if (m_p >= m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                skipSpace();
                continue;
            }
            if (*m_p != ']')
                return false;
            ++m_p;
            hint = items.size();
            return true;
        }
    }

    bool string(std::string& out) { return m_scan.string(out); }

    bool number(Json& out)
    {
        JsonNumber n;
        if (!m_scan.number(n))
            return false;
        // The kind decides the type Json stores: 1 is unsigned, -1 signed and 1.0 a double.
        switch (n.kind) {
        case JsonNumber::Kind::integer: out = n.integer; break;
        case JsonNumber::Kind::unsignedInteger: out = n.unsignedInteger; break;
        case JsonNumber::Kind::real: out = n.real; break;
        }
        return true;
    }

    JsonScanner m_scan;
    // Declared after m_scan so that they bind to a scanner already constructed. Moving m_p here
    // moves the scanner's own cursor.
    const char*& m_p = m_scan.m_p;
    const char* const& m_end = m_scan.m_end;
    const JsonItemHook& m_hook;
    std::array<std::size_t, kMaxDepth + 2> m_objectHint{};
    std::array<std::size_t, kMaxDepth + 2> m_arrayHint{};
    std::array<std::vector<std::string>, kMaxDepth + 2> m_shape;
};

} // namespace

bool JsonScanner::value(Json& out)
{
    // Reader keeps a reference to its hook, so the hook has to outlive it.
    static const JsonItemHook noHook;
    auto reader = std::make_unique<Reader>(m_p, m_end, noHook);
    // Nested as the member of a list item.
    if (!reader->valueAt(out, 2))
        return false;
    // The reader worked on its own cursor, which is copied back only on success. Text after the
    // value is left to the caller.
    m_p = reader->position();
    return true;
}

namespace {
} // namespace

std::optional<Json> parseJsonFast(const char* begin, const char* end, const JsonItemHook& onTopLevelItem)
{
    Json out;
    // On the heap, which keeps the per-depth tables off the stack that the recursion uses.
    auto reader = std::make_unique<Reader>(begin, end, onTopLevelItem);
    if (!reader->document(out))
        return std::nullopt;
    return out;
}

Json parseJsonDocument(const char* begin, const char* end, const JsonItemHook& onTopLevelItem)
{
    // A declined text may have been hooked in part; nlohmann's parse starts
    // over from the text, so every item is hooked exactly once.
    if (auto fast = parseJsonFast(begin, end, onTopLevelItem))
        return std::move(*fast);
    // With exceptions off, bad text gives a discarded value, which is_array() rejects, so the hook
    // does not run on it.
    Json value = Json::parse(begin, end, nullptr, false);
    if (onTopLevelItem && value.is_array()) {
        for (Json& item : value)
            onTopLevelItem(item);
    }
    return value;
}

} // namespace ferrolyn
