// Loading and matching of the catalogue matcher over 50,000 rows of the
// catalogue the local backend serves (descriptions as mills write them).

#include "process_memory.h"

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"
#include "seed/seed_data.h"

#include <benchmark/benchmark.h>

#include <QThreadPool>

#include <malloc.h>

namespace {

constexpr int kRows = 50000;

// The catalogue in the form the app holds it: normalised as sign-in reads it
// (so "Order_Increment_FT" is the "order_increment_ft" the matcher reads).
const std::shared_ptr<const ferrolyn::ProductRows>& catalogue()
{
    static const auto rows = [] {
        const ferrolyn::Json list = ferrolyn::devbackend::catalogueRows(kRows, /*seed=*/7);
        return std::make_shared<const ferrolyn::ProductRows>(
            ferrolyn::ProductRows::fromJson(std::vector<ferrolyn::Json>(list.begin(), list.end()), /*normalise=*/true));
    }();
    return rows;
}

const ferrolyn::ProductSearcher& loadedSearcher()
{
    static const ferrolyn::ProductSearcher searcher = [] {
        ferrolyn::ProductSearcher s;
        s.init(catalogue());
        return s;
    }();
    return searcher;
}

// Loading over the shared rows, which are built outside the timing, in wall
// time (the distinct descriptions are parsed over the thread pool). Also
// reports the resident memory the loaded matcher keeps (VmRSS with it held,
// after handing freed heap back, minus VmRSS before).
void BM_Load(benchmark::State& state)
{
    // Argument 1: the global thread pool held to one thread, so that the
    // descriptions are parsed on the loading thread alone.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    if (state.range(0) == 1)
        pool->setMaxThreadCount(1);
    (void)catalogue();
    double keptKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const long long before = bench::procStatusKiB("VmRSS");
        ferrolyn::ProductSearcher s;
        state.ResumeTiming();
        s.init(catalogue());
        benchmark::DoNotOptimize(s.keyFields().size());
        state.PauseTiming();
        if (s.rows().size() != std::size_t(kRows))
            state.SkipWithError("wrong row count");
        malloc_trim(0);
        const long long held = bench::procStatusKiB("VmRSS");
        if (held >= 0 && before >= 0)
            keptKiB = std::max(keptKiB, static_cast<double>(held - before));
        s = ferrolyn::ProductSearcher();
        state.ResumeTiming();
    }
    pool->setMaxThreadCount(threads);
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["matcher_rss_MiB"] = keptKiB / 1024.0;
    state.counters["pool_threads"] = state.range(0) == 1 ? 1 : threads;
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const QStringList& matchLines()
{
    static const QStringList lines{
        QStringLiteral("HSS 4X4X1/4 A500 GR. B 20'"), QStringLiteral("W12X26 A992 40'"),
        QStringLiteral("L3X3X1/4 A36 20'"),           QStringLiteral("PLATE 1/2 X 48 X 96 A572 GR 50"),
        QStringLiteral("FLAT BAR 1/4 X 2 20'"),       QStringLiteral("HSS 6X4X3/8 24'"),
    };
    return lines;
}

ferrolyn::SearchCriteria criteriaOf(const QString& line)
{
    const auto p = ferrolyn::parseSteel(line);
    return {p.shape, p.grade, p.dims, ferrolyn::lengthText(p.length)};
}

// A bill-of-materials line parsed and matched the way the extraction does it.
void BM_Match(benchmark::State& state)
{
    const auto& searcher = loadedSearcher();
    std::vector<ferrolyn::SearchCriteria> queries;
    for (const auto& line : matchLines())
        queries.push_back(criteriaOf(line));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(searcher.search(queries[i]));
        i = (i + 1) % queries.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Match)->Unit(benchmark::kMicrosecond);

// Each of the lines above on its own (argument: its index), to see the slow ones.
void BM_MatchOne(benchmark::State& state)
{
    const auto& searcher = loadedSearcher();
    const auto query = criteriaOf(matchLines()[int(state.range(0))]);
    for (auto _ : state)
        benchmark::DoNotOptimize(searcher.search(query));
    state.SetLabel(matchLines()[int(state.range(0))].toStdString());
}
BENCHMARK(BM_MatchOne)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
