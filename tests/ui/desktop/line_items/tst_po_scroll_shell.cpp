#include "ui/desktop/line_items/po_scroll_shell.h"

#include <QtTest>

using namespace ferrolyn;

class TestPoScrollShell : public QObject {
    Q_OBJECT
private slots:
    void combinedOffsetSplits_data()
    {
        QTest::addColumn<double>("combined");
        QTest::addColumn<double>("outer");
        QTest::addColumn<double>("inner");
        QTest::addRow("inside the header part") << 120.0 << 120.0 << 0.0;
        QTest::addRow("header covered, rows scrolled") << 600.0 << 200.0 << 400.0;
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
        if (g.visible)
            QTEST(g.thumbLength, "thumb");
    }

    // A 200 header over rows overflowing by 1000: the middle of the thumb's
    // travel covers the header and scrolls the rows by 400.
    void draggingTheThumbMovesBothPositions()
    {
        auto* header = new QWidget;
        header->setFixedHeight(200);
        auto* body = new QWidget;
        PoScrollShell shell(header, body, true);
        shell.resize(400, 600);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        shell.innerController()->setMaxExtent(1000);
        QCOMPARE(shell.outerController()->maxExtent(), 200.0);
        QWidget* bar = shell.scrollbar();
        const PoScrollbarGeometry g = poScrollbarGeometry(bar->height(), 1200, 0);
        const int thumbY = int(g.trackTop + g.thumbLength / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, thumbY));
        QMouseEvent move(QEvent::MouseMove, QPointF(bar->width() / 2, thumbY + g.travel / 2),
                         bar->mapToGlobal(QPointF(bar->width() / 2, thumbY + g.travel / 2)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, int(thumbY + g.travel / 2)));
        QCOMPARE(shell.outerController()->offset(), 200.0);
        QVERIFY(qAbs(shell.innerController()->offset() - 400.0) < 2.5);
        // Pressing near the start of the track puts both back to 0.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, int(g.trackTop + 10)));
        QCOMPARE(shell.outerController()->offset(), 0.0);
        QCOMPARE(shell.innerController()->offset(), 0.0);
    }

    void wheelCoversTheHeaderBeforeTheRowsMove()
    {
        auto* header = new QWidget;
        header->setFixedHeight(200);
        auto* body = new QWidget;
        PoScrollShell shell(header, body, true);
        shell.resize(400, 600);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        shell.innerController()->setMaxExtent(1000);
        QVERIFY(shell.innerLocked());
        shell.wheelFromBody(150);
        QCOMPARE(shell.outerController()->offset(), 150.0);
        QCOMPARE(shell.innerController()->offset(), 0.0);
        QVERIFY(shell.innerLocked());
        QCOMPARE(body->y(), 50);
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
        QCOMPARE(header->y(), 0);
    }

    void rowsNeverScrollByWheelWhileTheBodyIsLocked()
    {
        auto* header = new QWidget;
        header->setFixedHeight(50);
        PoScrollShell shell(header, new QWidget, false);
        shell.resize(400, 600);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        shell.innerController()->setMaxExtent(1000);
        shell.wheelFromBody(300);
        QCOMPARE(shell.outerController()->offset(), 50.0);
        QCOMPARE(shell.innerController()->offset(), 0.0);
        QVERIFY(!shell.bodyUserScrollable());
        shell.scrollToCombined(400);
        QCOMPARE(shell.innerController()->offset(), 350.0);
    }
};

QTEST_MAIN(TestPoScrollShell)
#include "tst_po_scroll_shell.moc"
