// 20,000 users from the local backend (in this process, over HTTP on the
// loopback): every page fetched (the server gives at most 500 rows a page),
// read into rows and shown in the admin grid, its first page painted.

#include "features/admin/frame/admin_service.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include "server/backend.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// A complete round trip is timed: the backend is started and an admin session issued once, then
// each iteration opens an empty grid, fetches all users through the service, hands them to the
// grid and paints it. The service is asynchronous while a benchmark body is not, so a helper turns
// the event loop until a task has finished. The backend, the network state and the service are set
// up outside the loop and stay alive for all iterations.
constexpr int kBulkUsers = 20000;

// Runs a task to its end from ordinary code and returns its value. An exception from the task is
// thrown again here, and after 120 seconds without a result a runtime_error is thrown instead.
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    // A named lambda, because the coroutine uses its captures after each suspension and the
    // closure must still exist then.
    auto drive = [&]() -> QCoro::Task<void> {
        try {
            value.emplace(co_await task);
        } catch (...) {
            // Stored rather than let through, so that done is still set and the waiting loop ends
            // at once on a failure.
            error = std::current_exception();
        }
        done = true;
    };
    auto running = drive();
    QDeadlineTimer deadline(120000);
    // Network replies are delivered as events, so the task can only advance while they are
    // processed here.
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (error)
        std::rethrow_exception(error);
    if (!done)
        throw std::runtime_error("timed out");
    return std::move(*value);
}

void BM_AdminUsersFetchedAndShown(benchmark::State& state)
{
    qputenv("FERROLYN_DEV_ADMIN_USERS", QByteArray::number(kBulkUsers));
    // Declared before the backend, so the directory is deleted only after the backend that uses it
    // is gone.
    QTemporaryDir dir;
    devbackend::BackendSettings settings;
    settings.dataDir = dir.path();
    settings.quiet = true;
    settings.catalogueRows = 50;
    devbackend::Backend backend(settings);
    // A result of 0 means the server has no port; the benchmark is then marked as skipped and
    // leaves before the loop.
    if (backend.listen() == 0) {
        state.SkipWithError("the backend did not listen");
        return;
    }
    const auto admin = backend.store().userByEmail(devbackend::demoAccountOfKind(QStringLiteral("admin")).email);
    AppNetworkState network;
    // The session is issued directly in the backend, so no sign-in request is needed. The service
    // reads the token through the pointer to network, which must outlive it.
    network.accessToken = fromStd(backend.sessions().issue(*admin).value("access_token", std::string()));
    ApiClientOptions options;
    options.baseUrl = backend.baseUrl() + QStringLiteral("/functions/v1");
    options.state = &network;
    const AdminService service{ApiClient(options)};
    // The first call seeds the directory; it is not timed.
    std::size_t count = awaitTask(service.getUserList()).size();

    const std::vector<AdminGridColumn<AdminUserListItem>> columns{
        {{QStringLiteral("Name"), 2}, [](const AdminUserListItem& u) { return AdminGridCell{u.firstName + QLatin1Char(' ') + u.lastName}; }, {}},
        {{QStringLiteral("E-mail"), 3}, [](const AdminUserListItem& u) { return AdminGridCell{u.email}; }, {}},
        {{QStringLiteral("Company"), 2}, [](const AdminUserListItem& u) { return AdminGridCell{u.companyName}; }, {}},
    };
    for (auto _ : state) {
        AdminDataGrid grid(AdminLocalGrid<AdminUserListItem>::definitionsOf(columns), AdminGridOptions{});
        grid.resize(1320, 700);
        AdminLocalGrid<AdminUserListItem> local(&grid, columns,
                                                [](const AdminUserListItem& u) { return QStringList{u.email}; });
        grid.show();
        // At 500 rows a page, 20,000 users take at least 40 requests in each iteration.
        std::vector<AdminUserListItem> rows = awaitTask(service.getUserList());
        // The size is taken before the rows are moved away in the next statement.
        count = rows.size();
        local.setRows(std::move(rows));
        grid.table()->doItemsLayout();
        benchmark::DoNotOptimize(grid.table()->viewport()->grab());
    }
    state.counters["users"] = double(count);
}
// Fixed at three iterations, as each one repeats the whole fetch; otherwise the library would
// choose the number itself.
BENCHMARK(BM_AdminUsersFetchedAndShown)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed before any benchmark runs, both for the widgets and for the event processing that the
    // fetch waits on.
    QApplication app(argc, argv);
    AppTheme::install(app, AppTheme::dark());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
