// Throughput of the steel description parser over realistic descriptions.

#include "steel_corpus.h"

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/search_pricing/services/steel_parser.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ParseSteel(benchmark::State& state)
{
    const QStringList corpus = ferrolyn::bench::steelDescriptions();
    ferrolyn::parseSteel(corpus.first()); // patterns compiled outside the timing
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ferrolyn::parseSteel(corpus[i]));
        i = (i + 1) % corpus.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseSteel);

void BM_PriceSearchSpec(benchmark::State& state)
{
    const QStringList corpus = ferrolyn::bench::steelDescriptions();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ferrolyn::price_search::parseSteel(corpus[i]));
        i = (i + 1) % corpus.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PriceSearchSpec);

} // namespace

BENCHMARK_MAIN();
