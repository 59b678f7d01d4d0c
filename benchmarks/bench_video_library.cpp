// The video library with 2,000 videos in one section (plus four small ones),
// as the backend sends it: the reply read into the panel and the library
// screen shown with its first paint (rows are painted only in view), and one
// keystroke of the library search (the session updated, the left panel
// filtered and re-listed, and painted).

#include "core/config/runtime_client.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/video_library/video_library_data.h"
#include "ui/desktop/video_library/video_library_screen.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

// The other four sections get 3 rows each, so the reply holds 2,012 videos in total.
constexpr int kBulk = 2000;

// The body is a map from section key to rows, next to an empty "watchList". The same five keys
// appear in ReplyApi::fetchTags, and the two lists have to stay in step.
QByteArray videosReply()
{
    Json reply = Json::object();
    reply["watchList"] = Json::array();
    const char* sections[] = {"getting-started", "instant-pricing", "ordering", "order-management", "bulk"};
    int id = 0;
    for (const char* section : sections) {
        Json rows = Json::array();
        const int count = std::string(section) == "bulk" ? kBulk : 3;
        // id runs on across the sections while i restarts, so keys stay unique: the four small
        // sections take vid-0 to vid-11 and the bulk section vid-12 to vid-2011.
        for (int i = 0; i < count; ++i, ++id) {
            const std::string key = "vid-" + std::to_string(id);
            const std::string base = "http://127.0.0.1:5000/storage/v1/object/public/tenant-assets/video-library/" + key;
            // The sequence values are scattered so that rows do not come already sorted: id 1
            // gives 7919 % 500 = 419, id 2 gives 15838 % 500 = 338. They repeat after 500 ids, so
            // the bulk section also holds ties.
            rows.push_back(Json{{"id", "row-" + std::to_string(id)}, {"video_id", key},
                                {"title", "Steel know-how " + std::to_string(id)},
                                {"caption", "A short walk through of one part of the marketplace."},
                                {"description", "Shows the steps on screen with captions."},
                                {"video_library_url", base + ".mp4"}, {"thumbnail_s3_url", base + ".png"},
                                {"thumbnail_s3_url_map", Json{{"thumbnail_app", base + ".png"}, {"electron_player", base + ".png"}}},
                                {"subtitle_s3_url", base + ".vtt"}, {"share_video_url", "https://ferrolyn.example/v/" + key},
                                {"show_on_ui", 1}, {"is_active", 1}, {"sequence", (id * 7919) % 500},
                                {"created_date", "2026-12-01 09:00:00"}, {"duration", 6 + i % 50}, {"view_count", id % 97},
                                {"is_large_file", 0}, {"tags", section}, {"is_in_watch_list", false}});
        }
        reply[section] = rows;
    }
    return dumpJson(reply);
}

// Stands in for the backend without a network. The body is built once per object and parsed again
// at each fetch, so parsing belongs to the measured work.
class ReplyApi : public VideoLibraryApi {
public:
    QByteArray body = videosReply();
    QCoro::Task<std::vector<VideoLibraryTag>> fetchTags() override
    {
        std::vector<VideoLibraryTag> tags;
        for (const char* key : {"getting-started", "instant-pricing", "ordering", "order-management", "bulk"})
            tags.push_back(VideoLibraryTag{key, key, "", "", key, 1, 1});
        co_return tags;
    }
    QCoro::Task<VideoPanel> fetchVideosByTags(QStringList) override
    {
        co_return videoPanelFromReply(*tryParseJson(body));
    }
    QCoro::Task<void> saveViewCount(QString, QString) override { co_return; }
    QCoro::Task<void> updateWatchlist(bool, QString) override { co_return; }
    QCoro::Task<void> saveShareVideoAnalytics(QString, QString, std::optional<QString>) override { co_return; }
};

struct LibraryScreen {
    std::shared_ptr<ReplyApi> api = std::make_shared<ReplyApi>();
    ProviderContainer container{{videoLibraryApiProvider.overrideWithValue(
        std::make_shared<VideoLibraryApiHandle>(VideoLibraryApiHandle{api}))}};
    // Declared after the container it is built on, so it is destroyed before it.
    std::unique_ptr<VideoLibraryView> view;

    // From the reply to the first paint of the shown library.
    void show()
    {
        // The client and the signed-in user are put in the container before the view is built, so
        // that whatever the view reads during construction finds them.
        ClientConfig config;
        config.id = QStringLiteral("ferrolyn");
        container.read(clientConfigProvider).set(config);
        PostLoginUser user;
        user.userId = 7;
        container.read(currentUserProvider).set(user);
        view = std::make_unique<VideoLibraryView>(container);
        view->resize(1920, 1000);
        view->show();
        // The fetch completes through the event loop, so events are pumped here until the data and
        // five section lists exist. The 5 matches the five section keys; the loop has no time
        // limit and would spin on if fewer lists appeared.
        while (!container.read(videoLibraryDataProvider).state().hasData() || view->sectionLists().size() < 5)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // grab() renders the widget at once into a pixmap, which brings the first paint inside the
        // measured time instead of leaving it queued.
        view->grab();
    }
};

void BM_TwoThousandVideosShown(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        LibraryScreen screen;
        screen.show();
        // The clock is read before the view is torn down, so destroying 2,000 rows does not count.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        screen.view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// With manual time the result comes from SetIterationTime; the iteration count is fixed at 5
// because one pass is long.
BENCHMARK(BM_TwoThousandVideosShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SearchKeystroke(benchmark::State& state)
{
    LibraryScreen screen;
    screen.show();
    auto& session = screen.container.read(videoLibrarySessionProvider);
    const QString typed = QStringLiteral("know-how 1");
    int at = 0;
    for (auto _ : state) {
        // Cycles through the prefix lengths 1 to 10: after the full "know-how 1" the next step is
        // 10 % 10 + 1 = 1, so the text drops back to "k" and is never empty.
        at = at % int(typed.size()) + 1;
        session.setSearchText(typed.left(at));
        // Forces the filtered list to be painted within the iteration.
        screen.view->leftPanel()->grab();
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg"); // the app's media back end
    QApplication app(argc, argv);
    // Takes the benchmark's own flags out of argv; what is left over is then reported as
    // unrecognised.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
