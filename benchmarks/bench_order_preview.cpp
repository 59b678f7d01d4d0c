// The read-only order lines of a 500-line placed order: building the table
// and scrolling it a page at a time (one frame: move, build the rows that
// come into view, drop those that left, paint).

#include "features/order_management/models/dispute_line_info.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times two things on one synthetic order: constructing the preview table, and paging through it.
// sampleOrder builds the inputs in memory, sampleDispute fills its disputed lines, and Window
// hosts the table in a shown window. Both benchmarks go through Window::build, which replaces the
// current table and lets Qt lay it out before anything is measured or read. A QApplication has to
// exist first, so main creates it before running the benchmarks.
constexpr int kLines = 500;

ferrolyn::DisputeLineInfo sampleDispute()
{
    ferrolyn::DisputeLineInfo d;
    for (int i = 0; i < 3; ++i) {
        ferrolyn::DisputeLineCounterEntry e;
        e.index = i;
        // Entry 0 is the original and has no creator; entry 1 comes from BUYER and entry 2 from
        // SELLER.
        e.createdBy = i == 0 ? std::nullopt : std::optional<QString>(i % 2 ? QStringLiteral("BUYER") : QStringLiteral("SELLER"));
        e.counterNumber = QString::number(i);
        e.qty = 100 + 10 * i;
        e.qtyUnit = QStringLiteral("PC");
        e.priceUnit = QStringLiteral("LB");
        e.pricePerUnit = 0.0525;
        e.lineTotal = 1200 + i;
        e.counterStatus = i == 0 ? QStringLiteral("ORIGINAL") : QStringLiteral("PENDING");
        d.counters.push_back(e);
    }
    d.createdBy = QStringLiteral("SELLER");
    // Equals the quantity of the last counter above: 100 + 10 * 2 = 120.
    d.latestQty = 120;
    d.latestQtyUnit = QStringLiteral("PC");
    return d;
}

// Lines shaped like a real order: two-line descriptions, ZDX ids and part
// numbers, a dispute every 25 lines, a canceled line every 40, new delivery dates.
ferrolyn::OrderPreviewInputs sampleOrder()
{
    ferrolyn::OrderPreviewInputs in;
    in.chrome = ferrolyn::OrderPreviewChrome::orderManagement;
    in.isZdxTenant = true;
    in.fourDecimalUnits = {QStringLiteral("lb"), QStringLiteral("cwt")};
    in.onProductTagCommit = [](int, const QString&, const std::optional<QString>&) {};
    in.onDisputeAccept = [](int) {};
    in.onDisputeReject = [](int) {};
    const QStringList shapes{"Angle A36", "Sheet 3003-H14", "Flat bar A36", "Pipe A53B SCH 40", "Beam A992"};
    for (int i = 0; i < kLines; ++i) {
        ferrolyn::OrderPreviewLine l;
        l.poLineNumber = i + 1;
        l.description = shapes[i % shapes.size()] + QStringLiteral("\n%1 x %2 x 240").arg(i % 7 + 1).arg(i % 5 + 2);
        l.quantity = 10 + i % 90;
        l.quantityUnit = QStringLiteral("PC");
        l.unitPrice = 0.4 + (i % 13) * 0.137;
        l.priceUnit = i % 3 ? QStringLiteral("LB") : QStringLiteral("FT");
        l.extended = l.quantity * l.unitPrice * 20;
        l.productId = QString::number(80000 + i);
        if (i % 2)
            l.productTag = QStringLiteral("PN-%1").arg(i);
        if (i % 11 == 0)
            l.deliveryDateText = QStringLiteral("3/%1/26").arg(i % 28 + 1);
        l.domesticOnly = i % 9 == 0;
        // Hits i = 3, 28, ... 478, which is 20 lines. The map key is i + 1, the same number as
        // poLineNumber, and counterCount matches the three entries sampleDispute pushes.
        if (i % 25 == 3) {
            in.lineDisputes.insert(i + 1, sampleDispute());
            l.counterCount = 3;
        }
        // Hits i = 17, 57, ... 497, which is 13 lines. No index satisfies both this and the
        // dispute test, so a line is never disputed and canceled at once.
        if (i % 40 == 17)
            in.canceledLines.insert(i + 1, ferrolyn::CanceledLineRecord{QStringLiteral("03/07/2026"), 150});
        in.lines.push_back(l);
    }
    return in;
}

struct Window {
    QWidget window;
    QWidget* view;
    ferrolyn::OrderPreview* table = nullptr;

    Window()
    {
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        view = new QWidget;
        view->setObjectName(QStringLiteral("appRoot"));
        new ferrolyn::UiScale(view);
        outer->addWidget(view);
        // build() adds the table through view->layout(), so this layout must be in place before
        // the first call.
        new QVBoxLayout(view);
        window.resize(1366, 768);
        window.show();
    }

    void build()
    {
        // Null on the first call, where delete does nothing. Later calls drop the old table, so
        // the layout holds one table at a time.
        delete table;
        table = new ferrolyn::OrderPreview(sampleOrder(), view);
        view->layout()->addWidget(table);
        // Delivers the pending layout and paint events, so sizes and built rows are settled when
        // build() returns.
        QApplication::processEvents();
    }
};

void BM_BuildOrderPreview500(benchmark::State& state)
{
    Window w;
    for (auto _ : state) {
        w.build();
        benchmark::DoNotOptimize(w.table->builtPositions().size());
    }
}
BENCHMARK(BM_BuildOrderPreview500)->Unit(benchmark::kMillisecond);

void BM_ScrollOrderPreviewPage(benchmark::State& state)
{
    Window w;
    w.build();
    QScrollBar* bar = w.table->rowsViewport()->verticalScrollBar();
    const int page = w.table->rowsViewport()->viewport()->height();
    for (auto _ : state) {
        int next = bar->value() + page;
        // Wraps to the top instead of stopping at the end. With a maximum of 1000 and a page of
        // 300 the positions run 0, 300, 600, 900, 0.
        if (next >= bar->maximum())
            next = 0;
        bar->setValue(next);
        // repaint() paints before it returns; update() would only queue an event, and this loop
        // runs no event loop to deliver it.
        w.window.repaint();
        benchmark::DoNotOptimize(w.table->builtPositions().size());
    }
    state.counters["built_rows"] = double(w.table->builtPositions().size());
}
BENCHMARK(BM_ScrollOrderPreviewPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name while QApplication is constructed, so this must come first. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
