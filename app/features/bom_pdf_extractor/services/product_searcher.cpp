#include "features/bom_pdf_extractor/services/product_searcher.h"

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/steel_regex.h"

#include <QHash>

#include <string>
#include <unordered_map>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ferrolyn {

using namespace steel;

namespace {

const QRegularExpression& dimSplit()
{
    static const QRegularExpression re = ciRe(uR"~(\s*X\s*)~");
    return re;
}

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

// Finds a member of JSON objects that mostly share one layout: the position
// where the last object held the name is tried first.
class MemberFinder {
public:
    explicit MemberFinder(std::string name) : m_name(std::move(name)) {}
    const Json* find(const Json& object)
    {
        const auto& members = object.get_ref<const Json::object_t&>();
        const auto begin = members.begin();
        const std::size_t count = members.size();
        if (m_hint < count && begin[std::ptrdiff_t(m_hint)].first == m_name)
            return &begin[std::ptrdiff_t(m_hint)].second;
        for (std::size_t i = 0; i < count; ++i)
            if (begin[std::ptrdiff_t(i)].first == m_name) {
                m_hint = i;
                return &begin[std::ptrdiff_t(i)].second;
            }
        return nullptr;
    }
    bool isTrue(const Json& object)
    {
        const Json* v = find(object);
        return v && v->is_boolean() && v->get<bool>();
    }

private:
    std::string m_name;
    std::size_t m_hint = 0;
};

Json optText(const std::optional<QString>& t)
{
    return t ? Json(toStd(*t)) : Json(nullptr);
}

} // namespace

// --- Loading -----------------------------------------------------------------

QStringList ProductSearcher::detectKeyFields(const std::vector<Json>& rows)
{
    QStringList names;
    QSet<QString> seen;
    // Rows repeat the same column names: each byte string is looked at once.
    std::vector<std::string> looked;
    for (const auto& row : rows) {
        if (!row.is_object())
            continue;
        for (auto it = row.begin(); it != row.end(); ++it) {
            const std::string& key = it.key();
            if (key.compare(0, 3, "Key") != 0
                || std::find(looked.begin(), looked.end(), key) != looked.end())
                continue;
            looked.push_back(key);
            const QString name = fromStd(key);
            if (!seen.contains(name)) {
                seen.insert(name);
                names << name;
            }
        }
    }
    auto number = [](const QString& name) { return parseInt(name.mid(3)).value_or(0); };
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString& a, const QString& b) { return number(a) < number(b); });
    return names;
}

namespace {

// Sets the parsed result of a row. A row's members are a vector of
// (constant key, value) pairs, which copies every value when it grows: a
// full row is first moved into a larger one.
void setParsedSteel(Json& row, Json value)
{
    auto& members = row.get_ref<Json::object_t&>();
    if (members.size() == members.capacity() && !row.contains("parsedSteel")) {
        Json::object_t grown;
        grown.reserve(members.size() + 1);
        for (auto& [key, member] : members)
            grown.Container::emplace_back(key, std::move(member));
        members = std::move(grown);
    }
    row["parsedSteel"] = std::move(value);
}

} // namespace

void ProductSearcher::preprocessProducts(std::vector<Json>& rows)
{
    // Catalogues repeat the same description on many rows (one per length or
    // finish): each distinct text is parsed once and its result copied.
    std::unordered_map<std::string, Json> parsedOf;
    for (auto& row : rows) {
        if (!row.is_object())
            continue;
        const auto it = row.find("UI_Description");
        if (it == row.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty())) {
            setParsedSteel(row, nullptr);
            continue;
        }
        if (it->is_string())
            if (const auto cached = parsedOf.find(it->get_ref<const std::string&>()); cached != parsedOf.end()) {
                setParsedSteel(row, cached->second);
                continue;
            }
        try {
            if (!it->is_string())
                throw std::invalid_argument("UI_Description is not text");
            const std::string& raw = it->get_ref<const std::string&>();
            const QString description = fromStd(raw);
            QStringList lines = description.split(u'\n');
            const auto lineCount = lines.size();
            for (auto& line : lines)
                line = trim(line);
            if (lines.size() == 4 || lines.size() == 5)
                lines.removeLast();
            const QString joined = lines.join(u' ');
            const ParsedSteel parsed = parseSteel(joined);
            Json map = Json::object();
            map["originalText"] = toStd(joined);
            map["shape"] = optText(parsed.shape);
            map["dims"] = optText(parsed.dims);
            map["grade"] = optText(parsed.grade);
            map["length"] = lengthJson(parsed.length);
            map["lineCount"] = lineCount;
            map["linesUsed"] = lines.size();
            parsedOf.emplace(raw, map);
            setParsedSteel(row, std::move(map));
        } catch (const std::exception& e) {
            Json map = Json::object();
            for (const char* key : {"originalText", "shape", "dims", "grade", "length"})
                map[key] = nullptr;
            map["error"] = e.what();
            map["lineCount"] = it->is_string() ? fromStd(it->get_ref<const std::string&>()).split(u'\n').size() : 0;
            setParsedSteel(row, std::move(map));
        }
    }
}

void ProductSearcher::init(std::vector<Json> rows)
{
    m_products = std::move(rows);
    m_keyFields = m_products.empty() ? QStringList() : detectKeyFields(m_products);
    preprocessProducts(m_products);

    m_cache.assign(m_products.size(), {});
    m_parsedDims.clear();
    m_keyIndex.clear();
    m_keyDims.clear();
    // What a distinct key text gives, found once: the text, its dimension
    // numbers and its slot in the index of lower-cased texts.
    struct KeyText {
        QString text;
        int dims = -1;
        int index = -1;
    };
    std::vector<KeyText> keyTexts;
    std::unordered_map<std::string, int> keyTextOfString; // text values, by their UTF-8
    QHash<QString, int> keyTextOf;                          // every value, by its text
    QHash<QString, int> indexOf;
    std::unordered_map<std::string, int> parsedDimsOf;
    std::unordered_map<std::string, QString> gradeLowerOf;
    auto keyTextFor = [&](const Json& value) -> const KeyText& {
        const bool isString = value.is_string();
        if (isString)
            if (const auto known = keyTextOfString.find(value.get_ref<const std::string&>());
                known != keyTextOfString.end())
                return keyTexts[std::size_t(known->second)];
        const QString text = jsonToText(value);
        auto slot = keyTextOf.constFind(text);
        if (slot == keyTextOf.constEnd()) {
            KeyText k;
            k.text = text;
            k.dims = int(m_keyDims.size());
            QStringList parts = splitRe(text, dimSplit());
            for (auto& part : parts)
                part = trim(part).toLower();
            m_keyDims.push_back({parseDimensionsToNumbers(text), parts});
            const QString lower = text.toLower();
            auto at = indexOf.constFind(lower);
            if (at == indexOf.constEnd()) {
                at = indexOf.insert(lower, int(m_keyIndex.size()));
                m_keyIndex.emplace_back(lower, std::vector<int>{});
            }
            k.index = *at;
            slot = keyTextOf.insert(text, int(keyTexts.size()));
            keyTexts.push_back(std::move(k));
        }
        if (isString)
            keyTextOfString.emplace(value.get_ref<const std::string&>(), *slot);
        return keyTexts[std::size_t(*slot)];
    };
    std::vector<MemberFinder> keyFinders;
    for (const auto& key : m_keyFields)
        keyFinders.emplace_back(toStd(key));
    MemberFinder dimSubset("dim_subset"), lengthApprox("length_match_approx"), parsedSteel("parsedSteel"),
        increment("order_increment_ft"), parsedDims("dims"), parsedGrade("grade"), parsedLength("length");
    std::vector<int> rowIndexSlots;
    for (std::size_t i = 0; i < m_products.size(); ++i) {
        const Json& row = m_products[i];
        RowCache& c = m_cache[i];
        if (!row.is_object())
            continue;
        rowIndexSlots.clear();
        c.keyTexts.reserve(keyFinders.size());
        c.keyDims.reserve(keyFinders.size());
        for (auto& key : keyFinders) {
            const Json* it = key.find(row);
            if (!it || it->is_null()) {
                c.keyTexts.emplace_back();
                c.keyDims.push_back(-1);
                continue;
            }
            const KeyText& k = keyTextFor(*it);
            c.keyTexts.emplace_back(k.text);
            c.keyDims.push_back(k.dims);
            // A row is listed once per distinct lower-cased text.
            if (std::find(rowIndexSlots.begin(), rowIndexSlots.end(), k.index) != rowIndexSlots.end())
                continue;
            rowIndexSlots.push_back(k.index);
            m_keyIndex[std::size_t(k.index)].second.push_back(int(i));
        }
        c.ownDimSubset = dimSubset.isTrue(row);
        c.ownLengthApprox = lengthApprox.isTrue(row);
        const Json* parsed = parsedSteel.find(row);
        if (parsed && parsed->is_object()) {
            c.hasParsed = true;
            const Json* dims = parsedDims.find(*parsed);
            if (dims && dims->is_string()) {
                c.hasParsedDims = true;
                const std::string& text = dims->get_ref<const std::string&>();
                auto slot = parsedDimsOf.find(text);
                if (slot == parsedDimsOf.end()) {
                    slot = parsedDimsOf.emplace(text, int(m_parsedDims.size())).first;
                    m_parsedDims.push_back(parseDimensionsToNumbers(fromStd(text)));
                }
                c.parsedDims = slot->second;
            }
            const Json* grade = parsedGrade.find(*parsed);
            if (grade && grade->is_string()) {
                const std::string& text = grade->get_ref<const std::string&>();
                auto lower = gradeLowerOf.find(text);
                if (lower == gradeLowerOf.end())
                    lower = gradeLowerOf.emplace(text, fromStd(text).toLower()).first;
                c.gradeLower = lower->second;
            }
            if (const Json* length = parsedLength.find(*parsed))
                c.length = *length;
        }
        const Json* inc = increment.find(row);
        if (inc && !inc->is_null()) {
            c.hasIncrement = true;
            // A whole number reads the same as its text, without making one.
            if (inc->is_number_integer())
                c.incrementInches = (inc->is_number_unsigned() ? double(inc->get<std::uint64_t>())
                                                               : double(inc->get<std::int64_t>()))
                    * 12;
            else
                c.incrementInches = parseDouble(jsonToText(*inc)).value_or(0) * 12;
        }
    }
    m_ownMarks.assign(m_cache.size(), 0);
    m_parsedDimsOfRow.assign(m_cache.size(), -1);
    for (std::size_t i = 0; i < m_cache.size(); ++i) {
        m_ownMarks[i] = (m_cache[i].ownDimSubset ? 1 : 0) | (m_cache[i].ownLengthApprox ? 2 : 0);
        if (m_cache[i].hasParsed && m_cache[i].hasParsedDims)
            m_parsedDimsOfRow[i] = m_cache[i].parsedDims;
    }
    m_ready = true;
}

const std::vector<Json>& ProductSearcher::products() const
{
    Q_ASSERT_X(m_ready, "ProductSearcher", "products read before init");
    return m_products;
}

const QStringList& ProductSearcher::keyFields() const
{
    Q_ASSERT_X(m_ready, "ProductSearcher", "keyFields read before init");
    return m_keyFields;
}

// --- Dimension and length comparisons ----------------------------------------

std::optional<QString> ProductSearcher::preprocessDimensions(const std::optional<QString>& dims)
{
    static const QRegularExpression mixed = csRe(uR"~((\d+)\s+(\d+\/\d+))~");
    if (!dims)
        return std::nullopt;
    return replaceAll(*dims, mixed, [](const auto& m) { return m.captured(1) + u'-' + m.captured(2); });
}

std::optional<double> ProductSearcher::fractionToDecimal(const QString& part)
{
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
    if (slash.size() == 2) {
        const auto n = parseDouble(slash[0]);
        const auto d = parseDouble(slash[1]);
        if (!n || !d)
            return std::nullopt;
        if (*d == 0)
            return *n == 0 ? std::numeric_limits<double>::quiet_NaN()
                           : (*n > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
        return *n / *d;
    }
    return parseDouble(part);
}

std::vector<double> ProductSearcher::parseDimensionsToNumbers(const QString& dims)
{
    static const QRegularExpression leadingLetters = csRe(uR"~(^[A-Za-z]+)~");
    std::vector<double> values;
    for (const QString& raw : splitRe(dims, dimSplit())) {
        QString part = trim(raw);
        if (part.isEmpty())
            continue;
        part = replaceFirst(part, leadingLetters, QString());
        if (part.isEmpty())
            continue;
        if (const auto v = fractionToDecimal(part); v && !std::isnan(*v) && *v > 0)
            values.push_back(*v);
    }
    return values;
}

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
        QStringList list = splitRe(text, dimSplit());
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

std::vector<Json> ProductSearcher::searchContains(const std::vector<Json>& rows, const QString& word,
                                                  const QStringList& keyFields)
{
    const QString needle = word.toLower();
    std::vector<Json> out;
    for (const auto& row : rows) {
        if (!row.is_object())
            continue;
        for (const auto& key : keyFields) {
            const auto it = row.find(toStd(key));
            if (it != row.end() && !it->is_null() && jsonToText(*it).toLower().contains(needle)) {
                out.push_back(row);
                break;
            }
        }
    }
    return out;
}

std::vector<int> ProductSearcher::rowsContaining(const QString& word) const
{
    const QString needle = word.toLower();
    std::vector<const std::vector<int>*> lists;
    for (const auto& [text, rows] : m_keyIndex)
        if (text.contains(needle))
            lists.push_back(&rows);
    if (lists.empty())
        return {};
    if (lists.size() == 1)
        return *lists.front();
    std::vector<char> hit(m_products.size(), 0);
    for (const auto* rows : lists)
        for (int r : *rows)
            hit[std::size_t(r)] = 1;
    std::vector<int> out;
    for (std::size_t i = 0; i < hit.size(); ++i)
        if (hit[i])
            out.push_back(int(i));
    return out;
}

ProductSearcher::Candidates ProductSearcher::allRows() const
{
    Candidates all;
    all.reserve(m_products.size());
    for (std::size_t i = 0; i < m_products.size(); ++i)
        all.push_back({int(i), bool(m_ownMarks[i] & 1), bool(m_ownMarks[i] & 2)});
    return all;
}

ProductSearcher::Candidates ProductSearcher::fromRows(const std::vector<int>& rows) const
{
    Candidates out;
    out.reserve(rows.size());
    for (int r : rows)
        out.push_back({r, bool(m_ownMarks[std::size_t(r)] & 1), bool(m_ownMarks[std::size_t(r)] & 2)});
    return out;
}

ProductSearcher::Candidates ProductSearcher::containing(const Candidates& rows, const QString& word) const
{
    // Both lists are in catalogue order: a merge keeps the rows of `rows` that hit.
    const std::vector<int> hits = rowsContaining(word);
    Candidates out;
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

ProductSearcher::Candidates ProductSearcher::smartDimensionMatch(const Candidates& rows, const QString& dims) const
{
    const auto numbers = parseDimensionsToNumbers(dims);
    if (numbers.empty())
        return rows;
    const CountedQuery query = countQuery(numbers);
    // Parsed dims repeat across rows: each distinct one is compared once.
    std::vector<signed char> memo(m_parsedDims.size(), -1);
    Candidates out;
    for (const auto& c : rows) {
        const int id = m_parsedDimsOfRow[std::size_t(c.row)];
        if (id < 0)
            continue;
        signed char& slot = memo[std::size_t(id)];
        if (slot < 0) {
            const auto& values = m_parsedDims[std::size_t(id)];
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
    const LengthSide query = querySide(length);
    Candidates out;
    for (const auto& c : rows) {
        const RowCache& rc = m_cache[std::size_t(c.row)];
        if (!rc.hasParsed || rc.length.is_null())
            continue;
        const auto product = lengthSide(rc.length);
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
        const QString needle = grade->toLower();
        Candidates kept;
        for (const auto& c : rows) {
            const auto& g = m_cache[std::size_t(c.row)].gradeLower;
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
    QStringList queryParts = splitRe(dims, dimSplit());
    for (auto& part : queryParts)
        part = trim(part).toLower();
    auto match = [&](const KeyDims& key) -> DimensionMatch {
        if (!numbers.empty() && !key.numbers.empty())
            return numbersMatch(counted, key.numbers);
        for (const auto& part : queryParts)
            if (!key.lowerParts.contains(part))
                return {};
        return {true, queryParts.size() < key.lowerParts.size()};
    };
    // Key texts repeat across rows: each distinct one is compared once.
    std::vector<signed char> memo(m_keyDims.size(), -1);
    auto matchKey = [&](int k) -> DimensionMatch {
        signed char& slot = memo[std::size_t(k)];
        if (slot < 0) {
            const auto m = match(m_keyDims[std::size_t(k)]);
            slot = m.matches ? (m.subset ? 2 : 1) : 0;
        }
        return {slot > 0, slot == 2};
    };
    Candidates out;
    for (const auto& c : rows) {
        for (int k : m_cache[std::size_t(c.row)].keyDims) {
            if (k < 0)
                continue;
            const auto m = matchKey(k);
            if (!m.matches)
                continue;
            Candidate copy = c;
            copy.dimSubset = copy.dimSubset || m.subset;
            out.push_back(copy);
            break;
        }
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
    Candidates out;
    for (const auto& c : rows) {
        const RowCache& rc = m_cache[std::size_t(c.row)];
        if (!rc.hasIncrement)
            continue;
        const double inc = rc.incrementInches;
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
    QList<SearchResultProduct> out;
    out.reserve(rows.size());
    for (const auto& c : rows) {
        Json row = m_products[std::size_t(c.row)];
        if (c.dimSubset && !m_cache[std::size_t(c.row)].ownDimSubset)
            row["dim_subset"] = true;
        if (c.lengthApprox && !m_cache[std::size_t(c.row)].ownLengthApprox)
            row["length_match_approx"] = true;
        row["exact_match"] = !c.dimSubset && !c.lengthApprox;
        out.push_back(toResultProduct(row));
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
    Q_ASSERT_X(m_ready, "ProductSearcher", "search before init");
    const auto dims = preprocessDimensions(criteria.dims);
    Candidates rows;

    if (criteria.shape && !criteria.shape->isEmpty()) {
        bool first = true;
        for (const QString& word : splitBlanks(trim(*criteria.shape))) {
            rows = first ? fromRows(rowsContaining(word)) : containing(rows, word);
            first = false;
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
