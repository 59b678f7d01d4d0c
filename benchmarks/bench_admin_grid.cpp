// The admin grid over 20,000 users held in memory: a search with paging (and
// with a sort over the whole list), and a page shown on screen, counting the
// rows the view actually reads (only those in sight).

#include "features/admin/frame/admin_grid.h"
#include "features/admin/frame/admin_service.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <set>

using namespace ferrolyn;

namespace {

// One synthetic user list feeds two separate measurements. The first calls the local paging
// function directly, without a widget, so its time is filtering, optional ordering and slicing.
// The second builds a whole grid in each iteration, gives it the rows, asks for a page and then
// swaps in a cell source that records which rows are read. Both build the list before their timed
// loop. The entry point sets up Qt and the theme before the benchmarks run, since the second one
// creates widgets.
constexpr int kUsers = 20000;

// The result depends only on n, so runs are comparable. Names repeat every 56 rows (8 first names,
// 7 last names), but the id keeps ids and e-mails unique. Row 9 is Blake Barrett, id 5009, company
// index 63 % 6 = 3, a Seller because 9 % 3 == 0.
std::vector<AdminUserListItem> users(int n)
{
    static const char* const kFirst[] = {"Avery", "Blake", "Casey", "Devon", "Emerson", "Finley", "Harper", "Jordan"};
    static const char* const kLast[] = {"Abbott", "Barrett", "Calloway", "Dunmore", "Ellison", "Fairbanks", "Garrity"};
    static const char* const kCompany[] = {"Ridgeline Fabrication", "Blue River Steel", "Anvil & Arc Works",
                                           "Summit Structural", "Ironclad Supply", "Keystone Beams"};
    std::vector<AdminUserListItem> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        AdminUserListItem u;
        u.id = QString::number(5000 + i);
        u.firstName = QString::fromLatin1(kFirst[i % 8]);
        u.lastName = QString::fromLatin1(kLast[(i / 8) % 7]);
        u.email = QStringLiteral("%1.%2.%3@example.test").arg(u.firstName.toLower(), u.lastName.toLower()).arg(5000 + i);
        u.companyName = QString::fromLatin1(kCompany[(i * 7) % 6]);
        u.type = i % 3 == 0 ? AdminUserType::Seller : AdminUserType::Buyer;
        u.onboardSource = QStringLiteral("ferrolyn");
        // Each row is 3,571 seconds older than the one before, so the list starts out newest
        // first.
        u.created = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(-qint64(i) * 3571);
        out.push_back(std::move(u));
    }
    return out;
}

QStringList searchTexts(const AdminUserListItem& u)
{
    return {u.firstName, u.lastName, u.email, u.companyName};
}

// A typed search: every keystroke is a new query over the whole list.
void BM_AdminLocalSearchAndPage(benchmark::State& state)
{
    const auto rows = users(kUsers);
    const QString needles[] = {QStringLiteral("r"), QStringLiteral("ri"), QStringLiteral("rid"),
                               QStringLiteral("ridge"), QStringLiteral("ridgeline"), QString()};
    const bool sorted = state.range(0) != 0;
    // The type is spelled out as std::function so that the conditional below can mix it with
    // nullptr; a bare lambda and nullptr have no common type. E-mails are unique, so this order
    // has no ties.
    const std::function<bool(const AdminUserListItem&, const AdminUserListItem&)> byEmail =
        [](const AdminUserListItem& a, const AdminUserListItem& b) { return a.email < b.email; };
    int i = 0;
    for (auto _ : state) {
        // Page 37 at 25 rows covers positions 900 to 924 of the result. The needles cycle through
        // a word being typed and end with an empty search.
        const AdminGridQuery query{37, 25, needles[i++ % 6]};
        auto page = AdminGridPage<AdminUserListItem>::fromLocal(rows, query, searchTexts, sorted ? byEmail : nullptr);
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel(sorted ? "sorted by e-mail" : "list order");
}
BENCHMARK(BM_AdminLocalSearchAndPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A page of 100 rows reaches the grid on screen and is painted.
void BM_AdminGridPageShown(benchmark::State& state)
{
    const auto rows = users(kUsers);
    // Each column pairs its header with a cell function and an optional comparison, left empty
    // with {}. Name shows the first name first but compares by last name alone.
    std::vector<AdminGridColumn<AdminUserListItem>> columns{
        {{QStringLiteral("Name"), 2}, [](const AdminUserListItem& u) { return AdminGridCell{u.firstName + QLatin1Char(' ') + u.lastName}; },
         [](const AdminUserListItem& a, const AdminUserListItem& b) { return a.lastName < b.lastName; }},
        {{QStringLiteral("E-mail"), 3}, [](const AdminUserListItem& u) { return AdminGridCell{u.email}; }, {}},
        {{QStringLiteral("Company"), 2}, [](const AdminUserListItem& u) { return AdminGridCell{u.companyName}; }, {}},
        {{QStringLiteral("Type"), 1}, [](const AdminUserListItem& u) {
             return AdminGridCell{adminUserTypeWire(u.type)};
         }, {}},
    };
    // A set, because a row is read once per column and must still count as one.
    std::set<int> read;
    double rowsRead = 0;
    for (auto _ : state) {
        AdminDataGrid grid(AdminLocalGrid<AdminUserListItem>::definitionsOf(columns), AdminGridOptions{});
        grid.resize(1320, 700);
        // Declared after the grid it points to, so it is destroyed first.
        AdminLocalGrid<AdminUserListItem> local(&grid, columns, searchTexts);
        grid.show();
        local.setRows(rows);
        emit grid.queryChanged(AdminGridQuery{1, 100, QString()});
        // Count the rows the view reads while it paints.
        read.clear();
        // The callback below keeps this pointer and references to read and columns, so it may only
        // be called while all three are alive.
        const auto* page = &local.page();
        grid.showPage(int(page->items.size()), page->total, page->totalPages, page->page, [&read, page, &columns](int r, int c) {
            read.insert(r);
            return columns[std::size_t(c)].cell(page->items[std::size_t(r)]);
        });
        // Forces the layout now rather than on a later event, so that grab() paints the finished
        // table synchronously and the set is filled when it returns.
        grid.table()->doItemsLayout();
        benchmark::DoNotOptimize(grid.table()->viewport()->grab());
        rowsRead = double(read.size());
    }
    state.counters["rows_on_page"] = 100;
    // Holds the count of the last iteration, since the set is cleared in each one.
    state.counters["rows_painted"] = rowsRead;
}
BENCHMARK(BM_AdminGridPageShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // first. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::install(app, AppTheme::dark());
    // Qt has removed its own arguments by now and this call removes the benchmark flags, so
    // whatever is left over is reported as unknown and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
