/*
 * Tests small drawn widgets and painter functions: dialog buttons, label colours, a trash icon, a
 * split handle rim, a footer band and hidden scrollbars. Painters draw into transparent images, so
 * alpha shows exactly where they left paint. The buttons and labels are checked through their
 * colours, sizes and cursors, by table where several cases share one rule.
 */
#include "ui/desktop/primitives/small_painters.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace ferrolyn;

// Lets the test table store an optional colour in a column and QFETCH read it back.
Q_DECLARE_METATYPE(std::optional<QColor>)

class TestSmallPainters : public QObject {
    Q_OBJECT
private slots:
    void dialogButtons_data()
    {
        QTest::addColumn<bool>("submit");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<int>("width");
        QTest::addRow("SUBMIT enabled") << true << true << QColor(Qt::white) << 160;
        QTest::addRow("SUBMIT disabled") << true << false << QColor::fromRgba(0x47FFFFFF) << 160;
        // The first byte is alpha, so 0x4D is 77 of 255, about 30 percent white. SKIP has this
        // label in both states, so its cursor is what tells them apart here.
        QTest::addRow("SKIP keeps its faint label enabled") << false << true << QColor::fromRgba(0x4DFFFFFF) << 96;
        QTest::addRow("SKIP keeps its faint label disabled") << false << false << QColor::fromRgba(0x4DFFFFFF) << 96;
    }
    void dialogButtons()
    {
        QFETCH(bool, submit);
        QFETCH(bool, active);
        QFETCH(QColor, label);
        QFETCH(int, width);
        int presses = 0;
        // An empty function means a disabled button; the factories take no separate flag for it.
        std::function<void()> press;
        if (active)
            press = [&] { ++presses; };
        // The buttons are made without a parent, so the test owns them and the unique_ptr deletes
        // them.
        std::unique_ptr<RestockingDialogButton> b(submit ? RestockingDialogButton::submit(press)
                                                         : RestockingDialogButton::skip(press));
        QCOMPARE(b->labelColor(), label);
        QCOMPARE(b->size(), QSize(width, 40));
        QCOMPARE(b->cursor().shape(), active ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QTest::mouseClick(b.get(), Qt::LeftButton);
        QCOMPARE(presses, active ? 1 : 0);
        // This is the configured fill, which depends on the kind of button and not on whether it
        // is disabled now.
        QCOMPARE(b->disabledFill(), submit ? QColor::fromRgba(0x0FFFFFFF) : QColor::fromRgba(0x0AFFFFFF));
    }

    void actionLabels_data()
    {
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<std::optional<QColor>>("owner");
        QTest::addColumn<QColor>("colour");
        QTest::addRow("hovered without owner colour") << true << std::optional<QColor>() << QColor(Qt::white);
        // Alpha 128 of 255 is white at about half strength.
        QTest::addRow("resting without owner colour") << false << std::optional<QColor>() << QColor(255, 255, 255, 128);
        QTest::addRow("the owner's colour wins") << true << std::optional<QColor>(QColor(Qt::red)) << QColor(Qt::red);
    }
    void actionLabels()
    {
        QFETCH(bool, hovered);
        QFETCH(std::optional<QColor>, owner);
        QFETCH(QColor, colour);
        QCOMPARE(actionButtonLabelColor(hovered, owner), colour);
    }

    void trashIconStrokesItsLid()
    {
        QImage img(160, 160, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        paintTrashIcon(p, QSizeF(160, 160));
        p.end();
        QColor lid = Qt::transparent; // the 1.4-wide stroke around y = 44.8
        // The stroke runs from 44.1 to 45.5, so it covers about 0.9 of row 44 and 0.5 of row 45.
        // Taking the most opaque of the rows around it spares the test from relying on one exact
        // row.
        for (int y = 43; y <= 47; ++y)
            if (img.pixelColor(80, y).alpha() > lid.alpha())
                lid = img.pixelColor(80, y);
        QVERIFY(lid.alpha() > 128);
        // The small tolerance absorbs rounding, since a partly covered pixel is stored
        // premultiplied and converted back.
        QVERIFY(qAbs(lid.red() - 0x71) <= 3 && qAbs(lid.green() - 0x73) <= 3 && qAbs(lid.blue() - 0x7F) <= 3);
        QCOMPARE(img.pixelColor(80, 60).alpha(), 0); // no fill inside the body
    }

    void splitRimIsBrighterAtTheBottom()
    {
        QImage img(58, 59, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        paintSplitHandleRim(p);
        p.end();
        const int bottom = img.pixelColor(29, 48).alpha();
        const int top = img.pixelColor(29, 2).alpha();
        const int centre = img.pixelColor(29, 25).alpha();
        // On failure the message prints both alphas, bottom first.
        QVERIFY2(bottom > top, qPrintable(QString("%1 %2").arg(bottom).arg(top)));
        QVERIFY(centre < bottom);
        QCOMPARE(img.pixelColor(1, 1).alpha(), 0); // outside the circle
    }

    void footerBandRoundsOnlyTheBottom()
    {
        FooterBand band(13);
        band.resize(200, 34);
        QImage img(band.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // Leaving out DrawWindowBackground keeps the corners transparent; otherwise the background
        // would fill them and hide the rounding.
        band.render(&img, QPoint(), QRegion(), QWidget::DrawChildren); // without the window background
        QCOMPARE(img.pixelColor(0, 0).alpha(), 255);  // square top corner
        QCOMPARE(img.pixelColor(0, 33).alpha(), 0);   // rounded bottom corner
    }

    void noScrollbarsButStillScrolls()
    {
        QScrollArea area;
        // The scroll area takes ownership in setWidget, so the content is not deleted here.
        auto* content = new QWidget;
        content->setFixedSize(100, 1000);
        area.setWidget(content);
        area.resize(120, 200);
        hideScrollbars(&area);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(!area.verticalScrollBar()->isVisible());
        // A scrollbar clamps its value to its range. Content 1000 high in an area of 200 leaves
        // well over 300 to scroll, so the value is kept and the content moves up by 300.
        area.verticalScrollBar()->setValue(300);
        QCOMPARE(content->y(), -300);
    }
};

FERROLYN_TEST_MAIN(TestSmallPainters)
#include "tst_small_painters.moc"
