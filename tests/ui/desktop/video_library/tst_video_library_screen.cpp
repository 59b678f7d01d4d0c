// The library screen in the app's window tree: the column split, the player's
// box, the picture-in-picture card's place, the left panel's empty states, the
// main panel's actions, the share dialog's rules, and the player's controls.

#include "core/config/runtime_client.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/hover_video/hover_video_session.h"
#include "features/video_library/video_library_data.h"
#include "support/async_test.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/video_library/video_library_pip_overlay.h"
#include "ui/desktop/video_library/video_library_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

namespace {

// Builds a clip that is active and has both a video and a share address. The id also serves as the
// videoId, so a test can use the same string for selection keys, realtime messages and recorded
// shares. Passing visible = false sets showOnUi to 0, which lets a section hold a clip and still
// count as empty on screen.
VideoItem clip(const QString& id, const QString& tag, bool visible = true)
{
    VideoItem v;
    v.id = id;
    v.videoId = id;
    v.title = QStringLiteral("Clip ") + id;
    v.tags = tag;
    v.showOnUi = visible ? 1 : 0;
    v.isActive = 1;
    v.videoS3Url = QStringLiteral("https://cdn.test/") + id + QStringLiteral(".mp4");
    v.shareVideoUrl = QStringLiteral("https://share.test/") + id;
    return v;
}

// Stands in for the server. The fetches hand out copies of panel and tags, so a test decides what
// the screen loads by filling these fields before the first load. The write calls succeed at once
// unless a test arms holdWatch or failShares.
class ScreenApi : public VideoLibraryApi {
public:
    VideoPanel panel;
    std::vector<VideoLibraryTag> tags;
    QList<QStringList> shares; // channel, video, receiver
    bool failShares = false;
    // Set this to keep the next watchlist change in flight until the test completes it. It works
    // for one call only.
    std::shared_ptr<Completer<void>> holdWatch;

    QCoro::Task<std::vector<VideoLibraryTag>> fetchTags() override { co_return std::vector<VideoLibraryTag>(tags); }
    // The requested tags are ignored: whatever the caller asks for, the whole panel comes back.
    QCoro::Task<VideoPanel> fetchVideosByTags(QStringList) override { co_return VideoPanel(panel); }
    QCoro::Task<void> saveViewCount(QString, QString) override { co_return; }
    QCoro::Task<void> updateWatchlist(bool, QString) override
    {
        // The exchange empties the member before waiting, so a later call does not block on the
        // same completer, while the local pointer keeps the completer alive during the wait. A
        // test that wants to complete it must therefore hold its own copy.
        if (auto hold = std::exchange(holdWatch, nullptr))
            co_await hold->wait();
    }
    QCoro::Task<void> saveShareVideoAnalytics(QString channel, QString video, std::optional<QString> receiver) override
    {
        // The attempt is recorded before the failure is thrown, so failed shares count in the list
        // too. A missing receiver is stored as an empty string, which keeps each entry at three
        // parts.
        shares.push_back({channel, video, receiver.value_or(QString())});
        if (failShares)
            throw std::runtime_error("500");
        co_return;
    }
};

// One complete screen with its own provider container, fake api and window. The order of the
// members matters: api and opened exist before the container whose overrides use them, and the
// tree, which owns the view, is destroyed before the container the view was built with.
struct ScreenRig {
    std::shared_ptr<ScreenApi> api = std::make_shared<ScreenApi>();
    QStringList opened;
    ProviderContainer container{{videoLibraryApiProvider.overrideWithValue(
                                     std::make_shared<VideoLibraryApiHandle>(VideoLibraryApiHandle{api})),
                                 videoLibraryUrlOpenerProvider.overrideWithValue(std::make_shared<VideoLibraryUrlOpener>(
                                     [this](const QString& url) {
                                         // Records the address instead of starting a browser, and
                                         // reports success to the caller.
                                         opened << url;
                                         return true;
                                     }))}};
    AppWindowTree tree;
    VideoLibraryView* view = nullptr;

    // Fills the fake api, then the client and user providers, and builds the view last, so the
    // screen finds its data and its signed-in user from the start. Nothing is shown until shown()
    // is called.
    explicit ScreenRig(VideoPanel panel, int width = 1366)
        : tree(width, 800)
    {
        api->panel = std::move(panel);
        for (const auto& s : api->panel)
            if (s.key != kVideoLibraryWatchListKey)
                api->tags.push_back(VideoLibraryTag{s.key, QStringLiteral("Label ") + s.key, "", "", s.key, 1, 1});
        ClientConfig config;
        config.id = QStringLiteral("ferrolyn");
        container.read(clientConfigProvider).set(config);
        PostLoginUser user;
        user.userId = 7;
        container.read(currentUserProvider).set(user);
        view = new VideoLibraryView(container);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the view to the page's layout makes it a child of the page, so the window deletes
        // it and the rig keeps only a plain pointer.
        layout->addWidget(view);
    }
    // Shows the window, waits for the library data and lets the widgets settle. Call it inside
    // QVERIFY before touching the view: it returns false if the window does not come up or the
    // load ends without data.
    bool shown()
    {
        if (!tree.show())
            return false;
        ferrolyn::test::runTask(container.read(videoLibraryDataProvider).whenLoaded());
        // Two turns are run because the first may build widgets that a layout makes visible only
        // on the next one.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return container.read(videoLibraryDataProvider).state().hasData();
    }
    VideoLibrarySessionNotifier& session() { return container.read(videoLibrarySessionProvider); }
    // Returns the empty-state messages now visible in the left panel's sections. A section with
    // rows adds nothing, so the list can be shorter than the number of sections.
    QStringList leftTexts() const
    {
        QCoreApplication::processEvents(); // a layout shows new children on the next turn
        QStringList texts;
        for (auto* l : view->leftPanel()->findChildren<QLabel*>(QStringLiteral("videoLibrarySectionEmpty")))
            if (l->isVisibleTo(view))
                texts << l->text();
        return texts;
    }
    // Saves a picture of the window when FERROLYN_SHOT_DIR is set and does nothing otherwise, so
    // ordinary runs write no files. The result of the save is not checked, so a picture that
    // cannot be written does not fail a test.
    void shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty())
            tree.window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// Compared character by character with the label, including the curly apostrophe and quotes, so a
// change to the wording on the screen must be repeated here.
const QString kEmptyWatch = QStringLiteral(
    "You haven\u2019t saved any videos yet. Add to \u201cMy Watchlist\u201d to build your own playlist.");

} // namespace

class TestVideoLibraryScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the first test, and so before any media player exists; the backend
    // is chosen when Qt Multimedia is first used. A value already in the environment wins, so a
    // run can still pick another backend.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }

    void leftPanelWidth_data()
    {
        QTest::addColumn<double>("viewport");
        QTest::addColumn<double>("expected");
        // The viewport only picks the share, and the share is taken of the second argument, fixed
        // at 1000 in the test. The two rows sit on either side of the switch: 1400 still gets the
        // smaller share, 1401 the larger.
        QTest::newRow("1400 gives 21 %") << 1400.0 << 210.0;
        QTest::newRow("1401 gives 23.61 %") << 1401.0 << 236.1;
    }
    void leftPanelWidth()
    {
        QFETCH(double, viewport);
        QFETCH(double, expected);
        QVERIFY(qFuzzyCompare(videoLibraryLeftPanelWidth(viewport, 1000), expected));
    }

    // The box keeps 16:9 and takes the column's width unless the height left under the reserved
    // texts is smaller. For 952 wide the full height is 952 * 9 / 16 = 535.5. With 600 high and
    // 300 reserved only 300 remain, so the width drops to 300 * 16 / 9, about 533.3.
    void playerBox_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("reserved");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<QSizeF>("expected");
        // The height of 141.75 is below 180 and still right: the minimum applies when height is
        // short, not when the column is narrow.
        QTest::addRow("narrow column fills its width") << 252.0 << 2000.0 << 200.0 << false << QSizeF(252, 141.75);
        QTest::addRow("wide column with room") << 952.0 << 2000.0 << 200.0 << false << QSizeF(952, 535.5);
        QTest::addRow("short column shrinks under the texts") << 952.0 << 600.0 << 300.0 << false << QSizeF(300 * 16.0 / 9, 300);
        // Only 300 - 290 = 10 would be left for the picture, so the minimum height of 180 takes
        // over, with 180 * 16 / 9 = 320 as its width.
        QTest::addRow("never below 180") << 952.0 << 300.0 << 290.0 << false << QSizeF(320, 180);
        QTest::addRow("full screen ignores the height") << 952.0 << 100.0 << 290.0 << true << QSizeF(952, 535.5);
    }
    void playerBox()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, reserved);
        QFETCH(bool, fullscreen);
        QFETCH(QSizeF, expected);
        const QSizeF box = videoLibraryPlayerBox(width, height, reserved, fullscreen);
        // A tolerance is used because a size such as 300 * 16 / 9 has no exact binary value. On
        // failure the actual box is printed.
        QVERIFY2(qAbs(box.width() - expected.width()) < 0.01 && qAbs(box.height() - expected.height()) < 0.01,
                 qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    }

    void pipPlacement_data()
    {
        QTest::addColumn<bool>("withMetrics");
        QTest::addColumn<double>("rightPanel");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<double>("width");
        QTest::addColumn<QPointF>("position");
        // A right panel of 200 gives a card of 240 and one of 400 gives 380, so the card follows
        // the panel but does not become as narrow as a narrow one. The left edge and the top are
        // the same in both rows.
        QTest::addRow("narrow right panel") << true << 200.0 << QSizeF(1400, 800) << 240.0 << QPointF(1000, 382);
        QTest::addRow("wide right panel") << true << 400.0 << QSizeF(1400, 800) << 380.0 << QPointF(1000, 382);
        // Without metrics the card is 322 wide and sits 24 from the right edge: 1000 - 322 - 24 =
        // 654.
        QTest::addRow("no metrics") << false << 0.0 << QSizeF(1000, 800) << 322.0 << QPointF(654, 382);
        // The card is taller than this area, so the top would come out negative. It is held at 0,
        // which keeps the upper part of the card in reach.
        QTest::addRow("area lower than the card") << false << 0.0 << QSizeF(1000, 300) << 322.0 << QPointF(654, 0);
    }
    void pipPlacement()
    {
        QFETCH(bool, withMetrics);
        QFETCH(double, rightPanel);
        QFETCH(QSizeF, area);
        QFETCH(double, width);
        QFETCH(QPointF, position);
        std::optional<VideoLibraryPipMetrics> metrics;
        if (withMetrics)
            metrics = VideoLibraryPipMetrics{300, 50, 600, rightPanel};
        // No stored position is passed, so this checks the default place only. The dragged place
        // has its own test.
        const auto placed = videoLibraryPipPlacement(area, metrics, std::nullopt);
        QCOMPARE(placed.width, width);
        QCOMPARE(placed.position, position);
    }

    // A stored place is pulled back only as far as needed. In 1000 x 800 the card, 322 wide, can
    // start no further right than 678, and 392 is the lowest top that still fits, so (900, 500)
    // becomes (678, 392). In 2000 x 1200 it fits where it was and is returned unchanged.
    void pipKeepsItsDraggedPlaceInsideTheArea()
    {
        const QPointF stored(900, 500);
        QCOMPARE(videoLibraryPipPlacement(QSizeF(1000, 800), std::nullopt, stored).position, QPointF(678, 392));
        QCOMPARE(videoLibraryPipPlacement(QSizeF(2000, 1200), std::nullopt, stored).position, stored);
    }

    // Covers two kinds of empty. With sections present, each one shows its own message and the
    // main panel shows another; with no sections at all, a single message takes over the left
    // panel.
    void emptyStates()
    {
        // Section "a" does hold a clip, but a hidden one, so it must look the same as a section
        // with none.
        ScreenRig rig({{kVideoLibraryWatchListKey, {}}, {QStringLiteral("a"), {clip("h", "a", false)}}});
        QVERIFY(rig.shown());
        QCOMPARE(rig.leftTexts(), (QStringList{kEmptyWatch, QStringLiteral("No videos yet")}));
        QCOMPARE(rig.view->sectionHeaders().size(), 2);
        QVERIFY(rig.view->emptyMessage()->isVisibleTo(rig.view));
        QCOMPARE(rig.view->emptyMessage()->text(), QStringLiteral("No videos yet"));
        // With nothing to select, no player is created, so player() is null here and callers must
        // check it.
        QVERIFY(!rig.view->player());

        ScreenRig none({});
        QVERIFY(none.shown());
        QVERIFY(none.view->leftMessage()->isVisibleTo(none.view));
        QCOMPARE(none.view->leftMessage()->text(), QStringLiteral("No videos yet"));
    }

    void searchAndCollapse()
    {
        ScreenRig rig({{kVideoLibraryWatchListKey, {}}, {QStringLiteral("a"), {clip("1", "a"), clip("2", "a")}}});
        QVERIFY(rig.shown());
        // The empty watch list has a header but no list, so the front list belongs to "a". Headers
        // count every section, lists only those that show rows; the indexes of the two do not
        // match.
        QCOMPARE(rig.view->sectionLists().front()->model()->rowCount(), 2);
        QTest::keyClicks(rig.view->searchField(), QStringLiteral("nothing"));
        QCOMPARE(rig.session().state().searchText, QStringLiteral("nothing"));
        QCOMPARE(rig.leftTexts(), (QStringList{kEmptyWatch, QStringLiteral("No videos yet")}));
        // The rail lists the section without the search.
        QCOMPARE(rig.view->rail()->model()->rowCount(), 2);
        rig.view->searchField()->clear();
        // The session's text is reset along with the field, so the filter is gone before the
        // collapse is checked.
        rig.session().setSearchText(QString());
        QTest::mouseClick(rig.view->sectionHeaders().at(1), Qt::LeftButton);
        // The collapsed section leaves sectionLists() at once, although its body is still
        // shrinking on screen.
        QVERIFY(rig.view->sectionLists().isEmpty());
        QVERIFY(rig.view->sectionHeaders().at(1)->text().contains(QStringLiteral("Label a")));
        // The chevron turns from where it was to a quarter turn back; the other header stays.
        QCOMPARE(rig.view->sectionHeaders().at(0)->property("chevronAngle").toDouble(), 0.0);
        // Read right after the click, the angle must still be in the first half of the turn from 0
        // to -90. A jump straight to the end would fail here; keep slow work out from between the
        // click and this line.
        QVERIFY(rig.view->sectionHeaders().at(1)->property("chevronAngle").toDouble() > -45.0);
        QTRY_COMPARE(rig.view->sectionHeaders().at(1)->property("chevronAngle").toDouble(), -90.0);
        QTest::mouseClick(rig.view->sectionHeaders().at(1), Qt::LeftButton);
        QCOMPARE(rig.view->sectionLists().size(), 1);
        // On reopening the turn starts from -90, so the early reading is on the other side of the
        // midpoint.
        QVERIFY(rig.view->sectionHeaders().at(1)->property("chevronAngle").toDouble() < -45.0);
        QTRY_COMPARE(rig.view->sectionHeaders().at(1)->property("chevronAngle").toDouble(), 0.0);
    }

    // At either width every pill shows its whole label; pills past the panel's
    // edge are reached by scrolling the row, not squeezed.
    void thePillsKeepTheirLabels_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void thePillsKeepTheirLabels()
    {
        QFETCH(int, width);
        VideoPanel panel{{kVideoLibraryWatchListKey, {}}};
        for (const char* key : {"getting-started", "instant-pricing", "ordering", "order-management", "more-videos",
                                "seller-tools", "account-and-billing"})
            panel.push_back({QString::fromLatin1(key), {clip(QString::fromLatin1(key) + QStringLiteral("-1"), key)}});
        ScreenRig rig(panel, width);
        QVERIFY(rig.shown());
        // The panel has eight sections but seven pills, because the watch list gets none.
        QTRY_COMPARE(rig.view->pills().size(), 7);
        QCoreApplication::processEvents();
        for (QPushButton* pill : rig.view->pills()) {
            QVERIFY2(pill->width() >= pill->sizeHint().width(), qPrintable(pill->text()));
            // The bare text must be narrower than the pill, which catches a label cut short even
            // if the size hint itself were too small.
            QVERIFY2(pill->fontMetrics().horizontalAdvance(pill->text()) < pill->width(), qPrintable(pill->text()));
        }
        QScrollArea* row = rig.view->pillScroll();
        QPushButton* last = rig.view->pills().constLast();
        // Zero margins scroll just far enough to bring the last pill in, and the check below then
        // needs the whole pill inside the viewport, not just a part of it.
        row->ensureWidgetVisible(last, 0, 0);
        const QRect shown(last->mapTo(row->viewport(), QPoint(0, 0)), last->size());
        QVERIFY2(row->viewport()->rect().contains(shown), qPrintable(QStringLiteral("%1 wide row").arg(row->viewport()->width())));
        rig.shot(QStringLiteral("video_library_pills_%1").arg(width));
    }

    // Every section's pill is in sight as the screen opens, none past the
    // panel's edge waiting to be scrolled to.
    void everyPillIsInSightWithoutScrolling_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void everyPillIsInSightWithoutScrolling()
    {
        QFETCH(int, width);
        VideoPanel panel{{kVideoLibraryWatchListKey, {}}};
        for (const char* key : {"getting-started", "instant-pricing", "ordering", "order-management", "everyday-tasks",
                                "quick-tips"})
            panel.push_back({QString::fromLatin1(key), {clip(QString::fromLatin1(key) + QStringLiteral("-1"), key)}});
        ScreenRig rig(panel, width);
        QVERIFY(rig.shown());
        QTRY_COMPARE(rig.view->pills().size(), 6);
        QCoreApplication::processEvents();
        QWidget* viewport = rig.view->pillScroll()->viewport();
        // The row's viewport is cut down to the window, since a part of it lying outside the
        // window would not be seen by the user. The pills are mapped to the same window
        // coordinates before they are compared.
        const QRect sight = QRect(viewport->mapTo(&rig.tree.window, QPoint(0, 0)), viewport->size())
                                .intersected(rig.tree.window.rect());
        // Labels are collected rather than failing on the first, so the message names each pill
        // that is out of sight. The picture is taken before the check, so a failing run leaves one
        // too.
        QStringList hidden;
        for (QPushButton* pill : rig.view->pills()) {
            const QRect at(pill->mapTo(&rig.tree.window, QPoint(0, 0)), pill->size());
            if (!pill->isVisible() || !sight.contains(at))
                hidden << pill->text();
        }
        rig.shot(QStringLiteral("video_library_all_pills_%1").arg(width));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    }

    // The body of a toggled section grows from nothing to its rows' height,
    // and shrinks away before it goes; the other sections do not move.
    void aSectionBodyOpensAndClosesGradually()
    {
        ScreenRig rig({{kVideoLibraryWatchListKey, {}}, {QStringLiteral("a"), {clip("1", "a"), clip("2", "a")}}});
        QVERIFY(rig.shown());
        // Finds the bodies that are still shrinking. They are missing from sectionLists() by then,
        // so they are looked up by object name and by the property that marks them as closing.
        const auto closingLists = [&rig] {
            QList<QListView*> out;
            for (auto* l : rig.view->leftPanel()->findChildren<QListView*>(QStringLiteral("videoLibrarySectionRows")))
                if (l->property("sectionBodyClosing").toBool() && l->isVisibleTo(rig.view))
                    out << l;
            return out;
        };
        QTest::mouseClick(rig.view->sectionHeaders().at(1), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(closingLists().size(), 1);
        // Use this pointer only right away: the list leaves the screen when the animation ends.
        QListView* closing = closingLists().front();
        QVERIFY(closing->maximumHeight() > 0);
        QTRY_VERIFY(closingLists().isEmpty());

        QTest::mouseClick(rig.view->sectionHeaders().at(1), Qt::LeftButton);
        QListView* opening = rig.view->sectionLists().front();
        // Two rows of 121 each make a full height of 242. The body must start below that and reach
        // it later.
        QVERIFY(opening->maximumHeight() < 2 * 121);
        QTRY_COMPARE(opening->height(), 2 * 121);
        // Once open, the minimum height equals the full height too, so the surrounding layout
        // cannot squeeze the rows.
        QCOMPARE(opening->minimumHeight(), 2 * 121);
        // The watch list, not toggled, showed its message throughout.
        QCOMPARE(rig.leftTexts(), QStringList{kEmptyWatch});
    }

    // The rail scrolls only sideways: a vertical wheel over it leaves it where it is.
    void theRailAnswersOnlyToSidewaysScrolling()
    {
        std::vector<VideoItem> many;
        // Enough cards to overflow the rail. Without a scroll range both wheel checks would read 0
        // and the first would prove nothing.
        for (int i = 0; i < 24; ++i)
            many.push_back(clip(QString::number(i), QStringLiteral("a")));
        ScreenRig rig({{kVideoLibraryWatchListKey, {}}, {QStringLiteral("a"), many}});
        QVERIFY(rig.shown());
        QListView* rail = rig.view->rail();
        QTRY_VERIFY(rail->horizontalScrollBar()->maximum() > 0);
        const QPoint at = rail->viewport()->rect().center();
        // Sends the event straight to the viewport and handles it before returning, so the scroll
        // bar can be read on the next line. The delta is an angle, where 120 is one usual wheel
        // notch.
        const auto wheel = [&](QPoint delta) {
            QWheelEvent event(QPointF(at), QPointF(rail->viewport()->mapToGlobal(at)), QPoint(), delta, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(rail->viewport(), &event);
        };
        // The sign matters: the bar starts at 0 and only a negative delta would move it forward. A
        // positive one would leave it at 0 even if the rail did answer to vertical wheels.
        wheel(QPoint(0, -240));
        QCOMPARE(rail->horizontalScrollBar()->value(), 0);
        wheel(QPoint(-240, 0));
        QVERIFY(rail->horizontalScrollBar()->value() > 0);
    }

    // The same clip sits in the watch list and in "b", so its key alone cannot tell which row is
    // selected. The session also keeps the section, and clicking the row under "b" must move the
    // highlight there.
    void rowsSelectAndTheHighlightFollowsTheSection()
    {
        auto shared = clip("s", "b");
        ScreenRig rig({{kVideoLibraryWatchListKey, {shared}}, {QStringLiteral("a"), {clip("1", "a")}},
                       {QStringLiteral("b"), {shared}}}, 1920);
        QVERIFY(rig.shown());
        QCOMPARE(rig.session().state().selectedVideo->key(), QStringLiteral("s")); // first visible, in the watch list
        // All three sections have rows here, so index 2 is "b".
        QListView* rows = rig.view->sectionLists().at(2);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center() - QPoint(60, 0));
        QCOMPARE(rig.session().state().selectedSection, std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(rig.view->pills().size(), 2);
        QCOMPARE(rig.view->pills().at(1)->text(), QStringLiteral("Label b"));
        QTest::mouseClick(rig.view->pills().at(0), Qt::LeftButton);
        QCOMPARE(rig.session().state().selectedVideo->key(), QStringLiteral("1"));
        QVERIFY(rig.view->player());
        // The section's tag is added to the clip's address as a query, so the player's address
        // differs from the one stored in the clip.
        QCOMPARE(rig.view->player()->inputs().videoUrl, std::optional<QString>(QStringLiteral("https://cdn.test/1.mp4?tag=a")));
        rig.shot(QStringLiteral("video_library_screen_1920"));
    }

    // A count that changes while the user has scrolled down rebuilds the rows where they were.
    void aPatchKeepsTheScrollPosition()
    {
        std::vector<VideoItem> many;
        for (int i = 0; i < 12; ++i)
            many.push_back(clip(QString::number(i), "a"));
        ScreenRig rig({{QStringLiteral("a"), many}, {QStringLiteral("b"), many}});
        QVERIFY(rig.shown());
        auto* outer = rig.view->leftPanel()->findChild<QScrollArea*>();
        QVERIFY(outer);
        // Guards the next step: with a shorter range setValue(100) would be cut down and the later
        // comparison would fail for the wrong reason.
        QVERIFY(outer->verticalScrollBar()->maximum() > 100);
        outer->verticalScrollBar()->setValue(100);
        QListView* rows = rig.view->sectionLists().front();
        rows->verticalScrollBar()->setValue(200);
        // A realtime view count for one clip is enough to replace the list widgets. Both scroll
        // positions, the panel's and the section's own, have to be carried over to the new ones.
        rig.container.read(videoLibraryDataProvider)
            .handleRealtime(QStringLiteral("notifyVideoViewCount"), Json{{"tag", "a"}, {"video_id", "3"}, {"view_count", 9}});
        // The old pointer is only compared, not used, since the list it points to has been
        // replaced.
        QVERIFY(rig.view->sectionLists().front() != rows); // rebuilt
        // The positions come back once the new rows have been laid out, so these checks wait
        // instead of reading at once.
        QTRY_COMPARE(outer->verticalScrollBar()->value(), 100);
        QTRY_COMPARE(rig.view->sectionLists().front()->verticalScrollBar()->value(), 200);
    }

    void actionRow()
    {
        auto bare = clip("n", "a");
        // A share address of blanks counts as none: the share button goes away while the watchlist
        // button stays.
        bare.shareVideoUrl = QStringLiteral("   ");
        ScreenRig rig({{QStringLiteral("a"), {bare}}});
        QVERIFY(rig.shown());
        QVERIFY(!rig.view->shareButton()->isVisibleTo(rig.view));
        QVERIFY(rig.view->watchlistButton()->isVisibleTo(rig.view));
        rig.api->holdWatch = std::make_shared<Completer<void>>();
        // Keeps a second reference, because the api empties its own when the call begins.
        auto hold = rig.api->holdWatch;
        QTest::mouseClick(rig.view->watchlistButton(), Qt::LeftButton);
        QVERIFY(!rig.view->watchlistButton()->isEnabled()); // busy while the change is in flight
        hold->complete();
        QTRY_VERIFY(rig.view->watchlistButton()->isEnabled());
        QVERIFY(rig.view->watchlistButton()->text().endsWith(QStringLiteral("Add to My Watchlist")));
        // Once the clip is saved the words stay the same and the sign in front tells the state. It
        // is the minus sign U+2212, not a hyphen.
        QVERIFY(rig.view->watchlistButton()->text().startsWith(QStringLiteral("\u2212")));
    }

    void popOutOpensTheCardUnlessHelpModeIsOn()
    {
        ScreenRig rig({{QStringLiteral("a"), {clip("1", "a")}}});
        QVERIFY(rig.shown());
        rig.container.read(hoverVideoSessionProvider).setEnabled(true);
        // The button stays enabled in help mode; it is the action that is held back, so the
        // session must not open the card.
        QVERIFY(rig.view->player()->popOutEnabled());
        rig.view->player()->popOut();
        QVERIFY(!rig.session().state().showPip);
        rig.container.read(hoverVideoSessionProvider).setEnabled(false);
        rig.view->player()->popOut();
        QVERIFY(rig.session().state().showPip);
        // Handed over: poster only, no controls, no pop-out, no fullscreen.
        QVERIFY(rig.view->player()->inputs().handedToPip);
        QVERIFY(!rig.view->player()->controlsShown());
        QVERIFY(!rig.view->player()->popOutEnabled());
    }

    // Walks one dialog through blank, refused, failed and successful sends. The order matters,
    // since each step starts from the text and state the one before it left behind.
    void shareByEmail()
    {
        ScreenRig rig({{QStringLiteral("a"), {clip("1", "a")}}});
        QVERIFY(rig.shown());
        QTest::mouseClick(rig.view->shareButton(), Qt::LeftButton);
        VideoLibraryShareDialog* dialog = rig.view->shareDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->target(), (VideoLibraryShareTarget{QStringLiteral("1"), QStringLiteral("https://share.test/1")}));
        QTest::mouseClick(dialog->option(QStringLiteral("email")), Qt::LeftButton);
        QTest::keyClicks(dialog->emailField(), QStringLiteral("   "));
        QVERIFY(!dialog->sendButton()->isEnabled());
        // Return is a second way to send and has to obey the same rule as the disabled button.
        QTest::keyClick(dialog->emailField(), Qt::Key_Return);
        QVERIFY(rig.api->shares.isEmpty());
        dialog->emailField()->clear();
        // The address is well formed but still refused, while the same name under .com is accepted
        // below, so the check is narrower than plain address syntax.
        QTest::keyClicks(dialog->emailField(), QStringLiteral("pat@acme.io"));
        QCOMPARE(dialog->errorLine()->text(), QStringLiteral("Please enter valid email address"));
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        QVERIFY(rig.api->shares.isEmpty());
        dialog->emailField()->clear();
        QTest::keyClicks(dialog->emailField(), QStringLiteral("pat@acme.com"));
        QVERIFY(dialog->errorLine()->text().isEmpty());
        rig.api->failShares = true;
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->sendButton()->isEnabled());
        QCOMPARE(dialog->emailField()->text(), QStringLiteral("pat@acme.com")); // kept for another try
        QVERIFY(dialog->successLine()->text().isEmpty());
        rig.api->failShares = false;
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->successLine()->text(), QStringLiteral("Sent Successfully"));
        QVERIFY(dialog->emailField()->text().isEmpty());
        QVERIFY(!dialog->sendButton()->isEnabled());
        // The last entry is checked rather than the count, because the failed attempt was recorded
        // too.
        QCOMPARE(rig.api->shares.back(), (QStringList{"email", "1", "pat@acme.com"}));
    }

    void socialShareOpensOnlyAfterItIsRecorded()
    {
        ScreenRig rig({{QStringLiteral("a"), {clip("1", "a")}}});
        QVERIFY(rig.shown());
        // Opens the dialog through the session instead of the button, which shows that the dialog
        // follows the session's state.
        rig.session().openShare(*rig.session().state().selectedVideo);
        VideoLibraryShareDialog* dialog = rig.view->shareDialog();
        QVERIFY(dialog);
        rig.api->failShares = true;
        QTest::mouseClick(dialog->option(QStringLiteral("linkedIn")), Qt::LeftButton);
        QTRY_COMPARE(rig.api->shares.size(), 1);
        // The recorded attempt shows that the failure has been reached. The short wait then gives
        // a wrongly opened page time to appear before its absence is checked.
        QTest::qWait(50);
        QVERIFY(rig.opened.isEmpty());
        rig.api->failShares = false;
        QTest::mouseClick(dialog->option(QStringLiteral("x")), Qt::LeftButton);
        // The share address is passed as a query value, so its colon and slashes must arrive as
        // %3A and %2F.
        QTRY_COMPARE(rig.opened, QStringList{"https://x.com/intent/tweet?url=https%3A%2F%2Fshare.test%2F1"});
        // A click on the card keeps it; beside it closes.
        QTest::mouseClick(dialog->card(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(rig.view->shareDialog());
        // The dialog widget reaches beyond its card, so a point near its corner is a click beside
        // the card. Closing may take a turn of the event loop, hence the wait.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(!rig.view->shareDialog());
    }

    void playerRules_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // Parts of a second are dropped, not rounded: 59900 ms stays at 0:59. Minutes are padded
        // to two digits only when hours are shown, as in 3725 s = 1 h 2 min 5 s, written 1:02:05.
        QTest::addRow("59.9 s") << qint64(59900) << "0:59";
        QTest::addRow("12:30") << qint64(750000) << "12:30";
        QTest::addRow("an hour") << qint64(3600000) << "1:00:00";
        QTest::addRow("1:02:05") << qint64(3725000) << "1:02:05";
    }
    void playerRules()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatVideoPlayerTime(ms), text);
    }

    // Drives the player alone, without the screen around it, by changing its inputs step by step.
    // The container is declared before the window, so it outlives the player.
    void playerControls()
    {
        ProviderContainer container;
        AppWindowTree tree;
        auto* layout = new QVBoxLayout(tree.page);
        VideoLibraryPlayer::Inputs in;
        in.videoId = QStringLiteral("x");
        in.videoUrl = QStringLiteral("http://media.test/a.mp4"); // plain http from another host
        auto* player = new VideoLibraryPlayer(container, in, tree.page);
        layout->addWidget(player);
        QVERIFY(tree.show());
        QCOMPARE(player->errorText(), QStringLiteral("Unable to play this video."));
        // A refused address is not handed to the media player at all, so nothing is requested from
        // that host.
        QVERIFY(player->mediaPlayer()->source().isEmpty());

        // No address is not an error: the message from the refused one is cleared and the controls
        // stay away.
        in.videoUrl.reset();
        player->setInputs(in);
        QVERIFY(player->errorText().isEmpty());
        QVERIFY(!player->controlsShown());

        in.videoId = QStringLiteral("y");
        // Plain http is accepted for the local machine. The checks that follow do not need
        // anything to answer there.
        in.videoUrl = QStringLiteral("http://127.0.0.1:9/a.mp4");
        in.isPipDockMode = true;
        // A handler and the button flag are both given, so the pop-out can only be off because of
        // the dock mode.
        in.onPopOut = [](std::int64_t) {};
        in.showPopOutButton = true;
        player->setInputs(in);
        QVERIFY(player->controlsShown());
        QVERIFY(!player->fullscreenButtonShown());
        QVERIFY(!player->popOutEnabled());
        // Before the duration is known the slider's maximum is 1 instead of 0, so its range is not
        // empty.
        QCOMPARE(player->sliderMaximum(), 1); // no duration yet
        QVERIFY(player->autoPlays()); // no poster

        player->setVolume(60);
        player->toggleMute();
        QCOMPARE(player->lastVolume(), 60);
        player->toggleMute();
        // Volume 0 is not remembered as the last volume. Otherwise leaving mute would bring back
        // silence instead of 60.
        player->setVolume(0);
        player->toggleMute();
        QCOMPARE(player->lastVolume(), 60); // the last audible volume
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// below.
FERROLYN_TEST_MAIN(TestVideoLibraryScreen)
#include "tst_video_library_screen.moc"
