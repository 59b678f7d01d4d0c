#include "features/auth_onboarding/catalogue_row.h"

#include "features/auth_onboarding/catalogue_pipeline.h"

#include "core/utils/fast_json.h"
#include "core/utils/page_buffer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ferrolyn {

namespace catalogue_detail {

// What the normaliser does with a key, worked out once per distinct key.
struct KeyRule {
    bool neutralPricing = false;
    bool orderIncrement = false;
    bool bundle = false;
    std::uint32_t neutralTarget = 0;
    std::uint32_t incrementTarget = 0;
    std::uint32_t bundleTarget = 0;
};

constexpr std::uint32_t kNoKey = 0xffffffffu;

// Room the key table and the builder's per-key lists get at once: a
// catalogue has a few dozen columns at most.
constexpr std::size_t kKeysAtOnce = 32;

struct Storage {
    std::vector<std::string> keys;
    // The key ids by their text's hash: open addressing over `keys`, at
    // most half full, so a lookup reads the table and a key text or two.
    std::vector<std::uint32_t> keySlots;

    static std::size_t hashOf(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }

    std::uint32_t idOf(std::string_view key) const
    {
        if (keySlots.empty())
            return kNoKey;
        const std::size_t mask = keySlots.size() - 1;
        for (std::size_t i = hashOf(key) & mask;; i = (i + 1) & mask) {
            const std::uint32_t id = keySlots[i];
            if (id == kNoKey || keys[id] == key)
                return id;
        }
    }

    // Adds `key`, which has no id yet; returns its id.
    std::uint32_t addKey(std::string_view key)
    {
        const auto id = static_cast<std::uint32_t>(keys.size());
        keys.emplace_back(key);
        if (2 * keys.size() > keySlots.size()) {
            keySlots.assign(std::max<std::size_t>(2 * kKeysAtOnce, 2 * keySlots.size()), kNoKey);
            for (std::uint32_t k = 0; k < keys.size(); ++k)
                place(k);
        } else {
            place(id);
        }
        return id;
    }
    std::vector<KeyRule> rules;
    // Per key: the last two texts stored under it, so repeated values share
    // them (0 for none).
    std::vector<std::array<std::uint64_t, 2>> lastText;
    // Both grow large and are written once, so they take pages of their own.
    std::basic_string<char, std::char_traits<char>, PageAllocator<char>> arena;
    std::vector<Cell, PageAllocator<Cell>> cells;
    // Lists and objects inside rows (rare in catalogues), as read.
    std::vector<Json> nestedValues;

private:
    void place(std::uint32_t id)
    {
        const std::size_t mask = keySlots.size() - 1;
        std::size_t i = hashOf(keys[id]) & mask;
        while (keySlots[i] != kNoKey)
            i = (i + 1) & mask;
        keySlots[i] = id;
    }

public:

    std::string_view textOf(std::uint64_t payload) const
    {
        return std::string_view(arena).substr(static_cast<std::size_t>(payload >> 32),
                                              static_cast<std::size_t>(payload & 0xffffffffu));
    }

    Json jsonOf(const Cell& cell) const
    {
        switch (cell.kind) {
        case Kind::null: return Json();
        case Kind::boolean: return Json(cell.payload != 0);
        case Kind::integer: return Json(static_cast<std::int64_t>(cell.payload));
        case Kind::unsignedInteger: return Json(static_cast<std::uint64_t>(cell.payload));
        case Kind::real: {
            double d = 0;
            std::memcpy(&d, &cell.payload, sizeof d);
            return Json(d);
        }
        case Kind::string: return Json(std::string(textOf(cell.payload)));
        case Kind::nested: return nestedValues[static_cast<std::size_t>(cell.payload)];
        }
        return Json();
    }
};

} // namespace catalogue_detail

using catalogue_detail::Cell;
using catalogue_detail::Kind;
using catalogue_detail::KeyRule;
using catalogue_detail::Storage;
using catalogue_detail::kKeysAtOnce;

namespace {

// Lower case of a key: ASCII by hand (every catalogue column so far), the
// full Unicode rule for anything else.
std::string lowerKey(std::string_view key)
{
    const bool ascii = std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())).toLower().toStdString();
    std::string out(key);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// normalizeDropdownOptions for ASCII text, without the round trip through
// QString.
std::string normalizeAsciiDropdownOptions(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::size_t stop = comma == std::string_view::npos ? text.size() : comma;
        std::size_t a = start;
        std::size_t b = stop;
        while (a < b && isAsciiSpace(text[a]))
            ++a;
        while (b > a && isAsciiSpace(text[b - 1]))
            --b;
        for (std::size_t i = a; i < b; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            out.push_back(c);
        }
        if (comma == std::string_view::npos)
            break;
        out.push_back(',');
        start = comma + 1;
    }
    const std::size_t at = out.find("ea");
    if (at != std::string::npos)
        out.replace(at, 2, "pc");
    return out;
}

// Equal bytes, eight at a time: column names and repeated values are short,
// and a call to memcmp costs more than the compare.
inline bool sameBytes(const char* a, const char* b, std::size_t n)
{
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                return false;
        }
        if (i == n)
            return true;
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Adds rows to a storage: members of the row being read go into a draft,
// the normaliser edits it, and its live members become the row's cells.
class RowBuilder {
public:
    RowBuilder(Storage& storage, bool normalise) : m_st(storage), m_normalise(normalise)
    {
        // The per-key lists, and a row's, start with room for a catalogue's
        // columns, so that the first rows do not grow them key by key.
        const std::size_t room = std::max(kKeysAtOnce, m_st.keys.size() + kKeysAtOnce / 2);
        m_st.keys.reserve(room);
        m_st.rules.reserve(room);
        m_st.lastText.reserve(room);
        m_pos.reserve(room);
        m_plainKey.reserve(room);
        m_keyViews.reserve(room);
        m_read.reserve(room);
        m_shape.reserve(room);
        m_draft.reserve(room);
        m_ruled.reserve(room);
        m_pos.assign(m_st.keys.size(), 0);
        for (std::uint32_t id = 0; id < m_st.keys.size(); ++id)
            markPlain(id);
        m_keyViews.assign(m_st.keys.begin(), m_st.keys.end());
        m_viewsOf = m_st.keys.data();
        // Only the normaliser reads the option columns.
        if (m_normalise) {
            m_qum = keyId("QUM_Dropdown_Options");
            m_pum = keyId("PUM_Dropdown_Options");
        }
    }

    // The key at this place in the last row when its text has nothing a
    // JSON string would escape (so the input spells it byte for byte).
    const std::string_view* likelyKey() const
    {
        const std::size_t at = m_read.size();
        if (at >= m_shape.size() || !m_plainKey[m_shape[at]])
            return nullptr;
        return &m_keyViews[m_shape[at]];
    }
    std::uint32_t takeLikelyKey() const { return m_shape[m_read.size()]; }

    std::uint32_t keyId(std::string_view key)
    {
        // Rows share one shape: the key at this place in the last row is
        // the likely one.
        const std::size_t at = m_read.size();
        if (at < m_shape.size() && m_st.keys[m_shape[at]] == key)
            return m_shape[at];
        if (const std::uint32_t id = m_st.idOf(key); id != catalogue_detail::kNoKey)
            return id;
        return addKey(key);
    }

    std::uint64_t text(std::uint32_t key, std::string_view value)
    {
        std::array<std::uint64_t, 2>& last = m_st.lastText[key];
        for (const std::uint64_t known : last) {
            if (known != 0 && (known & 0xffffffffu) == value.size()
                && sameBytes(m_st.arena.data() + (known >> 32), value.data(), value.size()))
                return known;
        }
        const std::uint64_t payload = (static_cast<std::uint64_t>(m_st.arena.size()) << 32) | value.size();
        m_st.arena.append(value);
        last[1] = last[0];
        last[0] = payload;
        return payload;
    }

    std::uint64_t nested(Json value)
    {
        m_st.nestedValues.push_back(std::move(value));
        return m_st.nestedValues.size() - 1;
    }

    Cell cellOf(std::uint32_t key, const Json& value)
    {
        Cell cell;
        cell.key = key;
        switch (value.type()) {
        case Json::value_t::boolean:
            cell.kind = Kind::boolean;
            cell.payload = value.get<bool>() ? 1 : 0;
            break;
        case Json::value_t::number_integer:
            cell.kind = Kind::integer;
            cell.payload = static_cast<std::uint64_t>(value.get<std::int64_t>());
            break;
        case Json::value_t::number_unsigned:
            cell.kind = Kind::unsignedInteger;
            cell.payload = value.get<std::uint64_t>();
            break;
        case Json::value_t::number_float: {
            cell.kind = Kind::real;
            const double d = value.get<double>();
            std::memcpy(&cell.payload, &d, sizeof d);
            break;
        }
        case Json::value_t::string:
            cell.kind = Kind::string;
            cell.payload = text(key, value.get_ref<const std::string&>());
            break;
        case Json::value_t::object:
        case Json::value_t::array:
            cell.kind = Kind::nested;
            cell.payload = nested(value);
            break;
        default:
            break;
        }
        return cell;
    }

    void reserve(double scale)
    {
        m_st.cells.reserve(static_cast<std::size_t>(static_cast<double>(m_st.cells.size()) * scale));
        m_st.arena.reserve(static_cast<std::size_t>(static_cast<double>(m_st.arena.size()) * scale));
    }

    // A member as read; a repeated key keeps its first place and takes the
    // later value.
    void member(const Cell& cell)
    {
        m_read.push_back(cell.key);
        if (m_pos[cell.key] != 0) {
            m_draft[m_pos[cell.key] - 1].cell = cell;
            return;
        }
        const KeyRule& rule = m_st.rules[cell.key];
        if (rule.neutralPricing || rule.orderIncrement || rule.bundle)
            m_ruled.push_back(static_cast<std::uint32_t>(m_draft.size()));
        m_draft.push_back({cell, true});
        m_pos[cell.key] = static_cast<std::uint32_t>(m_draft.size());
    }

    // Ends the row; returns its first cell and count.
    std::pair<std::uint32_t, std::uint32_t> endRow()
    {
        if (m_normalise)
            normaliseDraft();
        const auto first = static_cast<std::uint32_t>(m_st.cells.size());
        for (const Slot& slot : m_draft) {
            if (slot.live)
                m_st.cells.push_back(slot.cell);
            m_pos[slot.cell.key] = 0;
        }
        m_shape.swap(m_read);
        m_read.clear();
        m_draft.clear();
        m_ruled.clear();
        return {first, static_cast<std::uint32_t>(m_st.cells.size()) - first};
    }

private:
    struct Slot {
        Cell cell;
        bool live = true;
    };

    std::uint32_t addKey(std::string_view key)
    {
        const std::uint32_t id = m_st.addKey(key);
        noteKey(id);
        m_st.rules.emplace_back();
        m_st.lastText.push_back({0, 0});
        m_pos.resize(m_st.keys.size(), 0);
        const std::string lower = lowerKey(key);
        KeyRule rule;
        rule.neutralPricing = has(lower, "neutral_pricing_");
        rule.orderIncrement = has(lower, "order_increment_");
        rule.bundle = has(lower, "_bdl");
        const bool unitEach = has(lower, "ea");
        // The targets' own rules point at themselves, so this ends.
        if (rule.neutralPricing)
            rule.neutralTarget = unitEach ? internKey("neutral_pricing_pc") : internKey(lower);
        if (rule.orderIncrement)
            rule.incrementTarget = unitEach ? internKey("order_increment_pc") : internKey(lower);
        if (rule.bundle)
            rule.bundleTarget = unitEach ? internKey("pc_bdl") : internKey(lower);
        m_st.rules[id] = rule;
        return id;
    }

    std::uint32_t internKey(const std::string& key)
    {
        if (const std::uint32_t id = m_st.idOf(key); id != catalogue_detail::kNoKey)
            return id;
        return addKey(key);
    }

    // Notes whether a key's text has nothing a JSON string would escape (so
    // the input spells it byte for byte) and remakes the views of the key
    // texts, which a growing key table moves.
    void noteKey(std::uint32_t id)
    {
        markPlain(id);
        // A table that grew in place has moved no text.
        if (m_st.keys.data() == m_viewsOf && m_keyViews.size() == id) {
            m_keyViews.emplace_back(m_st.keys[id]);
            return;
        }
        m_keyViews.assign(m_st.keys.begin(), m_st.keys.end());
        m_viewsOf = m_st.keys.data();
    }

    void markPlain(std::uint32_t id)
    {
        const std::string& key = m_st.keys[id];
        const bool plain = std::all_of(key.begin(), key.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
        });
        m_plainKey.resize(m_st.keys.size(), 0);
        m_plainKey[id] = plain ? 1 : 0;
    }

    Cell valueOrNull(std::uint32_t key) const
    {
        if (m_pos[key] != 0)
            return m_draft[m_pos[key] - 1].cell;
        Cell none;
        none.key = key;
        return none;
    }

    void set(std::uint32_t key, Cell value)
    {
        value.key = key;
        if (m_pos[key] != 0) {
            m_draft[m_pos[key] - 1].cell = value;
            return;
        }
        m_draft.push_back({value, true});
        m_pos[key] = static_cast<std::uint32_t>(m_draft.size());
    }

    void erase(std::uint32_t key)
    {
        if (m_pos[key] == 0)
            return;
        m_draft[m_pos[key] - 1].live = false;
        m_pos[key] = 0;
    }

    // The unit "ea" becomes "pc" in pricing, increment and bundle keys, and
    // in the two dropdown option texts.
    void normaliseDraft()
    {
        // Only members read with a rule of their own can change anything,
        // and they are taken in the order they were read.
        for (const std::uint32_t i : m_ruled) {
            const std::uint32_t key = m_draft[i].cell.key;
            const KeyRule rule = m_st.rules[key];
            if (rule.neutralPricing)
                set(rule.neutralTarget, valueOrNull(key));
            if (rule.orderIncrement) {
                set(rule.incrementTarget, valueOrNull(key));
                if (rule.incrementTarget != key)
                    erase(key);
            }
            if (rule.bundle) {
                set(rule.bundleTarget, valueOrNull(key));
                if (rule.bundleTarget != key)
                    erase(key);
            }
        }
        for (const std::uint32_t key : {m_qum, m_pum}) {
            if (m_pos[key] == 0)
                continue;
            Cell& cell = m_draft[m_pos[key] - 1].cell;
            if (cell.kind != Kind::string)
                continue;
            // Repeated option texts share one stored text, and so one result.
            Memo& memo = key == m_qum ? m_qumMemo : m_pumMemo;
            if (memo.from != 0 && memo.from == cell.payload) {
                cell.payload = memo.to;
                continue;
            }
            memo.from = cell.payload;
            const std::string_view options = m_st.textOf(cell.payload);
            const std::string normalised =
                isAscii(options) ? normalizeAsciiDropdownOptions(options)
                                 : normalizeDropdownOptions(QString::fromUtf8(options.data(), static_cast<qsizetype>(options.size())))
                                       .toStdString();
            cell.payload = text(key, normalised);
            memo.to = cell.payload;
        }
    }

    struct Memo {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
    };

    Storage& m_st;
    bool m_normalise;
    Memo m_qumMemo;
    Memo m_pumMemo;
    std::uint32_t m_qum = catalogue_detail::kNoKey;
    std::uint32_t m_pum = catalogue_detail::kNoKey;
    std::vector<Slot> m_draft;
    std::vector<std::uint32_t> m_pos; // per key: its live draft place + 1, or 0
    std::vector<std::uint32_t> m_ruled; // draft places of members read with a normaliser rule
    std::vector<char> m_plainKey;           // per key: printable ASCII without quote or backslash
    std::vector<std::string_view> m_keyViews; // per key: its text, made again whenever the key table moves
    const std::string* m_viewsOf = nullptr;   // the key table the views were made of
    std::vector<std::uint32_t> m_read; // the keys of this row as read
    std::vector<std::uint32_t> m_shape; // those of the last row
};

// Reads `[ {...}, ... ]` into the builder; false on anything the general
// path must decide.
class CatalogueReader {
public:
    CatalogueReader(const char* begin, const char* end, RowBuilder& builder, std::vector<CatalogueRow>& rows,
                    const std::function<CatalogueRow(std::uint32_t, std::uint32_t)>& makeRow)
        : m_s(begin, end), m_builder(builder), m_rows(rows), m_makeRow(makeRow)
    {
    }

    bool list()
    {
        m_s.skipSpace();
        if (!at('['))
            return false;
        ++m_s.m_p;
        m_s.skipSpace();
        if (at(']')) {
            ++m_s.m_p;
        } else {
            const char* listStart = m_s.m_p;
            for (;;) {
                if (at('{')) {
                    if (!row())
                        return false;
                    if (m_rows.size() == kSampleRows)
                        reserveFor(listStart);
                } else {
                    Json skipped;
                    if (!nestedValue(skipped))
                        return false;
                }
                m_s.skipSpace();
                if (at(',')) {
                    ++m_s.m_p;
                    m_s.skipSpace();
                    continue;
                }
                if (!at(']'))
                    return false;
                ++m_s.m_p;
                break;
            }
        }
        m_s.skipSpace();
        return m_s.m_p == m_s.m_end;
    }

private:
    static constexpr std::size_t kSampleRows = 64;

    // Room for the whole list, judged from its first rows.
    void reserveFor(const char* listStart)
    {
        const double read = static_cast<double>(m_s.m_p - listStart);
        const double total = static_cast<double>(m_s.m_end - listStart);
        if (read <= 0)
            return;
        const double scale = total / read * 1.05;
        m_rows.reserve(static_cast<std::size_t>(static_cast<double>(m_rows.size()) * scale));
        m_builder.reserve(scale);
    }

    bool at(char c) const { return m_s.m_p < m_s.m_end && *m_s.m_p == c; }

    // The text after an opening quote: a view of the input when it is plain
    // ASCII without escapes (most keys and values), else read into `buffer`.
    bool text(std::string& buffer, std::string_view& out)
    {
        const char* start = m_s.m_p;
        const char* p = start;
#if defined(__SSE2__)
        // Sixteen bytes at a time up to the first quote, backslash, control
        // character or byte beyond ASCII (negative as a signed byte).
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i space = _mm_set1_epi8(0x20);
        while (m_s.m_end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                              _mm_cmplt_epi8(v, space));
            const int mask = _mm_movemask_epi8(stop);
            if (mask != 0) {
                p += __builtin_ctz(static_cast<unsigned>(mask));
                break;
            }
            p += 16;
        }
#endif
        while (p < m_s.m_end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                out = std::string_view(start, static_cast<std::size_t>(p - start));
                m_s.m_p = p + 1;
                return true;
            }
            if (c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++p;
        }
        buffer.clear();
        if (!m_s.string(buffer))
            return false;
        out = buffer;
        return true;
    }

    bool nestedValue(Json& out)
    {
        const char* start = m_s.m_p;
        if (!m_s.value(out))
            return false;
        // The list and the row take two of the levels the general path allows.
        return jsonNestingWithin(start, m_s.m_p, kMaxJsonDepth - 2);
    }

    bool row()
    {
        ++m_s.m_p;
        m_s.skipSpace();
        if (at('}')) {
            ++m_s.m_p;
            const auto [first, count] = m_builder.endRow();
            m_rows.push_back(m_makeRow(first, count));
            return true;
        }
        for (;;) {
            if (!at('"'))
                return false;
            ++m_s.m_p;
            Cell cell;
            // The key the last row had here, when the text spells it plainly.
            if (const std::string_view* likely = m_builder.likelyKey(); likely
                && static_cast<std::size_t>(m_s.m_end - m_s.m_p) > likely->size()
                && m_s.m_p[likely->size()] == '"' && sameBytes(m_s.m_p, likely->data(), likely->size())) {
                m_s.m_p += likely->size() + 1;
                cell.key = m_builder.takeLikelyKey();
            } else {
                std::string_view key;
                if (!text(m_key, key))
                    return false;
                cell.key = m_builder.keyId(key);
            }
            m_s.skipSpace();
            if (!at(':'))
                return false;
            ++m_s.m_p;
            m_s.skipSpace();
            if (m_s.m_p >= m_s.m_end)
                return false;
            switch (*m_s.m_p) {
            case '"': {
                ++m_s.m_p;
                std::string_view value;
                if (!text(m_value, value))
                    return false;
                cell.kind = Kind::string;
                cell.payload = m_builder.text(cell.key, value);
                break;
            }
            case 't':
                if (!m_s.literal("true", 4))
                    return false;
                cell.kind = Kind::boolean;
                cell.payload = 1;
                break;
            case 'f':
                if (!m_s.literal("false", 5))
                    return false;
                cell.kind = Kind::boolean;
                break;
            case 'n':
                if (!m_s.literal("null", 4))
                    return false;
                break;
            case '{':
            case '[': {
                Json parsed;
                if (!nestedValue(parsed))
                    return false;
                cell.kind = Kind::nested;
                cell.payload = m_builder.nested(std::move(parsed));
                break;
            }
            default: {
                JsonNumber n;
                if (!m_s.number(n))
                    return false;
                switch (n.kind) {
                case JsonNumber::Kind::integer:
                    cell.kind = Kind::integer;
                    cell.payload = static_cast<std::uint64_t>(n.integer);
                    break;
                case JsonNumber::Kind::unsignedInteger:
                    cell.kind = Kind::unsignedInteger;
                    cell.payload = n.unsignedInteger;
                    break;
                case JsonNumber::Kind::real:
                    cell.kind = Kind::real;
                    std::memcpy(&cell.payload, &n.real, sizeof n.real);
                    break;
                }
            }
            }
            m_builder.member(cell);
            m_s.skipSpace();
            if (at(',')) {
                ++m_s.m_p;
                m_s.skipSpace();
                continue;
            }
            if (!at('}'))
                return false;
            ++m_s.m_p;
            const auto [first, count] = m_builder.endRow();
            m_rows.push_back(m_makeRow(first, count));
            return true;
        }
    }

    JsonScanner m_s;
    RowBuilder& m_builder;
    std::vector<CatalogueRow>& m_rows;
    const std::function<CatalogueRow(std::uint32_t, std::uint32_t)>& m_makeRow;
    std::string m_key;
    std::string m_value;
};

} // namespace

QString normalizeDropdownOptions(const QString& text)
{
    QStringList parts = text.split(QLatin1Char(','));
    for (QString& part : parts)
        part = part.trimmed().toLower();
    QString joined = parts.join(QLatin1Char(','));
    const qsizetype at = joined.indexOf(QLatin1String("ea"));
    if (at >= 0)
        joined.replace(at, 2, QStringLiteral("pc"));
    return joined;
}

// --- CatalogueRow ----------------------------------------------------------

std::string_view CatalogueRow::keyAt(std::size_t i) const
{
    return m_storage->keys[m_storage->cells[m_first + i].key];
}

Json CatalogueRow::valueAt(std::size_t i) const { return m_storage->jsonOf(m_storage->cells[m_first + i]); }

long CatalogueRow::indexOf(std::string_view key) const
{
    const std::uint32_t id = m_storage->idOf(key);
    if (id == catalogue_detail::kNoKey)
        return -1;
    const Cell* cells = m_storage->cells.data() + m_first;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (cells[i].key == id)
            return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::size_t> CatalogueRow::position(std::string_view key) const
{
    const long i = indexOf(key);
    return i < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(i));
}

Json CatalogueRow::value(std::string_view key) const
{
    const long i = indexOf(key);
    return i < 0 ? Json() : valueAt(static_cast<std::size_t>(i));
}

std::optional<Json> CatalogueRow::find(std::string_view key) const
{
    const long i = indexOf(key);
    if (i < 0)
        return std::nullopt;
    return valueAt(static_cast<std::size_t>(i));
}

std::optional<std::string_view> CatalogueRow::string(std::string_view key) const
{
    const long i = indexOf(key);
    if (i < 0)
        return std::nullopt;
    const Cell& cell = m_storage->cells[m_first + static_cast<std::uint32_t>(i)];
    if (cell.kind != Kind::string)
        return std::nullopt;
    return m_storage->textOf(cell.payload);
}

namespace {

std::optional<double> numberOf(const Cell& cell)
{
    switch (cell.kind) {
    case Kind::integer: return static_cast<double>(static_cast<std::int64_t>(cell.payload));
    case Kind::unsignedInteger: return static_cast<double>(cell.payload);
    case Kind::real: {
        double d = 0;
        std::memcpy(&d, &cell.payload, sizeof d);
        return d;
    }
    default: return std::nullopt;
    }
}

} // namespace

std::optional<double> CatalogueRow::number(std::string_view key) const
{
    const long i = indexOf(key);
    if (i < 0)
        return std::nullopt;
    return numberOf(m_storage->cells[m_first + static_cast<std::uint32_t>(i)]);
}

std::optional<double> CatalogueCells::number(std::size_t i) const { return numberOf(m_cells[i]); }

std::optional<bool> CatalogueRow::boolean(std::string_view key) const
{
    const long i = indexOf(key);
    if (i < 0)
        return std::nullopt;
    const Cell& cell = m_storage->cells[m_first + static_cast<std::uint32_t>(i)];
    if (cell.kind != Kind::boolean)
        return std::nullopt;
    return cell.payload != 0;
}

bool CatalogueRow::isNull(std::string_view key) const
{
    const long i = indexOf(key);
    return i >= 0 && m_storage->cells[m_first + static_cast<std::uint32_t>(i)].kind == Kind::null;
}

QString CatalogueRow::text(std::string_view key) const
{
    const long i = indexOf(key);
    return i < 0 ? QString() : textAt(static_cast<std::size_t>(i));
}

bool CatalogueRow::isNullAt(std::size_t i) const { return m_storage->cells[m_first + i].kind == Kind::null; }

QString CatalogueRow::textAt(std::size_t i) const
{
    const Cell& cell = m_storage->cells[m_first + i];
    switch (cell.kind) {
    case Kind::string: {
        const std::string_view t = m_storage->textOf(cell.payload);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }
    case Kind::integer: return QString::number(static_cast<qint64>(cell.payload));
    case Kind::unsignedInteger: return QString::number(static_cast<quint64>(cell.payload));
    default: return jsonToText(m_storage->jsonOf(cell));
    }
}

void CatalogueRow::appendTextAt(std::size_t i, std::string& out) const
{
    const Cell& cell = m_storage->cells[m_first + i];
    char digits[24];
    switch (cell.kind) {
    case Kind::string: out.append(m_storage->textOf(cell.payload)); return;
    case Kind::integer: {
        const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(cell.payload));
        out.append(digits, r.ptr);
        return;
    }
    case Kind::unsignedInteger: {
        const auto r = std::to_chars(digits, digits + sizeof digits, cell.payload);
        out.append(digits, r.ptr);
        return;
    }
    default: out.append(textAt(i).toStdString());
    }
}

std::optional<std::string_view> CatalogueRow::stringAt(std::size_t i) const
{
    const Cell& cell = m_storage->cells[m_first + i];
    if (cell.kind != Kind::string)
        return std::nullopt;
    return m_storage->textOf(cell.payload);
}

CatalogueCells CatalogueRow::cells() const
{
    return CatalogueCells(m_storage->cells.data() + m_first, m_storage->arena.data(), m_count);
}

Json CatalogueRow::toJson(std::size_t room) const
{
    Json out(Json::value_t::object);
    auto& members = *out.get_ptr<Json::object_t*>();
    members.reserve(m_count + room);
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const Cell& cell = m_storage->cells[m_first + i];
        members.emplace_back(m_storage->keys[cell.key], m_storage->jsonOf(cell));
    }
    return out;
}

// --- ProductRows -----------------------------------------------------------

ProductRows::ProductRows() : m_storage(std::make_shared<Storage>()) {}

ProductRows::ProductRows(std::initializer_list<Json> rows) : ProductRows()
{
    append(rows.begin(), rows.end(), false);
}

ProductRows::ProductRows(const std::vector<Json>& rows) : ProductRows()
{
    append(rows.data(), rows.data() + rows.size(), false);
}

void ProductRows::append(const Json* first, const Json* last, bool normalise)
{
    detach();
    // One builder for every row: its set-up is once per call, not per row.
    RowBuilder builder(*m_storage, normalise);
    for (; first != last; ++first) {
        if (!first->is_object())
            continue;
        for (const auto& [key, value] : first->items())
            builder.member(builder.cellOf(builder.keyId(key), value));
        const auto [begin, count] = builder.endRow();
        m_rows.push_back(CatalogueRow(m_storage.get(), begin, count));
    }
}

void ProductRows::detach()
{
    if (m_storage.use_count() == 1)
        return;
    m_storage = std::make_shared<Storage>(*m_storage);
    for (CatalogueRow& row : m_rows)
        row.m_storage = m_storage.get();
}

void ProductRows::push_back(const Json& row)
{
    if (row.is_object())
        append(&row, &row + 1, false);
}

std::vector<Json> ProductRows::toJson() const
{
    std::vector<Json> out;
    out.reserve(m_rows.size());
    for (const CatalogueRow& row : m_rows)
        out.push_back(row.toJson());
    return out;
}

std::size_t ProductRows::keyCount() const { return m_storage->keys.size(); }

std::string_view ProductRows::keyName(std::uint32_t id) const { return m_storage->keys[id]; }

namespace {
// Rows a read makes room for before it judges the list's length.
constexpr std::size_t kFirstRows = 64;
// Unused room a read keeps rather than copy a buffer to give it back.
constexpr std::size_t kKeptSlack = 16384;
} // namespace

std::optional<ProductRows> ProductRows::read(const char* begin, const char* end, bool normalise)
{
    ProductRows out;
    Storage& storage = *out.m_storage;
    // Room for the first rows; a longer list gets room for the whole once
    // they are read.
    out.m_rows.reserve(kFirstRows);
    storage.cells.reserve(kFirstRows * 8);
    storage.arena.reserve(kFirstRows * 64);
    RowBuilder builder(storage, normalise);
    const std::function<CatalogueRow(std::uint32_t, std::uint32_t)> makeRow = [&storage](std::uint32_t first,
                                                                                         std::uint32_t count) {
        return CatalogueRow(&storage, first, count);
    };
    CatalogueReader reader(begin, end, builder, out.m_rows, makeRow);
    if (!reader.list())
        return std::nullopt;
    // The room was judged from the first rows: copy only when it was far
    // too much, as a copy of the whole catalogue costs more than the slack
    // (and a few pages of it are not worth a copy at all).
    const auto trim = [](auto& buffer) {
        const std::size_t slack = (buffer.capacity() - buffer.size()) * sizeof(buffer[0]);
        if (buffer.capacity() > buffer.size() + buffer.size() / 8 && slack >= kKeptSlack)
            buffer.shrink_to_fit();
    };
    trim(storage.arena);
    trim(storage.cells);
    trim(out.m_rows);
    return out;
}

ProductRows ProductRows::fromJson(const std::vector<Json>& rows, bool normalise)
{
    ProductRows out;
    out.append(rows.data(), rows.data() + rows.size(), normalise);
    return out;
}

} // namespace ferrolyn
