#pragma once

// The catalogue as the line editor's product search reads it: each row's
// lower-cased search keys (as indexes into one sorted list of distinct keys),
// its product id, its description and whether it is a safe product, prepared
// once per catalogue. A query then costs one range search per token in the
// sorted keys and one pass over the rows' key indexes. The result is exactly
// `productRowMatchesQuery` over every row, in catalogue order.

#include "core/providers/provider.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/purchase_order/models/create_po_line.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ferrolyn {

// Row positions in catalogue order.
using LineProductMatches = std::shared_ptr<const std::vector<int>>;

class LineProductIndex {
public:
    explicit LineProductIndex(std::shared_ptr<const ProductRows> rows);

    const std::shared_ptr<const ProductRows>& rows() const { return m_rows; }
    int size() const { return static_cast<int>(m_descriptions.size()); }
    // "UI_Description" of the row ("" when missing).
    const QString& description(int row) const { return m_descriptions[static_cast<std::size_t>(row)]; }
    // The whole row as Json, for the order line.
    ProductRow productRow(int row) const;

    // Every row `productRowMatchesQuery(row, query, tags)` accepts.
    std::vector<int> search(const QString& query, const ProductTagMapping& tags) const;
    // Rows whose description equals `query` ignoring case.
    std::vector<int> exactDescription(const QString& query) const;

private:
    std::shared_ptr<const ProductRows> m_rows;
    std::vector<QString> m_descriptions;
    std::vector<QString> m_productIds;
    std::vector<bool> m_safe;
    std::vector<bool> m_hasId;
    QStringList m_distinctKeys; // sorted, lower-cased
    std::vector<quint32> m_keyOffsets;
    std::vector<quint32> m_keyIds;
    QHash<QString, std::vector<int>> m_byLowerDescription;
};

// One search's matches per query, so that typing back to an earlier query,
// the no-match check and the list of the same keystroke search only once.
class LineProductMatchCache {
public:
    LineProductMatchCache(std::shared_ptr<const LineProductIndex> index, ProductTagMapping tags);

    const LineProductIndex& index() const { return *m_index; }
    LineProductMatches matches(const QString& query);
    // Searches actually run (not answered from the cache).
    int searchesRun() const { return m_searches; }

private:
    std::shared_ptr<const LineProductIndex> m_index;
    ProductTagMapping m_tags;
    QHash<QString, LineProductMatches> m_cache;
    int m_searches = 0;
};

// Rebuilt only when the catalogue rows change.
extern const Provider<ValueNotifier<std::shared_ptr<const LineProductIndex>>> lineProductIndexProvider;

} // namespace ferrolyn
