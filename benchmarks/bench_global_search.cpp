// The header search with 5,000 hits: opening the sealed reply and reading it
// into hits (the service's whole work after the request), and the results
// panel taking them: merging with 2,000 loaded drafts, grouping and sorting,
// and the list view's relayout (only the cards in view are painted).

#include "core/encryption/crypto_routines.h"
#include "core/providers/provider.h"
#include "features/global_search/global_search.h"
#include "features/global_search/global_search_service.h"
#include "ui/desktop/global_search/global_search_left_panel.h"
#include "ui/desktop/global_search/search_result_rules.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// Both the number of rows sealed and the number the benchmarks check for after reading.
constexpr int kHits = 5000;
const QString kKey = QStringLiteral("bench-search-reply-key-0123456789abcdef");

// Rows shaped like the backend's: quotes, purchase orders and placed orders
// with their lines text, saved searches with their products text.
Json replyOf(int hits)
{
    // A fixed seed makes the reply the same on each run. Some draws depend on the row's kind, so a
    // changed condition also shifts the values of later rows.
    QRandomGenerator rng(7);
    Json results = Json::object();
    const char* buckets[] = {"instant_pricing", "quote", "purchasing", "order_management"};
    for (const char* b : buckets)
        results[b] = Json::array();
    for (int i = 0; i < hits; ++i) {
        // Rows go to the four buckets in turn, so 5,000 hits give 1,250 in each.
        const char* bucket = buckets[i % 4];
        Json row = Json::object();
        row["id"] = toStd(QStringLiteral("rec-%1").arg(i));
        // Every third row, starting with the first, has no found text, so the reader also meets
        // rows without the field.
        const bool withFound = i % 3 != 0;
        if (withFound)
            row["found_text"] = toStd(QStringLiteral("W8X%1 job %2").arg(10 + rng.bounded(60)).arg(i));
        const QDate d = QDate(2026, 1, 1).addDays(-int(rng.bounded(500)));
        row["created_date"] = toStd(d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:15:00"));
        // Only even rows have a delivery date. These are the instant_pricing and purchasing rows,
        // as their index modulo 4 is 0 or 2. The format differs from that of the created date.
        if (i % 2 == 0)
            row["delivery_date"] = toStd(d.addDays(14).toString(QStringLiteral("M/d/yyyy")));
        // The std::string makes this a comparison of the text. Two plain char pointers would
        // compare addresses.
        if (bucket == std::string("instant_pricing")) {
            row["title"] = toStd(QStringLiteral("Price list %1").arg(i));
            row["zipcode"] = "63105";
            row["product_text"] = "PIPE 2 STD A53B 21' | W8 X 18 A992 40' | HSS 4 X 4 X 1/4 20'";
        } else {
            row["buyer_internal_PO"] = toStd(QStringLiteral("JOB-%1").arg(1000 + i));
            row["city"] = "Tulsa";
            row["state_code"] = "OK";
            row["zip"] = "74103";
            row["grand_total"] = rng.bounded(250000.0);
            row["lines_text"] = "Item: W8 X 18 A992 40' || Item: L3 X 3 X 1/4 A36 20' || Item: W8X31 A992 30'";
        }
        results[bucket].push_back(std::move(row));
    }
    return Json{{"results", results}};
}

// Sealed once, on first use, with the key the benchmarks open it with. They fetch it before their
// loops, so building and encrypting the reply is not timed.
const QString& sealedReply()
{
    static const QString sealed = encryptDataZeroIv(dumpJsonString(replyOf(kHits)), kKey);
    return sealed;
}

void BM_OpenAndReadSealedReply(benchmark::State& state)
{
    const QString& sealed = sealedReply();
    for (auto _ : state) {
        GlobalSearchResults results = openGlobalSearchReply(sealed, kKey, QStringLiteral("w8x"));
        benchmark::DoNotOptimize(results);
        // A reply that fails to open or is read only in part would look fast. The count turns such
        // a run into an error.
        if (results.allItems().size() != std::size_t(kHits))
            state.SkipWithError("not every hit was read");
    }
    state.counters["sealed_kB"] = double(sealed.size()) / 1024.0;
}
BENCHMARK(BM_OpenAndReadSealedReply)->Unit(benchmark::kMillisecond);

GlobalSearchResults parsedHits()
{
    return openGlobalSearchReply(sealedReply(), kKey, QStringLiteral("w8x"));
}

// 2,000 of the quote and purchase hits are loaded drafts; the rest are plain rows.
SearchResultRecords loadedRecords(const GlobalSearchResults& results)
{
    // The drafts take the ids and labels of the hits, so both sides describe the same records and
    // the merge has pairs to join.
    SearchResultRecords records;
    QRandomGenerator rng(11);
    // The count runs on across both categories. With 1,250 hits in each, all the quotes become
    // drafts and then 750 of the purchases.
    int n = 0;
    for (GlobalSearchCategory c : {GlobalSearchCategory::quote, GlobalSearchCategory::purchase}) {
        // at() throws if the category is missing, so the results need an entry for both.
        for (const auto& hit : results.categories.at(c)) {
            if (n++ >= 2000)
                break;
            PoDraftModel d = PoDraftModel::fromJson(Json{{"id", toStd(hit.id)},
                                                         {"order_type", c == GlobalSearchCategory::quote ? "QUOTE" : "PO"},
                                                         {"buyer_internal_po", toStd(hit.label)}});
            // Set on the model after reading. The generator has another seed than the reply's, so
            // a draft's date generally differs from its hit's.
            d.createdDate = QDateTime(QDate(2026, 1, 1).addDays(-int(rng.bounded(500))), QTime(9, 0));
            (c == GlobalSearchCategory::quote ? records.quotes : records.purchaseOrders).push_back(std::move(d));
        }
    }
    return records;
}

void BM_MergeGroupAndSortHits(benchmark::State& state)
{
    // Hits and drafts are prepared once and only read in the loop, so each pass merges and sorts
    // the same input.
    const GlobalSearchResults results = parsedHits();
    const SearchResultRecords records = loadedRecords(results);
    const auto sort = SavedSearchSortOption(state.range(0));
    for (auto _ : state) {
        const SearchResultRows rows = mergeSearchResultRows(results, records);
        // The day is fixed, so the grouping does not change with the date of the run.
        const auto entries = searchResultEntries(rows, sort, QDate(2026, 1, 14));
        benchmark::DoNotOptimize(entries.size());
    }
    state.SetLabel(savedSearchSortOptionLabel(sort).toStdString());
}
BENCHMARK(BM_MergeGroupAndSortHits)
    ->Arg(int(SavedSearchSortOption::newestToOldest))
    ->Arg(int(SavedSearchSortOption::aToZ))
    ->Unit(benchmark::kMillisecond);

// The panel on screen re-sorting 5,000 hits: rebuild plus the view's relayout.
void BM_ResultsPanelResort(benchmark::State& state)
{
    const GlobalSearchResults results = parsedHits();
    ProviderContainer container(std::vector<ProviderOverride>{globalSearchSourceProvider.overrideWith([results](Ref&) {
        auto source = std::make_shared<GlobalSearchSource>();
        // Replaces the real search. The lambda holds its own copy of the hits and returns them
        // without awaiting anything, whatever text is asked for.
        source->search = [results](QString, QString) -> QCoro::Task<GlobalSearchResults> { co_return results; };
        return source;
    })});
    container.read(globalSearchProvider).onTextChanged(QStringLiteral("w8x"));
    QElapsedTimer waited;
    // The search delivers through the event loop, so it is pumped until hits arrive, for at most
    // five seconds.
    waited.start();
    while (container.read(globalSearchProvider).state().results.allItems().empty() && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    GlobalSearchLeftPanel panel(container, [](const GlobalSearchResultItem&) {});
    panel.resize(320, 900);
    panel.show();
    QApplication::processEvents();
    // If the wait ran out, the panel is short of hits and the run ends as an error instead of
    // timing an empty list. The check is a lower bound, so further entries are allowed.
    if (panel.entries().size() < std::size_t(kHits))
        state.SkipWithError("the panel did not take the hits");
    int i = 0;
    for (auto _ : state) {
        // Switches the order on each pass, A to Z first, because setting the same option again
        // might leave nothing to sort.
        panel.setSortOption(++i % 2 ? SavedSearchSortOption::aToZ : SavedSearchSortOption::newestToOldest);
        // Lays out at once, so that the view's work falls into this pass and is not left for later
        // events.
        panel.listView()->doItemsLayout();
        benchmark::DoNotOptimize(panel.entries().size());
    }
}
BENCHMARK(BM_ResultsPanelResort)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Checked before the QApplication is built, as its constructor reads the variable. A platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Stops with exit code 1 on arguments the library did not take, before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
