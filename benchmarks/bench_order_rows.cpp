// Order management's mapping work: 5,000 order rows to cards (a whole list
// after its reply), one realtime upsert re-mapped over the cached cards, and
// the detail of a 500-line order.

#include "features/order_management/order_management_detail_mapper.h"
#include "features/order_management/order_management_list_mapper.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

using namespace ferrolyn;

namespace {

// Rows shaped as the backend sends them: every list key, mixed number kinds.
Json benchOrderRow(int i, QRandomGenerator& rng)
{
    static const char* const kCities[] = {"Tulsa", "Austin", "Reno", "Dayton", "Fresno"};
    Json row = Json::object();
    row["id"] = 100000 + i;
    row["buyer_po_number"] = "P" + std::to_string(500000 + i);
    row["seller_po_number"] = "S" + std::to_string(500000 + i);
    row["buyer_internal_po"] = "JOB-" + std::to_string(rng.bounded(9000));
    // Every third total is sent as a string and the rest as numbers, so the mapper has to take
    // both. Either branch draws one random value, so the choice does not shift the values that
    // follow.
    row["total_purchase"] = i % 3 == 0 ? Json(std::to_string(rng.bounded(90000.0))) : Json(rng.bounded(90000.0));
    row["total_weight"] = rng.bounded(40000.0);
    // i % 9 keeps both parts one digit wide: months run 01 to 09 and days 10 to 18, so each date
    // is valid.
    row["created_date"] = "2026-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 9) + "T10:20:30.000Z";
    row["claimed_date"] = "03/1" + std::to_string(i % 9) + "/2026";
    row["shipping_details"] = Json{{"city", kCities[i % 5]}, {"state_code", "OK"}, {"zip", "74103"}};
    row["seller_company_name"] = "Acme Steel";
    // Every seventh row holds free text where the others hold a date.
    row["delivery_date"] = i % 7 == 0 ? "next week" : "4/5/2026";
    row["freight_term"] = i % 4 == 0 ? "Will Call" : "Delivered";
    // Uses the same test as dispute_count below, so the flag and the count agree in each row.
    row["in_dispute"] = i % 10 == 0 ? 1 : 0;
    row["dispute_count"] = i % 10 == 0 ? 2 : 0;
    row["is_unread_chat"] = i % 13 == 0;
    row["buyer_checkout_pdf_url"] = "https://store.example.com/object/sign/po.pdf?token=abc";
    return row;
}

std::vector<std::shared_ptr<const Json>> benchRows(int count)
{
    // A fixed seed makes the rows identical from run to run, so timings can be compared.
    QRandomGenerator rng(7);
    std::vector<std::shared_ptr<const Json>> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(std::make_shared<const Json>(benchOrderRow(i, rng)));
    return rows;
}

void BM_MapFiveThousandOrders(benchmark::State& state)
{
    const auto rows = benchRows(5000);
    for (auto _ : state) {
        std::vector<OrderManagementListItem> items;
        items.reserve(rows.size());
        for (const auto& row : rows)
            items.push_back(mapBuyerOrderToListItem(*row, false));
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_MapFiveThousandOrders)->Unit(benchmark::kMillisecond);

// One upsert: the cards of unchanged rows come from the cache by row identity.
void BM_RemapAfterOneEvent(benchmark::State& state)
{
    auto rows = benchRows(5000);
    // Keyed by the address of the row object, not by its content. A key means something only while
    // that row is alive, since a freed address can be used again.
    QHash<const void*, OrderManagementListItem> cache;
    for (const auto& row : rows)
        cache.insert(row.get(), mapBuyerOrderToListItem(*row, false));
    QRandomGenerator rng(9);
    int n = 0;
    for (auto _ : state) {
        // Rows are const and shared, so a change is made on a copy. The copy's new address is what
        // makes the cache lookup miss.
        Json changed = *rows[static_cast<std::size_t>(n % 5000)];
        changed["total_purchase"] = rng.bounded(1000.0);
        // The new row is allocated while the old one is still held, so it cannot get an address
        // that is a key in the cache. The index is the one read above; n advances only here and
        // wraps after 5000.
        rows[static_cast<std::size_t>(n++ % 5000)] = std::make_shared<const Json>(std::move(changed));
        // Filled from the current rows only, so the address of the replaced row drops out when
        // this map takes over as the cache.
        QHash<const void*, OrderManagementListItem> next;
        next.reserve(static_cast<qsizetype>(rows.size()));
        std::vector<OrderManagementListItem> items;
        items.reserve(rows.size());
        for (const auto& row : rows) {
            auto it = cache.constFind(row.get());
            // One row per iteration misses and is mapped; the other 4,999 cards are copied from
            // the cache.
            OrderManagementListItem item = it != cache.constEnd() ? *it : mapBuyerOrderToListItem(*row, false);
            // Has to come before the push_back, which moves from item and would leave a hollow
            // card to cache.
            next.insert(row.get(), item);
            items.push_back(std::move(item));
        }
        cache = std::move(next);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_RemapAfterOneEvent)->Unit(benchmark::kMillisecond);

void BM_MapFiveHundredLineDetail(benchmark::State& state)
{
    QRandomGenerator rng(11);
    const Json row = benchOrderRow(1, rng);
    Json products = Json::object();
    Json cart = Json::array();
    for (int i = 1; i <= 500; ++i) {
        // Keys are the ids as text, 1 to 500, and each cart item's product_id uses the same
        // number, so each line has its product.
        products[std::to_string(i)] = Json{{"id", i}, {"description", "W8X31 beam"}, {"order_increment_pc", 1}};
        Json item = {{"id", "cart-" + std::to_string(i)}, {"po_line", i}, {"description", "W8X31 beam 20'"},
                     {"qty", std::to_string(1 + i % 40)}, {"qty_unit", "EA"}, {"price_unit", "LB"},
                     {"buyer_price_per_unit", "0.92"}, {"buyer_line_total", 1234.5}, {"product_id", i},
                     {"line_delivery_date", "2026-04-05"}};
        // Gives 100 of the 500 lines a two-entry dispute history; the entries differ in which keys
        // they carry.
        if (i % 5 == 0)
            item["line_dispute_counter"] = Json::array(
                {Json{{"qty", 4}, {"qty_unit", "EA"}, {"delivery_date", "4/5/26"}},
                 Json{{"qty", 6}, {"created_by", "SELLER"}, {"counter_status", "COUNTERED"}, {"counter_id", "c"}}});
        cart.push_back(std::move(item));
    }
    const Json detail = {{"cart_items", cart}, {"order_level_dispute", Json::object()}};
    // Built before the loop, so the timing covers the mapping of the detail and not the indexing
    // of the products.
    const OmProductLookup lookup = omProductLookup(products);
    for (auto _ : state) {
        auto mapped = mapBuyerOrderDetail(row, &detail, lookup);
        benchmark::DoNotOptimize(mapped.lines.data());
    }
}
BENCHMARK(BM_MapFiveHundredLineDetail)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistyped
    // option and ends the run before any benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
