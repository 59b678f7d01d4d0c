// The closing lists at their largest: 5,000 cash-in-advance orders with
// 100,000 lines decoded from the reply, and one search keystroke over them
// (search, page of 10, cut from the whole list).

#include "features/admin/frame/admin_grid.h"
#include "features/admin/order_actions/admin_order_actions_models.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

constexpr int kOrders = 5000;
constexpr int kLinesPerOrder = 20;

// The text is built on the first call and kept in a static, so both benchmarks use identical
// input. Each calls this before its loop, which keeps the cost of generating it out of the
// timings.
QByteArray replyText()
{
    static const QByteArray text = [] {
        static const char* const kProducts[] = {"W8X18 Wide Flange Beam\r\n20 ft lengths\r\nA992",
                                                "HSS 4 x 4 x 1/4\nA500 Grade B\n24 ft", "Plate 1/2 x 96 x 240\nA36",
                                                "Angle 3 x 3 x 1/4\r\n20 ft"};
        Json orders = Json::array();
        // Counts on across orders, so the line ids run from 1 to 100,000 without repeats, while
        // po_line starts again at 1 in each order. The product depends on order plus line, so
        // neighbouring orders start with different texts.
        int lineId = 1;
        for (int o = 0; o < kOrders; ++o) {
            Json lines = Json::array();
            for (int l = 0; l < kLinesPerOrder; ++l)
                lines.push_back(Json{{"id", QString::number(lineId++)},
                                     {"po_line", l + 1},
                                     {"description", kProducts[(o + l) % 4]},
                                     {"buyer_paid", "0.00"},
                                     {"price", QString::number(120.5 + l, 'f', 2)},
                                     {"deposit_amount", "0.00"},
                                     {"due_amount", QString::number(120.5 + l, 'f', 2)}});
            // The numbers run from S-ACH-100000 to S-ACH-104999, so the search text "s-ach-1042"
            // used below corresponds to the hundred orders from 104200 to 104299. Every third
            // order, starting with the first, is paid by WIRE: 1,667 of the 5,000.
            orders.push_back(Json{{"buyer_po_number", QStringLiteral("S-ACH-%1").arg(100000 + o)},
                                  {"buyer_internal_po", QStringLiteral("BUY-%1").arg(7000 + o)},
                                  {"payment_method", o % 3 ? "ACH_CREDIT" : "WIRE"},
                                  {"sales_tax", QString::number(o * 1.37, 'f', 2)},
                                  {"buyer_po_price", QString::number(2410.0 + o, 'f', 2)},
                                  {"deposit_amount", "0.00"},
                                  {"buyer_credit", "0.00"},
                                  {"total_buyer_paid", "0.00"},
                                  {"total_due_amount", QString::number(2410.0 + o, 'f', 2)},
                                  {"purchase_order_lines", lines}});
        }
        return dumpJson(orders);
    }();
    return text;
}

void BM_AchCloseListDecoded(benchmark::State& state)
{
    const QByteArray text = replyText();
    for (auto _ : state) {
        // Parsing is inside the loop, so the time covers the whole way from bytes to rows,
        // including freeing both at the end of each pass.
        const Json body = *tryParseJson(text);
        auto rows = adminRowsOf<AchCloseOrderRow>(body, &AchCloseOrderRow::fromJson);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["orders"] = kOrders;
    state.counters["lines"] = kOrders * kLinesPerOrder;
}
BENCHMARK(BM_AchCloseListDecoded)->Unit(benchmark::kMillisecond);

void BM_AchCloseListSearched(benchmark::State& state)
{
    // Decoded once outside the loop, so only the search and the cut to a page are timed.
    const auto rows = adminRowsOf<AchCloseOrderRow>(*tryParseJson(replyText()), &AchCloseOrderRow::fromJson);
    const QStringList keystrokes{QStringLiteral("s"), QStringLiteral("s-a"), QStringLiteral("s-ach-1042"),
                                 QStringLiteral("wire"), QStringLiteral("2419")};
    int i = 0;
    for (auto _ : state) {
        // Asks for page 1 with 10 rows. The five search texts take turns, the sixth pass using "s"
        // again, so the reported time is an average over broad and narrow searches.
        const AdminGridQuery query{1, 10, keystrokes[i++ % keystrokes.size()]};
        const auto page = AdminGridPage<AchCloseOrderRow>::fromLocal(rows, query, achCloseOrderSearchTexts);
        benchmark::DoNotOptimize(page.total);
    }
}
BENCHMARK(BM_AchCloseListSearched)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv. Whatever is left is reported as
    // an error and ends the run before any benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
