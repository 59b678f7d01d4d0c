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

    qsizetype size() const { return static_cast<qsizetype>(m_ids.size()); }
    // Every row as the price search reads it (`toPriceSearchProduct`), in catalogue order.
    QList<PriceSearchProduct> products() const;
    // The rows it was built from (identity tells whether a rebuild is needed).
    const std::shared_ptr<const ProductRows>& rows() const { return m_rows; }

    // Catalogue products, in catalogue order, that are not among `excludedIds`,
    // pass `defaultPriceSearchFilter` and survive the steel narrowing; none
    // unless the trimmed query has more than one character.
    QList<PriceSearchProduct> suggestions(const QString& query, const PriceSearchContext& context,
                                          const QSet<QString>& excludedIds) const;

private:
    PriceSearchProduct productAt(std::size_t row) const;

    // Per row: its id, whether it is domestic, its description and its keys
    // as indexes into tables of distinct texts shared by every row.
    std::shared_ptr<const ProductRows> m_rows;
    std::vector<QString> m_ids;
    std::vector<bool> m_domestic;
    std::vector<quint32> m_descriptionIds;
    std::vector<QString> m_descriptions;
    std::vector<price_search::PreparedSteel> m_steel; // per distinct description
    // Each row's non-empty keys in row order, as indexes into m_keys.
    std::vector<quint32> m_keyOffsets;
    std::vector<quint32> m_keyIds;
    std::vector<QString> m_keys;
    // Each row's keys as one list shared by the rows with the same keys.
    std::vector<quint32> m_keyListIds;
    std::vector<QStringList> m_keyLists;
    // The lower-cased form of each of m_keys, as an index into the sorted m_distinctKeys.
    std::vector<quint32> m_lowerKeyOf;
    QStringList m_distinctKeys;
};

// Rebuilt only when the catalogue rows change.
extern const Provider<ValueNotifier<std::shared_ptr<const PriceSearchSuggestionIndex>>> priceSearchSuggestionIndexProvider;

} // namespace ferrolyn
