#pragma once

// Narrows the price search's suggestions by the steel content of the query:
// products whose own description agrees with the query's dimensions, grade
// and length are preferred, but a step never removes every candidate.

#include "features/search_pricing/services/steel_parser.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace ferrolyn::price_search {

// Every query number needs its own partner among the product numbers.
inline bool numbersEqual(double a, double b, double tolerance = 0.01)
{
    const double d = std::fabs(a - b);
    return !std::isnan(d) && d <= tolerance;
}

inline bool containsNumbers(const std::vector<double>& query, const std::vector<double>& product)
{
    if (query.empty())
        return true;
    if (product.empty())
        return false;
    // Each product number serves one query number, the first free one that fits.
    std::vector<bool> used(product.size(), false);
    for (double q : query) {
        std::size_t i = 0;
        while (i < product.size() && (used[i] || !numbersEqual(product[i], q)))
            ++i;
        if (i == product.size())
            return false;
        used[i] = true;
    }
    return true;
}

template <typename Product>
class ProductSearcher {
public:
    using KeyFn = std::function<QString(const Product&)>;
    using DescriptionFn = std::function<QString(const Product&)>;

    ProductSearcher(KeyFn key, DescriptionFn description) : m_key(std::move(key)), m_description(std::move(description)) {}

    void preprocess(const QList<Product>& products)
    {
        m_cache.clear();
        m_dimNumbers.clear();
        for (const auto& p : products) {
            const QString key = m_key(p);
            const SteelSpec spec = parseSteel(m_description(p));
            if (spec.dims)
                m_dimNumbers.insert(key, parseDimensionsToNumbers(*spec.dims));
            m_cache.insert(key, spec);
        }
    }

    // Candidates in their given order, or a sub-list of them.
    QList<Product> narrow(const QList<Product>& candidates, const QString& query) const
    {
        if (candidates.size() <= 1)
            return candidates;
        const SteelSpec spec = parseSteel(query);
        if (spec.isEmpty())
            return candidates;
        QList<Product> current = candidates;
        if (spec.dims) {
            const auto wanted = parseDimensionsToNumbers(*spec.dims);
            if (!wanted.empty()) {
                // The products' numbers were read once in `preprocess`.
                QList<Product> kept;
                for (const auto& p : current) {
                    const auto it = m_dimNumbers.constFind(m_key(p));
                    if (it != m_dimNumbers.constEnd() && containsNumbers(wanted, *it))
                        kept.push_back(p);
                }
                if (!kept.isEmpty())
                    current = kept;
            }
        }
        if (spec.grade) {
            const QString wanted = spec.grade->toUpper();
            current = keepIfAny(current, [&](const SteelSpec* s) {
                return s && s->grade && s->grade->toUpper().contains(wanted);
            });
        }
        if (!spec.lengthInches)
            return current;
        const double wanted = *spec.lengthInches;
        return keepIfAny(current, [&](const SteelSpec* s) {
            return s && s->lengthInches && std::fabs(*s->lengthInches - wanted) <= 10;
        });
    }

    const SteelSpec* cached(const Product& p) const
    {
        const auto it = m_cache.constFind(m_key(p));
        return it == m_cache.constEnd() ? nullptr : &*it;
    }

private:
    template <typename Test>
    QList<Product> keepIfAny(const QList<Product>& list, Test test) const
    {
        QList<Product> kept;
        for (const auto& p : list)
            if (test(cached(p)))
                kept.push_back(p);
        return kept.isEmpty() ? list : kept;
    }

    KeyFn m_key;
    DescriptionFn m_description;
    QHash<QString, SteelSpec> m_cache;
    QHash<QString, std::vector<double>> m_dimNumbers;
};

} // namespace ferrolyn::price_search
