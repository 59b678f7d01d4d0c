// Image files read by the decoder their name says: a picture reads whole
// whatever its name, a misnamed one through detection, a missing or broken
// one as nothing, and a PNG read by name loads no image plugin.

#include "core/utils/image_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;

namespace {

QImage sample()
{
    QImage image(7, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(6, 2, QColor(250, 0, 0));
    return image;
}

QByteArray encoded(const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!sample().save(&buffer, format))
        return {};
    return bytes;
}

// sample() as PNG bytes, written without Qt's encoder: writing through Qt
// loads the image plugins too.
const QByteArray kSamplePng = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d4948445200000007000000030806000000"
    "5fc315c5000000164944415478da63e03a21f71f176620"
    "4bf21703c37f00d10728a61fdf10d50000000049454e44ae426082");

// The image plugins mapped into this process.
QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/"))
            plugins << QString::fromLatin1(line.mid(line.lastIndexOf('/') + 1));
    }
    plugins.removeDuplicates();
    return plugins;
}

} // namespace

class TestImageFile : public QObject {
    Q_OBJECT

private slots:
    // First: any image read before it would load the plugins it looks for.
    void aPngReadByNameLoadsNoPlugin()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kSamplePng);
        file.close();
        QVERIFY(loadedImagePlugins().isEmpty());

        QCOMPARE(imageFileSize(path), QSize(7, 3));
        QCOMPARE(readImageFile(path).size(), QSize(7, 3));
        const QStringList byName = loadedImagePlugins();
        QVERIFY2(byName.isEmpty(), qPrintable(byName.join(QLatin1Char(' '))));
        // The same file left to detection loads the plugins it asks, so the
        // check above can fail where a read by name detects too.
        QCOMPARE(QImageReader(path).size(), QSize(7, 3));
        QVERIFY(!loadedImagePlugins().isEmpty());
    }

    void readsWhateverTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("readable");
        QTest::newRow("png named png") << QStringLiteral("a.png") << QByteArray("png") << true;
        QTest::newRow("upper-case suffix") << QStringLiteral("a.PNG") << QByteArray("png") << true;
        QTest::newRow("bmp named bmp") << QStringLiteral("a.bmp") << QByteArray("bmp") << true;
        QTest::newRow("png named bmp") << QStringLiteral("a.bmp") << QByteArray("png") << true;
        QTest::newRow("bmp named png") << QStringLiteral("a.png") << QByteArray("bmp") << true;
        QTest::newRow("png without suffix") << QStringLiteral("logo") << QByteArray("png") << true;
        QTest::newRow("not an image") << QStringLiteral("a.png") << QByteArray() << false;
    }

    void readsWhateverTheName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(format.isEmpty() ? QByteArray("not a picture at all") : encoded(format.constData()));
        file.close();

        const QImage image = readImageFile(path);
        if (!readable) {
            QVERIFY(image.isNull());
            QVERIFY(!imageFileSize(path).isValid());
            return;
        }
        QCOMPARE(imageFileSize(path), QSize(7, 3));
        QCOMPARE(image.size(), QSize(7, 3));
        QCOMPARE(image.pixelColor(0, 0), QColor(10, 200, 30));
        QCOMPARE(image.pixelColor(6, 2), QColor(250, 0, 0));
    }

    void aMissingFileIsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gone.png"));
        QVERIFY(readImageFile(path).isNull());
        QVERIFY(!imageFileSize(path).isValid());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestImageFile)
#include "tst_image_file.moc"
