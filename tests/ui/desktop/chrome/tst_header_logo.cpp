// The header's logo: the tenant's cached logo file, a new file when the logo
// changes, the bundled picture when the file cannot be read, the wordmark
// when there is neither; its size follows the picture it shows.

#include "ui/desktop/chrome/app_header.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace ferrolyn;

namespace {

QString writtenPicture(const QTemporaryDir& dir, const QString& name, const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

QColor logoCentre(AppHeader& header)
{
    QWidget* logo = header.logo();
    const QImage shot = logo->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

} // namespace

class TstHeaderLogo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsThePictureItIsGiven()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString red = writtenPicture(dir, QStringLiteral("client-a.png"), {400, 160}, Qt::red);
        const QString blue = writtenPicture(dir, QStringLiteral("client-b.png"), {160, 160}, Qt::blue);
        QVERIFY(!red.isEmpty() && !blue.isEmpty());
        const QString broken = dir.filePath(QStringLiteral("client-c.png"));
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }

        AppHeader header;
        header.resize(1200, 88);
        AppHeaderInputs in;
        in.brandName = QStringLiteral("Acme Steel");
        header.setInputs(in);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        QWidget* logo = header.logo();
        const QSize wordmark = logo->sizeHint();

        header.setCachedLogoFile(red);
        QCOMPARE(logoCentre(header), QColor(Qt::red));
        const QSize wide = logo->sizeHint();
        QVERIFY(qAbs(double(wide.width()) / wide.height() - 2.5) < 0.1);

        // A new logo comes under a new file name; the header shows it, and
        // repaints show the same picture.
        header.setCachedLogoFile(blue);
        QCOMPARE(logoCentre(header), QColor(Qt::blue));
        QCOMPARE(logoCentre(header), QColor(Qt::blue));
        const QSize square = logo->sizeHint();
        QCOMPARE(square.width(), square.height());

        // New inputs keep the cached file.
        in.brandName = QStringLiteral("Acme Steel Co");
        header.setInputs(in);
        QCOMPARE(logoCentre(header), QColor(Qt::blue));

        // A file that cannot be read: the bundled picture, or else the wordmark.
        header.setCachedLogoFile(broken);
        QVERIFY(logoCentre(header) != QColor(Qt::blue));
        in.brandName = QStringLiteral("Acme Steel");
        header.setInputs(in);
        QCOMPARE(logo->sizeHint(), wordmark);
        in.logoAsset = QStringLiteral("assets/app_header/logo_mardex.png");
        header.setInputs(in);
        const QImage bundled(QStringLiteral(":/assets/app_header/logo_mardex.png"));
        QVERIFY(!bundled.isNull());
        const QSize proportioned = logo->sizeHint();
        QVERIFY(qAbs(double(proportioned.width()) / proportioned.height()
                     - double(bundled.width()) / bundled.height()) < 0.1);

        // The file again wins over the bundled picture.
        header.setCachedLogoFile(red);
        QCOMPARE(logoCentre(header), QColor(Qt::red));
    }
};

FERROLYN_TEST_MAIN(TstHeaderLogo)
#include "tst_header_logo.moc"
