/*
 * Rates a search by its number of hits: a lone product gives 100 if marked exact, otherwise 50,
 * and larger counts take the first matching range.
 */
#include "features/bom_pdf_extractor/services/confidence_calculator.h"

namespace ferrolyn {

int calculateConfidence(const QList<SearchResultProduct>& products)
{
    const auto n = products.size();
    if (n == 1)
        return products.first().isExact.value_or(false) ? 100 : 50;
    if (n == 0)
        return 0;
    for (const auto& range : kConfidenceRanges)
        if (range.min <= n && (!range.max || *range.max >= n))
            return range.confidence;
    return 0;
}

} // namespace ferrolyn
