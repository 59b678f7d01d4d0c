// The buyer settings with 500 ship-to locations: the ship-to page shown from
// the settings document (model, table, first paint), and one realtime echo
// read again into the typed settings and the table.

#include "core/providers/provider.h"
#include "core/router/app_router.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// Both benchmarks load JSON from settingsDocument into a ProviderContainer through adopt and open
// a ShipmentsTabScreen on that container. The first repeats the whole build inside its timed loop.
// The second builds the screen once, then times broadcasts sent to the data provider, reading the
// typed settings after each one. main creates the QApplication before running them, because
// widgets cannot exist without it.
constexpr int kLocations = 500;

// A settings map shaped like the backend's: 500 locations with five hours rows each.
Json settingsDocument(int count, const QString& tag = QString())
{
    static const char* const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json hours = Json::array();
        // The bound must match the length of days, which d indexes; d == 4 is Friday, the one day
        // that closes at 12.
        for (int d = 0; d < 5; ++d)
            hours.push_back(Json{{"id", toStd(QStringLiteral("h-%1-%2").arg(i).arg(d))}, {"day", days[d]},
                                 {"display_name", toStd(QString::fromLatin1(days[d]).left(3))},
                                 {"from", "7"}, {"to", d == 4 ? "12" : "16"}, {"is_user_available", 1}});
        // The tag reaches only the nickname, so location 3 is "Yard 3a" or "Yard 3b" under the
        // same id loc-3. Location 0 alone is the default, and i % 4 == 1 marks 1, 5, 9 and so on,
        // 125 of 500, as needing an appointment.
        list.push_back(Json{{"id", toStd(QStringLiteral("loc-%1").arg(i))},
                            {"location_nickname", toStd(QStringLiteral("Yard %1%2").arg(i).arg(tag))},
                            {"line1", toStd(QStringLiteral("%1 Mill Rd").arg(100 + i))}, {"line2", nullptr},
                            {"city", "Columbus"}, {"state_code", "OH"}, {"state_id", 36}, {"zip", "43215"},
                            {"is_default", i == 0 ? 1 : 0}, {"is_appt_required", i % 4 == 1 ? 1 : 0},
                            {"first_name", "Lee"}, {"last_name", "Dock"}, {"phone", "3175550123"},
                            {"email_id", "dock@bulk.test"}, {"shipping_docs_to", "docs@bulk.test,yard@bulk.test"},
                            {"user_delivery_receiving_availability_details", hours}});
    }
    return Json{{"company", {{"name", "Bulk Steel"}, {"type", "Distributor"}}},
                {"user", {{"first_name", "Bea"}, {"email_id", "bea@bulk.test"}}},
                {"shipments", list}, {"resale_certs", Json::array()}, {"payments", Json::object()}};
}

// The ship-to page built over a loaded document and painted once at 1920 x 1080.
void BM_ShipToPageShown(benchmark::State& state)
{
    const Json document = settingsDocument(kLocations);
    for (auto _ : state) {
        // A fresh container, router and screen per pass keep state from carrying over. The screen
        // is declared last, so it is destroyed before the two objects it was given; that teardown
        // is timed too.
        ProviderContainer container;
        container.read(buyerSettingsDataProvider).adopt(document);
        AppRouter router([] { return RedirectInput{}; });
        ShipmentsTabScreen screen(container, router);
        screen.resize(1920, 1080);
        screen.show();
        // Handles the events queued by show(); grab() below then renders the widget into a pixmap.
        QApplication::processEvents();
        benchmark::DoNotOptimize(screen.grab().width());
        benchmark::DoNotOptimize(screen.model()->rowCount());
    }
}
BENCHMARK(BM_ShipToPageShown)->Unit(benchmark::kMillisecond);

// One echo: the whole map replaced, the typed settings read again and the
// open table told which row changed.
void BM_EchoReread(benchmark::State& state)
{
    ProviderContainer container;
    container.read(buyerSettingsDataProvider).adopt(settingsDocument(kLocations));
    AppRouter router([] { return RedirectInput{}; });
    ShipmentsTabScreen screen(container, router);
    screen.resize(1920, 1080);
    screen.show();
    QApplication::processEvents();
    // Both documents are built before the loop, so generating them is not timed.
    const Json a = settingsDocument(kLocations, QStringLiteral("a"));
    const Json b = settingsDocument(kLocations, QStringLiteral("b"));
    int n = 0;
    for (auto _ : state) {
        // n starts at 0, so b goes first, then a, alternating: each echo carries nicknames that
        // differ from those already loaded. Copying the document into the payload is part of the
        // measured time.
        container.read(buyerSettingsDataProvider).onBroadcast(QStringLiteral("updateBuyerShipment"),
                                                               Json{{"payload", {{"data", (n++ % 2) ? a : b}}}});
        benchmark::DoNotOptimize(container.read(buyerSettingsProvider).state().model.shipments.items.size());
    }
}
BENCHMARK(BM_EchoReread)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed; a value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it recognises from argv, so anything left over ends the run
    // with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
