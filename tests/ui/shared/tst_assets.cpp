/*
 * Checks that asset paths named in the app's sources can be loaded. The sources are scanned as
 * text for quoted paths, each path becomes one test row, and the row is then tried both as a
 * compiled-in resource and as a file in the repository. Paths the code puts together at run time
 * can't be found by the scan, so they are added by calling the functions that build them. A last
 * test renders one badge and counts its opaque pixels.
 */
#include "core/window/client_icons.h"
#include "ui/desktop/common/price_display_widgets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

using namespace ferrolyn;

namespace {

const QString kRepo = QStringLiteral(FERROLYN_TEST_DATA_DIR "/../..");

// Every asset path written out in the app's sources, without the ":/" prefix.
QStringList assetPathsInSources()
{
    // The whole string literal has to be the path, with or without ":/" in front. Only the part
    // from "assets/" on is captured, so ":/assets/a/b.svg" and "assets/a/b.svg" end up as one
    // entry in the set.
    static const QRegularExpression literal(QStringLiteral("\"(?::/)?(assets/[A-Za-z0-9_./\\-]+\\.(?:svg|png|ico))\""));
    QSet<QString> found;
    QDirIterator it(kRepo + QStringLiteral("/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();)
            found.insert(m.next().captured(1));
    }
    QStringList out(found.begin(), found.end());
    // A QSet has no fixed order, so sorting keeps the test rows in the same order from run to run.
    out.sort();
    return out;
}

// Loads as what its extension says, from the compiled-in resource.
QString loadProblem(const QString& assetPath)
{
    const QString resource = QStringLiteral(":/") + assetPath;
    if (!QFile::exists(resource))
        return QStringLiteral("not a resource");
    // A file can parse as SVG and still have no size to draw at, so an empty default size counts
    // as a problem too. The other extensions go through QImage. An empty result means the asset
    // loaded.
    if (assetPath.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer svg(resource);
        return svg.isValid() && !svg.defaultSize().isEmpty() ? QString() : QStringLiteral("not a valid SVG");
    }
    const QImage image(resource);
    return !image.isNull() ? QString() : QStringLiteral("not a readable image");
}

} // namespace

class TestAssets : public QObject {
    Q_OBJECT
private slots:
    void everyAssetNamedInTheCodeResolves_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList paths = assetPathsInSources();
        // The scan itself works: these are named in the code.
        QVERIFY(paths.contains("assets/instant_price_search/usa_made_badge.svg"));
        QVERIFY(paths.contains("assets/app_update/update_popup_background.svg"));
        QVERIFY(paths.contains("assets/error_boundary/fatal_error.svg"));
        for (const QString& p : paths)
            QTest::newRow(qPrintable(p)) << p;
        // Built from parts in the code rather than written out.
        for (Appearance a : {Appearance::dark, Appearance::light}) {
            // These must have the same form as the scanned paths, starting at "assets/", because
            // the test puts ":/" in front for the resource and the repository folder in front for
            // the file.
            QTest::newRow(qPrintable(trayIcon(a))) << trayIcon(a);
            QTest::newRow(qPrintable(bannerIcon(a))) << bannerIcon(a);
        }
    }
    void everyAssetNamedInTheCodeResolves()
    {
        QFETCH(QString, path);
        const QString problem = loadProblem(path);
        QVERIFY2(problem.isEmpty(), qPrintable(path + QStringLiteral(": ") + problem));
        // The bundle copies the assets folder beside the library, for the file-based loaders.
        QVERIFY2(QFile::exists(kRepo + QLatin1Char('/') + path), qPrintable(path));
    }

    void theDomesticBadgeDrawsItsPicture()
    {
        UsaMadeBadge badge;
        QImage image(badge.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so without this fill leftover memory could be counted
        // as opaque.
        image.fill(Qt::transparent);
        badge.render(&image);
        int opaque = 0;
        // Each comparison adds 0 or 1. More than half of the pixels must have an alpha above 200,
        // so a 20 x 10 image would need at least 101.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 200;
        QVERIFY2(opaque > image.width() * image.height() / 2, qPrintable(QString::number(opaque)));
    }
};

FERROLYN_TEST_MAIN(TestAssets)
#include "tst_assets.moc"
