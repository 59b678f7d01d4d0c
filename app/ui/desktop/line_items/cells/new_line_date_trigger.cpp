/*
 * Draws a translucent pill holding an elided label and a drop-down arrow, both vertically centred
 * and inset from the ends. The size hint comes from fixed constants and the scale factor, so a new
 * label needs a repaint but no new geometry.
 */
#include "ui/desktop/line_items/cells/new_line_date_trigger.h"

#include "ui/desktop/line_items/dispute/dispute_parts.h"

#include <QPainter>

namespace ferrolyn {

NewLineDateTrigger::NewLineDateTrigger(const QString& label, QWidget* parent)
    : QWidget(parent), m_label(label), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    setObjectName(QStringLiteral("newLineDateTrigger"));
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
}

void NewLineDateTrigger::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    setAccessibleName(label);
    update();
}

QSize NewLineDateTrigger::sizeHint() const { return {m_scale->px(kWidth), m_scale->px(kHeight)}; }

void NewLineDateTrigger::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on pixel centres, inside the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    p.setPen(QPen(QColor::fromRgba(0x33FFFFFF), 1));
    p.setBrush(QColor::fromRgba(0x14FFFFFF));
    p.drawRoundedRect(box, radius, radius);
    const double arrow = m_scale->pxF(12);
    const double inset = m_scale->pxF(14);
    TextStyle style;
    style.pixelSize = 12;
    style.weight = 500;
    p.setFont(m_scale->font(style));
    p.setPen(Qt::white);
    // The width leaves out both insets, the arrow and a 6 px gap: at scale 1 and full width, 207 -
    // 28 - 12 - 6 = 161 px for the label.
    const QRectF text(inset, 0, width() - 2 * inset - arrow - m_scale->pxF(6), height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(m_label, Qt::ElideRight, int(text.width())));
    paintOrderDropdownArrow(p, QRectF(width() - inset - arrow, (height() - arrow) / 2, arrow, arrow), 0, Qt::white);
}

} // namespace ferrolyn
