/*
 * Fills an admin grid with one page of request records at a time, fetched asynchronously from the
 * service. Query changes from the grid, the Refresh button and the first display all go through
 * load(), which remembers the query, puts the grid in its loading state and starts a coroutine.
 * The answer is stored in the screen first, and the grid then reads its cells from that stored
 * page through a callback. A counter raised on each load ties an answer to the request that is
 * still current.
 */
#include "ui/desktop/admin/catalog/download_logs_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/router/screen_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ferrolyn {

DownloadLogsScreen::DownloadLogsScreen(const DownloadLogsService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("downloadLogsScreen"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(new AdminPageTitle(QStringLiteral("Download Page Logs"), this));
    auto* utc = new QLabel(QStringLiteral("Times in UTC"), this);
    utc->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(t.textMuted.name()));
    header->addWidget(utc);
    header->addStretch(1);
    layout->addLayout(header);
    // Without a configured service the constructor stops here, so m_grid and m_refresh stay null.
    // The null check in load() is what keeps a later refresh() harmless in that state.
    if (!m_service.isConfigured()) {
        auto* missing = new QLabel(QStringLiteral("The download page is not configured for this environment.\n"
                                                  "Add DOWNLOADS_PAGE_URL to its environment settings."),
                                   this);
        missing->setObjectName(QStringLiteral("downloadLogsNotConfigured"));
        missing->setAlignment(Qt::AlignCenter);
        layout->addWidget(missing, 1);
        return;
    }
    AdminGridOptions options;
    options.searchDebounceMs = 1000;
    options.searchHint = QStringLiteral("Search path, host, IP or user agent");
    options.emptyText = QStringLiteral("No requests recorded.");
    options.errorText = QStringLiteral("Could not load the download page logs.");
    m_grid = new AdminDataGrid({{QStringLiteral("Time (UTC)"), 1, 170.0, 170},
                                {QStringLiteral("Host"), 2, std::nullopt, 150},
                                {QStringLiteral("IP"), 1, 130.0, 130},
                                {QStringLiteral("Country"), 1, 80.0, 80},
                                {QStringLiteral("Path"), 3, std::nullopt, 200},
                                {QStringLiteral("Status"), 1, 80.0, 80},
                                {QStringLiteral("User agent"), 3, std::nullopt, 200}},
                               options, this);
    m_refresh = new AdminDialogButton(QStringLiteral("Refresh"), false, [this] { refresh(); }, this);
    m_grid->addAction(m_refresh);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &AdminDataGrid::queryChanged, this, [this](const AdminGridQuery& q) { load(q); });
    load(m_query);
}

// Repeats the last query, so the current search and page are kept.
void DownloadLogsScreen::refresh()
{
    load(m_query);
}

void DownloadLogsScreen::load(AdminGridQuery query)
{
    if (!m_grid)
        return;
    m_query = query;
    m_grid->setQuery(query);
    m_grid->showLoading();
    m_refresh->setEnabled(false);
    // Example: a first load gets 1 and a second, started before the answer, gets 2. When answer 1
    // arrives it finds 2 in the member and leaves the grid, the stored page and the button alone.
    const int generation = ++m_generation;
    // The screen can be destroyed while the request is pending; the QPointer then turns null and
    // the coroutine ends without touching it.
    QPointer<DownloadLogsScreen> self(this);
    const DownloadLogsService* service = &m_service;
    launch(QStringLiteral("[ADMIN] download logs"), [self, service, query, generation]() -> QCoro::Task<void> {
        std::optional<DownloadLogsPage> page;
        // An exception leaves page empty, which is how a failure reaches the check below.
        try {
            page = co_await service->getLogs(query);
        } catch (...) {
        }
        // Typing on: an answer to an older search is dropped.
        if (!self || self->m_generation != generation)
            co_return;
        // Comes after the check above, so the button stays disabled until the newest request has
        // finished, whether it succeeded or failed.
        self->m_refresh->setEnabled(true);
        if (!page) {
            self->m_grid->showFailed();
            co_return;
        }
        // Must happen before showPage(), because the row count and the cell callback both read
        // m_page. After a failure the previous page stays stored.
        self->m_page = std::move(*page);
        const DownloadLogsScreen* screen = self.data();
        const AppTokens& t = AppTokens::dark();
        const QString dash = QString::fromUtf8("\u2014");
        self->m_grid->showPage(int(screen->m_page.rows.size()), screen->m_page.total, screen->m_page.totalPages,
                               screen->m_page.page, [screen, t, dash](int row, int column) -> AdminGridCell {
                                   const DownloadLogRow& r = screen->m_page.rows[size_t(row)];
                                   // The column numbers follow the order of the headers given in
                                   // the constructor, so change both together; the default branch
                                   // is column 6, the user agent.
                                   switch (column) {
                                   case 0:
                                       return {r.displayTime()};
                                   case 1:
                                       return {r.host.value_or(dash)};
                                   case 2:
                                       return {r.ip.value_or(dash)};
                                   case 3:
                                       return {r.country.value_or(dash)};
                                   case 4:
                                       return {r.fullPath()};
                                   case 5:
                                       // Only exactly 200 keeps the normal colour; a 304 is drawn
                                       // in the danger colour just like a 404.
                                       return r.status == 200 ? AdminGridCell{QString::number(r.status)}
                                                              : AdminGridCell{QString::number(r.status), t.danger};
                                   default:
                                       return {r.ua.value_or(dash)};
                                   }
                               });
    });
}

void registerDownloadLogsScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-download-page-logs"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        // The screen keeps a reference to the service, not a copy, so the service must outlive it.
        return adminShellPage(match, context, new DownloadLogsScreen(context.container->read(downloadLogsServiceProvider)));
    });
}

} // namespace ferrolyn
