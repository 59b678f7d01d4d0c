#pragma once

// The small steel parser of the instant price search: shape, dimensions,
// grade and length in inches of a query or a product description. A separate
// and much simpler parser than the bill-of-materials one.

#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn::price_search {

struct SteelSpec {
    std::optional<QString> shape;
    std::optional<QString> dims;
    std::optional<QString> grade;
    std::optional<double> lengthInches;

    bool isEmpty() const { return !shape && !dims && !grade && !lengthInches; }
    static const SteelSpec& empty();
    friend bool operator==(const SteelSpec&, const SteelSpec&) = default;
};

SteelSpec parseSteel(const QString& text);

// A length token ("20FT", "20'-6\"", "20-6", "6\"", "20 LONG") in inches.
std::optional<double> lengthTokenToInches(const QString& token);

// "1/2 X 48 X 96" -> 0.5, 48, 96; parts that give nothing are skipped.
std::vector<double> parseDimensionsToNumbers(const QString& dims);
// Gauge, mixed fraction, fraction or decimal.
std::optional<double> fractionToDecimal(const QString& text);

} // namespace ferrolyn::price_search
