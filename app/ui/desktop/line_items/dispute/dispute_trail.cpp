/*
 * Paints two kinds of single-line text row, one for a counter offer and one for a delivery date.
 * Each row takes its data in the constructor, where it also builds its accessible name. The
 * counter row derives its texts, colour and weight on demand from the stored entry through the
 * dispute rules, so painting and the accessible name use the same strings. Sizes are base units
 * converted by the scale binding, while column widths are shares of the current widget width.
 */
#include "ui/desktop/line_items/dispute/dispute_trail.h"

#include "ui/desktop/line_items/dispute/dispute_line_rules.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace ferrolyn {

namespace dispute_trail_detail {

TextStyle counterStyle(const QColor& color = Qt::white, int weight = 400)
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = weight;
    s.color = color;
    return s;
}

// Measures with the painter's current font, so the caller must set font and pen first. Text wider
// than the box ends in an ellipsis instead of running into the next column.
void drawOneLine(QPainter& p, const QRectF& box, const QString& text, Qt::Alignment align)
{
    const QFontMetricsF fm(p.font());
    p.drawText(box, align | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace dispute_trail_detail

using dispute_trail_detail::counterStyle;
using dispute_trail_detail::drawOneLine;

DisputeCounterRow::DisputeCounterRow(const DisputeLineCounterEntry& entry, bool latest, bool repeated,
                                     bool isSellerView, QWidget* parent)
    : QWidget(parent), m_entry(entry), m_latest(latest), m_repeated(repeated),
      m_label(repeated ? dispute_rules::repeatedLabel(entry, isSellerView)
                       : dispute_rules::counterLabel(entry, isSellerView)),
      m_scale(new ScaleBinding(this, [this] { updateGeometry(); update(); }))
{
    setAccessibleName(m_label + QStringLiteral(", ") + qtyText() + QLatin1Char(' ') + unitText() + QStringLiteral(", ")
                      + priceText() + QLatin1Char(' ') + priceUnitText() + QStringLiteral(", ") + totalText());
}

QString DisputeCounterRow::qtyText() const
{
    return dispute_rules::counterQty(m_entry.qty);
}

QString DisputeCounterRow::unitText() const
{
    return m_entry.qtyUnit.value_or(QString()).toUpper();
}

QString DisputeCounterRow::priceText() const
{
    return dispute_rules::counterMoney(m_entry.pricePerUnit, m_entry.priceUnit);
}

QString DisputeCounterRow::priceUnitText() const
{
    return m_entry.priceUnit.value_or(QString()).toUpper();
}

QString DisputeCounterRow::totalText() const
{
    return dispute_rules::counterMoney(m_entry.lineTotal);
}

// Only the latest entry is tinted by its status; older ones stay white. A missing status goes to
// the rules as an empty string.
QColor DisputeCounterRow::qtyColor() const
{
    if (!m_latest)
        return Qt::white;
    return dispute_colors::tone(dispute_rules::statusTextTone(m_entry.counterStatus.value_or(QString())));
}

// Follows the same tone as the colour, so a quantity is bold exactly when it is the latest and its
// tone is not plain.
int DisputeCounterRow::qtyWeight() const
{
    if (!m_latest)
        return 400;
    return dispute_rules::statusTextTone(m_entry.counterStatus.value_or(QString())) == dispute_rules::Tone::plain ? 400
                                                                                                                 : 700;
}

QSize DisputeCounterRow::sizeHint() const
{
    return QSize(m_scale->px(300), m_scale->px(17));
}

void DisputeCounterRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    // Columns at scale 1 and a width of 400: quantity 0 to 180, price 180 to 280, total 280 to
    // 400.
    const double c1 = w * 0.45;
    const double c2 = w * 0.25;
    double x = m_scale->pxF(20);
    // The mark sits in the 20-unit left margin, from 5 to 17, so labels line up whether or not a
    // row has one.
    if (m_latest) {
        const double icon = m_scale->pxF(12);
        paintDisputeStatusIcon(p, QRectF(x - m_scale->pxF(15), (h - icon) / 2 + m_scale->pxF(1), icon, icon),
                               dispute_rules::statusIconFor(m_entry.counterStatus));
    }
    p.setFont(m_scale->font(counterStyle(Qt::white, 300)));
    p.setPen(Qt::white);
    drawOneLine(p, QRectF(x, 0, m_scale->pxF(70), h), m_label, Qt::AlignLeft);
    x += m_scale->pxF(70 + 13);
    p.setFont(m_scale->font(counterStyle(qtyColor(), qtyWeight())));
    p.setPen(qtyColor());
    const double qtyW = QFontMetricsF(p.font()).horizontalAdvance(qtyText());
    // The spare pixel keeps a text that just fits from being elided. The unit then starts after
    // the full measured width, which can pass the column's end, hence the clamps to zero. In the
    // 400 example the quantity starts at 103; if it is 40 wide, the unit starts at 151 with 29
    // left.
    drawOneLine(p, QRectF(x, 0, std::max(0.0, std::min(qtyW + 1, c1 - x)), h), qtyText(), Qt::AlignLeft);
    x += qtyW + m_scale->pxF(8);
    p.setFont(m_scale->font(counterStyle()));
    p.setPen(Qt::white);
    drawOneLine(p, QRectF(x, 0, std::max(0.0, c1 - x), h), unitText(), Qt::AlignLeft);

    // Measured in the regular font set for the unit above, which the price shares. The price may
    // use its whole column, and its unit gets what remains: with a column of 100 and a price of
    // 60, it has 34.
    const double priceW = QFontMetricsF(p.font()).horizontalAdvance(priceText());
    drawOneLine(p, QRectF(c1, 0, std::min(priceW + 1, c2), h), priceText(), Qt::AlignLeft);
    drawOneLine(p, QRectF(c1 + priceW + m_scale->pxF(6), 0, std::max(0.0, c2 - priceW - m_scale->pxF(6)), h),
                priceUnitText(), Qt::AlignLeft);
    drawOneLine(p, QRectF(c1 + c2, 0, w - c1 - c2, h), totalText(), Qt::AlignRight);
}

DisputeDeliveryDateRow::DisputeDeliveryDateRow(const QString& label, const QString& value, const QColor& valueColor,
                                               const QColor& labelColor, bool strikeThrough, QWidget* parent)
    : QWidget(parent), m_label(label), m_value(value), m_valueColor(valueColor), m_labelColor(labelColor),
      m_strike(strikeThrough), m_scale(new ScaleBinding(this, [this] { updateGeometry(); update(); }))
{
    setAccessibleName(label + QLatin1Char(' ') + value);
}

QSize DisputeDeliveryDateRow::sizeHint() const
{
    return QSize(m_scale->px(300), m_scale->px(17));
}

void DisputeDeliveryDateRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double w = width();
    const double left = 0; // the block places the row 16 px left of its indent
    QFont f = m_scale->font(counterStyle(m_labelColor, 300));
    p.setFont(f);
    p.setPen(m_labelColor);
    drawOneLine(p, QRectF(std::max(0.0, left), 0, w * 0.35, height()), m_label, Qt::AlignLeft);
    // Only the value is struck through; the label keeps its own font. At scale 1 and a width of
    // 300 the label spans 0 to 105 and the value 121 to 256.
    QFont vf = m_scale->font(counterStyle(m_valueColor));
    vf.setStrikeOut(m_strike);
    p.setFont(vf);
    p.setPen(m_valueColor);
    drawOneLine(p, QRectF(std::max(0.0, left) + w * 0.35 + m_scale->pxF(16), 0, w * 0.45, height()), m_value,
                Qt::AlignLeft);
}

} // namespace ferrolyn
