/*
 * Checks the Gaussian blur, which is approximated by three box blurs, in two ways. Some tests
 * measure properties of the result, such as its spread, its symmetry and what happens at the
 * borders. Others compare it bit for bit with referenceBlur, a slow version that is easy to
 * follow, on noise images of awkward sizes. The reference takes its box widths from the same
 * boxWidthsForSigma as the tests, so those widths are checked separately against the sigma.
 * Repeated blurs are compared too, because results may be shared between calls.
 */
#include "ui/shared/blur.h"

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <random>

using namespace ferrolyn;

namespace {

QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// Premultiplied pixels from a fixed seed.
QImage noise(int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha is drawn first because in premultiplied form no colour channel may exceed it.
            // The modulus a + 1 keeps each channel in 0..a and is still valid for a = 0, where it
            // gives 0.
            const int a = int(random() % 256);
            img.setPixel(x, y, qRgba(int(random() % (a + 1)), int(random() % (a + 1)), int(random() % (a + 1)), a));
        }
    return img;
}

// The blur written the plain way: per pass, each row and then each column,
// one channel and one pixel at a time.
QImage referenceBlur(QImage img, double sigma, BlurEdges edges)
{
    int widths[3];
    boxWidthsForSigma(sigma, widths);
    const int w = img.width();
    const int h = img.height();
    const auto pass = [&](int r, bool rows) {
        // Sums are read from a copy, since pixels already written in this pass would otherwise
        // feed into their neighbours' sums.
        const QImage src = img.copy();
        // For rows, line is y and i is x; for columns they swap. The pointer arithmetic counts 4
        // bytes per pixel, so the image must be in a 32-bit format.
        const int count = rows ? w : h;
        for (int line = 0; line < (rows ? h : w); ++line)
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int j = i - r; j <= i + r; ++j) {
                        // A skipped pixel adds nothing, yet the sum is still divided by the full
                        // width, and that is what fades the border. With r = 1 at the edge of an
                        // opaque image, alpha is (510 + 1) / 3 = 170; clamping repeats the edge
                        // pixel and gives (765 + 1) / 3 = 255.
                        if ((j < 0 || j >= count) && edges == BlurEdges::Transparent)
                            continue;
                        const int k = std::clamp(j, 0, count - 1);
                        sum += (rows ? src.constScanLine(line) + k * 4 : src.constScanLine(k) + line * 4)[c];
                    }
                    // Adding half the width before the integer division rounds to nearest: for
                    // width 5 and sum 13, (13 + 2) / 5 = 3, where plain division gives 2.
                    const int width = 2 * r + 1;
                    (rows ? img.scanLine(line) + i * 4 : img.scanLine(i) + line * 4)[c] =
                        quint8((sum + width / 2) / width);
                }
    };
    for (int width : widths) {
        const int r = (width - 1) / 2;
        // A box of width 1 would only copy each pixel onto itself.
        if (r <= 0)
            continue;
        // Every pass rounds to 8 bits, so the order of rows, columns and widths can change the
        // last bit. The exact comparisons below rely on this order.
        pass(r, true);
        pass(r, false);
    }
    return img;
}

// Takes the image by value. QImage copies its pixels on the first write, so the caller's image
// stays as it was and can be given to the reference as well.
QImage blurred(QImage img, double sigma, BlurEdges edges)
{
    gaussianBlur(img, sigma, edges);
    return img;
}

} // namespace

class TestBlur : public QObject {
    Q_OBJECT
private slots:
    void boxWidthsMatchTheSigma_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::addRow("a small sigma") << 1.1;
        QTest::addRow("the dialog backdrop") << 3.5;
        QTest::addRow("a wide shadow") << 10.1;
    }
    void boxWidthsMatchTheSigma()
    {
        QFETCH(double, sigma);
        int w[3];
        boxWidthsForSigma(sigma, w);
        double variance = 0;
        for (int width : w) {
            QVERIFY(width % 2 == 1);
            // A box of odd width w has variance (w^2 - 1) / 12, and variances add up over
            // successive blurs. Three boxes of width 7, for instance, give 3 x 48 / 12 = 12, a
            // sigma of 3.46. The width must be odd so that the box has a centre pixel.
            variance += (width * width - 1) / 12.0;
        }
        QVERIFY2(std::abs(std::sqrt(variance) - sigma) < 0.35, qPrintable(QString::number(std::sqrt(variance))));
    }

    void aZeroSigmaLeavesTheImage()
    {
        QImage img = filled(8, 8, Qt::transparent);
        img.setPixelColor(4, 4, Qt::white);
        const QImage before = img;
        gaussianBlur(img, 0);
        QCOMPARE(img, before);
    }

    void aSquareSpreadsEvenlyWithTheRightWidth()
    {
        const int size = 81;
        // The 9 x 9 square is centred on (40, 40) with 36 empty pixels on each side, nine times
        // the sigma, so the borders play no part in the measured spread.
        QImage img = filled(size, size, Qt::transparent);
        for (int y = 36; y <= 44; ++y)
            for (int x = 36; x <= 44; ++x)
                img.setPixelColor(x, y, Qt::white);
        const double sigma = 4;
        gaussianBlur(img, sigma);
        QCOMPARE(qAlpha(img.pixel(35, 40)), qAlpha(img.pixel(45, 40)));
        QCOMPARE(qAlpha(img.pixel(40, 35)), qAlpha(img.pixel(40, 45)));
        QVERIFY(qAlpha(img.pixel(40, 40)) > qAlpha(img.pixel(46, 40)));
        // The second moment along x adds sigma^2 to the square's own (9^2 - 1) / 12.
        double total = 0, moment = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double a = qAlpha(img.pixel(x, y));
                total += a;
                moment += a * (x - 40) * (x - 40);
            }
        QVERIFY(total > 0);
        const double spread = std::sqrt(moment / total);
        // With these numbers the expected spread is sqrt(16 + 80 / 12) = 4.76.
        const double expected = std::sqrt(sigma * sigma + (81 - 1) / 12.0);
        QVERIFY2(std::abs(spread - expected) < 0.4, qPrintable(QString::number(spread)));
    }

    void edges_data()
    {
        QTest::addColumn<int>("edges");
        QTest::addColumn<bool>("cornerStaysOpaque");
        QTest::addRow("transparent edges fade an opaque image at its border") << int(BlurEdges::Transparent) << false;
        QTest::addRow("clamped edges keep a backdrop opaque to the border") << int(BlurEdges::Clamp) << true;
    }
    void edges()
    {
        QFETCH(int, edges);
        QFETCH(bool, cornerStaysOpaque);
        QImage img = filled(32, 32, QColor(10, 20, 30));
        gaussianBlur(img, 3, static_cast<BlurEdges>(edges));
        QCOMPARE(qAlpha(img.pixel(0, 0)) == 255, cornerStaysOpaque);
        // The middle is more than five sigma from every border, so only equal pixels are averaged
        // there and the colour must come back exactly, whichever edge mode is used.
        QCOMPARE(img.pixelColor(16, 16), QColor(10, 20, 30));
    }

    void aGrabOfAWidgetIsBlurredAcrossItsEdges()
    {
        // Left half black, right half white: the seam turns grey, the far sides stay.
        QWidget w;
        w.resize(80, 40);
        w.setAutoFillBackground(true);
        QPalette p;
        p.setColor(QPalette::Window, Qt::black);
        w.setPalette(p);
        auto* right = new QWidget(&w);
        right->setGeometry(40, 0, 40, 40);
        right->setAutoFillBackground(true);
        p.setColor(QPalette::Window, Qt::white);
        right->setPalette(p);
        // The image's own width and height give the positions below, not 80 and 40, so the checks
        // don't depend on how many pixels the grab has per widget unit. The outer corners lie
        // about ten sigma from the seam and should keep their colours.
        const QImage img = grabBlurred(&w, QRect(), 4);
        QVERIFY(!img.isNull());
        const int seam = img.pixelColor(img.width() / 2, img.height() / 2).lightness();
        QVERIFY2(seam > 60 && seam < 200, qPrintable(QString::number(seam)));
        QVERIFY(img.pixelColor(0, 0).lightness() < 20);
        QVERIFY(img.pixelColor(img.width() - 1, img.height() - 1).lightness() > 235);
        QCOMPARE(qAlpha(img.pixel(0, 0)), 255);
    }

    void theBlurMatchesThePlainPasses_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("edges");
        QTest::addRow("one pixel") << QSize(1, 1) << 2.0 << int(BlurEdges::Transparent);
        QTest::addRow("a row, clamped") << QSize(17, 1) << 3.0 << int(BlurEdges::Clamp);
        QTest::addRow("a column") << QSize(1, 23) << 3.0 << int(BlurEdges::Transparent);
        QTest::addRow("radius past the image") << QSize(5, 7) << 9.0 << int(BlurEdges::Transparent);
        QTest::addRow("radius past the image, clamped") << QSize(7, 5) << 9.0 << int(BlurEdges::Clamp);
        QTest::addRow("a shadow") << QSize(61, 37) << 4.5 << int(BlurEdges::Transparent);
        QTest::addRow("a backdrop") << QSize(40, 64) << 1.5 << int(BlurEdges::Clamp);
    }
    void theBlurMatchesThePlainPasses()
    {
        QFETCH(QSize, size);
        QFETCH(double, sigma);
        QFETCH(int, edges);
        // The seed is made from the size, 17 x 1 giving 528 for example, so each row has its own
        // noise and the same noise on every run.
        const QImage source = noise(size.width(), size.height(), unsigned(size.width() * 31 + size.height()));
        const QImage reference = referenceBlur(source, sigma, BlurEdges(edges));
        QCOMPARE(blurred(source, sigma, BlurEdges(edges)), reference);
        // A deep copy is blurred in place by the uncached function, so both routes start from the
        // same pixels and must both equal the reference.
        QImage uncached = source.copy();
        gaussianBlurUncached(uncached, sigma, BlurEdges(edges));
        QCOMPARE(uncached, reference);
    }

    // Blurs of the same pixels may share a result; whatever came before, each
    // result is the blur of its own pixels, sigma and edges.
    void aRepeatedBlurIsTheBlurOfItsOwnInput_data()
    {
        QTest::addColumn<QImage>("first");
        QTest::addColumn<QImage>("second");
        QTest::addColumn<double>("secondSigma");
        QTest::addColumn<int>("secondEdges");
        const QImage base = noise(48, 32, 7);
        QImage onePixel = base.copy();
        // Changes the very last pixel, which a comparison that looked at only part of the image
        // would miss. The new value is white unless the pixel was white already, so it surely
        // differs.
        onePixel.setPixel(47, 31, onePixel.pixel(47, 31) == qRgba(255, 255, 255, 255) ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255));
        QImage otherRatio = base.copy();
        otherRatio.setDevicePixelRatio(2);
        const int transparent = int(BlurEdges::Transparent);
        // base.copy() has the same pixels in a separate buffer, so the two inputs are equal by
        // content and not because they share memory.
        QTest::addRow("the same pixels") << base << base.copy() << 3.0 << transparent;
        QTest::addRow("one pixel changed") << base << onePixel << 3.0 << transparent;
        QTest::addRow("another sigma") << base << base.copy() << 3.5 << transparent;
        QTest::addRow("other edges") << base << base.copy() << 3.0 << int(BlurEdges::Clamp);
        QTest::addRow("another pixel ratio") << base << otherRatio << 3.0 << transparent;
    }
    void aRepeatedBlurIsTheBlurOfItsOwnInput()
    {
        QFETCH(QImage, first);
        QFETCH(QImage, second);
        QFETCH(double, secondSigma);
        QFETCH(int, secondEdges);
        QImage earlier = blurred(first, 3.0, BlurEdges::Transparent);
        QCOMPARE(earlier, referenceBlur(first, 3.0, BlurEdges::Transparent));
        // Painting over a result changes no later one.
        earlier.fill(Qt::red);
        const QImage result = blurred(second, secondSigma, BlurEdges(secondEdges));
        QCOMPARE(result, referenceBlur(second, secondSigma, BlurEdges(secondEdges)));
        // Checked on its own because comparing two QImages covers their size, format and pixels
        // but not their pixel ratio.
        QCOMPARE(result.devicePixelRatio(), second.devicePixelRatio());
    }

    void otherFormatsAreConverted()
    {
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        // Clamped edges keep a plain image plain. With transparent ones the fade could reach the
        // tested pixel, which is only 2.5 sigma from the border.
        gaussianBlur(img, 2, BlurEdges::Clamp);
        QCOMPARE(img.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(img.pixelColor(5, 5), QColor(Qt::red));
    }
};

FERROLYN_TEST_MAIN(TestBlur)
#include "tst_blur.moc"
