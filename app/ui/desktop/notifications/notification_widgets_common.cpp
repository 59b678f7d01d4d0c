/*
 * Supplies the mouse and paint behaviour of the covering layer, the hover control and the cross
 * icon. The layer watches its parent's resizes to keep matching it, while the control turns a
 * press and a release into one tap. Both accept the presses and releases they get, because an
 * ignored one would go on to the parent widget. Callbacks run last, since one may delete the
 * widget that called it.
 */
#include "ui/desktop/notifications/notification_widgets_common.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ferrolyn {

CoveringClickLayer::CoveringClickLayer(QWidget* parent, QColor fill, std::function<void()> onPress)
    : QWidget(parent), m_fill(std::move(fill)), m_onPress(std::move(onPress))
{
    setAttribute(Qt::WA_NoSystemBackground);
    // The parent is dereferenced here, so it must not be null.
    setGeometry(parent->rect());
    parent->installEventFilter(this);
}

bool CoveringClickLayer::eventFilter(QObject* watched, QEvent* event)
{
    // The parent already has its new size when this event arrives, so its rectangle can be copied
    // at once.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void CoveringClickLayer::paintEvent(QPaintEvent*)
{
    // A fully transparent layer draws nothing but still takes clicks.
    if (m_fill.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_fill);
}

void CoveringClickLayer::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_onPress)
        m_onPress(); // may hide or delete this layer
}

void CoveringClickLayer::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

HoverTapWidget::HoverTapWidget(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

void HoverTapWidget::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void HoverTapWidget::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void HoverTapWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

void HoverTapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Dragging out before the release cancels the tap.
    if (rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap(); // may delete this widget
}

void paintCloseCross(QPainter& painter, const QRectF& box, const QColor& color, double stroke)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // A quarter is cut from each side: in a 16 by 16 box the strokes run between 4 and 12.
    const QRectF r = box.adjusted(box.width() * 0.25, box.height() * 0.25, -box.width() * 0.25, -box.height() * 0.25);
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
    painter.restore();
}

} // namespace ferrolyn
