#include "ui/desktop/order_detail/order_field_box.h"

#include "ui/desktop/primitives/inner_shadow.h"

#include <QLinearGradient>
#include <QPainter>

namespace ferrolyn {

void paintOrderFaintBox(QPainter& p, const QRectF& box, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 10));
    p.drawRoundedRect(box, radius, radius);
    p.restore();
}

OrderFieldBox::OrderFieldBox(QWidget* field, OrderFieldBoxLook look, QWidget* parent)
    : QWidget(parent), m_field(field), m_look(look), m_scale(new ScaleBinding(this, [this] { relayout(); }))
{
    field->setParent(this);
}

void OrderFieldBox::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    update();
}

void OrderFieldBox::setError(bool error)
{
    if (m_error == error)
        return;
    m_error = error;
    update();
}

void OrderFieldBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void OrderFieldBox::relayout()
{
    const int x = m_scale->px(m_look.insetX);
    const int y = m_scale->px(m_look.insetY);
    m_field->setGeometry(rect().adjusted(x, y, -x, -y));
}

void OrderFieldBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = m_scale->pxF(m_look.radius);
    const QRectF box(rect());
    if (m_error) {
        p.setBrush(QColor::fromRgba(0xFFFF4859));
        p.drawRoundedRect(box, r, r);
    } else if (m_focused && m_look.focusGradient) {
        // Upper left to lower right, alignments (-0.809, -0.5878) to (0.809, 0.5878).
        const QPointF c = box.center();
        const QPointF half(box.width() / 2 * 0.809, box.height() / 2 * 0.5878);
        QLinearGradient g(c - half, c + half);
        g.setColorAt(0, QColor::fromRgba(0xFF1B52EB));
        g.setColorAt(1, QColor::fromRgba(0xFF17ACFD));
        p.setBrush(g);
        p.drawRoundedRect(box, r, r);
        paintInnerShadow(p, box,
                         InnerShadowSpec{QPointF(3, 3), 3.5, 0, Qt::black, m_look.radius}.scaled(m_scale->factor()));
    } else {
        paintOrderFaintBox(p, box, r);
    }
}

} // namespace ferrolyn
