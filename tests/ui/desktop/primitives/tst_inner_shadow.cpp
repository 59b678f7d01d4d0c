/*
 * Paints inner shadows and error chrome into images and compares the lightness or colour of single
 * pixels. Most checks use thresholds or differences between two edges, because blur makes exact
 * values fragile. Transparent images are used where the shape matters, since any alpha there comes
 * from the painter under test.
 */
#include "ui/desktop/primitives/inner_shadow.h"

#include "ui/desktop/primitives/input_chrome.h"

#include <QPainter>
#include <QTest>

using namespace ferrolyn;

namespace {

// A white card with the shadow painted over it.
QImage shadowed(const InnerShadowSpec& spec, QSize size = QSize(100, 60))
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    paintInnerShadow(p, QRectF(QPointF(0, 0), size), spec);
    return img;
}

int light(const QImage& img, int x, int y) { return img.pixelColor(x, y).lightness(); }

} // namespace

class TestInnerShadow : public QObject {
    Q_OBJECT
private slots:
    void aPositiveOffsetDarkensTheTopAndLeftOnly()
    {
        // The values are offset, blur, spread, colour and corner radius. A shift of (5, 5) moves
        // the shadow's hole right and down, which leaves dark bands at the top and left.
        const QImage img = shadowed({QPointF(5, 5), 8, -2, Qt::black, 12});
        // The far edges keep only the blur's faint tail.
        QVERIFY(light(img, 50, 1) < 150); // top edge
        QVERIFY(light(img, 1, 30) < 150); // left edge
        QVERIFY(light(img, 50, 58) > 200); // bottom edge
        QVERIFY(light(img, 98, 30) > 200); // right edge
        QVERIFY(light(img, 50, 58) - light(img, 50, 1) > 80);
        QVERIFY(light(img, 60, 40) > 235); // inside
    }

    void aNegativeOffsetDarkensTheBottomAndRight()
    {
        // With radius 0 the edges are straight, so the outermost rows and columns, 0 and 59, 0 and
        // 99, can be probed directly.
        const QImage img = shadowed({QPointF(-2, -2), 3, 0, Qt::black, 0});
        QVERIFY(light(img, 50, 59) < 150);
        QVERIFY(light(img, 99, 30) < 150);
        QVERIFY(light(img, 50, 0) > light(img, 50, 59) + 60);
        QVERIFY(light(img, 0, 30) > light(img, 99, 30) + 60);
    }

    void aNegativeSpreadThinsTheBand()
    {
        const QImage thin = shadowed({QPointF(5, 5), 8, -2, Qt::black, 12});
        const QImage wide = shadowed({QPointF(5, 5), 8, 0, Qt::black, 12});
        // Six pixels below the top edge, spread 0 must still be darker than spread -2, whose
        // narrower band has faded further by then.
        QVERIFY(light(wide, 50, 6) < light(thin, 50, 6));
    }

    void theShadowStaysInsideTheRoundedBox()
    {
        QImage img(100, 60, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        paintInnerShadow(p, QRectF(0, 0, 100, 60), {QPointF(5, 5), 4, 0, Qt::black, 20});
        p.end();
        // The corner pixel lies outside the 20 pixel rounding and must stay untouched.
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0); // outside the rounded corner
        QVERIFY(qAlpha(img.pixel(10, 1)) == 0 || qAlpha(img.pixel(20, 1)) > 0);
        QVERIFY(qAlpha(img.pixel(30, 1)) > 0);
    }

    void errorChromeIsRedWithARimAtTopAndLeft()
    {
        QImage img(200, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        paintErrorChrome(p, QRectF(0, 0, 200, 40), 12, 1.0);
        p.end();
        const QColor centre = img.pixelColor(100, 25);
        QCOMPARE(centre.rgba(), 0xFFFF4859u);
        QVERIFY(img.pixelColor(100, 0).red() < centre.red()); // the rim
        // Row 39 is the last one and has the plain fill, so the rim does not run along the bottom.
        QCOMPARE(img.pixelColor(100, 39).rgba(), 0xFFFF4859u);
    }
};

FERROLYN_TEST_MAIN(TestInnerShadow)
#include "tst_inner_shadow.moc"
