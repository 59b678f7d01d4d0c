// The whole catalogue download pipeline as the sign-in runs it on the thread
// pool: hex -> AES-256-CBC -> base64 -> zlib -> JSON rows -> row normaliser
// -> product id mapping, for 50,000 rows. Reports the time and the peak
// resident memory the pipeline adds (VmHWM after resetting it, minus VmRSS
// before).

#include "catalogue_fixture.h"
#include "features/auth_onboarding/catalogue_pipeline.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <fstream>

using namespace ferrolyn;

namespace {

constexpr int kRows = 50000;

const QString& sealedCatalogue()
{
    static const QString hex = bench::sealCatalogue(bench::catalogueJson(kRows, /*catalogueColumns=*/true));
    return hex;
}

// A field of /proc/self/status in KiB; -1 when unreadable.
long long procStatusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets VmHWM to the current resident size (Linux "clear_refs" 5).
bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    if (!clear)
        return false;
    clear << "5";
    return static_cast<bool>(clear.flush());
}

void BM_CataloguePipeline(benchmark::State& state)
{
    const QString& hex = sealedCatalogue();
    double peakDeltaKiB = 0;
    bool peakMeasured = true;
    for (auto _ : state) {
        state.PauseTiming();
        const long long rssBefore = procStatusKiB("VmRSS");
        peakMeasured = peakMeasured && resetPeakRss() && rssBefore >= 0;
        state.ResumeTiming();

        OpenedCatalogue opened = openCatalogue(hex, bench::kCatalogueKey, CatalogueForm::normalised);
        benchmark::DoNotOptimize(opened);

        state.PauseTiming();
        if (opened.rows->size() != kRows || opened.mapping.size() != kRows)
            state.SkipWithError("wrong row or mapping count");
        const long long peak = procStatusKiB("VmHWM");
        if (peakMeasured && peak >= 0)
            peakDeltaKiB = std::max(peakDeltaKiB, static_cast<double>(peak - rssBefore));
        opened = {};
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["input_chars"] = static_cast<double>(hex.size());
    if (peakMeasured)
        state.counters["peak_rss_delta_MiB"] = peakDeltaKiB / 1024.0;
    else
        state.SetLabel("peak RSS not measurable (no /proc/self/clear_refs)");
}

// The same chain without the normaliser and the mapping: the difference to
// the one above is their share.
void BM_CataloguePipelineRawRows(benchmark::State& state)
{
    const QString& hex = sealedCatalogue();
    for (auto _ : state) {
        OpenedCatalogue opened = openCatalogue(hex, bench::kCatalogueKey, CatalogueForm::raw);
        benchmark::DoNotOptimize(opened);
    }
    state.counters["rows"] = kRows;
}

} // namespace

BENCHMARK(BM_CataloguePipeline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CataloguePipelineRawRows)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
