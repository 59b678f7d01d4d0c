// A small catalogue (up to eight rows) and a query made from the input go
// through the matcher: lines before the last are row descriptions (with "|"
// separating key columns), the last line is "shape|grade|dims|length"; every
// third row is a safe product. The rows are written as the catalogue's JSON
// list and read by the catalogue's reader, as at sign-in. Every product returned must be a catalogue row, the
// confidence must stay in range, and the matcher's view without safe
// products must answer exactly as a matcher loaded with only the other rows.

#include "features/bom_pdf_extractor/services/confidence_calculator.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Appends `text` as a JSON string, with the escapes the catalogue's writer
// uses; with `lineBreaks` a "~" is a line break.
void appendString(std::string& out, std::string_view text, bool lineBreaks = false)
{
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '~' && lineBreaks) {
            out += "\\n";
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// The rows' JSON list, as the catalogue arrives at sign-in: "Product_ID",
// "UI_Description" (a "~" is a line break), "Key<k>" for each later part,
// "order_increment_ft" on every second row, and every third row is safe;
// only the rows `keep` takes are written.
template <typename Keep>
void writeRows(std::string& out, const std::vector<std::vector<std::string_view>>& rows, Keep keep)
{
    out.clear();
    out += '[';
    bool first = true;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int id = int(r) + 1;
        if (!keep(id))
            continue;
        if (!first)
            out += ',';
        first = false;
        const auto& parts = rows[r];
        out += "{\"Product_ID\":";
        out += std::to_string(id);
        out += ",\"UI_Description\":";
        appendString(out, parts.front(), true);
        for (std::size_t k = 1; k < parts.size(); ++k) {
            out += ",\"Key";
            out += std::to_string(k);
            out += "\":";
            appendString(out, parts[k]);
        }
        if (id % 2 == 0) {
            out += ",\"order_increment_ft\":";
            appendString(out, parts.back());
        }
        if (id % 3 == 0)
            out += ",\"is_safe_product_code\":true";
        out += '}';
    }
    out += ']';
}

// The rows as sign-in reads them: the catalogue's reader, or where it
// declines a text the general path it falls back to.
std::shared_ptr<const ferrolyn::ProductRows> readRows(const std::string& text)
{
    if (auto rows = ferrolyn::ProductRows::read(text.data(), text.data() + text.size(), false))
        return std::make_shared<const ferrolyn::ProductRows>(std::move(*rows));
    return std::make_shared<const ferrolyn::ProductRows>(
        ferrolyn::ProductRows::fromJson(ferrolyn::Json::parse(text).get<std::vector<ferrolyn::Json>>(), false));
}

std::vector<std::string_view> split(std::string_view text, char at)
{
    std::vector<std::string_view> parts;
    parts.reserve(std::size_t(std::count(text.begin(), text.end(), at)) + 1);
    for (;;) {
        const std::size_t next = text.find(at);
        parts.push_back(text.substr(0, next));
        if (next == std::string_view::npos)
            return parts;
        text.remove_prefix(next + 1);
    }
}

// Whether `text` is UTF-8 that JSON text may hold (no overlong form, no
// surrogate, nothing past U+10FFFF), as dump() requires.
bool isUtf8(std::string_view text)
{
    return QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8();
}

// Whether `a` and `b` have the same JSON text, without writing it: the same
// members in the same order, integers of one value, reals of one bit
// pattern (or both not finite, which the text writes as null; a null is
// still not such a real). False also when a text is not UTF-8, which dump()
// would refuse.
bool sameText(const ferrolyn::Json& a, const ferrolyn::Json& b)
{
    using T = ferrolyn::Json::value_t;
    const bool aInteger = a.type() == T::number_integer || a.type() == T::number_unsigned;
    const bool bInteger = b.type() == T::number_integer || b.type() == T::number_unsigned;
    if (aInteger || bInteger) {
        if (!aInteger || !bInteger)
            return false;
        if (a.type() == b.type())
            return a == b;
        // One signed and one unsigned: equal only at the same value >= 0.
        const auto& s = a.type() == T::number_integer ? a : b;
        const auto& u = a.type() == T::number_integer ? b : a;
        const auto sv = s.get<std::int64_t>();
        return sv >= 0 && std::uint64_t(sv) == u.get<std::uint64_t>();
    }
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case T::object: {
        const auto& x = *a.get_ptr<const ferrolyn::Json::object_t*>();
        const auto& y = *b.get_ptr<const ferrolyn::Json::object_t*>();
        if (x.size() != y.size())
            return false;
        return std::equal(x.begin(), x.end(), y.begin(), [](const auto& m, const auto& n) {
            return m.first == n.first && isUtf8(m.first) && sameText(m.second, n.second);
        });
    }
    case T::array: {
        const auto& x = *a.get_ptr<const ferrolyn::Json::array_t*>();
        const auto& y = *b.get_ptr<const ferrolyn::Json::array_t*>();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!sameText(x[i], y[i]))
                return false;
        return true;
    }
    case T::string: {
        const auto& x = a.get_ref<const std::string&>();
        return x == b.get_ref<const std::string&>() && isUtf8(x);
    }
    case T::number_float: {
        const double x = a.get<double>(), y = b.get<double>();
        if (!std::isfinite(x) || !std::isfinite(y))
            return !std::isfinite(x) && !std::isfinite(y);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // At most 1 KB and eight rows: the matcher's branches need a few rows of
    // catalogue-sized text; long descriptions are the parser targets' work.
    if (size > 1024)
        return -1;
    // Bytes that are not UTF-8 become replacement characters, as a text read from the catalogue would.
    const std::string text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).toStdString();
    std::vector<std::string_view> lines = split(text, '\n');
    const std::vector<std::string_view> queryParts = split(lines.back(), '|');
    lines.pop_back();
    if (lines.size() > 8)
        return -1;
    std::vector<std::vector<std::string_view>> rowParts;
    rowParts.reserve(lines.size());
    for (const auto line : lines)
        rowParts.push_back(split(line, '|'));
    const int id = int(lines.size());
    // The list text is kept from one input to the next.
    static std::string list;
    writeRows(list, rowParts, [](int) { return true; });
    const auto rows = readRows(list);
    std::shared_ptr<const ferrolyn::ProductRows> notSafe = rows;
    if (id >= 3) {
        writeRows(list, rowParts, [](int row) { return row % 3 != 0; });
        notSafe = readRows(list);
    }
    QStringList query;
    for (const auto part : queryParts)
        query.push_back(QString::fromUtf8(part.data(), qsizetype(part.size())));
    auto field = [&](int i) -> std::optional<QString> {
        if (i >= query.size() || query[i].isEmpty())
            return std::nullopt;
        return query[i];
    };
    ferrolyn::ProductSearcher searcher;
    searcher.init(rows);
    const ferrolyn::SearchCriteria criteria{field(0), field(1), field(2), field(3)};
    const auto result = searcher.search(criteria);
    for (const auto& p : result.products) {
        const int pid = p["Product_ID"].get<int>();
        if (pid < 1 || pid > id)
            std::abort();
    }
    const int confidence = ferrolyn::calculateConfidence(result.products);
    if (confidence < 0 || confidence > 100)
        std::abort();

    // Without a safe row the other matcher would hold the same rows: the first one's answer stands for it.
    std::optional<ferrolyn::ProductSearcher> others;
    if (notSafe != rows) {
        others.emplace();
        others->init(notSafe);
    }
    const auto viewed = searcher.withoutSafeProducts().search(criteria);
    const auto expected = others ? others->search(criteria) : result;
    if (viewed.message != expected.message || viewed.products.size() != expected.products.size())
        std::abort();
    for (qsizetype i = 0; i < viewed.products.size(); ++i)
        if (!sameText(viewed.products[i].product, expected.products[i].product)
            || viewed.products[i].isExact != expected.products[i].isExact
            || viewed.products[i].product["Product_ID"].get<int>() % 3 == 0)
            std::abort();
    for (const auto line : lines)
        (void)searcher.rowsContaining(QString::fromUtf8(line.data(), qsizetype(line.size())));
    return 0;
}
