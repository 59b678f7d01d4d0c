#include "ui/desktop/common/auth_surface_card.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace ferrolyn;

class TestAuthGlow : public QObject {
    Q_OBJECT
private slots:
    // A repaint reuses the blurred oval; another size or blur renders its own.
    void reuse_data()
    {
        QTest::addColumn<QSizeF>("otherSize");
        QTest::addColumn<double>("otherSigma");
        QTest::addColumn<bool>("shared");
        QTest::addRow("same size and blur") << QSizeF(200, 200) << 50.0 << true;
        QTest::addRow("other width") << QSizeF(120, 200) << 50.0 << false;
        QTest::addRow("other blur") << QSizeF(200, 200) << 20.0 << false;
        QTest::addRow("other scale") << QSizeF(300, 300) << 75.0 << false;
    }
    void reuse()
    {
        QFETCH(QSizeF, otherSize);
        QFETCH(double, otherSigma);
        QFETCH(bool, shared);
        const QImage first = authGlowImage(QSizeF(200, 200), 50);
        const QImage other = authGlowImage(otherSize, otherSigma);
        QCOMPARE(first.cacheKey() == other.cacheKey(), shared);
        const int margin = int(std::ceil(3 * otherSigma));
        QCOMPARE(other.size(), (otherSize + QSizeF(2 * margin, 2 * margin)).toSize());
    }

    // Many sizes (a window dragged across scales) keep the cache small and the
    // images right: an evicted size is rendered again, equal to the first time.
    void evictedSizeRendersAgain()
    {
        const QImage kept = authGlowImage(QSizeF(40, 30), 5).copy();
        for (int i = 0; i < 20; ++i)
            authGlowImage(QSizeF(41 + i, 30), 5);
        const QImage again = authGlowImage(QSizeF(40, 30), 5);
        QCOMPARE(again, kept);
    }

    // The oval is blurred violet: its centre is coloured, the corners stay clear.
    void paintsBlurredOval()
    {
        QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            paintAuthGlowEllipse(p, QRectF(50, 50, 100, 100), 10, 1.0);
        }
        QVERIFY(qAlpha(canvas.pixel(100, 100)) > 200);
        QCOMPARE(qAlpha(canvas.pixel(2, 2)), 0);
        // Half opacity halves the alpha.
        QImage faded(200, 200, QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        {
            QPainter p(&faded);
            paintAuthGlowEllipse(p, QRectF(50, 50, 100, 100), 10, 0.5);
        }
        QVERIFY(std::abs(qAlpha(faded.pixel(100, 100)) * 2 - qAlpha(canvas.pixel(100, 100))) <= 4);
    }
};

QTEST_MAIN(TestAuthGlow)
#include "tst_auth_glow.moc"
