// The price search's suggestion filter per keystroke over a 50,000-row
// catalogue; the index is built once, as the panel reuses it across rebuilds.

#include "features/search_pricing/services/price_search_suggestions.h"
#include "seed/seed_data.h"


#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace ferrolyn;

namespace {

constexpr double kFrameBudgetMs = 16.0;

std::size_t heapInUseBytes()
{
#if defined(__GLIBC__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

std::shared_ptr<const ProductRows> catalogue()
{
    static const std::shared_ptr<const ProductRows> rows = [] {
        const Json list = devbackend::catalogueRows(50000, 7);
        return std::make_shared<const ProductRows>(list.begin(), list.end());
    }();
    return rows;
}

const PriceSearchSuggestionIndex& index()
{
    static const PriceSearchSuggestionIndex built(catalogue());
    return built;
}

// The texts a buyer types, one keystroke at a time.
const char* const kTyped[] = {"an", "ang", "angl", "angle", "angle 2", "angle 2x", "angle 2x2", "angle 2x2x1/4",
                              "hs", "hss", "hss 4", "hss 4x4", "pi", "pipe", "pipe sch 40", "flat bar 1/4"};

void BM_SuggestionsPerKeystroke(benchmark::State& state)
{
    const auto& idx = index();
    PriceSearchContext context{QStringLiteral("63105"), 5000, PricingUnit::cwt, false};
    const QSet<QString> excluded;
    std::size_t i = 0;
    for (auto _ : state) {
        const QString query = QString::fromLatin1(kTyped[i++ % std::size(kTyped)]);
        benchmark::DoNotOptimize(idx.suggestions(query, context, excluded));
    }
    state.counters["rows"] = static_cast<double>(idx.size());
}
BENCHMARK(BM_SuggestionsPerKeystroke)->Unit(benchmark::kMillisecond);

// Each typed text on its own, so the slowest keystroke shows.
void BM_SuggestionsForQuery(benchmark::State& state)
{
    const auto& idx = index();
    PriceSearchContext context{QStringLiteral("63105"), 5000, PricingUnit::cwt, false};
    const QSet<QString> excluded;
    const QString query = QString::fromLatin1(kTyped[state.range(0)]);
    qsizetype found = 0;
    double slowestMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        found = idx.suggestions(query, context, excluded).size();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowestMs = std::max(slowestMs, took.count());
    }
    state.SetLabel(query.toStdString());
    state.counters["suggestions"] = static_cast<double>(found);
    state.counters["slowest_ms"] = slowestMs;
    // One frame at 60 Hz per keystroke.
    if (slowestMs >= kFrameBudgetMs)
        state.SkipWithError("a keystroke took a frame or more");
}
BENCHMARK(BM_SuggestionsForQuery)->DenseRange(0, int(std::size(kTyped)) - 1)->Unit(benchmark::kMillisecond);

void BM_SuggestionsDomesticOnly(benchmark::State& state)
{
    const auto& idx = index();
    PriceSearchContext context{QStringLiteral("63105"), 5000, PricingUnit::cwt, true};
    const QSet<QString> excluded;
    std::size_t i = 0;
    for (auto _ : state) {
        const QString query = QString::fromLatin1(kTyped[i++ % std::size(kTyped)]);
        benchmark::DoNotOptimize(idx.suggestions(query, context, excluded));
    }
}
BENCHMARK(BM_SuggestionsDomesticOnly)->Unit(benchmark::kMillisecond);

// The build's time and the heap the built index keeps on top of the
// catalogue (glibc's bytes in use: the resident size hides it, as the freed
// parse of the fixture is reused).
void BM_IndexBuild(benchmark::State& state)
{
    const auto rows = catalogue();
    double keptMiB = -1;
    for (auto _ : state) {
        const std::size_t before = heapInUseBytes();
        auto built = std::make_unique<PriceSearchSuggestionIndex>(rows);
        benchmark::DoNotOptimize(built.get());
        state.PauseTiming();
        keptMiB = (static_cast<double>(heapInUseBytes()) - static_cast<double>(before)) / (1024.0 * 1024.0);
        built.reset();
        state.ResumeTiming();
    }
    state.counters["kept_MiB"] = keptMiB;
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
