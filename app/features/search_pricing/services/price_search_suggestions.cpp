#include "features/search_pricing/services/price_search_suggestions.h"

#include "core/search/product_search.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/search_pricing/services/price_search_mapping.h"

namespace ferrolyn {

PriceSearchSuggestionIndex::PriceSearchSuggestionIndex(std::shared_ptr<const ProductRows> rows)
    : m_rows(std::move(rows)),
      m_searcher([](const PriceSearchProduct& p) { return p.productId; },
                 [](const PriceSearchProduct& p) { return p.description; })
{
    if (!m_rows)
        m_rows = std::make_shared<const ProductRows>();
    m_products.reserve(static_cast<qsizetype>(m_rows->size()));
    m_lowerKeys.reserve(m_rows->size());
    for (const Json& row : *m_rows) {
        PriceSearchProduct product = toPriceSearchProduct(row);
        QStringList lower;
        lower.reserve(product.searchKeys.size());
        for (const QString& key : product.searchKeys)
            lower << key.toLower();
        m_lowerKeys.push_back(std::move(lower));
        m_products.append(std::move(product));
    }
    m_searcher.preprocess(m_products);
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
    QList<PriceSearchProduct> matches;
    for (qsizetype i = 0; i < m_products.size(); ++i) {
        const PriceSearchProduct& product = m_products.at(i);
        if (context.domesticRequired && !product.domestic)
            continue;
        if (excludedIds.contains(product.productId))
            continue;
        if (!searchKeysMatchAllTokens(m_lowerKeys[static_cast<std::size_t>(i)], tokens))
            continue;
        matches.append(product);
    }
    return m_searcher.narrow(matches, trimmed);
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
