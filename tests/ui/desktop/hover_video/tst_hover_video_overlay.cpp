/*
 * Drives the hover video overlay inside a shown window and checks when it displays nothing, a
 * placeholder or a player. Rig::build() fills the config, nests a tagged button in a tagged page
 * and adds the overlay; the tests then send enter and leave events to the targets and flip the
 * session's switch. Targets and overlay share one ProviderContainer, so a hover travels through
 * the session state to the overlay. build() has to run first, because the widget pointers are null
 * until then.
 */
#include "core/theme/app_theme.h"
#include "features/hover_video/hover_video_session.h"
#include "support/fake_clock.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;

namespace {

// The first cue is valid and spans 1000 to 3000 ms over two text lines. The second has "->" where
// WebVTT requires "-->", so a parser has to drop it and end up with one cue.
const QByteArray kCaptions = "WEBVTT\n\n00:01.000 --> 00:03.000\nFind a price\nin seconds\n\n"
                             "00:03.000 -> 00:04.000\nmalformed\n";

// The app's widget tree: a 1366 x 768 window, the scaled "appRoot", a page
// area below a 64-pixel header holding a tagged button inside a tagged page
// and the overlay.
struct Rig {
    // Declared before the window, so it is destroyed after it: the targets and the overlay are
    // built on this container and are deleted as children of the window.
    ProviderContainer container{{
        hoverVideoCaptionFetcherProvider.overrideWith([](Ref&) {
            return std::make_shared<HoverVideoCaptionFetcher>([](QString url) -> QCoro::Task<QByteArray> {
                // The co_return below makes this lambda a coroutine, so the exception for other
                // addresses reaches the code that awaits the task instead of leaving the call
                // itself.
                if (!url.endsWith(QLatin1String("help.vtt")))
                    throw std::runtime_error("not found");
                co_return kCaptions;
            });
        }),
    }};
    // The overlay reads these through a callback that captures this, so a Rig must stay where it
    // was built.
    HoverVideoLayoutMetrics metrics{280, 20, 600, 400};
    QWidget window;
    QWidget* page = nullptr;
    HoverVideoTarget* outer = nullptr;
    HoverVideoTarget* inner = nullptr;
    HoverVideoTarget* untagged = nullptr;
    HoverVideoOverlay* overlay = nullptr;

    void build()
    {
        // The page entry has no caption address and carries stray blanks to be trimmed. The
        // button's entry has captions but an empty description, so between them they cover both
        // optional fields.
        container.read(hoverVideoConfigProvider)
            .set({{QStringLiteral("claim-order-page"),
                   HoverVideoEntry{QStringLiteral("https://media.test/videos/page.mp4"), QString(), QStringLiteral("  claim page "),
                                   QStringLiteral(" How claiming works ")}},
                  {QStringLiteral("invite-user"),
                   HoverVideoEntry{QStringLiteral("https://media.test/videos/invite.mp4"), QStringLiteral("https://c/help.vtt"),
                                   QStringLiteral("Invite"), QString()}}});
        window.resize(1366, 768);
        auto* outerLayout = new QVBoxLayout(&window);
        outerLayout->setContentsMargins(0, 0, 0, 0);
        auto* root = new QWidget(&window);
        root->setObjectName(QStringLiteral("appRoot"));
        new UiScale(root);
        outerLayout->addWidget(root);
        auto* rootLayout = new QVBoxLayout(root);
        rootLayout->setContentsMargins(0, 64, 0, 0);
        page = new QWidget(root);
        rootLayout->addWidget(page);
        auto* pageLayout = new QVBoxLayout(page);
        auto* button = new QPushButton(QStringLiteral("Invite"));
        inner = new HoverVideoTarget(container, QStringLiteral("invite-user"), button);
        auto* pageBody = new QWidget;
        auto* bodyLayout = new QVBoxLayout(pageBody);
        bodyLayout->addWidget(inner);
        outer = new HoverVideoTarget(container, QStringLiteral("claim-order-page"), pageBody);
        pageLayout->addWidget(outer);
        untagged = new HoverVideoTarget(container, QString(), new QLabel(QStringLiteral("plain")));
        pageLayout->addWidget(untagged);
        overlay = new HoverVideoOverlay(container, [this] { return std::optional(metrics); }, page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    HoverVideoSessionNotifier& session() { return container.read(hoverVideoSessionProvider); }
    // sendEvent delivers straight to the widget and returns when it has been handled, so a test
    // can check the session on the next line. Parents get no enter or leave from it, which is why
    // nested targets are entered one by one.
    static void enter(QWidget* w)
    {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w)
    {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
    // Expected positions go through scaledPx with this factor, so the checks hold whatever scale
    // the window gets.
    double f() const { return UiScale::of(overlay); }
};

} // namespace

class TestHoverVideoOverlay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The GStreamer backend of Qt 6.4 crashes when its playbin element is
        // missing (a bare test machine); the FFmpeg backend needs nothing more.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // Installed on the application before the first Rig creates widgets.
        AppTheme::install(*qApp, AppTheme::dark());
    }

    void offShowsNothingOnShowsPlaceholderAtDefault()
    {
        Rig rig;
        rig.build();
        QVERIFY(!rig.overlay->isVisible());
        Rig::enter(rig.outer);
        QVERIFY(!rig.session().state().activeId);
        QVERIFY(!rig.overlay->isVisible());

        // The enter sent while the session was off left no trace: switching on shows the
        // placeholder and no player, though the pointer never left the page.
        rig.session().setEnabled(true);
        QVERIFY(rig.overlay->isVisible());
        QVERIFY(rig.overlay->placeholder()->isVisible());
        QVERIFY(!rig.overlay->player());
        const double f = rig.f();
        // At a factor of 1 the overlay's left edge is 280 + 20 + 600 + 20 = 920, with its top at
        // 10.
        QCOMPARE(rig.overlay->geometry(),
                 QRect(scaledPx(280 + 20 + 600 + 20, f), scaledPx(10, f), scaledPx(380, f), scaledPx(506, f)));
        // Untagged regions do nothing.
        Rig::enter(rig.untagged);
        QVERIFY(!rig.session().state().activeId);
    }

    void hoverPlaysAndCaptionsFollowPosition()
    {
        Rig rig;
        rig.build();
        rig.session().setEnabled(true);

        Rig::enter(rig.outer);
        QVERIFY(rig.overlay->player());
        // A QPointer turns null when its object is deleted, so it can later show that this player
        // really went away and was not just hidden.
        QPointer<HoverVideoPlayer> pagePlayer = rig.overlay->player();
        QCOMPARE(pagePlayer->mediaPlayer()->source(), QUrl(QStringLiteral("https://media.test/videos/page.mp4")));
        // The title is trimmed and put in capitals, "  claim page " giving "CLAIM PAGE"; the
        // description is only trimmed.
        QCOMPARE(pagePlayer->titleLabel()->text(), QStringLiteral("CLAIM PAGE"));
        QCOMPARE(pagePlayer->descriptionLabel()->text(), QStringLiteral("How claiming works"));
        QVERIFY(!rig.overlay->placeholder()->isVisible());

        // Into the nested button: a new player for its video, with captions.
        Rig::enter(rig.inner);
        // The retry runs the event loop, so a deletion that is put off until then still counts.
        QTRY_VERIFY(!pagePlayer);
        auto* invite = rig.overlay->player();
        QVERIFY(invite);
        QCOMPARE(invite->mediaPlayer()->source(), QUrl(QStringLiteral("https://media.test/videos/invite.mp4")));
        // isHidden() asks about the label itself; isVisible() would also be false because of a
        // hidden parent.
        QVERIFY(invite->descriptionLabel()->isHidden());
        // The captions come from the asynchronous fetcher, so the cue may arrive after the player
        // does.
        QTRY_COMPARE(invite->controller().cues().size(), std::size_t(1));
        invite->showCaptionAt(500);
        QCOMPARE(invite->shownCaption(), QString());
        invite->showCaptionAt(2000);
        QCOMPARE(invite->shownCaption(), QStringLiteral("Find a price\nin seconds"));
        // 3500 ms lies inside the range of the malformed cue, so an empty caption here also shows
        // that the cue was dropped.
        invite->showCaptionAt(3500);
        QCOMPARE(invite->shownCaption(), QString());

        // Leaving the button clears the video though the page is still under the pointer.
        Rig::leave(rig.inner);
        QVERIFY(!rig.overlay->player());
        QVERIFY(rig.overlay->placeholder()->isVisible());
    }

    // Titles and descriptions come from the server: markup in them shows as text.
    void titleAndDescriptionAreShownAsPlainText()
    {
        Rig rig;
        rig.build();
        const QString description = QStringLiteral("<img src=\"https://t.example/o.gif\"><a href=\"file:///C:/x.exe\">Run</a>");
        // Replaces the entries set by build(), before the hover that reads them.
        rig.container.read(hoverVideoConfigProvider)
            .set({{QStringLiteral("claim-order-page"),
                   HoverVideoEntry{QStringLiteral("https://media.test/videos/page.mp4"), QString(),
                                   QStringLiteral("<b>claim</b>"), description}}});
        rig.session().setEnabled(true);
        Rig::enter(rig.outer);
        auto* player = rig.overlay->player();
        QVERIFY(player);
        // The capitals apply to the tag letters as well, which shows that the title is handled as
        // characters and not as markup.
        QCOMPARE(player->titleLabel()->text(), QStringLiteral("<B>CLAIM</B>"));
        QCOMPARE(player->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(player->descriptionLabel()->text(), description);
        QCOMPARE(player->descriptionLabel()->textFormat(), Qt::PlainText);
        QVERIFY(!player->descriptionLabel()->openExternalLinks());
        // Writes a screenshot when the variable names a folder, creating it if needed; without the
        // variable this step is skipped.
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(rig.window.grab().save(dir + QStringLiteral("/hover_video_plain_text.png")));
        }
    }

    void dragStopsAtEdgesAndResetsWhenSwitchedOff()
    {
        Rig rig;
        rig.build();
        rig.session().setEnabled(true);
        const double f = rig.f();
        auto* bar = rig.overlay->titleBar();
        const int startX = rig.overlay->x();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
        // Taken before the move, because the bar travels with the overlay and the same local point
        // would afterwards map to another screen position.
        const QPoint farLeft = bar->mapToGlobal(QPoint(-3000, 10));
        QTest::mouseMove(bar, QPoint(-3000, 10));
        // At a factor of 1 the pointer goes 3010 pixels left from a start at 920, which would put
        // the overlay at -2090; it stops at 0.
        QCOMPARE(rig.overlay->x(), 0);
        // Back to the right moves at once, no overshoot to work off.
        QTest::mouseMove(bar, bar->mapFromGlobal(farLeft + QPoint(scaledPx(50, f), 0)));
        QVERIFY(rig.overlay->x() > 0);
        // If the distance beyond the edge were kept, 50 pixels back would leave the overlay at 0.
        // It has to follow at once, with 2 pixels allowed for rounding.
        QVERIFY(qAbs(rig.overlay->x() - scaledPx(50, f)) <= 2);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 10));

        // Off and on again: back at the default place.
        rig.session().setEnabled(false);
        QVERIFY(!rig.overlay->isVisible());
        rig.session().setEnabled(true);
        QCOMPARE(rig.overlay->x(), startX);
    }
};

// The class with Q_OBJECT lives in this .cpp, so the moc output is included below it.
FERROLYN_TEST_MAIN(TestHoverVideoOverlay)
#include "tst_hover_video_overlay.moc"
