/*
 * Shows an error bubble over a widget by filtering that widget's events, and draws the error frame
 * behind an input. Entering the area creates an overlay entry holding a label; leaving or hiding
 * the area deletes it. The entry pointer doubles as the shown state. Text or scale changes restyle
 * a shown bubble through rebuild(), which ends in place(), while moves and resizes of the area
 * need place() alone.
 */
#include "ui/desktop/primitives/field_error_tooltip.h"

#include "ui/desktop/primitives/input_chrome.h"
#include "ui/shared/after_frame.h"

#include <QEvent>
#include <QPainter>

namespace ferrolyn {

namespace {

constexpr double kMaxWidth = 220;
constexpr double kGap = 6;
constexpr double kPadH = 8;
constexpr double kPadV = 4;
constexpr double kRadius = 4;
constexpr double kFontSize = 12;

TextStyle bubbleStyle()
{
    TextStyle s;
    s.family = QStringLiteral("Inter");
    s.pixelSize = kFontSize;
    s.lineHeight = 1.3;
    return s;
}

} // namespace

// An area at left 100, top 50 and 200 wide, with a 120 by 24 bubble and a gap of 6, gives x = 100
// + 40 = 140 and y = 50 - 6 - 24 = 20. A bubble wider than the area overhangs both sides equally.
QRect errorBubbleGeometry(const QRect& area, const QSize& bubble, int gap)
{
    const int x = area.left() + (area.width() - bubble.width()) / 2;
    const int y = area.top() - gap - bubble.height();
    return {QPoint(x, y), bubble};
}

FieldErrorTooltip::FieldErrorTooltip(QWidget* area, std::optional<QString> message)
    : QObject(area), m_area(area), m_message(std::move(message))
{
    area->setAttribute(Qt::WA_Hover);
    area->installEventFilter(this);
    m_scale = new ScaleBinding(area, [this] {
        if (isShown())
            rebuild();
    });
    new CloseOverlayOnRouteCovered(area, [this] { return isShown(); }, [this] { hide(); });
}

// The cast holds because show() is the one place that creates the entry, and it passes a QLabel.
QLabel* FieldErrorTooltip::bubble() const { return m_entry ? static_cast<QLabel*>(m_entry->content()) : nullptr; }

void FieldErrorTooltip::setMessage(const std::optional<QString>& message)
{
    if (message == m_message)
        return;
    m_message = message;
    if (!m_message) {
        hide();
        return;
    }
    // The bubble may be hidden or the message cleared before the deferred call runs, so both are
    // checked again then. A new message restyles an open bubble but does not open one.
    runAfterFrame(this, [this] {
        if (isShown() && m_message)
            rebuild();
    });
}

void FieldErrorTooltip::show()
{
    if (!m_area || !m_message || isShown())
        return;
    auto* label = new QLabel;
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    m_entry = new OverlayEntry(m_area, label, {.barrier = false, .onBarrierTap = {}, .ignoresPointer = true});
    rebuild();
}

// Deleting null does nothing, and the QPointer clears itself, so isShown() is false right after.
void FieldErrorTooltip::hide() { delete m_entry.data(); }

void FieldErrorTooltip::rebuild()
{
    QLabel* label = bubble();
    if (!label || !m_message)
        return;
    const double f = m_scale->factor();
    // The style sheet comes first: applying one resets a font set before it.
    label->setStyleSheet(QStringLiteral("QLabel { color: #ffffff; background-color: rgba(31, 32, 38, 230);"
                                        " border-radius: %1px; }")
                             .arg(scaledPx(kRadius, f)));
    label->setFont(m_scale->font(bubbleStyle()));
    // The label renders rich text, so the message is escaped to show characters such as <
    // literally.
    label->setText(QStringLiteral("<div style=\"line-height:130%\">%1</div>").arg(m_message->toHtmlEscaped()));
    label->setContentsMargins(scaledPx(kPadH, f), scaledPx(kPadV, f), scaledPx(kPadH, f), scaledPx(kPadV, f));
    place();
}

void FieldErrorTooltip::place()
{
    QLabel* label = bubble();
    if (!label || !m_entry)
        return;
    const double f = m_scale->factor();
    const int maxWidth = scaledPx(kMaxWidth, f);
    // As wide as the text on one line, wrapped within the maximum width.
    label->setWordWrap(false);
    // With a scaled limit of 220, text that needs 150 px gets a bubble 150 wide; text that needs
    // 400 is held at 220 and wraps, and the height is then computed for that width.
    const int natural = label->sizeHint().width();
    label->setWordWrap(true);
    const int width = std::min(maxWidth, natural);
    const int height = label->heightForWidth(width);
    m_entry->setContentGeometry(errorBubbleGeometry(m_entry->anchorRect(), QSize(width, height), scaledPx(kGap, f)));
}

bool FieldErrorTooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area) {
        switch (event->type()) {
        case QEvent::Enter: show(); break;
        case QEvent::Leave:
        case QEvent::Hide: hide(); break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_area->size().isEmpty())
                hide();
            else
                place();
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

ErrorInputChrome::ErrorInputChrome(QWidget* child, double radius, QWidget* parent)
    : QWidget(parent), m_child(child), m_radius(radius)
{
    // Reparenting makes the frame own the child, which also paints on top of it.
    m_child->setParent(this);
    m_scale = new ScaleBinding(this, [this] { update(); });
}

void ErrorInputChrome::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintErrorChrome(p, QRectF(rect()), m_radius, m_scale->factor());
}

void ErrorInputChrome::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_child->setGeometry(rect());
}

} // namespace ferrolyn
