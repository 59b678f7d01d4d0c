/*
 * Checks the pure geometry functions of the canvas with hand-worked numbers, without creating a
 * widget. Each data slot fills a table of named rows, and the slot of the same name without the
 * suffix fetches one row, calls one function and compares the result. The rows are grouped along
 * the path of a pointer: page size and hit test first, then snapping, dragging and drawing, then
 * auto-scroll, magnifier, scroll thumb and thumbnail indicator. No state passes between slots, so
 * they can run alone or in any order.
 */
#include "ui/desktop/bom_extractor/canvas/bom_canvas_geometry.h"

#include <QTest>

using namespace ferrolyn;

// QTest stores column values as QVariant, so a type used in addColumn and QFETCH needs a metatype.
// std::optional<BomHandle> needs its own line, since declaring BomHandle does not cover it.
Q_DECLARE_METATYPE(BomHit::Kind)
Q_DECLARE_METATYPE(BomHandle)
Q_DECLARE_METATYPE(std::optional<BomHandle>)
Q_DECLARE_METATYPE(NormalizedRect)

namespace {

// Takes position and size as fractions of the page, not as pixels: with the 1000 square page
// below, 0.1 stands for 100. The type is the same for every box here, so a result cannot depend on
// it.
BomBox boxAt(const QString& id, double x, double y, double w, double h)
{
    return BomBox{id, BomBoxType::description, NormalizedRect{x, y, w, h}, 0};
}

const QSizeF kPage(1000, 1000);

} // namespace

// The class has Q_OBJECT but lives in a .cpp file, so the generated moc file has to be included at
// the end. QTest finds the tests by their slot names, and a data slot is matched to its test by
// the _data suffix alone; rename both together.
class TestBomCanvasGeometry : public QObject {
    Q_OBJECT
private slots:
    // The page's own turn and the view's turn add up, and the sides swap when the sum is an odd
    // number of quarter turns. 270 + 180 = 450 is one quarter turn past a full circle, so 612 ×
    // 792 becomes 792 × 612; 90 + 90 = 180 leaves it alone.
    void displayedSizeFollowsBothRotations_data()
    {
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("view");
        QTest::addColumn<QSizeF>("expected");
        QTest::addRow("upright page, upright view") << 0 << 0 << QSizeF(612, 792);
        QTest::addRow("upright page, quarter view") << 0 << 90 << QSizeF(792, 612);
        QTest::addRow("quarter page, upright view") << 90 << 0 << QSizeF(792, 612);
        QTest::addRow("quarter page, quarter view keeps the reported size") << 90 << 90 << QSizeF(612, 792);
        QTest::addRow("three-quarter page, half view") << 270 << 180 << QSizeF(792, 612);
    }
    void displayedSizeFollowsBothRotations()
    {
        QFETCH(int, own);
        QFETCH(int, view);
        QFETCH(QSizeF, expected);
        QCOMPARE(bomDisplayedPageSize(QSizeF(612, 792), own, view), expected);
    }

    void pageHeightDependsOnZoomAndScaleOnly()
    {
        // A4 portrait and letter landscape have one height at one zoom.
        const QSizeF a4 = bomPageLayoutSize(QSizeF(595, 842), 150, 1.25);
        // At 150 % the page is 1200 device pixels high, and the scale of 1.25 makes that 960
        // layout units. The width follows from the proportions: 792 × 960 / 612 is about 1242.4.
        const QSizeF letterLandscape = bomPageLayoutSize(QSizeF(792, 612), 150, 1.25);
        QCOMPARE(a4.height(), 1200 / 1.25);
        QCOMPARE(letterLandscape.height(), a4.height());
        QCOMPARE(letterLandscape.width(), 792 * (960.0 / 612));
        // A page with no width gives an empty size, which callers can test for, and no division by
        // zero.
        QVERIFY(bomPageLayoutSize(QSizeF(0, 792), 150, 1).isEmpty());
        // Turns are brought into 0 to 270: -90 wraps up to 270 and 450 down to 90. An angle that
        // is no quarter turn, such as 45, counts as upright.
        QCOMPARE(bomViewRotation(-90), 270);
        QCOMPARE(bomViewRotation(450), 90);
        QCOMPARE(bomViewRotation(45), 0);
    }

    // The highlighted column is the index of the box that shows its handles and delete button, or
    // -1 for none. Only that box can answer with a handle or the button; the others offer just
    // their body. Rows that expect no handle carry tl as a filler.
    void hitTest_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<BomHit::Kind>("kind");
        QTest::addColumn<int>("box");
        QTest::addColumn<BomHandle>("handle");
        using K = BomHit::Kind;
        const auto tl = BomHandle::cornerTL;
        // Box a: (100,100)-(300,300); box b on top: (250,250)-(450,450).
        QTest::addRow("inside a") << QPointF(150, 150) << -1 << K::body << 0 << tl;
        QTest::addRow("overlap goes to the top box") << QPointF(275, 275) << -1 << K::body << 1 << tl;
        QTest::addRow("outside") << QPointF(600, 600) << -1 << K::none << -1 << tl;
        QTest::addRow("right edge is outside the body") << QPointF(450, 400) << -1 << K::none << -1 << tl;
        // 3 right and 3 down from the corner is about 4.24 away, which still hits the disk. The
        // next row, 3.5 out on both axes, is about 4.95 away and misses, so the radius lies
        // between the two.
        QTest::addRow("on the painted corner disk") << QPointF(103, 103) << 0 << K::handle << 0 << tl;
        QTest::addRow("5 beyond a painted corner") << QPointF(96.5, 96.5) << 0 << K::none << -1 << tl;
        QTest::addRow("corner of a box showing no handles") << QPointF(97, 97) << -1 << K::none << -1 << tl;
        QTest::addRow("corner of the other box") << QPointF(97, 97) << 1 << K::none << -1 << tl;
        QTest::addRow("bottom right corner") << QPointF(450, 450) << 1 << K::handle << 1 << BomHandle::cornerBR;
        // The handle is centred on the edge's middle at x = 200 and reaches 10 to each side. 209
        // is inside; 215 in the next row is past it and falls through to the body.
        QTest::addRow("top edge handle") << QPointF(209, 103) << 0 << K::handle << 0 << BomHandle::edgeT;
        QTest::addRow("top edge beyond its 20 width") << QPointF(215, 103) << 0 << K::body << 0 << tl;
        QTest::addRow("left edge handle") << QPointF(97, 200) << 0 << K::handle << 0 << BomHandle::edgeL;
        QTest::addRow("left edge of a box showing no handles") << QPointF(97, 200) << -1 << K::none << -1 << tl;
        QTest::addRow("painted handles lie over the top box's body")
            << QPointF(300, 300) << 0 << K::handle << 0 << BomHandle::cornerBR;
        QTest::addRow("the top box's body when the lower shows nothing") << QPointF(300, 300) << -1 << K::body << 1
                                                                        << tl;
        // 4 to the right of and 4 above the top right corner (300,100). The button lies mostly
        // outside the body, so a box that shows nothing leaves this point empty.
        QTest::addRow("delete button") << QPointF(304, 96) << 0 << K::deleteButton << 0 << tl;
        QTest::addRow("delete button of a box showing none") << QPointF(304, 96) << -1 << K::none << -1 << tl;
        // Lies within the button's bounding square but outside the circle drawn in it, so the test
        // has to measure distance and not just ask the rectangle.
        QTest::addRow("square's corner outside the round button") << QPointF(311, 89) << 0 << K::none << -1 << tl;
        // This point is also within reach of the top right corner handle, about 2.8 from
        // (300,100). The button has to be tried before the handles, or a press here would resize.
        QTest::addRow("delete button over its own corner") << QPointF(302, 98) << 0 << K::deleteButton << 0 << tl;
        QTest::addRow("delete button over the top box") << QPointF(455, 246) << 1 << K::deleteButton << 1 << tl;
    }
    void hitTest()
    {
        QFETCH(QPointF, point);
        QFETCH(int, highlighted);
        QFETCH(BomHit::Kind, kind);
        QFETCH(int, box);
        QFETCH(BomHandle, handle);
        const QList<BomBox> boxes{boxAt("a", 0.1, 0.1, 0.2, 0.2), boxAt("b", 0.25, 0.25, 0.2, 0.2)};
        const BomHit hit = bomHitTest(boxes, kPage, point, highlighted);
        QCOMPARE(hit.kind, kind);
        QCOMPARE(hit.boxIndex, box);
        // The handle field is only compared when a handle was hit; for the other kinds its value
        // is left open.
        if (kind == BomHit::Kind::handle)
            QCOMPARE(hit.handle, handle);
    }

    // b lies over a's delete button. Hovering keeps a highlighted while the
    // pointer is on a's painted button; coming from elsewhere it finds b.
    void hoverKeepsTheHighlightOnItsPaintedButtons()
    {
        // b covers (280,50) to (480,250), so p is inside its body as well as on a's button. The
        // last argument is the box highlighted so far, which is what makes the two answers differ.
        const QList<BomBox> boxes{boxAt("a", 0.1, 0.1, 0.2, 0.2), boxAt("b", 0.28, 0.05, 0.2, 0.2)};
        const QPointF p(304, 96);
        QCOMPARE(bomHoveredBoxIndex(boxes, kPage, p, 0), 0);
        QCOMPARE(bomHitTest(boxes, kPage, p, 0).kind, BomHit::Kind::deleteButton);
        QCOMPARE(bomHoveredBoxIndex(boxes, kPage, p, -1), 1);
        // With b highlighted, a's button is not painted, and the press belongs to b's body.
        QCOMPARE(bomHitTest(boxes, kPage, p, 1).kind, BomHit::Kind::body);
        // Just outside a's corner, with a highlighted: on its disk it stays; beyond it, nothing.
        QCOMPARE(bomHoveredBoxIndex(boxes, kPage, QPointF(97, 97), 0), 0);
        // 5 out on both axes is about 7.1 from the corner, past the disk that still held the point
        // 3 out.
        QCOMPARE(bomHoveredBoxIndex(boxes, kPage, QPointF(95, 95), 0), -1);
    }

    // With a step of 6, 8.9 is 1.48 steps and goes down to 6, while 9 is exactly 1.5 and goes up
    // to 12. -9 goes to -12, not to -6, so a grid line is found the same way on both sides of
    // zero.
    void snapRoundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::addRow("below half") << 8.9 << 6.0;
        QTest::addRow("half") << 9.0 << 12.0;
        QTest::addRow("negative half") << -9.0 << -12.0;
        QTest::addRow("on a line") << 24.0 << 24.0;
    }
    void snapRoundsHalvesAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(bomSnap(value, 6), expected);
    }

    // An empty optional means the whole box moves; a handle moves just the edges it belongs to.
    // From the press at (100,100) to (113,95) is 13 right and 5 up, which on the grid becomes 12
    // and 6, so the corner goes from (60,60) to (72,54).
    void draggedRect_data()
    {
        QTest::addColumn<std::optional<BomHandle>>("handle");
        QTest::addColumn<QPointF>("current");
        QTest::addColumn<QRectF>("expected");
        // r = (60,60)-(120,120), press at (100,100), step 6.
        QTest::addRow("move by whole steps") << std::optional<BomHandle>() << QPointF(113, 95)
                                             << QRectF(72, 54, 60, 60);
        QTest::addRow("right edge only") << std::optional<BomHandle>(BomHandle::edgeR) << QPointF(113, 150)
                                         << QRectF(60, 60, 72, 60);
        // The left edge travels 90, from 60 to 150, past the right edge at 120. The result is put
        // in order again as 120 to 150, so the width is 30 and not -30.
        QTest::addRow("left edge across the right turns the box over")
            << std::optional<BomHandle>(BomHandle::edgeL) << QPointF(190, 100) << QRectF(120, 60, 30, 60);
        QTest::addRow("top left corner") << std::optional<BomHandle>(BomHandle::cornerTL) << QPointF(88, 88)
                                         << QRectF(48, 48, 72, 72);
        QTest::addRow("no movement keeps the box") << std::optional<BomHandle>(BomHandle::cornerBR)
                                                   << QPointF(100, 100) << QRectF(60, 60, 60, 60);
    }
    void draggedRect()
    {
        QFETCH(std::optional<BomHandle>, handle);
        QFETCH(QPointF, current);
        QFETCH(QRectF, expected);
        QCOMPARE(bomDraggedRect(QRectF(60, 60, 60, 60), handle, QPointF(100, 100), current, 6), expected);
    }

    // Start and end are snapped first: 100 goes to 102, 160 to 162. When both ends land on one
    // grid point the gesture counts as a tap and gives a 50 square, centred on the unsnapped
    // start.
    void drawnBox_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<NormalizedRect>("expected");
        const QSizeF page(600, 600);
        QTest::addRow("tap makes a 50 square centred on it")
            << QPointF(300, 300) << QPointF(302, 301) << bomNormalize(QRectF(275, 275, 50, 50), page);
        // The square would start at -15. Its origin is pulled to 0 and the size stays 50, whereas
        // at the far edges in the next row 565 + 50 passes 600 and the size is cut to 35.
        QTest::addRow("tap 10 from the top left keeps the full size")
            << QPointF(10, 10) << QPointF(10, 10) << NormalizedRect{0, 0, 50.0 / 600, 50.0 / 600};
        QTest::addRow("tap 10 from the bottom right is cut at the edges")
            << QPointF(590, 590) << QPointF(590, 590)
            << NormalizedRect{565.0 / 600, 565.0 / 600, 35.0 / 600, 35.0 / 600};
        // Only a zero in both directions is a tap. Here y stays at 102 while x spans 60, so the
        // flat box is kept with no height.
        QTest::addRow("drag along one axis gives a zero height")
            << QPointF(100, 100) << QPointF(160, 101) << NormalizedRect{102.0 / 600, 102.0 / 600, 60.0 / 600, 0};
        QTest::addRow("drag up and left spans the same box")
            << QPointF(160, 160) << QPointF(100, 100)
            << NormalizedRect{102.0 / 600, 102.0 / 600, 60.0 / 600, 60.0 / 600};
    }
    void drawnBox()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(NormalizedRect, expected);
        const NormalizedRect r = bomNormalize(bomDrawnRect(start, end, 6), QSizeF(600, 600));
        // Compared with a fixed tolerance, since QCOMPARE's fuzzy test on doubles is relative and
        // allows no error at all against an expected 0.
        QVERIFY2(qAbs(r.x - expected.x) < 1e-9 && qAbs(r.y - expected.y) < 1e-9
                     && qAbs(r.width - expected.width) < 1e-9 && qAbs(r.height - expected.height) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.x).arg(r.y).arg(r.width).arg(r.height)));
    }

    // The speed rises evenly over a zone 80 deep, from 12 at its inner border to 36 at the edge.
    // 10 from the bottom gives 12 + 24 × 70 / 80 = 33. A positive value moves the pages down or
    // right, so scrolling toward the end is negative.
    void autoScrollPan_data()
    {
        QTest::addColumn<QRectF>("viewport");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        const QRectF vp(0, 0, 800, 600);
        QTest::addRow("middle does nothing") << vp << QPointF(400, 300) << 0.0 << 0.0;
        QTest::addRow("10 above the bottom scrolls down by 33") << vp << QPointF(400, 590) << 0.0 << -33.0;
        QTest::addRow("at the top edge 36 up") << vp << QPointF(400, 0) << 0.0 << 36.0;
        QTest::addRow("at the zone's inner border 12") << vp << QPointF(400, 79.999) << 0.0 << 12.0002;
        QTest::addRow("below the viewport does nothing") << vp << QPointF(400, 620) << 0.0 << 0.0;
        QTest::addRow("near the right edge pans left") << vp << QPointF(760, 300) << -24.0 << 0.0;
        // At y = 70 in a viewport 100 high both zones apply: 70 from the top gives 15, 30 from the
        // bottom would give -27. The top is asked first, so the two do not add up.
        QTest::addRow("short viewport: the top zone wins") << QRectF(0, 0, 800, 100) << QPointF(400, 70) << 0.0
                                                           << 15.0;
    }
    void autoScrollPan()
    {
        QFETCH(QRectF, viewport);
        QFETCH(QPointF, pointer);
        QFETCH(double, dx);
        QFETCH(double, dy);
        const BomAutoScrollPan pan = bomAutoScrollPan(viewport, pointer);
        QVERIFY2(qAbs(pan.dx - dx) < 1e-3 && qAbs(pan.dy - dy) < 1e-3,
                 qPrintable(QStringLiteral("%1 %2").arg(pan.dx).arg(pan.dy)));
    }

    void magnifierStaysOnThePage()
    {
        // The magnifier sits 16 right of and 75 above the pointer. Near the right edge 590 + 16 is
        // pulled back to 520, which leaves its 80 of width on the page, and a negative top becomes
        // 0. A page narrower than that pins it to the origin.
        QCOMPARE(bomMagnifierOrigin(QPointF(100, 200), QSizeF(600, 800)), QPointF(116, 125));
        QCOMPARE(bomMagnifierOrigin(QPointF(590, 30), QSizeF(600, 800)), QPointF(520, 0));
        QCOMPARE(bomMagnifierOrigin(QPointF(30, 30), QSizeF(60, 50)), QPointF(0, 0));
    }

    // The page is taken at 3 pixels per point, so letter is 1836 × 2376. The middle is (918,1188),
    // and half of 53 × 39 back from it rounds to (892,1169). The largest origin that keeps the
    // crop inside is (1783,2337).
    void magnifierCrop_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QRect>("crop");
        const QSizeF letter(612, 792);
        QTest::addRow("top left corner starts at the origin") << letter << QPointF(0, 0) << QRect(0, 0, 53, 39);
        QTest::addRow("centred on the middle") << letter << QPointF(300, 400) << QRect(892, 1169, 53, 39);
        QTest::addRow("bottom right stays inside") << letter << QPointF(600, 800) << QRect(1783, 2337, 53, 39);
        QTest::addRow("beyond the page is clamped") << letter << QPointF(-50, 900) << QRect(0, 2337, 53, 39);
        QTest::addRow("tiny page shrinks the crop") << QSizeF(10, 10) << QPointF(300, 400) << QRect(0, 0, 30, 30);
    }
    void magnifierCrop()
    {
        QFETCH(QSizeF, points);
        QFETCH(QPointF, position);
        QFETCH(QRect, crop);
        // The page is 600 × 800 layout units on the canvas.
        const auto c = bomMagnifierCrop(points, QSizeF(600, 800), position);
        QVERIFY(c);
        QCOMPARE(c->crop, crop);
        QCOMPARE(c->fullSize, (points * 3).toSize());
    }

    void magnifierCropOfEmptyPage()
    {
        // A layout width of 0 would be divided by when the pointer is mapped to pixels, so there
        // is no crop at all.
        QVERIFY(!bomMagnifierCrop(QSizeF(612, 792), QSizeF(0, 800), QPointF(1, 1)));
    }

    void scrollThumb_data()
    {
        QTest::addColumn<double>("track");
        QTest::addColumn<double>("viewport");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("thumbOffset");
        QTest::addColumn<double>("thumbLength");
        // Content is viewport plus max, 200 here, so the thumb takes 100 / 200 of the 400 track.
        // The remaining 200 are its travel, and offset 50 of 100 puts it halfway, at 100.
        QTest::addRow("half the content visible") << 400.0 << 100.0 << 50.0 << 100.0 << 100.0 << 200.0;
        // In proportion the thumb would be 500 × 100 / 10000 = 5, so the minimum of 20 applies.
        // The travel then shrinks to 480, and the end of the content still meets the end of the
        // track.
        QTest::addRow("long content keeps a 20 thumb") << 500.0 << 100.0 << 9900.0 << 9900.0 << 480.0 << 20.0;
        QTest::addRow("offset beyond the end is clamped") << 400.0 << 100.0 << 500.0 << 100.0 << 200.0 << 200.0;
        // The minimum of 20 gives way to a track of 10, which keeps the travel at 0 and not below
        // it.
        QTest::addRow("short track: thumb fills it") << 10.0 << 100.0 << 0.0 << 10000.0 << 0.0 << 10.0;
    }
    void scrollThumb()
    {
        QFETCH(double, track);
        QFETCH(double, viewport);
        QFETCH(double, offset);
        QFETCH(double, max);
        QFETCH(double, thumbOffset);
        QFETCH(double, thumbLength);
        const auto t = bomScrollThumb(track, viewport, offset, max);
        QVERIFY(t);
        QCOMPARE(t->offset, thumbOffset);
        QCOMPARE(t->length, thumbLength);
        QCOMPARE(t->travel, track - thumbLength);
    }

    void scrollThumbAbsentWithoutScrolling()
    {
        QVERIFY(!bomScrollThumb(400, 500, 0, 0));
        // An unbounded track has no usable length, so it gives no thumb even though there is
        // something to scroll.
        QVERIFY(!bomScrollThumb(std::numeric_limits<double>::infinity(), 100, 0, 100));
    }

    void thumbDragMovesInProportion()
    {
        // Content 100 viewports long on a 500 track: dragging by 48 moves a tenth of the way.
        const auto t = bomScrollThumb(500, 100, 0, 9900);
        // The travel is 480, so 48 is a tenth of it and 9900 / 10 = 990. The first argument is the
        // offset at the start of the drag; the result is held between 0 and the maximum.
        QCOMPARE(bomScrollDragOffset(0, 48, 9900, t->travel), 990.0);
        QCOMPARE(bomScrollDragOffset(0, 5000, 9900, t->travel), 9900.0);
        QCOMPARE(bomScrollDragOffset(100, -500, 9900, t->travel), 0.0);
    }

    void thumbnailIndicatorAndJump()
    {
        // Column 1000 high; canvas 4000 long with a 1000 viewport, scrolled 1500.
        const auto ind = bomViewportIndicator(1000, 1500, 3000, 1000);
        QVERIFY(ind);
        // 1500 of 4000 down a column 1000 high is 375, and the viewport's quarter of the canvas is
        // 250.
        QCOMPARE(ind->top, 375.0);
        QCOMPARE(ind->height, 250.0);
        // Very long canvas: at least 4 high.
        QCOMPARE(bomViewportIndicator(1000, 0, 999000, 1000)->height, 4.0);
        QVERIFY(!bomViewportIndicator(1000, 0, 0, 0));
        QCOMPARE(*bomThumbnailJumpOffset(0, 1000, 3000, 1000), 0.0);
        QCOMPARE(*bomThumbnailJumpOffset(1000, 1000, 3000, 1000), 3000.0);
        // The place pressed becomes the top of the viewport, not its middle: half of 4000 is 2000.
        // A press at the bottom asks for 4000 and is held at 3000.
        QCOMPARE(*bomThumbnailJumpOffset(500, 1000, 3000, 1000), 2000.0);
        QVERIFY(!bomThumbnailJumpOffset(10, 0, 3000, 1000));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestBomCanvasGeometry)
#include "tst_bom_canvas_geometry.moc"
