// The hotspot editor: drawing with the mouse makes a hotspot in image
// pixels, a duplicate element id from another screen is flagged while typing
// and blocks the save, a screen without a size refuses drawing, and edits
// made while a save runs survive the reload that follows it.

#include "core/network/service_config.h"
#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_environment.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/video/admin_hotspot_screen.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/loopback_http_server.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The canned screen "s1" holds one hotspot, h1, covering x 100 to 300 and y 100 to 200 in image
// pixels. Both h1's position and version 4 are relied on further down: the move test grabs h1 by a
// point inside it, and the save tests expect version 4 to come back in the PUT.
Json screenJson(int width, int height)
{
    return Json{{"id", "s1"}, {"name", "Buyer Settings"}, {"image_url", ""}, {"natural_width", width},
                {"natural_height", height}, {"version", 4},
                {"hotspots", Json::array({Json{{"id", "h1"}, {"element_id", "settings-company"},
                                               {"coords_json", Json{{"x", 100}, {"y", 100}, {"width", 200}, {"height", 100}}}}})}};
}

// Points the app's service settings at a loopback server for the length of one test. The plain
// members stand before the server because members are built in order and destroyed in reverse, so
// the handler, which reads them through this, never runs while they do not exist.
struct Backend {
    int width = 1000;
    int height = 500;
    QList<RecordedRequest> seen;
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        seen.append(r);
        // The list also carries a second screen, s2, whose hotspot owns the element id
        // "global-search". The duplicate check in the drawing test runs into that id.
        if (r.path.endsWith(QLatin1String("/admin/screens")))
            return TestReply::json(Json::array(
                {screenJson(width, height),
                 Json{{"id", "s2"}, {"name", "Other"}, {"hotspots", Json::array({Json{{"id", "o1"}, {"element_id", "global-search"}}})}}}));
        // Reading s1 works, but a PUT to it is answered with 409 and a message. A save in these
        // tests therefore ends in a refusal, and what they check is the request that was sent and
        // how the refusal is shown.
        if (r.path.endsWith(QLatin1String("/admin/screens/s1")))
            return TestReply::json(r.method == QLatin1String("PUT") ? Json{{"error", "This screen was changed by someone else."}}
                                                                    : screenJson(width, height),
                                   r.method == QLatin1String("PUT") ? 409 : 200);
        return TestReply::json(Json::array(), 200);
    }};
    Backend()
    {
        // Both base addresses lead to the same server, so requests land here whichever environment
        // the page works in.
        ServiceSettings s;
        s.functionsBaseUrl = server.baseUrl();
        s.sandboxFunctionsBaseUrl = server.baseUrl();
        ServiceConfig::overrideSettings(s);
    }
    // The body runs before the members are destroyed, so the settings are put back while the
    // server is still there. The network state is a shared instance and is cleared so that one
    // test's requests do not colour the next.
    ~Backend()
    {
        ServiceConfig::resetSettings();
        AppNetworkState::instance().clearAll();
    }
};

// Stands for a hotspot as the server returns it, with its id already given. The rectangle is the
// same each time because the tests compare just the ids and element ids of these.
Hotspot spot(QString id, QString elementId)
{
    Hotspot h;
    h.id = std::move(id);
    h.elementId = std::move(elementId);
    h.coords = {10, 10, 20, 20};
    return h;
}

} // namespace

class TstAdminHotspotScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // The fault this mends: the reload after a save wiped what was drawn or typed meanwhile.
    void editsDuringASaveAreKept()
    {
        // The size matters here: without a natural width and height the model has no geometry and
        // add() leaves the list empty, as noSizeNoDrawing shows.
        ScreenRecord screen;
        screen.id = QStringLiteral("s1");
        screen.naturalWidth = 800;
        screen.naturalHeight = 600;
        HotspotEditorModel model;
        model.load(screen, HotspotElementIdIndex());
        model.add({10, 10, 50, 50}, 1);
        model.updateElementId(model.hotspots()[0].id, QStringLiteral("first"));
        // beginSave() hands out the list to send and puts the model into its saving state. The
        // hotspot added below comes too late for that list, so the model has to tell the two apart
        // when the answer arrives.
        const std::vector<Hotspot> sent = model.beginSave();
        QCOMPARE(int(sent.size()), 1);
        // While the save runs: another hotspot is drawn and named.
        model.add({100, 100, 40, 40}, 2);
        model.updateElementId(model.hotspots()[1].id, QStringLiteral("second"));
        ScreenRecord saved = screen;
        saved.version = 2;
        // The answer names the hotspot that was sent by its element id "first" but under the new
        // id "h-9", in place of the id the model had given it locally.
        Hotspot stored = spot(QStringLiteral("h-9"), QStringLiteral("first"));
        saved.hotspots = {stored};
        // finishSave() merges here instead of replacing: entry 0 takes over "h-9", while entry 1,
        // drawn during the save, stays as a new hotspot. The model therefore still has unsaved
        // changes although the save is over, and it already holds version 2 for the next one.
        model.finishSave(saved);
        QCOMPARE(int(model.hotspots().size()), 2);
        QCOMPARE(model.hotspots()[0].id, QStringLiteral("h-9")); // the server's id now
        QCOMPARE(model.hotspots()[1].elementId, QStringLiteral("second"));
        QVERIFY(model.hotspots()[1].isNew());
        QVERIFY(model.hasUnsavedChanges());
        QVERIFY(!model.saving());
        QCOMPARE(model.screen()->version, 2);

        // Without edits meanwhile the saved copy replaces the list.
        model.beginSave();
        // Nothing is edited between this beginSave() and finishSave(), so the answer can replace
        // the list as a whole. The second hotspot gets "h-10" and nothing is left unsaved.
        saved.hotspots = {stored, spot(QStringLiteral("h-10"), QStringLiteral("second"))};
        saved.version = 3;
        model.finishSave(saved);
        QVERIFY(!model.hasUnsavedChanges());
        QCOMPARE(model.hotspots()[1].id, QStringLiteral("h-10"));
    }

    // The natural size is left unset, so there is no scale between widget and image. geometry() is
    // then empty and add() drops the rectangle without adding an entry.
    void noSizeNoDrawing()
    {
        ScreenRecord screen;
        screen.id = QStringLiteral("s1");
        HotspotEditorModel model;
        model.load(screen, HotspotElementIdIndex());
        QVERIFY(!model.geometry());
        model.add({0, 0, 10, 10}, 1);
        QVERIFY(model.hotspots().empty());
    }

    void drawingNamingAndADuplicateOnThePage_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void drawingNamingAndADuplicateOnThePage()
    {
        QFETCH(int, width);
        // Built before the page, so the settings already point at the loopback server when the
        // editor sends its first request, and destroyed after it, since locals go in reverse
        // order.
        Backend backend;
        AppWindowTree tree(width, width == 1366 ? 768 : 1080);
        ProviderContainer container({adminEnvironmentTabsEnabledProvider.overrideWith(
            [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); })});
        auto* layout = new QVBoxLayout(tree.page);
        QWidget* body = createHotspotEditorBody(container, QStringLiteral("s1"));
        layout->addWidget(body);
        QVERIFY(tree.show());
        auto* view = body->findChild<HotspotEditorView*>();
        QVERIFY(view);
        // The screen arrives over the network, so the test waits for it. Reading the hotspots
        // straight after show() could find a model that is not loaded yet.
        QTRY_VERIFY(view->model().screen().has_value());
        QCOMPARE(int(view->model().hotspots().size()), 1);
        HotspotCanvas* canvas = view->canvas();
        // A drag with the rectangle tool draws in image pixels.
        view->setTool(HotspotTool::rectangle);
        // toWidget() turns image pixels into a position on the canvas, which shows the picture
        // scaled. The drag from 500,250 to 700,350 should come back as x 500 and width 200; the
        // tolerance of 2 and 3 pixels below absorbs rounding to whole widget pixels.
        const QPoint from = canvas->toWidget(QPointF(500, 250));
        const QPoint to = canvas->toWidget(QPointF(700, 350));
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        QCOMPARE(int(view->model().hotspots().size()), 2);
        const Hotspot drawn = view->model().hotspots()[1];
        QVERIFY(std::abs(drawn.coords.x - 500) <= 2 && std::abs(drawn.coords.width - 200) <= 3);
        // A finished drawing selects the new hotspot and returns to the select tool. Later steps
        // need both: the element id field edits the selected hotspot, and the next drag has to
        // move h1 instead of drawing a third one.
        QCOMPARE(view->model().selectedId().value_or(QString()), drawn.id);
        QCOMPARE(view->model().tool(), HotspotTool::select);
        // The new hotspot has no element id yet, and that alone keeps the save button off.
        QVERIFY(!view->saveButton()->isEnabled());
        // Another screen's id is refused as it is typed.
        QTest::keyClicks(view->elementIdField()->editor(), QStringLiteral("global-search"));
        QCOMPARE(view->errorLabel()->text(), QStringLiteral("Element ID must be unique across all screens"));
        QVERIFY(!view->saveButton()->isEnabled());
        view->elementIdField()->editor()->clear();
        QTest::keyClicks(view->elementIdField()->editor(), QStringLiteral("settings-payment"));
        QVERIFY(view->errorLabel()->text().isEmpty());
        QVERIFY(view->saveButton()->isEnabled());
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty())
            tree.window.grab().save(dir + QStringLiteral("/hotspot-editor-%1.png").arg(width));
        // Moving a hotspot keeps it on the screenshot.
        const QPoint body1 = canvas->toWidget(QPointF(150, 150));
        // The grab point 150,150 lies 50 pixels inside h1's left edge. Dragging to -400 would put
        // that edge at -450, so the x of 0 checked below shows that the move is clamped to the
        // picture.
        QTest::mousePress(canvas, Qt::LeftButton, {}, body1);
        QTest::mouseMove(canvas, canvas->toWidget(QPointF(-400, 150)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, canvas->toWidget(QPointF(-400, 150)));
        QCOMPARE(view->model().hotspots()[0].coords.x, 0);
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(std::any_of(backend.seen.begin(), backend.seen.end(),
                                [](const RecordedRequest& r) { return r.method == QLatin1String("PUT"); }));
        // The wait above has already seen a PUT, so this search finds one and the iterator can be
        // read.
        const auto put = std::find_if(backend.seen.begin(), backend.seen.end(),
                                      [](const RecordedRequest& r) { return r.method == QLatin1String("PUT"); });
        const Json sent = *put->json();
        // The version is the one the screen was loaded with, 4 from screenJson(). Sending it back
        // lets a server notice that the screen has changed since.
        QCOMPARE(sent.value("version", 0), 4);
        QCOMPARE(int(sent["hotspots"].size()), 2);
        // The drawn hotspot goes out without an id, because the one it has in the model is local
        // and the server gives the real one.
        QVERIFY(!sent["hotspots"][1].contains("id"));
        QCOMPARE(sent["hotspots"][1].value("element_id", ""), std::string("settings-payment"));
        // The 409 must end the saving state as well. Waiting for that lets the answer arrive
        // before the open dialogs are closed and the page is torn down.
        QTRY_VERIFY(!view->model().saving());
        rejectOpenDialogs();
    }

    void screenshots_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("problem");
        const auto encoded = [](const char* format) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::gray);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            return bytes;
        };
        QTest::newRow("png") << encoded("PNG") << QSize(64, 48) << QString();
        QTest::newRow("jpeg") << encoded("JPG") << QSize(64, 48) << QString();
        QTest::newRow("bmp") << encoded("BMP") << QSize() << QStringLiteral("Choose a PNG or JPEG screenshot.");
        // Four bytes plus 10 * 1024 * 1024 make 10,485,764, just four over 10 MB. The data has no
        // readable size either, so the expected message also shows that the length is judged
        // before the header.
        QTest::newRow("over 10 MB") << QByteArray("\x89PNG").append(QByteArray(10 * 1024 * 1024, 'x')) << QSize()
                                    << QStringLiteral("The screenshot is larger than 10 MB.");
        // The length 8 is given so that exactly the PNG signature is taken. The type is
        // recognised, but no header follows from which a width and height could be read.
        QTest::newRow("png without a header") << QByteArray("\x89PNG\r\n\x1a\n", 8) << QSize()
                                              << QStringLiteral("The screenshot's size could not be read.");
    }
    void screenshots()
    {
        QFETCH(QByteArray, bytes);
        const ScreenshotCheck check = checkScreenshot(bytes);
        // A refused screenshot has no size, and value_or() turns that into the invalid QSize()
        // that the refused rows hold.
        QTEST(check.size.value_or(QSize()), "size");
        QTEST(check.problem, "problem");
    }

    void theScreensListSumsAndAsksBeforeDeactivating()
    {
        Backend backend;
        AppWindowTree tree(1366, 768);
        ProviderContainer container({adminEnvironmentTabsEnabledProvider.overrideWith(
            [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); })});
        auto* layout = new QVBoxLayout(tree.page);
        QStringList went;
        QWidget* body = createTooltipScreensBody(container, [&went](const QString& to) { went << to; });
        layout->addWidget(body);
        QVERIFY(tree.show());
        auto* view = body->findChild<TooltipScreensView*>();
        QTRY_COMPARE(int(view->screens().size()), 2);
        // Both screens in the answer list a hotspot, yet the line says 0: the sums are not taken
        // from those arrays, and the canned rows carry no counts.
        QCOMPARE(view->summaryLabel()->text(), QStringLiteral("2 screens \u00B7 0 hotspots \u00B7 0 mapped videos \u00B7 0 pending tooltips"));
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty())
            tree.window.grab().save(dir + QStringLiteral("/tooltip-screens-1366.png"));
        view->setActive(view->screens().front(), false);
        AdminDialogCard* ask = nullptr;
        QTRY_VERIFY((ask = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget())));
        ask->answerWith(1); // Cancel
        // That nothing was sent cannot be waited for as a condition, so the event loop runs for 50
        // ms to give a wrongly sent PUT the time to show up.
        QTest::qWait(50);
        QVERIFY(std::none_of(backend.seen.begin(), backend.seen.end(), [](const RecordedRequest& r) { return r.method == QLatin1String("PUT"); }));
        view->setActive(view->screens().front(), false);
        QTRY_VERIFY((ask = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget())));
        ask->answerWith(0); // Deactivate
        QTRY_VERIFY(std::any_of(backend.seen.begin(), backend.seen.end(), [](const RecordedRequest& r) { return r.method == QLatin1String("PUT"); }));
        const auto put = std::find_if(backend.seen.begin(), backend.seen.end(), [](const RecordedRequest& r) { return r.method == QLatin1String("PUT"); });
        // The default of -1 tells a missing field from the 0 that is expected.
        QCOMPARE(put->json()->value("is_active", -1), 0);
        QCOMPARE(put->json()->value("version", 0), 4);
        QCOMPARE(put->json()->value("env", ""), std::string("prod")); // the chosen environment
        // The stale version's refusal is what the message says.
        QTRY_VERIFY(QApplication::activeModalWidget() && QApplication::activeModalWidget()->findChild<QLabel*>(QStringLiteral("adminDialogMessage")));
        QCOMPARE(QApplication::activeModalWidget()->findChild<QLabel*>(QStringLiteral("adminDialogMessage"))->text(),
                 QStringLiteral("This screen was changed by someone else."));
        rejectOpenDialogs();
    }
};

FERROLYN_TEST_MAIN(TstAdminHotspotScreen)
#include "tst_admin_hotspot_screen.moc"
