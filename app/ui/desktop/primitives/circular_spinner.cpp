/*
 * Draws an arc that turns while the widget is visible. The timer starts on show and stops on hide,
 * so a hidden spinner requests no frames.
 */
#include "ui/desktop/primitives/circular_spinner.h"

#include <QPainter>

namespace ferrolyn {

CircularSpinner::CircularSpinner(double size, double stroke, const QColor& color, QWidget* parent)
    : QWidget(parent), m_size(size), m_stroke(stroke), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Steps of 8 degrees every 16 ms make a full turn in 45 ticks, about 0.72 s.
        m_angle = (m_angle + 8) % 360;
        update();
    });
    // The binding must exist before the first applyScale(), because sizeHint() converts through
    // it.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void CircularSpinner::applyScale()
{
    setFixedSize(sizeHint());
    update();
}

QSize CircularSpinner::sizeHint() const { return {m_scale->px(m_size), m_scale->px(m_size)}; }

void CircularSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void CircularSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void CircularSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = m_scale->pxF(m_stroke);
    // A pen is centred on its path, so half the stroke is taken off each side to keep the arc
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    QPen pen(m_color, w);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    // A three-quarter arc turning clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

} // namespace ferrolyn
