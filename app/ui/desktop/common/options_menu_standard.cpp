/*
 * Lays out, paints and hit-tests a column of option rows from one set of inputs. `logicalSize()`
 * works in base units, and `relayout()` and `rowRect()` multiply by the current scale factor.
 * Painting, mouse handling and tooltips share `rowRect()`, so a row responds exactly where it is
 * drawn. The widget itself changes only the hovered value; a press is reported through
 * `onSelected`, and the selected and highlighted values change when the host passes new inputs.
 */
#include "ui/desktop/common/options_menu_standard.h"

#include "ui/desktop/primitives/small_painters.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace ferrolyn {

OptionsMenuStandard::OptionsMenuStandard(OptionsMenuInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    // Without tracking, move events would arrive only while a button is held, and rows could not
    // light up on hover.
    setMouseTracking(true);
    // `relayout()` reads `m_scale`, so the binding must exist before the first direct call below.
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    relayout();
}

void OptionsMenuStandard::setInputs(OptionsMenuInputs inputs)
{
    // The hover is held as a value, not an index, so it survives this swap and lights the row that
    // now carries that value.
    m_in = std::move(inputs);
    relayout();
}

TextStyle OptionsMenuStandard::rowStyle(bool active) const
{
    TextStyle s;
    s.pixelSize = 14;
    // Line height is a multiple of the pixel size: 14 * 18/14 gives an 18-unit line.
    s.lineHeight = 18.0 / 14.0;
    s.weight = active ? m_in.style.activeFontWeight : m_in.style.fontWeight;
    s.color = active ? m_in.style.activeTextColor : m_in.style.textColor;
    return s;
}

QSizeF OptionsMenuStandard::logicalSize() const
{
    const auto& st = m_in.style;
    double widest = 0;
    if (m_in.minWidth) {
        // Natural widths are measured at scale 1.
        for (const auto& o : m_in.options) {
            // Every label is measured in the active style, so the panel's width does not depend on
            // which row is lit. This matters where the active weight differs, such as 700 against
            // 500.
            const QFontMetricsF fm(scaledFont(rowStyle(true), 1));
            widest = std::max(widest, fm.horizontalAdvance(o.label) + m_in.rowInsets.left() + m_in.rowInsets.right()
                                          + 2 * st.panelInset);
        }
    }
    const double w = standardMenuWidth(m_in.width, m_in.minWidth, m_in.maxWidth, widest);
    const auto n = double(m_in.options.size());
    // Gaps lie only between rows: three `sortPill` rows need 2 * 4 + 3 * 30.2 + 2 * 2 = 102.6. The
    // `max` keeps an empty list from subtracting a gap.
    const double h = 2 * st.panelInset + n * st.rowHeight + std::max(0.0, n - 1) * st.rowGap;
    return {w, h};
}

void OptionsMenuStandard::relayout()
{
    const double f = m_scale->factor();
    const QSizeF s = logicalSize();
    // Rounding up keeps a fractional size from cutting off the panel's last pixel.
    setFixedSize(qCeil(s.width() * f), qCeil(s.height() * f));
    update();
}

QRect OptionsMenuStandard::rowRect(int index) const
{
    const double f = m_scale->factor();
    const auto& st = m_in.style;
    const QSizeF s = logicalSize();
    // At scale 1, row 1 of `sortPill` starts at 4 + 32.2 = 36.2, which rounds to 36. Scaling comes
    // before rounding, so rounding errors do not add up down the list.
    return QRectF(st.panelInset * f, (st.panelInset + index * (st.rowHeight + st.rowGap)) * f,
                  (s.width() - 2 * st.panelInset) * f, st.rowHeight * f)
        .toRect();
}

// Returns -1 in the inset and in the gaps between rows, so callers must test the index before
// using it.
int OptionsMenuStandard::rowAt(const QPoint& pos) const
{
    for (int i = 0; i < int(m_in.options.size()); ++i)
        if (rowRect(i).contains(pos))
            return i;
    return -1;
}

bool OptionsMenuStandard::rowActive(int index) const
{
    return standardRowActive(m_in.options[size_t(index)].value, m_hovered, m_in.highlighted, m_in.value,
                             m_in.style.highlightSelected);
}

void OptionsMenuStandard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const auto& st = m_in.style;
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), st.panelRadius * f, st.panelRadius * f);
    paintMenuPanelFill(p, panel, m_backdrop, st.panelColor);
    for (int i = 0; i < int(m_in.options.size()); ++i) {
        const auto& o = m_in.options[size_t(i)];
        const QRectF row = rowRect(i);
        const bool active = rowActive(i);
        if (active) {
            p.setPen(Qt::NoPen);
            p.setBrush(st.activeRowColor);
            p.drawRoundedRect(row, st.rowRadius * f, st.rowRadius * f);
        }
        TextStyle ts = rowStyle(active);
        // This replaces the colour's alpha instead of multiplying it: text at 0x99 (0.6) goes to
        // 0.45, the same as fully opaque text.
        if (!o.enabled)
            ts.color.setAlphaF(0.45);
        p.setFont(m_scale->font(ts));
        p.setPen(ts.color);
        const QRectF textBox = row.adjusted(m_in.rowInsets.left() * f, m_in.rowInsets.top() * f,
                                            -m_in.rowInsets.right() * f, -m_in.rowInsets.bottom() * f);
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(o.label, Qt::ElideRight, int(textBox.width())));
    }
}

void OptionsMenuStandard::mouseMoveEvent(QMouseEvent* event)
{
    const int i = rowAt(event->position().toPoint());
    std::optional<QVariant> hovered;
    // Disabled rows count as not hovered, so moving onto one also clears the previous row's hover.
    if (i >= 0 && m_in.options[size_t(i)].enabled)
        hovered = m_in.options[size_t(i)].value;
    setCursor(i >= 0 && m_in.options[size_t(i)].enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void OptionsMenuStandard::leaveEvent(QEvent*)
{
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
}

void OptionsMenuStandard::mousePressEvent(QMouseEvent* event)
{
    // Accepted before the row test, so a press on a gap or a disabled row does not travel on to
    // the parent widget.
    event->accept();
    const int i = rowAt(event->position().toPoint());
    if (i < 0 || !m_in.options[size_t(i)].enabled)
        return;
    if (m_in.onSelected)
        m_in.onSelected(m_in.options[size_t(i)].value);
}

bool OptionsMenuStandard::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = rowAt(help->pos());
        // Only a disabled row with a text shows a tip. Passing the row's rectangle makes Qt hide
        // the tip once the cursor leaves that row.
        if (i >= 0 && !m_in.options[size_t(i)].enabled && !m_in.options[size_t(i)].tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), m_in.options[size_t(i)].tooltip, this, rowRect(i));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace ferrolyn
