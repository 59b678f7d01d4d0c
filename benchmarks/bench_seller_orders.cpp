// 2,000 offered orders as the available-orders reply brings them: decoded
// from JSON text, read, split into the preview slice's groups and sorted (a
// load); the same from the decoded reply; the bytes decoded as the worker
// thread does it and the grouping and sorting left to the UI thread; and
// re-sorted alone (a sort change).

#include "core/utils/json.h"
#include "features/seller_orders/seller_order.h"
#include "features/seller_orders/seller_order_groups.h"
#include "features/seller_orders/seller_order_service.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/seller_orders/preview_order_list.h"

#include <QApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// Generates one deterministic reply and times the stages that turn it into sorted groups, each
// benchmark moving a different share of the work ahead of its loop. Comparing them shows what
// parsing, reading, and grouping with sorting each cost. The last benchmark goes on to a real
// widget, feeding it rows converted from the same orders and ticking its clock. That is why main
// sets up a full QApplication and theme rather than a core application.
constexpr int kOffers = 2000;

// Offers shaped like the backend's: one to six lines, shapes, two dates, half pending, some hidden.
QByteArray offersReply(int count)
{
    static const char* const kShapes[] = {"Angle", "Plate", "Beam", "Tube", "Channel", "Flat Bar", "Pipe", "Round Bar"};
    static const char* const kCities[] = {"Houston", "Dallas", "Tulsa", "Chicago", "Denver", "Austin"};
    // The fixed seed gives the same offers on every run. Draws are taken in sequence, so adding,
    // removing or reordering one changes the random values of everything after it.
    QRandomGenerator rng(7);
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        // For i = 4 this gives S30004-2. The first number is unique to the offer and the suffix
        // cycles through 1 to 3.
        const QString po = QStringLiteral("S%1-%2").arg(30000 + i).arg(1 + i % 3);
        Json order = Json::object();
        order["id"] = toStd(QStringLiteral("offer-%1").arg(i));
        order["buyer_po_number"] = toStd(po);
        order["claimed_by"] = i % 2 ? "READY_TO_CLAIM" : "PENDING";
        order["is_order_hidden"] = i % 17 == 0;
        order["is_order_view"] = i % 5 == 0;
        order["payment_method"] = i % 9 == 0 ? "mardex_pay" : "ach";
        order["seller_po_price"] = rng.bounded(90000.0);
        // Only every fourth offer is taxed, and only then is a number drawn.
        order["seller_sales_tax"] = i % 4 ? 0.0 : rng.bounded(900.0);
        order["state_id"] = 1 + int(rng.bounded(51));
        order["total_weight"] = rng.bounded(40000.0);
        order["zip"] = "77002";
        order["city"] = kCities[i % 6];
        order["line1"] = "1200 Main St";
        // The day stays within 1 to 28, so it is valid in any month, and each part is padded to
        // two digits: i = 30 gives 2026-03-03T06:30:11.5. Unlike the two dates below, this one
        // carries no zone suffix.
        order["created_date"] = toStd(QStringLiteral("2026-03-%1T%2:%3:11.5")
                                          .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                          .arg(i % 24, 2, 10, QLatin1Char('0'))
                                          .arg(i % 60, 2, 10, QLatin1Char('0')));
        order["ach_po_approved_date"] = "2026-03-02T10:00:00Z";
        order["delivery_date"] = "2026-04-10T05:00:00Z";
        order["freight_term"] = i % 11 ? "Prepaid" : "Will Call";
        order["buyer_internal_po"] = toStd(QStringLiteral("JOB-%1").arg(i));
        Json items = Json::array();
        // Line counts cycle from 1 to 6, which makes 6,996 lines over 2,000 offers.
        const int lines = 1 + i % 6;
        for (int l = 0; l < lines; ++l) {
            // The shape index moves on with the line, and as an offer has at most six lines and
            // there are eight shapes, no shape repeats within an offer. Only the first line is
            // marked domestic.
            items.push_back(Json{{"id", toStd(po + QStringLiteral("-%1").arg(l))}, {"po_line", l + 1},
                                 {"description", "W8X18 A992 40'"}, {"qty", 20 + l}, {"qty_unit", "FT"},
                                 {"price_unit", "FT"}, {"seller_price_per_unit", 24.5}, {"seller_line_total", 490.0},
                                 {"total_weight", 360.0}, {"shape", kShapes[(i + l) % 8]}, {"product_id", 100 + l},
                                 {"buyer_po_number", toStd(po)}, {"domestic_material_only", l == 0}});
        }
        order["items"] = std::move(items);
        list.push_back(std::move(order));
    }
    // Returned as text rather than as a Json value, so that callers can choose whether parsing
    // falls inside their timing.
    return dumpJson(list);
}

const SellerShipmentPreferences& preferences()
{
    // Kept static so that the calls inside the timed loops only fetch a reference.
    static const SellerShipmentPreferences prefs{{44, 37, 14}, true};
    return prefs;
}

void BM_ParseGroupSort2000(benchmark::State& state)
{
    const QByteArray text = offersReply(kOffers);
    for (auto _ : state) {
        // Parsing sits inside the loop here, so every pass pays for the text, the typed orders and
        // the groups, including freeing them.
        const std::vector<SellerOrder> orders = sellerOrdersFromReply(Json::parse(text.constData(), text.constData() + text.size()));
        SellerOrderGroups groups = sortSellerOrderGroups(sellerOrderGroups(orders, SellerOrderMode::preview, preferences()),
                                                         SellerOrderSort::newestFirst);
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_ParseGroupSort2000)->Unit(benchmark::kMillisecond);

// The reply already decoded (as the HTTP client hands it over): read, group, sort.
void BM_ReadGroupSort2000(benchmark::State& state)
{
    const QByteArray text = offersReply(kOffers);
    // Parsed ahead of the loop; the difference from the benchmark above is the cost of the JSON
    // text alone.
    const Json reply = Json::parse(text.constData(), text.constData() + text.size());
    for (auto _ : state) {
        const std::vector<SellerOrder> orders = sellerOrdersFromReply(reply);
        SellerOrderGroups groups = sortSellerOrderGroups(sellerOrderGroups(orders, SellerOrderMode::preview, preferences()),
                                                         SellerOrderSort::newestFirst);
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_ReadGroupSort2000)->Unit(benchmark::kMillisecond);

// The load as the app runs it: the reply's bytes decoded (on the worker thread), then what is left
// for the UI thread once the orders arrive: grouping and sorting.
void BM_DecodeBytes2000(benchmark::State& state)
{
    const QByteArray text = offersReply(kOffers);
    for (auto _ : state) {
        std::vector<SellerOrder> orders = sellerOrdersFromReplyBytes(text);
        benchmark::DoNotOptimize(orders);
    }
}
BENCHMARK(BM_DecodeBytes2000)->Unit(benchmark::kMillisecond);

void BM_UiThreadGroupSort2000(benchmark::State& state)
{
    const QByteArray text = offersReply(kOffers);
    // The orders stay constant across passes, so each grouping starts from the order of arrival
    // and not from an already sorted list.
    const std::vector<SellerOrder> orders = sellerOrdersFromReplyBytes(text);
    for (auto _ : state) {
        SellerOrderGroups groups = sortSellerOrderGroups(sellerOrderGroups(orders, SellerOrderMode::preview, preferences()),
                                                         SellerOrderSort::newestFirst);
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_UiThreadGroupSort2000)->Unit(benchmark::kMillisecond);

void BM_Resort2000(benchmark::State& state)
{
    const QByteArray text = offersReply(kOffers);
    const std::vector<SellerOrder> orders = sellerOrdersFromReply(Json::parse(text.constData(), text.constData() + text.size()));
    int sort = 0;
    for (auto _ : state) {
        // Steps through sort choices 0 to 5 in turn, so the reported time is a mean over them. The
        // sorted list is a new vector, and making it is part of the measured cost.
        std::vector<SellerOrder> sorted = sortSellerOrders(orders, allSellerOrderSorts()[std::size_t(sort++ % 6)]);
        benchmark::DoNotOptimize(sorted);
    }
}
BENCHMARK(BM_Resort2000)->Unit(benchmark::kMillisecond);

// The preview list open on 2,000 offers at the window's height: one tick moves
// the countdowns of the rows in view and nothing else.
void BM_PreviewTick2000(benchmark::State& state)
{
    const QByteArray text = offersReply(kOffers);
    const std::vector<SellerOrder> orders =
        sellerOrdersFromReply(Json::parse(text.constData(), text.constData() + text.size()));
    // One base time serves both the row conversion and the ticks, so the countdowns start from a
    // common moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<PreviewOrder> rows;
    rows.reserve(orders.size());
    for (const SellerOrder& o : orders)
        rows.push_back(sellerOrderToPreviewOrder(o, 3, false, SellerOrderMode::preview, QStringLiteral("TX"), now));
    PreviewOrderListConfig config;
    config.title = QStringLiteral("Preview Orders");
    PreviewOrderList list(config);
    list.resize(340, 1000);
    list.setOrders(rows);
    list.toggleAll();
    list.show();
    // Handles the events pending from showing the list, so that this first work is not charged to
    // the first tick.
    QCoreApplication::processEvents();
    qint64 second = 0;
    for (auto _ : state) {
        // Time is simulated: each pass moves the clock on by one second however long the pass
        // took. Events are processed inside the timing so that repaints queued by the tick are
        // counted.
        list.tick(now.addSecs(++second));
        QCoreApplication::processEvents();
    }
    // Reports how many rows the list has actually built, the figure to read the tick time against.
    state.counters["built_rows"] = double(list.allGroup()->builtRows().size());
}
BENCHMARK(BM_PreviewTick2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Installed once the application exists and before any benchmark creates a widget, so the
    // preview list is built under the theme.
    AppTheme::install(app, AppTheme::dark());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
