/*
 * Builds a compact, read-only index over the catalogue rows once, then answers each query from it.
 * Descriptions and keys are stored once per distinct text and rows refer to them by number, so
 * steel parsing and lower-casing run per distinct text instead of per row. A query is cut into
 * tokens, matched against the sorted lower-cased keys, filtered by domestic flag and excluded ids,
 * and finally narrowed by steel spec. Matches travel as row numbers and become products only at
 * the end. The provider replaces the whole index when the catalogue holds a different rows
 * pointer.
 */
#include "features/search_pricing/services/price_search_suggestions.h"

#include "core/search/product_search.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/search_pricing/services/price_search_mapping.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace ferrolyn {

namespace price_search_suggestions_detail {

// Distinct texts, numbered in the order first seen.
class TextTable {
public:
    // The number of `utf8`; `added` says whether it was new.
    quint32 idOf(const std::string& utf8, bool& added)
    {
        // The size is taken before the insertion, so numbers run 0, 1, 2 without gaps: the texts
        // "a", "b", "a" give 0, 1, 0. Callers append to a parallel vector whenever a text is new,
        // which keeps each number a valid index there.
        const auto [it, isNew] = m_ids.try_emplace(utf8, static_cast<quint32>(m_ids.size()));
        added = isNew;
        return it->second;
    }

private:
    std::unordered_map<std::string, quint32> m_ids;
};

// Folds a missing column and a null cell into one empty result, so callers need a single check
// before reading the text.
std::optional<std::size_t> presentColumn(const CatalogueRow& row, std::string_view key)
{
    const std::optional<std::size_t> at = row.position(key);
    return at && !row.isNullAt(*at) ? at : std::nullopt;
}

} // namespace price_search_suggestions_detail

// Reads each row as `toPriceSearchProduct` does, keeping one copy of each
// distinct description and key.
PriceSearchSuggestionIndex::PriceSearchSuggestionIndex(std::shared_ptr<const ProductRows> rows)
    : m_rows(std::move(rows))
{
    using price_search_suggestions_detail::presentColumn;
    // A null catalogue is replaced by an empty one, so the rest of the constructor can dereference
    // m_rows.
    if (!m_rows)
        m_rows = std::make_shared<const ProductRows>();
    const std::size_t count = m_rows->size();
    m_ids.reserve(count);
    m_domestic.reserve(count);
    m_descriptionIds.reserve(count);
    m_keyOffsets.reserve(count + 1);
    // Row r owns the entries from m_keyOffsets[r] up to, but not including, m_keyOffsets[r + 1].
    // Rows with 2, 0 and 3 keys give the offsets 0, 2, 2, 5; this leading 0 and the extra last
    // entry spare the readers a special case.
    m_keyOffsets.push_back(0);

    price_search_suggestions_detail::TextTable descriptions;
    price_search_suggestions_detail::TextTable keys;
    std::string text;
    bool added = false;
    for (const CatalogueRow& row : *m_rows) {
        const std::optional<std::size_t> id = presentColumn(row, "Product_ID");
        m_ids.push_back(id ? row.textAt(*id) : QString());
        const std::optional<Json> dom = row.find("domestic_material_only");
        m_domestic.push_back(dom && isTruthyDomesticFlag(*dom));

        const std::optional<std::size_t> description = presentColumn(row, "UI_Description");
        // The buffer is reused for every cell, and a QString is made only for a text not seen
        // before. A row without a description is filed under the empty text.
        text.clear();
        if (description)
            row.appendTextAt(*description, text);
        m_descriptionIds.push_back(descriptions.idOf(text, added));
        if (added)
            m_descriptions.push_back(description ? row.textAt(*description) : QString());

        // The "Key..." columns in row order.
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row.keyAt(i).rfind("Key", 0) != 0 || row.isNullAt(i))
                continue;
            text.clear();
            row.appendTextAt(i, text);
            if (text.empty())
                continue;
            m_keyIds.push_back(keys.idOf(text, added));
            if (added)
                m_keys.push_back(row.textAt(i));
        }
        m_keyOffsets.push_back(static_cast<quint32>(m_keyIds.size()));
    }

    // Rows that differ only in length or finish carry the same keys: one shared list each.
    std::unordered_map<std::string, quint32> keyListOf;
    m_keyListIds.reserve(count);
    for (std::size_t row = 0; row < count; ++row) {
        const quint32* first = m_keyIds.data() + m_keyOffsets[row];
        const std::size_t n = m_keyOffsets[row + 1] - m_keyOffsets[row];
        // The row's key numbers are used as raw bytes for the lookup. Each number has the same
        // width, so equal bytes mean the same keys in the same order; rows without keys share one
        // empty list.
        std::string ids(reinterpret_cast<const char*>(first), n * sizeof(quint32));
        const auto [it, isNew] = keyListOf.try_emplace(std::move(ids), static_cast<quint32>(m_keyLists.size()));
        if (isNew) {
            QStringList list;
            list.reserve(static_cast<qsizetype>(n));
            for (std::size_t k = 0; k < n; ++k)
                list << m_keys[first[k]];
            m_keyLists.push_back(std::move(list));
        }
        m_keyListIds.push_back(it->second);
    }

    // Kept parallel to m_descriptions, so a description number indexes both.
    m_steel.reserve(m_descriptions.size());
    for (const QString& d : m_descriptions)
        m_steel.push_back(price_search::prepareSteel(d));

    std::vector<QString> lower;
    lower.reserve(m_keys.size());
    QSet<QString> distinct;
    for (const QString& key : m_keys) {
        lower.push_back(key.toLower());
        distinct.insert(lower.back());
    }
    // A set has no useful order, so the list is sorted before positions are handed out below;
    // sorting later would leave m_lowerKeyOf pointing at the wrong keys. "Pipe" and "PIPE" are two
    // entries of m_keys but share one position here.
    m_distinctKeys = QStringList(distinct.begin(), distinct.end());
    std::sort(m_distinctKeys.begin(), m_distinctKeys.end());
    QHash<QString, quint32> idOf;
    idOf.reserve(m_distinctKeys.size());
    for (qsizetype i = 0; i < m_distinctKeys.size(); ++i)
        idOf.insert(m_distinctKeys.at(i), static_cast<quint32>(i));
    m_lowerKeyOf.reserve(lower.size());
    // Every lower-cased key was put in the set above, so this lookup finds it and the default of 0
    // is not used.
    for (const QString& key : lower)
        m_lowerKeyOf.push_back(idOf.value(key));
}

// The row must be below size(); no bounds are checked here.
PriceSearchProduct PriceSearchSuggestionIndex::productAt(std::size_t row) const
{
    PriceSearchProduct p;
    p.productId = m_ids[row];
    p.description = m_descriptions[m_descriptionIds[row]];
    p.domestic = m_domestic[row];
    p.searchKeys = m_keyLists[m_keyListIds[row]];
    return p;
}

QList<PriceSearchProduct> PriceSearchSuggestionIndex::products() const
{
    QList<PriceSearchProduct> out;
    out.reserve(size());
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        out.append(productAt(i));
    return out;
}

QList<PriceSearchProduct> PriceSearchSuggestionIndex::suggestions(const QString& query,
                                                                  const PriceSearchContext& context,
                                                                  const QSet<QString>& excludedIds) const
{
    // Unlike defaultPriceSearchFilter, which lets an empty query pass, an empty query gives no
    // suggestions.
    const QString trimmed = query.trimmed();
    if (trimmed.size() <= 1)
        return {};
    // `defaultPriceSearchFilter` per product, with the query cut into tokens once.
    const QStringList tokens = tokenizeProductSearchQuery(trimmed);
    // With no tokens, rowHasAllTokens would be true for each row and suggest the whole catalogue.
    if (tokens.isEmpty())
        return {};

    // Distinct keys found by a range search in the sorted keys instead of a
    // prefix test per product.
    const std::optional<TokenPrefixMasks> masks = tokenPrefixMasks(tokens, m_distinctKeys);
    // Without masks (too many tokens): every token the prefix of one of the row's keys.
    const auto rowHasAllTokens = [this, &tokens](std::size_t row) {
        for (const QString& token : tokens) {
            bool found = false;
            for (quint32 k = m_keyOffsets[row]; k < m_keyOffsets[row + 1] && !found; ++k)
                found = m_distinctKeys.at(m_lowerKeyOf[m_keyIds[k]]).startsWith(token);
            if (!found)
                return false;
        }
        return true;
    };
    QList<qsizetype> matches;
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        if (context.domesticRequired && !m_domestic[i])
            continue;
        bool match = false;
        if (masks) {
            quint32 seen = 0;
            // Each key adds the bits of the tokens it begins with, and the row matches once they
            // add up to the full mask. If two tokens hold bits 1 and 2, one key giving 1 and
            // another giving 2 make 3, so different keys may satisfy different tokens.
            for (quint32 k = m_keyOffsets[i]; k < m_keyOffsets[i + 1]; ++k)
                seen |= masks->perKey[m_lowerKeyOf[m_keyIds[k]]];
            match = seen == masks->all;
        } else {
            match = rowHasAllTokens(i);
        }
        // Excluded products leave before the steel narrowing, so they have no part in what it
        // compares.
        if (!match || excludedIds.contains(m_ids[i]))
            continue;
        matches.append(static_cast<qsizetype>(i));
    }
    // A single match is kept as it is; narrowing only chooses among several, and only when the
    // query parses to some steel spec.
    if (matches.size() > 1) {
        const price_search::SteelSpec spec = price_search::parseSteel(trimmed);
        if (!spec.isEmpty())
            matches = price_search::narrowBySteel(matches, spec, [this](qsizetype i) {
                return &m_steel[m_descriptionIds[static_cast<std::size_t>(i)]];
            });
    }
    QList<PriceSearchProduct> out;
    out.reserve(matches.size());
    for (qsizetype i : matches)
        out.append(productAt(static_cast<std::size_t>(i)));
    return out;
}

const Provider<ValueNotifier<std::shared_ptr<const PriceSearchSuggestionIndex>>> priceSearchSuggestionIndexProvider(
    "priceSearchSuggestionIndexProvider", [](Ref& ref) {
        using Holder = ValueNotifier<std::shared_ptr<const PriceSearchSuggestionIndex>>;
        // The index is built from the current rows first, and later changes arrive through the
        // listener.
        auto holder = std::make_shared<Holder>(
            std::make_shared<const PriceSearchSuggestionIndex>(ref.read(productDataProvider).state().rows));
        auto* raw = holder.get();
        ref.listen(productDataProvider, [raw](const ProductDataState&, const ProductDataState& next) {
            // Compares pointers, not contents: a state change that keeps the same rows object
            // keeps the index. A new index is a new object, so code still holding the old one can
            // go on reading it.
            if (raw->state() && raw->state()->rows() == next.rows)
                return;
            raw->set(std::make_shared<const PriceSearchSuggestionIndex>(next.rows));
        });
        return holder;
    });

} // namespace ferrolyn
