/*
 * Drives the canvas, its scroll bar and the page thumbnails as a user would, with mouse and wheel
 * events on PDFs made in memory, and checks the state, the scroll offset and what is asked to
 * repaint. CanvasRig holds a provider container, a window and the widgets. Its load() shows the
 * window, puts a finished upload into the extraction state and waits for the first page, so a test
 * that needs pages calls it before sending events. Tests give places in layout units on a page,
 * which the rig turns into viewport pixels. Each test builds its own rig, so boxes, zoom and
 * scroll position do not leak between tests.
 */
#include "ui/desktop/bom_extractor/canvas/bom_canvas_view.h"

#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/services/pdf_text_layer.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "features/bom_pdf_extractor/state/bom_viewer_scroll.h"
#include "fixtures/bom_canvas/bom_canvas_pdf.h"
#include "support/async_test.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/bom_extractor/canvas/bom_magnifier.h"
#include "ui/desktop/bom_extractor/canvas/bom_page_thumbnails.h"
#include "ui/desktop/bom_extractor/canvas/bom_pages_area.h"
#include "ui/desktop/bom_extractor/canvas/bom_pdf_renderer.h"
#include "ui/desktop/bom_extractor/canvas/bom_scrollbar.h"
#include "ui/desktop/bom_extractor/canvas/bom_thumbnail_column.h"

#include <QDir>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

// Lets a progress value be a QTest column in loadingCardText.
Q_DECLARE_METATYPE(ferrolyn::BomLoadProgress)

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The extraction state, set directly as a finished load leaves it.
class ShownExtraction : public BomExtractionController {
public:
    using BomExtractionController::BomExtractionController;
    // Starts from a fresh state, so an error left by fail() does not survive beside the new model.
    // No file is read here, which also lets a test show a model whose bytes are broken.
    void show(const BomUploadModel& model)
    {
        BomExtractionState s;
        s.value = model;
        setState(s);
    }
    // The new state has no value, only the error; a document shown before is gone from it.
    void fail(const std::exception_ptr& error)
    {
        BomExtractionState s;
        s.phase = BomExtractionState::Phase::error;
        s.error = error;
        setState(s);
    }
};

// Members are destroyed in reverse order, so the window tree and the widgets in its page go before
// the container they were given. Keep the container first.
struct CanvasRig {
    ProviderContainer container{{bomExtractionProvider.overrideWith(
        [](Ref& ref) { return std::make_shared<ShownExtraction>(ref.container()); })}};
    AppWindowTree tree;
    BomCanvasView* view = nullptr;
    BomPageThumbnails* thumbs = nullptr;

    // The size is that of the window. With thumbnails a strip of fixed width 200 takes the left
    // side, and the expected thumbnail width in a later test counts on that number.
    explicit CanvasRig(int width = 1366, int height = 768, bool withThumbnails = false) : tree(width, height)
    {
        auto* layout = new QHBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        if (withThumbnails) {
            thumbs = new BomPageThumbnails(container, tree.page);
            thumbs->setFixedWidth(200);
            layout->addWidget(thumbs);
        }
        view = new BomCanvasView(container, tree.page);
        // The stretch of 1 gives the canvas all the width the strip leaves.
        layout->addWidget(view, 1);
    }
    // The cast is unchecked and holds only because the container above overrides the provider with
    // a ShownExtraction.
    ShownExtraction& extraction() { return static_cast<ShownExtraction&>(container.read(bomExtractionProvider)); }
    BomCanvasNotifier& canvas() { return container.read(bomCanvasProvider); }
    BomPagesArea* area() { return view->pagesArea(); }
    QWidget* vp() { return area()->viewport(); }
    double scale() { return UiScale::of(view); }

    bool load(const QByteArray& pdf)
    {
        if (!tree.show())
            return false;
        // The spy has to exist before the state changes, since the first page could be announced
        // during show(). The count is asked as well because wait() only notices signals that
        // arrive while it waits.
        QSignalSpy shown(view, &BomCanvasView::firstPageShown);
        extraction().show(canvasUploadOf(pdf));
        return shown.wait(10000) || shown.count() > 0;
    }
    // A page-local point (layout units) in viewport pixels.
    QPoint at(int page, const QPointF& local)
    {
        // The result is rounded to whole pixels, so the real pointer can be up to half a pixel off
        // the point asked for. Tests therefore compare with a tolerance or place their points on
        // grid lines.
        return (QPointF(area()->pageViewportRect(page).topLeft()) + local * scale()).toPoint();
    }
    // A point on page 0, in layout units, reached by the pointer, pressed,
    // moved through and released.
    void drag(const QPointF& from, const QPointF& to, int page = 0);
    // A copy of the list as it is now; call it again after each event to see the change.
    QList<BomBox> boxes(int page = 0) { return canvas().state().boxesForPage(page); }
};

// A pointer move without a pressed button, delivered at once on every platform.
void hover(QWidget* w, const QPoint& pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    // sendEvent returns after the handler has run, so the next line can already check the effect.
    QCoreApplication::sendEvent(w, &e);
}

void wheel(QWidget* w, const QPoint& pos, const QPoint& angle, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The pixel delta is left empty, so the view has just the angle delta to go by. 120 is one
    // notch; a negative y turns the wheel toward the user.
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

// What a press and drag next to a box turns out to do.
enum class Pressed { drawsNew, resizes, deletes };

// Hovers first so that the box under the start is highlighted, because handles and the delete
// button take a press only while they show. The stop halfway gives the view more than one move to
// follow, as in a real drag.
void CanvasRig::drag(const QPointF& from, const QPointF& to, int page)
{
    hover(vp(), at(page, from));
    QTest::mousePress(vp(), Qt::LeftButton, {}, at(page, from));
    QTest::mouseMove(vp(), at(page, (from + to) / 2));
    QTest::mouseMove(vp(), at(page, to));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, at(page, to));
}

// An absolute tolerance with the limit included, so it also works against an expected 0.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// The darkest of a region of the image (0 black .. 255 white).
int darkestIn(const QImage& image, const QRectF& fraction)
{
    // The region is given in fractions of the image, so one call fits any render size; it must
    // stay within 0 to 1, as the pixels are read without a bounds check. QRect's right and bottom
    // are the last pixels inside, hence the inclusive loops. An empty region gives 255, the same
    // as white.
    const QRect r(static_cast<int>(fraction.x() * image.width()), static_cast<int>(fraction.y() * image.height()),
                  static_cast<int>(fraction.width() * image.width()),
                  static_cast<int>(fraction.height() * image.height()));
    int darkest = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

} // namespace

class TestBomCanvasView : public QObject {
    Q_OBJECT
private slots:
    // A document past the reader's limits: the renderer parses nothing and
    // reports the limit; the canvas card shows the limit's own message.
    void documentsPastTheLimitsShowTheirMessage()
    {
        BomPdfRenderer renderer(1 << 20, 96);
        QSignalSpy opened(&renderer, &BomPdfRenderer::documentOpened);
        QSignalSpy failed(&renderer, &BomPdfRenderer::documentFailed);
        // One page past the limit, the smallest document that must be refused.
        renderer.openDocument(blankPagesPdf(kMaxPdfPages + 1));
        // The renderer answers later, so this polls until the failure arrives; only then does an
        // empty list of opened documents mean anything.
        QTRY_COMPARE(failed.size(), 1);
        const QString tooMany = *pdfLimitMessage(0, kMaxPdfPages + 1);
        QCOMPARE(failed.first().first().toString(), tooMany);
        QVERIFY(opened.isEmpty());
        QVERIFY(!renderer.isOpen());
        // Fixes the limit as the user reads it. Changing kMaxPdfPages needs a change here too.
        QVERIFY(tooMany.contains(QLatin1String("2,000 pages")));

        CanvasRig rig;
        QVERIFY(rig.tree.show());
        // A PdfLimitExceeded keeps its own text on the card, unlike the plain runtime_error in the
        // next test, which is replaced by a general sentence.
        rig.extraction().fail(std::make_exception_ptr(PdfLimitExceeded(tooMany)));
        QCOMPARE(rig.view->shown(), BomCanvasView::Shown::loadFailed);
        QCOMPARE(rig.view->messageText(), QStringLiteral("Failed to load PDF:\n") + tooMany);
        // Saves a picture for viewing when the variable names a folder; without it the test is
        // complete at this point.
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(rig.tree.window.grab().save(dir + QStringLiteral("/canvas_pdf_limit.png")));
        }
    }

    void cardsBeforeAndOnFailure()
    {
        CanvasRig rig;
        QVERIFY(rig.tree.show());
        QCOMPARE(rig.view->shown(), BomCanvasView::Shown::loading);
        rig.extraction().fail(std::make_exception_ptr(std::runtime_error("boom")));
        QCOMPARE(rig.view->shown(), BomCanvasView::Shown::loadFailed);
        QCOMPARE(rig.view->messageText(),
                 QStringLiteral("Failed to load PDF:\nSomething went wrong. Please try again."));

        // The page count, sizes and rotations are consistent and only the bytes are wrong. The
        // canvas thus accepts the model, and the failure comes from the renderer with its own
        // card, separate from a failed load.
        BomUploadModel broken;
        broken.fileName = QStringLiteral("x.pdf");
        broken.bytes = "not a pdf";
        broken.pageCount = 1;
        broken.pageSizes = {QSizeF(612, 792)};
        broken.pageRotations = {0};
        rig.extraction().show(broken);
        QTRY_COMPARE(rig.view->shown(), BomCanvasView::Shown::renderFailed);
        // Only the heading is fixed here; the rest is the renderer's own reason.
        QVERIFY(rig.view->messageText().startsWith(QStringLiteral("Failed to render PDF:\n")));
    }

    // The count line appears once the total is known. One page takes the singular, and a report of
    // 9 out of 4 is held at 4 of 4.
    void loadingCardText_data()
    {
        QTest::addColumn<BomLoadProgress>("progress");
        QTest::addColumn<QString>("text");
        QTest::addRow("before the reader reports") << BomLoadProgress{} << QStringLiteral("Loading PDF\u2026");
        QTest::addRow("first of many") << BomLoadProgress{0, 100}
                                       << QStringLiteral("Loading PDF\u2026\n0 of 100 pages read");
        QTest::addRow("part way") << BomLoadProgress{37, 100} << QStringLiteral("Loading PDF\u2026\n37 of 100 pages read");
        QTest::addRow("one page") << BomLoadProgress{1, 1} << QStringLiteral("Loading PDF\u2026\n1 of 1 page read");
        QTest::addRow("never past the count") << BomLoadProgress{9, 4}
                                              << QStringLiteral("Loading PDF\u2026\n4 of 4 pages read");
    }
    void loadingCardText()
    {
        QFETCH(BomLoadProgress, progress);
        QFETCH(QString, text);
        CanvasRig rig;
        QVERIFY(rig.tree.show());
        rig.container.read(bomLoadProgressProvider).set(progress);
        QCOMPARE(rig.view->shown(), BomCanvasView::Shown::loading);
        QCOMPARE(rig.view->loadingText(), text);
        // The next load starts from a fresh count.
        rig.container.invalidate(bomLoadProgressProvider);
        // The card has to follow a reset of the provider too, or the next document would open with
        // the previous count.
        QCOMPARE(rig.view->loadingText(), QStringLiteral("Loading PDF\u2026"));
        // Once the document is held the card gives way, and with it the count.
        rig.container.read(bomLoadProgressProvider).set(progress);
        rig.extraction().show(canvasUploadOf(canvasBillPdf(1)));
        // Asks only that the loading card is gone, since the first page need not be drawn yet. The
        // progress was set again just before, so the empty text shows that a leftover count is
        // ignored once there is a document.
        QVERIFY(rig.view->shown() != BomCanvasView::Shown::loading);
        QCOMPARE(rig.view->loadingText(), QString());
    }

    // A real load: the worker's page reports reach the card while it reads.
    void loadingCardFollowsTheReader()
    {
        constexpr int kPages = 12;
        CanvasRig rig;
        QVERIFY(rig.tree.show());
        // Filled inside the listener, so each entry is the card's text at the moment of a report.
        // The card must already be up to date by then.
        QStringList seen;
        ListenerHandle listening = rig.container.read(bomLoadProgressProvider).listen(
            [&](const BomLoadProgress&, const BomLoadProgress&) { seen << rig.view->loadingText(); });
        // No upload context: the controller fails once the pages are read.
        runTask(rig.extraction().loadFile(canvasBillPdf(kPages), QStringLiteral("long.pdf")), 30000);
        // Without this the loop below would pass with nothing to check, and last() needs an entry.
        QVERIFY(!seen.isEmpty());
        for (const QString& text : seen)
            QVERIFY2(text.startsWith(QStringLiteral("Loading PDF\u2026\n")) &&
                         text.endsWith(QStringLiteral(" of %1 pages read").arg(kPages)),
                     qPrintable(text));
        // One arg() call fills both places, as it replaces every occurrence of the marker. The
        // last report has to reach the full 12 of 12.
        QCOMPARE(seen.last(), QStringLiteral("Loading PDF\u2026\n%1 of %1 pages read").arg(kPages));
        QCOMPARE(rig.view->shown(), BomCanvasView::Shown::loadFailed);
        QCOMPARE(rig.view->loadingText(), QString());
    }

    // The two turns add up: 90 + 270 is a full circle and leaves the page portrait, while a single
    // quarter turn from either source makes it landscape.
    void pagesRenderTurned_data()
    {
        QTest::addColumn<int>("ownRotation");
        QTest::addColumn<int>("canvasRotation");
        QTest::addColumn<bool>("landscape");
        QTest::addRow("upright") << 0 << 0 << false;
        QTest::addRow("page turned 90") << 90 << 0 << true;
        QTest::addRow("page turned 270") << 270 << 0 << true;
        QTest::addRow("canvas turned 90") << 0 << 90 << true;
        QTest::addRow("page 90 and canvas 270 read upright again") << 90 << 270 << false;
    }
    void pagesRenderTurned()
    {
        QFETCH(int, ownRotation);
        QFETCH(int, canvasRotation);
        QFETCH(bool, landscape);
        CanvasRig rig;
        // Set before the load, so the very first render is already a turned one.
        rig.canvas().applyRotation(canvasRotation);
        QVERIFY(rig.load(canvasBillPdf(1, {ownRotation})));
        const QSizeF size = rig.area()->pageLayoutSize(0);
        QCOMPARE(size.width() > size.height(), landscape);
        // 1200 / s high at the initial zoom, whatever the turn.
        QVERIFY(near(size.height(), 1200 / rig.scale(), 1e-6));
        // The image has to agree with the layout size checked above. If only one of them turned,
        // the page would be drawn stretched.
        const QImage image = rig.view->renderer()->standInPage(0, bomViewRotation(canvasRotation));
        QVERIFY(!image.isNull());
        QCOMPARE(image.width() > image.height(), landscape);
        // The content is drawn so that it reads upright when the page's own
        // turn is applied: the heading then sits near the shown page's top left.
        if (canvasRotation == 0) {
            // The heading is looked for 3.5 to 6.5 % from the top, and the strip 95 to 99 % down
            // must be blank. The size alone could not tell an upright page from one turned upside
            // down; this pair can.
            QVERIFY(darkestIn(image, QRectF(0.05, 0.035, 0.3, 0.03)) < 128);
            QCOMPARE(darkestIn(image, QRectF(0.05, 0.95, 0.9, 0.04)) < 128, false);
        }
    }

    void onlyPagesNearTheViewRender()
    {
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(30)));
        const QList<int> first = rig.area()->requestedPages();
        // A page is 1200 pixels high at the initial zoom and the window 768, so one or two are in
        // view and the rest is margin. All 30 here would mean that a long document is rendered at
        // once.
        QVERIFY2(first.size() <= 4, qPrintable(QString::number(first.size())));
        QVERIFY(first.contains(0));
        // The cache is counted after the queue has run empty; earlier, a small count could just
        // mean unfinished work.
        QTRY_VERIFY(rig.view->renderer()->queuedPages() == 0);
        QVERIFY(rig.view->renderer()->cache().count() <= first.size());
        rig.area()->verticalScrollBar()->setValue(rig.area()->verticalScrollBar()->maximum());
        // Read straight after the scroll, with no waiting, so the requests have to be renewed as
        // part of the scroll itself. Page 0 must drop out, not only page 29 come in.
        const QList<int> last = rig.area()->requestedPages();
        QVERIFY(last.contains(29));
        QVERIFY(!last.contains(0));
        QVERIFY(rig.view->renderer()->cache().bytes() <= rig.view->renderer()->cache().maxBytes());
    }

    void zoomChangeDropsStaleRenders()
    {
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(2)));
        BomPdfRenderer* renderer = rig.view->renderer();
        // The generation has to rise with a zoom step, which lets a render begun for the old size
        // be told from a current one.
        const std::uint64_t before = renderer->generation();
        rig.canvas().zoomIn();
        QVERIFY(renderer->generation() > before);
        const QSizeF size = rig.area()->pageLayoutSize(0);
        QVERIFY(near(size.height(), 1280 / rig.scale(), 1e-6)); // 160 %
        // The pixel size is part of the cache key, so it is worked out with the renderer's own
        // function from the same three inputs. A difference of one pixel would look up another
        // entry, and the wait below would time out.
        const QSize px = renderer->pagePixelSize(size * rig.scale(), rig.vp()->devicePixelRatioF(),
                                                 rig.area()->displayedPoints(0));
        QTRY_VERIFY(!renderer->cachedPage({0, 0, px}).isNull());
    }

    void drawingCommitsOnceOnRelease()
    {
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(1)));
        // Chosen before the press; the new box takes the type selected in the state.
        rig.canvas().selectBoxType(BomBoxType::quantity);
        const QPointF from(100, 100);
        const QPointF to(220, 300);
        QTest::mousePress(rig.vp(), Qt::LeftButton, {}, rig.at(0, from));
        QTest::mouseMove(rig.vp(), rig.at(0, to));
        QVERIFY(rig.boxes().isEmpty()); // nothing reaches the state during the drag
        QTest::mouseRelease(rig.vp(), Qt::LeftButton, {}, rig.at(0, to));
        QCOMPARE(rig.boxes().size(), 1);
        const BomBox box = rig.boxes().first();
        QCOMPARE(box.type, BomBoxType::quantity);
        const QSizeF page = rig.area()->pageLayoutSize(0);
        const QRectF r = bomPixelRect(box.rect, page);
        // The loop below adds half a step before fmod so that an edge on the grid gives step / 2.
        // With a step of 6, an edge at 29.9999999 would otherwise leave 5.9999999, far from 0
        // although it is on the line; shifted, it leaves 2.9999999, which is close to 3.
        const double step = bomGridStep(rig.scale());
        // Each edge lies on the grid, within a step of the pointer.
        for (double edge : {r.left(), r.top(), r.right(), r.bottom()})
            QVERIFY(near(std::fmod(edge + step / 2, step), step / 2, 1e-6));
        QVERIFY(near(r.left(), from.x(), step) && near(r.bottom(), to.y(), step));
        // The whole gesture is one undo step, however many moves it had.
        QCOMPARE(rig.canvas().state().undoStack.size(), 1);
    }

    void tapAddsAFiftySquare()
    {
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(1)));
        const QPoint p = rig.at(0, QPointF(300, 300));
        // Press and release at one point, which the drawing code turns into a square of 50 layout
        // units whatever the zoom.
        QTest::mouseClick(rig.vp(), Qt::LeftButton, {}, p);
        QCOMPARE(rig.boxes().size(), 1);
        const QRectF r = bomPixelRect(rig.boxes().first().rect, rig.area()->pageLayoutSize(0));
        QVERIFY(near(r.width(), 50, 1e-6) && near(r.height(), 50, 1e-6));
        // The square is centred on the pointer's pixel, and that is the asked point rounded; one
        // pixel is 1 / scale layout units.
        QVERIFY(near(r.center().x(), 300, 1.0 / rig.scale() + 1e-6));
    }

    void moveResizeDeleteUndoRedo()
    {
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(1)));
        const QSizeF page = rig.area()->pageLayoutSize(0);
        const double step = bomGridStep(rig.scale());
        // On the grid, so that every press below lands on a grid line.
        rig.canvas().addBox(0, bomNormalize(QRectF(20 * step, 20 * step, 16 * step, 8 * step), page));
        // Read back from the state, so the comparisons start from the stored value.
        const NormalizedRect placed = rig.boxes().first().rect;
        const QRectF start = bomPixelRect(placed, page);

        // Move by its body: whole grid steps.
        rig.drag(start.center(), start.center() + QPointF(10 * step, 5 * step));
        // In grid steps the box goes from (20,20)-(36,28) to (30,25)-(46,33). The drag starts at
        // its centre (28,24), away from the handles, so it moves the box and does not resize it.
        const QRectF moved = bomPixelRect(rig.boxes().first().rect, page);
        QVERIFY(near(moved.left() - start.left(), 10 * step, 1e-6));
        QVERIFY(near(moved.top() - start.top(), 5 * step, 1e-6));
        QVERIFY(near(moved.width(), start.width(), 1e-6));

        // Resize by the bottom right corner.
        rig.drag(moved.bottomRight(), moved.bottomRight() + QPointF(6 * step, 4 * step));
        const QRectF resized = bomPixelRect(rig.boxes().first().rect, page);
        // The corner opposite the one dragged stays put. The box now ends at (52,37) in steps, 22
        // wide and 12 high.
        QVERIFY(near(resized.topLeft().x(), moved.left(), 1e-6));
        QVERIFY(near(resized.width(), moved.width() + 6 * step, 1e-6));
        QVERIFY(near(resized.height(), moved.height() + 4 * step, 1e-6));

        // Delete by its square, at once on press.
        const QPointF deleteAt = bomDeleteButtonRect(resized).center();
        // The resize ended on the box's corner, so the pointer reaches the button with the box
        // still highlighted. Coming from empty space it would find no button, and the press would
        // draw.
        hover(rig.vp(), rig.at(0, deleteAt));
        QTest::mousePress(rig.vp(), Qt::LeftButton, {}, rig.at(0, deleteAt));
        QVERIFY(rig.boxes().isEmpty());
        // The release must not be taken for the end of a tap, which would leave a new 50 square
        // where the deleted box was.
        QTest::mouseRelease(rig.vp(), Qt::LeftButton, {}, rig.at(0, deleteAt));
        QVERIFY(rig.boxes().isEmpty());

        // The first undo brings back the deleted box in its resized form, the second takes back
        // the resize. The two redos then repeat the resize and the delete, in that order.
        rig.canvas().undo();
        QCOMPARE(bomPixelRect(rig.boxes().first().rect, page), resized);
        rig.canvas().undo();
        QCOMPARE(bomPixelRect(rig.boxes().first().rect, page), moved);
        rig.canvas().redo();
        rig.canvas().redo();
        QVERIFY(rig.boxes().isEmpty());
    }

    // What a press near a box does depends on what the box shows: a pointer
    // coming from empty space sees no handles and no delete button, so the
    // press draws; once the body is hovered they show and can be grabbed.
    void pressesGrabOnlyWhatIsPainted_data()
    {
        QTest::addColumn<bool>("hoverBodyFirst");
        QTest::addColumn<bool>("fromBottomRight"); // else from the top right corner
        QTest::addColumn<QPointF>("offset");
        // Carried as int and cast back in the test, since Pressed has no metatype declared.
        QTest::addColumn<int>("expected");
        // 3.5 out on both axes is just past the corner's disk. The row below for the shown corner
        // uses 2.5, which is well on it.
        QTest::addRow("near a corner, from outside") << false << true << QPointF(3.5, 3.5) << int(Pressed::drawsNew);
        QTest::addRow("on the delete square, from outside") << false << false << QPointF(4, -4)
                                                            << int(Pressed::drawsNew);
        QTest::addRow("on the shown corner") << true << true << QPointF(2.5, 2.5) << int(Pressed::resizes);
        QTest::addRow("on the shown delete button") << true << false << QPointF(4, -4) << int(Pressed::deletes);
    }
    void pressesGrabOnlyWhatIsPainted()
    {
        QFETCH(bool, hoverBodyFirst);
        QFETCH(bool, fromBottomRight);
        QFETCH(QPointF, offset);
        QFETCH(int, expected);
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(1)));
        const QSizeF page = rig.area()->pageLayoutSize(0);
        const double step = bomGridStep(rig.scale());
        rig.canvas().addBox(0, bomNormalize(QRectF(20 * step, 40 * step, 30 * step, 10 * step), page));
        const NormalizedRect placed = rig.boxes().first().rect;
        const QRectF r = bomPixelRect(placed, page);
        // Starts 40 units out from the corner, clear of the box and its button, so nothing is
        // highlighted in the rows that do not visit the body first.
        hover(rig.vp(), rig.at(0, r.topRight() + QPointF(40, -40)));
        if (hoverBodyFirst)
            hover(rig.vp(), rig.at(0, r.center()));
        const QPointF press = (fromBottomRight ? r.bottomRight() : r.topRight()) + offset;
        // The pointer arrives before it presses, as a real one does. This move decides whether the
        // highlight is kept, so leaving it out would test something else.
        hover(rig.vp(), rig.at(0, press));
        // Ten steps in both directions are far more than a tap, so a drawn box cannot be mistaken
        // for the 50 square.
        const QPointF to = press + QPointF(10 * step, 10 * step);
        QTest::mousePress(rig.vp(), Qt::LeftButton, {}, rig.at(0, press));
        QTest::mouseMove(rig.vp(), rig.at(0, to));
        QTest::mouseRelease(rig.vp(), Qt::LeftButton, {}, rig.at(0, to));
        switch (Pressed(expected)) {
        case Pressed::drawsNew:
            QCOMPARE(rig.boxes().size(), 2);
            // The old box must be untouched as well; two boxes alone would not show that.
            QCOMPARE(rig.boxes().first().rect, placed);
            break;
        case Pressed::resizes: {
            QCOMPARE(rig.boxes().size(), 1);
            const QRectF resized = bomPixelRect(rig.boxes().first().rect, page);
            // The edges move by the length of the drag and not to the pointer itself, so the 2.5
            // between press and corner does not show in the result.
            QVERIFY(near(resized.right(), r.right() + 10 * step, 1e-6));
            QVERIFY(near(resized.bottom(), r.bottom() + 10 * step, 1e-6));
            QVERIFY(near(resized.top(), r.top(), 1e-6));
            break;
        }
        // The press deletes and the move and release that follow do nothing, so no new box takes
        // its place.
        case Pressed::deletes:
            QVERIFY(rig.boxes().isEmpty());
            break;
        }
    }

    void hoverRepaintsOnlyTheBox()
    {
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(1)));
        rig.canvas().toggleMagnifier(); // off, so only the overlay repaints
        const QSizeF page = rig.area()->pageLayoutSize(0);
        rig.canvas().addBox(0, bomNormalize(QRectF(100, 100, 80, 40), page));
        // Empties the record, since adding the box asked for repaints of its own. The next call
        // then returns just what the hover caused.
        rig.area()->takeRepaints();
        hover(rig.vp(), rig.at(0, QPointF(140, 120)));
        QCOMPARE(rig.area()->overlay(0)->hoveredBoxId(), rig.boxes().first().id);
        const QList<QRect> repaints = rig.area()->takeRepaints();
        // Needed beside the loop, which an empty list would pass.
        QVERIFY(!repaints.isEmpty());
        const double viewportArea = double(rig.vp()->width()) * rig.vp()->height();
        for (const QRect& r : repaints)
            QVERIFY2(double(r.width()) * r.height() < viewportArea / 10, qPrintable(QString::number(r.width())));
        // Moving within the same box changes nothing on screen.
        hover(rig.vp(), rig.at(0, QPointF(150, 125)));
        // The highlight is unchanged, so a pointer wandering inside a box must cost no repaint.
        QVERIFY(rig.area()->takeRepaints().isEmpty());
    }

    void dragNearTheBottomAutoScrolls()
    {
        CanvasRig rig(1366, 768);
        QVERIFY(rig.load(canvasBillPdf(3)));
        // Off, so that magnifier renders do not run alongside the scrolling.
        rig.canvas().toggleMagnifier();
        BomScrollController& v = rig.container.read(bomCanvasScrollControllerProvider);
        QCOMPARE(v.offset(), 0.0);
        const QPoint press = rig.at(0, QPointF(100, 100));
        QTest::mousePress(rig.vp(), Qt::LeftButton, {}, press);
        // The scrolling is armed by the press, before any move, and works by time: with the
        // pointer at rest near the bottom the offset must go on growing.
        QVERIFY(rig.area()->autoScrolling());
        // 10 pixels above the lower edge, well inside the zone that scrolls.
        const QPoint nearBottom(press.x() + 100, rig.vp()->height() - 10);
        QTest::mouseMove(rig.vp(), nearBottom);
        QTRY_VERIFY(v.offset() > 200);
        // Below the viewport it stops.
        QTest::mouseMove(rig.vp(), QPoint(press.x() + 100, rig.vp()->height() + 40));
        // Lets a step that was already due pass before the offset is noted. The second wait then
        // has to leave it unchanged.
        QTest::qWait(80);
        const double stopped = v.offset();
        QTest::qWait(120);
        QCOMPARE(v.offset(), stopped);
        QTest::mouseRelease(rig.vp(), Qt::LeftButton, {}, QPoint(press.x() + 100, rig.vp()->height() + 40));
        QVERIFY(!rig.area()->autoScrolling());
        // The box stays on the page where it began.
        QCOMPARE(rig.boxes(0).size(), 1);
        // The release lies below the viewport, where another page could be meant, yet the box
        // belongs to the page of the press.
        QVERIFY(rig.boxes(1).isEmpty());
        const NormalizedRect r = rig.boxes(0).first().rect;
        // The box is cut at the page's end; the small allowance is for the rounding of two added
        // fractions.
        QVERIFY(r.y + r.height <= 1.0 + 1e-9);
        QVERIFY(r.height > 0.2);
    }

    // A scroll that has not been painted yet (wheel events ahead of the
    // frames) moves nothing under the pointer: a box drawn from a point the
    // screen shows on the first page lands there, and once the frame catches
    // up, the same point belongs to the page painted there.
    void aBoxGoesToThePageShownUnderItsStart()
    {
        CanvasRig rig(1366, 768);
        QVERIFY(rig.load(canvasBillPdf(3)));
        rig.canvas().toggleMagnifier();
        BomScrollController& v = rig.container.read(bomCanvasScrollControllerProvider);
        // The end of the first page in the middle of the view.
        v.jumpTo(rig.area()->pageViewportRect(0).bottom() - rig.vp()->height() / 2);
        // Painted at once, so the jump above is on screen before the scroll that is meant to stay
        // unpainted.
        rig.vp()->repaint();
        const QRect first = rig.area()->pageViewportRect(0);
        QVERIFY(std::abs(first.bottom() - rig.vp()->height() / 2) <= 1);
        // 40 pixels above the end of the first page, so a scroll of 120 carries the page past this
        // point.
        const QPoint start(first.center().x(), first.bottom() - 40);
        // Events go straight to the handler without a turn of the event loop, which could paint
        // the pending scroll between them. The buttons argument is what is still held after the
        // event, so a release passes none.
        auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(at), QPointF(rig.vp()->mapToGlobal(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(rig.vp(), &e);
        };
        auto drawFrom = [&](const QPoint& at) {
            send(QEvent::MouseButtonPress, at, Qt::LeftButton);
            send(QEvent::MouseMove, at + QPoint(60, 25), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, at + QPoint(60, 25), Qt::NoButton);
        };
        v.jumpTo(v.offset() + 120); // no frame painted since
        // By the new offset the first page already ends 80 pixels above the start, but the screen
        // still shows that end 40 pixels below it. What is shown decides.
        QCOMPARE(rig.area()->pageAt(start), 0);
        drawFrom(start);
        QCOMPARE(rig.boxes(0).size(), 1);
        QVERIFY(rig.boxes(1).isEmpty());
        const QRectF drawn = bomPixelRect(rig.boxes(0).first().rect, rig.area()->pageLayoutSize(0));
        // Measured from the page's rectangle as it was painted; using the new offset would put the
        // top 120 pixels lower on the page.
        QVERIFY(near(drawn.top(), (start.y() - first.top()) / rig.scale(), bomGridStep(rig.scale())));

        rig.vp()->repaint();
        const QPoint onSecond(start.x(), rig.area()->pageViewportRect(1).top() + 20);
        // Shows that the second page now reaches up to the place where the first was drawn on
        // before.
        QVERIFY(onSecond.y() <= start.y());
        drawFrom(onSecond);
        // The count on the first page stays at 1, so the second box really went to the other page
        // and not to both.
        QCOMPARE(rig.boxes(0).size(), 1);
        QCOMPARE(rig.boxes(1).size(), 1);
    }

    void magnifierRendersTheSpotUnderThePointer()
    {
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(1)));
        BomMagnifier* m = rig.area()->magnifier();
        // Made before the hover that starts the render, so its signal cannot be missed.
        QSignalSpy images(m, &BomMagnifier::imageChanged);
        const QPointF spot(200, 300);
        hover(rig.vp(), rig.at(0, spot));
        QVERIFY(m->isVisible());
        QVERIFY(images.wait(5000));
        // Worked out from the pointer position the overlay recorded, not from spot, because the
        // pixel rounding in at() can shift the crop.
        const auto expected = bomMagnifierCrop(rig.area()->displayedPoints(0), rig.area()->pageLayoutSize(0),
                                               rig.area()->overlay(0)->pointerLocal().value());
        QCOMPARE(m->lastCrop()->crop, expected->crop);
        QCOMPARE(m->image().size(), expected->crop.size());
        // Above and to the right of the pointer.
        const QPoint origin = rig.at(0, bomMagnifierOrigin(*rig.area()->overlay(0)->pointerLocal(),
                                                           rig.area()->pageLayoutSize(0)));
        // The widget's left edge lies 4 layout units left of the computed origin, and those have
        // to be added back. 2 pixels are allowed for rounding.
        QVERIFY(std::abs(m->geometry().left() + 4 * rig.scale() - origin.x()) <= 2);

        rig.canvas().toggleMagnifier();
        QVERIFY(!m->isVisible());
        // Switching off must drop the image and any render still under way, or an old spot could
        // flash up when it is switched on again.
        QVERIFY(m->image().isNull());
        QVERIFY(!m->renderPending());
    }

    void magnifierLeavesWithThePointer()
    {
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(1)));
        hover(rig.vp(), rig.at(0, QPointF(240, 330)));
        QVERIFY(rig.area()->magnifier()->isVisible());
        // The white beside the page is no page.
        hover(rig.vp(), QPoint(2, 2));
        QVERIFY(!rig.area()->magnifier()->isVisible());
        // The overlay has to forget the position too, as the magnifier is placed from it.
        QVERIFY(!rig.area()->overlay(0)->pointerLocal());
    }

    void wheelScrollsAndZooms()
    {
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(3)));
        BomScrollController& v = rig.container.read(bomCanvasScrollControllerProvider);
        const QPoint p = rig.at(0, QPointF(100, 100));
        wheel(rig.vp(), p, QPoint(0, -120));
        QVERIFY(v.offset() > 0);
        // One notch went down and five come back up, so the offset has to stop at 0 and not run
        // below it.
        for (int i = 0; i < 5; ++i)
            wheel(rig.vp(), p, QPoint(0, 120));
        QCOMPARE(v.offset(), 0.0);
        wheel(rig.vp(), p, QPoint(0, 120), Qt::ControlModifier);
        QCOMPARE(rig.canvas().state().zoomPercentage, 160.0);
        // −3 vertically and +5 horizontally (in scroll terms) zoom out.
        wheel(rig.vp(), p, QPoint(-5, 3), Qt::ControlModifier);
        // Judged by the vertical part alone this turn would zoom in to 170; both axes count, and
        // the result is one step back from 160.
        QCOMPARE(rig.canvas().state().zoomPercentage, 150.0);
        // A turn without any movement must neither zoom nor add a step that the user would have to
        // undo.
        const int steps = rig.canvas().state().undoStack.size();
        wheel(rig.vp(), p, QPoint(0, 0), Qt::ControlModifier);
        QCOMPARE(rig.canvas().state().undoStack.size(), steps);
    }

    void scrollBarFollowsAndDrags()
    {
        CanvasRig rig;
        QVERIFY(rig.load(canvasBillPdf(10)));
        BomScrollBar* bar = rig.area()->verticalBar();
        BomScrollController& v = rig.container.read(bomCanvasScrollControllerProvider);
        QCOMPARE(bar->controller(), &v);
        const auto thumb = bar->thumb();
        QVERIFY(thumb);
        // The viewport's share of the whole content, taken of the track's length and held to at
        // least 20, the same rule as in the geometry.
        const double expectedLength = v.viewportExtent() * bar->height() / (v.maxScrollExtent() + v.viewportExtent());
        QVERIFY(near(thumb->length, std::max(20.0, expectedLength), 1e-6));
        QCOMPARE(thumb->offset, 0.0);

        // Dragging the thumb keeps it under the pointer.
        const QPoint grab(bar->width() / 2, static_cast<int>(thumb->length / 2));
        QTest::mousePress(bar, Qt::LeftButton, {}, grab);
        QTest::mouseMove(bar, grab + QPoint(0, 48));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grab + QPoint(0, 48));
        // Divided by the travel, not by the track's length: at the end of its travel the thumb has
        // to meet the end of the content.
        QVERIFY(near(v.offset(), 48 * v.maxScrollExtent() / thumb->travel, 1.0));
        QVERIFY(near(bar->thumb()->offset, 48, 1.0));

        // A press on the track below the thumb pages one viewport forward.
        const double before = v.offset();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 2));
        QVERIFY(near(v.offset(), before + v.viewportExtent(), 1.0));
        // Near the top of the track and above the thumb, which the drag left 48 pixels down, so
        // this pages back by the same viewport.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 1));
        QVERIFY(near(v.offset(), before, 1.0));
    }

    void shortDocumentShowsNoThumb()
    {
        CanvasRig rig(1920, 1080);
        // Set before the load. A page at 50 % is 400 pixels high, so there is nothing to scroll in
        // a window of 1080.
        rig.canvas().adjustZoom(-100); // 50 %: the page fits
        QVERIFY(rig.load(canvasBillPdf(1)));
        BomScrollBar* bar = rig.area()->verticalBar();
        QVERIFY(!bar->thumb());
        BomScrollController& v = rig.container.read(bomCanvasScrollControllerProvider);
        // With no thumb there is no above or below, and a press on the track must leave the offset
        // alone.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 2));
        QCOMPARE(v.offset(), 0.0);
        QVERIFY(bar->width() > 0); // it keeps its space
    }

    void thumbnailsFollowAndScrollTheCanvas()
    {
        CanvasRig rig(1366, 768, true);
        QVERIFY(rig.load(canvasBillPdf(30)));
        BomThumbnailColumn* column = rig.thumbs->column();
        // The strip changes to its pages by itself some time after the canvas, so this waits for
        // it.
        QTRY_COMPARE(rig.thumbs->shown(), BomPageThumbnails::Shown::pages);
        // Lazy: only the cells in view (and a margin) are asked for.
        QVERIFY(!column->requestedPages().isEmpty());
        QVERIFY2(column->requestedPages().size() < 15, qPrintable(QString::number(column->requestedPages().size())));
        // The strip's 200 pixels less a scaled 6, brought to layout units and held to at most 160.
        QCOMPARE(column->thumbnailWidth(), std::min(160.0, (200 - scaledPx(6, rig.scale())) / rig.scale()));

        BomScrollController& v = rig.container.read(bomCanvasScrollControllerProvider);
        const QRectF top = column->indicatorRect().value();
        QCOMPARE(top.top(), 0.0);
        // Empties the record, so that the list read after the jump holds only what the scroll
        // caused.
        column->takeRepaints();
        v.jumpTo(v.maxScrollExtent() / 2);
        const QRectF middle = column->indicatorRect().value();
        const double s = rig.scale();
        // The indicator's top is to the column what the offset is to the whole canvas. Its
        // rectangle is in pixels, hence the division by the scale.
        QVERIFY(near(middle.top() / s, v.offset() * column->columnHeight() / (v.maxScrollExtent() + v.viewportExtent()),
                     1e-6));
        // Only the indicator repaints on scroll.
        const QList<QRect> repaints = column->takeRepaints();
        QVERIFY(!repaints.isEmpty());
        // Each area is at most the indicator's height and 6 more. A repaint of the whole column
        // would redraw every thumbnail in view at each scroll.
        for (const QRect& r : repaints)
            QVERIFY2(r.height() <= top.height() + 6, qPrintable(QString::number(r.height())));

        // A press at the very top scrolls to 0; one at a place scrolls there in proportion.
        QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, QPoint(10, 0));
        QCOMPARE(v.offset(), 0.0);
        // The formula below takes y as the distance from the column's top, so it needs the column
        // itself to be unscrolled. The place pressed becomes the top of the viewport, limited to
        // the last offset.
        const int y = column->viewport()->height() / 2;
        QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, QPoint(10, y));
        const double expected = std::clamp(y / s / column->columnHeight() * (v.maxScrollExtent() + v.viewportExtent()),
                                           0.0, v.maxScrollExtent());
        QVERIFY(near(v.offset(), expected, 1.0));

    }

    void thumbnailHeightsTurnWithTheCanvas()
    {
        CanvasRig rig(1366, 768, true);
        QVERIFY(rig.load(canvasBillPdf(2)));
        BomThumbnailColumn* column = rig.thumbs->column();
        const double w = column->thumbnailWidth();
        // The width is fixed by the strip and the height follows the page, 792 / 612 upright. A
        // turned canvas inverts the ratio, and the cells get lower.
        QVERIFY(near(column->cellHeight(0), w * 792 / 612, 1e-6));
        rig.canvas().applyRotation(90);
        QVERIFY(near(column->cellHeight(0), w * 612 / 792, 1e-6));
        // Each of the two cells brings 8 of space with it, the last one included.
        QVERIFY(near(column->columnHeight(), 2 * (w * 612 / 792 + 8), 1e-6));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addRow("1366") << 1366 << 768;
        QTest::addRow("1920") << 1920 << 1080;
    }
    // Saves pictures to look at; nothing is compared with a stored image, so it fails only when a
    // step or a save fails. Without the folder it is skipped and not passed.
    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("FERROLYN_SHOT_DIR is not set");
        CanvasRig rig(width, height, true);
        QDir().mkpath(dir);
        QVERIFY(rig.tree.show());
        // Set before any document is there, the only time the loading card shows. The pause below
        // gives it time to be painted.
        rig.container.read(bomLoadProgressProvider).set(BomLoadProgress{37, 100});
        QTest::qWait(300);
        QVERIFY(rig.tree.window.grab().save(dir + QStringLiteral("/canvas_loading_%1.png").arg(width)));
        QVERIFY(rig.load(canvasBillPdf(6)));
        const QSizeF page = rig.area()->pageLayoutSize(0);
        // addBox() takes no type, so each one is chosen just before its box.
        rig.canvas().selectBoxType(BomBoxType::quantity);
        rig.canvas().addBox(0, NormalizedRect{0.05, 0.085, 0.06, 0.8});
        rig.canvas().selectBoxType(BomBoxType::description);
        rig.canvas().addBox(0, NormalizedRect{0.12, 0.085, 0.4, 0.8});
        rig.canvas().selectBoxType(BomBoxType::length);
        rig.canvas().addBox(0, NormalizedRect{0.73, 0.085, 0.11, 0.8});
        // The boxes keep the order in which they were added, so index 1 is the description box.
        // The pointer rests inside it to show its handles and the magnifier.
        const QRectF desc = bomPixelRect(rig.boxes()[1].rect, page);
        hover(rig.vp(), rig.at(0, QPointF(desc.left() + 40, desc.top() + 80)));
        QSignalSpy images(rig.area()->magnifier(), &BomMagnifier::imageChanged);
        // The result is not checked: an image that came before the spy only costs the wait and
        // does not fail the test.
        images.wait(3000);
        QTRY_VERIFY(rig.thumbs->column()->requestedPages().size() > 0);
        // Gives the remaining pages and thumbnails time to appear before the picture is taken.
        QTest::qWait(500);
        QDir().mkpath(dir);
        QVERIFY(rig.tree.window.grab().save(dir + QStringLiteral("/canvas_%1.png").arg(width)));
    }
};

FERROLYN_TEST_MAIN(TestBomCanvasView)
#include "tst_bom_canvas_view.moc"
