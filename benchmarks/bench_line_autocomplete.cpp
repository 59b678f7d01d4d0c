// The line editor's product search per keystroke over a 50,000-row
// catalogue: the match search alone (no cache), and the whole keystroke in
// the open overlay (search through the per-query cache, the no-match check,
// the list rebuilt with only its first rows built). The index is built once
// per catalogue, as the app keeps it.

#include "seed/seed_data.h"
#include "ui/desktop/line_items/product_search/line_product_index.h"
#include "ui/desktop/line_items/product_search/product_search_overlay.h"
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_edit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace ferrolyn;

namespace {

constexpr double kFrameBudgetMs = 16.0;

// The 99th percentile of the times taken: on a shared machine the single
// slowest one mostly measures the scheduler.
double percentile99(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(times.size() * 0.99))];
}

std::shared_ptr<const LineProductIndex> index()
{
    static const std::shared_ptr<const LineProductIndex> built = [] {
        const Json list = devbackend::catalogueRows(50000, 7);
        return std::make_shared<const LineProductIndex>(std::make_shared<const ProductRows>(list.begin(), list.end()));
    }();
    return built;
}

// The texts a buyer types, one keystroke at a time.
const char* const kTyped[] = {"an", "ang", "angl", "angle", "angle 2", "angle 2x", "angle 2x2", "angle 2x2x1/4",
                              "hs", "hss", "hss 4", "hss 4x4", "pi", "pipe", "pipe sch 40", "flat bar 1/4"};

void BM_SearchForQuery(benchmark::State& state)
{
    const auto idx = index();
    const QString query = QString::fromLatin1(kTyped[state.range(0)]);
    const ProductTagMapping tags;
    std::size_t found = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        found = idx->search(query, tags).size();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
    }
    const double p99 = percentile99(times);
    state.SetLabel(query.toStdString());
    state.counters["matches"] = static_cast<double>(found);
    state.counters["p99_ms"] = p99;
    if (p99 >= kFrameBudgetMs)
        state.SkipWithError("a keystroke took a frame or more");
}
BENCHMARK(BM_SearchForQuery)->DenseRange(0, int(std::size(kTyped)) - 1)->Unit(benchmark::kMillisecond);

// One typed text per iteration in a freshly opened overlay (so no answer
// comes from the cache), through the field as a keystroke reaches it.
void BM_OverlayKeystroke(benchmark::State& state)
{
    const auto idx = index();
    QWidget window;
    window.resize(1366, 768);
    auto* row = new QWidget(&window);
    row->setGeometry(0, 100, 1366, 162);
    window.show();
    std::unique_ptr<ProductSearchOverlay> overlay;
    std::size_t i = 0;
    std::vector<double> times;
    int built = 0;
    int listed = 0;
    for (auto _ : state) {
        if (i % std::size(kTyped) == 0) {
            state.PauseTiming();
            ProductSearchOverlayInputs in;
            in.catalog = idx;
            in.noMatchEnabled = true;
            overlay = std::make_unique<ProductSearchOverlay>(row, std::move(in));
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        const QString query = QString::fromLatin1(kTyped[i++ % std::size(kTyped)]);
        const auto start = std::chrono::steady_clock::now();
        overlay->editor()->inputRegion()->setPlainText(query);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
        built = std::max(built, overlay->editor()->dropdown()->builtRowCount());
        listed = std::max(listed, overlay->editor()->dropdown()->itemCount());
    }
    overlay.reset();
    state.counters["rows"] = static_cast<double>(idx->size());
    state.counters["most_listed"] = listed;
    state.counters["most_built"] = built;
    const double p99 = percentile99(times);
    state.counters["p99_ms"] = p99;
    if (p99 >= kFrameBudgetMs)
        state.SkipWithError("a keystroke took a frame or more");
}
BENCHMARK(BM_OverlayKeystroke)->Unit(benchmark::kMillisecond)->Iterations(160);

void BM_BuildIndex(benchmark::State& state)
{
    const Json list = devbackend::catalogueRows(50000, 7);
    const auto rows = std::make_shared<const ProductRows>(list.begin(), list.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(std::make_shared<const LineProductIndex>(rows));
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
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
