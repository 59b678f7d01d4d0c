// The lines table with a 500-line draft: building it, and scrolling it a page
// at a time with each page painted (one frame per page). Rows are widgets
// from a small pool, so a frame should stay well under 16 ms.

#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/line_items/product_search/line_product_index.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QPixmap>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// Times a 500-line table in two ways: built from nothing, and scrolled page by page. The same
// product JSON feeds both the lines and the catalogue index, so each line's product has an equal
// row in the index. Screen puts the table in a shown window, and each benchmark then grabs it to
// force a full paint. The row counts are checked, so a table that lost lines or kept adding row
// widgets reports an error instead of a time.
Json benchProductJson(int id)
{
    return Json{{"Product_ID", id},
                {"UI_Description", "Angle A36 " + std::to_string(id % 9 + 1) + " X 2 X 1/4"},
                {"order_increment_pc", 1},
                {"QUM_Dropdown_Options", "pc,ft,lb"},
                {"PUM_Dropdown_Options", "pc,ft,lb,cwt"}};
}

LineItemsTableInputs fiveHundredLines()
{
    LineItemsTableInputs in;
    std::vector<Json> catalogue;
    for (int i = 1; i <= 500; ++i) {
        CreatePoLine line = CreatePoLine::empty(i);
        line.product = makeProductRow(benchProductJson(i));
        line.description = QStringLiteral("Angle A36 %1 X 2 X 1/4\n20' LENGTHS, HOT ROLLED").arg(i % 9 + 1);
        line.quantity = 10 + i % 40;
        line.unitPrice = 3.25 + (i % 17) * 0.5;
        line.extendedPrice = *line.unitPrice * *line.quantity;
        // Tags, invalid quantities and prices repeat at different intervals (3, 11 and 17), so
        // neighbouring rows differ in content.
        line.productTag = i % 3 == 0 ? std::optional<QString>(QStringLiteral("P-%1").arg(i)) : std::nullopt;
        line.qtyInvalid = i % 11 == 0;
        in.lines.push_back(std::move(line));
        catalogue.push_back(benchProductJson(i));
    }
    in.products = std::make_shared<const LineProductIndex>(std::make_shared<const ProductRows>(catalogue));
    in.draftKey = QStringLiteral("bench");
    return in;
}

// The layouts hand view and table to window as children, so destroying the window frees them and
// the raw pointers need no delete.
struct Screen {
    QWidget window;
    QWidget* view;
    LineItemsTable* table;

    explicit Screen(const LineItemsTableInputs& inputs)
    {
        auto* wl = new QVBoxLayout(&window);
        wl->setContentsMargins(0, 0, 0, 0);
        view = new QWidget;
        view->setObjectName(QStringLiteral("appRoot"));
        new UiScale(view);
        auto* vl = new QVBoxLayout(view);
        vl->setContentsMargins(0, 0, 0, 0);
        table = new LineItemsTable(Scheduler::system());
        vl->addWidget(table);
        wl->addWidget(view);
        window.resize(1366, 900);
        table->setInputs(inputs);
        window.show();
        // Runs the pending show and layout events, so callers get a table that already has its
        // size.
        QCoreApplication::processEvents();
    }
};

void BM_BuildFiveHundredLineTable(benchmark::State& state)
{
    const LineItemsTableInputs inputs = fiveHundredLines();
    for (auto _ : state) {
        // Built and destroyed inside the loop, so the time includes the teardown.
        Screen screen(inputs);
        QPixmap frame = screen.table->grab();
        benchmark::DoNotOptimize(frame);
        if (screen.table->rowCount() != 500)
            state.SkipWithError("the table does not hold 500 rows");
    }
}
BENCHMARK(BM_BuildFiveHundredLineTable)->Unit(benchmark::kMillisecond);

// One iteration = one page down (wrapping at the end) and that frame painted.
void BM_ScrollPagePerFrame(benchmark::State& state)
{
    Screen screen(fiveHundredLines());
    PoScrollController* scroll = screen.table->scrollController();
    const double page = screen.table->height() * 0.8;
    for (auto _ : state) {
        // With a page of 640 and an extent of 2000 the offsets run 640, 1280, 1920 and then 0,
        // since 2560 is past the end.
        double next = scroll->offset() + page;
        if (next >= scroll->maxExtent())
            next = 0;
        scroll->jumpTo(next);
        QPixmap frame = screen.table->grab();
        benchmark::DoNotOptimize(frame);
    }
    // 16 is the limit for the whole run: row widgets must be reused, not added with each page.
    if (screen.table->pooledRowCount() > 16)
        state.SkipWithError("the row pool grew with the scroll");
    state.counters["pooled_rows"] = screen.table->pooledRowCount();
}
BENCHMARK(BM_ScrollPagePerFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::install(app, AppTheme::dark());
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows; anything left over ends the run before a
    // benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
