#pragma once

#include "features/bom_pdf_extractor/models/product_search_result.h"

#include <array>

namespace ferrolyn {

// 2 to 19 products: 50; 20 or more: 0.
inline constexpr std::array<ConfidenceRange, 2> kConfidenceRanges{{{2, 19, 50}, {20, std::nullopt, 0}}};

// 100 for one exact product, 50 for one inexact product, 0 for none; more
// products take the first range that holds their count.
int calculateConfidence(const QList<SearchResultProduct>& products);

} // namespace ferrolyn
