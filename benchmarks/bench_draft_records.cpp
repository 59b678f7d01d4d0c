// The draft list with 2,000 drafts: grouping into date buckets and sorting
// (the work of every rebuild), and a full host update of the list widget,
// whose view paints only the visible cards.

#include "core/providers/provider.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/draft_records/record_list_rules.h"

#include <QApplication>
#include <QListView>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

constexpr int kDrafts = 2000;

// A fixed moment rather than the clock, so the drafts fall into the same date buckets on each run.
const QDateTime& benchNow()
{
    static const QDateTime now(QDate(2025, 3, 12), QTime(15, 30));
    return now;
}

// Drafts as the list receives them: server order, dates over 18 months, one in ten converted.
std::vector<RecordItem> draftItems(int count)
{
    static const char* const kJobs[] = {"Dock beams", "Mezzanine angles", "Yard fence", "Plate run", "Tube order",
                                        "Stair stringers", "Shop stock", "Canopy", "Trailer deck", "Grating"};
    // The fixed seed gives the same drafts each time. The values depend on the order of the draws,
    // so an added or moved draw changes the ones after it.
    QRandomGenerator rng(42);
    std::vector<RecordItem> items;
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RecordItem r;
        r.id = QStringLiteral("draft-%1").arg(i);
        // bounded(9000) gives 0 to 8999, so the job numbers run from 1000 to 9999.
        r.title = QStringLiteral("JOB-%1 %2").arg(1000 + rng.bounded(9000)).arg(QString::fromLatin1(kJobs[i % 10]));
        r.amount = formatCardMoney(rng.bounded(250000.0));
        r.location = QStringLiteral("Tulsa, OK");
        r.weight = formatCardWeight(rng.bounded(60000.0));
        // The bound is 46,656,000 seconds, or 540 days, which still fits an int. The draw is
        // subtracted, so no draft lies in the future.
        r.date = benchNow().addSecs(-static_cast<qint64>(rng.bounded(18 * 30 * 24 * 3600)));
        r.dateLabel = formatCardDate(r.date);
        r.isConverted = rng.bounded(10) == 0;
        items.push_back(std::move(r));
    }
    return items;
}

void BM_GroupAndSortDrafts(benchmark::State& state)
{
    const std::vector<RecordItem> items = draftItems(kDrafts);
    // The benchmark argument is the sort option's enum value, as registered below.
    const auto sort = static_cast<RecordSortOption>(state.range(0));
    const QSet<QString> pending{QStringLiteral("draft-3"), QStringLiteral("draft-17")};
    for (auto _ : state) {
        RecordListLayout layout = buildRecordListLayout(items, sort, pending, benchNow());
        benchmark::DoNotOptimize(layout);
    }
    state.SetLabel(recordSortOptionLabel(sort).toStdString());
}
BENCHMARK(BM_GroupAndSortDrafts)
    ->Arg(static_cast<int>(RecordSortOption::newestToOldest))
    ->Arg(static_cast<int>(RecordSortOption::oldestToNewest))
    ->Arg(static_cast<int>(RecordSortOption::aToZ))
    ->Unit(benchmark::kMillisecond);

// One realtime update of the list on screen: a draft added to 2,000.
void BM_RecordListHostUpdate(benchmark::State& state)
{
    // The list is built on the container, so the container is declared first and outlives it.
    ProviderContainer container;
    std::vector<RecordItem> items = draftItems(kDrafts);
    RecordListInputs in;
    in.title = QStringLiteral("PURCHASING");
    in.items = items;
    in.selectedId = items.front().id;
    in.onSelect = [](const QString&) {};
    RecordList list(container, in);
    list.resize(320, 900);
    list.show();
    // Handles the events of the first show before timing starts.
    QApplication::processEvents();
    int serial = 0;
    for (auto _ : state) {
        RecordItem added = items.front();
        // A new id on each pass makes the added draft one the list has not seen. Its other fields
        // are copied from the first draft.
        added.id = QStringLiteral("new-%1").arg(serial++);
        // Starts again from the 2,000 drafts, so each update shows 2,001 instead of a list that
        // keeps growing. This copy is part of the measured time.
        in.items = items;
        in.items.insert(in.items.begin(), added);
        list.setInputs(in);
        // Forces the layout now, as the view may otherwise put it off to the event loop, which
        // does not run here.
        list.listView()->doItemsLayout();
        benchmark::DoNotOptimize(list.shownIds().size());
    }
}
BENCHMARK(BM_RecordListHostUpdate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Applies only when no platform is set, so the benchmark can still be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows. Whatever is left is an error, so a mistyped flag ends
    // the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
