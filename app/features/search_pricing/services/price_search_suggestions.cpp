#include "features/search_pricing/services/price_search_suggestions.h"

#include "core/search/product_search.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/search_pricing/services/price_search_mapping.h"

#include <algorithm>

namespace ferrolyn {

namespace {

// `searchKeysMatchAllTokens` over keys already lower-cased, without copying them.
bool lowerKeysMatchAllTokens(const QStringList& lowerKeys, const QStringList& tokens)
{
    if (tokens.isEmpty())
        return false;
    for (const QString& token : tokens) {
        bool found = false;
        for (const QString& key : lowerKeys)
            if (key.startsWith(token)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

PriceSearchSuggestionIndex::PriceSearchSuggestionIndex(std::shared_ptr<const ProductRows> rows)
    : m_rows(std::move(rows)),
      m_searcher([](const PriceSearchProduct& p) { return p.productId; },
                 [](const PriceSearchProduct& p) { return p.description; })
{
    if (!m_rows)
        m_rows = std::make_shared<const ProductRows>();
    m_products.reserve(static_cast<qsizetype>(m_rows->size()));
    m_lowerKeys.reserve(m_rows->size());
    for (const CatalogueRow& row : *m_rows) {
        PriceSearchProduct product = toPriceSearchProduct(row);
        QStringList lower;
        lower.reserve(product.searchKeys.size());
        for (const QString& key : product.searchKeys)
            if (!key.isEmpty())
                lower << key.toLower();
        m_lowerKeys.push_back(std::move(lower));
        m_products.append(std::move(product));
    }
    m_searcher.preprocess(m_products);

    QSet<QString> distinct;
    for (const QStringList& keys : m_lowerKeys)
        for (const QString& key : keys)
            distinct.insert(key);
    m_distinctKeys = QStringList(distinct.begin(), distinct.end());
    std::sort(m_distinctKeys.begin(), m_distinctKeys.end());
    QHash<QString, quint32> idOf;
    idOf.reserve(m_distinctKeys.size());
    for (qsizetype i = 0; i < m_distinctKeys.size(); ++i)
        idOf.insert(m_distinctKeys.at(i), static_cast<quint32>(i));
    m_keyOffsets.reserve(m_lowerKeys.size() + 1);
    m_keyOffsets.push_back(0);
    for (const QStringList& keys : m_lowerKeys) {
        for (const QString& key : keys)
            m_keyIds.push_back(idOf.value(key));
        m_keyOffsets.push_back(static_cast<quint32>(m_keyIds.size()));
    }
}

QList<PriceSearchProduct> PriceSearchSuggestionIndex::suggestions(const QString& query,
                                                                  const PriceSearchContext& context,
                                                                  const QSet<QString>& excludedIds) const
{
    const QString trimmed = query.trimmed();
    if (trimmed.size() <= 1)
        return {};
    // `defaultPriceSearchFilter` per product, with the query cut into tokens once.
    const QStringList tokens = tokenizeProductSearchQuery(trimmed);
    QList<qsizetype> matches;
    if (tokens.isEmpty())
        return {};

    // Distinct keys found by a range search in the sorted keys instead of a
    // prefix test per product.
    const std::optional<TokenPrefixMasks> masks = tokenPrefixMasks(tokens, m_distinctKeys);
    for (qsizetype i = 0; i < m_products.size(); ++i) {
        const PriceSearchProduct& product = m_products.at(i);
        if (context.domesticRequired && !product.domestic)
            continue;
        bool match = false;
        if (masks) {
            quint32 seen = 0;
            for (quint32 k = m_keyOffsets[static_cast<std::size_t>(i)]; k < m_keyOffsets[static_cast<std::size_t>(i) + 1]; ++k)
                seen |= masks->perKey[m_keyIds[k]];
            match = seen == masks->all;
        } else {
            match = lowerKeysMatchAllTokens(m_lowerKeys[static_cast<std::size_t>(i)], tokens);
        }
        if (!match || excludedIds.contains(product.productId))
            continue;
        matches.append(i);
    }
    QList<PriceSearchProduct> out;
    for (qsizetype i : m_searcher.narrowPositions(matches, trimmed))
        out.append(m_products.at(i));
    return out;
}

const Provider<ValueNotifier<std::shared_ptr<const PriceSearchSuggestionIndex>>> priceSearchSuggestionIndexProvider(
    "priceSearchSuggestionIndexProvider", [](Ref& ref) {
        using Holder = ValueNotifier<std::shared_ptr<const PriceSearchSuggestionIndex>>;
        auto holder = std::make_shared<Holder>(
            std::make_shared<const PriceSearchSuggestionIndex>(ref.read(productDataProvider).state().rows));
        auto* raw = holder.get();
        ref.listen(productDataProvider, [raw](const ProductDataState&, const ProductDataState& next) {
            if (raw->state() && raw->state()->rows() == next.rows)
                return;
            raw->set(std::make_shared<const PriceSearchSuggestionIndex>(next.rows));
        });
        return holder;
    });

} // namespace ferrolyn
