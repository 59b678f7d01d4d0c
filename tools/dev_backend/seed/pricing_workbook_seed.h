#pragma once

// A pricing workbook of full size for upload tests and benchmarks, written
// with libxlsxwriter: regional price rows (products priced in each of 50
// states), ZIP rows, the tiers of each state and six volume brackets.

#include <QByteArray>

namespace ferrolyn::devbackend {

inline constexpr int kFullPricingRegionalRows = 300000;
inline constexpr int kFullPricingZipRows = 42000;

// The workbook's bytes. Throws when libxlsxwriter cannot write it.
QByteArray seededPricingWorkbook(int regionalRows = kFullPricingRegionalRows, int zipRows = kFullPricingZipRows);

} // namespace ferrolyn::devbackend
