// The buyer's order detail pane on a 300-line placed order (about 48,000 px of
// lines): the pane shown in edit mode (menus, header form, the lines table
// with change badges on every tenth line), and the lines scrolled a page at a
// time with each page painted. Only the rows in view are built.

#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/order_detail/order_detail_pane.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QPixmap>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// Times the order detail pane on one generated order, at two window widths. The order is built
// once per benchmark call; PaneWindow keeps a shown window and swaps panes inside it, so creating
// the window is not timed. One benchmark rebuilds the pane in each iteration, the other builds it
// once and moves its lines table. Both grab the whole window, so a frame includes everything
// around the table as well.
constexpr int kLines = 300;

Json paneProductJson(int id)
{
    return Json{{"Product_ID", id},
                {"UI_Description", "HSS 4 X 4 X 1/4 A500 " + std::to_string(id % 7 + 1)},
                {"order_increment_pc", 1},
                {"QUM_Dropdown_Options", "pc,ft,lb"},
                {"PUM_Dropdown_Options", "pc,ft,lb,cwt"}};
}

OrderDetailPaneInputs threeHundredLineOrder()
{
    OrderDetailPaneInputs in;
    in.isEditMode = true;
    in.freightTerm = QStringLiteral("Delivered");
    in.poName = QStringLiteral("Warehouse racking");
    in.deliveryDate = QDate(2026, 4, 14);
    in.deliveryAddress = OrderDetailsAddress{QStringLiteral("1200 Industrial Pkwy"), std::nullopt,
                                             QStringLiteral("Indianapolis"), QStringLiteral("IN"), QStringLiteral("46204")};
    in.counterpartyName = QStringLiteral("Sam Seller");
    in.counterpartyCompanyName = QStringLiteral("North Steel");
    in.poCreateDate = QDateTime(QDate(2026, 3, 2), QTime(9, 5));
    in.editMenu.canUndo = true;
    in.editMenu.canRequestChanges = true;
    in.hasAttentionItems = true;
    in.attention.count = kLines / 10;
    // A reference into in, so the loop below fills the order that is returned.
    LineItemsTableInputs& lines = in.buyerLines;
    for (int i = 1; i <= kLines; ++i) {
        CreatePoLine line = CreatePoLine::empty(i);
        line.product = makeProductRow(paneProductJson(i));
        line.description = QStringLiteral("HSS 4 X 4 X 1/4 A500 %1\n20' LENGTHS").arg(i % 7 + 1);
        line.quantity = 5 + i % 30;
        line.unitPrice = 0.55 + (i % 9) * 0.04;
        line.pricingUnit = QStringLiteral("LB");
        line.extendedPrice = *line.unitPrice * *line.quantity * 130;
        line.cartItemId = QStringLiteral("c%1").arg(i);
        lines.lines.push_back(std::move(line));
        // Badges and cancelable lines are keyed by the same number i that the line was created
        // with, counting from 1.
        if (i % 10 == 0)
            lines.lineChangeBadges.insert(
                i, LineChangeBadge{SlideLabelContent{QStringLiteral("Quantity Change"), QStringLiteral("Originally 4 PC")},
                                   false});
        lines.cancelableLines.insert(i);
    }
    lines.minRows = 5;
    lines.editable = true;
    lines.draftKey = QStringLiteral("bench-order");
    return in;
}

// window owns view, and view owns the current pane, so the pane pointer is valid only until the
// next build or the end of this object.
struct PaneWindow {
    QWidget window;
    QWidget* view;
    OrderManagementOrderDetail* pane = nullptr;

    explicit PaneWindow(int width)
    {
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        view = new QWidget;
        view->setObjectName(QStringLiteral("appRoot"));
        new UiScale(view);
        new QVBoxLayout(view);
        view->layout()->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(view);
        // 1366 gets a height of 768; any other width gets 1080.
        window.resize(width, width == 1366 ? 768 : 1080);
        window.show();
        QCoreApplication::processEvents();
    }

    void build(const OrderDetailPaneInputs& inputs)
    {
        // On the first build pane is null and delete does nothing. Later it takes the old pane out
        // of the layout before the new one goes in, so two panes never share the view.
        delete pane;
        pane = new OrderManagementOrderDetail(inputs, Scheduler::system(), nullptr, view);
        view->layout()->addWidget(pane);
        // Lets the new pane's pending events run, so it is laid out before the caller grabs it or
        // reads its height.
        QCoreApplication::processEvents();
    }
};

// One iteration: the pane built and its first frame painted.
void BM_OrderPaneShown300(benchmark::State& state)
{
    const OrderDetailPaneInputs inputs = threeHundredLineOrder();
    // Stays outside the loop; from the second iteration on, the time includes deleting the
    // previous pane.
    PaneWindow w(int(state.range(0)));
    for (auto _ : state) {
        w.build(inputs);
        QPixmap frame = w.window.grab();
        benchmark::DoNotOptimize(frame);
    }
    // The table can be null, so it is tested first. More than 300 rows are accepted, fewer are an
    // error.
    if (!w.pane->linesTable() || w.pane->linesTable()->rowCount() < kLines)
        state.SkipWithError("the pane does not hold the 300 lines");
    else
        state.counters["pooled_rows"] = w.pane->linesTable()->pooledRowCount();
}
BENCHMARK(BM_OrderPaneShown300)->Arg(1366)->Arg(1920)->Unit(benchmark::kMillisecond);

// One iteration: the lines a page down (wrapping at the end), that frame painted.
void BM_OrderPaneScrollFrame300(benchmark::State& state)
{
    PaneWindow w(int(state.range(0)));
    w.build(threeHundredLineOrder());
    LineItemsTable* table = w.pane->linesTable();
    if (!table) {
        // Ends the benchmark before its loop, since everything below needs the table.
        state.SkipWithError("no lines table");
        return;
    }
    PoScrollController* scroll = table->scrollController();
    const double page = table->height() * 0.8;
    for (auto _ : state) {
        // Moves on by four fifths of the table's height, so successive pages overlap; a step that
        // reaches the end goes back to the top.
        double next = scroll->offset() + page;
        if (next >= scroll->maxExtent())
            next = 0;
        scroll->jumpTo(next);
        QPixmap frame = w.window.grab();
        benchmark::DoNotOptimize(frame);
    }
    if (table->pooledRowCount() > 16)
        state.SkipWithError("the row pool grew with the scroll");
    state.counters["pooled_rows"] = table->pooledRowCount();
    state.counters["content_px"] = scroll->maxExtent();
}
// Each Arg is a window width, read through range(0) and reported as a separate result.
BENCHMARK(BM_OrderPaneScrollFrame300)->Arg(1366)->Arg(1920)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The theme is installed before any benchmark creates a widget, so the frames are painted with
    // it.
    AppTheme::install(app, AppTheme::dark());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
