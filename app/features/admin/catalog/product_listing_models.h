#pragma once

// The console's raw product listing: one row per catalogue row as the backend
// serves it, the columns found in the first row, the two bundle filters and
// the order a sorted column puts its values in.

#include "features/auth_onboarding/catalogue_row.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ferrolyn {

// One catalogue row and its search text. A view: valid while the catalogue lives.
struct ProductListingRow {
    CatalogueRow raw;
    QString whatToSearch;

    // The key columns' values, empty ones left out, joined with one space.
    static ProductListingRow fromRaw(const CatalogueRow& raw, const QStringList& keyColumns);
    // The value as text; empty when absent or null.
    QString text(const QString& column) const;
    // False when absent, null, false, 0 or ""; true otherwise ("0" and "false" as text too).
    bool isTruthy(const QString& column) const;
};

struct ProductListingColumns {
    QStringList keyColumns;            // "Key<digits>", by number (Key2 before Key10)
    QStringList bundleColumns;         // "*_Bdl*" with a value in some row, in text order
    QStringList orderIncrementColumns; // "Order_Increment*", in text order
    bool hasFtBdl = false;
    bool hasPcBdl = false;
    bool operator==(const ProductListingColumns&) const = default;

    // Names come from the first row only.
    static ProductListingColumns fromRows(const ProductRows& rows);
};

struct ProductListingFilters {
    bool onlyFtBdl = false;
    bool onlyPcBdl = false;
    bool operator==(const ProductListingFilters&) const = default;
};

// Every catalogue row with its search text, in catalogue order (built once per catalogue).
std::vector<ProductListingRow> productListingRows(const ProductRows& rows, const ProductListingColumns& columns);
// The rows the filters keep, in the same order.
std::vector<ProductListingRow> filterProductListing(const std::vector<ProductListingRow>& rows,
                                                    const ProductListingFilters& filters);

// A sortable cell value: empty first, then numbers by value, then everything
// else by its text in character-code order.
class ProductListingSortKey {
public:
    static ProductListingSortKey ofColumn(const CatalogueRow& row, std::string_view column);
    static ProductListingSortKey ofText(const QString& text);

    bool operator<(const ProductListingSortKey& other) const;

private:
    enum class Kind { Empty, Number, Text };
    Kind m_kind = Kind::Empty;
    double m_number = 0;
    bool m_owns = false;
    std::string m_owned;     // text of a value that is no string
    std::string_view m_view; // a string value, inside the catalogue
    std::string_view text() const { return m_owns ? std::string_view(m_owned) : m_view; }
};

// Positions of `count` rows in the order of `keyOf(i)`, ascending or
// descending; equal keys keep their catalogue order.
std::vector<int> productListingOrder(int count, const std::function<ProductListingSortKey(int)>& keyOf, bool ascending);

// A cell's text on one line: each line break with the blanks around it becomes one space.
QString productListingOneLine(const QString& text);

} // namespace ferrolyn
