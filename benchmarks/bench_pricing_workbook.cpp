// The full-size pricing workbook (300,000 regional price rows and 42,000 ZIP
// rows, written with libxlsxwriter) read into its upload plan: the time, the
// peak memory of the read, and the longest stall of the UI thread while the
// read runs in its worker. A small one (2,000 and 500 rows), whose parts are
// all read whole, shows what each part costs.

#include "features/admin/catalog/pricing_workbook.h"
#include "seed/pricing_workbook_seed.h"

#include "process_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

namespace bench_pricing_workbook_detail {

const QByteArray& fullWorkbook()
{
    static const QByteArray bytes = ferrolyn::devbackend::seededPricingWorkbook();
    return bytes;
}

const QByteArray& smallWorkbook()
{
    static const QByteArray bytes = ferrolyn::devbackend::seededPricingWorkbook(2000, 500);
    return bytes;
}

} // namespace bench_pricing_workbook_detail

using namespace bench_pricing_workbook_detail;

static void BM_PricingWorkbookParse(benchmark::State& state)
{
    const QByteArray& bytes = fullWorkbook();
    const long long baseKiB = bench::procStatusKiB("VmRSS");
    bench::resetPeakRss();
    size_t chunks = 0;
    for (auto _ : state) {
        const ferrolyn::PricingUploadPlan plan = ferrolyn::parsePricingWorkbookSync(bytes);
        chunks = plan.chunks.size();
        benchmark::DoNotOptimize(plan.chunks.data());
    }
    state.counters["file_MiB"] = bytes.size() / double(1 << 20);
    state.counters["chunks"] = double(chunks);
    state.counters["peak_rss_delta_MiB"] = (bench::procStatusKiB("VmHWM") - baseKiB) / 1024.0;
}

static void BM_SmallPricingWorkbookParse(benchmark::State& state)
{
    const QByteArray& bytes = smallWorkbook();
    for (auto _ : state) {
        const ferrolyn::PricingUploadPlan plan = ferrolyn::parsePricingWorkbookSync(bytes);
        benchmark::DoNotOptimize(plan.chunks.data());
    }
    state.counters["file_KiB"] = bytes.size() / 1024.0;
}

// The read in its worker while the UI thread ticks every 5 ms: the longest gap between ticks.
static void BM_PricingWorkbookUiStall(benchmark::State& state)
{
    const QByteArray& bytes = fullWorkbook();
    double worstGapMs = 0;
    for (auto _ : state) {
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worstGapMs = std::max(worstGapMs, double(now - last));
            last = now;
        });
        tick.start();
        [](const QByteArray& workbook, bool& finished) -> QCoro::Task<void> {
            co_await ferrolyn::parsePricingWorkbook(workbook);
            finished = true;
        }(bytes, done);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    state.counters["worst_ui_gap_ms"] = worstGapMs;
}

BENCHMARK(BM_PricingWorkbookParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SmallPricingWorkbookParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PricingWorkbookUiStall)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
