// Throughput of the steel description parser over realistic descriptions.

#include "steel_corpus.h"

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/steel_regex.h"
#include "features/search_pricing/services/steel_parser.h"
#include "seed/seed_data.h"

#include <benchmark/benchmark.h>

#include <QSet>

namespace {

// Times two steel parsers one description per iteration, cycling through a corpus so the result
// averages over many shapes of text. The first and last benchmarks share the bench corpus, while
// the middle one takes its descriptions from the generated catalogue. Each corpus must be
// non-empty, because the index wraps with a modulo by its size.
void BM_ParseSteel(benchmark::State& state)
{
    const QStringList corpus = ferrolyn::bench::steelDescriptions();
    // Patterns compile on their first match: once over the corpus, so none
    // compiles in the timed runs.
    for (const QString& line : corpus)
        ferrolyn::parseSteel(line);
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ferrolyn::parseSteel(corpus[i]));
        i = (i + 1) % corpus.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseSteel);

// The distinct descriptions of the local backend's catalogue, in the joined
// one-line form the catalogue matcher parses them in.
QStringList catalogueDescriptions()
{
    const ferrolyn::Json rows = ferrolyn::devbackend::catalogueRows(50000, /*seed=*/7);
    QStringList out;
    QSet<QString> seen;
    for (const auto& row : rows) {
        const auto it = row.find("UI_Description");
        if (it == row.end() || !it->is_string())
            continue;
        QStringList lines = QString::fromStdString(it->get<std::string>()).split(u'\n');
        for (auto& line : lines)
            line = ferrolyn::steel::trim(line);
        // Drops the last line of a four- or five-line description; other lengths stay whole. Four
        // lines become three joined by spaces.
        if (lines.size() == 4 || lines.size() == 5)
            lines.removeLast();
        const QString joined = lines.join(u' ');
        // The set answers the duplicate test quickly, while the list keeps the order of first
        // appearance.
        if (!joined.isEmpty() && !seen.contains(joined)) {
            seen.insert(joined);
            out << joined;
        }
    }
    return out;
}

void BM_ParseSteelCatalogue(benchmark::State& state)
{
    // The library may call this function several times while settling the iteration count; static
    // builds the corpus from 50,000 rows just once.
    static const QStringList corpus = catalogueDescriptions();
    ferrolyn::parseSteel(corpus.first());
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ferrolyn::parseSteel(corpus[i]));
        i = (i + 1) % corpus.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["descriptions"] = double(corpus.size());
}
BENCHMARK(BM_ParseSteelCatalogue);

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
