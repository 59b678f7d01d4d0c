#pragma once

// Catalogue products a test bill can name without doubt, and the line a
// detailer writes for one.

#include "core/utils/json.h"
#include "features/auth_onboarding/catalogue_row.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace ferrolyn::test {

inline QString billText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

inline qint64 billProductId(const Json& row)
{
    return row.value("Product_ID", qint64(0));
}

inline bool isSafeProductCode(const Json& row)
{
    const auto it = row.find("is_safe_product_code");
    return it != row.end() && ((it->is_boolean() && it->get<bool>()) || (it->is_number() && it->get<double>() == 1));
}

// Wide-flange beams the catalogue holds exactly once for their size, grade
// and length, so a bill line naming them can only mean that product.
inline std::vector<Json> uniqueBeams(const ProductRows& catalogue, std::size_t count)
{
    QHash<QString, int> seen;
    auto key = [](const Json& row) {
        return billText(row, "Key2") + u'|' + billText(row, "Key4") + u'|' + billText(row, "Key5");
    };
    for (const Json& row : catalogue.toJson())
        ++seen[key(row)];
    std::vector<Json> beams;
    QSet<QString> designations;
    for (const Json& row : catalogue.toJson()) {
        if (beams.size() == count)
            break;
        if (billText(row, "Key1") != QLatin1String("W BEAM WIDE FLANGE") || isSafeProductCode(row)
            || seen.value(key(row)) != 1 || designations.contains(billText(row, "Key2")))
            continue;
        designations.insert(billText(row, "Key2"));
        beams.push_back(row);
    }
    return beams;
}

// How a detailer writes the beam on a bill: "W10X12 A992 40'".
inline QString billLine(const Json& beam)
{
    return billText(beam, "Key2") + u' ' + billText(beam, "Key4") + u' ' + billText(beam, "Key5");
}

} // namespace ferrolyn::test
