// Loading and matching of the catalogue matcher over 50,000 synthetic rows.

#include "steel_corpus.h"

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 50000;

const std::vector<ferrolyn::Json>& catalogue()
{
    static const std::vector<ferrolyn::Json> rows = ferrolyn::bench::syntheticCatalogue(kRows);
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

// The rows are built and copied outside the timing: init takes them over.
void BM_Load(benchmark::State& state)
{
    (void)catalogue();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ferrolyn::Json> rows = catalogue();
        ferrolyn::ProductSearcher s;
        state.ResumeTiming();
        s.init(std::move(rows));
        benchmark::DoNotOptimize(s.products().size());
        state.PauseTiming();
        s = ferrolyn::ProductSearcher();
        rows = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);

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
