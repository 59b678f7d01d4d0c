/*
 * Builds text styles and draws pictures, pills and spinner arcs with the caller's painter. Between
 * calls it keeps only the parsed pictures, one renderer per path.
 */
#include "ui/desktop/bom_extractor/parts/bom_paint.h"

#include <QDateTime>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <memory>

namespace ferrolyn {

TextStyle bomTextStyle(double size, int weight, const QColor& color)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    return s;
}

void paintBomPicture(QPainter& painter, const QString& path, const QRectF& target, double opacity)
{
    // A path is parsed once and kept until exit. A failed load is kept too, so that path draws
    // nothing and is not tried again.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    std::shared_ptr<QSvgRenderer>& renderer = renderers[path];
    if (!renderer)
        renderer = std::make_shared<QSvgRenderer>(path);
    if (!renderer->isValid())
        return;
    painter.save();
    // Multiplying keeps a fade the caller has set: 0.5 outside and 0.5 here give 0.25.
    painter.setOpacity(painter.opacity() * opacity);
    renderer->render(&painter, target);
    painter.restore();
}

void paintBomPill(QPainter& painter, const QRectF& rect, const QColor& fill)
{
    QPainterPath path;
    const double r = rect.height() / 2;
    path.addRoundedRect(rect, r, r);
    painter.fillPath(path, fill);
}

void paintBomSpinner(QPainter& painter, const QRectF& rect, const QColor& color, double strokeWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // One turn a second: 250 ms into a second gives 90 degrees. The arc moves only when the caller
    // repaints.
    const int start = int((QDateTime::currentMSecsSinceEpoch() % 1000) * 360 / 1000);
    const double inset = strokeWidth / 2;
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus turns the ring
    // clockwise.
    painter.drawArc(rect.adjusted(inset, inset, -inset, -inset), -start * 16, 270 * 16);
    painter.restore();
}

} // namespace ferrolyn
