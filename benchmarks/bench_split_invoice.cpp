// Admin invoicing at the sizes staff meet: a 300-line order's two split
// documents rebuilt per edit (quantity typed, both documents repriced, the
// save request built), and the edit-lines product list over a 50,000-row
// catalogue per keystroke (matches found, the rows on screen read).

#include "features/admin/invoicing/split_invoice_workspace.h"
#include "seed/seed_data.h"
#include "ui/desktop/admin/invoicing/edit_lines_dialog.h"
#include "ui/desktop/line_items/product_search/line_product_index.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace ferrolyn;

namespace {

// Times two admin interactions and fails the run when their slow tail passes a limit. Each pass is
// clocked by hand as well as by the library, because the library reports a mean while the limits
// apply to the 99th percentile. The split benchmark keeps one workspace and edits it again and
// again; the picker benchmark makes a new model per pass over one shared index.
constexpr int kVisibleRows = 12;

// Takes the samples by value, so sorting leaves the caller's list alone. The position is the count
// times 0.99, rounded down: 250 samples give index 247, with two slower ones above it, while 10
// samples give index 9, the slowest. An empty list returns early because size() - 1 would wrap
// around.
double percentile99(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(times.size() * 0.99))];
}

// Lines as the po-data reply carries them: mixed units, four-decimal prices.
SplitInvoicePoData orderOf(int lines)
{
    Json items = Json::array();
    for (int i = 0; i < lines; ++i) {
        const bool feet = i % 3 == 0;
        items.push_back(Json{{"product_id", 9000 + i},
                             {"po_line", i * 2 + 1},
                             {"description", "W8X18 Wide Flange Beam A992 20'"},
                             {"quantity", std::to_string(feet ? 200 + i : 10 + i % 7)},
                             {"qty_type", feet ? "ft" : "pc"},
                             {"price_type", "lb"},
                             {"price_per_unit", "0.5125"},
                             {"weight_parameter", {{"order_increment_lb", 360}, {"order_increment_ft", 20}, {"order_increment_pc", 1}}}});
    }
    return SplitInvoicePoData::fromJson(Json{{"invoice_details", {{"invoice_number", "INV-1"}, {"buyer_po_number", "PO-1"}}},
                                             {"items", items},
                                             {"details", {{"sales_tax", "0"}}}});
}

void BM_SplitRebuildPerEdit(benchmark::State& state)
{
    const int lines = int(state.range(0));
    // The workspace outlives the passes, so split quantities build up as the edits walk down the
    // lines.
    SplitInvoiceWorkspace workspace(orderOf(lines), QDate(2026, 12, 1));
    workspace.setSplitInvoiceNumber(QStringLiteral("INV-1-B"));
    std::vector<double> times;
    int edit = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Types 1 to 5, which stays below the smallest quantity ordered on a line, 10 pieces.
        workspace.setSplitQuantity(edit % lines, QString::number(1 + edit % 5));
        const SplitInvoiceSaveRequest request = workspace.saveRequest(SplitInvoiceSendMode::Split);
        benchmark::DoNotOptimize(request.rightPanel->items.size());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
        ++edit;
    }
    state.counters["p99_ms"] = percentile99(times);
    state.counters["split_lines"] = double(workspace.document(SplitInvoiceSide::Split).lines.size());
    // Checked after the loop, since the percentile needs all the samples.
    if (percentile99(times) >= 100)
        state.SkipWithError("an edit took 100 ms or more");
}
BENCHMARK(BM_SplitRebuildPerEdit)->Arg(300)->Unit(benchmark::kMillisecond);

std::shared_ptr<const LineProductIndex> catalogueIndex()
{
    // Built on first use and then shared. The first picker benchmark pays for it while making its
    // model, before its own clock starts.
    static const std::shared_ptr<const LineProductIndex> built = [] {
        const Json list = devbackend::catalogueRows(50000, 7);
        return std::make_shared<const LineProductIndex>(std::make_shared<const ProductRows>(list.begin(), list.end()));
    }();
    return built;
}

const char* const kTyped[] = {"w", "w8", "w8x", "w8x1", "w8x18", "an", "angle 2x2", "hss 4x4", "pipe sch 40"};

// One keystroke in a fresh list (nothing cached): the query, then the rows a
// list of kVisibleRows shows.
void BM_ProductPickerKeystroke(benchmark::State& state)
{
    const QString query = QString::fromLatin1(kTyped[state.range(0)]);
    std::vector<double> times;
    std::size_t matches = 0;
    for (auto _ : state) {
        // A new model per pass keeps one query's results from serving the next. It is made before
        // the clock starts, so p99_ms leaves its construction out, although the library's own time
        // includes it.
        EditLineProductModel model(catalogueIndex());
        const auto start = std::chrono::steady_clock::now();
        model.setQuery(query);
        // A query can match fewer rows than the list shows, so the reads stop at whichever is
        // smaller.
        const int shown = std::min(kVisibleRows, model.rowCount());
        for (int r = 0; r < shown; ++r)
            benchmark::DoNotOptimize(model.data(model.index(r), Qt::DisplayRole));
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
        matches = std::size_t(model.rowCount());
    }
    state.SetLabel(query.toStdString());
    state.counters["matches"] = double(matches);
    state.counters["p99_ms"] = percentile99(times);
    if (percentile99(times) >= 20)
        state.SkipWithError("a keystroke took 20 ms or more");
}
// DenseRange includes both ends, hence the minus one: nine texts give arguments 0 to 8.
BENCHMARK(BM_ProductPickerKeystroke)->DenseRange(0, int(std::size(kTyped)) - 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
