// Exporting the seeded 500-line draft: the xlsx workbook of "Export to Excel",
// and the order-review PDF request body (payload built and serialised).

#include "features/buyer_settings/buyer_settings_models.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/services/po_excel_export.h"
#include "features/purchase_order/services/po_pdf_export_payload.h"
#include "seed/seed_data.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <vector>

using namespace ferrolyn;

namespace {

// Times the two exports of one seeded draft: the workbook bytes, and the PDF request body as
// serialised JSON. fixture() assembles the draft, its lines and the export context on first use,
// and both benchmarks then read that same constant object. Each benchmark checks its last result
// after the loop, so an empty export is reported as an error and not as a fast time.
struct ExportFixture {
    PoDraftModel draft;
    std::vector<PoDraftLineModel> lines;
    PdfExportContext context;
};

// The demo buyer's largest seeded draft with its lines as the lines call returns them.
const ExportFixture& fixture()
{
    // The lambda runs once, on the first call, and the result lives until the program ends, so the
    // returned reference stays valid.
    static const ExportFixture built = [] {
        ExportFixture f;
        const devbackend::DemoAccount buyer = devbackend::demoAccountOfKind(QStringLiteral("buyer"));
        // A fixed moment instead of the current time, so the seeded drafts do not shift with the
        // day of the run.
        const Json drafts = devbackend::draftsFor(buyer, QDateTime(QDate(2026, 5, 13), QTime(12, 0)));
        // Points into drafts, which must therefore outlive it. On a tie the earlier draft wins,
        // because only a strictly larger cart replaces it. At least one draft is needed, as the
        // pointer is dereferenced below.
        const Json* largest = nullptr;
        for (const Json& row : drafts)
            if (!largest || row["cart_items"].size() > (*largest)["cart_items"].size())
                largest = &row;
        f.draft = PoDraftModel::fromJson(*largest);
        int number = 0;
        // Taken by value so that a line number, counted from 1, can be written into the item while
        // the draft stays unchanged.
        for (Json item : (*largest)["cart_items"]) {
            item["line_number"] = ++number;
            f.lines.push_back(PoDraftLineModel::fromJson(item));
        }
        PdfExportUser user;
        user.companyName = QStringLiteral("Demo Fabrication Co.");
        user.emailId = buyer.email;
        user.displayName = QStringLiteral("Dana Buyer");
        f.context.user = user;
        f.context.fourDecimalUnits = {QStringLiteral("lb")};
        f.context.buyerSettingsData = Json{{"user", buyer.user}};
        Json settings = Json{{"shipments", Json::array()}};
        for (Json location : devbackend::deliveryAddressesFor(buyer)) {
            // Turns the flag into a number: true becomes 1, and anything else, a missing key
            // included, becomes 0.
            location["is_default"] = location["is_default"] == Json(true) ? 1 : 0;
            location["is_appt_required"] = location["is_appt_required"] == Json(true) ? 1 : 0;
            settings["shipments"].push_back(location);
        }
        f.context.shipToLocations = shipToLocationsOf(BuyerSettingsModel::fromBuyingPreference(settings, nullptr));
        f.context.clientId = QStringLiteral("ferrolyn");
        return f;
    }();
    return built;
}

void BM_ExportDraftXlsx(benchmark::State& state)
{
    const ExportFixture& f = fixture();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray xlsx = buildPoDraftWorkbook(f.draft, false, f.lines);
        bytes = xlsx.size();
        benchmark::DoNotOptimize(xlsx.constData());
    }
    // Confirms that the seeded draft really has 500 lines and that the last workbook has a
    // plausible size, since the timing means little otherwise.
    if (f.lines.size() != 500 || bytes < 1000)
        state.SkipWithError("the workbook of the 500-line draft was not built");
    state.counters["lines"] = double(f.lines.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportDraftXlsx)->Unit(benchmark::kMillisecond);

void BM_ExportDraftPdfPayload(benchmark::State& state)
{
    const ExportFixture& f = fixture();
    std::size_t items = 0;
    for (auto _ : state) {
        const Json payload = buildPdfExportPayload(f.context, f.draft, f.lines);
        const QByteArray body = dumpJson(payload);
        // Read from the payload itself, so the counter shows how many items went into the body.
        items = payload["items"].size();
        benchmark::DoNotOptimize(body.constData());
    }
    if (items == 0)
        state.SkipWithError("the PDF payload has no items");
    state.counters["items"] = double(items);
}
BENCHMARK(BM_ExportDraftPdfPayload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
