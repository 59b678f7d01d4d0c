/*
 * Draws SVG resources into a box through renderers parsed once per path and kept, going by way of
 * an offscreen image when a tint must replace the picture's own colours.
 */
#include "ui/desktop/order_management/shared/om_picture.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace ferrolyn {

namespace om_picture_detail {

QSvgRenderer* rendererFor(const QString& path)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, std::make_shared<QSvgRenderer>(QStringLiteral(":/") + path));
    // A failed load stays cached too, so a bad path is not tried again. The cache owns the
    // renderer.
    return it.value()->isValid() ? it.value().get() : nullptr;
}

} // namespace om_picture_detail

void paintOrderManagementPicture(QPainter& painter, const QString& path, const QRectF& box,
                                 const std::optional<QColor>& tint)
{
    QSvgRenderer* renderer = om_picture_detail::rendererFor(path);
    if (!renderer || box.isEmpty())
        return;
    if (!tint) {
        renderer->render(&painter, box);
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image((box.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        renderer->render(&ip, QRectF(QPointF(0, 0), image.size()));
        // SourceIn keeps the alpha already drawn and takes the colour from the tint.
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(image.rect(), *tint);
    }
    // Set after painting: a 20 by 20 box at ratio 2 is painted as 40 by 40 pixels but drawn 20
    // wide.
    image.setDevicePixelRatio(dpr);
    painter.drawImage(box.topLeft(), image);
}

} // namespace ferrolyn
