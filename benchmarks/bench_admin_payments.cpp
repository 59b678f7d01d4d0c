// The payment tools over data shaped like a busy tenant: a ledger of 10,000
// orders and 5,000 payees read and narrowed per keystroke, one keystroke in an
// amount field (check and money text), and 20,000 status rows filtered,
// searched, paged and totalled.

#include "features/admin/frame/admin_format.h"
#include "features/admin/frame/admin_grid.h"
#include "features/admin/payments/cass_payment_status.h"
#include "features/admin/payments/make_a_payment_service.h"

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// Raw JSON replies are generated once per benchmark and turned into the feature's own row types,
// so the timed loops run the real readers, filters and formatters. The ledger and payee replies
// serve two benchmarks: one reads them up front and times only the narrowing of option texts, the
// other times only the reading. The amount and status benchmarks make their own input. PO numbers
// are zero-padded to a fixed width, so row 12 becomes "PO-900012".
Json ledgerReply(int n)
{
    Json rows = Json::array();
    // The fields deliberately vary in type: amounts come as numbers and as text, and seller names
    // can be null. Row 0 is BNPL with no seller name, setup 0 and an overlay; row 1 is ACH with a
    // name, setup 1 and no overlay.
    for (int i = 0; i < n; ++i)
        rows.push_back(Json{{"PO_NUMBER", toStd(QStringLiteral("PO-9%1").arg(i, 5, 10, QLatin1Char('0')))},
                            {"BUYER_METHOD_OF_PAYMENT", i % 3 ? "ACH (credit)" : "BNPL"},
                            {"IS_BNPL", i % 3 == 0},
                            {"SELLER_MAIN_COMPANY_NAME", i % 7 ? Json("Gulf Coast Metals") : Json(nullptr)},
                            {"SELLER_SETUP", i % 5 ? 1 : 0},
                            {"EXTENDED", 1800.5 + i},
                            {"TOTAL_TO_SELLER", 1800.5 + i},
                            {"BALANCE_DUE_SELLER", "1200.25"},
                            {"SELLER_STATEMENT_DESCRIPTOR", "FERROLYN"},
                            {"TOTAL_SALES_TAX", 126},
                            {"BALANCE_DUE_SALES_TAX", 126},
                            {"seller_overlay", i % 50 == 0},
                            {"overlay_message", nullptr}});
    return rows;
}

// Returns an array with a single object that holds both payee lists. Every fourth payee goes to
// mardex_seller, so 5,000 payees split into 1,250 there and 3,750 in adhoc_seller.
Json payeeReply(int n)
{
    Json adhoc = Json::array();
    Json mardex = Json::array();
    for (int i = 0; i < n; ++i) {
        // Multiplying by 7919 shuffles the company numbers: with n = 5000 they run 0, 2919, 838
        // and so on, each used once because the two numbers share no factor. Even rows have a null
        // seller name, and as the mardex rows are multiples of four, none of them has a name.
        Json p{{"seller_name", i % 2 ? Json("Dana") : Json(nullptr)},
               {"company_name", toStd(QStringLiteral("Company %1 Steel").arg((i * 7919) % n))},
               {"account_number", "xxxxxx4321"},
               {"routing_number", "xxxxx0021"},
               {"cass_unique_id", toStd(QStringLiteral("ADH%1").arg(i, 8, 10, QLatin1Char('0')))}};
        (i % 4 ? adhoc : mardex).push_back(p);
    }
    return Json::array({Json{{"adhoc_seller", adhoc}, {"mardex_seller", mardex}}});
}

// The picker's rule: every option containing the typed text, in lower case.
QStringList narrowed(const QStringList& options, const QString& typed)
{
    // The needle is lowered once, but each option is lowered again on every call, and that cost is
    // part of the measurement. An empty text is contained in every option, so it returns the whole
    // list in its order.
    const QString needle = typed.toLower();
    QStringList out;
    for (const QString& o : options)
        if (o.toLower().contains(needle))
            out << o;
    return out;
}

void BM_LedgerAndPayeesKeystroke(benchmark::State& state)
{
    const Json ledger = ledgerReply(10000);
    const Json payees = payeeReply(5000);
    // Reading the models and building the labels happens before the loop, so only the narrowing is
    // timed.
    QStringList poOptions;
    for (const Json& row : ledger)
        poOptions << MakeAPaymentPo::fromJson(row).poNumber;
    QStringList payeeOptions;
    for (const auto& p : makeAPaymentPayeesOf(payees))
        payeeOptions << p.optionLabel();
    // For the PO list, "9" and "90" keep all 10,000 entries, since each starts with "PO-90". "901"
    // is the first text that narrows it, mainly to PO-901000 through PO-901999.
    const QString typed[] = {QStringLiteral("9"), QStringLiteral("90"), QStringLiteral("901"), QStringLiteral("9012")};
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(narrowed(poOptions, typed[i % 4]));
        benchmark::DoNotOptimize(narrowed(payeeOptions, typed[i % 4]));
        ++i;
    }
}
BENCHMARK(BM_LedgerAndPayeesKeystroke)->Unit(benchmark::kMillisecond);

void BM_LedgerAndPayeesLoad(benchmark::State& state)
{
    const Json ledger = ledgerReply(10000);
    const Json payees = payeeReply(5000);
    for (auto _ : state) {
        // A fresh vector per iteration, so allocating and freeing the rows is timed too; reserve()
        // avoids regrowth. The JSON is already a parsed tree, so parsing text is not included.
        std::vector<MakeAPaymentPo> rows;
        rows.reserve(ledger.size());
        for (const Json& row : ledger)
            rows.push_back(MakeAPaymentPo::fromJson(row));
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(makeAPaymentPayeesOf(payees));
    }
}
BENCHMARK(BM_LedgerAndPayeesLoad)->Unit(benchmark::kMillisecond);

void BM_AmountKeystroke(benchmark::State& state)
{
    // The texts grow as if typed and include the unfinished decimal "1200.2". The last one equals
    // the 1200.25 passed to the check, so the boundary itself is exercised.
    const QString typed[] = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("120"), QStringLiteral("1200.2"),
                             QStringLiteral("1200.25")};
    int i = 0;
    for (auto _ : state) {
        const QString& t = typed[i++ % 5];
        benchmark::DoNotOptimize(makeAPaymentAmountProblem(t, 1200.25));
        benchmark::DoNotOptimize(formatAdminMoney(t));
    }
}
BENCHMARK(BM_AmountKeystroke)->Unit(benchmark::kMicrosecond);

void BM_StatusRowsFilteredAndSummed(benchmark::State& state)
{
    Json reply = Json::array();
    // The success flag cycles through null, true and false, which gives 6,667, 6,667 and 6,666
    // rows. Even rows are ACME Steel, and the 40 identifiers repeat, so each covers 500 rows.
    for (int i = 0; i < 20000; ++i)
        reply.push_back(Json{{"is_transaction_success", i % 3 == 0 ? Json(nullptr) : Json(i % 3 == 1)},
                             {"date_of_payment_submission", "2026-12-01 10:00"},
                             {"po_number", toStd(QStringLiteral("PO-9%1").arg(i, 5, 10, QLatin1Char('0')))},
                             {"seller_company_name", i % 2 ? "Gulf Coast Metals" : "ACME Steel"},
                             {"transfer_type", "seller_payout"},
                             {"amount_paid", 100.25 + i},
                             {"unique_identifier", toStd(QStringLiteral("SELLER-%1").arg(i % 40))}});
    const std::vector<CassPaymentStatusRow> rows = cassPaymentStatusRowsOf(reply);
    // Only the search text is set; page and page size keep the defaults of AdminGridQuery.
    AdminGridQuery query;
    query.search = QStringLiteral("acme");
    for (auto _ : state) {
        // The summary covers all 20,000 rows, while the page below is cut from the kept ones only.
        // Keeping a row copies it, so the copies count in the time.
        benchmark::DoNotOptimize(CassPaymentStatusSummary::from(rows));
        std::vector<CassPaymentStatusRow> kept;
        for (const auto& r : rows)
            if (cassPaymentStatusKeeps(CassPaymentStatusFilter::success, r))
                kept.push_back(r);
        benchmark::DoNotOptimize(AdminGridPage<CassPaymentStatusRow>::fromLocal(kept, query, cassPaymentStatusSearchTexts));
    }
}
BENCHMARK(BM_StatusRowsFilteredAndSummed)->Unit(benchmark::kMillisecond);

} // namespace

// The stock main is enough here, as no benchmark above opens a widget or runs an event loop.
BENCHMARK_MAIN();
