/*
 * Finds bundled assets and paints or decodes them. The drawing and reading functions go through
 * resolveAsset(), whose empty result means "not found"; they pass that on as false or a null
 * image, so that callers can paint a substitute. chromeText() merely fills in a TextStyle.
 */
#include "ui/desktop/chrome/chrome_paint.h"

#include "core/utils/image_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSvgRenderer>

namespace ferrolyn {

namespace {
QString resolveAsset(const QString& asset)
{
    // A compiled-in resource wins over a file of the same name in the data folder beside the
    // executable.
    const QString resource = QStringLiteral(":/") + asset;
    if (QFile::exists(resource))
        return resource;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + asset);
    if (QFile::exists(beside))
        return beside;
    return {};
}
} // namespace

bool drawSvg(QPainter& p, const QString& asset, const QRectF& box)
{
    const QString path = resolveAsset(asset);
    if (path.isEmpty())
        return false;
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return false;
    svg.render(&p, box);
    return true;
}

bool isSvgAsset(const QString& asset)
{
    return asset.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

QImage readRasterAsset(const QString& asset)
{
    if (isSvgAsset(asset))
        return {};
    const QString path = resolveAsset(asset);
    return path.isEmpty() ? QImage() : readImageFile(path);
}

bool drawTintedSvg(QPainter& p, const QString& asset, const QRectF& box, const QColor& tint)
{
    const QString path = resolveAsset(asset);
    if (path.isEmpty() || box.isEmpty())
        return false;
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return false;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels to stay sharp: a 24 x 24 box at ratio 2 gets a 48 x 48 image, which
    // still draws as 24 x 24.
    QImage img((box.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        // The scope ends this painter before the image is drawn.
        QPainter ip(&img);
        svg.render(&ip, QRectF(QPointF(0, 0), box.size()));
        // SourceIn keeps the alpha already drawn and replaces the colour, so the tint fills just
        // the glyph's shape. On p itself it would affect what was painted there before.
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(QRectF(QPointF(0, 0), box.size()), tint);
    }
    p.drawImage(box.topLeft(), img);
    return true;
}

TextStyle chromeText(const char* family, double size, int weight, const QColor& color, double letterSpacing)
{
    TextStyle s;
    s.family = QString::fromLatin1(family);
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    s.letterSpacing = letterSpacing;
    return s;
}

} // namespace ferrolyn
