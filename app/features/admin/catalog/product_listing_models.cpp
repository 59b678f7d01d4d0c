/*
 * Turns raw catalogue rows into what a product listing shows, searches, filters and sorts. The
 * first row's keys decide which columns count as key, bundle and order-increment columns, and the
 * key columns found there then supply each listing row's search text. Filtering tests bundle
 * values for truthiness and returns a new vector. Sorting reduces each row to a comparable key and
 * yields an order of indices, so the rows themselves are not moved.
 */
#include "features/admin/catalog/product_listing_models.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <numeric>

namespace ferrolyn {

namespace product_listing_models_detail {

std::string utf8Of(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The number of a "Key<digits>" column; -1 for any other name.
long long keyColumnNumber(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^key(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    const long long n = m.captured(1).toLongLong(&ok);
    // Digits too long for a long long, as in "Key" followed by thirty nines, still name a key
    // column: the maximum sorts it after smaller numbers, where -1 would drop it.
    return ok ? n : std::numeric_limits<long long>::max();
}

// The search text of `raw` over the key columns, given as UTF-8.
QString productListingSearchText(const CatalogueRow& raw, const std::vector<std::string>& keys)
{
    QString out;
    for (const std::string& key : keys) {
        const QString value = raw.text(key);
        if (value.isEmpty())
            continue;
        // Empty values were skipped above, so the separator comes only between values: "A", "",
        // "B" gives "A B".
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += value;
    }
    return out;
}

std::vector<std::string> utf8Keys(const QStringList& columns)
{
    std::vector<std::string> out;
    out.reserve(std::size_t(columns.size()));
    for (const QString& column : columns)
        out.push_back(utf8Of(column));
    return out;
}

} // namespace product_listing_models_detail

using namespace product_listing_models_detail;

// Converts the column names on each call; for many rows, productListingRows does that once and
// shares the result.
ProductListingRow ProductListingRow::fromRaw(const CatalogueRow& raw, const QStringList& keyColumns)
{
    return ProductListingRow{raw, productListingSearchText(raw, utf8Keys(keyColumns))};
}

QString ProductListingRow::text(const QString& column) const
{
    return raw.text(utf8Of(column));
}

bool ProductListingRow::isTruthy(const QString& column) const
{
    const std::optional<std::size_t> at = raw.position(utf8Of(column));
    if (!at || raw.isNullAt(*at))
        return false;
    const Json value = raw.valueAt(*at);
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    // Only the empty string is false here: the text "0" counts as true, while the number 0 was
    // false above.
    if (value.is_string())
        return !value.get_ref<const std::string&>().empty();
    return true;
}

// Column names come from the first row alone, so a key that first appears in a later row is not
// picked up. No rows gives empty lists.
ProductListingColumns ProductListingColumns::fromRows(const ProductRows& rows)
{
    ProductListingColumns out;
    if (rows.empty())
        return out;
    const CatalogueRow& first = rows.front();
    std::vector<std::pair<long long, QString>> keys;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::string_view key = first.keyAt(i);
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        if (const long long n = keyColumnNumber(name); n >= 0)
            keys.emplace_back(n, name);
        if (name.contains(QLatin1String("_bdl"), Qt::CaseInsensitive)) {
            // A bundle column is listed only if at least one row, not necessarily the first, has
            // non-blank text in it.
            const bool held = std::any_of(rows.begin(), rows.end(), [key](const CatalogueRow& row) {
                return !row.text(key).trimmed().isEmpty();
            });
            if (held)
                out.bundleColumns << name;
        }
        if (name.startsWith(QLatin1String("order_increment"), Qt::CaseInsensitive))
            out.orderIncrementColumns << name;
    }
    // Sorted by number, not by name, so Key2 comes before Key10. Names with equal numbers, such as
    // Key1 and key01, keep the row's order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& k : keys)
        out.keyColumns << k.second;
    out.bundleColumns.sort();
    out.orderIncrementColumns.sort();
    out.hasFtBdl = out.bundleColumns.contains(QStringLiteral("Ft_Bdl"));
    out.hasPcBdl = out.bundleColumns.contains(QStringLiteral("Pc_Bdl"));
    return out;
}

std::vector<ProductListingRow> productListingRows(const ProductRows& rows, const ProductListingColumns& columns)
{
    const std::vector<std::string> keys = utf8Keys(columns.keyColumns);
    std::vector<ProductListingRow> out;
    out.reserve(rows.size());
    for (const CatalogueRow& raw : rows)
        out.push_back(ProductListingRow{raw, productListingSearchText(raw, keys)});
    return out;
}

std::vector<ProductListingRow> filterProductListing(const std::vector<ProductListingRow>& rows,
                                                    const ProductListingFilters& filters)
{
    // With neither filter set all rows are returned; with both set a row must pass both tests.
    if (!filters.onlyFtBdl && !filters.onlyPcBdl)
        return rows;
    const QString ft = QStringLiteral("Ft_Bdl");
    const QString pc = QStringLiteral("Pc_Bdl");
    std::vector<ProductListingRow> out;
    for (const ProductListingRow& row : rows) {
        if (filters.onlyFtBdl && !row.isTruthy(ft))
            continue;
        if (filters.onlyPcBdl && !row.isTruthy(pc))
            continue;
        out.push_back(row);
    }
    return out;
}

// Text stored in the row is held as a view, not copied, so the row must outlive the key. An absent
// column, a null and an empty string all give the same default key.
ProductListingSortKey ProductListingSortKey::ofColumn(const CatalogueRow& row, std::string_view column)
{
    ProductListingSortKey key;
    const std::optional<std::size_t> at = row.position(column);
    if (!at || row.isNullAt(*at))
        return key;
    if (const std::optional<std::string_view> text = row.stringAt(*at)) {
        if (!text->empty()) {
            key.m_kind = Kind::Text;
            key.m_view = *text;
        }
        return key;
    }
    const Json value = row.valueAt(*at);
    if (value.is_number()) {
        key.m_kind = Kind::Number;
        key.m_number = value.get<double>();
        return key;
    }
    // Remaining values, such as booleans, are converted to new text that exists nowhere in the
    // row, so the key has to own it.
    key.m_kind = Kind::Text;
    key.m_owns = true;
    key.m_owned = utf8Of(jsonToText(value));
    return key;
}

ProductListingSortKey ProductListingSortKey::ofText(const QString& text)
{
    ProductListingSortKey key;
    if (text.isEmpty())
        return key;
    key.m_kind = Kind::Text;
    key.m_owns = true;
    key.m_owned = utf8Of(text);
    return key;
}

bool ProductListingSortKey::operator<(const ProductListingSortKey& other) const
{
    // Different kinds are ordered by kind alone, so the number 10 is never compared by value with
    // the text "9". Between two texts "10" sorts before "9"; between two numbers 9 comes first.
    if (m_kind != other.m_kind)
        return m_kind < other.m_kind;
    switch (m_kind) {
    case Kind::Empty:
        return false;
    case Kind::Number:
        return m_number < other.m_number;
    case Kind::Text:
        // UTF-8 byte order is code point order.
        return text() < other.text();
    }
    return false;
}

// Each key is built once, before sorting, rather than at every comparison. Keys 30, 10, 20 give
// {1, 2, 0} ascending and {0, 2, 1} descending; a count of zero or less gives an empty order.
std::vector<int> productListingOrder(int count, const std::function<ProductListingSortKey(int)>& keyOf, bool ascending)
{
    std::vector<ProductListingSortKey> keys;
    keys.reserve(std::size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        keys.push_back(keyOf(i));
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending swaps the operands instead of reversing the ascending result, so rows with equal
    // keys keep their original order in both directions.
    if (ascending)
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    else
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[std::size_t(b)] < keys[std::size_t(a)]; });
    return order;
}

QString productListingOneLine(const QString& text)
{
    // A run of line breaks collapses together with the whitespace around it: "a \r\n\n b" becomes
    // "a b". Spaces with no line break among them stay as they are.
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString out = text;
    out.replace(breaks, QStringLiteral(" "));
    return out;
}

} // namespace ferrolyn
