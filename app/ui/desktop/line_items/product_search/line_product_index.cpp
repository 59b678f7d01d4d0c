/*
 * Prepares catalogue rows once for repeated searching as the user types, and keeps recent results.
 * The constructor copies the needed fields into lists that share the row number as index, and
 * stores each distinct key text once under a number. search() then tests tokens against those
 * keys, while LineProductMatchCache remembers the answers per query. The provider builds a new
 * index when the product rows are replaced; an existing index is not altered by searching.
 */
#include "ui/desktop/line_items/product_search/line_product_index.h"

#include "core/search/product_search.h"

#include <QSet>

#include <algorithm>

namespace ferrolyn {

namespace line_product_index_detail {

bool startsWithKey(std::string_view key) { return key.size() >= 3 && key.substr(0, 3) == "Key"; }

// Bounded so that a long session of typing does not grow it without end.
constexpr int kCachedQueries = 256;

} // namespace line_product_index_detail

LineProductIndex::LineProductIndex(std::shared_ptr<const ProductRows> rows) : m_rows(std::move(rows))
{
    // A missing row set becomes an empty one, so the later code can use `m_rows` without a null
    // check.
    if (!m_rows)
        m_rows = std::make_shared<const ProductRows>();
    const std::size_t n = m_rows->size();
    m_descriptions.reserve(n);
    m_productIds.reserve(n);
    m_safe.reserve(n);
    m_hasId.reserve(n);
    std::vector<QStringList> lowerKeys;
    lowerKeys.reserve(n);
    QSet<QString> distinct;
    for (const CatalogueRow& row : *m_rows) {
        const auto description = row.string("UI_Description");
        m_descriptions.push_back(description ? QString::fromUtf8(description->data(), qsizetype(description->size()))
                                             : QString());
        // The id flag is stored first because the next line reads it back. It lets search() tell a
        // row without an id from one whose id text is empty.
        m_hasId.push_back(row.contains("Product_ID"));
        m_productIds.push_back(m_hasId.back() ? row.text("Product_ID") : QString());
        m_safe.push_back(row.boolean("is_safe_product_code").value_or(false));
        QStringList keys;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (!line_product_index_detail::startsWithKey(row.keyAt(i)) || row.isNullAt(i))
                continue;
            const QString text = row.textAt(i);
            if (!text.isEmpty())
                keys << text.toLower();
        }
        for (const QString& key : keys)
            distinct.insert(key);
        lowerKeys.push_back(std::move(keys));
        // The description was just added, so its row number is the size minus 1. Rows with equal
        // descriptions collect under one entry in row order.
        m_byLowerDescription[m_descriptions.back().toLower()].push_back(static_cast<int>(m_descriptions.size() - 1));
    }
    m_distinctKeys = QStringList(distinct.begin(), distinct.end());
    std::sort(m_distinctKeys.begin(), m_distinctKeys.end());
    QHash<QString, quint32> idOf;
    idOf.reserve(m_distinctKeys.size());
    for (qsizetype i = 0; i < m_distinctKeys.size(); ++i)
        idOf.insert(m_distinctKeys.at(i), static_cast<quint32>(i));
    // The key numbers of all rows lie in one list, and row u owns the range from offset u up to
    // offset u + 1. Rows with 2, 0 and 3 keys give offsets 0, 2, 2, 5, so the middle row has an
    // empty range. The extra last entry closes the final row.
    m_keyOffsets.reserve(n + 1);
    m_keyOffsets.push_back(0);
    for (const QStringList& keys : lowerKeys) {
        for (const QString& key : keys)
            m_keyIds.push_back(idOf.value(key));
        m_keyOffsets.push_back(static_cast<quint32>(m_keyIds.size()));
    }
}

// `row` is not checked and must be in [0, size()). Each call converts the row to JSON anew.
ProductRow LineProductIndex::productRow(int row) const
{
    return std::make_shared<const Json>((*m_rows)[static_cast<std::size_t>(row)].toJson());
}

std::vector<int> LineProductIndex::search(const QString& query, const ProductTagMapping& tags) const
{
    std::vector<int> out;
    const QString trimmed = query.trimmed();
    if (trimmed.size() < 2)
        return out;
    const QString lowerQuery = trimmed.toLower();
    const QStringList tokens = tokenizeProductSearchQuery(query);

    // Queries of more tokens than mask bits fall back to a plain prefix test per key.
    const std::optional<TokenPrefixMasks> masks = tokenPrefixMasks(tokens, m_distinctKeys);
    const bool tagged = !tags.isEmpty();
    const int n = size();
    for (int i = 0; i < n; ++i) {
        const auto u = static_cast<std::size_t>(i);
        // Rows flagged in `m_safe` are left out before both tests, so neither a tag nor a key can
        // find them.
        if (m_safe[u])
            continue;
        if (tagged && m_hasId[u]) {
            const auto tag = tags.constFind(m_productIds[u]);
            // The tag is compared with the whole trimmed query, not token by token. A hit moves on
            // to the next row at once, so a row is not listed twice.
            if (tag != tags.constEnd() && tag->toLower().startsWith(lowerQuery)) {
                out.push_back(i);
                continue;
            }
        }
        // Without tokens only a tag can match; going on would let the fallback below accept each
        // row, as it starts from true.
        if (tokens.isEmpty())
            continue;
        bool match = false;
        if (masks) {
            // The masks of the row's keys are merged, so different keys may satisfy different
            // tokens. If one key gives 01 and another 10, the result 11 equals `all` for two
            // tokens and the row matches.
            quint32 seen = 0;
            for (quint32 k = m_keyOffsets[u]; k < m_keyOffsets[u + 1]; ++k)
                seen |= masks->perKey[m_keyIds[k]];
            match = seen == masks->all;
        } else {
            match = true;
            for (const QString& token : tokens) {
                bool found = false;
                for (quint32 k = m_keyOffsets[u]; k < m_keyOffsets[u + 1] && !found; ++k)
                    found = m_distinctKeys.at(m_keyIds[k]).startsWith(token);
                if (!found) {
                    match = false;
                    break;
                }
            }
        }
        if (match)
            out.push_back(i);
    }
    return out;
}

std::vector<int> LineProductIndex::exactDescription(const QString& query) const
{
    // Compares the whole text without regard to case but does not trim it, and includes the rows
    // search() leaves out. An unknown description gives an empty list.
    return m_byLowerDescription.value(query.toLower());
}

LineProductMatchCache::LineProductMatchCache(std::shared_ptr<const LineProductIndex> index, ProductTagMapping tags)
    : m_index(index ? std::move(index) : std::make_shared<const LineProductIndex>(nullptr)), m_tags(std::move(tags))
{
}

LineProductMatches LineProductMatchCache::matches(const QString& query)
{
    // Tokens ignore blanks at the ends and the tag test trims, so the trimmed text is the key.
    const QString key = query.trimmed();
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        return *it;
    // A full cache is emptied as a whole rather than trimmed. Results already handed out stay
    // valid, because callers share ownership of them.
    if (m_cache.size() >= line_product_index_detail::kCachedQueries)
        m_cache.clear();
    ++m_searches;
    auto found = std::make_shared<const std::vector<int>>(m_index->search(key, m_tags));
    m_cache.insert(key, found);
    return found;
}

const Provider<ValueNotifier<std::shared_ptr<const LineProductIndex>>> lineProductIndexProvider(
    "lineProductIndexProvider", [](Ref& ref) {
        using Holder = ValueNotifier<std::shared_ptr<const LineProductIndex>>;
        auto holder =
            std::make_shared<Holder>(std::make_shared<const LineProductIndex>(ref.read(productDataProvider).state().rows));
        auto* raw = holder.get();
        // The row sets are compared by pointer, so a state change that keeps the same rows does
        // not rebuild the index.
        ref.listen(productDataProvider, [raw](const ProductDataState&, const ProductDataState& next) {
            if (raw->state() && raw->state()->rows() == next.rows)
                return;
            // A new index replaces the old one instead of updating it; whoever still holds the old
            // one keeps a consistent view with its own row numbers.
            raw->set(std::make_shared<const LineProductIndex>(next.rows));
        });
        return holder;
    });

} // namespace ferrolyn
