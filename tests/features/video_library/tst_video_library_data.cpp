// The library holder: loading for the logged-in user, the realtime topics and
// their events, view counts once per selection, the watch list, and replies
// that land after a realtime patch.

#include "core/config/runtime_client.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/video_library/video_library_data.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::runTask;

namespace {

// One string serves as id, videoId and title, so a clip can be found by it in any section. Both
// flags are 1 to make the clip visible, and the URL matters too, because a clip without one gets
// no view count.
VideoItem clip(const QString& id, const QString& tag, std::int64_t views = 0)
{
    VideoItem v;
    v.id = id;
    v.videoId = id;
    v.title = id;
    v.tags = tag;
    v.showOnUi = 1;
    v.isActive = 1;
    v.viewCount = views;
    v.videoS3Url = QStringLiteral("https://cdn.test/") + id + QStringLiteral(".mp4");
    return v;
}

// Stands in for the server: it answers from its own fields, records the calls, and can be told to
// fail or to hold a reply. Holding is what lets a test slip a realtime event in between a request
// and its answer.
class FakeVideoApi : public VideoLibraryApi {
public:
    // Only "Basics" should get through to the library. "Hidden" has 0 as its last flag, and "No
    // key" has an empty key to ask videos by.
    std::vector<VideoLibraryTag> tags = {VideoLibraryTag{"1", "Basics", "", "", "basics", 1, 1},
                                         VideoLibraryTag{"2", "Hidden", "", "", "hidden", 1, 0},
                                         VideoLibraryTag{"3", "No key", "", "", "", 1, 1}};
    // "v" starts at 4 views and "w" at 0. The expected counts in the tests below build on these
    // numbers.
    VideoPanel panel = {{QStringLiteral("basics"), {clip("v", "basics", 4), clip("w", "basics")}}};
    // Makes fetchTags throw, and with it the whole load.
    bool failLoad = false;
    bool failViews = false;
    int tagCalls = 0;
    QList<QStringList> videoCalls;
    // One entry per call as user/key, for example "7/v".
    QStringList viewCalls;
    QList<std::pair<bool, QString>> watchCalls;
    // When set, the next call of that kind waits until it is completed.
    std::shared_ptr<Completer<void>> holdViews;
    std::shared_ptr<Completer<void>> holdWatch;

    QCoro::Task<std::vector<VideoLibraryTag>> fetchTags() override
    {
        // Counted before the possible throw, so failed loads show up in tagCalls as well.
        ++tagCalls;
        if (failLoad)
            throw std::runtime_error("offline");
        co_return std::vector<VideoLibraryTag>(tags); // a copy: the fixture keeps its own
    }
    // The keys are taken by value, so the coroutine owns them whatever becomes of the caller's
    // list. The reply is the same panel for any keys, and the tests check the recorded keys
    // instead.
    QCoro::Task<VideoPanel> fetchVideosByTags(QStringList keys) override
    {
        videoCalls.push_back(keys);
        co_return VideoPanel(panel);
    }
    QCoro::Task<void> saveViewCount(QString userId, QString key) override
    {
        // Recorded before the wait below, so a test can see the call while its reply is still
        // held.
        viewCalls.push_back(userId + QLatin1Char('/') + key);
        // The exchange empties the member, so one call waits and later ones run through. The local
        // pointer keeps the completer alive while the coroutine is suspended.
        if (auto hold = std::exchange(holdViews, nullptr))
            co_await hold->wait();
        // Comes after the wait, so a held call can still fail when it is released.
        if (failViews)
            throw std::runtime_error("500");
    }
    QCoro::Task<void> updateWatchlist(bool member, QString key) override
    {
        watchCalls.push_back({member, key});
        if (auto hold = std::exchange(holdWatch, nullptr))
            co_await hold->wait();
    }
    QCoro::Task<void> saveShareVideoAnalytics(QString, QString, std::optional<QString>) override { co_return; }
};

// Wires the real notifiers to the fake API through a provider container. Each test has its own rig
// and so shares no state with the others.
struct LibraryRig {
    // Has to be declared before the container: members are initialized in this order, and the
    // container's override takes a copy of this pointer.
    std::shared_ptr<FakeVideoApi> api = std::make_shared<FakeVideoApi>();
    ProviderContainer container{{videoLibraryApiProvider.overrideWithValue(
        std::make_shared<VideoLibraryApiHandle>(VideoLibraryApiHandle{api}))}};

    // The tenant "acme" and the user id 7 come back in the expected topics and view calls. Passing
    // false leaves the user unset for the logged-out case.
    explicit LibraryRig(bool loggedIn = true)
    {
        ClientConfig config;
        config.id = QStringLiteral("ferrolyn");
        config.tenantId = QStringLiteral("acme");
        container.read(clientConfigProvider).set(config);
        if (loggedIn)
            logIn(7);
    }
    // Also used to force a fresh load, since a change of user makes the library rebuild.
    void logIn(std::int64_t id)
    {
        PostLoginUser user;
        user.userId = id;
        container.read(currentUserProvider).set(user);
    }
    VideoLibraryDataNotifier& library() { return container.read(videoLibraryDataProvider); }
    VideoLibrarySessionNotifier& session() { return container.read(videoLibrarySessionProvider); }
    // Runs the load to its end, whether it succeeds or fails. Tests that read the panel or the
    // selection call this first.
    void loaded()
    {
        runTask(library().whenLoaded());
        QCoreApplication::processEvents(); // the default selection is scheduled
    }
    // Dereferences the data without a check, so it may be called only while the state holds data,
    // not during a load or after a failed one.
    const VideoPanel& panel() { return library().state().data->panel; }
    // Returns a pointer into the library's current state, or null if the section or the video is
    // missing. Look the video up again after a change, or copy it first, instead of keeping the
    // pointer.
    const VideoItem* find(const QString& section, const QString& key)
    {
        const auto* s = findPanelSection(panel(), section);
        if (!s)
            return nullptr;
        for (const auto& v : s->videos) {
            if (v.key() == key)
                return &v;
        }
        return nullptr;
    }
};

// The parse result is dereferenced unchecked, so the literal must be valid JSON.
Json payload(const char* text) { return *tryParseJson(QByteArray(text)); }

} // namespace

// The tests call the library as the pages and the realtime connection would, then compare the
// panel, the session state and the calls the fake recorded. Several rely on QCoro tasks running at
// once up to their first real wait, so a returned task has already sent its request.
class TestVideoLibraryData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutUserNothingIsRequested()
    {
        LibraryRig rig(false);
        // Being logged out counts as a finished, empty library and not as loading or an error.
        QVERIFY(rig.library().state().hasData());
        QVERIFY(rig.panel().empty());
        QCOMPARE(rig.api->tagCalls, 0);
        QVERIFY(rig.library().topics().isEmpty());
    }

    void loadsVisibleSectionsAndJoinsTopics()
    {
        LibraryRig rig;
        rig.loaded();
        // One request with one key: the hidden tag and the one without a key are filtered out
        // before the videos are asked for.
        QCOMPARE(rig.api->videoCalls, (QList<QStringList>{{"basics"}}));
        QCOMPARE(rig.library().state().data->tags.size(), std::size_t(1));
        // Two topics are shared by the tenant and the last one is the user's own. That is why the
        // login below has to change them.
        QCOMPARE(rig.library().topics(), (QStringList{"video-library-tag-update:acme", "video-library:acme", "user:acme:7"}));
        // The first visible video is selected once the library is there.
        QCOMPARE(rig.session().state().selectedVideo->key(), QStringLiteral("v"));
        // A new user rebuilds.
        rig.logIn(8);
        rig.loaded();
        QCOMPARE(rig.api->tagCalls, 2);
        QVERIFY(rig.library().topics().contains(QStringLiteral("user:acme:8")));
    }

    void failedLoadThenRetry()
    {
        LibraryRig rig;
        rig.api->failLoad = true;
        // The rig has already logged in as 7. A new user starts another load, which now meets
        // failLoad.
        rig.logIn(9);
        rig.loaded();
        QCOMPARE(rig.library().state().phase, VideoLibraryState::Phase::error);
        rig.api->failLoad = false;
        runTask(rig.library().retry());
        QVERIFY(rig.library().state().hasData());
    }

    void viewCountOncePerSelection()
    {
        LibraryRig rig;
        rig.loaded();
        // A copy, because counting the view changes the item in the panel. This one keeps its old
        // count of 4 for the second call.
        const VideoItem v = *rig.find("basics", "v");
        runTask(rig.library().recordViewCountForSelection(v));
        // The same video again without another in between, so neither a request nor a second
        // increment follows: one call, and 4 becomes 5 rather than 6.
        runTask(rig.library().recordViewCountForSelection(v));
        QCOMPARE(rig.api->viewCalls, QStringList{"7/v"});
        QCOMPARE(rig.find("basics", "v")->viewCount, 5);
        QCOMPARE(rig.session().state().interactedViewCounts.value("v"), 5);
        runTask(rig.library().recordViewCountForSelection(*rig.find("basics", "w")));
        // "w" was selected in between, so "v" counts anew. The calls are now v, w and v, three in
        // all.
        runTask(rig.library().recordViewCountForSelection(*rig.find("basics", "v")));
        QCOMPARE(rig.api->viewCalls.size(), 3);

        VideoItem bare = clip("bare", "basics");
        // With no URL there is nothing to play, and the count of calls stays at 3.
        bare.videoS3Url.reset();
        runTask(rig.library().recordViewCountForSelection(bare));
        QCOMPARE(rig.api->viewCalls.size(), 3);

        // A failed count is tried again on the next selection of the same video.
        rig.api->failViews = true;
        // The failing request is call 4. Because it failed, "w" is not remembered as counted, and
        // the same selection below sends call 5.
        runTask(rig.library().recordViewCountForSelection(*rig.find("basics", "w")));
        rig.api->failViews = false;
        runTask(rig.library().recordViewCountForSelection(*rig.find("basics", "w")));
        QCOMPARE(rig.api->viewCalls.size(), 5);
    }

    void watchlistReplyKeepsAPatchThatLandedMeanwhile()
    {
        LibraryRig rig;
        rig.loaded();
        rig.api->holdWatch = std::make_shared<Completer<void>>();
        // The test needs its own pointer, as the fake empties holdWatch when it picks the
        // completer up.
        auto hold = rig.api->holdWatch;
        // The task is already running and now waits in the fake, so the updating flag is set
        // before runTask is called.
        auto toggle = rig.library().toggleWatchlist(true, QStringLiteral("v"));
        QVERIFY(rig.session().state().watchlistUpdating);
        rig.library().handleRealtime(QStringLiteral("notifyVideoViewCount"),
                                     payload(R"({"payload":{"tag":"basics","video_id":"w","view_count":41}})"));
        QCOMPARE(rig.find("basics", "w")->viewCount, 41);
        hold->complete();
        runTask(std::move(toggle));
        QVERIFY(!rig.session().state().watchlistUpdating);
        QVERIFY(rig.find(kVideoLibraryWatchListKey, "v"));
        // The reply has to be merged into the state as it is now. Writing back a panel remembered
        // from before the request would return "w" to 0 views.
        QCOMPARE(rig.find("basics", "w")->viewCount, 41);
    }

    void viewCountReplyKeepsAPatchThatLandedMeanwhile()
    {
        LibraryRig rig;
        rig.loaded();
        rig.api->holdViews = std::make_shared<Completer<void>>();
        auto hold = rig.api->holdViews;
        auto count = rig.library().recordViewCountForSelection(*rig.find("basics", "v"));
        // The mirror case: a watch list event lands while the view count of "v" is still waiting
        // for its reply.
        rig.library().handleRealtime(QStringLiteral("video/watchlist"), payload(R"({"id":"w","is_in_watch_list":1})"));
        QVERIFY(rig.find(kVideoLibraryWatchListKey, "w"));
        hold->complete();
        runTask(std::move(count));
        // Checked a second time, since the released reply must not undo the event. The count below
        // shows that it did its own work as well, from 4 to 5.
        QVERIFY(rig.find(kVideoLibraryWatchListKey, "w"));
        QCOMPARE(rig.find("basics", "v")->viewCount, 5);
    }

    // Every row starts from the loaded library with "v" at 4 views and off the watch list, so 4
    // and false mean that the event changed nothing.
    void realtimePayloads_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("expectedViews"); // of basics/v afterwards
        QTest::addColumn<bool>("inWatchList");
        // 7.5 becomes 8, and the blanks around the tag are trimmed before the section is looked
        // up. The fields stand at the top level here, while other rows wrap them in "payload".
        QTest::addRow("count rounds half up") << "notifyVideoViewCount"
                                              << QByteArray(R"({"tag":" basics ","video_id":"v","view_count":7.5})") << 8 << false;
        // The count has to be a JSON number. The text "7" is not converted, and the old 4 stays.
        QTest::addRow("count as text ignored") << "notifyVideoViewCount"
                                               << QByteArray(R"({"tag":"basics","video_id":"v","view_count":"7"})") << 4 << false;
        QTest::addRow("count for unknown section") << "notifyVideoViewCount"
                                                   << QByteArray(R"({"tag":"nope","video_id":"v","view_count":9})") << 4 << false;
        QTest::addRow("watch list by id, flag 1") << "video/watchlist"
                                                  << QByteArray(R"({"payload":{"id":"v","is_in_watch_list":1}})") << 4 << true;
        // An id made of blanks is empty once trimmed, so the event names no video.
        QTest::addRow("watch list with empty id") << "video/watchlist"
                                                  << QByteArray(R"({"video_id":"  ","is_in_watch_list":true})") << 4 << false;
        QTest::addRow("unknown event") << "somethingElse" << QByteArray(R"({"video_id":"v"})") << 4 << false;
        // The title is a number instead of a text, which makes the entry unreadable. The video
        // must stay as it was and not be half updated.
        QTest::addRow("unreadable video patch") << "notifyVideoLibraryUpdate"
                                                << QByteArray(R"({"data":[{"id":"v","title":3}]})") << 4 << false;
    }
    void realtimePayloads()
    {
        QFETCH(QString, event);
        QFETCH(QByteArray, message);
        QFETCH(int, expectedViews);
        QFETCH(bool, inWatchList);
        LibraryRig rig;
        rig.loaded();
        rig.library().handleRealtime(event, *tryParseJson(message));
        QCOMPARE(rig.find("basics", "v")->viewCount, expectedViews);
        // find() gives null both when there is no watch list section and when "v" is not in it, so
        // one check covers the two.
        QCOMPARE(rig.find(kVideoLibraryWatchListKey, "v") != nullptr, inWatchList);
    }

    void eventsWhileLoadingAreDropped()
    {
        LibraryRig rig;
        // The load has not had a chance to finish, as the test has not yet waited for it.
        QCOMPARE(rig.library().state().phase, VideoLibraryState::Phase::loading);
        rig.library().handleRealtime(QStringLiteral("video/watchlist"), payload(R"({"id":"v","is_in_watch_list":true})"));
        rig.loaded();
        // The event is not kept for later either: after the load "v" is still off the watch list.
        QVERIFY(!rig.find(kVideoLibraryWatchListKey, "v"));
    }

    void tagEventsRenameOrReload()
    {
        LibraryRig rig;
        rig.loaded();
        // Tag "1" is known and keeps its key, so the new name is put in place and tagCalls stays
        // at 1.
        rig.library().handleRealtime(QStringLiteral("notifyEditVideoTag"),
                                     payload(R"({"data":[{"id":"1","name":"Renamed","query_param":"basics","show_on_app":1}]})"));
        QCOMPARE(rig.api->tagCalls, 1);
        QCOMPARE(rig.library().state().data->tags.front().name, QStringLiteral("Renamed"));

        // The fake must offer the new tag before the event is sent, because the reload reads it
        // from there.
        rig.api->tags.push_back(VideoLibraryTag{"4", "Advanced", "", "", "advanced", 1, 1});
        rig.library().handleRealtime(QStringLiteral("notifyEditVideoTag"),
                                     payload(R"({"tags":[{"id":"4","name":"Advanced","query_param":"advanced","show_on_app":1}]})"));
        // Nobody hands the test a task for this reload, so it keeps the event loop running until
        // the calls arrive.
        QTRY_COMPARE(rig.api->tagCalls, 2);
        QTRY_COMPARE(rig.api->videoCalls.back(), (QStringList{"basics", "advanced"}));
    }

    void videoPatchReselectsTheMovedVideo()
    {
        LibraryRig rig;
        rig.api->tags.push_back(VideoLibraryTag{"4", "Advanced", "", "", "advanced", 1, 1});
        // The load for the new user picks up the "advanced" tag, which gives the video a section
        // to move to.
        rig.logIn(10);
        rig.loaded();
        rig.session().selectVideo(QStringLiteral("basics"), *rig.find("basics", "w"));
        // The patch changes both the title and the tag of "w", so it has to leave "basics" and
        // appear under "advanced".
        rig.library().handleRealtime(
            QStringLiteral("notifyVideoLibraryUpdate"),
            payload(R"({"videos":[{"id":"w","video_id":"w","title":"w2","tags":"advanced","show_on_ui":1,"is_active":1}]})"));
        QVERIFY(!rig.find("basics", "w"));
        // The selection follows the video to its new section and holds the patched item, not the
        // one that was selected before.
        QCOMPARE(rig.session().state().selectedSection, std::optional<QString>(QStringLiteral("advanced")));
        QCOMPARE(rig.session().state().selectedVideo->title, QStringLiteral("w2"));
    }

    void logoutResetBuildsAnew()
    {
        LibraryRig rig;
        rig.loaded();
        rig.session().setSearchText(QStringLiteral("x"));
        // Resets the session as well as the library: the search text is gone, and the next load
        // asks for the tags a second time.
        resetVideoLibraryState(rig.container);
        QVERIFY(rig.session().state().searchText.isEmpty());
        rig.loaded();
        QCOMPARE(rig.api->tagCalls, 2);
    }

    void readsTheVideosReply()
    {
        // The 5 is not an object and is skipped, leaving one video in "a". The empty "b" still
        // counts as a section.
        const auto panel = videoPanelFromReply(payload(R"({"a":[{"id":"x"},5],"b":[]})"));
        QCOMPARE(panel.size(), std::size_t(2));
        QCOMPARE(panel[0].videos.size(), std::size_t(1));
        // A reply that is not an object at all gives an empty panel and no exception, unlike the
        // bad section below.
        QVERIFY(videoPanelFromReply(payload("[1,2]")).empty());
        try {
            videoPanelFromReply(payload(R"({"a":{}})"));
            QFAIL("a section that is not a list must fail");
        } catch (const VideoLibraryFormatError& e) {
            // The message names the section, so a failed load can be traced to the part of the
            // reply that caused it.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Expected Video Library section \"a\" to be a list"));
        }
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestVideoLibraryData)
#include "tst_video_library_data.moc"
