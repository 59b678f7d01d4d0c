// The phone-sized library views in the app's window tree: the section list,
// the video page, the share sheet (what it records, and that inside the
// preview it records and opens nothing) and the player handle's debounce.

#include "core/router/router_providers.h"
#include "features/video_library/video_library_preview.h"
#include "support/async_test.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/video_library/mobile_share_sheet.h"
#include "ui/desktop/video_library/mobile_video_detail.h"
#include "ui/desktop/video_library/mobile_video_library_view.h"
#include "ui/desktop/video_library/mobile_video_player.h"
#include "ui/desktop/video_library/video_library_player.h"
#include "ui/desktop/video_library/video_library_share_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

namespace {

// One id serves as item id, video id, title ending and share address ending, so "x" in a check can
// be traced to any of them. There is no media address, thumbnail, caption or description; a test
// that needs one sets it itself.
VideoItem mobileClip(const QString& id, const QString& tag, bool visible = true)
{
    VideoItem v;
    v.id = id;
    v.videoId = id;
    v.title = QStringLiteral("Clip ") + id;
    v.tags = tag;
    v.showOnUi = visible ? 1 : 0;
    v.isActive = 1;
    v.shareVideoUrl = QStringLiteral("https://share.test/") + id;
    return v;
}

// Stands in for the server. The fetches answer with empty results, since the rig feeds the library
// through its own provider, and shares are kept in the order they were made.
class RecordingApi : public VideoLibraryApi {
public:
    QList<QStringList> shares;
    int others = 0;
    QCoro::Task<std::vector<VideoLibraryTag>> fetchTags() override { ++others; co_return std::vector<VideoLibraryTag>{}; }
    QCoro::Task<VideoPanel> fetchVideosByTags(QStringList) override { ++others; co_return VideoPanel{}; }
    QCoro::Task<void> saveViewCount(QString, QString) override { ++others; co_return; }
    QCoro::Task<void> updateWatchlist(bool, QString) override { ++others; co_return; }
    QCoro::Task<void> saveShareVideoAnalytics(QString channel, QString video, std::optional<QString> receiver) override
    {
        // A channel without a receiver is stored with an empty string, so an entry has three parts
        // in either case and can be compared as a plain list.
        shares.push_back({channel, video, receiver.value_or(QString())});
        co_return;
    }
};

// Takes the place of page navigation. It notes the request and changes no page, so a test that
// wants the next video on the page must set it itself.
class RecordingNavigator : public VideoLibraryPreviewNavigator {
public:
    QStringList opened;
    int closed = 0;
    void openDetail(const QString& key) override { opened << key; }
    void closeDetail() override { ++closed; }
};

// The order of the members matters. They are destroyed from the last to the first: the widgets in
// the tree go before the container they read from, and the container goes before the navigator and
// the launch list that its overrides point to.
struct MobileRig {
    std::shared_ptr<RecordingApi> api = std::make_shared<RecordingApi>();
    RecordingNavigator navigator;
    QStringList launched;
    std::unique_ptr<ProviderContainer> container;
    AppWindowTree tree{1366, 844};

    // The inPreview flag decides whether the navigator override is added. That override is the one
    // difference between the two kinds of rig, and the share sheet records and opens links without
    // it and does neither with it.
    MobileRig(VideoPanel panel, bool inPreview)
    {
        VideoLibraryData library;
        // A tag is made for each section except the watch list, whose title is not taken from a
        // tag. The loop has to come before the panel is moved into the library.
        for (const auto& s : panel)
            if (s.key != kVideoLibraryWatchListKey)
                library.tags.push_back(VideoLibraryTag{s.key, QStringLiteral("Label ") + s.key, "", "", s.key, 1, 1});
        library.panel = std::move(panel);
        std::vector<ProviderOverride> overrides{
            videoLibraryApiProvider.overrideWithValue(std::make_shared<VideoLibraryApiHandle>(VideoLibraryApiHandle{api})),
            videoLibraryDataProvider.overrideWith([library](Ref& ref) {
                return std::make_shared<PreviewVideoLibraryDataNotifier>(ref.container(), library);
            }),
            videoLibraryUrlOpenerProvider.overrideWithValue(std::make_shared<VideoLibraryUrlOpener>([this](const QString& u) {
                // The callback refers to the rig through this, so a rig must stay where it was
                // built. Returning true reports the address as opened.
                launched << u;
                return true;
            }))};
        if (inPreview)
            overrides.push_back(videoLibraryPreviewNavigatorProvider.overrideWithValue(
                std::make_shared<VideoLibraryPreviewNavigatorHandle>(VideoLibraryPreviewNavigatorHandle{&navigator})));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        new QVBoxLayout(tree.page);
        tree.page->layout()->setContentsMargins(0, 0, 0, 0);
    }
    // Adding the widget to the layout gives it the page as its parent, so the tree deletes it and
    // the caller keeps a plain pointer.
    template <typename W>
    W* put(W* widget)
    {
        tree.page->layout()->addWidget(widget);
        return widget;
    }
    VideoLibrarySessionNotifier& session() { return container->read(videoLibrarySessionProvider); }
    // Searches from the window, as the sheet isn't placed by the rig, and gives null while no
    // sheet is open.
    VideoLibraryMobileShareSheet* sheet() const { return tree.window.findChild<VideoLibraryMobileShareSheet*>(); }
};

// Lets queued work finish. Several rounds are made because one event can post another, and
// deferred deletions are sent explicitly, as processEvents called outside an event loop leaves
// them waiting.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

const QString kWatchSentence = QStringLiteral(
    "You haven\u2019t saved any videos yet. Add to \u201cMy Watchlist\u201d to build your own playlist.");

// Gives null for an unknown key, and the tests use the result unchecked, so they must ask for
// sections that the rig's panel holds.
VideoLibraryTagAccordion* sectionOf(VideoLibraryMobileView* view, const QString& key)
{
    for (auto* s : view->sections())
        if (s->sectionKey() == key)
            return s;
    return nullptr;
}

} // namespace

// The tests drive the real widgets with clicks and keys and then read the session state and the
// recorders. Each one builds its own rig, so selection, search and share target start fresh.
class TestMobileVideoLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, since Qt reads this variable when its media backend is first
    // loaded. A value that is already set is kept, so a run can choose another backend.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }

    void listStates_data()
    {
        QTest::addColumn<VideoPanel>("panel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("no section") << VideoPanel{} << "No videos yet" << QStringList{};
        // Sections without videos still get their headers, and the watch list keeps the place it
        // has in the panel instead of moving to the top. The general message is left for a library
        // with no section.
        QTest::newRow("empty sections, watch list in its place")
            << VideoPanel{{"a", {}}, {kVideoLibraryWatchListKey, {}}, {"b", {}}} << QString()
            << QStringList{"Label a", "MY WATCHLIST", "Label b"};
    }

    void listStates()
    {
        QFETCH(VideoPanel, panel);
        QFETCH(QString, message);
        QFETCH(QStringList, headers);
        MobileRig rig(panel, true);
        auto* view = rig.put(new VideoLibraryMobileView(*rig.container));
        QVERIFY(rig.tree.show());
        QCOMPARE(view->messageText(), message);
        QStringList shown;
        for (auto* s : view->sections()) {
            shown << s->header()->text();
            // Sections start folded, which is why the other tests click a header before they read
            // rows.
            QVERIFY(!s->expanded());
        }
        QCOMPARE(shown, headers);
    }

    // Section a does hold a video, but a hidden one, so it reads as empty just like a section with
    // none. The watch list has its own sentence.
    void expandedEmptyTexts()
    {
        MobileRig rig({{kVideoLibraryWatchListKey, {}}, {"a", {mobileClip("h", "a", false)}}}, true);
        auto* view = rig.put(new VideoLibraryMobileView(*rig.container));
        QVERIFY(rig.tree.show());
        for (auto* s : view->sections())
            QTest::mouseClick(s->header(), Qt::LeftButton);
        QCOMPARE(sectionOf(view, kVideoLibraryWatchListKey)->emptyText(), kWatchSentence);
        QCOMPARE(sectionOf(view, "a")->emptyText(), QStringLiteral("No videos yet"));
        // Folding again hides the body.
        QTest::mouseClick(sectionOf(view, "a")->header(), Qt::LeftButton);
        QVERIFY(sectionOf(view, "a")->emptyText().isEmpty());
    }

    // Video x is in both sections on purpose: a selection is a section together with a video, so
    // choosing x in b must leave the x in a unmarked.
    void rowsFollowSessionSelectionAndSearch()
    {
        VideoItem noShare = mobileClip("n", "b");
        // A share address of spaces counts as no address, so this row has no sharing.
        noShare.shareVideoUrl = QStringLiteral("   ");
        MobileRig rig({{"a", {mobileClip("x", "a"), mobileClip("y", "a")}}, {"b", {mobileClip("x", "b"), noShare}}}, true);
        auto* view = rig.put(new VideoLibraryMobileView(*rig.container));
        QVERIFY(rig.tree.show());
        rig.session().selectVideo(QStringLiteral("b"), mobileClip("x", "b"));
        for (auto* s : view->sections())
            QTest::mouseClick(s->header(), Qt::LeftButton);
        settle();
        // Reads the rows anew on each call, so the same check serves before and after a change of
        // selection.
        const auto selectedIn = [&](const QString& key) {
            QStringList out;
            for (const auto& r : sectionOf(view, key)->rows())
                if (r.selected)
                    out << r.video.key();
            return out;
        };
        QCOMPARE(selectedIn("a"), QStringList{});
        QCOMPARE(selectedIn("b"), QStringList{"x"});
        for (const auto& r : sectionOf(view, "b")->rows())
            QCOMPARE(r.canShare, r.video.key() == QLatin1String("x"));
        // A selection change redraws rows in place.
        rig.session().selectVideo(QStringLiteral("a"), mobileClip("y", "a"));
        settle();
        QCOMPARE(selectedIn("a"), QStringList{"y"});
        QCOMPARE(selectedIn("b"), QStringList{});
        // The session's search hides what does not match, in every section.
        rig.session().setSearchText(QStringLiteral("Clip y"));
        settle();
        QCOMPARE(sectionOf(view, "a")->rows().size(), std::size_t(1));
        QCOMPARE(sectionOf(view, "b")->emptyText(), QStringLiteral("No videos yet"));
    }

    void rowTapOpensThroughTheNavigator()
    {
        MobileRig rig({{"a", {mobileClip("x", "a")}}}, true);
        auto* view = rig.put(new VideoLibraryMobileView(*rig.container));
        QVERIFY(rig.tree.show());
        QTest::mouseClick(sectionOf(view, "a")->header(), Qt::LeftButton);
        auto* section = sectionOf(view, "a");
        QCOMPARE(section->rows().size(), std::size_t(1));
        // The click positions below come from the row's rectangle, so the layout has to be
        // finished first.
        settle();
        // The share icon opens the sheet and leaves the page closed.
        const QRect row = section->rowRect(0);
        QTest::mouseClick(section->list()->viewport(), Qt::LeftButton, {},
                          VideoLibraryItemRowDelegate::shareRect(row).center());
        QVERIFY(rig.session().state().shareTarget);
        QVERIFY(rig.navigator.opened.isEmpty());
        // The sheet has to go before the second click, which is meant for the list and not for a
        // sheet lying over it.
        rig.session().closeShare();
        // The same row, hit away from its share icon, opens the page and makes a the selected
        // section.
        QTest::mouseClick(section->list()->viewport(), Qt::LeftButton, {}, row.topLeft() + QPoint(40, 100));
        QCOMPARE(rig.navigator.opened, QStringList{"x"});
        QCOMPARE(rig.session().state().selectedSection, std::optional<QString>("a"));
        // With a navigator in place the router isn't even created, so a preview can't move the
        // application to another page.
        QVERIFY(!rig.container->exists(appRouterProvider));
    }

    void receiverChecks_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("sendEnabled");
        QTest::newRow("six digits among hyphens") << "sms" << "12-34-56" << "Please enter a valid phone number" << true;
        QTest::newRow("ten digits among brackets") << "sms" << "(555) 123-4567" << "" << true;
        QTest::newRow("no dotted part") << "email" << "a@b" << "Invalid Email Format" << true;
        QTest::newRow("ending not accepted") << "email" << "a@b.io" << "Please enter valid email address" << true;
        QTest::newRow("blank") << "email" << "   " << "" << false;
    }

    // Runs outside the preview, where a share would really be recorded, so an empty record shows
    // that the receiver was refused.
    void receiverChecks()
    {
        QFETCH(QString, channel);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(bool, sendEnabled);
        MobileRig rig({{"a", {mobileClip("x", "a")}}}, false);
        auto* view = rig.put(new VideoLibraryMobileView(*rig.container));
        QVERIFY(rig.tree.show());
        rig.session().openShare(mobileClip("x", "a"));
        // The open view follows the session, so the sheet is there as soon as openShare returns.
        auto* sheet = rig.sheet();
        QVERIFY(sheet);
        // The field appears with the first channel that needs a receiver, and its placeholder
        // follows that channel.
        QVERIFY(!sheet->receiverField()->isVisible());
        QTest::mouseClick(sheet->channel(channel), Qt::LeftButton);
        QVERIFY(sheet->receiverField()->isVisible());
        QCOMPARE(sheet->receiverField()->placeholderText(),
                 channel == QLatin1String("sms") ? QStringLiteral("Phone Number") : QStringLiteral("Email Address"));
        QTest::keyClicks(sheet->receiverField(), typed);
        // The error is checked before anything is sent: the text is tested while it is typed. A
        // hidden error line counts as no error.
        QCOMPARE(sheet->errorLine()->isVisible() ? sheet->errorLine()->text() : QString(), error);
        QCOMPARE(sheet->sendButton()->isEnabled(), sendEnabled);
        // Return in the field asks for the same as the send button.
        QTest::keyClick(sheet->receiverField(), Qt::Key_Return);
        settle();
        // Only a valid receiver is recorded.
        QCOMPARE(rig.api->shares.size(), error.isEmpty() && sendEnabled ? 1 : 0);
        Q_UNUSED(view);
    }

    // Sends through three channels in one open sheet and compares the whole record, order
    // included. Email and SMS wait for a receiver and the send button, while LinkedIn acts on the
    // click and has no receiver to record.
    void sheetRecordsSharesOutsideThePreview()
    {
        MobileRig rig({{"a", {mobileClip("x", "a")}}}, false);
        rig.put(new VideoLibraryMobileView(*rig.container));
        QVERIFY(rig.tree.show());
        rig.session().openShare(mobileClip("x", "a"));
        auto* sheet = rig.sheet();
        QTest::mouseClick(sheet->channel("email"), Qt::LeftButton);
        QTest::keyClicks(sheet->receiverField(), QStringLiteral("pat@mill.com"));
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        settle();
        QCOMPARE(sheet->successLine()->text(), QStringLiteral("Sent Successfully"));
        // The field is empty after a success, so the phone number typed next isn't added to the
        // email address.
        QVERIFY(sheet->receiverField()->text().isEmpty());
        QTest::mouseClick(sheet->channel("sms"), Qt::LeftButton);
        QTest::keyClicks(sheet->receiverField(), QStringLiteral("555 123 4567"));
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        settle();
        QTest::mouseClick(sheet->channel("linkedIn"), Qt::LeftButton);
        settle();
        QCOMPARE(rig.api->shares, (QList<QStringList>{{"email", "x", "pat@mill.com"},
                                                      {"sms", "x", "555 123 4567"},
                                                      {"linkedIn", "x", ""}}));
        // Three shares but two launches: SMS and LinkedIn open an address, and email is recorded
        // without opening one.
        QCOMPARE(rig.launched.size(), 2);
        // The number goes out as typed, spaces included, while the link in the body is
        // percent-encoded, so its colon and slashes become %3A and %2F.
        QVERIFY(rig.launched[0].startsWith(QStringLiteral("sms:555 123 4567?body=https%3A%2F%2Fshare.test%2Fx")));
        QVERIFY(rig.launched[1].contains(QStringLiteral("linkedin.com/sharing/share-offsite/")));
        // More does nothing and keeps the selection.
        QTest::mouseClick(sheet->channel("more"), Qt::LeftButton);
        QCOMPARE(sheet->selectedChannel(), QStringLiteral("linkedIn"));
        QVERIFY(!sheet->channel("more")->isChecked());
    }

    // Both receivers would pass the checks outside the preview, so the refusal comes from the
    // preview itself. It shows up as a message in the error line, and the success line stays
    // empty.
    void sheetInThePreviewSendsNothing()
    {
        MobileRig rig({{"a", {mobileClip("x", "a")}}}, true);
        rig.put(new VideoLibraryMobileView(*rig.container));
        QVERIFY(rig.tree.show());
        rig.session().openShare(mobileClip("x", "a"));
        auto* sheet = rig.sheet();
        for (const QString channel : {"email", "sms"}) {
            QTest::mouseClick(sheet->channel(channel), Qt::LeftButton);
            QTest::keyClicks(sheet->receiverField(),
                             channel == QLatin1String("email") ? QStringLiteral("pat@mill.com") : QStringLiteral("5551234567"));
            QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
            settle();
            QVERIFY(sheet->successLine()->text().isEmpty());
            QVERIFY(sheet->errorLine()->text().startsWith(QStringLiteral("Preview only")));
        }
        // These channels need no receiver, so the click alone would record and open something.
        for (const QString channel : {"linkedIn", "facebook", "x", "whatsApp"})
            QTest::mouseClick(sheet->channel(channel), Qt::LeftButton);
        settle();
        QVERIFY(rig.api->shares.isEmpty());
        QVERIFY(rig.launched.isEmpty());
    }

    void closingTheSheetClearsTheTarget()
    {
        MobileRig rig({{"a", {mobileClip("x", "a")}}}, true);
        rig.put(new VideoLibraryMobileView(*rig.container));
        QVERIFY(rig.tree.show());
        rig.session().openShare(mobileClip("x", "a"));
        auto* sheet = rig.sheet();
        QVERIFY(sheet);
        // A click on the barrier above the sheet closes it.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        settle();
        QVERIFY(!rig.session().state().shareTarget);
        QVERIFY(!rig.sheet());
        // Opening again shows that the closed sheet leaves nothing behind that would block a new
        // one, even for the same video.
        rig.session().openShare(mobileClip("x", "a"));
        QVERIFY(rig.sheet());
    }

    // A request waits for a short time before it opens, and a newer one takes its place. Each
    // caller must still be released, whether its video opens, is replaced or is dropped by
    // dispose.
    void handleKeepsTheLatestOfABurst()
    {
        QStringList events;
        VideoLibraryMobilePlayerHandle handle;
        handle.setSurface({[&] { events << "stop"; },
                           [&](const VideoLibraryMobileOpenRequest& r) { events << "open " + r.mediaUrl.value_or(""); }});
        bool firstDone = false;
        // The handle and the flag are passed as parameters because a coroutine copies those into
        // its frame. Captures would stay in the temporary lambda, which is gone when the coroutine
        // resumes.
        launchDetached(QStringLiteral("first"), [](VideoLibraryMobilePlayerHandle* h, bool* done) -> QCoro::Task<void> {
            co_await h->openVideo({"a", QStringLiteral("https://cdn.test/a.mp4"), {}, {}, true});
            *done = true;
        }(&handle, &firstDone));
        // The pause is shorter than the debounce, so the first request is still waiting when b
        // arrives.
        QTest::qWait(100);
        ferrolyn::test::runTask(handle.openVideo({"b", QStringLiteral("https://cdn.test/b.mp4"), {}, {}, true}));
        QVERIFY(firstDone);
        // Two requests leave one stop and one open: the address of a is never opened, and b
        // doesn't stop the player a second time.
        QCOMPARE(events, (QStringList{"stop", "open https://cdn.test/b.mp4"}));
        // No media: stopped and left stopped.
        events.clear();
        ferrolyn::test::runTask(handle.openVideo({"c", std::nullopt, {}, {}, true}));
        QCOMPARE(events, QStringList{"stop"});
        // Disposed while waiting: nothing opens and the caller is released.
        events.clear();
        bool released = false;
        launchDetached(QStringLiteral("third"), [](VideoLibraryMobilePlayerHandle* h, bool* done) -> QCoro::Task<void> {
            co_await h->openVideo({"d", QStringLiteral("https://cdn.test/d.mp4"), {}, {}, true});
            *done = true;
        }(&handle, &released));
        // Makes sure the request is still waiting; otherwise the dispose below would not test the
        // case it is meant for.
        QVERIFY(handle.debouncePending());
        handle.dispose();
        // Long enough for a request that was not cancelled to show up in the events.
        QTest::qWait(500);
        QVERIFY(released);
        QCOMPARE(events, QStringList{"stop"});
    }

    // Walks through the detail page in one go, and the steps build on each other: the section
    // chosen by one click is the starting point of the next check.
    void detailPage()
    {
        // The video with gaps: a caption of spaces and no share address. The page hides the
        // caption and the share pill and still shows the description.
        VideoItem spaces = mobileClip("s", "a");
        spaces.caption = QStringLiteral("   ");
        spaces.description = QStringLiteral("A description");
        spaces.shareVideoUrl.reset();
        MobileRig rig({{"a", {mobileClip("x", "a"), spaces}}, {"b", {mobileClip("x", "b")}}, {"h", {mobileClip("z", "h", false)}}},
                      true);
        auto* body = rig.put(new VideoLibraryDetailBody(*rig.container, QStringLiteral("s")));
        QVERIFY(rig.tree.show());
        settle();
        // Not selected yet: the page selects it in the first section that holds it.
        QCOMPARE(rig.session().state().selectedSection, std::optional<QString>("a"));
        QVERIFY(body->shown());
        QCOMPARE(body->shown()->key(), QStringLiteral("s"));
        QVERIFY(!body->captionText()->isVisible());
        QVERIFY(body->descriptionText()->isVisible());
        QVERIFY(!body->sharePill()->isVisible());
        QCOMPARE(body->watchlistPill()->text(), QStringLiteral("Add to My Watchlist"));
        QStringList cards;
        // The star marks the video being shown. Section a lists x before s, but the rail sorts by
        // title, so "Clip s" comes first.
        for (const auto& e : body->episodes())
            cards << e.video.key() + (e.current ? "*" : "");
        QCOMPARE(cards, (QStringList{"s*", "x"})); // by title when there is no sequence
        // A search matching nothing keeps the title and says so.
        QTest::keyClicks(body->searchField(), QStringLiteral("zzz"));
        settle();
        QVERIFY(body->episodesTitle()->isVisible());
        QVERIFY(body->episodesEmpty()->isVisible());
        QVERIFY(body->episodes().empty());
        // A section whose videos are all hidden does nothing; another opens its first video.
        for (auto* pill : body->pills()->pills())
            if (pill->property("sectionKey").toString() == QLatin1String("h"))
                QTest::mouseClick(pill, Qt::LeftButton);
        // The one video of h is hidden, so its pill has nothing to open and must leave both the
        // page and the selection alone.
        QVERIFY(rig.navigator.opened.isEmpty());
        for (auto* pill : body->pills()->pills())
            if (pill->property("sectionKey").toString() == QLatin1String("b"))
                QTest::mouseClick(pill, Qt::LeftButton);
        // The pill for b opens that section's first video, x, and makes b the selected section,
        // although x is also in a.
        QCOMPARE(rig.navigator.opened, QStringList{"x"});
        QCOMPARE(rig.session().state().selectedSection, std::optional<QString>("b"));
        QTest::mouseClick(body->backButton(), Qt::LeftButton);
        QCOMPARE(rig.navigator.closed, 1);
        // An episode of the rail opens through the navigator too.
        body->setVideoKey(QStringLiteral("x"));
        body->searchField()->clear();
        settle();
        // The page still held "s", so the session went back to section a; x is its second card.
        QCOMPARE(body->episodes().size(), std::size_t(2));
        QCOMPARE(body->episodes()[1].video.key(), QStringLiteral("x"));
        const QRect card = body->rail()->visualRect(body->rail()->model()->index(1, 0));
        QTest::mouseClick(body->rail()->viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(70, 50));
        // The first x came from the pill for b, the second from the card in the rail.
        QCOMPARE(rig.navigator.opened, (QStringList{"x", "x"}));
    }

    void pagePlayerOpensPausedBehindAPoster_data()
    {
        QTest::addColumn<bool>("poster");
        QTest::newRow("poster: paused") << true;
        QTest::newRow("no poster: plays") << false;
    }

    // A video with a thumbnail opens paused, so the poster stays visible until the user starts it;
    // without one it plays by itself, as there would be no picture to show.
    void pagePlayerOpensPausedBehindAPoster()
    {
        QFETCH(bool, poster);
        VideoItem v = mobileClip("x", "a");
        v.videoS3Url = QStringLiteral("https://cdn.test/x.mp4");
        if (poster)
            v.thumbnailS3Url = QStringLiteral("https://cdn.test/x.png");
        MobileRig rig({{"a", {v}}}, true);
        auto* body = rig.put(new VideoLibraryDetailBody(*rig.container, QStringLiteral("x")));
        QVERIFY(rig.tree.show());
        settle();
        // Nothing reaches the player before the debounce and the grace delay.
        QVERIFY(!body->player()->player()->inputs().videoUrl);
        // The section's played address: the video with its section as a parameter.
        QTRY_COMPARE_WITH_TIMEOUT(body->player()->player()->inputs().videoUrl.value_or(QString()),
                                  QStringLiteral("https://cdn.test/x.mp4?tag=a"), 2000);
        // The poster flag decides both values: true gives no autoplay and a poster address, false
        // gives autoplay and no poster.
        QCOMPARE(body->player()->player()->inputs().autoPlay, std::optional<bool>(!poster));
        QCOMPARE(body->player()->player()->inputs().posterUrl.has_value(), poster);
    }

    // A hidden video can't be reached by its key either, although its section has a visible one.
    // The page stays empty, and the session may hold no video or another one, but not the hidden
    // one.
    void detailOfAHiddenVideoIsEmpty()
    {
        MobileRig rig({{"a", {mobileClip("x", "a"), mobileClip("h", "a", false)}}}, true);
        auto* body = rig.put(new VideoLibraryDetailBody(*rig.container, QStringLiteral("h")));
        QVERIFY(rig.tree.show());
        settle();
        QVERIFY(!body->shown());
        QVERIFY(!rig.session().state().selectedVideo || rig.session().state().selectedVideo->key() != "h");
    }
};

// As the class with Q_OBJECT is declared in this source file, its moc output is included after it.
FERROLYN_TEST_MAIN(TestMobileVideoLibrary)
#include "tst_mobile_video_library.moc"
