// A 5,000-row import in the add dialog of pre-approved addresses: the file
// read and mapped into rows, and one keystroke in a row shown in the dialog
// (the row re-checked, Save's state and the counts updated, the view
// repainting what is in sight). Goal per keystroke: under 50 ms.

#include "features/admin/frame/admin_service.h"
#include "features/admin/users/pre_approved_import.h"

#include "core/network/app_network_state.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/users/admin_pre_approved_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

constexpr int kRows = 5000;

QByteArray csvOf(int rows)
{
    static const char* const kCohorts[] = {"Houston", "Dallas", "Gulf Coast", "Atlantis"};
    QByteArray out = "Email,Cohort,Added by\r\n";
    for (int i = 0; i < rows; ++i) {
        // Every 40th address is malformed, every 4th cohort unknown.
        out += i % 40 == 0 ? QByteArray("buyer") + QByteArray::number(i) + "@example"
                           : QByteArray("buyer.") + QByteArray::number(i) + "@fabrication-" + QByteArray::number(i % 97) + ".test";
        out += QByteArray(",") + kCohorts[i % 4] + ",ops@ferrolyn.test\r\n";
    }
    return out;
}

const QStringList kCohortNames{QStringLiteral("Houston"), QStringLiteral("Dallas"), QStringLiteral("Gulf Coast")};

void BM_PreApprovedReadAndMap(benchmark::State& state)
{
    const QByteArray csv = csvOf(kRows);
    for (auto _ : state) {
        const PreApprovedFileRead read = readPreApprovedFile(csv, QStringLiteral("csv"));
        PreApprovedRows rows;
        rows.replace(preApprovedRowsFromFile(*read.file, 0, 1, kCohortNames));
        benchmark::DoNotOptimize(rows.canSubmit());
    }
}
BENCHMARK(BM_PreApprovedReadAndMap)->Unit(benchmark::kMillisecond);

// One keystroke into a row's address in the open dialog over 5,000 rows.
void BM_PreApprovedKeystroke(benchmark::State& state)
{
    AppNetworkState network;
    ApiClientOptions options;
    options.state = &network;
    AdminService service{ApiClient(options)};
    AddPreApprovedEmailsForm form(service, kCohortNames);
    const PreApprovedFileRead read = readPreApprovedFile(csvOf(kRows), QStringLiteral("csv"));
    form.model()->replaceRows(preApprovedRowsFromFile(*read.file, 0, 1, kCohortNames));
    form.resize(640, 700);
    form.show();
    QApplication::processEvents();
    const int row = 2500;
    const QModelIndex index = form.model()->index(row, PreApprovedRowsModel::EmailColumn);
    form.table()->scrollTo(index);
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const QString text = i++ % 2 == 0 ? QStringLiteral("buyer.2500@fabrication-7.tes") : QStringLiteral("buyer.2500@fabrication-7.test");
        form.model()->setData(index, text, Qt::EditRole);
        form.table()->viewport()->repaint();
        benchmark::DoNotOptimize(form.saveButton()->isEnabled());
    }
    state.counters["rows"] = form.model()->rows().size();
}
BENCHMARK(BM_PreApprovedKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::install(app, AppTheme::dark());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
