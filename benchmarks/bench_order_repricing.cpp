// Repricing a 500-line draft: every line priced from its unit prices with the
// bundle fee and weight brackets, then the draft's weight and material total.

#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/utils/pricing_engine.h"
#include "seed/seed_data.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace ferrolyn;

namespace {

struct Draft {
    std::vector<CreatePoLine> lines;
    std::vector<UnitPriceMap> prices;
    std::vector<BundleMultiplierBracket> brackets;
};

Draft makeDraft(int count)
{
    Draft draft;
    const Json rows = devbackend::catalogueRows(count, 11);
    const QStringList units{QStringLiteral("PC"), QStringLiteral("FT"), QStringLiteral("LB"), QStringLiteral("CWT")};
    int n = 0;
    for (const Json& row : rows) {
        CreatePoLine line = CreatePoLine::empty(++n);
        line.product = makeProductRow(row);
        line.quantity = 1 + (n * 7) % 240;
        line.quantityUnit = units[n % units.size()];
        line.pricingUnit = units[(n / 3) % units.size()];
        draft.lines.push_back(line);
        UnitPriceMap prices;
        const double base = 0.4 + (n % 97) / 10.0;
        prices.insert(QStringLiteral("LB"), base);
        prices.insert(QStringLiteral("CWT"), base * 100);
        prices.insert(QStringLiteral("FT"), base * 12);
        prices.insert(QStringLiteral("PC"), base * 240);
        draft.prices.push_back(prices);
    }
    draft.brackets = {{0, 2000, 1.5}, {2000, 10000, 1.2}, {10000, std::nullopt, 0}};
    return draft;
}

void BM_RepriceDraft(benchmark::State& state)
{
    const Draft draft = makeDraft(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const double weight = calculateTotalWeight(draft.lines);
        std::vector<CreatePoLine> priced;
        priced.reserve(draft.lines.size());
        for (size_t i = 0; i < draft.lines.size(); ++i)
            priced.push_back(applyPriceToLine(25, true, draft.lines[i], draft.brackets, draft.prices[i], weight));
        const MaterialTotals totals = calculateMaterialTotalPrice(priced);
        benchmark::DoNotOptimize(totals.materialTotal);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RepriceDraft)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
