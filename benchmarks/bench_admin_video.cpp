// The console's video tools on load-sized data: one grid page read out of a
// 5,000-video library, the 500-tag list searched, 300 tooltip screens read and
// summed, and one drag step among 500 hotspots checked against 20,000 element
// ids of other screens (a frame at 60 per second has 16.7 ms).

#include "features/admin/video/admin_hotspot_editor.h"
#include "features/admin/video/admin_video_service.h"

#include "seed/admin_video_seed.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// Four independent measurements share one pattern: build the input outside the loop, then time the
// feature's own code on it. The page and screen benchmarks serialise their JSON to bytes first, so
// that parsing is timed together with reading the rows. The tag benchmark starts from a ready
// state object and times searching and the save check. The drag benchmark loads an editor model
// once and then updates the same hotspot over and over.
void BM_AdminVideosPage(benchmark::State& state)
{
    const Json all = devbackend::generatedAdminVideoRows(5000);
    const int limit = int(state.range(0));
    const int page = 37;
    Json items = Json::array();
    // Page 37 covers indexes 360 to 369 at a limit of 10, and 3600 to 3699 at 100. The second
    // bound cuts the slice short if a larger limit or page would run past the library.
    for (int i = (page - 1) * limit; i < page * limit && i < int(all.size()); ++i)
        items.push_back(all[std::size_t(i)]);
    const QByteArray body = dumpJson(Json{{"items", items}, {"meta", Json{{"total", 5000}, {"page", page}, {"limit", limit}}}});
    for (auto _ : state) {
        const AdminGridPage<VideoItem> read = AdminVideoService::pageOf(*tryParseJson(body), AdminGridQuery{page, limit, {}});
        // Summing the text lengths gives a result that depends on every link and date, so their
        // construction cannot be optimised away.
        int cells = 0;
        for (const VideoItem& v : read.items)
            cells += adminVideoCdnUrl(v, kAdminVideoCdnEndpoint).size() + formatAdminVideoUploaded(v.createdDate).size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["rows"] = limit;
}
BENCHMARK(BM_AdminVideosPage)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_VideoTagsFiltered(benchmark::State& state)
{
    const VideoTagsState tags = VideoTagsState::of(VideoTagService::tagsOf(devbackend::generatedAdminVideoTags(500)));
    int kept = 0;
    for (auto _ : state) {
        const AdminGridPage<AdminVideoTag> page = videoTagsPage(tags, AdminGridQuery{1, 100, QStringLiteral("STEEL")});
        // This is the number of matches over all pages, not the number of rows on this one, which
        // is at most 100.
        kept = page.total;
        benchmark::DoNotOptimize(page);
        benchmark::DoNotOptimize(tags.canSave());
    }
    state.counters["kept"] = kept;
}
BENCHMARK(BM_VideoTagsFiltered)->Unit(benchmark::kMillisecond);

// Each screen gets eight hotspots, the odd ones mapped, which agrees with the four mapped and four
// pending in its counters. Multiplying the screen number by 10 keeps hotspot ids distinct: hotspot
// 2 of screen 3 is "h32", with the element id "el-3-2".
Json screensReply(int count)
{
    Json list = Json::array();
    for (int s = 0; s < count; ++s) {
        Json hotspots = Json::array();
        for (int h = 0; h < 8; ++h)
            hotspots.push_back(Json{{"id", "h" + std::to_string(s * 10 + h)},
                                    {"element_id", "el-" + std::to_string(s) + "-" + std::to_string(h)},
                                    {"coords_json", Json{{"x", h * 40}, {"y", 20}, {"width", 30}, {"height", 30}}},
                                    {"has_video_mapping", h % 2}});
        list.push_back(Json{{"id", "scr-" + std::to_string(s)}, {"name", "Screen " + std::to_string(s)},
                            {"image_url", "https://media.example/s.png"}, {"natural_width", 1920}, {"natural_height", 1080},
                            {"hotspots_count", 8}, {"mapped_videos_count", 4}, {"pending_mappings_count", 4}, {"hotspots", hotspots}});
    }
    return list;
}

void BM_TooltipScreensRead(benchmark::State& state)
{
    const QByteArray body = dumpJson(screensReply(300));
    for (auto _ : state) {
        std::vector<ScreenRecord> screens;
        // A failed parse would give an empty array and so no screens.
        const Json reply = tryParseJson(body).value_or(Json::array());
        for (const Json& row : reply)
            screens.push_back(ScreenRecord::fromJson(row));
        benchmark::DoNotOptimize(ScreensSummary::from(screens));
        // The id passed is that of the first screen in this same list, whereas the drag benchmark
        // indexes a list that does not hold the edited screen.
        benchmark::DoNotOptimize(HotspotElementIdIndex(screens, QStringLiteral("scr-0")));
    }
}
BENCHMARK(BM_TooltipScreensRead)->Unit(benchmark::kMillisecond);

void BM_HotspotDragStep(benchmark::State& state)
{
    // 40 screens with 500 hotspots each give the 20,000 ids, and the "other-" and "mine-" prefixes
    // keep them from clashing with the edited screen.
    std::vector<ScreenRecord> others(40);
    for (int s = 0; s < 40; ++s) {
        others[std::size_t(s)].id = QStringLiteral("o%1").arg(s);
        for (int h = 0; h < 500; ++h) {
            Hotspot spot;
            spot.id = QStringLiteral("o%1-%2").arg(s).arg(h);
            spot.elementId = QStringLiteral("other-%1-%2").arg(s).arg(h);
            others[std::size_t(s)].hotspots.push_back(spot);
        }
    }
    ScreenRecord screen;
    screen.id = QStringLiteral("me");
    screen.naturalWidth = 1920;
    screen.naturalHeight = 1080;
    for (int h = 0; h < 500; ++h) {
        Hotspot spot;
        spot.id = QStringLiteral("h%1").arg(h);
        spot.elementId = QStringLiteral("mine-%1").arg(h);
        // Lays the hotspots out in rows of 40 without overlap. The last column ends at 39 * 45 +
        // 40 = 1795 and the last row at 12 * 80 + 60 = 1020, both inside 1920 by 1080. Hotspot 250
        // sits at x 450, y 480.
        spot.coords = {(h % 40) * 45, (h / 40) * 80, 40, 60};
        screen.hotspots.push_back(spot);
    }
    HotspotEditorModel model;
    // The other screens' ids are indexed once, when the editor loads.
    model.load(screen, HotspotElementIdIndex(others, screen.id));
    // Taken after load(), once the model has the screen with its natural size.
    const HotspotGeometry geometry = *model.geometry();
    int step = 0;
    for (auto _ : state) {
        // Each move starts from the untouched coordinates in screen, not from the model's last
        // ones, so offsets do not add up. Step 45 asks for 45 right and 15 down; the pattern
        // repeats after 150 steps.
        const HotspotCoords next = geometry.moved(screen.hotspots[250].coords, step % 50, step % 30);
        model.updateCoords(QStringLiteral("h250"), next);
        // Asked after each move, so the cost of deciding whether the change can be saved belongs
        // to the drag step.
        benchmark::DoNotOptimize(model.canSave());
        ++step;
    }
    // A literal that has to follow the 40 by 500 set up above.
    state.counters["ids_elsewhere"] = 20000;
}
BENCHMARK(BM_HotspotDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A core application is enough: the editor is driven through its model and no widget is
    // created.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
