// The video mappings page in the app's window, over a local server: only
// hotspots with an element id are offered, the chip, percentage and groups
// follow the mapped count, a screen without mappable hotspots or one that
// fails to load says so and leads on, a click on the canvas and on a token
// show the same panel, and the panel of an unmapped hotspot offers only
// what can be done yet. With FERROLYN_SHOT_DIR set, the page is saved at
// 1366 and 1920 wide.

#include "core/network/service_config.h"
#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_environment.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/video/admin_hotspot_screen.h"
#include "ui/desktop/admin/video/admin_video_mappings_screen.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/loopback_http_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Lets messagesLeadOn_data and its QFETCH carry a Json value in a test column. The macro
// specialises a Qt template, so it has to stand outside any namespace and name the type in full.
Q_DECLARE_METATYPE(ferrolyn::Json)

namespace video_mappings_screen_test {

// Each hotspot is 120 by 80 and sits at the top edge, so x alone places it: x = 300 covers 300 to
// 420 across and 0 to 80 down, with its centre at (360, 40), where the canvas tests click. The
// element id is passed on as given, blank or empty included.
Json hotspotJson(const char* id, const char* elementId, int x, bool mapped)
{
    Json h{{"id", id}, {"screen_id", "s1"}, {"element_id", elementId},
           {"coords_json", Json{{"x", x}, {"y", 0}, {"width", 120}, {"height", 80}}}};
    // An unmapped hotspot lacks these keys altogether; it does not carry them as zero or null.
    if (mapped) {
        h["has_video_mapping"] = 1;
        h["video_mapping_id"] = std::string("map-") + id;
        h["mapping_version"] = 2;
    }
    return h;
}

// The natural size is the space the hotspot coordinates are measured in, and the percentages in
// the panel are taken from it. The id has to stay the one MappingsPage opens.
Json screenJson(const Json& hotspots)
{
    return Json{{"id", "s1"}, {"name", "Buyer Settings"}, {"image_url", ""}, {"natural_width", 1280},
                {"natural_height", 720}, {"version", 3}, {"hotspots", hotspots}};
}

// Has to be built before the page, since its constructor points the service settings at the local
// server. The server's handler captures this and reads screen and status on each request, so a
// test fills both in before it creates the page, and the object must stay where it was built.
struct VideoMappingsBackend {
    Json screen;
    int status = 200;
    // Declared after screen and status, so both exist before the server does and outlive it on
    // destruction.
    LoopbackHttpServer server{[this](const RecordedRequest&) {
        // Any status other than 200 drops the screen and sends an error body instead; its text is
        // what the page later shows as the message detail.
        if (status != 200)
            return TestReply::json(Json{{"error", "Screen not found."}}, status);
        return TestReply::json(screen);
    }};
    VideoMappingsBackend()
    {
        ServiceSettings s;
        s.functionsBaseUrl = server.baseUrl();
        // Both base URLs lead to the same server, so a request lands here whichever of the two is
        // in use.
        s.sandboxFunctionsBaseUrl = server.baseUrl();
        ServiceConfig::overrideSettings(s);
    }
    // The settings and the network state are shared by the whole process, so they are put back
    // here; otherwise the next test would start with the address of a server that is gone.
    ~VideoMappingsBackend()
    {
        ServiceConfig::resetSettings();
        AppNetworkState::instance().clearAll();
    }
};

// The mappings body in an app window, without a router. The navigation callback captures this, so
// a page must not be copied or moved.
struct MappingsPage {
    AppWindowTree tree;
    ProviderContainer container{{adminEnvironmentTabsEnabledProvider.overrideWith(
        [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); })}};
    // Paths the page asked to go to, in order. Nothing is opened; a test compares the list.
    QStringList went;
    // Not owned here: adding the body to the layout makes it a child of tree.page.
    VideoTooltipMappingsView* view = nullptr;
    // A width of 1366 gives a height of 800; any other width gives 1080.
    explicit MappingsPage(int width = 1366) : tree(width, width == 1366 ? 800 : 1080)
    {
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* body = createVideoMappingsBody(container, QStringLiteral("s1"), [this](const QString& to) { went << to; });
        layout->addWidget(body);
        view = body->findChild<VideoTooltipMappingsView*>();
    }
    // Searched anew on every call, so a test gets the tokens that exist now and not ones from
    // before a selection change.
    QList<QLabel*> tokens() const { return view->progressPanel()->findChildren<QLabel*>(QStringLiteral("mappingToken")); }
    // Returns null when no token carries the id.
    QLabel* token(const QString& id) const
    {
        for (QLabel* t : tokens())
            if (t->property("hotspotId").toString() == id)
                return t;
        return nullptr;
    }
    // isVisible is true only if every ancestor is shown too, so the window has to be up before
    // this is called; before that the list is empty.
    QStringList labelsOf(QWidget* w) const
    {
        QStringList out;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisible())
                out << l->text();
        return out;
    }
};

} // namespace video_mappings_screen_test

using namespace video_mappings_screen_test;

// Each test builds its own backend first and the page second, so on leaving the test the page goes
// away while the server and its settings are still in place.
class TstAdminVideoMappingsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The app's own media back end (GStreamer crashes here).
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // Done once, before any test creates a window.
        AppTheme::install(*qApp, AppTheme::dark());
    }

    void onlyNamedHotspotsAreOffered()
    {
        VideoMappingsBackend backend;
        // One id of two spaces, one empty and one real: only h3 may count, so blanks have to be
        // treated like an empty id.
        backend.screen = screenJson(Json::array({hotspotJson("h1", "  ", 0, false), hotspotJson("h2", "", 200, false),
                                                 hotspotJson("h3", "save-button", 640, false)}));
        MappingsPage page;
        QVERIFY(page.tree.show());
        // The screen arrives over HTTP, so the check is repeated while the event loop runs. The
        // panel is null until then, hence the test for it before isVisible.
        QTRY_VERIFY(page.view->panel() && page.view->panel()->isVisible());
        QCOMPARE(int(page.view->mappable().size()), 1);
        QCOMPARE(page.view->chip()->text(), QStringLiteral("0 of 1 mapped"));
        QCOMPARE(page.view->percentLabel()->text(), QStringLiteral("0%"));
        QCOMPARE(page.tokens().size(), 1);
        QVERIFY(page.labelsOf(page.view->progressPanel()).contains(QStringLiteral("Needs a video (1)")));

        // Nothing can be saved onto a mapping that does not exist yet.
        MappingPanel* panel = page.view->panel();
        // The position is the hotspot's top left corner, not its centre: 640 / 1280 is 50.0% and 0
        // / 720 is 0.0%. The centre would have given 54.7%.
        QCOMPARE(panel->positionLabel()->text(), QStringLiteral("Position: 50.0%, 0.0%"));
        QVERIFY(!panel->detailsButton()->isEnabled());
        QVERIFY(!panel->captionButton()->isEnabled());
        QCOMPARE(panel->videoButton()->text(), QStringLiteral("Upload & Attach Video"));
        QVERIFY(!panel->videoButton()->isEnabled());
        // The switch exists but is hidden, whereas the pill and the preview below are null without
        // a mapping.
        QVERIFY(!panel->tooltipSwitch()->isVisible());
        QVERIFY(!panel->mappingPill());
        QVERIFY(!panel->preview());
        // Hands the path straight to the panel, with no file dialog to drive. Having a file is
        // what enables the upload button, and the label shows the file name without its folder.
        panel->chooseVideoFile(QStringLiteral("/tmp/clip.mp4"));
        QVERIFY(panel->videoButton()->isEnabled());
        QCOMPARE(panel->videoZoneLabel()->text(), QStringLiteral("\u2713 clip.mp4"));
    }

    void progressFollowsTheMappedCount_data()
    {
        QTest::addColumn<int>("mapped");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("percent");
        QTest::newRow("one of three") << 1 << "1 of 3 mapped" << "33%";
        // 2 / 3 is 66.7%, so this row fails if the percentage is cut off instead of rounded.
        QTest::newRow("two of three") << 2 << "2 of 3 mapped" << "67%";
        QTest::newRow("all three") << 3 << "3 of 3 mapped" << "100%";
    }
    void progressFollowsTheMappedCount()
    {
        QFETCH(int, mapped);
        VideoMappingsBackend backend;
        // The comparisons map the hotspots from the front: with mapped = 2, h1 and h2 have a
        // mapping and h3 does not. No row has fewer than one, so h1 is mapped in all of them.
        backend.screen = screenJson(Json::array({hotspotJson("h1", "settings-company", 0, mapped >= 1),
                                                 hotspotJson("h2", "settings-payment", 300, mapped >= 2),
                                                 hotspotJson("h3", "settings-shipping", 600, mapped >= 3)}));
        MappingsPage page;
        QVERIFY(page.tree.show());
        QTRY_VERIFY(page.view->panel() && page.view->panel()->isVisible());
        // QTEST compares with the named column of the current row, which is why chip and percent
        // are not fetched above.
        QTEST(page.view->chip()->text(), "chip");
        QTEST(page.view->percentLabel()->text(), "percent");
        const QStringList texts = page.labelsOf(page.view->progressPanel());
        QVERIFY(texts.contains(QStringLiteral("Completed Mappings (%1)").arg(mapped)));
        // The two texts exclude each other: at three of three the finished message appears and the
        // "Needs a video" heading goes away instead of showing a zero.
        QCOMPARE(texts.contains(QStringLiteral("All hotspots mapped!")), mapped == 3);
        QCOMPARE(texts.contains(QStringLiteral("Needs a video (%1)").arg(3 - mapped)), mapped < 3);
        // The first mapped hotspot opens; its panel offers the mapped actions.
        MappingPanel* panel = page.view->panel();
        QCOMPARE(panel->hotspot().id, QStringLiteral("h1"));
        QCOMPARE(panel->videoButton()->text(), QStringLiteral("Replace Video"));
        QVERIFY(panel->detailsButton()->isEnabled());
        QVERIFY(panel->tooltipSwitch()->isVisible());
        // The served hotspot has no field for the tooltip being on or off, so this is what a
        // mapping shows by default.
        QCOMPARE(panel->mappingPill()->label(), QStringLiteral("Enabled"));
    }

    // The canvas and the tokens select the same way.
    void canvasAndTokensShowTheSamePanel()
    {
        VideoMappingsBackend backend;
        backend.screen = screenJson(Json::array({hotspotJson("h1", "settings-company", 0, true),
                                                 hotspotJson("h2", "settings-payment", 300, false)}));
        MappingsPage page;
        QVERIFY(page.tree.show());
        QTRY_VERIFY(page.view->panel() && page.view->panel()->isVisible());
        QCOMPARE(page.view->panel()->hotspot().id, QStringLiteral("h1"));
        // Typed text marks this panel; if it were reused for h2, the text would still be in the
        // field.
        page.view->panel()->titleField()->editor()->setText(QStringLiteral("typed"));
        HotspotCanvas* canvas = page.view->canvas();
        // toWidget turns image coordinates into a place on the canvas, so the click hits the
        // middle of h2 at whatever scale the screenshot is drawn.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(QPointF(360, 40)));
        QTRY_VERIFY(page.view->panel()->hotspot().id == QStringLiteral("h2") && page.view->panel()->isVisible());
        QVERIFY(page.view->panel()->titleField()->editor()->text().isEmpty()); // a fresh panel
        QTest::mouseClick(page.token(QStringLiteral("h1")), Qt::LeftButton);
        QTRY_VERIFY(page.view->panel()->hotspot().id == QStringLiteral("h1") && page.view->panel()->isVisible());
        QTest::mouseClick(page.token(QStringLiteral("h2")), Qt::LeftButton);
        QTRY_VERIFY(page.view->panel()->hotspot().id == QStringLiteral("h2") && page.view->panel()->isVisible());
        // The selection held by the actions has to agree with the panel on show.
        QCOMPARE(page.view->actions().panel().selectedHotspotId, std::optional<QString>(QStringLiteral("h2")));
        // A click on the screenshot away from any hotspot keeps the selection.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(QPointF(1200, 600)));
        QCOMPARE(page.view->panel()->hotspot().id, QStringLiteral("h2"));
    }

    // Scrolling zooms about the pointer, a drag pans without selecting, and
    // both outlast a change of the shown hotspot.
    void zoomAndPanStayWithThePage()
    {
        VideoMappingsBackend backend;
        backend.screen = screenJson(Json::array({hotspotJson("h1", "settings-company", 0, true),
                                                 hotspotJson("h2", "settings-payment", 300, false)}));
        MappingsPage page;
        QVERIFY(page.tree.show());
        QTRY_VERIFY(page.view->panel() && page.view->panel()->isVisible());
        HotspotCanvas* canvas = page.view->canvas();
        // Taken before the zoom and kept in widget coordinates, so it can be mapped back
        // afterwards to see what lies under the pointer.
        const QPoint at = canvas->toWidget(QPointF(360, 40));
        // An angle delta of 240 is two notches of an ordinary wheel, at 120 each.
        QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &wheel);
        QVERIFY(canvas->zoom() > 1.3);
        // The same widget point must still show about (360, 40) of the image; three pixels are
        // allowed either way.
        const QPointF under = canvas->toImage(at);
        QVERIFY2(std::abs(under.x() - 360) < 3 && std::abs(under.y() - 40) < 3, qPrintable(QStringLiteral("%1,%2").arg(under.x()).arg(under.y())));

        const QPointF panBefore = canvas->pan();
        // The drag starts on h2, so a release taken for a click would select it.
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        QTest::mouseMove(canvas, at + QPoint(40, 25));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + QPoint(40, 25));
        // Pan is counted in widget pixels: the canvas is zoomed in, yet a drag of (40, 25) moves
        // it by exactly that much.
        QCOMPARE(canvas->pan() - panBefore, QPointF(40, 25));
        QCOMPARE(page.view->panel()->hotspot().id, QStringLiteral("h1")); // the drag selected nothing

        const double zoom = canvas->zoom();
        const QPointF pan = canvas->pan();
        // The place of h2 is worked out again, because zoom and pan have moved it on the canvas.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(QPointF(360, 40)));
        QTRY_VERIFY(page.view->panel()->hotspot().id == QStringLiteral("h2") && page.view->panel()->isVisible());
        QCOMPARE(canvas->zoom(), zoom);
        QCOMPARE(canvas->pan(), pan);
    }

    void messagesLeadOn_data()
    {
        QTest::addColumn<Json>("hotspots");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("to");
        QTest::newRow("no hotspots") << Json::array() << 200 << "No hotspots defined for this screen."
                                     << "Create some hotspots first, then return here to assign videos." << "Open Hotspots Editor"
                                     << "/admin/admin-video-tooltip-screens/s1/hotspots";
        QTest::newRow("no element ids") << Json::array({hotspotJson("h1", "", 0, false)}) << 200
                                        << "No hotspots are ready for video mapping."
                                        << "Hotspots need Element IDs before they can be mapped to videos." << "Open Hotspots Editor"
                                        << "/admin/admin-video-tooltip-screens/s1/hotspots";
        // With a 404 the hotspots column plays no part. The title is the page's own wording, while
        // the detail is the error text the server sent.
        QTest::newRow("unknown screen") << Json::array() << 404 << "Failed to load screen. Please try again." << "Screen not found."
                                        << "Back to Screens" << "/admin/admin-video-tooltip-screens";
    }
    void messagesLeadOn()
    {
        QFETCH(Json, hotspots);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, to);
        VideoMappingsBackend backend;
        backend.screen = screenJson(hotspots);
        backend.status = status;
        MappingsPage page;
        QVERIFY(page.tree.show());
        QTRY_VERIFY(page.view->messageTitle()->isVisible());
        // Only the end is compared, so the label may put something before the title. A failure
        // prints the whole text.
        QVERIFY2(page.view->messageTitle()->text().endsWith(title), qPrintable(page.view->messageTitle()->text()));
        QTEST(page.view->messageDetail()->text(), "detail");
        QTEST(page.view->messageButton()->text(), "button");
        QVERIFY(!page.view->panel());
        QTest::mouseClick(page.view->messageButton(), Qt::LeftButton);
        // Comparing the whole list also shows that one click leads to exactly one navigation.
        QCOMPARE(page.went, QStringList{to});
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    // Both widths: the two columns share the width 8 : 4 and the panel fits its column.
    void screenshots()
    {
        QFETCH(int, width);
        VideoMappingsBackend backend;
        // Unlike the plain mapped hotspots elsewhere, this one has a video and a caption address,
        // which bring up the preview and the caption box checked below.
        Json mapped = hotspotJson("h1", "settings-company", 40, true);
        mapped["video_url"] = "https://media.test/clip.mp4";
        mapped["caption_url"] = "https://media.test/clip.vtt";
        mapped["title"] = "Your company details";
        backend.screen = screenJson(Json::array({mapped, hotspotJson("h2", "settings-payment", 300, false),
                                                 hotspotJson("h3", "settings-shipping", 560, false)}));
        MappingsPage page(width);
        QVERIFY(page.tree.show());
        QTRY_VERIFY(page.view->panel() && page.view->panel()->isVisible());
        MappingPanel* panel = page.view->panel();
        QVERIFY(panel->preview());
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("mappingCaptionBox"))->isVisible());
        // A split of 8 : 4 makes the panel about half as wide as the canvas; the bounds of one
        // third and the full width leave room for margins and spacing.
        QVERIFY(panel->width() < page.view->canvas()->width());
        QVERIFY(panel->width() > page.view->canvas()->width() / 3);
        // Unset or empty means no picture is written, and the test still checks the layout. The
        // width in the file name keeps the two rows from overwriting each other.
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty())
            page.tree.window.grab().save(dir + QStringLiteral("/video-mappings-%1.png").arg(width));
    }
};

FERROLYN_TEST_MAIN(TstAdminVideoMappingsScreen)
#include "tst_admin_video_mappings_screen.moc"
