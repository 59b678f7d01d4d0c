/*
 * Draws a small checkbox by hand and flips it on a left click or the Space key. Both inputs go
 * through one toggle, which changes the state, schedules a repaint and then reports the new value
 * to the callback, if one is set. Setting the state from code repaints without reporting, so an
 * owner can sync the box without triggering its own handler.
 */
#include "ui/desktop/line_items/line_cancel_checkbox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

LineCancelCheckbox::LineCancelCheckbox(QWidget* parent)
    : QWidget(parent), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    setObjectName(QStringLiteral("lineCancelCheckbox"));
    setAccessibleName(QStringLiteral("Select line to cancel"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void LineCancelCheckbox::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    update();
}

QSize LineCancelCheckbox::sizeHint() const
{
    return QSize(m_scale->px(18), m_scale->px(18));
}

void LineCancelCheckbox::toggle()
{
    m_checked = !m_checked;
    update();
    // The report comes last, with the new state already stored, and no member is touched after it.
    if (m_onToggled) {
        auto onToggled = m_onToggled; // the report may rebuild this row
        onToggled(m_checked);
    }
}

void LineCancelCheckbox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = m_scale->pxF(4);
    if (m_checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFFFF4848));
        p.drawRoundedRect(box, radius, radius);
        QPen tick(Qt::white, m_scale->pxF(2));
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        QPainterPath path;
        // Tick points are fractions of the box, so they scale with it. In an 18-pixel widget they
        // fall at about (5, 9.3), (7.9, 12.2) and (13.2, 6.1).
        path.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.52);
        path.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        path.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
        // Without this the red brush would also fill the open tick path.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else {
        // Keyboard focus shows as a more opaque outline.
        p.setPen(QPen(QColor(255, 255, 255, hasFocus() ? 230 : 140), m_scale->pxF(1.5)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, radius, radius);
    }
}

void LineCancelCheckbox::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the box does nothing, so a press can be abandoned by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toggle();
}

void LineCancelCheckbox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ferrolyn
