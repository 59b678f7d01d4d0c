// The order list pane with 5,000 orders: the cards shown after a reply
// (grouping, sorting and the list view's layout, painting only what is
// visible), and one realtime event that changes one card.

#include "ui/desktop/order_management/order_list/order_list_rules.h"
#include "ui/desktop/order_management/order_list/order_management_order_list.h"

#include <QApplication>
#include <QListView>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

constexpr int kOrders = 5000;

const QDateTime& benchNow()
{
    static const QDateTime now(QDate(2026, 3, 12), QTime(15, 30));
    return now;
}

// Cards as the backend's order rows map to them: dates over two years, one in eight disputed.
std::shared_ptr<const std::vector<OrderManagementListItem>> orderCards(int count)
{
    static const char* const kJobs[] = {"Dock beams", "Mezzanine angles", "Yard fence", "Plate run", "Tube order",
                                        "Stair stringers", "Shop stock", "Canopy", "Trailer deck", "Grating"};
    QRandomGenerator rng(7);
    auto items = std::make_shared<std::vector<OrderManagementListItem>>();
    items->reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        OrderManagementListItem c;
        c.id = QString::number(100000 + i);
        c.buyerInternalPo = QStringLiteral("JOB-%1 %2").arg(1000 + rng.bounded(9000)).arg(kJobs[i % 10]);
        c.poNumber = QStringLiteral("P%1").arg(700000 + i);
        c.amount = rng.bounded(250000.0);
        c.amountText = QStringLiteral("$%1").arg(c.amount, 0, 'f', 2);
        c.listDate = benchNow().addSecs(-qint64(rng.bounded(2 * 365 * 24 * 3600)));
        c.weightText = QStringLiteral("%1 LBS").arg(rng.bounded(60000));
        if (i % 3 == 0)
            c.location = QStringLiteral("Tulsa, OK");
        c.counterpartyLine = QStringLiteral("Fulfilled By: Red River Steel");
        c.deliverByLine = QStringLiteral("Deliver By: 3/05/26");
        if (i % 8 == 0)
            c.disputeCount = 1 + i % 3;
        items->push_back(std::move(c));
    }
    return items;
}

void BM_GroupAndSortOrders(benchmark::State& state)
{
    const auto cards = orderCards(kOrders);
    const auto sort = static_cast<OrderListSort>(state.range(0));
    for (auto _ : state) {
        auto rows = flattenOrderListGroups(buildOrderListGroups(*cards, sort, benchNow()));
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(orderListSortLabel(sort).toStdString());
}
BENCHMARK(BM_GroupAndSortOrders)
    ->Arg(int(OrderListSort::newestToOldest))
    ->Arg(int(OrderListSort::aToZ))
    ->Arg(int(OrderListSort::highestToLowest))
    ->Unit(benchmark::kMillisecond);

// The reply's cards reach a pane on screen: grouped, laid out and the visible rows painted.
void BM_OrderListShown(benchmark::State& state)
{
    const auto cards = orderCards(kOrders);
    for (auto _ : state) {
        OrderManagementOrderList list({}, std::nullopt, nullptr);
        list.setNow([] { return benchNow(); });
        list.resize(340, 1000);
        list.show();
        list.setItems(cards);
        list.listView()->doItemsLayout();
        benchmark::DoNotOptimize(list.grab());
    }
}
BENCHMARK(BM_OrderListShown)->Unit(benchmark::kMillisecond);

// One realtime upsert: one card's amount changes and the pane regroups and repaints.
void BM_OrderListOneEvent(benchmark::State& state)
{
    auto cards = orderCards(kOrders);
    OrderManagementOrderList list({}, cards->front().id, nullptr);
    list.setNow([] { return benchNow(); });
    list.resize(340, 1000);
    list.show();
    list.setItems(cards);
    QApplication::processEvents();
    int serial = 0;
    for (auto _ : state) {
        auto next = std::make_shared<std::vector<OrderManagementListItem>>(*cards);
        (*next)[std::size_t(serial++ % kOrders)].amountText = QStringLiteral("$1.00");
        list.setItems(next);
        list.listView()->doItemsLayout();
        benchmark::DoNotOptimize(list.listView()->viewport()->grab());
    }
}
BENCHMARK(BM_OrderListOneEvent)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
