// The raw product listing over a 20,000-row catalogue from the local
// backend's generator (the columns the real catalogue has): the columns and
// search texts built when it arrives, a bundle toggle, and a header click
// sorting the whole list (a numeric-and-text id column and a text column).

#include "features/admin/catalog/product_listing_models.h"

#include "seed/seed_data.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// Times the steps of the listing one at a time over a single shared catalogue. Each benchmark
// fetches that catalogue before its loop, so generating it never counts as work. The arrival
// benchmark repeats the whole derivation from rows to shown entries, while the others derive the
// entries once and then repeat only the filter or the ordering. Results go through DoNotOptimize
// so the compiler cannot drop the calls.
constexpr int kRows = 20000;

const ProductRows& catalogue()
{
    static const ProductRows rows = [] {
        const Json list = devbackend::catalogueRows(kRows, 11);
        return ProductRows(list.begin(), list.end());
    }();
    return rows;
}

void BM_ProductListingArrives(benchmark::State& state)
{
    const ProductRows& rows = catalogue();
    for (auto _ : state) {
        const ProductListingColumns columns = ProductListingColumns::fromRows(rows);
        const auto shown = productListingRows(rows, columns);
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_ProductListingArrives)->Unit(benchmark::kMillisecond);

void BM_ProductListingToggled(benchmark::State& state)
{
    const ProductRows& rows = catalogue();
    const auto all = productListingRows(rows, ProductListingColumns::fromRows(rows));
    for (auto _ : state) {
        // The filter returns a new result and leaves the full list as it was, so each pass starts
        // from the same input.
        const auto shown = filterProductListing(all, {true, false});
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_ProductListingToggled)->Unit(benchmark::kMillisecond);

void BM_ProductListingSorted(benchmark::State& state)
{
    const ProductRows& rows = catalogue();
    const ProductListingColumns columns = ProductListingColumns::fromRows(rows);
    const auto shown = productListingRows(rows, columns);
    const std::string column = state.range(0) == 0 ? "Product_ID" : "UI_Description";
    // The direction flips after each pass, so the reported mean covers ascending and descending
    // sorts alike.
    bool ascending = true;
    for (auto _ : state) {
        // Sorting works on positions: the callback turns an index into the key for that row's raw
        // cell, and the entries themselves stay in place for the next pass.
        const auto order = productListingOrder(
            int(shown.size()), [&](int i) { return ProductListingSortKey::ofColumn(shown[std::size_t(i)].raw, column); },
            ascending);
        ascending = !ascending;
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_ProductListingSorted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ProductListingSortedBySearchText(benchmark::State& state)
{
    const ProductRows& rows = catalogue();
    const ProductListingColumns columns = ProductListingColumns::fromRows(rows);
    const auto shown = productListingRows(rows, columns);
    for (auto _ : state) {
        const auto order = productListingOrder(
            int(shown.size()), [&](int i) { return ProductListingSortKey::ofText(shown[std::size_t(i)].whatToSearch); }, true);
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_ProductListingSortedBySearchText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistyped one
    // and ends the run before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
