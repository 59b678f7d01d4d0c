#pragma once

// The suggestion filter of the price search, run on every keystroke over the
// whole catalogue. The per-product work (products, lower-cased keys, the
// steel specs the narrower compares) is done once per catalogue and shared by
// every panel built on it.

#include "core/providers/provider.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/search_pricing/models/price_search_models.h"
#include "features/search_pricing/services/product_searcher.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ferrolyn {

class PriceSearchSuggestionIndex {
public:
    explicit PriceSearchSuggestionIndex(std::shared_ptr<const ProductRows> rows);

    const QList<PriceSearchProduct>& products() const { return m_products; }
    // The rows it was built from (identity tells whether a rebuild is needed).
    const std::shared_ptr<const ProductRows>& rows() const { return m_rows; }

    // Catalogue products, in catalogue order, that are not among `excludedIds`,
    // pass `defaultPriceSearchFilter` and survive the steel narrowing; none
    // unless the trimmed query has more than one character.
    QList<PriceSearchProduct> suggestions(const QString& query, const PriceSearchContext& context,
                                          const QSet<QString>& excludedIds) const;

private:
    std::shared_ptr<const ProductRows> m_rows;
    QList<PriceSearchProduct> m_products;
    std::vector<QStringList> m_lowerKeys;
    // Distinct lower-cased keys, sorted, and each product's keys as indexes into them.
    QStringList m_distinctKeys;
    std::vector<quint32> m_keyOffsets;
    std::vector<quint32> m_keyIds;
    price_search::ProductSearcher<PriceSearchProduct> m_searcher;
};

// Rebuilt only when the catalogue rows change.
extern const Provider<ValueNotifier<std::shared_ptr<const PriceSearchSuggestionIndex>>> priceSearchSuggestionIndexProvider;

} // namespace ferrolyn
