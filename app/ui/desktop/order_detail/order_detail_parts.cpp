/*
 * Supplies the small painted pieces the order views share: a pill button, an icon widget, a
 * rounded panel background, elided text and the removal of overlay entries. The button holds
 * either a plain action or a guarded one that goes through a gate. isActive() and isBusy() derive
 * its state from these, and the painting, the cursor and trigger() all ask them, so look and
 * behaviour agree. When the gate reports a change, applyState() refreshes the cursor, the spinner
 * and the picture.
 */
#include "ui/desktop/order_detail/order_detail_parts.h"

#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/shared/overlay_entry.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

OrderPillButton::OrderPillButton(const QString& label, OrderPillLook look, QWidget* parent)
    : QWidget(parent), m_label(label), m_look(std::move(look)),
      m_spinner(new CircularSpinner(14, 2, QColor(255, 255, 255, 200), this)),
      m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    setAttribute(Qt::WA_Hover);
    // Neither Tab nor a click moves the focus here, so pressing the button leaves it in the field
    // being edited.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(label);
    m_spinner->hide();
    applyScale();
    applyState();
}

void OrderPillButton::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    // Both lines are read out as one name: "Accept" with a second line "All lines" becomes "Accept
    // All lines".
    setAccessibleName(m_second.isEmpty() ? label : label + QLatin1Char(' ') + m_second);
    updateGeometry();
    update();
}

void OrderPillButton::setSecondLine(const QString& text)
{
    m_second = text;
    setAccessibleName(text.isEmpty() ? m_label : m_label + QLatin1Char(' ') + text);
    updateGeometry();
    update();
}

void OrderPillButton::setLook(const OrderPillLook& look)
{
    m_look = look;
    applyScale();
}

// A button has one kind of action at a time, so setting a plain one drops the guarded one and
// stops listening to its gate. An empty function leaves the button inactive.
void OrderPillButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    m_guarded = {};
    QObject::disconnect(m_gateConnection);
    m_gate = nullptr;
    applyState();
}

// Replaces any plain action. With a null gate the button stays inactive, because there is nothing
// to submit to.
void OrderPillButton::setGuardedAction(OrderActionGate* gate, GuardedAction action)
{
    m_action = {};
    m_guarded = std::move(action);
    // The old gate is disconnected first; otherwise each call would add another connection and
    // earlier gates would still refresh this button.
    QObject::disconnect(m_gateConnection);
    m_gate = gate;
    if (gate)
        m_gateConnection = connect(gate, &OrderActionGate::busyChanged, this, [this] { applyState(); });
    applyState();
}

void OrderPillButton::setGlyph(const QString& asset, double size, bool before)
{
    m_glyph = asset;
    m_glyphSize = size;
    m_glyphBefore = before;
    updateGeometry();
    update();
}

// Busy goes by the action's key, so buttons that share a gate and a key turn busy together.
bool OrderPillButton::isBusy() const
{
    return m_guarded && m_gate && m_gate->isBusy(m_guarded.key);
}

// A plain action is active at all times. A guarded one is inactive while its key is busy, which is
// what stops a second press from submitting it again.
bool OrderPillButton::isActive() const
{
    if (m_action)
        return true;
    return m_guarded && m_gate && !isBusy();
}

QColor OrderPillButton::labelColor() const
{
    // A busy button is not active, yet it keeps its normal text colour; the disabled colour is for
    // a button with nothing to run.
    if (!isActive() && !isBusy())
        return m_look.disabledText;
    if (m_hovered && m_look.hoverText && !isBusy())
        return *m_look.hoverText;
    return m_look.text;
}

QColor OrderPillButton::fillColor() const
{
    // A look shows its disabled state in one of two ways. With disabledOpacity below 1 the normal
    // fill is kept and paintEvent() fades the whole button; otherwise disabledFill is used.
    if (!isActive() && !isBusy() && m_look.disabledOpacity >= 1)
        return m_look.disabledFill;
    if (m_hovered && m_look.hoverFill && isActive())
        return *m_look.hoverFill;
    return m_look.fill;
}

// At scale 1, a label 60 wide with a glyph of 16 needs 60 + 16 + 8 = 84; padding of 12 on both
// sides makes 108, and a minWidth of 120 raises that to 120. The width is rounded up so that a
// fraction of a pixel is not cut off the text.
QSize OrderPillButton::sizeHint() const
{
    const QFontMetricsF fm(m_scale->font(m_look.font));
    double w = fm.horizontalAdvance(m_label);
    if (!m_second.isEmpty() && m_look.secondLineFont)
        w = std::max(w, QFontMetricsF(m_scale->font(*m_look.secondLineFont)).horizontalAdvance(m_second));
    if (!m_glyph.isEmpty())
        w += m_scale->pxF(m_glyphSize + 8);
    w += 2 * m_scale->pxF(m_look.padding);
    w = std::max(w, m_scale->pxF(m_look.minWidth));
    return QSize(int(std::ceil(w)), m_scale->px(m_look.height));
}

void OrderPillButton::applyScale()
{
    const int s = m_scale->px(14);
    m_spinner->setFixedSize(s, s);
    updateGeometry();
    update();
}

// Has to run after each change of action or gate state, since the cursor, the spinner and the
// accessible description are stored on widgets and not worked out while painting.
void OrderPillButton::applyState()
{
    const bool active = isActive();
    const bool busy = isBusy();
    setCursor(active ? Qt::PointingHandCursor : (busy ? Qt::BusyCursor : m_look.disabledCursor));
    setAccessibleDescription(busy ? QStringLiteral("busy") : QString());
    m_spinner->setVisible(busy);
    if (busy)
        m_spinner->move(width() - m_spinner->width() - m_scale->px(8), (height() - m_spinner->height()) / 2);
    update();
}

void OrderPillButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = isActive();
    if (!active && !isBusy() && m_look.disabledOpacity < 1)
        p.setOpacity(m_look.disabledOpacity);
    const QRectF r = QRectF(rect());
    // Capped at half the height, so a large radius gives round ends: 100 on a button 36 high
    // becomes 18.
    const double radius = std::min(m_scale->pxF(m_look.radius), r.height() / 2);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    // The gradient needs both of its colours and then replaces fillColor(), hover fill included.
    // An inactive button falls back to the flat fill.
    if (m_look.gradientTop && m_look.gradientBottom && (active || isBusy())) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, *m_look.gradientTop);
        g.setColorAt(1, *m_look.gradientBottom);
        p.fillPath(path, g);
    } else {
        p.fillPath(path, fillColor());
    }
    const QColor color = labelColor();
    const QFont font = m_scale->font(m_look.font);
    const QFontMetricsF fm(font);
    const double pad = m_scale->pxF(m_look.padding);
    double contentW = fm.horizontalAdvance(m_label);
    const double glyph = m_glyph.isEmpty() ? 0 : m_scale->pxF(m_glyphSize);
    const double gap = m_glyph.isEmpty() ? 0 : m_scale->pxF(8);
    contentW += glyph + gap;
    // Centres glyph and label together but never starts left of the padding. Content 84 wide in a
    // button of 120 starts at 18; in a button of 100 it would start at 8, so a padding of 12 wins.
    double x = std::max(pad, (r.width() - contentW) / 2);
    if (!m_glyph.isEmpty() && m_glyphBefore) {
        drawTintedSvg(p, m_glyph, QRectF(x, (r.height() - glyph) / 2, glyph, glyph), color);
        x += glyph + gap;
    }
    const double textW = fm.horizontalAdvance(m_label);
    p.setPen(color);
    if (!m_second.isEmpty() && m_look.secondLineFont) {
        const QFont second = m_scale->font(*m_look.secondLineFont);
        const double h1 = fm.height();
        const double h2 = QFontMetricsF(second).height();
        const double top = (r.height() - h1 - h2) / 2;
        p.setFont(font);
        p.drawText(QRectF(0, top, r.width(), h1), Qt::AlignHCenter | Qt::AlignVCenter, m_label);
        p.setFont(second);
        p.drawText(QRectF(0, top + h1, r.width(), h2), Qt::AlignHCenter | Qt::AlignVCenter, m_second);
    } else {
        p.setFont(font);
        const double avail = std::max(0.0, r.width() - x - pad - (m_glyphBefore ? 0 : glyph + gap));
        // The rectangle is at least as wide as the label and ElideNone adds no ellipsis, so a
        // tight button still draws the whole text.
        p.drawText(QRectF(x, 0, std::max(textW, avail), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_label, Qt::ElideNone, avail));
        x += textW;
    }
    if (!m_glyph.isEmpty() && !m_glyphBefore)
        drawTintedSvg(p, m_glyph, QRectF(x + gap, (r.height() - glyph) / 2, glyph, glyph), color);
}

void OrderPillButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void OrderPillButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void OrderPillButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the button cancels the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        trigger();
}

void OrderPillButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        trigger();
        return;
    }
    // Other keys go on to the base class, so a parent can still handle them.
    QWidget::keyPressEvent(event);
}

void OrderPillButton::trigger()
{
    if (!isActive())
        return;
    if (m_action) {
        auto action = m_action; // the action may delete this button
        action();
        return;
    }
    // Past isActive() without a plain action, the gate is known to be set. The local copies stay
    // valid if the button is deleted or given another action during submit().
    QPointer<OrderActionGate> gate = m_gate;
    const GuardedAction guarded = m_guarded;
    gate->submit(guarded);
}

OrderGlyph::OrderGlyph(const QString& asset, double size, std::optional<QColor> tint, QWidget* parent)
    : QWidget(parent), m_asset(asset), m_size(size), m_tint(tint), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    // Clicks pass through the icon to the widget it sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OrderGlyph::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    update();
}

void OrderGlyph::setMirrored(bool mirrored)
{
    m_mirrored = mirrored;
    update();
}

void OrderGlyph::setScaleInvariant(bool invariant)
{
    m_invariant = invariant;
    updateGeometry();
}

QSize OrderGlyph::sizeHint() const
{
    // An invariant glyph keeps its nominal size at every UI scale, rounded to whole pixels, so
    // 14.6 becomes 15.
    const int s = m_invariant ? int(std::round(m_size)) : m_scale->px(m_size);
    return QSize(s, s);
}

void OrderGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon is drawn in the largest centred square: a widget of 30 by 20 gives a side of 20
    // starting at x = 5.
    const double side = std::min(width(), height());
    QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    if (m_mirrored) {
        // Shifting by the width before flipping maps x to width - x, so the picture stays inside
        // the widget; the flip alone would draw it left of the edge.
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    if (m_tint)
        drawTintedSvg(p, m_asset, box, *m_tint);
    else
        drawSvg(p, m_asset, box);
}

OrderPanelSurface::OrderPanelSurface(double radius, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_scale(new ScaleBinding(this, [this] { update(); }))
{
}

void OrderPanelSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = m_scale->pxF(m_radius);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, QColor(255, 255, 255, 10));
}

namespace order_detail_parts_detail {
// Hides the overlay at once but deletes the entry on a later turn of the event loop, because the
// call may come from a handler inside the overlay itself. Content and barrier may each be missing.
void retireOverlayEntry(OverlayEntry* old)
{
    if (QWidget* content = old->content())
        content->hide();
    if (QWidget* barrier = old->barrier())
        barrier->hide();
    old->deleteLater();
}
} // namespace order_detail_parts_detail

void discardOverlayEntry(std::unique_ptr<OverlayEntry>& entry)
{
    // release() empties the caller's pointer and gives up ownership, so deleteLater() is the only
    // deletion.
    if (entry)
        order_detail_parts_detail::retireOverlayEntry(entry.release());
}

void discardOverlayEntry(QPointer<OverlayEntry>& entry)
{
    OverlayEntry* old = entry.data();
    // Cleared before the entry is hidden, so code that runs during the hiding already finds no
    // open entry here.
    entry.clear();
    if (old)
        order_detail_parts_detail::retireOverlayEntry(old);
}

// Draws one line, shortened with an ellipsis at the right when it is wider than `rect`. The font
// and pen stay set on the painter afterwards.
void paintOrderText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                    Qt::Alignment align)
{
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font);
    p.drawText(rect, align, fm.elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace ferrolyn
