/*
 * Connects a grid to a coroutine that fetches one page at a time. A query signal updates the held
 * query, is handed back to the grid and starts a load. When the load ends, its result is dropped
 * if the holder or grid is gone or a later load has begun; otherwise it replaces the held page,
 * which the grid reads through pointers. Construction loads nothing: the first page comes with a
 * `reload` call or the grid's first query signal.
 */
#pragma once

// A server-paged list on an AdminDataGrid: holds the query and the page on
// screen, loads a page for every query the grid sends (and on `reload`),
// shows only the newest answer, and shows the grid's error text when a load
// fails.

#include "core/async/async.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QCoroTask>

#include <functional>

namespace ferrolyn {

template <typename T>
class AdminServerGrid {
public:
    using Fetch = std::function<QCoro::Task<AdminGridPage<T>>(AdminGridQuery)>;
    using Cell = std::function<AdminGridCell(const T&, int column)>;

    // `onQuery` sees every query the grid sends; `onLoaded` runs after each load is shown.
    AdminServerGrid(AdminDataGrid* grid, AdminGridQuery query, Fetch fetch, Cell cell,
                    std::function<void()> onLoaded = {}, std::function<void(const AdminGridQuery&)> onQuery = {})
        : m_grid(grid), m_query(std::move(query)), m_fetch(std::move(fetch)), m_cell(std::move(cell)),
          m_onLoaded(std::move(onLoaded))
    {
        // The grid is the connection's context, so its end drops the connection. The lambda also
        // captures `this`, so the destructor must disconnect when the holder goes first.
        m_connection = QObject::connect(grid, &AdminDataGrid::queryChanged, grid,
                                        [this, onQuery = std::move(onQuery)](const AdminGridQuery& q) {
                                            m_query = q;
                                            m_grid->setQuery(q);
                                            if (onQuery)
                                                onQuery(q);
                                            reload();
                                        });
        m_grid->setQuery(m_query);
    }
    ~AdminServerGrid()
    {
        QObject::disconnect(m_connection);
        // The grid's reader points into this holder's page.
        if (m_grid)
            m_grid->clearRows();
    }
    // The grid's reader and the connection hold this object's address, so a copy or move would
    // leave them pointing at the old one.
    AdminServerGrid(const AdminServerGrid&) = delete;
    AdminServerGrid& operator=(const AdminServerGrid&) = delete;

    void reload()
    {
        // Each load takes a new number. If load 4 is still waiting when load 5 starts, 4 is no
        // longer current and its late answer is ignored.
        const std::uint64_t generation = m_generation.next();
        m_grid->showLoading();
        const AliveGuard alive = m_lifetime.guard();
        launch(QStringLiteral("[ADMIN] server page"),
               [this, alive, generation, fetch = m_fetch, query = m_query]() -> QCoro::Task<void> {
                   AdminGridPage<T> page;
                   bool failed = false;
                   try {
                       page = co_await fetch(query);
                   } catch (...) {
                       failed = true;
                   }
                   // `alive` must be tested first: the other two tests read members, which are
                   // gone once the holder is destroyed during the await.
                   if (!alive || !m_generation.isCurrent(generation) || !m_grid)
                       co_return;
                   if (failed) {
                       // The rows are dropped before the page is emptied, since the grid's reader
                       // indexes into its items.
                       m_grid->clearRows();
                       m_page = {};
                       m_grid->showFailed();
                   } else {
                       m_page = std::move(page);
                       show();
                   }
                   // Runs after a failed load too, but not after an outdated one.
                   if (m_onLoaded)
                       m_onLoaded();
               });
    }

    const AdminGridPage<T>& page() const { return m_page; }
    const AdminGridQuery& query() const { return m_query; }

private:
    void show()
    {
        // Pointers to members, not copies: the reader stays valid while this holder lives and
        // `m_page` keeps the items it was shown with.
        const auto* page = &m_page;
        const auto* cell = &m_cell;
        m_grid->showPage(int(m_page.items.size()), m_page.total, m_page.totalPages, m_page.page,
                         [page, cell](int r, int c) { return (*cell)(page->items[std::size_t(r)], c); });
    }

    QPointer<AdminDataGrid> m_grid;
    QMetaObject::Connection m_connection;
    AdminGridQuery m_query;
    Fetch m_fetch;
    Cell m_cell;
    std::function<void()> m_onLoaded;
    AdminGridPage<T> m_page;
    LoadGeneration m_generation;
    Lifetime m_lifetime;
};

} // namespace ferrolyn
