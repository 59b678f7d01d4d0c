// Repricing a 500-line draft: every line priced from its unit prices with the
// bundle fee and weight brackets, then the draft's weight and material total;
// and the same draft repriced through the order controller (one pricing reply
// for all lines, applied line by line, charges refreshed) with the server's
// line ids merged back in; and that merge of the server's line ids alone.

#include "core/config/runtime_client.h"
#include "core/providers/core_providers.h"
#include "core/storage/preferences.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/purchase_order/controller/po_controller_seams.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/utils/pricing_engine.h"
#include "seed/seed_data.h"

#include <benchmark/benchmark.h>

#include <QLoggingCategory>

#include <vector>

using namespace ferrolyn;

namespace {

// Measures repricing at three depths: the pricing functions alone, the whole controller path, and
// the merge of server ids alone. makeDraft produces the lines and a parallel list of unit prices
// that all three start from. The controller run swaps its providers for in-memory ones, with
// InstantBackend answering the pricing call, so no network is involved. The two benchmarks that
// change a lines notifier reload it before each iteration with the timer paused.
struct Draft {
    std::vector<CreatePoLine> lines;
    std::vector<UnitPriceMap> prices;
    std::vector<BundleMultiplierBracket> brackets;
};

// Lines and prices are pushed in pairs, so prices[i] belongs to lines[i]; BM_RepriceDraft depends
// on that. The fixed second argument to catalogueRows keeps the draft the same from run to run.
Draft makeDraft(int count)
{
    Draft draft;
    const Json rows = devbackend::catalogueRows(count, 11);
    const QStringList units{QStringLiteral("PC"), QStringLiteral("FT"), QStringLiteral("LB"), QStringLiteral("CWT")};
    int n = 0;
    for (const Json& row : rows) {
        // Numbers start at 1, the same numbering the server lines below use with lineNumber = i +
        // 1.
        CreatePoLine line = CreatePoLine::empty(++n);
        line.product = makeProductRow(row);
        line.quantity = 1 + (n * 7) % 240;
        line.quantityUnit = units[n % units.size()];
        // Dividing by 3 makes the pricing unit change more slowly than the quantity unit, so the
        // pairs vary: n = 1 gives FT with PC, n = 3 gives CWT with FT, n = 12 gives PC with PC.
        line.pricingUnit = units[(n / 3) % units.size()];
        draft.lines.push_back(line);
        UnitPriceMap prices;
        // Ranges from 0.4 to 10.0. For n = 10 it is 1.4, which gives LB 1.4, CWT 140, FT 16.8 and
        // PC 336.
        const double base = 0.4 + (n % 97) / 10.0;
        prices.insert(QStringLiteral("LB"), base);
        prices.insert(QStringLiteral("CWT"), base * 100);
        prices.insert(QStringLiteral("FT"), base * 12);
        prices.insert(QStringLiteral("PC"), base * 240);
        draft.prices.push_back(prices);
    }
    // Neighbouring brackets share their bound, and the last one has no upper limit.
    draft.brackets = {{0, 2000, 1.5}, {2000, 10000, 1.2}, {10000, std::nullopt, 0}};
    return draft;
}

void BM_RepriceDraft(benchmark::State& state)
{
    const Draft draft = makeDraft(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The weight of the whole draft goes into the pricing of each line, so it has to be known
        // before the first line is priced.
        const double weight = calculateTotalWeight(draft.lines);
        std::vector<CreatePoLine> priced;
        priced.reserve(draft.lines.size());
        for (size_t i = 0; i < draft.lines.size(); ++i)
            priced.push_back(applyPriceToLine(25, true, draft.lines[i], draft.brackets, draft.prices[i], weight));
        const MaterialTotals totals = calculateMaterialTotalPrice(priced);
        benchmark::DoNotOptimize(totals.materialTotal);
    }
    // Counts lines, not passes, so the reported rate is lines per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RepriceDraft)->Arg(500)->Unit(benchmark::kMicrosecond);

// Answers at once: every call completes without suspending.
class InstantBackend : public PoControllerBackend {
public:
    std::vector<WeightBracket> brackets{{500, 2000}, {2000, std::nullopt}};

    QCoro::Task<std::vector<WeightBracket>> weightBrackets() override
    {
        // Returns a local copy, so the member keeps its brackets for the next call.
        std::vector<WeightBracket> copy = brackets;
        co_return copy;
    }
    QCoro::Task<AdminCheckoutConfig> checkoutConfig() override { co_return AdminCheckoutConfig(); }
    QCoro::Task<ProductPriceMap> calculatePrices(QString, QList<qint64> ids, QString, double) override
    {
        ProductPriceMap out;
        for (qint64 id : ids) {
            // Same price pattern as makeDraft, but driven by the product id and with lower-case
            // unit keys. Id 5000 leaves 53 after % 97, so base is 5.7 and cwt is 570.
            const double base = 0.4 + (id % 97) / 10.0;
            out.insert(QString::number(id), UnitPriceMap{{QStringLiteral("lb"), base},
                                                         {QStringLiteral("cwt"), base * 100},
                                                         {QStringLiteral("ft"), base * 12},
                                                         {QStringLiteral("pc"), base * 240}});
        }
        co_return out;
    }
    QCoro::Task<Json> calculateOrderCharges(Json) override { co_return Json::object(); }
    QCoro::Task<QString> saveDraft(Json) override { co_return QStringLiteral("d1"); }
    QCoro::Task<std::vector<PoDraftLineModel>> fetchDraftLines(QString, PoMode) override
    {
        co_return std::vector<PoDraftLineModel>{};
    }
    QCoro::Task<void> deleteDrafts(QStringList) override { co_return; }
    QCoro::Task<void> updatePricing(QString) override { co_return; }
};

// Hands the number of priced entries back through the pointer, or 0 when the controller returns no
// prices. The caller reads it as soon as the call returns, without awaiting the task; that works
// only while nothing awaited on the way suspends, which is why the backend answers at once.
QCoro::Task<void> repriceOnce(PurchaseOrderController* controller, qsizetype* priced)
{
    const auto prices = co_await controller->onPriceIntegrationTriggered();
    *priced = prices ? prices->size() : 0;
}

void BM_ControllerRepriceAndMerge(benchmark::State& state)
{
    // Silences the info messages so that log output does not count towards the timing.
    QLoggingCategory::setFilterRules(QStringLiteral("ferrolyn.*.info=false"));
    const int count = static_cast<int>(state.range(0));
    Draft draft = makeDraft(count);
    std::vector<PoDraftLineModel> serverLines;
    for (int i = 0; i < count; ++i) {
        Json row = **draft.lines[static_cast<size_t>(i)].product;
        // Gives each line its own id, 5000 to 5499 for 500 lines. The backend's reply is keyed by
        // id, so lines sharing an id would share one entry and the reply would hold fewer entries
        // than there are lines.
        row["Product_ID"] = 5000 + i;
        draft.lines[static_cast<size_t>(i)].product = makeProductRow(row);
        PoDraftLineModel line;
        line.lineNumber = i + 1;
        line.id = QStringLiteral("cart-%1").arg(i);
        serverLines.push_back(line);
    }
    auto client = std::make_shared<ValueNotifier<ClientConfig>>(ClientConfig{});
    DecryptionEntity keys;
    keys.excel_decryption_key = QStringLiteral("key");
    ProviderContainer container({
        poControllerBackendProvider.overrideWithValue(std::make_shared<InstantBackend>()),
        preferenceStoreProvider.overrideWithValue(std::make_shared<MemoryPreferenceStore>()),
        clientConfigProvider.overrideWithValue(client),
        decryptionEntityProvider.overrideWithValue(
            std::make_shared<ValueNotifier<std::optional<DecryptionEntity>>>(keys)),
    });
    PoHeaderFormModel header;
    header.shippingDetails.zip = QStringLiteral("10001");
    container.read(poHeaderFallbackProviderFor(PoMode::Quote)).set(header);
    PurchaseOrderController& controller = container.read(purchaseOrderControllerProvider(PoMode::Quote));
    // The same id that InstantBackend::saveDraft returns, so a save during repricing does not name
    // a different draft.
    container.read(selectedDraftIdProviderFor(PoMode::Quote)).set(QStringLiteral("d1"));
    PoLinesNotifier& lines = container.read(poLinesProviderFor(PoMode::Quote));
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the unpriced lines without server ids. Otherwise later iterations would start
        // from lines that were already priced and merged.
        lines.loadFromLines(draft.lines);
        state.ResumeTiming();
        qsizetype priced = 0;
        repriceOnce(&controller, &priced);
        // Guards the measurement: a run that priced only some of the lines would look fast and is
        // reported as an error instead.
        if (priced != count)
            state.SkipWithError("not every line was priced");
        lines.mergeCartItemIds(serverLines);
        benchmark::DoNotOptimize(lines.lines().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ControllerRepriceAndMerge)->Arg(500)->Unit(benchmark::kMicrosecond);

// The back-fill after every save of the open draft: the server's line ids handed to
// the draft's lines, nothing else.
void BM_MergeCartItemIds(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const Draft draft = makeDraft(count);
    std::vector<PoDraftLineModel> serverLines;
    serverLines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        PoDraftLineModel line;
        line.lineNumber = i + 1;
        line.id = QStringLiteral("cart-%1").arg(i);
        serverLines.push_back(line);
    }
    PoLinesNotifier lines;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous merge filled in the ids, so the lines are reloaded to give each timed merge
        // the same work.
        lines.loadFromLines(draft.lines);
        state.ResumeTiming();
        lines.mergeCartItemIds(serverLines);
        benchmark::DoNotOptimize(lines.lines().data());
    }
    // Checked once, outside the timing. With 500 lines the last one must carry cart-499.
    if (lines.lines().back().cartItemId != serverLines.back().id)
        state.SkipWithError("the last line did not get its server id");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeCartItemIds)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
