#include "ui/shared/blur.h"

#include <QTest>
#include <QWidget>

#include <cmath>

using namespace ferrolyn;

namespace {

QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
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
        const QImage img = grabBlurred(&w, QRect(), 4);
        QVERIFY(!img.isNull());
        const int seam = img.pixelColor(img.width() / 2, img.height() / 2).lightness();
        QVERIFY2(seam > 60 && seam < 200, qPrintable(QString::number(seam)));
        QVERIFY(img.pixelColor(0, 0).lightness() < 20);
        QVERIFY(img.pixelColor(img.width() - 1, img.height() - 1).lightness() > 235);
        QCOMPARE(qAlpha(img.pixel(0, 0)), 255);
    }

    void otherFormatsAreConverted()
    {
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        gaussianBlur(img, 2, BlurEdges::Clamp);
        QCOMPARE(img.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(img.pixelColor(5, 5), QColor(Qt::red));
    }
};

FERROLYN_TEST_MAIN(TestBlur)
#include "tst_blur.moc"
