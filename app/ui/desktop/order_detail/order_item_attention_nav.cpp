/*
 * Paints a count with its label between two arrow caps and turns clicks on the caps into the
 * caller's callbacks. Every rectangle and width is worked out on demand from the current inputs
 * and the scale, so nothing needs invalidating beyond a layout request and a repaint. Painting,
 * hover and click share the same cap rectangles and active tests, which keeps what looks clickable
 * and what responds in step.
 */
#include "ui/desktop/order_detail/order_item_attention_nav.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace ferrolyn {

namespace attention_nav_detail {
// Unscaled sizes; each use passes them through the scale binding.
constexpr double kCapWidth = 24;
constexpr double kHeight = 36;
TextStyle attentionCountStyle() { return TextStyle{QStringLiteral("Inter"), 24, 700, 0, 1.0, Qt::black}; }
TextStyle attentionLabelStyle() { return TextStyle{QStringLiteral("Inter"), 14, 400, 0.56, 1.0, Qt::black}; }
} // namespace attention_nav_detail

namespace and_ = attention_nav_detail;

OrderItemAttentionNav::OrderItemAttentionNav(OrderItemAttentionNavInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] {
          // The size hint depends on the scale, so the layout has to ask for it again; a repaint
          // alone would keep the old size.
          updateGeometry();
          update();
      }))
{
    setObjectName(QStringLiteral("orderItemAttentionNav"));
    // Without tracking, move events arrive only while a button is held and the hover cursor would
    // not change.
    setMouseTracking(true);
    setAccessibleName(QString::number(m_in.count) + QLatin1Char(' ') + m_in.label);
}

void OrderItemAttentionNav::setInputs(OrderItemAttentionNavInputs inputs)
{
    // Carried over before the old inputs are replaced, so the caller's `compact` is ignored here
    // and the width stays as constructed.
    inputs.compact = m_in.compact;
    m_in = std::move(inputs);
    updateGeometry();
    update();
}

QSize OrderItemAttentionNav::sizeHint() const
{
    // Unscaled width is 48 + 125 = 173 when compact, otherwise 48 + 165 = 213.
    return QSize(m_scale->px(2 * and_::kCapWidth + (m_in.compact ? 125 : 165)), m_scale->px(and_::kHeight));
}

QRect OrderItemAttentionNav::previousRect() const
{
    return QRect(0, 0, m_scale->px(and_::kCapWidth), height());
}

QRect OrderItemAttentionNav::nextRect() const
{
    const int w = m_scale->px(and_::kCapWidth);
    return QRect(width() - w, 0, w, height());
}

double OrderItemAttentionNav::innerWidth() const
{
    // 12 and 15 are the left and right insets that paintEvent takes off the centre box; change
    // them together. This leaves 98 when compact, otherwise 138.
    return m_scale->pxF((m_in.compact ? 125 : 165) - 12 - 15);
}

// Width of the widest single word. Wrapping breaks between words, so a narrower label box could
// not hold that word; an empty label gives 0.
double OrderItemAttentionNav::labelMinimum() const
{
    const QFontMetricsF fm(m_scale->font(and_::attentionLabelStyle()));
    double widest = 0;
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (const QString& word : m_in.label.split(spaces, Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

double OrderItemAttentionNav::labelWidth() const
{
    const QFontMetricsF fm(m_scale->font(and_::attentionCountStyle()));
    const double countW = fm.horizontalAdvance(QString::number(m_in.count));
    const double room = innerWidth() - countW - m_scale->pxF(8);
    const double minimum = labelMinimum();
    if (std::isnan(room) || std::isnan(minimum))
        return room;
    // The label takes what the count leaves, but never less than its widest word. At scale 1 and
    // compact, a count 30 wide leaves 98 - 30 - 8 = 60; a word 70 wide raises the label to 70 and
    // the count box shrinks to 20.
    return std::max(minimum, room);
}

double OrderItemAttentionNav::countBoxWidth() const
{
    // Clamped because a very wide word can use up the whole inner width: 98 - 8 - 95 would be -5.
    return std::max(0.0, innerWidth() - m_scale->pxF(8) - labelWidth());
}

void OrderItemAttentionNav::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill(0xFFD9D9D9);
    const double capR = m_scale->pxF(11);
    auto cap = [&](const QRect& r, bool left, bool active) {
        // Save and restore keep the dimmed opacity and the arrow pen from reaching the other cap
        // and the centre box.
        p.save();
        p.setOpacity(active ? 1.0 : 0.1);
        QPainterPath path;
        path.addRoundedRect(QRectF(r), capR, capR);
        // square off the inner side
        QPainterPath inner;
        // QRect::center() rounds down, hence the extra 1 on the left cap: 24 wide, the centre is
        // 11 and 11 + 12 + 1 reaches the edge at 24.
        inner.addRect(left ? QRectF(r.center().x(), r.top(), r.width() / 2.0 + 1, r.height())
                           : QRectF(r.left(), r.top(), r.width() / 2.0, r.height()));
        // The two shapes are united and filled once; separate fills would show a darker overlap at
        // 0.1 opacity.
        p.fillPath(path.united(inner), fill);
        QPen pen(QColor(0xFF191A20), m_scale->pxF(2));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        const QPointF c = QRectF(r).center();
        const double s = m_scale->pxF(4);
        if (left)
            p.drawPolyline(QPolygonF({QPointF(c.x() + s / 2, c.y() - s), QPointF(c.x() - s / 2, c.y()),
                                      QPointF(c.x() + s / 2, c.y() + s)}));
        else
            p.drawPolyline(QPolygonF({QPointF(c.x() - s / 2, c.y() - s), QPointF(c.x() + s / 2, c.y()),
                                      QPointF(c.x() - s / 2, c.y() + s)}));
        p.restore();
    };
    cap(previousRect(), true, previousActive());
    cap(nextRect(), false, nextActive());
    // QRect::right() is the last pixel inside the rectangle, so the box starts one further. At
    // width 173 it starts at 24 and is 149 - 23 - 1 = 125 wide.
    const QRectF box(previousRect().right() + 1, 0, nextRect().left() - previousRect().right() - 1, height());
    QPainterPath centre;
    centre.addRoundedRect(box, m_scale->pxF(3), m_scale->pxF(3));
    p.fillPath(centre, fill);
    const QRectF inner = box.adjusted(m_scale->pxF(12), m_scale->pxF(4), -m_scale->pxF(15), -m_scale->pxF(4));
    const double countW = countBoxWidth();
    p.setPen(Qt::black);
    p.setFont(m_scale->font(and_::attentionCountStyle()));
    p.drawText(QRectF(inner.left(), inner.top(), countW, inner.height()), Qt::AlignCenter, QString::number(m_in.count));
    // A label wrapped onto two lines is drawn with tight lines so it stays inside the box.
    const QRectF labelBox(inner.left() + countW + m_scale->pxF(8), inner.top(), labelWidth(), inner.height());
    const QFont labelFont = m_scale->font(and_::attentionLabelStyle());
    p.setFont(labelFont);
    const QFontMetricsF lfm(labelFont);
    // Serves only as a flag: non-empty when the wrapped label is over half a pixel taller than its
    // box. The stored text is not drawn.
    const QStringList lines =
        lfm.boundingRect(labelBox, Qt::TextWordWrap, m_in.label).height() > labelBox.height() + 0.5
            ? QStringList{lfm.elidedText(m_in.label, Qt::ElideNone, 1e6)}
            : QStringList{};
    if (lines.isEmpty()) {
        p.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_in.label);
    } else {
        // Break at the last blank that fits the first line.
        QString first = m_in.label;
        QString rest;
        const QStringList words = m_in.label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Tries the longest head first and drops one word at a time, so the first fit fills the
        // first line best. A one-word label skips the loop and stays whole in `first`.
        for (int i = words.size() - 1; i > 0; --i) {
            const QString head = words.mid(0, i).join(QLatin1Char(' '));
            if (lfm.horizontalAdvance(head) <= labelBox.width()) {
                first = head;
                rest = words.mid(i).join(QLatin1Char(' '));
                break;
            }
        }
        const double lineH = labelBox.height() / 2;
        p.drawText(QRectF(labelBox.left(), labelBox.top(), labelBox.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter,
                   first);
        // Two lines are the limit; whatever doesn't fit the second ends in an ellipsis.
        p.drawText(QRectF(labelBox.left(), labelBox.top() + lineH, labelBox.width(), lineH),
                   Qt::AlignLeft | Qt::AlignVCenter, lfm.elidedText(rest, Qt::ElideRight, labelBox.width()));
    }
}

void OrderItemAttentionNav::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const bool hot = (previousRect().contains(pos) && previousActive()) || (nextRect().contains(pos) && nextActive());
    setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void OrderItemAttentionNav::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (previousRect().contains(pos) && previousActive() && m_in.onPrevious) {
        // Called through a copy because the callback may call setInputs, which replaces the stored
        // function while it is still running.
        auto act = m_in.onPrevious;
        act();
    } else if (nextRect().contains(pos) && nextActive() && m_in.onNext) {
        auto act = m_in.onNext;
        act();
    }
}

} // namespace ferrolyn
