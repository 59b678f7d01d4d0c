#pragma once

// The admin console's table: toolbar (page size, the screen's actions, a
// search box), a framed table whose header stays put while the body scrolls,
// a message in place of the rows while loading, when empty or on failure, and
// the pagination bar. It keeps nothing about the data: every page, page-size
// or search change goes out as a new query, and every sort change as a new
// sort, which the page source applies to the whole list before it cuts the
// page. The body is a model/view table: only the rows in view are painted.

#include "features/admin/frame/admin_grid.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTableView;
class QTimer;

namespace ferrolyn {

class CircularSpinner;
class FocusHandle;
class FormInputField;
class ScaleBinding;
class TextController;

struct AdminGridColumnDef {
    QString label;
    int flex = 1;
    std::optional<double> width; // fixed width in base units
    double minWidth = 80;        // decides when the table scrolls sideways
    Qt::Alignment align = Qt::AlignLeft;
    bool sortable = false;
};

struct AdminGridOptions {
    int searchDebounceMs = 0;
    QString emptyText = QStringLiteral("No data found");
    QString errorText = QStringLiteral("Could not load data.");
    QString searchHint = QStringLiteral("Search");
    bool showPageSize = true;
    bool showSearch = true;
};

// What one cell shows: its text, a status colour when it is drawn as a pill,
// and a text colour other than the default white.
struct AdminGridCell {
    QString text;
    std::optional<QColor> pill;
    std::optional<QColor> textColor;
};

// The rows of the page on screen, read cell by cell.
class AdminGridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellReader = std::function<AdminGridCell(int row, int column)>;

    explicit AdminGridTableModel(std::vector<AdminGridColumnDef> columns, QObject* parent = nullptr);

    void setRows(int rowCount, CellReader reader);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int PillColorRole = Qt::UserRole + 1;

    void setSort(std::optional<AdminGridSort> sort);

private:
    std::vector<AdminGridColumnDef> m_columns;
    int m_rows = 0;
    CellReader m_reader;
    std::optional<AdminGridSort> m_sort;
};

// Column widths in pixels for `available` pixels: the natural width (32 + 12
// per gap + each fixed or minimum width) when it does not fit, else the fixed
// widths with the rest shared by flex. `scrolls` tells the first case.
struct AdminGridLayout {
    std::vector<int> widths;
    int tableWidth = 0;
    bool scrolls = false;
};
AdminGridLayout adminGridLayout(const std::vector<AdminGridColumnDef>& columns, int available, double factor);

class AdminDataGrid : public QWidget {
    Q_OBJECT
public:
    enum class Status { Loading, Failed, Data };

    AdminDataGrid(std::vector<AdminGridColumnDef> columns, AdminGridOptions options, QWidget* parent = nullptr);
    ~AdminDataGrid() override;

    // The query that produced the page shown next. The search box takes its
    // text from the first query only.
    void setQuery(const AdminGridQuery& query);
    const AdminGridQuery& query() const { return m_query; }
    // Takes `query`'s page size and search text at page 1, shown in the
    // toolbar and sent as a query change (another grid's, carried over).
    void adoptQuery(const AdminGridQuery& query);

    void showLoading();
    void showFailed();
    // The page: `rowCount` rows read through `reader`, and the totals.
    void showPage(int rowCount, int total, int totalPages, int page, AdminGridTableModel::CellReader reader);

    // Drops the rows and their reader (the holder of the rows is going).
    void clearRows();

    // The screen's own toolbar controls, in order, left of the search box.
    void addAction(QWidget* action);

    const std::optional<AdminGridSort>& sort() const { return m_sort; }
    Status status() const { return m_status; }

    // For tests and tools.
    QTableView* table() const { return m_table; }
    FormInputField* searchField() const { return m_search; }
    QComboBox* pageSizeBox() const { return m_pageSize; }
    QWidget* paginationBar() const { return m_pager; }
    QString messageText() const;
    QString totalText() const;

signals:
    void queryChanged(const ferrolyn::AdminGridQuery& query);
    void sortChanged(const std::optional<ferrolyn::AdminGridSort>& sort);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyScale();
    void relayoutColumns();
    void rebuildPager(int total, int totalPages, int page);
    void onSearchEdited(const QString& text);
    void sendSearch();
    void onHeaderClicked(int section);

    std::vector<AdminGridColumnDef> m_columns;
    AdminGridOptions m_options;
    AdminGridQuery m_query;
    bool m_querySeen = false;
    std::optional<AdminGridSort> m_sort;
    Status m_status = Status::Loading;
    // What the rows on screen were cut from: page, size, search and sort.
    struct ShownPage {
        int page = 0;
        int limit = 0;
        QString search;
        std::optional<AdminGridSort> sort;
        bool operator==(const ShownPage&) const = default;
    };
    std::optional<ShownPage> m_shownPage;

    AdminGridTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_message = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QWidget* m_toolbar = nullptr;
    QHBoxLayout* m_actions = nullptr;
    QComboBox* m_pageSize = nullptr;
    TextController* m_searchText = nullptr;
    FocusHandle* m_searchFocus = nullptr;
    FormInputField* m_search = nullptr;
    QTimer* m_debounce = nullptr;
    QWidget* m_pager = nullptr;
    QLabel* m_total = nullptr;
    ScaleBinding* m_scale = nullptr;
};

// A column of a typed grid: what its cell shows for a row and, when
// sortable, the order of two rows.
template <typename T>
struct AdminGridColumn {
    AdminGridColumnDef def;
    std::function<AdminGridCell(const T&)> cell;
    std::function<bool(const T&, const T&)> less; // none: not sortable
};

// A locally paged list on an AdminDataGrid: holds the whole list, answers the
// grid's queries and sorts from it (sort first, then the page), and shows the
// result. The screen sets the rows once they are loaded.
template <typename T>
class AdminLocalGrid {
public:
    AdminLocalGrid(AdminDataGrid* grid, std::vector<AdminGridColumn<T>> columns,
                   std::function<QStringList(const T&)> searchTexts)
        : m_grid(grid), m_columns(std::move(columns)), m_searchTexts(std::move(searchTexts))
    {
        m_connections[0] = QObject::connect(grid, &AdminDataGrid::queryChanged, grid, [this](const AdminGridQuery& q) {
            m_query = q;
            m_grid->setQuery(q);
            refresh();
        });
        m_connections[1] = QObject::connect(grid, &AdminDataGrid::sortChanged, grid,
                                            [this](const std::optional<AdminGridSort>&) { refresh(); });
        m_grid->setQuery(m_query);
        m_grid->showLoading();
    }
    ~AdminLocalGrid()
    {
        for (const auto& c : m_connections)
            QObject::disconnect(c);
        // The grid's reader points into this holder's page.
        if (m_grid)
            m_grid->clearRows();
    }
    AdminLocalGrid(const AdminLocalGrid&) = delete;
    AdminLocalGrid& operator=(const AdminLocalGrid&) = delete;

    void setRows(std::vector<T> rows)
    {
        m_rows = std::move(rows);
        m_loaded = true;
        refresh();
    }
    void setFailed()
    {
        m_loaded = false;
        m_grid->showFailed();
    }
    const AdminGridPage<T>& page() const { return m_page; }
    // Every row held, whatever the search and page.
    const std::vector<T>& allRows() const { return m_rows; }
    const AdminGridQuery& query() const { return m_query; }

    static std::vector<AdminGridColumnDef> definitionsOf(const std::vector<AdminGridColumn<T>>& columns)
    {
        std::vector<AdminGridColumnDef> out;
        for (const auto& c : columns) {
            AdminGridColumnDef def = c.def;
            def.sortable = bool(c.less);
            out.push_back(def);
        }
        return out;
    }

private:
    void refresh()
    {
        if (!m_loaded)
            return;
        std::function<bool(const T&, const T&)> less;
        if (const auto& sort = m_grid->sort(); sort && sort->column >= 0 && sort->column < int(m_columns.size()) &&
                                               m_columns[std::size_t(sort->column)].less) {
            const auto base = m_columns[std::size_t(sort->column)].less;
            if (sort->direction == AdminSortDirection::Ascending)
                less = base;
            else
                less = [base](const T& a, const T& b) { return base(b, a); };
        }
        m_page = AdminGridPage<T>::fromLocal(m_rows, m_query, m_searchTexts, less);
        const auto* page = &m_page;
        const auto* columns = &m_columns;
        m_grid->showPage(int(m_page.items.size()), m_page.total, m_page.totalPages, m_page.page,
                         [page, columns](int row, int column) {
                             return (*columns)[std::size_t(column)].cell(page->items[std::size_t(row)]);
                         });
    }

    QPointer<AdminDataGrid> m_grid;
    QMetaObject::Connection m_connections[2];
    std::vector<AdminGridColumn<T>> m_columns;
    std::function<QStringList(const T&)> m_searchTexts;
    std::vector<T> m_rows;
    bool m_loaded = false;
    AdminGridQuery m_query = kAdminGridStartQuery;
    AdminGridPage<T> m_page;
};

} // namespace ferrolyn

Q_DECLARE_METATYPE(ferrolyn::AdminGridQuery)
