/*
 * Checks a shell that joins two scroll positions into one: an outer one that slides the body up
 * over the header, and an inner one that scrolls the rows. The outer position fills before the
 * inner one moves, and on the way back the inner one empties first. The sums for splitting the
 * offset and sizing the thumb are tested on plain numbers, then wheel steps, drags and jumps drive
 * the same sums through real widgets. A header of 200 over rows overflowing by 1000 gives the
 * total of 1200 that recurs below.
 */
#include "ui/desktop/line_items/po_scroll_shell.h"

#include <QtTest>

#include <algorithm>

using namespace ferrolyn;

namespace {

// A header of `headerHeight` over a body whose rows overflow by `innerExtent`.
struct ShellRig {
    // Both must be declared before shell: members are initialised in declaration order, and the
    // shell's constructor takes these pointers.
    QWidget* header = new QWidget;
    QWidget* body = new QWidget;
    PoScrollShell shell;

    ShellRig(int headerHeight, double innerExtent, bool bodyScrollable) : shell(header, body, bodyScrollable)
    {
        header->setFixedHeight(headerHeight);
        shell.resize(400, 600);
        shell.show();
        inner = innerExtent;
    }
    // Call this before any scrolling: until it runs, the overflow is only stored in the rig and
    // the inner controller has not been given it.
    bool ready()
    {
        if (!QTest::qWaitForWindowExposed(&shell))
            return false;
        shell.innerController()->setMaxExtent(inner);
        return true;
    }
    double inner = 0;
};

} // namespace

class TestPoScrollShell : public QObject {
    Q_OBJECT
private slots:
    void combinedOffsetSplits_data()
    {
        QTest::addColumn<double>("combined");
        QTest::addColumn<double>("outer");
        QTest::addColumn<double>("inner");
        QTest::addRow("inside the header part") << 120.0 << 120.0 << 0.0;
        // The outer part takes its full 200 and the remaining 400 goes to the rows.
        QTest::addRow("header covered, rows scrolled") << 600.0 << 200.0 << 400.0;
        // 5000 - 200 leaves 4800 for the rows, which is cut to their extent of 1000.
        QTest::addRow("past the end clamps") << 5000.0 << 200.0 << 1000.0;
        QTest::addRow("below zero clamps") << -30.0 << 0.0 << 0.0;
    }
    void combinedOffsetSplits()
    {
        QFETCH(double, combined);
        const auto [outer, inner] = poSplitCombinedOffset(combined, 200, 1000);
        QTEST(outer, "outer");
        QTEST(inner, "inner");
    }

    void scrollbarThumb_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("extent");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<double>("thumb");
        QTest::addRow("a fixed 100 thumb") << 600.0 << 1200.0 << true << 100.0;
        QTest::addRow("the same for a huge table") << 600.0 << 400000.0 << true << 100.0;
        // 40 of the height is not track: 110 leaves 70, less than the fixed 100, so the thumb
        // shrinks to fill it.
        QTest::addRow("a short track is all thumb") << 110.0 << 1200.0 << true << 70.0;
        QTest::addRow("shorter than 40 shows nothing") << 39.0 << 1200.0 << false << 0.0;
        QTest::addRow("nothing to scroll shows nothing") << 600.0 << 0.0 << false << 0.0;
    }
    void scrollbarThumb()
    {
        QFETCH(double, height);
        QFETCH(double, extent);
        const PoScrollbarGeometry g = poScrollbarGeometry(height, extent, 0);
        QTEST(g.visible, "visible");
        // The length is compared only for a visible bar; the 0.0 in the hidden rows is just a
        // filler.
        if (g.visible)
            QTEST(g.thumbLength, "thumb");
    }

    // A 200 header over rows overflowing by 1000: the middle of the thumb's
    // travel covers the header and scrolls the rows by 400.
    void draggingTheThumbMovesBothPositions()
    {
        ShellRig rig(200, 1000, true);
        QVERIFY(rig.ready());
        PoScrollShell& shell = rig.shell;
        QCOMPARE(shell.outerController()->maxExtent(), 200.0);
        QWidget* bar = shell.scrollbar();
        // 1200 is the header's 200 plus the rows' 1000. At offset 0 the thumb sits at the track's
        // start, so its middle is half its length below trackTop.
        const PoScrollbarGeometry g = poScrollbarGeometry(bar->height(), 1200, 0);
        const int thumbY = int(g.trackTop + g.thumbLength / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, thumbY));
        // Built by hand so that the move carries a held left button and a fractional position.
        // Half of the travel means half of 1200, that is 600: 200 for the header and 400 for the
        // rows.
        QMouseEvent move(QEvent::MouseMove, QPointF(bar->width() / 2, thumbY + g.travel / 2),
                         bar->mapToGlobal(QPointF(bar->width() / 2, thumbY + g.travel / 2)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, int(thumbY + g.travel / 2)));
        QCOMPARE(shell.outerController()->offset(), 200.0);
        // One pixel of travel is worth 1200 / g.travel of offset, so a fraction of a pixel shows
        // up here; the outer offset is exact because it is clamped at 200.
        QVERIFY(qAbs(shell.innerController()->offset() - 400.0) < 2.5);
        // Pressing near the start of the track puts both back to 0.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, int(g.trackTop + 10)));
        QCOMPARE(shell.outerController()->offset(), 0.0);
        QCOMPARE(shell.innerController()->offset(), 0.0);
    }

    // An eased scroll passes the offsets between and lands clamped; a jump or
    // a wheel step during it takes over (the ease does not pull the list back).
    void anEasedScrollLandsAndGivesWayToTheUser()
    {
        PoScrollController c;
        c.setMaxExtent(1000);
        QList<double> seen;
        connect(&c, &PoScrollController::offsetChanged, this, [&seen](double at) { seen << at; });
        c.animateTo(5000, 200);
        QVERIFY(c.isAnimating());
        // The call itself moves nothing; the steps come later, from the event loop.
        QCOMPARE(c.offset(), 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(!c.isAnimating(), 2000);
        QCOMPARE(c.offset(), 1000.0);
        // A plain jump would report one offset; several of them show that the scroll passed
        // through points between.
        QVERIFY(seen.size() >= 3);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));

        c.animateTo(0, 400);
        // Interrupt only once the ease has left 1000; at the end of the range a step of +50 would
        // be clamped away.
        QTRY_VERIFY(c.offset() < 1000);
        c.scrollBy(50);
        QVERIFY(!c.isAnimating());
        const double held = c.offset();
        // 450 ms outlasts the 400 ms ease, so one that was still running would have reached 0 by
        // now.
        QTest::qWait(450);
        QCOMPARE(c.offset(), held);

        c.animateTo(500, 400);
        c.jumpTo(900);
        QVERIFY(!c.isAnimating());
        QTest::qWait(450);
        QCOMPARE(c.offset(), 900.0);
    }

    // A jump (a press on the track, a wheel) eases the thumb over 100 ms; a
    // dragged thumb stays under the pointer.
    void theThumbEasesButFollowsADrag()
    {
        ShellRig rig(200, 1000, true);
        QVERIFY(rig.ready());
        PoScrollShell& shell = rig.shell;
        QWidget* bar = shell.scrollbar();
        QCOMPARE(shell.shownThumbTop(), 0.0);
        shell.scrollToCombined(600);
        const PoScrollbarGeometry half = poScrollbarGeometry(bar->height(), 1200, 600);
        // Makes sure that the thumb has a real distance to cover; otherwise the check for a
        // lagging thumb could not hold.
        QVERIFY(half.thumbOffset > 100);
        QVERIFY(shell.shownThumbTop() < half.thumbOffset);
        QTRY_COMPARE_WITH_TIMEOUT(shell.shownThumbTop(), half.thumbOffset, 2000);

        const int x = bar->width() / 2;
        const int thumbY = int(half.trackTop + half.thumbOffset + half.thumbLength / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, thumbY));
        QMouseEvent move(QEvent::MouseMove, QPointF(x, thumbY + 60), bar->mapToGlobal(QPointF(x, thumbY + 60)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        const double combined = shell.outerController()->offset() + shell.innerController()->offset();
        QVERIFY(combined > 600);
        // Compared without waiting: a thumb that eased during a drag would still be behind here.
        QCOMPARE(shell.shownThumbTop(), poScrollbarGeometry(bar->height(), 1200, combined).thumbOffset);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, thumbY + 60));
    }

    // The body's upward shadow lies over the header right above the body, and
    // goes up with it as it covers the header.
    void theBodyShadowRidesOnTheBodysTopEdge()
    {
        ShellRig rig(200, 1000, true);
        QVERIFY(rig.ready());
        PoScrollShell& shell = rig.shell;
        QWidget* shadow = shell.bodyShadow();
        for (double outer : {0.0, 120.0, 200.0}) {
            shell.outerController()->jumpTo(outer);
            // QRect::bottom() is top + height - 1, so the + 1 gives the edge where the body
            // begins.
            QCOMPARE(shadow->geometry().bottom() + 1, rig.body->geometry().top());
            QVERIFY(shadow->height() > 0);
        }
        // Siblings are painted in child order, so the shadow must come after the header to cover
        // it and before the body to stay under it.
        const QObjectList& order = shell.children();
        QVERIFY(order.indexOf(shadow) > order.indexOf(rig.header));
        QVERIFY(order.indexOf(shadow) < order.indexOf(rig.body));
        // The shadow lies over the header, so without this attribute it would take the mouse
        // events meant for the header below.
        QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void wheelCoversTheHeaderBeforeTheRowsMove()
    {
        ShellRig rig(200, 1000, true);
        QVERIFY(rig.ready());
        PoScrollShell& shell = rig.shell;
        QWidget* header = rig.header;
        QWidget* body = rig.body;
        QVERIFY(shell.innerLocked());
        shell.wheelFromBody(150);
        QCOMPARE(shell.outerController()->offset(), 150.0);
        QCOMPARE(shell.innerController()->offset(), 0.0);
        QVERIFY(shell.innerLocked());
        // The body starts at the header's height and rises by the outer offset: 200 - 150 = 50.
        QCOMPARE(body->y(), 50);
        // Only 50 of this step fits before the header is covered. The other 50 is dropped, not
        // passed to the rows: the next step of 100 brings them to 100, not 150.
        shell.wheelFromBody(100);
        QCOMPARE(shell.outerController()->offset(), 200.0);
        QVERIFY(!shell.innerLocked());
        shell.wheelFromBody(100);
        QCOMPARE(shell.innerController()->offset(), 100.0);
        // Back up: the rows reach their top first, then the header comes back.
        shell.wheelFromBody(-100);
        QCOMPARE(shell.innerController()->offset(), 0.0);
        QCOMPARE(shell.outerController()->offset(), 200.0);
        shell.wheelFromBody(-100);
        QCOMPARE(shell.outerController()->offset(), 100.0);
        // The header itself stays in place; the body slides over it.
        QCOMPARE(header->y(), 0);
    }

    void rowsNeverScrollByWheelWhileTheBodyIsLocked()
    {
        ShellRig rig(50, 1000, false);
        QVERIFY(rig.ready());
        PoScrollShell& shell = rig.shell;
        shell.wheelFromBody(300);
        // The outer position takes 50 of the 300 and the rest is dropped, since a locked body
        // passes nothing to its rows.
        QCOMPARE(shell.outerController()->offset(), 50.0);
        QCOMPARE(shell.innerController()->offset(), 0.0);
        QVERIFY(!shell.bodyUserScrollable());
        // The lock holds for the wheel only in this check: a combined offset still reaches the
        // rows, 400 - 50 = 350.
        shell.scrollToCombined(400);
        QCOMPARE(shell.innerController()->offset(), 350.0);
    }
};

FERROLYN_TEST_MAIN(TestPoScrollShell)
#include "tst_po_scroll_shell.moc"
