// The extractor's small controls in the app's window tree: the toolbar's
// orientation snapping, its enabled rules and read-outs, the box-type chips
// and the split section's drag limits, snap points and automatic move.

#include "ui/desktop/bom_extractor/parts/bom_canvas_toolbar.h"
#include "ui/desktop/bom_extractor/parts/bom_left_sidebar.h"
#include "ui/desktop/bom_extractor/parts/bom_split_section.h"

#include "ui/app_window_tree.h"

#include <QSlider>
#include <QWheelEvent>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// A toolbar in the app's window tree that records the rotations it asks for.
struct OrientationRig {
    // Each data row builds a fresh rig, so requests from one row can't leak into the next. The
    // callback captures the rig's own address, so a rig has to stay where it was constructed: a
    // copy or a move would leave the toolbar writing to the old object's list.
    AppWindowTree tree{1366};
    QList<double> asked;
    BomCanvasToolbar* bar = nullptr;
    OrientationRig()
    {
        BomCanvasToolbar::Inputs in;
        // Records the request and leaves the rotation as it was, so to the toolbar each request
        // looks refused. That is why the tests expect the slider to come back to 0.
        in.onRotate = [this](double d) { asked << d; };
        bar = new BomCanvasToolbar(in, tree.page);
        bar->resize(900, 28);
    }
};

} // namespace

// QtTest pairs slots by name: a slot ending in _data fills a table, and the slot without the
// suffix then runs once per row, reading its columns with QFETCH. Rename both halves together, and
// keep the column names and types the same in addColumn and QFETCH.
class TstBomControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Marks lie 90 apart from -180 to 180. A value exactly halfway goes to the numerically lower
    // mark, not the one nearer zero: 135 lies 45 from both 90 and 180 and gives 90, while -135
    // gives -180. Rounding halves away from zero would break the 135 and 45 rows.
    void orientationSnapsToTheNearestMark_data()
    {
        QTest::addColumn<double>("released");
        QTest::addColumn<int>("requested");
        QTest::addRow("100 goes to 90") << 100.0 << 90;
        QTest::addRow("135 ties low, to 90") << 135.0 << 90;
        QTest::addRow("-135 ties low, to -180") << -135.0 << -180;
        QTest::addRow("45 ties low, to 0") << 45.0 << 0;
        QTest::addRow("-45 ties low, to -90") << -45.0 << -90;
        QTest::addRow("170 goes to 180") << 170.0 << 180;
        QTest::addRow("the current mark is still asked for") << 0.0 << 0;
    }
    // Checks the snapping twice, first as a plain function and then through a real slider, so a
    // failure shows whether the arithmetic or the signal handling is wrong.
    void orientationSnapsToTheNearestMark()
    {
        QFETCH(double, released);
        QFETCH(int, requested);
        QCOMPARE(bomSnapToOrientationMark(released), requested);

        // Released on the real slider, the control asks once, then shows the rotation it is given.
        OrientationRig rig;
        QVERIFY(rig.tree.show());
        QSlider* slider = rig.bar->orientationSlider();
        QList<double>& asked = rig.asked;
        // Marking the slider as held makes the value change below count as part of a drag, which
        // must stay silent until the release.
        slider->setSliderDown(true);
        slider->setValue(int(released));
        QCOMPARE(asked.size(), 0); // nothing while dragging
        // Letting go is what sends the request. In the row that releases at 0 the value never
        // changed, so the request has to come from the release itself and not from a value change.
        slider->setSliderDown(false);
        // Comparing the whole list checks the angle and also that it was asked for exactly once,
        // before the release call returned.
        QCOMPARE(asked, QList<double>{double(requested)});
        // The screen refused (rotation unchanged): the slider returns to 0 after the frame.
        QTRY_COMPARE(slider->value(), 0);
    }

    // Every other way of moving the slider rotates too: a wheel notch, an
    // arrow key or a click on the groove steps to the next mark and asks for it.
    void orientationMovedWithoutADragRotates_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("requested");
        QTest::addRow("arrow right") << "right" << 90.0;
        QTest::addRow("arrow left") << "left" << -90.0;
        // A positive wheel angle goes up one mark, the same as the right arrow.
        QTest::addRow("wheel up") << "wheel" << 90.0;
        // The style decides between a page step and a jump to the click: either way a mark to the right.
        QTest::addRow("groove, far right") << "groove" << 0.0;
    }
    // None of these inputs sets the slider down and releases it by hand as the drag test does, so
    // they cover the path where a value change alone must lead to one request for a whole mark.
    void orientationMovedWithoutADragRotates()
    {
        QFETCH(QString, how);
        QFETCH(double, requested);
        OrientationRig rig;
        QVERIFY(rig.tree.show());
        QSlider* slider = rig.bar->orientationSlider();
        const QList<double>& asked = rig.asked;
        if (how == u"right"_qs || how == u"left"_qs) {
            slider->setFocus();
            QTest::keyClick(slider, how == u"right"_qs ? Qt::Key_Right : Qt::Key_Left);
        } else if (how == u"wheel"_qs) {
            const QPointF at = QRectF(slider->rect()).center();
            // Built by hand because the wheel goes straight to the slider. The pixel delta is left
            // empty and the angle delta of 120 is one standard notch, so one event must give one
            // step of 90.
            QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(slider, &wheel);
        } else {
            // Two pixels inside the right edge at half height, so the click lands on the groove to
            // the right of the handle, which rests at 0.
            QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, slider->height() / 2));
        }
        // The requested column is not read for this row. The result may be 90 for a page step or
        // 180 for a jump to the click, but there must still be a single request.
        if (how == u"groove"_qs) {
            QCOMPARE(asked.size(), 1);
            QVERIFY2(asked.first() == 90 || asked.first() == 180, qPrintable(QString::number(asked.first())));
        } else {
            QCOMPARE(asked, QList<double>{requested});
        }
        // Holds whether the slider still shows the requested mark or is already back at 0. It
        // would fail if a raw step or click position, such as 1 or 178, were left showing.
        QCOMPARE(slider->value() % 90, 0);
        // Refused by the screen (rotation unchanged): back to 0 after the frame.
        QTRY_COMPARE(slider->value(), 0);
        // The read-out has to agree with the slider once the request has come to nothing.
        QCOMPARE(rig.bar->orientationText(), QStringLiteral("0"));
    }

    // Only the rotation is set here, so the 150% zoom and the 70% grid opacity checked below are
    // the defaults of Inputs. Changing those defaults means changing this test.
    void toolbarShowsTheCanvasValues()
    {
        AppWindowTree tree(1366);
        BomCanvasToolbar::Inputs in;
        in.rotation = -90; // a canvas rotation of 270
        auto* bar = new BomCanvasToolbar(in, tree.page);
        QVERIFY(tree.show());
        QCOMPARE(bar->orientationText(), QStringLiteral("-90"));
        QCOMPARE(bar->orientationSlider()->value(), -90);
        QCOMPARE(bar->zoomText(), QStringLiteral("150%"));
        QCOMPARE(bar->gridText(), QStringLiteral("70%"));
        QCOMPARE(bar->gridSlider()->value(), 70);
    }

    // The reacting column lists the buttons in the order the test clicks them: undo, redo, out,
    // in. A new row has to keep that order, as the lists are compared element by element.
    void toolbarButtonsFollowTheirRules_data()
    {
        QTest::addColumn<bool>("canUndo");
        QTest::addColumn<bool>("canRedo");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QStringList>("reacting");
        QTest::addRow("fresh canvas: zoom both ways") << false << false << 150.0 << QStringList{u"out"_qs, u"in"_qs};
        QTest::addRow("at 20 only zoom in") << true << false << 20.0 << QStringList{u"undo"_qs, u"in"_qs};
        QTest::addRow("at 200 only zoom out") << false << true << 200.0 << QStringList{u"redo"_qs, u"out"_qs};
    }
    // Clicks all four buttons whatever their state and expects callbacks only from the enabled
    // ones. At zoom 200 with only redo available, the four clicks leave just redo and out.
    void toolbarButtonsFollowTheirRules()
    {
        QFETCH(bool, canUndo);
        QFETCH(bool, canRedo);
        QFETCH(double, zoom);
        QFETCH(QStringList, reacting);
        AppWindowTree tree(1366);
        QStringList calls;
        BomCanvasToolbar::Inputs in;
        in.canUndo = canUndo;
        in.canRedo = canRedo;
        in.zoomPercentage = zoom;
        in.onUndo = [&] { calls << u"undo"_qs; };
        in.onRedo = [&] { calls << u"redo"_qs; };
        in.onZoomIn = [&] { calls << u"in"_qs; };
        in.onZoomOut = [&] { calls << u"out"_qs; };
        auto* bar = new BomCanvasToolbar(in, tree.page);
        bar->resize(900, 40);
        QVERIFY(tree.show());
        // The casts give the elements one common type, which a braced list in a range-for needs.
        // The click order here is the order the data rows rely on.
        for (QWidget* b : {static_cast<QWidget*>(bar->undoButton()), static_cast<QWidget*>(bar->redoButton()),
                           static_cast<QWidget*>(bar->zoomOutButton()), static_cast<QWidget*>(bar->zoomInButton())})
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QCOMPARE(calls, reacting);
        // Disabled buttons fade to different levels: 0.5 for undo, 0.4 for zoom in.
        QCOMPARE(bar->undoButton()->drawOpacity(), canUndo ? 1.0 : 0.5);
        QCOMPARE(bar->zoomInButton()->drawOpacity(), zoom < 200 ? 1.0 : 0.4);
    }

    // The slider counts in hundredths while the callback gets a fraction. From the default of 70,
    // two arrow presses pass 71 and 72 and must report 0.71 and 0.72 separately, with no wait for
    // a release.
    void gridSliderReportsEveryChange()
    {
        AppWindowTree tree(1366);
        QList<double> opacities;
        BomCanvasToolbar::Inputs in;
        in.onGridOpacity = [&](double v) { opacities << v; };
        auto* bar = new BomCanvasToolbar(in, tree.page);
        QVERIFY(tree.show());
        bar->gridSlider()->setFocus();
        QTest::keyClick(bar->gridSlider(), Qt::Key_Right);
        QTest::keyClick(bar->gridSlider(), Qt::Key_Right);
        QCOMPARE(opacities, (QList<double>{0.71, 0.72}));
    }

    // Hover is tested before selection: a chip that is both takes the hover fill and near-black
    // text. Text on a selected chip depends on its type, white on description but black on grade.
    void chipColoursFollowTheirPrecedence_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("text");
        const QColor nearBlack(0x0F, 0x0F, 0x14);
        // The type travels as a plain int and is cast back to BomBoxType in the test, so the
        // column needs no meta-type for the enum.
        QTest::addRow("hover wins over selected") << int(BomBoxType::description) << true << true
                                                  << QColor(0x9C, 0xC3, 0xFF) << nearBlack;
        QTest::addRow("selected description") << int(BomBoxType::description) << true << false
                                              << QColor(0x3A, 0x86, 0xFF) << QColor(Qt::white);
        QTest::addRow("selected grade has black text") << int(BomBoxType::grade) << true << false
                                                       << QColor(0xFF, 0xBE, 0x0B) << QColor(Qt::black);
        QTest::addRow("plain chip") << int(BomBoxType::quantity) << false << false << QColor(255, 255, 255, 36)
                                    << QColor(0xC2, 0xC2, 0xC2);
    }
    void chipColoursFollowTheirPrecedence()
    {
        QFETCH(int, type);
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(QColor, fill);
        QFETCH(QColor, text);
        const BomChipColours c = bomChipColours(BomBoxType(type), selected, hovered);
        QCOMPARE(c.fill, fill);
        QCOMPARE(c.text, text);
    }

    // The row is only 300 wide so that the later chips fall outside it. Chips past the edge still
    // have a rectangle on the same line, which lets the test tell cut off from wrapped.
    void chipRowSelectsAndCutsOffAtTheRight()
    {
        AppWindowTree tree(1366);
        QList<BomBoxType> picked;
        auto* row = new BoxTypeChipRow(BomBoxType::description, [&](BomBoxType t) { picked << t; }, tree.page);
        row->setGeometry(0, 0, 300, 61);
        QVERIFY(tree.show());
        // The first chips show in order; the ones past the edge are cut, not wrapped.
        QCOMPARE(row->chipRect(BomBoxType::description).left(), 0);
        QVERIFY(row->chipRect(BomBoxType::length).left() > row->chipRect(BomBoxType::description).right());
        QCOMPARE(row->chipRect(BomBoxType::grade).top(), row->chipRect(BomBoxType::description).top());
        // Starting beyond the row's width means the grade chip is wholly hidden, not just clipped.
        QVERIFY(row->chipRect(BomBoxType::grade).left() > row->width());
        QTest::mouseClick(row, Qt::LeftButton, {}, row->chipRect(BomBoxType::length).center());
        QCOMPARE(picked, QList<BomBoxType>{BomBoxType::length});
        // Hover is tracked by chip, and moving onto one must not depend on a click there.
        QTest::mouseMove(row, row->chipRect(BomBoxType::description).center());
        QCOMPARE(row->hovered(), std::optional<BomBoxType>(BomBoxType::description));
    }

    void sidebarButtonsRunTheirActions()
    {
        AppWindowTree tree(1366);
        QStringList calls;
        BomLeftSidebar::Inputs in;
        in.onBack = [&] { calls << u"back"_qs; };
        in.onUpload = [&] { calls << u"upload"_qs; };
        in.onClearBoxes = [&] { calls << u"clear"_qs; };
        auto* side = new BomLeftSidebar(in, tree.page);
        side->setGeometry(0, 0, 200, 600);
        QVERIFY(tree.show());
        // Clicked in the same order as the expected list, so a button wired to another's action
        // shows up as a wrong entry.
        for (BomSidebarButton* b : {side->backButton(), side->uploadButton(), side->clearButton()})
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QCOMPARE(calls, (QStringList{u"back"_qs, u"upload"_qs, u"clear"_qs}));
        QVERIFY(side->backButton()->width() <= 160);
    }

    // Widths are in pixels, and the canvas gets what the grid leaves of the 992. Wanting 897
    // leaves the grid 95, which snaps to 100 and gives the canvas 892. Wanting 980 leaves the grid
    // 12, which is raised to 50 and gives 942. A section 108 wide has 100 to share, just the two
    // minimums of 50, so there is nothing to drag.
    void splitDragKeepsItsLimitsAndSnaps_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("canvasWidthWanted");
        QTest::addColumn<double>("canvasWidthGot"); // -1: ignored
        // 1000 wide: the panes share 992.
        QTest::addRow("near 100 snaps to 100") << 1000.0 << 105.0 << 100.0;
        QTest::addRow("below 50 stops at 50") << 1000.0 << 20.0 << 50.0;
        QTest::addRow("grid at 95 snaps to 100") << 1000.0 << 897.0 << 892.0;
        QTest::addRow("grid never under 50") << 1000.0 << 980.0 << 942.0;
        QTest::addRow("free between") << 1000.0 << 400.0 << 400.0;
        QTest::addRow("108 wide ignores drags") << 108.0 << 60.0 << -1.0;
    }
    void splitDragKeepsItsLimitsAndSnaps()
    {
        QFETCH(double, width);
        QFETCH(double, canvasWidthWanted);
        QFETCH(double, canvasWidthGot);
        const double b = width - kBomSplitDivider;
        // The function takes a movement from the starting split, not a target, so the wanted width
        // is turned into a distance from 70%. For 105 in a 1000 wide section that is 105 - 694.4 =
        // -589.4.
        const double start = 0.7 * b;
        const std::optional<double> flex = bomSplitDraggedCanvasFlex(70, 30, canvasWidthWanted - start, width);
        if (canvasWidthGot < 0) {
            // An ignored drag returns no value at all. Return here, as the code below dereferences
            // the result.
            QVERIFY(!flex);
            return;
        }
        QVERIFY(flex);
        // Flex is a percentage of the shared width, so it is turned back into pixels: a canvas of
        // 100 out of 992 is a flex of about 10.08. The tolerance only absorbs floating-point
        // error.
        QVERIFY(qAbs(*flex / 100 * b - canvasWidthGot) < 1e-6);
    }

    // The automatic move is tied to the change from no rows to rows, not to rows being present.
    // The test goes through that change twice, with a drag and a repeated call in between.
    void splitMovesAsideWhenRowsFirstAppear()
    {
        AppWindowTree tree(1366);
        auto* canvas = new QWidget;
        auto* grid = new QWidget;
        auto* split = new BomSplitSection(canvas, grid, false, tree.page);
        split->setGeometry(0, 0, 1000, 600);
        QVERIFY(tree.show());
        // The divider is 8 units wide before scaling, so the expected pane widths take off 8 times
        // the window's factor. The 1 pixel allowance covers rounding to whole pixels.
        const double f = tree.scale->factor();
        QCOMPARE(split->canvasFlex(), 70.0);
        QVERIFY(qAbs(canvas->width() - 0.7 * (1000 - 8 * f)) <= 1);
        split->setHasRows(true);
        // The move must be under way as soon as the call returns. The final split is then awaited,
        // since it is reached over time.
        QVERIFY(split->isAnimating());
        QTRY_COMPARE_WITH_TIMEOUT(split->canvasFlex(), 20.0, 2000);
        QCOMPARE(split->canvasFlex() + split->gridFlex(), 100.0);
        QVERIFY(qAbs(canvas->width() - 0.2 * (1000 - 8 * f)) <= 1);
        // Rows replaced while present change nothing; gone and back runs it again from here.
        split->dragBy(300);
        // The drag takes the split away from 20. Without that, the next checks couldn't tell a
        // split left alone from one moved to 20 again.
        const double dragged = split->canvasFlex();
        split->setHasRows(true);
        QVERIFY(!split->isAnimating());
        QCOMPARE(split->canvasFlex(), dragged);
        // Going through false clears the state, so the following true counts as a first appearance
        // again and overrides the dragged position.
        split->setHasRows(false);
        split->setHasRows(true);
        QTRY_COMPARE_WITH_TIMEOUT(split->canvasFlex(), 20.0, 2000);
    }

    // Follows one drag through press, move and release, checking that the split, the divider and
    // the handle stay in step.
    void handleGrowsWhileDraggedFromTheDivider()
    {
        AppWindowTree tree(1366);
        auto* split = new BomSplitSection(new QWidget, new QWidget, false, tree.page);
        split->setGeometry(0, 0, 1000, 600);
        QVERIFY(tree.show());
        QWidget* divider = split->divider();
        // 200 below the middle, still inside the 600 high divider, so the drag starts on the
        // divider itself and not at its centre. The handle must light up all the same.
        const QPoint at = divider->rect().center() + QPoint(0, 200);
        QTest::mousePress(divider, Qt::LeftButton, {}, at);
        QVERIFY(split->isDragging());
        QVERIFY(split->handle()->isActive());
        // Waited for, because the scale may take some frames to reach 1.05, while the active flag
        // above must be set at once.
        QTRY_COMPARE(split->handle()->shownScale(), 1.05);
        const double before = split->canvasFlex();
        // A move event names no button as its cause but lists the left one as held, which is what
        // marks it as part of a drag. The global position is worked out before sending, while the
        // divider is still in its old place.
        QMouseEvent move(QEvent::MouseMove, at + QPoint(-100, 0), divider->mapToGlobal(at + QPoint(-100, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(divider, &move);
        QVERIFY(split->canvasFlex() < before);
        // The handle follows the divider.
        QCOMPARE(split->handle()->geometry().left(), divider->geometry().left() - qRound(22 * tree.scale->factor()));
        // The release has to end the active state straight away, with no event loop run in
        // between.
        QTest::mouseRelease(divider, Qt::LeftButton, {}, at + QPoint(-100, 0));
        QVERIFY(!split->handle()->isActive());
    }
};

// The Q_OBJECT class is defined in this source file and not in a header, so its generated
// meta-object code has to be included here, after the class. Without it the test slots can't be
// found and the program doesn't link.
FERROLYN_TEST_MAIN(TstBomControls)
#include "tst_bom_controls.moc"
