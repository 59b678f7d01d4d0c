/*
 * Paints a thumb from the controller's offset and extents and turns mouse input into jumpTo calls
 * on that controller. The bar keeps no scroll position of its own: thumb() derives the geometry
 * afresh for each paint and mouse event, and the controller's changed signal triggers the repaint.
 */
#include "ui/desktop/bom_extractor/canvas/bom_scrollbar.h"

#include "ui/responsive/ui_scale.h"

#include <QMouseEvent>
#include <QPainter>

namespace ferrolyn {

namespace bom_scrollbar_detail {
constexpr quint32 kThumbFill = 0xFF0F0F14;
constexpr quint32 kThumbBorder = 0xFF393E47;
} // namespace bom_scrollbar_detail

BomScrollBar::BomScrollBar(Qt::Orientation orientation, double thickness, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_thickness(thickness)
{
    // The pixel thickness feeds sizeHint, so a new scale needs a geometry update as well as a
    // repaint.
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        Q_EMIT thicknessChanged();
        update();
    });
    setAttribute(Qt::WA_NoSystemBackground);
}

int BomScrollBar::thicknessPx() const
{
    return std::max(1, m_scale->px(m_thickness));
}

QSize BomScrollBar::sizeHint() const
{
    return m_orientation == Qt::Vertical ? QSize(thicknessPx(), 0) : QSize(0, thicknessPx());
}

void BomScrollBar::setController(BomScrollController* controller)
{
    if (m_controller == controller)
        return;
    disconnect(m_connection);
    m_controller = controller;
    // A drag under way is measured from the old controller's offset and cannot go on with the new
    // one.
    m_dragStartAlong.reset();
    if (controller)
        m_connection = connect(controller, &BomScrollController::changed, this, qOverload<>(&QWidget::update));
    update();
}

double BomScrollBar::track() const
{
    return m_orientation == Qt::Vertical ? height() : width();
}

double BomScrollBar::along(const QPointF& p) const
{
    return m_orientation == Qt::Vertical ? p.y() : p.x();
}

std::optional<BomScrollThumb> BomScrollBar::thumb() const
{
    // m_controller is a QPointer and turns null if the controller is destroyed first.
    if (!m_controller || !m_controller->isAttached())
        return std::nullopt;
    return bomScrollThumb(track(), m_controller->viewportExtent(), m_controller->offset(),
                          m_controller->maxScrollExtent());
}

QRectF BomScrollBar::thumbRect() const
{
    const auto t = thumb();
    if (!t)
        return {};
    const double across = thicknessPx();
    return m_orientation == Qt::Vertical ? QRectF(0, t->offset, across, t->length)
                                         : QRectF(t->offset, 0, t->length, across);
}

void BomScrollBar::paintEvent(QPaintEvent*)
{
    const QRectF r = thumbRect();
    if (r.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(bom_scrollbar_detail::kThumbBorder), 0.5));
    p.setBrush(QColor::fromRgba(bom_scrollbar_detail::kThumbFill));
    // Half the shorter side caps the radius: a 6 by 40 pixel thumb gets 3.
    const double radius = std::min<double>(thicknessPx(), std::min(r.width(), r.height()) / 2);
    // The inset is half the 0.5 pen width, which keeps the border inside the thumb.
    p.drawRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
}

void BomScrollBar::mousePressEvent(QMouseEvent* event)
{
    const auto t = thumb();
    if (!t) {
        event->ignore();
        return;
    }
    event->accept();
    const double a = along(event->position());
    const double p = m_controller->offset();
    const double m = m_controller->maxScrollExtent();
    const double v = m_controller->viewportExtent();
    // A press beside the thumb moves one viewport, held to the range: from 300 with a viewport of
    // 800, paging back lands on 0.
    if (a < t->offset) {
        m_controller->jumpTo(std::clamp(p - v, 0.0, m));
    } else if (a > t->offset + t->length) {
        m_controller->jumpTo(std::clamp(p + v, 0.0, m));
    } else {
        m_dragStartAlong = along(event->globalPosition());
        m_dragStartPixels = p;
    }
}

void BomScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    const auto t = thumb();
    if (!m_dragStartAlong || !t || !(t->travel > 0))
        return;
    // Measured from the press rather than the previous move, so rounding and clamping do not add
    // up over a drag.
    const double delta = along(event->globalPosition()) - *m_dragStartAlong;
    m_controller->jumpTo(bomScrollDragOffset(m_dragStartPixels, delta, m_controller->maxScrollExtent(), t->travel));
}

void BomScrollBar::mouseReleaseEvent(QMouseEvent*)
{
    m_dragStartAlong.reset();
}

} // namespace ferrolyn
