#include "features/bom_pdf_extractor/services/product_searcher.h"

#include "core/utils/number_text.h"
#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/steel_regex.h"

#include <QHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <string>
#include <string_view>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <tuple>
#include <utility>

namespace ferrolyn {

using namespace steel;

namespace {

bool isTrue(const Json& row, const char* key)
{
    if (!row.is_object())
        return false;
    const auto it = row.find(key);
    return it != row.end() && it->is_boolean() && it->get<bool>();
}

// A length side as the comparisons read it: a number, or a text that does not
// read as one.
struct LengthSide {
    bool isText = false;
    QString text;
    double number = 0;
};

std::optional<LengthSide> lengthSide(const Json& v)
{
    if (v.is_number())
        return LengthSide{false, {}, v.get<double>()};
    if (v.is_string()) {
        const QString t = fromStd(v.get_ref<const std::string&>());
        if (const auto n = parseDouble(t))
            return LengthSide{false, {}, *n};
        return LengthSide{true, t, 0};
    }
    return std::nullopt;
}

LengthSide querySide(const QString& q)
{
    if (const auto n = parseDouble(q))
        return LengthSide{false, {}, *n};
    return LengthSide{true, q, 0};
}

bool isMultiple(double a, double b)
{
    return b != 0 && std::fmod(a, b) == 0;
}

// One is an exact multiple of the other. A zero length is a multiple of
// everything, which would let a length of 0 match every product: both must
// be non-zero.
bool multiples(double a, double b)
{
    return a != 0 && b != 0 && (isMultiple(a, b) || isMultiple(b, a));
}

struct SentinelRange {
    const char16_t* word;
    double low;
    double high;
};
constexpr SentinelRange kSentinels[] = {{u"SRL", 204, 288}, {u"DRL", 420, 540}};

Json lengthJson(const std::optional<SteelLength>& l)
{
    if (!l)
        return nullptr;
    if (l->isSentinel())
        return toStd(l->sentinel().value);
    const auto& n = l->number();
    if (n.isInteger)
        return static_cast<std::int64_t>(n.value);
    return n.value;
}

Json optText(const std::optional<QString>& t)
{
    return t ? Json(toStd(*t)) : Json(nullptr);
}

// Eight bytes at a time, each mixed in by a multiply. The last part of a
// text of eight bytes or more is the eight bytes ending it (overlapping the
// part before), of a shorter text its ends read in two fixed-size pieces.
[[gnu::always_inline]] inline std::uint64_t hashBytes(std::string_view text, std::uint64_t seed = 0x9e3779b97f4a7c15ULL)
{
    std::uint64_t h = seed ^ text.size();
    const char* p = text.data();
    const std::size_t size = text.size();
    auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 31;
    };
    auto read8 = [](const char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    if (size >= 8) {
        for (std::size_t n = size; n > 8; p += 8, n -= 8)
            mix(read8(p));
        mix(read8(text.data() + size - 8));
    } else if (size >= 4) {
        std::uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + size - 4, 4);
        mix(lo | std::uint64_t(hi) << 32);
    } else if (size > 0) {
        mix(std::uint64_t(static_cast<unsigned char>(p[0])) | std::uint64_t(static_cast<unsigned char>(p[size / 2])) << 8
            | std::uint64_t(static_cast<unsigned char>(p[size - 1])) << 16);
    }
    return h ^ (h >> 29);
}

// Descriptions by their text in the catalogue's own storage, which outlives
// the load; none for one that is not text.
using DescriptionText = std::optional<std::string_view>;

// A description as parseSteel reads it: its lines trimmed, a fourth or fifth
// line dropped, the rest joined by blanks.
struct JoinedLines {
    QString text;
    std::int64_t lineCount = 1;
    std::int64_t linesUsed = 1;
};

JoinedLines joinLines(const QString& text)
{
    if (!text.contains(u'\n'))
        return {trim(text), 1, 1};
    QStringList lines = text.split(u'\n');
    JoinedLines out;
    out.lineCount = lines.size();
    for (auto& line : lines)
        line = trim(line);
    if (lines.size() == 4 || lines.size() == 5)
        lines.removeLast();
    out.linesUsed = lines.size();
    out.text = lines.join(u' ');
    return out;
}

JoinedLines joinLines(std::string_view description)
{
    return joinLines(QString::fromUtf8(description.data(), qsizetype(description.size())));
}

// The text of joinLines(description), as UTF-8. Plain ASCII on one line
// with no blank or control character at either end reads as itself.
std::string joinedText(std::string_view description)
{
    const bool asIs = std::all_of(description.begin(), description.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\n'; })
        && (description.empty()
            || (static_cast<unsigned char>(description.front()) > 0x20
                && static_cast<unsigned char>(description.back()) > 0x20));
    return asIs ? std::string(description) : toStd(joinLines(description).text);
}


// What one description parses to, all of its "parsedSteel" value but the
// "originalText", which its text gives again. Many descriptions parse alike,
// so each distinct parse is kept once. Texts stay as parsed until a result
// is built.
struct DescriptionParse {
    std::optional<QString> shape;
    std::optional<QString> dims;
    std::optional<QString> grade;
    Json length; // null, a number or a sentinel word
    std::int64_t lineCount = 0;
    std::int64_t linesUsed = 0;
    std::optional<std::string> error;

    // The "parsedSteel" value of `description`, the text this was parsed from.
    Json toJson(DescriptionText description) const
    {
        // The members are distinct: each is appended, not looked up.
        Json map(Json::value_t::object);
        auto& members = *map.get_ptr<Json::object_t*>();
        members.reserve(7);
        // A description that is not text, or whose parse failed, has none.
        members.emplace_back("originalText",
                             error || !description ? Json(nullptr) : Json(joinedText(*description)));
        members.emplace_back("shape", optText(shape));
        members.emplace_back("dims", optText(dims));
        members.emplace_back("grade", optText(grade));
        members.emplace_back("length", length);
        if (error) {
            members.emplace_back("error", *error);
            members.emplace_back("lineCount", lineCount);
            return map;
        }
        members.emplace_back("lineCount", lineCount);
        members.emplace_back("linesUsed", linesUsed);
        return map;
    }

    // Equal when every value reads back the same: a number keeps its kind
    // (240 is not 240.0) and its bits (0.0 is not -0.0).
    bool sameAs(const DescriptionParse& o) const
    {
        return shape == o.shape && dims == o.dims && grade == o.grade && lineCount == o.lineCount
            && linesUsed == o.linesUsed && error == o.error && sameLength(length, o.length);
    }

    std::uint64_t hash() const
    {
        std::uint64_t h = std::uint64_t(lineCount) * 31 + std::uint64_t(linesUsed);
        auto text = [&h](const std::optional<QString>& t) {
            h = t ? hashBytes({reinterpret_cast<const char*>(t->constData()), std::size_t(t->size()) * sizeof(QChar)}, h)
                  : hashBytes({}, h + 1);
        };
        text(shape);
        text(dims);
        text(grade);
        if (length.is_number_float())
            h = hashBytes({}, h ^ std::bit_cast<std::uint64_t>(length.get<double>()));
        else if (length.is_number_integer())
            h = hashBytes({}, h ^ std::uint64_t(length.get<std::int64_t>()) ^ 0x5555);
        else if (length.is_string())
            h = hashBytes(length.get_ref<const std::string&>(), h);
        if (error)
            h = hashBytes(*error, h);
        return h;
    }

private:
    static bool sameLength(const Json& a, const Json& b)
    {
        if (a.type() != b.type())
            return false;
        if (a.is_number_float())
            return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
        return a == b;
    }
};

// A description that is present, not null and not empty text, given by its
// UTF-8 (none when it is not text).
DescriptionParse parseDescriptionText(DescriptionText description)
{
    try {
        if (!description)
            throw std::invalid_argument("UI_Description is not text");
        JoinedLines joined = joinLines(*description);
        ParsedSteel parsed = parseSteel(joined.text);
        DescriptionParse out;
        out.lineCount = joined.lineCount;
        out.linesUsed = joined.linesUsed;
        out.shape = std::move(parsed.shape);
        out.dims = std::move(parsed.dims);
        out.grade = std::move(parsed.grade);
        out.length = lengthJson(parsed.length);
        return out;
    } catch (const std::exception& e) {
        DescriptionParse out;
        out.error = e.what();
        out.lineCount = description
            ? QString::fromUtf8(description->data(), qsizetype(description->size())).split(u'\n').size()
            : 0;
        return out;
    }
}

DescriptionText descriptionTextOf(const Json& description)
{
    return description.is_string() ? DescriptionText(description.get_ref<const std::string&>()) : std::nullopt;
}

std::vector<DescriptionParse> parseEachDescription(std::span<const DescriptionText> descriptions)
{
    std::vector<DescriptionParse> out;
    out.reserve(descriptions.size());
    for (const DescriptionText& description : descriptions)
        out.push_back(parseDescriptionText(description));
    return out;
}

// The distinct descriptions of a load, parsed while the rows are still being
// read: each full batch goes to the global thread pool at once (the parser
// keeps no shared state but its compiled patterns), the rest is parsed at
// the end, and the results come back in the order the descriptions were
// added. With a pool of one thread everything is parsed at the end, here,
// one description at a time.
class DescriptionParses {
public:
    // `most` is about how many descriptions come: the list of them is given
    // that room at once (only the used part is touched).
    explicit DescriptionParses(std::size_t most) { m_texts.reserve(most); }

    // Returns the description's place in the results.
    int add(DescriptionText description)
    {
        m_texts.push_back(description);
        if (m_texts.size() - m_queued == kBatch && parallel()) {
            std::vector<DescriptionText> batch(m_texts.begin() + std::ptrdiff_t(m_queued), m_texts.end());
            m_batches.push_back(
                QtConcurrent::run([batch = std::move(batch)] { return parseEachDescription(batch); }));
            m_queued = m_texts.size();
        }
        return int(m_texts.size()) - 1;
    }

    // Gives `sink` each description's parse, in the order they were added.
    template <typename Sink>
    void take(Sink&& sink)
    {
        const std::span<const DescriptionText> rest(m_texts.data() + m_queued, m_texts.size() - m_queued);
        if (m_batches.empty()) {
            for (const DescriptionText& description : rest)
                sink(parseDescriptionText(description));
            return;
        }
        std::vector<DescriptionParse> restParsed = parseEachDescription(rest);
        // A batch the pool has not started yet runs here when it is waited
        // for: those go first, so that this thread parses rather than waits
        // while any is left.
        std::vector<std::vector<DescriptionParse>> done(m_batches.size());
        for (std::size_t b = 0; b < m_batches.size(); ++b)
            if (!m_batches[b].isStarted())
                done[b] = m_batches[b].takeResult();
        for (std::size_t b = 0; b < m_batches.size(); ++b)
            if (m_batches[b].isValid())
                done[b] = m_batches[b].takeResult();
        m_batches.clear();
        for (auto& batch : done) {
            for (DescriptionParse& parsed : batch)
                sink(std::move(parsed));
            batch = {};
        }
        for (DescriptionParse& parsed : restParsed)
            sink(std::move(parsed));
    }

    std::size_t count() const { return m_texts.size(); }
    // The descriptions by their place in the results.
    std::vector<DescriptionText> takeTexts() { return std::exchange(m_texts, {}); }

private:
    static constexpr std::size_t kBatch = 256;
    // Asked of the pool only once a batch is full: a small catalogue never is.
    bool parallel()
    {
        if (m_parallel < 0)
            m_parallel = QThreadPool::globalInstance()->maxThreadCount() > 1 ? 1 : 0;
        return m_parallel != 0;
    }
    int m_parallel = -1;
    std::vector<DescriptionText> m_texts;
    std::size_t m_queued = 0; // the texts before this one are in batches
    std::vector<QFuture<std::vector<DescriptionParse>>> m_batches;
};

// Ids of distinct texts, by views that outlive the table (the catalogue's
// own storage): open addressing over an array of entry numbers, each entry
// holding its hash, so that a lookup compares text only on a full match.
// The first arrays are the table's own (a small catalogue's load allocates
// none); larger ones are allocated as it grows. Not moved once used.
class TextIds {
public:
    TextIds() = default;
    TextIds(const TextIds&) = delete;
    TextIds& operator=(const TextIds&) = delete;

    // The id of `text`, -1 when it has none.
    int find(std::string_view text) const { return find(text, hashOf(text)); }
    // The same with the text's hash (hashOf) already known.
    int find(std::string_view text, std::uint64_t h) const
    {
        if (m_slotCount == 0)
            return -1;
        const std::size_t mask = m_slotCount - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const int at = m_slots[i];
            if (at < 0)
                return -1;
            const Entry& entry = m_entries[std::size_t(at)];
            if (entry.hash == h && entry.size == text.size()
                && (entry.data == text.data() || std::string_view(entry.data, entry.size) == text))
                return entry.id;
        }
    }

    // Room for `count` texts without moving the entries.
    void reserve(std::size_t count)
    {
        if (count <= kFirstEntries || count <= m_moreEntries.capacity())
            return;
        m_moreEntries.reserve(count);
        if (m_entries == m_firstEntries.data())
            m_moreEntries.assign(m_firstEntries.begin(), m_firstEntries.begin() + std::ptrdiff_t(m_count));
        m_entries = m_moreEntries.data();
    }

    // Gives `text` (which has no id yet) the id `id`.
    void insert(std::string_view text, int id) { insert(text, hashOf(text), id); }
    void insert(std::string_view text, std::uint64_t h, int id)
    {
        if (m_slotCount == 0) {
            m_firstSlots.fill(-1);
            m_slots = m_firstSlots.data();
            m_slotCount = kFirstSlots;
        } else if (2 * (m_count + 1) > m_slotCount) {
            grow();
        }
        const Entry entry{h, text.data(), text.size(), id};
        if (m_entries == m_firstEntries.data() && m_count < kFirstEntries) {
            m_firstEntries[m_count] = entry;
        } else {
            if (m_entries == m_firstEntries.data()) {
                m_moreEntries.reserve(2 * kFirstEntries);
                m_moreEntries.assign(m_firstEntries.begin(), m_firstEntries.end());
            }
            m_moreEntries.push_back(entry);
            m_entries = m_moreEntries.data();
        }
        ++m_count;
        place(m_count - 1);
    }

    static std::uint64_t hashOf(std::string_view text) { return hashBytes(text); }

private:
    static constexpr std::size_t kFirstSlots = 32;
    static constexpr std::size_t kFirstEntries = kFirstSlots / 2;
    struct Entry {
        std::uint64_t hash = 0;
        const char* data = nullptr;
        std::size_t size = 0;
        int id = -1;
    };

    void place(std::size_t entry)
    {
        const std::size_t mask = m_slotCount - 1;
        std::size_t i = m_entries[entry].hash & mask;
        while (m_slots[i] >= 0)
            i = (i + 1) & mask;
        m_slots[i] = int(entry);
    }

    void grow()
    {
        m_moreSlots.assign(m_slotCount * 2, -1);
        m_slots = m_moreSlots.data();
        m_slotCount = m_moreSlots.size();
        for (std::size_t e = 0; e < m_count; ++e)
            place(e);
    }

    std::array<int, kFirstSlots> m_firstSlots;
    std::array<Entry, kFirstEntries> m_firstEntries;
    int* m_slots = nullptr;
    std::size_t m_slotCount = 0;
    Entry* m_entries = m_firstEntries.data();
    std::size_t m_count = 0;
    std::vector<int> m_moreSlots;
    std::vector<Entry> m_moreEntries;
};

// Ids of distinct texts the table keeps itself: a moved QString keeps its
// characters where they are, so the views of them stay valid. The first
// texts are held in the table itself.
class OwnTextIds {
public:
    // The id of `text`, -1 when it has none.
    int find(const QString& text) const { return m_ids.find(bytesOf(text)); }
    // Gives `text` (which has no id yet) the id `id`.
    void insert(QString text, int id)
    {
        if (m_count < m_firstTexts.size()) {
            m_firstTexts[m_count] = std::move(text);
            m_ids.insert(bytesOf(m_firstTexts[m_count]), id);
        } else {
            if (m_moreTexts.empty())
                m_moreTexts.reserve(m_firstTexts.size());
            m_moreTexts.push_back(std::move(text));
            m_ids.insert(bytesOf(m_moreTexts.back()), id);
        }
        ++m_count;
    }

private:
    static std::string_view bytesOf(const QString& text)
    {
        return {reinterpret_cast<const char*>(text.constData()), std::size_t(text.size()) * sizeof(QChar)};
    }

    TextIds m_ids;
    std::size_t m_count = 0;
    std::array<QString, 16> m_firstTexts;
    std::vector<QString> m_moreTexts;
};

// Order increments in feet that are JSON reals, as inches: the value's text
// read back as the text would be (realText, then parseDouble), remembered
// by the value's bits in a small table that keeps the last value per slot.
class RealIncrements {
public:
    double inches(double feet)
    {
        const auto bits = std::bit_cast<std::uint64_t>(feet);
        Slot& slot = m_slots[(bits * 0x9e3779b97f4a7c15ULL) >> (64 - kSlotBits)];
        if (!slot.used || slot.bits != bits)
            slot = {bits, parseDouble(realText(feet)).value_or(0) * 12, true};
        return slot.inches;
    }

private:
    static constexpr int kSlotBits = 6;
    struct Slot {
        std::uint64_t bits = 0;
        double inches = 0;
        bool used = false;
    };
    std::array<Slot, std::size_t(1) << kSlotBits> m_slots{};
};

bool describes(const Json& description)
{
    return !description.is_null()
        && !(description.is_string() && description.get_ref<const std::string&>().empty());
}

// The key columns (names starting with "Key") in their first-seen order.
std::vector<std::string> keyColumnsSeen(const ProductRows& rows)
{
    std::vector<std::string> out;
    // A row's key names are views into its catalogue's one key table, so a
    // name is known by where its text lives. Rows mostly share one member
    // layout: what the name at a place in the last row was is kept per place.
    struct Place {
        const char* name = nullptr;
        std::size_t size = 0;
        bool listed = true; // not a key column, or one already in `out`
    };
    std::vector<Place> places;
    for (const CatalogueRow& row : rows) {
        if (places.size() < row.size())
            places.resize(row.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string_view key = row.keyAt(i);
            Place& place = places[i];
            if (place.name != key.data() || place.size != key.size())
                place = Place{key.data(), key.size(), !key.starts_with("Key")};
            if (!place.listed) {
                if (std::find(out.begin(), out.end(), key) == out.end())
                    out.emplace_back(key);
                place.listed = true;
            }
        }
    }
    return out;
}

// The distinct key columns of `seen` (ids into `names`, the texts the names
// give, in first-seen order) ordered by the number after "Key" (0 when
// none), ties in first-seen order. Names that give one text (bytes that are
// not UTF-8) are one column. `exactNames` tells by id whether a name comes
// back from its text; `columnOf`, when given, gets each seen id's place in
// the result.
QStringList sortedKeyFields(std::span<const int> seen, const std::vector<QString>& names,
                            const std::vector<char>& exactNames, std::vector<int>* columnOf = nullptr)
{
    struct Entry {
        qint64 number = 0;
        QString name;
        int id = -1;
    };
    std::vector<Entry> entries;
    entries.reserve(seen.size());
    bool exact = true; // every name spells its text byte for byte
    for (const int id : seen) {
        exact = exact && exactNames[std::size_t(id)] != 0;
        entries.push_back({0, names[std::size_t(id)], id});
    }
    // Distinct names that each come back from their text give distinct texts.
    std::vector<std::pair<int, int>> sameText; // (id, the earlier id of its text)
    if (!exact) {
        QHash<QString, int> firstOf;
        std::size_t kept = 0;
        for (Entry& entry : entries) {
            if (const auto it = firstOf.constFind(entry.name); it != firstOf.constEnd()) {
                sameText.emplace_back(entry.id, it.value());
                continue;
            }
            firstOf.insert(entry.name, entry.id);
            entries[kept++] = std::move(entry);
        }
        entries.resize(kept);
    }
    for (Entry& entry : entries)
        entry.number = parseInt(QStringView(entry.name).mid(3)).value_or(0);
    // A catalogue has a few key columns: those are put in order in place
    // (stable, with no buffer to allocate), many by the library's sort.
    const auto byNumber = [](const Entry& a, const Entry& b) { return a.number < b.number; };
    if (entries.size() <= 32) {
        for (std::size_t i = 1; i < entries.size(); ++i)
            for (std::size_t j = i; j > 0 && byNumber(entries[j], entries[j - 1]); --j)
                std::swap(entries[j], entries[j - 1]);
    } else {
        std::stable_sort(entries.begin(), entries.end(), byNumber);
    }
    QStringList out;
    out.reserve(qsizetype(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (columnOf)
            (*columnOf)[std::size_t(entries[i].id)] = int(i);
        out << std::move(entries[i].name);
    }
    if (columnOf)
        for (const auto& [id, first] : sameText)
            (*columnOf)[std::size_t(id)] = (*columnOf)[std::size_t(first)];
    return out;
}

// Whether `name` spells the text `fromStd` gives it byte for byte (it is
// valid UTF-8); plain ASCII always does.
bool spellsText(std::string_view name, const QString& text)
{
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    const QByteArray back = text.toUtf8();
    return std::string_view(back.constData(), std::size_t(back.size())) == name;
}

QStringList sortedKeyFields(const std::vector<std::string>& names)
{
    std::vector<int> ids(names.size());
    std::vector<QString> texts;
    std::vector<char> exact;
    texts.reserve(names.size());
    exact.reserve(names.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ids[i] = int(i);
        texts.push_back(fromStd(names[i]));
        exact.push_back(spellsText(names[i], texts.back()) ? 1 : 0);
    }
    return sortedKeyFields(ids, texts, exact);
}

// Ids kept in two bytes each while every one fits there, in four once one
// does not.
class CompactIds {
public:
    void reserve(std::size_t count) { m_narrow.reserve(count); }
    std::size_t size() const { return m_wide ? m_wideIds.size() : m_narrow.size(); }
    std::uint32_t operator[](std::size_t i) const { return m_wide ? m_wideIds[i] : m_narrow[i]; }
    // Calls `f` with the ids as one span of their stored width, so that a
    // loop over them asks the width once.
    template <typename F>
    decltype(auto) visit(F&& f) const
    {
        return m_wide ? f(std::span<const std::uint32_t>(m_wideIds)) : f(std::span<const std::uint16_t>(m_narrow));
    }
    void push_back(std::uint32_t id)
    {
        if (m_wide || id > 0xffff) [[unlikely]]
            pushWide(id);
        else
            m_narrow.push_back(std::uint16_t(id));
    }
    // Sets an id to one already held (so it fits).
    void set(std::size_t i, std::uint32_t id)
    {
        if (m_wide)
            m_wideIds[i] = id;
        else
            m_narrow[i] = std::uint16_t(id);
    }
    void resize(std::size_t count)
    {
        if (m_wide)
            m_wideIds.resize(count);
        else
            m_narrow.resize(count);
    }

private:
    void pushWide(std::uint32_t id)
    {
        if (!m_wide) {
            m_wideIds.reserve(std::max(m_narrow.capacity(), m_narrow.size() + 1));
            m_wideIds.assign(m_narrow.begin(), m_narrow.end());
            m_narrow = {};
            m_wide = true;
        }
        m_wideIds.push_back(id);
    }

    bool m_wide = false;
    std::vector<std::uint16_t> m_narrow;
    std::vector<std::uint32_t> m_wideIds;
};

} // namespace

namespace product_searcher_detail {
// The numbers parseDimensionsToNumbers reads, from the text already split
// at its X's.
std::vector<double> numbersOfParts(const QStringList& parts);
} // namespace product_searcher_detail

// --- Loading -----------------------------------------------------------------

namespace {

// The one empty catalogue every matcher starts from before it is given rows.
const std::shared_ptr<const ProductRows>& noRows()
{
    static const auto none = std::make_shared<const ProductRows>();
    return none;
}

} // namespace

// What the filters read of the catalogue, built once at init and shared by
// the matcher's copies and views; never changed afterwards.
struct ProductSearcher::Loaded {
    // A key text as the dimension-string fallback reads it.
    struct KeyDims {
        std::vector<double> numbers;
        QStringList lowerParts;
    };
    // What the smart filters read of a distinct description.
    struct Parsed {
        int dims = -1; // index into parsedDims when the dims are text
        std::optional<QString> gradeLower;
        std::optional<LengthSide> length; // none when null
    };
    enum RowFlag : unsigned char { ownDimSubset = 1, ownLengthApprox = 2, safeProduct = 4, hasIncrement = 8 };

    std::shared_ptr<const ProductRows> rows = noRows();
    QStringList keyFields;
    // The order the key columns are read in, as indices into keyFields: over
    // every row, and as a matcher loaded with only the rows that are not safe
    // products would read them (columns with equal numbers keep the order
    // they are first seen in, which leaving rows out can change).
    std::vector<int> keyOrder;
    QStringList keyFieldsWithoutSafe;
    std::vector<int> keyOrderWithoutSafe;

    // The distinct descriptions by their text, each one's place among the
    // distinct parses, those parses, and what the filters read of each.
    std::vector<DescriptionText> descriptions;
    std::vector<int> parseOfDescription;
    std::vector<DescriptionParse> parses;
    std::vector<Parsed> parsed;
    const Parsed& parsedOfDescription(int description) const
    {
        return parsed[std::size_t(parseOfDescription[std::size_t(description)])];
    }
    std::vector<std::vector<double>> parsedDims;
    // Distinct lower-cased key texts in one buffer, each ended by a U+0000,
    // so that a word is searched for in one pass; where each starts, and the
    // rows holding each.
    QString keyTextsJoined;
    std::vector<qsizetype> keyTextStarts;
    // The rows holding each text, in catalogue order. Texts often sit on
    // the same rows, so each distinct list is kept once: text i's rows are
    // list l = keyListOfText[i], keyRows[keyListStart[l]] up to
    // keyRows[keyListStart[l + 1]].
    std::vector<int> keyRows;
    std::vector<std::uint32_t> keyListStart;
    std::vector<std::uint32_t> keyListOfText;
    std::span<const int> rowsOfKeyList(std::size_t l) const
    {
        return std::span<const int>(keyRows).subspan(keyListStart[l], keyListStart[l + 1] - keyListStart[l]);
    }
    // A list holding at least one row in 32 is also kept as one bit per
    // catalogue row (no more room than its rows take), so that it is marked
    // a word at a time: its bits start at keyListBits[keyListBitsAt[l]],
    // noBits for a list kept only as rows.
    static constexpr std::size_t noBits = std::numeric_limits<std::size_t>::max();
    std::vector<std::uint64_t> keyListBits;
    std::vector<std::size_t> keyListBitsAt;
    // One bit per catalogue row, set for the rows of `lists`.
    std::vector<std::uint64_t> rowBits(std::span<const std::uint32_t> lists) const;
    QStringView keyText(std::size_t i) const
    {
        return QStringView(keyTextsJoined).mid(keyTextStarts[i], (i + 1 < keyTextStarts.size()
                                                                       ? keyTextStarts[i + 1]
                                                                       : keyTextsJoined.size())
                                                                      - keyTextStarts[i] - 1);
    }
    std::vector<KeyDims> keyDims;

    // Per row.
    std::vector<int> parsedOfRow;     // index into descriptions, -1 for a null "parsedSteel"
    std::vector<int> parsedDimsOfRow; // index into parsedDims, -1 without parsed dims
    // Each row's key texts that are not null (indices into keyDims), in
    // column order, rows one after the other; a row's cells end at
    // keyCellsEnd[row]. When the view without safe products reads the
    // columns in another order, each cell's place in that order (-1 for a
    // column it does not read) is kept too.
    CompactIds keyCellDims;
    std::vector<int> keyCellPlaces;
    std::vector<std::uint32_t> keyCellsEnd;
    bool withoutSafeInColumnOrder = true;
    std::pair<std::size_t, std::size_t> keyCellsOf(std::size_t row) const
    {
        return {row > 0 ? keyCellsEnd[row - 1] : 0, keyCellsEnd[row]};
    }
    std::vector<unsigned char> flags;
    std::vector<double> incrementInches; // empty when no row has one

    bool safe(std::size_t row) const { return flags[row] & safeProduct; }
};

const ProductSearcher::Loaded& ProductSearcher::loaded() const
{
    static const Loaded none;
    return m_loaded ? *m_loaded : none;
}

QStringList ProductSearcher::detectKeyFields(const ProductRows& rows)
{
    return sortedKeyFields(keyColumnsSeen(rows));
}

Json ProductSearcher::parseDescription(const CatalogueRow& row)
{
    const std::optional<Json> description = row.find("UI_Description");
    if (!description || !describes(*description))
        return nullptr;
    const DescriptionText text = descriptionTextOf(*description);
    return parseDescriptionText(text).toJson(text);
}

void ProductSearcher::init(const std::vector<Json>& rows)
{
    init(std::make_shared<const ProductRows>(rows));
}

void ProductSearcher::init(std::shared_ptr<const ProductRows> rows)
{
    auto built = std::make_shared<Loaded>();
    Loaded& d = *built;
    if (rows)
        d.rows = std::move(rows);
    const ProductRows& list = *d.rows;
    const std::size_t rowCount = list.size();

    d.parsedOfRow.assign(rowCount, -1);
    d.parsedDimsOfRow.assign(rowCount, -1);
    d.flags.assign(rowCount, 0);

    // What a distinct key text gives, found once: its dimension numbers and
    // its slot in the index of lower-cased texts.
    struct KeyText {
        int dims = -1;
        int index = -1;
    };
    std::vector<KeyText> keyTexts;
    // Per distinct lower-cased text: the last row listed under it, how many
    // rows are, and the sum of their numbers and of their squares (texts on
    // the same rows are told by these, checked when the lists are filled).
    struct TextRows {
        int lastRow = -1;
        std::uint32_t count = 0;
        std::uint64_t sum = 0;
        std::uint64_t squares = 0;
    };
    std::vector<TextRows> rowsOfText;
    std::vector<int> lowerOfDims; // by index into keyDims: its lower-cased text
    // Text values by their UTF-8, viewed in the catalogue's storage.
    TextIds keyTextOfString;
    OwnTextIds keyTextOf; // every value, by its text
    OwnTextIds indexOf;   // the lower-cased texts
    // `stored` is the value's text in the catalogue when it is a string.
    // (A stored text has no id yet.) The value's text is jsonToText's.
    auto keyTextFor = [&](const CatalogueRow& row, std::size_t cell,
                          std::optional<std::string_view> stored) -> const KeyText& {
        const QString text = stored ? QString::fromUtf8(stored->data(), qsizetype(stored->size())) : row.textAt(cell);
        int slot = keyTextOf.find(text);
        if (slot < 0) {
            KeyText k;
            k.dims = int(d.keyDims.size());
            // One split gives both the numbers and the parts.
            QStringList parts = splitAtSpacedX(text, Case::Insensitive);
            std::vector<double> numbers = product_searcher_detail::numbersOfParts(parts);
            for (auto& part : parts)
                part = trim(part).toLower();
            d.keyDims.push_back({std::move(numbers), std::move(parts)});
            const QString lower = text.toLower();
            int at = indexOf.find(lower);
            if (at < 0) {
                at = int(rowsOfText.size());
                indexOf.insert(lower, at);
                rowsOfText.emplace_back();
                d.keyTextStarts.push_back(d.keyTextsJoined.size());
                d.keyTextsJoined += lower;
                d.keyTextsJoined += QChar(0);
            }
            k.index = at;
            lowerOfDims.push_back(k.index);
            slot = int(keyTexts.size());
            keyTextOf.insert(text, slot);
            keyTexts.push_back(k);
        }
        if (stored)
            keyTextOfString.insert(*stored, slot);
        return keyTexts[std::size_t(slot)];
    };

    // Catalogues repeat the same description on many rows (one per length or
    // finish): each distinct text is parsed once.
    TextIds parsedOf; // by the text in the catalogue
    parsedOf.reserve(rowCount);
    int notText = -1; // the one result of every description that is not text
    OwnTextIds parsedDimsOf;
    OwnTextIds gradeOf;              // index into gradeLowers
    std::vector<QString> gradeLowers;
    auto addParsed = [&](const DescriptionParse& pd) {
        Loaded::Parsed p;
        if (pd.dims) {
            int slot = parsedDimsOf.find(*pd.dims);
            if (slot < 0) {
                slot = int(d.parsedDims.size());
                parsedDimsOf.insert(*pd.dims, slot);
                // Dims often read as a key text does: its numbers are known.
                const int key = keyTextOf.find(*pd.dims);
                d.parsedDims.push_back(key >= 0 ? d.keyDims[std::size_t(keyTexts[std::size_t(key)].dims)].numbers
                                                : parseDimensionsToNumbers(*pd.dims));
            }
            p.dims = slot;
        }
        if (pd.grade) {
            int lower = gradeOf.find(*pd.grade);
            if (lower < 0) {
                lower = int(gradeLowers.size());
                gradeOf.insert(*pd.grade, lower);
                gradeLowers.push_back(pd.grade->toLower());
            }
            p.gradeLower = gradeLowers[std::size_t(lower)];
        }
        if (!pd.length.is_null())
            p.length = lengthSide(pd.length);
        d.parsed.push_back(std::move(p));
        return int(d.parsed.size()) - 1;
    };
    // The distinct descriptions in first-seen order; their results are
    // added in this order once the rows are read.
    DescriptionParses parses(rowCount);

    // Neighbouring rows often repeat a text in a column (one row per length
    // or finish): the last text read in each column, and what it gave, is
    // tried before the maps. Repeated texts mostly share their storage, so
    // the place is compared before the text.
    struct LastText {
        std::string_view text;
        int id = -1;
    };
    std::vector<LastText> lastOfKey;
    LastText lastDescription;
    auto remembered = [](const LastText& last, const std::optional<std::string_view>& text) {
        if (!text || last.id < 0 || last.text.size() != text->size())
            return -1;
        return last.text.data() == text->data() || last.text == *text ? last.id : -1;
    };

    // One pass over the rows. Key columns (names starting with "Key") get
    // ids in the order they are first seen; their final order is known only
    // once every row is read, so each row's key texts are kept by those ids
    // and placed afterwards.
    enum Role : int { other = -1, describedBy = -2, dimSubset = -3, lengthApprox = -4, increment = -5, safeFlag = -6 };
    std::vector<QString> keyNames; // by id, the texts the names give
    std::vector<char> readable, inAll, inNotSafe;
    std::vector<int> all, notSafe; // key ids in first-seen order: of every row, of rows not safe
    auto roleOfName = [&](std::string_view key) -> int {
        // (Each name of the key table comes here once.)
        if (key.starts_with("Key")) {
            const int id = int(keyNames.size());
            keyNames.push_back(QString::fromUtf8(key.data(), qsizetype(key.size())));
            // A column is read under the name its text gives back: one that
            // is not valid UTF-8 is listed but never read.
            readable.push_back(spellsText(key, keyNames.back()) ? 1 : 0);
            inAll.push_back(0);
            inNotSafe.push_back(0);
            lastOfKey.emplace_back();
            return id;
        }
        if (key == "UI_Description")
            return describedBy;
        if (key == "dim_subset")
            return dimSubset;
        if (key == "length_match_approx")
            return lengthApprox;
        if (key == "order_increment_ft")
            return increment;
        if (key == "is_safe_product_code")
            return safeFlag;
        return other;
    };
    // Each key of the catalogue's key table (which every row's cells name)
    // gets its role when a row first names it, so key columns get their ids
    // in first-seen order.
    constexpr int unknownRole = std::numeric_limits<int>::min();
    std::vector<int> roleOfKey(list.keyCount(), unknownRole);
    // The lists by key take at most one entry per key of the table.
    keyNames.reserve(list.keyCount());
    for (auto* byKey : {&readable, &inAll, &inNotSafe})
        byKey->reserve(list.keyCount());
    all.reserve(list.keyCount());
    notSafe.reserve(list.keyCount());
    lastOfKey.reserve(list.keyCount());
    auto roleOf = [&](std::uint32_t key) {
        int& role = roleOfKey[key];
        if (role == unknownRole)
            role = roleOfName(list.keyName(key));
        return role;
    };

    // Increments given as fractional numbers are read through their text;
    // the catalogue repeats a few values, each read once.
    RealIncrements realIncrements;

    // Each row's key texts as indices into keyDims, rows one after the
    // other, in the row's own order until the column order is known. The
    // room reserved is what every cell would take, only the used part is
    // touched.
    std::size_t cellCount = 0;
    for (const CatalogueRow& row : list)
        cellCount += row.size();
    // The lists by distinct key text start with room for a small
    // catalogue's (a large one's grow as they fill).
    {
        const std::size_t few = std::min<std::size_t>(cellCount, 16);
        keyTexts.reserve(few);
        rowsOfText.reserve(few);
        lowerOfDims.reserve(few);
        d.keyDims.reserve(few);
        d.keyTextStarts.reserve(few);
    }
    CompactIds keyCellDims;
    keyCellDims.reserve(cellCount);
    std::vector<std::uint32_t> keyCellsEnd(rowCount, 0);
    // Whether every row gives its keys in the order of their ids, each once.
    bool keysInIdOrder = true;
    std::vector<int> rowKeys; // the row's key ids, null values included
    rowKeys.reserve(list.keyCount());
    std::size_t inAllCount = 0, inNotSafeCount = 0;
    // Rows mostly name the same keys in the same places as the row before:
    // the keys of the last row that did not, and the places and roles of its
    // cells that are read, so that a row like it is walked only there.
    std::vector<std::uint32_t> layoutKeys;
    std::vector<std::pair<std::uint32_t, int>> layoutCells; // (place, role)
    layoutKeys.reserve(list.keyCount());
    layoutCells.reserve(list.keyCount());
    // Whether that layout's readable key columns rise in id order: then so
    // do the ones any row like it holds, and no cell needs the check.
    bool layoutKeysRise = true;
    for (std::size_t r = 0; r < rowCount; ++r) {
        const CatalogueRow& row = list[r];
        unsigned char flags = 0;
        bool safe = false;
        rowKeys.clear();
        const CatalogueCells cells = row.cells();
        const std::size_t cellsInRow = cells.size();
        bool sameLayout = cellsInRow == layoutKeys.size();
        if (sameLayout) {
            // Mostly the same: every key is compared, without a branch each.
            std::uint32_t differ = 0;
#pragma GCC unroll 4
            for (std::size_t i = 0; i < cellsInRow; ++i)
                differ |= cells.keyId(i) ^ layoutKeys[i];
            sameLayout = differ == 0;
        }
        if (!sameLayout) {
            layoutKeys.resize(cellsInRow);
            layoutCells.clear();
            for (std::size_t i = 0; i < cellsInRow; ++i) {
                layoutKeys[i] = cells.keyId(i);
                if (const int role = roleOf(cells.keyId(i)); role != other)
                    layoutCells.emplace_back(std::uint32_t(i), role);
            }
            layoutKeysRise = true;
            int before = -1;
            for (const auto& [place, role] : layoutCells)
                if (role >= 0 && readable[std::size_t(role)]) {
                    layoutKeysRise = layoutKeysRise && role > before;
                    before = role;
                }
        }
        int lastKey = -1;
        for (const auto& [place, role] : layoutCells) {
            const std::size_t i = place;
            if (role >= 0) {
                // Once every key seen is in both lists, a row adds nothing to them.
                if (inAllCount < keyNames.size() || inNotSafeCount < keyNames.size())
                    rowKeys.push_back(role);
                if (!readable[std::size_t(role)])
                    continue;
                // A text seen before is found by a view of the row's own text.
                const auto text = cells.string(i);
                if (!text && cells.isNull(i))
                    continue;
                LastText& last = lastOfKey[std::size_t(role)];
                int id = remembered(last, text);
                if (id < 0) {
                    const int known = text ? keyTextOfString.find(*text) : -1;
                    id = known >= 0 ? known : int(&keyTextFor(row, i, text) - keyTexts.data());
                    if (text)
                        last = {*text, id};
                }
                const KeyText& k = keyTexts[std::size_t(id)];
                keyCellDims.push_back(std::uint32_t(k.dims));
                if (!layoutKeysRise) {
                    keysInIdOrder = keysInIdOrder && role > lastKey;
                    lastKey = role;
                }
                // A row is listed once per distinct lower-cased text.
                TextRows& rowsOfThis = rowsOfText[std::size_t(k.index)];
                if (rowsOfThis.lastRow != int(r)) {
                    rowsOfThis.lastRow = int(r);
                    ++rowsOfThis.count;
                    rowsOfThis.sum += r;
                    rowsOfThis.squares += std::uint64_t(r) * r;
                }
            } else if (role == describedBy) {
                const auto text = cells.string(i);
                int p = remembered(lastDescription, text);
                if (p < 0 && text) {
                    const std::uint64_t h = TextIds::hashOf(*text);
                    p = parsedOf.find(*text, h);
                    if (p < 0 && !text->empty()) {
                        p = parses.add(text);
                        parsedOf.insert(*text, h, p);
                    }
                    if (p >= 0)
                        lastDescription = {*text, p};
                } else if (p < 0 && describes(row.valueAt(i))) {
                    // Every description that is not text has the one result.
                    if (notText < 0)
                        notText = parses.add(std::nullopt);
                    p = notText;
                }
                if (p >= 0)
                    d.parsedOfRow[r] = p;
            } else if (role == safeFlag) {
                safe = cells.boolean(i).value_or(false);
            } else if (role == dimSubset || role == lengthApprox) {
                if (cells.boolean(i).value_or(false))
                    flags |= role == dimSubset ? Loaded::ownDimSubset : Loaded::ownLengthApprox;
            } else if (role == increment) {
                if (cells.isNull(i))
                    continue;
                flags |= Loaded::hasIncrement;
                if (d.incrementInches.empty())
                    d.incrementInches.assign(rowCount, 0);
                // A whole number reads the same as its text, without making one.
                const CatalogueCells::Kind kind = cells.kind(i);
                if (kind == CatalogueCells::Kind::integer || kind == CatalogueCells::Kind::unsignedInteger)
                    d.incrementInches[r] = *cells.number(i) * 12;
                else if (kind == CatalogueCells::Kind::real)
                    d.incrementInches[r] = realIncrements.inches(*cells.number(i));
                else
                    d.incrementInches[r] = parseDouble(jsonToText(row.valueAt(i))).value_or(0) * 12;
            }
        }
        if (!rowKeys.empty()) {
            for (const int key : rowKeys) {
                if (!inAll[std::size_t(key)]) {
                    inAll[std::size_t(key)] = 1;
                    ++inAllCount;
                    all.push_back(key);
                }
                if (!safe && !inNotSafe[std::size_t(key)]) {
                    inNotSafe[std::size_t(key)] = 1;
                    ++inNotSafeCount;
                    notSafe.push_back(key);
                }
            }
        }
        d.flags[r] = flags | (safe ? Loaded::safeProduct : 0);
        keyCellsEnd[r] = std::uint32_t(keyCellDims.size());
    }

    // The key columns in their final order, and each row's texts in place.
    std::vector<int> columnOfKey(keyNames.size(), -1);
    std::vector<int> columnWithoutSafe(keyNames.size(), -1);
    d.keyFields = sortedKeyFields(all, keyNames, readable, &columnOfKey);
    // Rows that are not safe products mostly name every key first: the same
    // keys in the same order sort alike.
    if (notSafe == all) {
        d.keyFieldsWithoutSafe = d.keyFields;
        columnWithoutSafe = columnOfKey;
    } else {
        d.keyFieldsWithoutSafe = sortedKeyFields(notSafe, keyNames, readable, &columnWithoutSafe);
    }
    d.keyOrder.reserve(std::size_t(d.keyFields.size()));
    for (qsizetype k = 0; k < d.keyFields.size(); ++k)
        d.keyOrder.push_back(int(k));
    d.keyOrderWithoutSafe.resize(std::size_t(d.keyFieldsWithoutSafe.size()));
    for (const int key : notSafe)
        d.keyOrderWithoutSafe[std::size_t(columnWithoutSafe[std::size_t(key)])] = columnOfKey[std::size_t(key)];
    const std::size_t keyCount = std::size_t(d.keyFields.size());
    // Only columns whose name reads back are read.
    for (std::size_t k = 0; k < keyNames.size(); ++k)
        if (!readable[k])
            columnOfKey[k] = -1;
    std::vector<int> placeWithoutSafe(keyCount, -1);
    for (std::size_t i = 0; i < d.keyOrderWithoutSafe.size(); ++i) {
        placeWithoutSafe[std::size_t(d.keyOrderWithoutSafe[i])] = int(i);
        if (i > 0 && d.keyOrderWithoutSafe[i] < d.keyOrderWithoutSafe[i - 1])
            d.withoutSafeInColumnOrder = false;
    }
    // The rows of each text, in catalogue order, each once. Texts often sit
    // on the same rows: those whose rows agree in count, sum and sum of
    // squares share one list, filled once. The fill checks that they do sit
    // on the same rows (a list that gets more rows than its count was shared
    // by texts that do not); if any did not, every text gets a list of its own.
    {
        const std::size_t texts = rowsOfText.size();
        auto sameRows = [&](std::uint32_t a, std::uint32_t b) {
            const TextRows& x = rowsOfText[a];
            const TextRows& y = rowsOfText[b];
            return x.count == y.count && x.sum == y.sum && x.squares == y.squares;
        };
        std::vector<std::uint32_t> byRows(texts);
        for (std::size_t t = 0; t < texts; ++t)
            byRows[t] = std::uint32_t(t);
        std::sort(byRows.begin(), byRows.end(), [&](std::uint32_t a, std::uint32_t b) {
            const TextRows& x = rowsOfText[a];
            const TextRows& y = rowsOfText[b];
            return std::tie(x.count, x.sum, x.squares, a) < std::tie(y.count, y.sum, y.squares, b);
        });
        // Each text's first text with the same figures; lists get their
        // numbers in the order of those first texts.
        std::vector<std::uint32_t> firstAlike(texts);
        for (std::size_t i = 0; i < texts; ++i)
            firstAlike[byRows[i]] = i > 0 && sameRows(byRows[i - 1], byRows[i]) ? firstAlike[byRows[i - 1]] : byRows[i];
        auto fill = [&](bool share) {
            d.keyListOfText.assign(texts, 0);
            d.keyListStart.reserve(texts + 1);
            d.keyListStart.assign(1, 0);
            for (std::size_t t = 0; t < texts; ++t) {
                const std::size_t first = share ? firstAlike[t] : t;
                if (first == t) {
                    d.keyListOfText[t] = std::uint32_t(d.keyListStart.size() - 1);
                    d.keyListStart.push_back(d.keyListStart.back() + rowsOfText[t].count);
                } else {
                    d.keyListOfText[t] = d.keyListOfText[first];
                }
            }
            std::vector<std::uint32_t> listOfDims(lowerOfDims.size());
            for (std::size_t k = 0; k < lowerOfDims.size(); ++k)
                listOfDims[k] = d.keyListOfText[std::size_t(lowerOfDims[k])];
            const std::size_t lists = d.keyListStart.size() - 1;
            d.keyRows.resize(d.keyListStart.back());
            std::vector<std::uint32_t> next(d.keyListStart.begin(), d.keyListStart.end() - 1);
            std::vector<int> lastRow(lists, -1);
            return keyCellDims.visit([&](auto ids) {
                std::size_t c = 0;
                for (std::size_t r = 0; r < rowCount; ++r) {
                    for (; c < keyCellsEnd[r]; ++c) {
                        const std::uint32_t l = listOfDims[ids[c]];
                        if (lastRow[l] != int(r)) {
                            lastRow[l] = int(r);
                            if (next[l] == d.keyListStart[l + 1])
                                return false;
                            d.keyRows[next[l]++] = int(r);
                        }
                    }
                }
                return true;
            });
        };
        if (!fill(true))
            fill(false);
        const std::size_t lists = d.keyListStart.size() - 1;
        const std::size_t words = (rowCount + 63) / 64;
        auto dense = [&](std::size_t l) { return std::size_t(d.keyListStart[l + 1] - d.keyListStart[l]) * 32 >= rowCount; };
        std::size_t denseLists = 0;
        for (std::size_t l = 0; l < lists; ++l)
            denseLists += dense(l) ? 1 : 0;
        d.keyListBits.reserve(denseLists * words);
        d.keyListBitsAt.assign(lists, Loaded::noBits);
        for (std::size_t l = 0; l < lists; ++l) {
            if (!dense(l))
                continue;
            d.keyListBitsAt[l] = d.keyListBits.size();
            d.keyListBits.resize(d.keyListBits.size() + words, 0);
            std::uint64_t* bits = d.keyListBits.data() + d.keyListBitsAt[l];
            for (const int r : d.rowsOfKeyList(l))
                bits[std::size_t(r) >> 6] |= std::uint64_t(1) << (std::size_t(r) & 63);
        }
    }

    // Each row's cells in column order; of a column given twice the last
    // value stands. Catalogues mostly give their keys in one order, which
    // the columns keep: then the cells are in place as read. Otherwise each
    // cell's key is read again and the rows' cells are put in order.
    bool columnsAreIds = keyNames.size() == keyCount;
    for (std::size_t k = 0; k < keyNames.size() && columnsAreIds; ++k)
        columnsAreIds = columnOfKey[k] == int(k);
    if (!keysInIdOrder || !columnsAreIds || !d.withoutSafeInColumnOrder) {
        std::vector<int> keyOfCell;
        keyOfCell.reserve(keyCellDims.size());
        for (const CatalogueRow& row : list) {
            const CatalogueCells cells = row.cells();
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const int role = roleOf(cells.keyId(i));
                if (role >= 0 && readable[std::size_t(role)] && !cells.isNull(i))
                    keyOfCell.push_back(role);
            }
        }
        if (!d.withoutSafeInColumnOrder)
            d.keyCellPlaces.reserve(keyCellDims.size());
        std::vector<std::pair<int, int>> cells; // (column, dims) of one row
        std::size_t kept = 0, begin = 0;
        for (std::size_t r = 0; r < rowCount; ++r) {
            const std::size_t end = keyCellsEnd[r];
            cells.clear();
            for (std::size_t c = begin; c < end; ++c)
                cells.emplace_back(columnOfKey[std::size_t(keyOfCell[c])], int(keyCellDims[c]));
            std::stable_sort(cells.begin(), cells.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i + 1 < cells.size() && cells[i + 1].first == cells[i].first)
                    continue;
                keyCellDims.set(kept++, std::uint32_t(cells[i].second));
                if (!d.withoutSafeInColumnOrder)
                    d.keyCellPlaces.push_back(placeWithoutSafe[std::size_t(cells[i].first)]);
            }
            begin = end;
            keyCellsEnd[r] = std::uint32_t(kept);
        }
        keyCellDims.resize(kept);
    }
    d.keyCellDims = std::move(keyCellDims);
    d.keyCellsEnd = std::move(keyCellsEnd);

    // Each distinct parse is kept once, found by its hash.
    std::vector<int> parseSlots(64, -1);
    std::vector<std::uint64_t> parseHashes;
    parseHashes.reserve(parses.count());
    // Room for every description having a parse of its own: only the used
    // part is touched, and nothing is moved as they come.
    d.parseOfDescription.reserve(parses.count());
    d.parses.reserve(parses.count());
    d.parsed.reserve(parses.count());
    parses.take([&](DescriptionParse&& parse) {
        const std::uint64_t h = parse.hash();
        const std::size_t mask = parseSlots.size() - 1;
        std::size_t i = h & mask;
        for (; parseSlots[i] >= 0; i = (i + 1) & mask) {
            const auto at = std::size_t(parseSlots[i]);
            if (parseHashes[at] == h && d.parses[at].sameAs(parse)) {
                d.parseOfDescription.push_back(int(at));
                return;
            }
        }
        const int id = int(d.parses.size());
        d.parseOfDescription.push_back(id);
        d.parses.push_back(std::move(parse));
        parseHashes.push_back(h);
        addParsed(d.parses.back());
        if (2 * parseHashes.size() > parseSlots.size()) {
            parseSlots.assign(parseSlots.size() * 2, -1);
            for (std::size_t e = 0; e < parseHashes.size(); ++e) {
                std::size_t j = parseHashes[e] & (parseSlots.size() - 1);
                while (parseSlots[j] >= 0)
                    j = (j + 1) & (parseSlots.size() - 1);
                parseSlots[j] = int(e);
            }
        } else {
            parseSlots[i] = id;
        }
    });
    d.descriptions = parses.takeTexts();
    for (std::size_t r = 0; r < rowCount; ++r)
        if (const int p = d.parsedOfRow[r]; p >= 0)
            d.parsedDimsOfRow[r] = d.parsedOfDescription(p).dims;
    d.keyTextsJoined.squeeze();
    m_loaded = std::move(built);
    m_withoutSafe = false;
}

ProductSearcher ProductSearcher::withoutSafeProducts() const
{
    ProductSearcher view = *this;
    view.m_withoutSafe = true;
    return view;
}

const ProductRows& ProductSearcher::rows() const
{
    return *loaded().rows;
}

bool ProductSearcher::startsFrom(std::size_t row) const
{
    const Loaded& d = loaded();
    return row < d.flags.size() && !(m_withoutSafe && d.safe(row));
}

Json ProductSearcher::parsedSteel(std::size_t row) const
{
    const int p = loaded().parsedOfRow.at(row);
    if (p < 0)
        return nullptr;
    const Loaded& d = loaded();
    return d.parses[std::size_t(d.parseOfDescription[std::size_t(p)])].toJson(d.descriptions[std::size_t(p)]);
}

Json ProductSearcher::product(std::size_t row) const
{
    Json parsed = parsedSteel(row);
    // Room for "parsedSteel" and the three marks a result may add.
    Json out = rows()[row].toJson(4);
    out["parsedSteel"] = std::move(parsed);
    return out;
}

const QStringList& ProductSearcher::keyFields() const
{
    return m_withoutSafe ? loaded().keyFieldsWithoutSafe : loaded().keyFields;
}

// --- Dimension and length comparisons ----------------------------------------

std::optional<QString> ProductSearcher::preprocessDimensions(const std::optional<QString>& dims)
{
    static const QRegularExpression mixed = csRe(uR"~((\d+)\s+(\d+\/\d+))~");
    if (!dims)
        return std::nullopt;
    // The pattern needs a slash.
    if (!dims->contains(u'/'))
        return *dims;
    return replaceAll(*dims, mixed, [](const auto& m) { return m.captured(1) + u'-' + m.captured(2); });
}

namespace {

// `n / d` as fractionToDecimal reads it: none when a side does not read,
// an infinity or NaN for a zero denominator.
std::optional<double> quotient(QStringView numerator, QStringView denominator)
{
    const auto n = parseDouble(numerator);
    const auto d = parseDouble(denominator);
    if (!n || !d)
        return std::nullopt;
    if (*d == 0)
        return *n == 0 ? std::numeric_limits<double>::quiet_NaN()
                       : (*n > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
    return *n / *d;
}

// fractionToDecimal over a view, with no text made but for a part that
// holds a blank.
std::optional<double> fractionOfView(QStringView part)
{
    const qsizetype slash = part.indexOf(u'/');
    if (slash < 0)
        return parseDouble(part);
    if (const qsizetype dash = part.indexOf(u'-'); dash >= 0 && part.indexOf(u'-', dash + 1) < 0) {
        const auto whole = parseDouble(part.first(dash));
        const auto rest = fractionOfView(part.sliced(dash + 1));
        if (!whole || !rest)
            return std::nullopt;
        return *whole + *rest;
    }
    if (part.contains(u' '))
        return ProductSearcher::fractionToDecimal(part.toString());
    if (part.indexOf(u'/', slash + 1) < 0)
        return quotient(part.first(slash), part.sliced(slash + 1));
    return parseDouble(part);
}

} // namespace

std::optional<double> ProductSearcher::fractionToDecimal(const QString& part)
{
    // Without a '/' only the plain number can read.
    if (!part.contains(u'/'))
        return parseDouble(part);
    if (part.contains(u'-') && part.contains(u'/')) {
        const QStringList pieces = part.split(u'-');
        if (pieces.size() == 2) {
            const auto whole = parseDouble(pieces[0]);
            const auto rest = fractionToDecimal(pieces[1]);
            if (!whole || !rest)
                return std::nullopt;
            return *whole + *rest;
        }
    }
    if (part.contains(u' ') && part.contains(u'/')) {
        const QStringList pieces = splitBlanks(trim(part));
        if (pieces.size() == 2)
            if (const auto whole = parseDouble(pieces[0])) {
                const auto rest = fractionToDecimal(pieces[1]);
                if (!rest)
                    return std::nullopt;
                return *whole + *rest;
            }
    }
    const QStringList slash = part.split(u'/');
    if (slash.size() == 2)
        return quotient(slash[0], slash[1]);
    return parseDouble(part);
}

std::vector<double> ProductSearcher::parseDimensionsToNumbers(const QString& dims)
{
    return product_searcher_detail::numbersOfParts(splitAtSpacedX(dims, Case::Insensitive));
}

namespace product_searcher_detail {

std::vector<double> numbersOfParts(const QStringList& parts)
{
    std::vector<double> values;
    for (qsizetype at = 0; at < parts.size(); ++at) {
        // Read as views: only a part with a '/' and a blank is made a text
        // of its own.
        QStringView part = trimView(parts[at]);
        if (part.isEmpty())
            continue;
        qsizetype letters = 0;
        while (letters < part.size() && part[letters].unicode() < 128 && part[letters].isLetter())
            ++letters;
        // (A text that is not valid UTF-16 matches no pattern.)
        if (letters > 0 && part.isValidUtf16())
            part = part.mid(letters);
        if (part.isEmpty())
            continue;
        const auto v = fractionOfView(part);
        if (v && !std::isnan(*v) && *v > 0) {
            // Room for the rest at the first number (a text without one
            // holds none).
            if (values.empty())
                values.reserve(std::size_t(parts.size() - at));
            values.push_back(*v);
        }
    }
    return values;
}

} // namespace product_searcher_detail

ProductSearcher::CountedQuery ProductSearcher::countQuery(const std::vector<double>& query)
{
    CountedQuery counted;
    counted.size = query.size();
    for (double q : query) {
        auto it = std::find_if(counted.counts.begin(), counted.counts.end(),
                               [q](const auto& entry) { return entry.first == q; });
        if (it == counted.counts.end())
            counted.counts.emplace_back(q, 1);
        else
            ++it->second;
    }
    return counted;
}

ProductSearcher::DimensionMatch ProductSearcher::numbersMatch(const CountedQuery& query,
                                                              const std::vector<double>& product)
{
    // Every distinct query value needs as many partners as it occurs.
    for (const auto& [q, count] : query.counts) {
        int near = 0;
        for (double p : product)
            if (std::fabs(p - q) <= 0.01)
                ++near;
        if (near < count)
            return {};
    }
    return {true, product.size() > query.size};
}

ProductSearcher::DimensionMatch ProductSearcher::numbersMatch(const std::vector<double>& query,
                                                              const std::vector<double>& product)
{
    return numbersMatch(countQuery(query), product);
}

ProductSearcher::DimensionMatch ProductSearcher::dimensionsMatch(const QString& queryDims, const QString& productText)
{
    const auto q = parseDimensionsToNumbers(queryDims);
    const auto p = parseDimensionsToNumbers(productText);
    if (!q.empty() && !p.empty())
        return numbersMatch(q, p);
    auto parts = [](const QString& text) {
        QStringList list = splitAtSpacedX(text, Case::Insensitive);
        for (auto& s : list)
            s = trim(s).toLower();
        return list;
    };
    const QStringList qp = parts(queryDims);
    const QStringList pp = parts(productText);
    for (const auto& part : qp)
        if (!pp.contains(part))
            return {};
    return {true, qp.size() < pp.size()};
}

namespace {

bool exactLength(const LengthSide& q, const std::optional<LengthSide>& p)
{
    if (!p)
        return false;
    if (q.isText && p->isText)
        return q.text.compare(p->text, Qt::CaseInsensitive) == 0;
    if (q.isText != p->isText)
        return false;
    return std::fabs(q.number - p->number) < 0.001;
}

bool toleranceLength(const LengthSide& q, const std::optional<LengthSide>& p)
{
    if (!p)
        return false;
    if (q.isText && p->isText)
        return false;
    if (!q.isText && !p->isText) {
        const double a = q.number;
        const double b = p->number;
        if (std::fabs(a - b) < 0.001)
            return false;
        if (multiples(a, b))
            return true;
        return std::fabs(a - b) <= 120;
    }
    const QString word = (q.isText ? q.text : p->text).toUpper();
    const double number = q.isText ? p->number : q.number;
    for (const auto& s : kSentinels)
        if (word == QStringView(s.word))
            return number >= s.low && number <= s.high;
    return false;
}

} // namespace

bool ProductSearcher::lengthsMatchExact(const QString& query, const Json& productLength)
{
    return exactLength(querySide(query), lengthSide(productLength));
}

bool ProductSearcher::lengthsMatchTolerance(const QString& query, const Json& productLength)
{
    return toleranceLength(querySide(query), lengthSide(productLength));
}

// --- Filters -------------------------------------------------------------------

// --- Filters -------------------------------------------------------------------

std::vector<int> ProductSearcher::searchContains(const ProductRows& rows, const QString& word,
                                                 const QStringList& keyFields)
{
    const QString needle = word.toLower();
    std::vector<std::string> keys;
    for (const auto& key : keyFields)
        keys.push_back(toStd(key));
    std::vector<int> out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const auto& key : keys) {
            const std::optional<Json> value = rows[r].find(key);
            if (value && !value->is_null() && jsonToText(*value).toLower().contains(needle)) {
                out.push_back(int(r));
                break;
            }
        }
    }
    return out;
}

std::vector<std::uint32_t> ProductSearcher::keyListsHolding(const QString& word) const
{
    const Loaded& d = loaded();
    const QString needle = word.toLower();
    // Each list once: texts on the same rows share one.
    std::vector<std::uint32_t> ids;
    if (needle.isEmpty() || needle.contains(QChar(0))) {
        for (std::size_t i = 0; i < d.keyTextStarts.size(); ++i)
            if (d.keyText(i).contains(needle))
                ids.push_back(d.keyListOfText[i]);
    } else {
        // A hit cannot cross the U+0000 ending a text: it names the text it
        // starts in, and the search goes on from the next text. The needle's
        // first character is looked for (a vector scan), the rest compared.
        const QStringView joined(d.keyTextsJoined);
        const auto& starts = d.keyTextStarts;
        const QChar first = needle.front();
        const QStringView rest = QStringView(needle).mid(1);
        std::size_t text = 0;
        for (qsizetype at = joined.indexOf(first); at >= 0;) {
            if (at + 1 + rest.size() > joined.size())
                break;
            if (joined.sliced(at + 1, rest.size()) != rest) {
                at = joined.indexOf(first, at + 1);
                continue;
            }
            while (text + 1 < starts.size() && starts[text + 1] <= at)
                ++text;
            ids.push_back(d.keyListOfText[text]);
            if (text + 1 >= starts.size())
                break;
            at = joined.indexOf(first, starts[text + 1]);
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

namespace product_searcher_detail {

inline bool hasRowBit(const std::vector<std::uint64_t>& bits, int row)
{
    return (bits[std::size_t(row) >> 6] >> (std::size_t(row) & 63)) & 1;
}

} // namespace product_searcher_detail

std::vector<std::uint64_t> ProductSearcher::Loaded::rowBits(std::span<const std::uint32_t> lists) const
{
    std::vector<std::uint64_t> bits((flags.size() + 63) / 64, 0);
    for (const std::uint32_t l : lists) {
        if (const std::size_t at = keyListBitsAt[l]; at != noBits) {
            const std::uint64_t* const listBits = keyListBits.data() + at;
            for (std::size_t w = 0; w < bits.size(); ++w)
                bits[w] |= listBits[w];
            continue;
        }
        const std::span<const int> rows = rowsOfKeyList(l);
        if (rows.empty())
            continue;
        // A list is in row order: the bits of one word are gathered in a
        // register and written once, not read back from memory each row.
        std::size_t word = std::size_t(rows.front()) >> 6;
        std::uint64_t gathered = 0;
        for (int r : rows) {
            const std::size_t w = std::size_t(r) >> 6;
            if (w != word) {
                bits[word] |= gathered;
                word = w;
                gathered = 0;
            }
            gathered |= std::uint64_t(1) << (std::size_t(r) & 63);
        }
        bits[word] |= gathered;
    }
    return bits;
}

std::vector<int> ProductSearcher::rowsContaining(const QString& word) const
{
    const Loaded& d = loaded();
    const auto lists = keyListsHolding(word);
    std::vector<int> out;
    if (lists.size() == 1) {
        const std::span<const int> rows = d.rowsOfKeyList(lists.front());
        out.assign(rows.begin(), rows.end());
    } else if (lists.size() > 1) {
        // The rows of several texts, each once and in catalogue order.
        const auto bits = d.rowBits(lists);
        for (std::size_t w = 0; w < bits.size(); ++w)
            for (std::uint64_t v = bits[w]; v != 0; v &= v - 1)
                out.push_back(int(w * 64 + std::size_t(std::countr_zero(v))));
    }
    if (m_withoutSafe)
        std::erase_if(out, [&](int r) { return d.safe(std::size_t(r)); });
    return out;
}

ProductSearcher::Candidates ProductSearcher::allRows() const
{
    const Loaded& d = loaded();
    Candidates all;
    all.reserve(d.flags.size());
    for (std::size_t i = 0; i < d.flags.size(); ++i)
        if (!(m_withoutSafe && d.safe(i)))
            all.push_back({int(i), bool(d.flags[i] & Loaded::ownDimSubset), bool(d.flags[i] & Loaded::ownLengthApprox)});
    return all;
}

ProductSearcher::Candidates ProductSearcher::fromRows(std::span<const int> rows) const
{
    const Loaded& d = loaded();
    Candidates out;
    out.reserve(rows.size());
    for (int r : rows)
        if (!(m_withoutSafe && d.safe(std::size_t(r))))
            out.push_back({r, bool(d.flags[std::size_t(r)] & Loaded::ownDimSubset),
                           bool(d.flags[std::size_t(r)] & Loaded::ownLengthApprox)});
    return out;
}

ProductSearcher::Candidates ProductSearcher::containing(const Candidates& rows, const QString& word) const
{
    // The rows of `rows` (which this matcher starts from) that hit, in their order.
    const auto lists = keyListsHolding(word);
    Candidates out;
    if (lists.empty() || rows.empty())
        return out;
    if (lists.size() == 1) {
        // Both lists are in catalogue order: a merge.
        const std::span<const int> hits = loaded().rowsOfKeyList(lists.front());
        auto h = hits.begin();
        for (const auto& c : rows) {
            while (h != hits.end() && *h < c.row)
                ++h;
            if (h == hits.end())
                break;
            if (*h == c.row)
                out.push_back(c);
        }
        return out;
    }
    const auto bits = loaded().rowBits(lists);
    for (const auto& c : rows)
        if (product_searcher_detail::hasRowBit(bits, c.row))
            out.push_back(c);
    return out;
}

ProductSearcher::Candidates ProductSearcher::holdingEvery(const QStringList& words) const
{
    // The rows of one text are its list; the rows of several texts, or of
    // several words, are marked in one bitset that each further word narrows.
    const Loaded& d = loaded();
    std::vector<std::uint64_t> bits;
    std::optional<std::span<const int>> only;
    for (const QString& word : words) {
        const auto lists = keyListsHolding(word);
        if (lists.empty())
            return {};
        if (words.size() == 1 && lists.size() == 1) {
            only = d.rowsOfKeyList(lists.front());
            break;
        }
        if (bits.empty()) {
            bits = d.rowBits(lists);
        } else {
            const auto more = d.rowBits(lists);
            bool any = false;
            for (std::size_t w = 0; w < bits.size(); ++w)
                any |= (bits[w] &= more[w]) != 0;
            if (!any)
                return {};
        }
    }
    if (only)
        return fromRows(*only);
    std::size_t count = 0;
    for (const std::uint64_t v : bits)
        count += std::size_t(std::popcount(v));
    Candidates out;
    out.reserve(count);
    for (std::size_t w = 0; w < bits.size(); ++w) {
        for (std::uint64_t v = bits[w]; v != 0; v &= v - 1) {
            const std::size_t r = w * 64 + std::size_t(std::countr_zero(v));
            if (m_withoutSafe && d.safe(r))
                continue;
            const unsigned char flags = d.flags[r];
            out.push_back({int(r), bool(flags & Loaded::ownDimSubset), bool(flags & Loaded::ownLengthApprox)});
        }
    }
    return out;
}

ProductSearcher::Candidates ProductSearcher::smartDimensionMatch(const Candidates& rows, const QString& dims) const
{
    const auto numbers = parseDimensionsToNumbers(dims);
    if (numbers.empty())
        return rows;
    const Loaded& d = loaded();
    const CountedQuery query = countQuery(numbers);
    // Parsed dims repeat across rows: each distinct one is compared once.
    std::vector<signed char> memo(d.parsedDims.size(), -1);
    Candidates out;
    for (const auto& c : rows) {
        const int id = d.parsedDimsOfRow[std::size_t(c.row)];
        if (id < 0)
            continue;
        signed char& slot = memo[std::size_t(id)];
        if (slot < 0) {
            const auto& values = d.parsedDims[std::size_t(id)];
            const auto r = values.empty() ? DimensionMatch{} : numbersMatch(query, values);
            slot = r.matches ? (r.subset ? 2 : 1) : 0;
        }
        const DimensionMatch m{slot > 0, slot == 2};
        if (!m.matches)
            continue;
        Candidate copy = c;
        copy.dimSubset = copy.dimSubset || m.subset;
        out.push_back(copy);
    }
    return out;
}

ProductSearcher::Candidates ProductSearcher::smartLengthMatch(const Candidates& rows, const QString& length) const
{
    const Loaded& d = loaded();
    const LengthSide query = querySide(length);
    Candidates out;
    for (const auto& c : rows) {
        const int p = d.parsedOfRow[std::size_t(c.row)];
        if (p < 0)
            continue;
        const auto& product = d.parsedOfDescription(p).length;
        if (!product)
            continue;
        if (exactLength(query, product)) {
            out.push_back(c);
        } else if (toleranceLength(query, product)) {
            Candidate copy = c;
            copy.lengthApprox = true;
            out.push_back(copy);
        }
    }
    return out;
}

std::optional<ProductSearcher::Candidates> ProductSearcher::smartSearch(const Candidates& input,
                                                                        const std::optional<QString>& grade,
                                                                        const std::optional<QString>& dims,
                                                                        const std::optional<QString>& length) const
{
    Candidates rows = input;
    if (dims && !dims->isEmpty() && !rows.empty()) {
        rows = smartDimensionMatch(rows, *dims);
        if (rows.empty())
            return std::nullopt;
    }
    if (grade && !grade->isEmpty() && !rows.empty()) {
        const Loaded& d = loaded();
        const QString needle = grade->toLower();
        Candidates kept;
        for (const auto& c : rows) {
            const int p = d.parsedOfRow[std::size_t(c.row)];
            if (p < 0)
                continue;
            const auto& g = d.parsedOfDescription(p).gradeLower;
            if (g && g->contains(needle))
                kept.push_back(c);
        }
        rows = std::move(kept);
        if (rows.empty())
            return std::nullopt;
    }
    if (length && !length->isEmpty() && !rows.empty()) {
        rows = smartLengthMatch(rows, *length);
        if (rows.empty())
            return std::nullopt;
    }
    return rows;
}

ProductSearcher::Candidates ProductSearcher::searchDimensionString(const Candidates& rows, const QString& dims) const
{
    // The query side of dimensionsMatch, read once.
    const auto numbers = parseDimensionsToNumbers(dims);
    const CountedQuery counted = countQuery(numbers);
    QStringList queryParts = splitAtSpacedX(dims, Case::Insensitive);
    for (auto& part : queryParts)
        part = trim(part).toLower();
    auto match = [&](const Loaded::KeyDims& key) -> DimensionMatch {
        if (!numbers.empty() && !key.numbers.empty())
            return numbersMatch(counted, key.numbers);
        for (const auto& part : queryParts)
            if (!key.lowerParts.contains(part))
                return {};
        return {true, queryParts.size() < key.lowerParts.size()};
    };
    const Loaded& d = loaded();
    // Key texts repeat across rows: each distinct one is compared once.
    std::vector<signed char> memo(d.keyDims.size(), -1);
    auto matchKey = [&](int k) -> DimensionMatch {
        signed char& slot = memo[std::size_t(k)];
        if (slot < 0) {
            const auto m = match(d.keyDims[std::size_t(k)]);
            slot = m.matches ? (m.subset ? 2 : 1) : 0;
        }
        return {slot > 0, slot == 2};
    };
    // The first key column, in this matcher's order, whose text matches: the
    // cells are in column order, which the view's order mostly keeps; when
    // it does not, the view picks the match first in its own order. (The
    // view starts only from rows that are not safe products, whose every
    // column it reads.)
    const bool byPlace = m_withoutSafe && !d.withoutSafeInColumnOrder;
    Candidates out;
    for (const auto& c : rows) {
        int bestPlace = std::numeric_limits<int>::max();
        DimensionMatch best;
        const auto [first, end] = d.keyCellsOf(std::size_t(c.row));
        for (std::size_t cell = first; cell < end; ++cell) {
            const int place = byPlace ? d.keyCellPlaces[cell] : 0;
            if (place < 0 || (byPlace && place >= bestPlace))
                continue;
            const auto m = matchKey(int(d.keyCellDims[cell]));
            if (!m.matches)
                continue;
            best = m;
            bestPlace = place;
            if (!byPlace)
                break;
        }
        if (!best.matches)
            continue;
        Candidate copy = c;
        copy.dimSubset = copy.dimSubset || best.subset;
        out.push_back(copy);
    }
    return out;
}

ProductSearcher::Candidates ProductSearcher::searchLength(const Candidates& rows, const QString& length) const
{
    const auto query = parseDouble(length);
    if (!query)
        return containing(rows, length);
    if (*query <= 0)
        return rows;
    const Loaded& d = loaded();
    Candidates out;
    for (const auto& c : rows) {
        if (!(d.flags[std::size_t(c.row)] & Loaded::hasIncrement))
            continue;
        const double inc = d.incrementInches[std::size_t(c.row)];
        if (std::fabs(inc - *query) < 0.001) {
            out.push_back(c);
        } else if (multiples(*query, inc) || std::fabs(inc - *query) <= 120) {
            Candidate copy = c;
            copy.lengthApprox = true;
            out.push_back(copy);
        }
    }
    return out;
}

ProductSearcher::Candidates ProductSearcher::prioritize(const Candidates& rows)
{
    std::array<Candidates, 3> tiers;
    for (const auto& c : rows)
        tiers[std::size_t(int(c.dimSubset) + int(c.lengthApprox))].push_back(c);
    for (auto& tier : tiers)
        if (!tier.empty())
            return tier;
    return {};
}

std::vector<Json> ProductSearcher::prioritizeResults(const std::vector<Json>& rows)
{
    std::array<std::vector<Json>, 3> tiers;
    for (const auto& row : rows)
        tiers[std::size_t(int(isTrue(row, "dim_subset")) + int(isTrue(row, "length_match_approx")))].push_back(row);
    for (auto& tier : tiers)
        if (!tier.empty())
            return tier;
    return {};
}

SearchResultProduct ProductSearcher::toResultProduct(const Json& row)
{
    SearchResultProduct p;
    p.product = row;
    if (row.is_object())
        if (const auto it = row.find("exact_match"); it != row.end() && it->is_boolean())
            p.isExact = it->get<bool>();
    return p;
}

QList<SearchResultProduct> ProductSearcher::materialize(const Candidates& rows) const
{
    const Loaded& d = loaded();
    QList<SearchResultProduct> out;
    out.reserve(rows.size());
    for (const auto& c : rows) {
        // Only the returned rows become Json: their members, the parsed
        // description, then the marks of this match.
        Json row = product(std::size_t(c.row));
        const unsigned char flags = d.flags[std::size_t(c.row)];
        if (c.dimSubset && !(flags & Loaded::ownDimSubset))
            row["dim_subset"] = true;
        if (c.lengthApprox && !(flags & Loaded::ownLengthApprox))
            row["length_match_approx"] = true;
        const bool exact = !c.dimSubset && !c.lengthApprox;
        row["exact_match"] = exact;
        SearchResultProduct p;
        p.product = std::move(row);
        p.isExact = exact;
        out.push_back(std::move(p));
    }
    return out;
}

SearchResult ProductSearcher::finish(const QString& message, const Candidates& rows) const
{
    return SearchResult{message, materialize(rows)};
}

// --- Search ------------------------------------------------------------------

SearchResult ProductSearcher::search(const SearchCriteria& criteria) const
{
    const auto dims = preprocessDimensions(criteria.dims);
    Candidates rows;

    if (criteria.shape && !criteria.shape->isEmpty()) {
        const QStringList words = splitBlanks(trim(*criteria.shape));
        if (!words.isEmpty()) {
            rows = holdingEvery(words);
            if (rows.empty())
                return finish(QStringLiteral("No products found matching shape"), {});
        }
    } else {
        rows = allRows();
    }

    const auto smart = smartSearch(rows, criteria.grade, dims, criteria.length);
    // One row left by the shape is the answer only when it also fits the
    // dimensions, grade and length; otherwise it goes through the fallback
    // like any other set of rows.
    if (rows.size() == 1 && smart && !smart->empty())
        return finish(QStringLiteral("Single product found after shape search"), *smart);
    if (smart && !smart->empty()) {
        const Candidates best = prioritize(*smart);
        return finish(QStringLiteral("Found %1 product(s) using smart search").arg(best.size()), best);
    }

    if (dims && !dims->isEmpty()) {
        rows = searchDimensionString(rows, *dims);
        if (rows.size() == 1)
            return finish(QStringLiteral("Single product found after full dimension string search (") + *dims + u')',
                          rows);
        if (rows.empty())
            return finish(QStringLiteral("No products found matching dimensions: ") + *dims, {});
    }
    // Several rows are narrowed only when some row passes; a lone row must
    // pass the grade and the length itself (a length within tolerance marks
    // it inexact).
    if (criteria.grade && !criteria.grade->isEmpty() && !rows.empty()) {
        Candidates narrowed = containing(rows, *criteria.grade);
        if (!narrowed.empty() || rows.size() == 1)
            rows = std::move(narrowed);
    }
    if (criteria.length && !criteria.length->isEmpty() && !rows.empty()) {
        Candidates narrowed = searchLength(rows, *criteria.length);
        if (!narrowed.empty() || rows.size() == 1)
            rows = std::move(narrowed);
    }
    const Candidates best = prioritize(rows);
    if (best.size() == 1)
        return finish(QStringLiteral("Single product found after complete search"), best);
    if (best.empty())
        return finish(QStringLiteral("No products found after filtering"), {});
    return finish(QStringLiteral("Multiple products found: %1").arg(best.size()), best);
}

} // namespace ferrolyn
