/*
 * Shows a text bubble below a target widget, either after the pointer has stayed on it for a
 * moment or at once for a fixed time. An event filter on the target drives it: Enter starts the
 * delay timer, whose timeout calls show(), while Leave and Hide take the bubble down. show() wraps
 * a new bubble in an overlay entry, and place() positions it from the entry's anchor, again each
 * time the anchor moves. While m_flashTimer runs, setMessage() and Leave keep their hands off the
 * bubble; its timeout then goes back to the hover message.
 */
#include "ui/desktop/line_items/qty_increment_tooltip.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace ferrolyn {

namespace qty_tooltip_detail {

TextStyle messageStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = 300;
    s.letterSpacing = 0.7;
    s.lineHeight = 1.4;
    s.color = Qt::white;
    return s;
}

// Up arrow (16 x 8, 13 from the left) over a frosted rounded box with the text.
class TooltipBubble : public QWidget {
public:
    // m_scale has to be set before relayout() runs, since both the measuring and the painting read
    // it.
    TooltipBubble(const QString& text, QWidget* scaleSource) : m_text(text)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        UiScale::setScaleSource(this, scaleSource);
        m_scale = new ScaleBinding(this, [this] { relayout(); });
        relayout();
    }
    void relayout()
    {
        const QFont f = m_scale->font(messageStyle());
        const QFontMetrics fm(f);
        const int pad = m_scale->px(10);
        const int maxText = m_scale->px(kQtyTooltipMaxWidth) - 2 * pad;
        const QRect textRect = fm.boundingRect(QRect(0, 0, maxText, 10000), Qt::TextWordWrap, m_text);
        // Qt's font metrics know nothing of the style's line height of 1.4, so the missing 0.4 is
        // added per line: two lines of 20 give 20 * 0.4 * 2 = 16 more pixels.
        const int lineExtra = int(fm.height() * 0.4 * std::max(1, textRect.height() / std::max(1, fm.height())));
        setFixedSize(std::min(m_scale->px(kQtyTooltipMaxWidth), textRect.width() + 2 * pad),
                     m_scale->px(8) + textRect.height() + lineExtra + 2 * pad);
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double arrowH = m_scale->pxF(8);
        const double arrowW = m_scale->pxF(16);
        const double arrowX = m_scale->pxF(13);
        const QColor faint(255, 255, 255, 46);
        QPainterPath arrow;
        arrow.moveTo(arrowX, arrowH);
        arrow.lineTo(arrowX + arrowW / 2, 0);
        arrow.lineTo(arrowX + arrowW, arrowH);
        arrow.closeSubpath();
        p.fillPath(arrow, faint);
        const QRectF box(0, arrowH, width(), height() - arrowH);
        QPainterPath body;
        body.addRoundedRect(box, m_scale->pxF(8), m_scale->pxF(8));
        // Two passes: a nearly opaque dark base, then the same faint white the arrow has.
        p.fillPath(body, QColor(30, 32, 38, 235));
        p.fillPath(body, faint);
        const int pad = m_scale->px(10);
        p.setFont(m_scale->font(messageStyle()));
        p.setPen(Qt::white);
        p.drawText(box.adjusted(pad, pad, -pad, -pad), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
    }

private:
    QString m_text;
    ScaleBinding* m_scale;
};

} // namespace qty_tooltip_detail

// QRect::bottom() is the last row inside the field, hence the + 1: top 100, height 30 and gap 6
// give 129 + 1 + 6 = 136. A field at 700 in an 800 wide window with a 194 wide tooltip is moved
// left to 606. The floor of 0 for maxLeft keeps the clamp bounds in order when the tooltip is
// wider than the window.
QPoint qtyIncrementTooltipTopLeft(const QRect& fieldInWindow, const QSize& tooltip, int windowWidth, int gap)
{
    const int maxLeft = std::max(0, windowWidth - tooltip.width());
    return {std::clamp(fieldInWindow.left(), 0, maxLeft), fieldInWindow.bottom() + 1 + gap};
}

QtyIncrementTooltip::QtyIncrementTooltip(QWidget* target) : QObject(target), m_target(target)
{
    m_hoverDelay.setSingleShot(true);
    m_hoverDelay.setInterval(100);
    // Checks again at timeout, because the message may have been cleared during the delay.
    connect(&m_hoverDelay, &QTimer::timeout, this, [this] {
        if (m_hovered && m_message && !m_message->isEmpty())
            show(*m_message);
    });
    m_flashTimer.setSingleShot(true);
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        hide();
        if (m_hovered && m_message && !m_message->isEmpty())
            show(*m_message);
    });
    target->installEventFilter(this);
}

QtyIncrementTooltip::~QtyIncrementTooltip() { hide(); }

QWidget* QtyIncrementTooltip::content() const { return m_entry ? m_entry->content() : nullptr; }

void QtyIncrementTooltip::setMessage(const std::optional<QString>& message)
{
    if (m_message == message)
        return;
    m_message = message;
    // A running flash keeps its text; the new message is stored and read when the flash timer
    // fires.
    if (m_flashTimer.isActive())
        return;
    if (!m_message || m_message->isEmpty())
        hide();
    else if (isShown())
        show(*m_message);
}

void QtyIncrementTooltip::flash(const QString& text, int ms)
{
    show(text);
    m_flashTimer.start(ms);
}

bool QtyIncrementTooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Enter:
            m_hovered = true;
            m_hoverDelay.start();
            break;
        case QEvent::Leave:
            m_hovered = false;
            m_hoverDelay.stop();
            if (!m_flashTimer.isActive())
                hide();
            break;
        // Hiding the target ends everything, a flash included, so that no timer brings the bubble
        // back later.
        case QEvent::Hide:
            m_hovered = false;
            m_hoverDelay.stop();
            m_flashTimer.stop();
            hide();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QtyIncrementTooltip::show(const QString& text)
{
    if (!m_target || !m_target->isVisible())
        return;
    // The same text is only moved, which avoids building the bubble again.
    if (m_entry && m_shownText == text) {
        place();
        return;
    }
    hide();
    auto* bubble = new qty_tooltip_detail::TooltipBubble(text, m_target);
    OverlayEntryOptions options;
    // The bubble must not take the pointer from the target, or showing it could itself cause a
    // Leave.
    options.ignoresPointer = true;
    m_entry = new OverlayEntry(m_target, bubble, options);
    m_shownText = text;
    connect(m_entry, &OverlayEntry::anchorMoved, this, [this] { place(); });
    place();
}

// Deleting the entry clears the QPointer, which is what isShown() tests.
void QtyIncrementTooltip::hide()
{
    if (m_entry)
        delete m_entry.data();
    m_shownText.clear();
}

void QtyIncrementTooltip::place()
{
    if (!m_entry || !m_entry->content() || !m_entry->window())
        return;
    QWidget* c = m_entry->content();
    const QPoint topLeft = qtyIncrementTooltipTopLeft(m_entry->anchorRect(), c->size(), m_entry->window()->width(),
                                                      scaledPx(6, UiScale::of(m_target)));
    m_entry->setContentGeometry(QRect(topLeft, c->size()));
}

} // namespace ferrolyn
