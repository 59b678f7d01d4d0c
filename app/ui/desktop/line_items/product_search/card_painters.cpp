/*
 * Paints and outlines cards with plain QPainter calls: one function lays two black fades inside a
 * given shape, the other builds a shape with curved lower corners. Neither keeps state, and the
 * painter's own settings are restored after use.
 */
#include "ui/desktop/line_items/product_search/card_painters.h"

#include <QLinearGradient>

namespace ferrolyn {

void paintCardInnerShadow(QPainter& painter, const QPainterPath& clip, const QRectF& box, double depth, int topAlpha,
                          int leftAlpha)
{
    painter.save();
    painter.setClipPath(clip);
    // With a `depth` of 10 the black falls from `topAlpha` at the edge to nothing 10 units down.
    // The left strip overlaps this one, so the top left corner is darkest.
    QLinearGradient top(box.topLeft(), box.topLeft() + QPointF(0, depth));
    top.setColorAt(0, QColor(0, 0, 0, topAlpha));
    top.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(box.left(), box.top(), box.width(), depth), top);
    QLinearGradient left(box.topLeft(), box.topLeft() + QPointF(depth, 0));
    left.setColorAt(0, QColor(0, 0, 0, leftAlpha));
    left.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(box.left(), box.top(), depth, box.height()), left);
    painter.restore();
}

QPainterPath bottomRoundedRect(const QRectF& box, double radius)
{
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.right(), box.bottom() - radius);
    // The box corner is the control point, so the curve is not a true circle arc. `radius` must
    // fit the height and half the width, or the outline crosses itself.
    path.quadTo(box.bottomRight(), QPointF(box.right() - radius, box.bottom()));
    path.lineTo(box.left() + radius, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - radius));
    path.closeSubpath();
    return path;
}

} // namespace ferrolyn
