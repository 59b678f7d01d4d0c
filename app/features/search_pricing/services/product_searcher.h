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
#include <cstdint>
#include <functional>
#include <optional>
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
    if (product.size() <= 64) {
        std::uint64_t used = 0;
        for (double q : query) {
            std::size_t i = 0;
            while (i < product.size() && (((used >> i) & 1u) != 0 || !numbersEqual(product[i], q)))
                ++i;
            if (i == product.size())
                return false;
            used |= std::uint64_t(1) << i;
        }
        return true;
    }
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

// What the narrower reads of one product's description, read once.
struct PreparedSteel {
    SteelSpec spec;
    std::vector<double> dims;
    std::optional<QString> upperGrade;
};

inline PreparedSteel prepareSteel(const QString& description)
{
    PreparedSteel prepared;
    prepared.spec = parseSteel(description);
    if (prepared.spec.dims)
        prepared.dims = parseDimensionsToNumbers(*prepared.spec.dims);
    if (prepared.spec.grade)
        prepared.upperGrade = prepared.spec.grade->toUpper();
    return prepared;
}

namespace steel_narrow_detail {

template <typename Item, typename PreparedOf, typename Test>
QList<Item> keepIfAny(const QList<Item>& list, PreparedOf& preparedOf, Test test)
{
    QList<Item> kept;
    for (const auto& item : list)
        if (test(preparedOf(item)))
            kept.push_back(item);
    return kept.isEmpty() ? list : kept;
}

} // namespace steel_narrow_detail

// Candidates kept by the query's dimensions, then grade, then length; a step
// that would keep none keeps them all. `preparedOf(item)` gives the item's
// `const PreparedSteel*` (null when unknown).
template <typename Item, typename PreparedOf>
QList<Item> narrowBySteel(const QList<Item>& candidates, const SteelSpec& spec, PreparedOf preparedOf)
{
    using steel_narrow_detail::keepIfAny;
    QList<Item> current = candidates;
    if (spec.dims) {
        const auto wanted = parseDimensionsToNumbers(*spec.dims);
        if (!wanted.empty())
            current = keepIfAny(current, preparedOf, [&](const PreparedSteel* p) {
                return p && p->spec.dims && containsNumbers(wanted, p->dims);
            });
    }
    if (spec.grade) {
        const QString wanted = spec.grade->toUpper();
        current = keepIfAny(current, preparedOf,
                            [&](const PreparedSteel* p) { return p && p->upperGrade && p->upperGrade->contains(wanted); });
    }
    if (!spec.lengthInches)
        return current;
    const double wanted = *spec.lengthInches;
    return keepIfAny(current, preparedOf, [&](const PreparedSteel* p) {
        return p && p->spec.lengthInches && std::fabs(*p->spec.lengthInches - wanted) <= 10;
    });
}

template <typename Product>
class ProductSearcher {
public:
    using KeyFn = std::function<QString(const Product&)>;
    using DescriptionFn = std::function<QString(const Product&)>;

    ProductSearcher(KeyFn key, DescriptionFn description) : m_key(std::move(key)), m_description(std::move(description)) {}

    void preprocess(const QList<Product>& products)
    {
        m_prepared.clear();
        m_position.clear();
        m_prepared.reserve(static_cast<std::size_t>(products.size()));
        for (const auto& p : products) {
            PreparedSteel prepared = prepareSteel(m_description(p));
            const QString key = m_key(p);
            const auto known = m_position.constFind(key);
            if (known != m_position.constEnd()) {
                m_prepared[static_cast<std::size_t>(*known)] = std::move(prepared); // a later product wins
                continue;
            }
            m_position.insert(key, static_cast<qsizetype>(m_prepared.size()));
            m_prepared.push_back(std::move(prepared));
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
        return narrowBySteel(candidates, spec, [this](const Product& p) { return preparedOf(p); });
    }

    const SteelSpec* cached(const Product& p) const
    {
        const PreparedSteel* prepared = preparedOf(p);
        return prepared ? &prepared->spec : nullptr;
    }

private:
    const PreparedSteel* preparedOf(const Product& p) const
    {
        const auto it = m_position.constFind(m_key(p));
        return it == m_position.constEnd() ? nullptr : &m_prepared[static_cast<std::size_t>(*it)];
    }

    KeyFn m_key;
    DescriptionFn m_description;
    std::vector<PreparedSteel> m_prepared;
    QHash<QString, qsizetype> m_position;
};

} // namespace ferrolyn::price_search
