#pragma once

// The raw product listing: the catalogue exactly as the backend serves it,
// one grid row per catalogue row, with the bundle filters and a copy button
// on the search text. The whole filtered catalogue is one page; the grid
// paints only the rows in view.

#include "features/admin/catalog/product_listing_models.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace ferrolyn {

class ScreenRegistry;

class ProductListingScreen : public QWidget {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<std::shared_ptr<const ProductRows>>()>;

    explicit ProductListingScreen(Fetch fetch, QWidget* parent = nullptr);
    ~ProductListingScreen() override;

    AdminDataGrid* grid() const { return m_grid; }
    QCheckBox* ftToggle() const { return m_ft; }
    QCheckBox* pcToggle() const { return m_pc; }
    const ProductListingColumns& columns() const { return m_columns; }
    // The rows in the order shown.
    int shownRowCount() const { return int(m_order.size()); }
    const ProductListingRow& shownRow(int i) const { return m_rows[std::size_t(m_order[std::size_t(i)])]; }
    // The bubble of the last copy while it shows.
    QWidget* copiedBubble() const { return m_bubble; }
    // What the copy button of shown row `row` copies, as a press would.
    void copyRow(int row, QPoint globalPress);

    static constexpr int kCopyColumn = 2;

private:
    void load();
    void showCatalogue(std::shared_ptr<const ProductRows> rows);
    void rebuildGrid();
    void refilter();
    void resort();
    void showRows();
    AdminGridCell cellOf(const ProductListingRow& row, int column) const;
    ProductListingSortKey sortKeyOf(const ProductListingRow& row, int column) const;
    QString columnNameOf(int column) const;

    Fetch m_fetch;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_toggles = nullptr;
    QCheckBox* m_ft = nullptr;
    QCheckBox* m_pc = nullptr;
    AdminDataGrid* m_grid = nullptr;
    std::shared_ptr<const ProductRows> m_catalogue;
    ProductListingColumns m_columns;
    ProductListingFilters m_filters;
    std::vector<ProductListingRow> m_all;  // every row with its search text
    std::vector<ProductListingRow> m_rows; // the rows the toggles keep
    std::vector<int> m_order;
    QPointer<QWidget> m_bubble;
    int m_generation = 0;
};

void registerProductListingScreen(ScreenRegistry& screens);

} // namespace ferrolyn
