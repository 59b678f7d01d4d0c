#pragma once

// Query and result types of the bill-of-materials catalogue matcher.

#include "core/utils/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ferrolyn {

struct SearchCriteria {
    std::optional<QString> shape;
    std::optional<QString> grade;
    std::optional<QString> dims;
    std::optional<QString> length;
};

// One returned catalogue row with its exact-match mark.
struct SearchResultProduct {
    Json product;
    std::optional<bool> isExact;

    // A column of the row (null when the row has no such column).
    const Json& operator[](const char* column) const
    {
        static const Json null;
        if (!product.is_object())
            return null;
        const auto it = product.find(column);
        return it == product.end() ? null : *it;
    }
};

struct SearchResult {
    QString message;
    QList<SearchResultProduct> products;
};

struct ConfidenceRange {
    int min = 0;
    std::optional<int> max;
    int confidence = 0;
};

} // namespace ferrolyn
