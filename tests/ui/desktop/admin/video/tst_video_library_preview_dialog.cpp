// The add / edit video dialog's Preview in the app's window tree: the
// desktop and phone canvases over the merged library, browsing and sharing
// inside it (nothing reaches the app's library, the backend or a link), the
// device switch, the fit of the canvas and the wording of a failed load.

#include "core/config/runtime_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/video/admin_video_form_values.h"
#include "core/network/models/api_exception.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/video_library/video_library_preview.h"
#include "support/async_test.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/video/video_library_preview_dialog.h"
#include "ui/desktop/video_library/mobile_share_sheet.h"
#include "ui/desktop/video_library/mobile_video_detail.h"
#include "ui/desktop/video_library/mobile_video_library_view.h"
#include "ui/desktop/video_library/mobile_video_player.h"
#include "ui/desktop/video_library/video_library_player.h"
#include "ui/desktop/video_library/video_library_screen.h"
#include "ui/desktop/video_library/video_library_share_dialog.h"

#include <QGraphicsView>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Lets an exception pointer be a column of the wording table. It has to stand outside any
// namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(std::exception_ptr)

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

namespace {

// The id doubles as the video id, the end of the title and the end of the share link, so "a1"
// gives "Clip a1" and a test can tell from any of them which clip it sees.
VideoItem libraryClip(const QString& id, const QString& tag, const QString& sequence)
{
    VideoItem v;
    v.id = id;
    v.videoId = id;
    v.title = QStringLiteral("Clip ") + id;
    v.caption = QStringLiteral("How to read a mill certificate, step by step.");
    v.tags = tag;
    v.showOnUi = 1;
    v.isActive = 1;
    v.sequence = sequence;
    v.viewCount = 12;
    v.shareVideoUrl = QStringLiteral("https://share.test/") + id;
    return v;
}

// An in-memory library that counts what reaches it. The preview tests compare the two counters
// before and after browsing to show that nothing got through.
class AppLibraryApi : public VideoLibraryApi {
public:
    // The basics clips have the sequences 1 and 3. The gap is left for the draft, whose sequence
    // is 2.0.
    VideoPanel panel = {{"basics", {libraryClip("a1", "basics", "1"), libraryClip("a2", "basics", "3")}},
                        {"orders", {libraryClip("o1", "orders", "1")}}};
    std::vector<VideoLibraryTag> tags = {VideoLibraryTag{"1", "Basics", "", "", "basics", 1, 1},
                                         VideoLibraryTag{"2", "Orders", "", "", "orders", 1, 1}};
    // Counts tag fetches only; fetching the videos does not change it.
    int loads = 0;
    int writes = 0; // view counts, watch list and shares
    std::exception_ptr failWith;

    QCoro::Task<std::vector<VideoLibraryTag>> fetchTags() override
    {
        // Counted before the failure is raised, so a failed load counts too. As this is a
        // coroutine, the exception is kept in the task and reaches whoever awaits it, not the
        // plain caller.
        ++loads;
        if (failWith)
            std::rethrow_exception(failWith);
        co_return std::vector<VideoLibraryTag>(tags);
    }
    // The tags asked for are ignored and the whole panel is returned. It is copied when the load
    // runs, so a test that changes the panel has to do so before the dialog is opened.
    QCoro::Task<VideoPanel> fetchVideosByTags(QStringList) override { co_return VideoPanel(panel); }
    QCoro::Task<void> saveViewCount(QString, QString) override { ++writes; co_return; }
    QCoro::Task<void> updateWatchlist(bool, QString) override { ++writes; co_return; }
    QCoro::Task<void> saveShareVideoAnalytics(QString, QString, std::optional<QString>) override
    {
        ++writes;
        co_return;
    }
};

// The add dialog's draft of a new video, filed between the two basics clips.
VideoLibraryPreviewSource newVideoDraft()
{
    VideoLibraryPreviewDraft d;
    d.title = QStringLiteral("Unsaved: cutting plate to size");
    d.tags = {QStringLiteral("basics")};
    d.caption = QStringLiteral("The draft being added, filed between the two basics clips.");
    d.shareUrl = QStringLiteral("https://share.test/draft");
    d.sequence = 2.0;
    d.showOnUi = true;
    return videoLibraryPreviewSourceOf(d);
}

// Holds the app side and the dialog of one test. The order of the members matters: the container's
// overrides use the fake library and the list of opened links, so those two come first and are
// destroyed after it.
struct PreviewRig {
    std::shared_ptr<AppLibraryApi> api = std::make_shared<AppLibraryApi>();
    QStringList opened;
    // The link opener records the address and reports success instead of starting a browser, so a
    // link that escaped from the preview would show up in the list.
    ProviderContainer app{{videoLibraryApiProvider.overrideWithValue(
                               std::make_shared<VideoLibraryApiHandle>(VideoLibraryApiHandle{api})),
                           videoLibraryUrlOpenerProvider.overrideWithValue(std::make_shared<VideoLibraryUrlOpener>(
                               [this](const QString& url) {
                                   opened << url;
                                   return true;
                               }))}};
    AppWindowTree tree;
    // A guarded pointer, because the dialog is a child of the page and may be deleted with it. It
    // then reads as null, and deleting null does nothing.
    QPointer<VideoLibraryPreviewDialog> dialog;
    VideoLibraryPreviewSource draft = newVideoDraft();

    // The failure is set before anything is loaded, so the very first fetch meets it.
    explicit PreviewRig(int width = 1366, int height = 768, bool fail = false) : tree(width, height)
    {
        if (fail)
            api->failWith = std::make_exception_ptr(NetworkException());
        ClientConfig config;
        config.id = QStringLiteral("ferrolyn");
        app.read(clientConfigProvider).set(config);
        PostLoginUser user;
        user.userId = 7;
        app.read(currentUserProvider).set(user);
    }
    // The dialog uses both the container and the page, so it is deleted here, before either member
    // is destroyed.
    ~PreviewRig() { delete dialog; }
    // Shows the window, puts the dialog over it and waits for the app's library to finish loading.
    // Tests change the draft or the panel before this call, since the dialog is given the draft
    // when it is made. False means that a window never appeared.
    bool open()
    {
        if (!tree.show())
            return false;
        dialog = new VideoLibraryPreviewDialog(tree.page, app, draft);
        // show returns at once, where exec would hold the test until the dialog closed.
        dialog->QDialog::show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return false;
        ferrolyn::test::runTask(app.read(videoLibraryDataProvider).whenLoaded());
        settle();
        return true;
    }
    // Runs several rounds because handling one event can post others. Deferred deletes are sent by
    // hand, as processEvents alone may leave them waiting, and a replaced view would then still be
    // found in the canvas.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A click on a widget of the canvas, through the scaled view as the user does it.
    void click(QWidget* target, std::optional<QPoint> local = std::nullopt)
    {
        // The point goes from the target to the canvas, whose coordinates are those of the scene,
        // and from there through the view's scale to the viewport. Without a given point the
        // middle of the target is used.
        const QPoint inCanvas = target->mapTo(dialog->canvas(), local.value_or(target->rect().center()));
        // Half a pixel is added to aim at the middle of the canvas pixel, so that rounding after
        // the scaling does not land on its neighbour.
        const QPoint at = dialog->canvasView()->mapFromScene(QPointF(inCanvas) + QPointF(0.5, 0.5));
        QTest::mouseClick(dialog->canvasView()->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    // The list paints its rows itself, so there is no row widget to click. The point is taken 120
    // right and 100 down from the row's own corner, in the coordinates of the list's viewport.
    void clickRow(VideoLibraryTagAccordion* section, int row)
    {
        click(section->list()->viewport(), section->rowRect(row).topLeft() + QPoint(120, 100));
    }
    // Gives null both when the canvas holds no such widget and when there is no canvas, as after a
    // failed load. Look the widget up again after a device switch, because the canvas content is
    // replaced.
    template <typename W>
    W* inCanvas() const
    {
        return dialog->canvas() ? dialog->canvas()->findChild<W*>() : nullptr;
    }
    void shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(250); // the section headers' easing
        // The dialog is a window of its own and is not part of the app window's picture, so the
        // two are painted one after the other, the dialog on top.
        QImage image(tree.window.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        tree.window.render(&p);
        dialog->render(&p, dialog->mapTo(dialog, QPoint(0, 0)));
        p.end();
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// Finds a section by its key and not by its title. An unknown key gives null, which the tests use
// without a check, so a key must be one of the fake library's.
VideoLibraryTagAccordion* accordion(VideoLibraryMobileView* view, const QString& key)
{
    for (auto* s : view->sections())
        if (s->sectionKey() == key)
            return s;
    return nullptr;
}

} // namespace

class TestVideoLibraryPreviewDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        AppTheme::install(*qApp, AppTheme::dark());
    }

    void bothDevices_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }

    // Follows one draft through the desktop canvas, the phone list and the phone detail page, at
    // two window sizes.
    void bothDevices()
    {
        QFETCH(int, width);
        PreviewRig rig(width, width == 1366 ? 768 : 1080);
        QVERIFY(rig.open());
        // Desktop first: the library's own desktop view at 1512 x 900, scaled into the body.
        QCOMPARE(rig.dialog->device(), VideoPreviewDevice::desktop);
        QVERIFY(rig.inCanvas<VideoLibraryView>());
        QCOMPARE(rig.dialog->canvas()->size(), QSize(1512, 900));
        // The canvas keeps 16 pixels free on each side, and the tighter direction decides. A body
        // of 1232 by 632, for example, gives min(1200 / 1512, 600 / 900) = min(0.794, 0.667), so
        // the height sets the scale.
        const double fit = std::min((rig.dialog->body()->width() - 32) / 1512.0, (rig.dialog->body()->height() - 32) / 900.0);
        QCOMPARE(rig.dialog->canvasScale(), fit);
        rig.shot(QStringLiteral("preview_desktop_%1").arg(width));

        QTest::mouseClick(rig.dialog->deviceButton(VideoPreviewDevice::mobile), Qt::LeftButton);
        rig.settle();
        auto* list = rig.inCanvas<VideoLibraryMobileView>();
        QVERIFY(list);
        QCOMPARE(rig.dialog->canvas()->size(), QSize(390, 844));
        rig.click(accordion(list, "basics")->header());
        QStringList titles;
        for (const auto& row : accordion(list, "basics")->rows())
            titles << row.video.title;
        // The unsaved video sits between the saved ones by its sequence.
        QCOMPARE(titles, (QStringList{"Clip a1", "Unsaved: cutting plate to size", "Clip a2"}));
        rig.shot(QStringLiteral("preview_mobile_list_%1").arg(width));

        rig.clickRow(accordion(list, "basics"), 1);
        auto* detail = rig.inCanvas<VideoLibraryDetailBody>();
        QVERIFY(detail);
        // The draft has no stored id and goes by the fixed key "preview-video", while a saved clip
        // is keyed by its own id.
        QCOMPARE(rig.dialog->openDetailKey(), std::optional<QString>("preview-video"));
        QCOMPARE(detail->titleText()->text(), QStringLiteral("Unsaved: cutting plate to size"));
        rig.shot(QStringLiteral("preview_mobile_detail_%1").arg(width));

        // Mobile again closes the page; Desktop and back does too.
        QTest::mouseClick(rig.dialog->deviceButton(VideoPreviewDevice::mobile), Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.dialog->openDetailKey());
        QVERIFY(rig.inCanvas<VideoLibraryMobileView>());
        QVERIFY(!rig.inCanvas<VideoLibraryDetailBody>());
    }

    // Takes the app's state first, browses and edits inside the preview, then compares. The
    // preview has a container of its own, and this test guards that separation.
    void browsingChangesNothingOutside()
    {
        PreviewRig rig;
        QVERIFY(rig.open());
        // These are copies by value, so later changes in the app's container cannot alter what is
        // compared against.
        const VideoLibrarySession appSession = rig.app.read(videoLibrarySessionProvider).state();
        const VideoLibraryState appLibrary = rig.app.read(videoLibraryDataProvider).state();
        // Taken after opening, because the first load is expected; only further ones would count
        // against the preview.
        const int loads = rig.api->loads;
        rig.dialog->selectDevice(VideoPreviewDevice::mobile);
        rig.settle();
        auto* list = rig.inCanvas<VideoLibraryMobileView>();
        rig.click(accordion(list, "orders")->header());
        rig.clickRow(accordion(list, "orders"), 0);
        auto* detail = rig.inCanvas<VideoLibraryDetailBody>();
        QVERIFY(detail);
        QCOMPARE(detail->shown()->key(), QStringLiteral("o1"));
        // Outside the preview this pill would change the watch list through the API, so the write
        // counter below would show it.
        rig.click(detail->watchlistPill());
        rig.click(detail->backButton());
        QVERIFY(rig.inCanvas<VideoLibraryMobileView>());
        // The preview session moved; the app's did not, and nothing was loaded or written.
        QVERIFY(rig.dialog->scope()->read(videoLibrarySessionProvider).state().selectedVideo);
        QCOMPARE(rig.app.read(videoLibrarySessionProvider).state(), appSession);
        QCOMPARE(rig.app.read(videoLibraryDataProvider).state(), appLibrary);
        QCOMPARE(rig.api->loads, loads);
        QCOMPARE(rig.api->writes, 0);
    }

    // Goes through the share dialog of the desktop and the share sheet of the phone in one rig.
    // The counters are checked once at the end and so cover both.
    void shareSendsNothing()
    {
        PreviewRig rig;
        QVERIFY(rig.open());
        // Desktop: the library's share dialog; the e-mail is not sent and no success is claimed.
        auto* desktop = rig.inCanvas<VideoLibraryView>();
        QVERIFY(desktop);
        QTRY_VERIFY(desktop->shareButton()->isVisible());
        rig.click(desktop->shareButton());
        auto* share = rig.inCanvas<VideoLibraryShareDialog>();
        QVERIFY(share);
        // E-mail has to be chosen first, as the address field and the send button belong to that
        // option.
        rig.click(share->option(QStringLiteral("email")));
        QTest::keyClicks(share->emailField(), QStringLiteral("pat@mill.com"));
        rig.click(share->sendButton());
        // A social channel works by opening a link, so the proof for this click is the empty list
        // of opened links at the end.
        rig.click(share->option(QStringLiteral("linkedIn")));
        QVERIFY(share->successLine()->text().isEmpty());

        // Mobile: the sheet over the phone; e-mail, text message and every social channel.
        rig.dialog->selectDevice(VideoPreviewDevice::mobile);
        rig.settle();
        auto* list = rig.inCanvas<VideoLibraryMobileView>();
        rig.click(accordion(list, "basics")->header());
        rig.clickRow(accordion(list, "basics"), 0);
        auto* detail = rig.inCanvas<VideoLibraryDetailBody>();
        QVERIFY(detail);
        rig.click(detail->sharePill());
        auto* sheet = rig.inCanvas<VideoLibraryMobileShareSheet>();
        QVERIFY(sheet);
        rig.shot(QStringLiteral("preview_mobile_share"));
        // Both channels share one receiver field and one send button, so the input follows the
        // channel: an address for e-mail, digits for a text message.
        for (const QString channel : {"email", "sms"}) {
            rig.click(sheet->channel(channel));
            QTest::keyClicks(sheet->receiverField(), channel == QLatin1String("email") ? QStringLiteral("pat@mill.com")
                                                                                         : QStringLiteral("5551234567"));
            rig.click(sheet->sendButton());
            QVERIFY(sheet->successLine()->text().isEmpty());
            QVERIFY(sheet->errorLine()->text().startsWith(QStringLiteral("Preview only")));
        }
        for (const QString channel : {"linkedIn", "facebook", "x", "whatsApp"})
            rig.click(sheet->channel(channel));
        QCOMPARE(rig.api->writes, 0);
        QVERIFY(rig.opened.isEmpty());
    }

    // The file chosen in the add dialog plays in the preview as it does in the
    // dialog; a local path that came with a stored row is still refused.
    void theChosenFilePlaysFromDisk_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("plays");
        QTest::newRow("the draft's chosen file") << 1 << true;
        QTest::newRow("a stored row's local path") << 0 << false;
    }
    void theChosenFilePlaysFromDisk()
    {
        QFETCH(int, row);
        QFETCH(bool, plays);
        QTemporaryDir dir;
        // The paths are only names inside the temporary folder and no file is written there. The
        // test therefore looks at the player's source and error text, not at moving pictures. The
        // space in the name checks that the path is turned into a proper file URL.
        const QString chosen = dir.filePath(QStringLiteral("cutting plate.mp4"));
        const QString stored = dir.filePath(QStringLiteral("stored.mp4"));
        PreviewRig rig;
        // Must happen before the rig is opened, because the library hands out a copy of the panel
        // at load time.
        rig.api->panel[0].videos[0].videoS3Url = stored;
        VideoLibraryPreviewDraft d;
        d.title = QStringLiteral("Unsaved: cutting plate to size");
        d.tags = {QStringLiteral("basics")};
        d.sequence = 2.0;
        d.videoUrl = chosen;
        rig.draft = videoLibraryPreviewSourceOf(d);
        QVERIFY(rig.open());
        rig.dialog->selectDevice(VideoPreviewDevice::mobile);
        rig.settle();
        auto* list = rig.inCanvas<VideoLibraryMobileView>();
        QVERIFY(list);
        rig.click(accordion(list, "basics")->header());
        rig.clickRow(accordion(list, "basics"), row);
        auto* detail = rig.inCanvas<VideoLibraryDetailBody>();
        QVERIFY(detail);
        rig.shot(QStringLiteral("preview_local_file_row%1").arg(row));
        VideoLibraryPlayer* player = detail->player()->player();
        // The player's input keeps the path in both cases. A refusal shows in the two checks that
        // follow: an error text and an empty source.
        QTRY_COMPARE(player->inputs().videoUrl, std::optional<QString>(plays ? chosen : stored));
        QCOMPARE(player->errorText().isEmpty(), plays);
        // A refused file may leave the player without a media object, and then there is no source
        // to compare.
        if (player->mediaPlayer())
            QCOMPARE(player->mediaPlayer()->source(), plays ? QUrl::fromLocalFile(chosen) : QUrl());
        // The app's own library players are given no local files.
        QVERIFY(rig.app.read(videoLibraryPreviewLocalMediaProvider).files.isEmpty());
    }

    // Around the card the window shows through, dimmed: not black.
    void backdropIsTheWindowDimmed()
    {
        PreviewRig rig;
        const QColor under(200, 120, 40);
        // Without this the page would not paint its palette colour, and there would be nothing
        // known to measure the dimming against.
        rig.tree.page->setAutoFillBackground(true);
        QPalette palette = rig.tree.page->palette();
        palette.setColor(QPalette::Window, under);
        rig.tree.page->setPalette(palette);
        QVERIFY(rig.open());
        // grab paints the dialog and its children but not the windows behind it, so the page's
        // colour is found here only if the dialog draws it itself.
        const QImage shot = rig.dialog->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QWidget* card = rig.dialog->findChild<QWidget*>(QStringLiteral("videoLibraryPreviewCard"));
        // Black laid over a colour with this tint leaves the rest of each channel. With a tint of
        // 51, for example, a red of 200 becomes 200 * 204 / 255 = 160. The comparison allows a
        // difference of 2 for rounding.
        const auto dimmed = [](int c) { return c * (255 - VideoLibraryPreviewDialog::kBackdropTint) / 255; };
        for (const QPoint& at : {QPoint(4, 4), QPoint(shot.width() - 5, shot.height() / 2), QPoint(shot.width() / 2, shot.height() - 5)}) {
            // The sample points are in pixels of the picture and the card's geometry is in logical
            // units, so the point is divided by the device pixel ratio first.
            QVERIFY(!card->geometry().contains(at / shot.devicePixelRatio()));
            const QColor seen = shot.pixelColor(at);
            QVERIFY2(seen.alpha() == 255 && qAbs(seen.red() - dimmed(under.red())) <= 2
                         && qAbs(seen.green() - dimmed(under.green())) <= 2 && qAbs(seen.blue() - dimmed(under.blue())) <= 2,
                     qPrintable(QStringLiteral("at %1,%2: %3 alpha %4").arg(at.x()).arg(at.y()).arg(seen.name()).arg(seen.alpha())));
        }
    }

    void bodyIsNinetyPercentOfTheWindow()
    {
        PreviewRig rig(1600, 1000);
        QVERIFY(rig.open());
        // 1600 * 0.9 = 1440 and 1000 * 0.9 = 900. The card leaves at most 1440 - 32 = 1408 for a
        // canvas 1512 wide, so the scale has to be below 1.
        QCOMPARE(rig.dialog->findChild<QWidget*>(QStringLiteral("videoLibraryPreviewCard"))->size(), QSize(1440, 900));
        QVERIFY(rig.dialog->canvasScale() < 1.0);
    }

    // The rig still opens when the load fails. The dialog then shows the message and builds no
    // canvas.
    void failedLoadIsWorded()
    {
        PreviewRig rig(1366, 768, true);
        QVERIFY(rig.open());
        QVERIFY(rig.dialog->message()->isVisible());
        QCOMPARE(rig.dialog->message()->text(), QStringLiteral("Connection error"));
        QVERIFY(!rig.dialog->canvas());
    }

    void loadErrorWording_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("expected");
        const QString fallback = QStringLiteral("Could not load the library to preview against.");
        // A plain literal is stored as a QString by QtTest, so it fits the column declared above.
        QTest::newRow("timeout") << std::make_exception_ptr(TimeoutApiException()) << "Request timed out";
        QTest::newRow("unauthorised") << std::make_exception_ptr(UnauthorizedException()) << "Unauthorized";
        // A 422 carries wording meant for the user, so its own message is kept. The 500 below and
        // the plain runtime error both get the general sentence.
        QTest::newRow("422 keeps its message")
            << std::make_exception_ptr(ServerApiException(422, Json(), "video/library", std::nullopt, "Tag is gone"))
            << "Tag is gone";
        QTest::newRow("500 is not worded") << std::make_exception_ptr(ServerApiException(500, Json(), "x", std::nullopt))
                                           << fallback;
        QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("boom")) << fallback;
    }

    void loadErrorWording()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, expected);
        // The state is built by hand in its error phase. Its text "x" must not appear in the
        // result, which shows that the wording comes from the exception.
        VideoLibraryState state{VideoLibraryState::Phase::error, std::nullopt, QStringLiteral("x"), failure};
        QCOMPARE(videoLibraryPreviewLoadError(state), expected);
    }
};

// The moc file is included after the class, because Q_OBJECT is used inside this .cpp file.
FERROLYN_TEST_MAIN(TestVideoLibraryPreviewDialog)
#include "tst_video_library_preview_dialog.moc"
