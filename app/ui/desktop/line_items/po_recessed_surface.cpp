/*
 * Paints a sunken rounded box in three layers, fill, inner shadow and rim, and offers a widget
 * that draws it behind one child. The free paint function takes the box in pixels and scales
 * radii, shadow and rim by a factor. The widget supplies its own rectangle and the current scale
 * factor, and repaints when the scale or the recessed flag changes.
 */
#include "ui/desktop/line_items/po_recessed_surface.h"

#include "ui/desktop/primitives/inner_shadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ferrolyn {

namespace po_recessed_detail {

QPainterPath roundedPath(const QRectF& r, const PoCornerRadii& radii, double factor)
{
    // Half the shorter side is the largest radius at which neighbouring corners do not overlap: in
    // a 40 by 20 box a radius of 15 becomes 10.
    const double maxR = std::min(r.width(), r.height()) / 2.0;
    auto clampR = [&](double v) { return std::clamp(v * factor, 0.0, maxR); };
    const double tl = clampR(radii.topLeft), tr = clampR(radii.topRight);
    const double br = clampR(radii.bottomRight), bl = clampR(radii.bottomLeft);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Each corner is a quadratic curve with the box corner as its control point, not a circular
    // arc.
    path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + tl);
    path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
    path.closeSubpath();
    return path;
}

} // namespace po_recessed_detail

QColor poRecessedFill() { return QColor(12, 12, 16, 150); }

void paintPoRecessedSurface(QPainter& painter, const QRectF& box, const PoCornerRadii& radii, double factor)
{
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = po_recessed_detail::roundedPath(box, radii, factor);
    painter.fillPath(path, poRecessedFill());
    // Keeps the shadow inside the real corner shape, since the shadow spec takes one radius for
    // all four corners. Radii of 8, 8, 0 and 0 average to 4.
    painter.setClipPath(path);
    const double avgRadius = (radii.topLeft + radii.topRight + radii.bottomLeft + radii.bottomRight) / 4.0;
    InnerShadowSpec shadow;
    shadow.offset = QPointF(2, 2) * factor;
    shadow.blur = 3 * factor;
    shadow.spread = 0;
    shadow.color = QColor(0, 0, 0, 170);
    shadow.radius = avgRadius * factor;
    paintInnerShadow(painter, box, shadow);
    painter.setClipping(false);
    QLinearGradient rim(box.topLeft(), box.bottomLeft());
    rim.setColorAt(0.0, QColor(255, 255, 255, 0));
    // The rim stays fully transparent for the upper 55 percent of the height and brightens from
    // there to the bottom edge.
    rim.setColorAt(0.55, QColor(255, 255, 255, 0));
    rim.setColorAt(1.0, QColor(255, 255, 255, 60));
    QPen pen(QBrush(rim), std::max(1.0, factor));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so moving the path in by half the pen width keeps the whole
    // line inside the box.
    const double inset = pen.widthF() / 2.0;
    painter.drawPath(po_recessed_detail::roundedPath(box.adjusted(inset, inset, -inset, -inset), radii, factor));
    painter.restore();
}

PoRecessedSurface::PoRecessedSurface(double radius, std::optional<PoCornerRadii> borderRadius, bool recessed,
                                     QWidget* child, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_borderRadius(borderRadius), m_recessed(recessed), m_child(child)
{
    // Reparenting gives this widget ownership of the child.
    if (m_child)
        m_child->setParent(this);
    m_scale = new ScaleBinding(this, [this] { update(); });
}

void PoRecessedSurface::setRecessed(bool recessed)
{
    if (m_recessed == recessed)
        return;
    m_recessed = recessed;
    update();
}

void PoRecessedSurface::paintEvent(QPaintEvent*)
{
    if (!m_recessed)
        return;
    QPainter p(this);
    paintPoRecessedSurface(p, QRectF(rect()), radii(), m_scale->factor());
}

void PoRecessedSurface::resizeEvent(QResizeEvent*)
{
    // There is no layout here, so this is what keeps the child as large as the box.
    if (m_child)
        m_child->setGeometry(rect());
}

} // namespace ferrolyn
