/*
 * Drives a BomCanvasNotifier through drawing, deleting, resizing, zooming, rotating and clearing,
 * then checks the BomCanvasState it publishes together with the undo and redo stacks inside that
 * state. Box ids are made by the notifier, so the tests read them back from the state before they
 * use them. The pan tests work on a BomScrollController attached to a real QScrollBar and compare
 * the bar's value and the number of jumps. A QScrollBar is a widget, so this test needs a widget
 * application to run in.
 */
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "features/bom_pdf_extractor/state/bom_viewer_scroll.h"

#include <QScrollBar>
#include <QTest>

using namespace ferrolyn;

namespace {

// Three rects that differ in their first number alone, so comparing a box's rect tells which draw
// or resize it came from.
const NormalizedRect kA{0.1, 0.1, 0.2, 0.1};
const NormalizedRect kB{0.4, 0.1, 0.2, 0.1};
const NormalizedRect kC{0.7, 0.1, 0.2, 0.1};

// Keeps the page's own box order, which lets a test check a box's position as well as its
// presence.
QStringList idsOn(const BomCanvasState& s, int page)
{
    QStringList ids;
    for (const BomBox& b : s.boxesForPage(page))
        ids << b.id;
    return ids;
}

} // namespace

class TestBomCanvasState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshCanvasHasNothingToUndo()
    {
        BomCanvasNotifier canvas;
        const BomCanvasState before = canvas.state();
        // With both stacks empty these calls must leave the whole state equal to the copy taken
        // before. The start zoom of 150 checked below is also the base that zoomIsClamped counts
        // from.
        canvas.undo();
        canvas.redo();
        QCOMPARE(canvas.state(), before);
        QVERIFY(!before.hasBoxes());
        QVERIFY(!before.hasDescriptionBox());
        QVERIFY(before.boxesForPage(3).isEmpty());
        QCOMPARE(before.zoomPercentage, 150.0);
    }

    void undoAndRedoOfADrawnBox()
    {
        BomCanvasNotifier canvas;
        canvas.addBox(0, kA);
        // Copied before the undo, because the id exists nowhere else once the box is gone from the
        // page.
        const BomBox drawn = canvas.state().boxesForPage(0).first();
        QVERIFY(canvas.state().hasDescriptionBox());
        canvas.undo();
        // Undo empties the page's list but leaves its key in allBoxes. Whether a page has boxes
        // must therefore be read from the list, not from the presence of the key.
        QVERIFY(canvas.state().allBoxes.contains(0));
        QVERIFY(canvas.state().boxesForPage(0).isEmpty());
        QVERIFY(!canvas.state().hasDescriptionBox());
        // The redo entry holds the complete box, so redo brings back the same id instead of making
        // a new one.
        QCOMPARE(canvas.state().redoStack, QList<BomCanvasAction>{AddBoxAction{drawn}});
        canvas.redo();
        QCOMPARE(canvas.state().boxesForPage(0), QList<BomBox>{drawn});
        QVERIFY(!canvas.state().canRedo());
    }

    void undoOfADeleteAppendsTheBoxAtTheEnd()
    {
        BomCanvasNotifier canvas;
        canvas.addBox(2, kA);
        canvas.addBox(2, kB);
        canvas.addBox(2, kC);
        const QStringList drawn = idsOn(canvas.state(), 2);
        canvas.deleteBox(drawn[1], 2);
        QCOMPARE(idsOn(canvas.state(), 2), (QStringList{drawn[0], drawn[2]}));
        canvas.undo();
        // The old position is not restored: drawing A, B, C and deleting B leaves A, C, and undo
        // gives A, C, B. Redo must then find B by id, since removing index 1 again would take C.
        QCOMPARE(idsOn(canvas.state(), 2), (QStringList{drawn[0], drawn[2], drawn[1]}));
        QCOMPARE(canvas.state().boxesForPage(2).last().rect, kB);
        canvas.redo();
        QCOMPARE(idsOn(canvas.state(), 2), (QStringList{drawn[0], drawn[2]}));
    }

    void resizeUndoAndANewBoxEmptiesRedo()
    {
        BomCanvasNotifier canvas;
        canvas.addBox(0, kA);
        const QString id = canvas.state().boxesForPage(0).first().id;
        canvas.resizeBox(id, 0, kB);
        QCOMPARE(canvas.state().boxesForPage(0).first().rect, kB);
        canvas.undo();
        QCOMPARE(canvas.state().boxesForPage(0).first().rect, kA);
        QVERIFY(canvas.state().canRedo());
        canvas.selectBoxType(BomBoxType::grade);
        // A new action after an undo drops the redo history, so the undone resize to kB can no
        // longer be replayed. The box takes the type selected just before it is drawn.
        canvas.addBox(0, kC);
        QVERIFY(!canvas.state().canRedo());
        QCOMPARE(canvas.state().boxesForPage(0).last().type, BomBoxType::grade);
    }

    void unknownIdsChangeNothing_data()
    {
        QTest::addColumn<bool>("resize");
        QTest::addRow("resize on another page") << true;
        QTest::addRow("delete on another page") << false;
    }
    void unknownIdsChangeNothing()
    {
        QFETCH(bool, resize);
        BomCanvasNotifier canvas;
        // The id used below is real but lives on page 0, while both calls name page 1. A box is
        // found by page and id together, so a match on the id alone must not be enough.
        canvas.addBox(0, kA);
        const QString id = canvas.state().boxesForPage(0).first().id;
        const BomCanvasState before = canvas.state();
        if (resize)
            canvas.resizeBox(id, 1, kB);
        else
            canvas.deleteBox(id, 1);
        QCOMPARE(canvas.state(), before);
    }

    // The start column is the zoom before the step, and recorded tells whether the step leaves an
    // undo entry. A step that the limits of 20 and 200 swallow completely leaves none.
    void zoomIsClamped_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("recorded");
        QTest::addRow("in at the top limit") << 200.0 << 10.0 << 200.0 << false;
        QTest::addRow("out below 30 stops at 20") << 25.0 << -10.0 << 20.0 << true;
        QTest::addRow("out at the bottom limit") << 20.0 << -10.0 << 20.0 << false;
        QTest::addRow("a step inside the range") << 150.0 << 10.0 << 160.0 << true;
        QTest::addRow("a large delta stops at 200") << 190.0 << 75.0 << 200.0 << true;
    }
    void zoomIsClamped()
    {
        QFETCH(double, start);
        QFETCH(double, delta);
        QFETCH(double, zoom);
        QFETCH(bool, recorded);
        BomCanvasNotifier canvas;
        // adjustZoom takes a difference, so a start of 25 means moving the fresh canvas by 25 -
        // 150 = -125. The zoom outlives loadBoxes, which leaves the next step as the one that can
        // be recorded.
        canvas.adjustZoom(start - 150.0);
        canvas.loadBoxes({}); // empties the history
        canvas.adjustZoom(delta);
        QCOMPARE(canvas.state().zoomPercentage, zoom);
        // The entry stores the zoom reached, not the one asked for: 25 - 10 = 15 is recorded as 25
        // to 20.
        if (recorded)
            QCOMPARE(canvas.state().undoStack, QList<BomCanvasAction>{(ZoomAction{start, zoom})});
        else
            QVERIFY(canvas.state().undoStack.isEmpty());
    }

    // The angle goes to the nearest quarter turn, with halves rounded away from zero, and is then
    // brought into 0 to 270. So 44.9 gives 0, 45 gives 90, and -45 becomes -90, which is stored as
    // 270.
    void rotationRoundsToQuarterTurns_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<int>("rotation");
        QTest::addRow("45 rounds up") << 45.0 << 90;
        QTest::addRow("-45 gives 270") << -45.0 << 270;
        QTest::addRow("44 rounds down") << 44.0 << 0;
        QTest::addRow("44.9 rounds down") << 44.9 << 0;
        QTest::addRow("-90 gives 270") << -90.0 << 270;
        QTest::addRow("450 gives 90") << 450.0 << 90;
        QTest::addRow("180 stays") << 180.0 << 180;
    }
    void rotationRoundsToQuarterTurns()
    {
        QFETCH(double, requested);
        QFETCH(int, rotation);
        BomCanvasNotifier canvas;
        canvas.addBox(0, kA);
        canvas.addBox(3, kB);
        canvas.applyRotation(requested);
        QCOMPARE(canvas.state().pageRotation, rotation);
        // Rotating discards the boxes of both pages, 0 and 3, not just those of one page. The
        // recorded action holds the old and new angle and no boxes, which is why undo cannot bring
        // them back.
        QVERIFY(!canvas.state().hasBoxes());
        QCOMPARE(std::get<RotateAction>(canvas.state().undoStack.last()), (RotateAction{0, rotation}));
        canvas.undo();
        QCOMPARE(canvas.state().pageRotation, 0);
        QVERIFY(!canvas.state().hasBoxes()); // only the angle comes back
    }

    void boxActionsSurviveARotation()
    {
        BomCanvasNotifier canvas;
        canvas.addBox(0, kA);
        const BomBox drawn = canvas.state().boxesForPage(0).first();
        canvas.applyRotation(90);
        canvas.undo(); // the rotation
        // The rotation already removed the box, yet this step must still move its action to the
        // redo stack. Otherwise the two redos below would not restore the box.
        canvas.undo(); // the box, which is already gone
        canvas.redo();
        canvas.redo();
        QCOMPARE(canvas.state().pageRotation, 90);
        QCOMPARE(canvas.state().boxesForPage(0), QList<BomBox>{drawn}); // redo of a rotation removes nothing
    }

    void bulkOperations()
    {
        BomCanvasNotifier canvas;
        canvas.selectBoxType(BomBoxType::grade);
        canvas.addBox(0, kA);
        canvas.zoomIn();
        canvas.applyRotation(90);
        canvas.setGridOpacity(1.4);
        QCOMPARE(canvas.state().gridOpacity, 1.0);
        // The three entries are the drawn box, the zoom step and the rotation.
        const int recorded = static_cast<int>(canvas.state().undoStack.size());
        QCOMPARE(recorded, 3); // the opacity is not undoable
        canvas.addBox(1, kB);
        // Clearing also wipes the history and returns the box type from grade to description. The
        // view is kept: rotation 90 and zoom 160, which is 150 plus one zoomIn step of 10, until
        // resetView puts them back.
        canvas.clearAllBoxes();
        QVERIFY(!canvas.state().hasBoxes());
        QVERIFY(!canvas.state().canUndo());
        QCOMPARE(canvas.state().currentBoxType, BomBoxType::description);
        QCOMPARE(canvas.state().pageRotation, 90);
        QCOMPARE(canvas.state().zoomPercentage, 160.0);
        canvas.resetView();
        QCOMPARE(canvas.state().pageRotation, 0);
        QCOMPARE(canvas.state().zoomPercentage, 150.0);
        QCOMPARE(canvas.state().gridOpacity, 1.0);
    }

    // A positive delta lowers the offset: 10 - 30 = -20 is held at 0, and 490 + 30 = 520 is held
    // at 500. A jump is counted when the offset really changes, so a pan against the limit counts
    // none.
    void panIsClampedToTheScrollRange_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<double>("delta");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("jumps");
        QTest::addRow("+30 at 10 stops at 0") << 10 << 30.0 << 0 << 1;
        QTest::addRow("-30 near the end stops at the end") << 490 << -30.0 << 500 << 1;
        QTest::addRow("positive delta at 0 makes no jump") << 0 << 5.0 << 0 << 0;
        QTest::addRow("zero delta makes no jump") << 200 << 0.0 << 200 << 0;
        QTest::addRow("a pan inside the range") << 200 << -40.0 << 240 << 1;
    }
    void panIsClampedToTheScrollRange()
    {
        QFETCH(int, offset);
        QFETCH(double, delta);
        QFETCH(int, expected);
        QFETCH(int, jumps);
        QScrollBar bar(Qt::Vertical);
        // The range must be set before the value, because a scroll bar clamps its value to the
        // current range. With the default maximum of 99, an offset of 490 would be cut down.
        bar.setRange(0, 500);
        bar.setValue(offset);
        BomScrollController controller;
        controller.attach(&bar);
        panCanvasScrollBy(controller, delta);
        QCOMPARE(bar.value(), expected);
        QCOMPARE(controller.jumpCount(), jumps);
    }

    void panWithoutAViewDoesNothing()
    {
        BomScrollController controller;
        panCanvasScrollByX(controller, 30);
        QCOMPARE(controller.jumpCount(), 0);
        {
            // The bar dies at the end of this inner scope while still attached, and the controller
            // outlives it. The controller has to notice this by itself, as nothing detaches it.
            QScrollBar bar(Qt::Horizontal);
            controller.attach(&bar);
        }
        QVERIFY(!controller.isAttached()); // the view went away
        panCanvasScrollByX(controller, 30);
        QCOMPARE(controller.jumpCount(), 0);
    }
};

FERROLYN_TEST_MAIN(TestBomCanvasState)
#include "tst_bom_canvas_state.moc"
