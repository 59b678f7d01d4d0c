/*
 * Shows a short message in a floating bar, with at most one bar registered per window. show()
 * dismisses the registered bar, puts the new one into an OverlayEntry, stores it in a property of
 * the anchor's window and starts the timer; current() reads that property and dismiss() clears it.
 * The position goes from the entry's anchor rectangle through sizeHint() and place() back to the
 * entry, again after each move of the anchor or change of scale.
 */
#include "ui/desktop/primitives/snack_bar.h"

#include "core/theme/app_theme.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/overlay_entry.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace ferrolyn {

namespace snack_bar_detail {

// Base units. The maximum includes the padding, which leaves 560 - 2 * 20 = 520 for a line of
// text.
constexpr double kMaxWidth = 560;
constexpr double kPadH = 20;
constexpr double kPadV = 14;
constexpr double kBottomGap = 24;
constexpr double kRadius = 8;
constexpr double kFontSize = 14;
const char* const kWindowProperty = "ferrolynSnackBar";

TextStyle textStyle()
{
    TextStyle s;
    s.pixelSize = kFontSize;
    s.color = QColor(0xF2, 0xF2, 0xF5);
    return s;
}

} // namespace snack_bar_detail

namespace sbd = snack_bar_detail;

// m_entry is still null here, so place() returns at once if the scale callback runs before show()
// has set it.
SnackBar::SnackBar(QWidget* anchor, QString text)
    : m_text(std::move(text)), m_anchor(anchor)
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(m_text);
    m_scale = new ScaleBinding(this, [this] {
        place();
        update();
    });
}

SnackBar* SnackBar::show(QWidget* anchor, const QString& text, std::chrono::milliseconds duration)
{
    if (!anchor || !anchor->window())
        return nullptr;
    if (SnackBar* shown = current(anchor))
        shown->dismiss();
    auto* bar = new SnackBar(anchor, text);
    // The bar is built without a parent, so it is told whose scale to use before it is measured.
    UiScale::setScaleSource(bar, anchor);
    bar->m_entry = new OverlayEntry(anchor, bar);
    // Ties the entry's life to the window instead of the anchor.
    bar->m_entry->setParent(anchor->window());
    bar->m_scale->resolve();
    connect(bar->m_entry, &OverlayEntry::anchorMoved, bar, &SnackBar::place);
    anchor->window()->setProperty(sbd::kWindowProperty, QVariant::fromValue<QObject*>(bar));
    bar->place();
    // Qualified because the static show() hides the inherited one.
    bar->QWidget::show();
    bar->raise();
    QPointer<SnackBar> guard(bar);
    // With the bar as context the timer is dropped when the bar is destroyed earlier, for instance
    // after a click.
    QTimer::singleShot(duration, bar, [guard] {
        if (guard)
            guard->dismiss();
    });
    return bar;
}

SnackBar* SnackBar::current(const QWidget* anchor)
{
    if (!anchor || !anchor->window())
        return nullptr;
    return qobject_cast<SnackBar*>(anchor->window()->property(sbd::kWindowProperty).value<QObject*>());
}

void SnackBar::dismiss()
{
    // Clears the property just when it names this bar, so a late dismissal does not unregister a
    // newer message.
    if (m_anchor && m_anchor->window()
        && m_anchor->window()->property(sbd::kWindowProperty).value<QObject*>() == this)
        m_anchor->window()->setProperty(sbd::kWindowProperty, QVariant());
    hide();
    // The entry owns this widget; deleting it later removes both.
    if (m_entry) {
        OverlayEntry* entry = m_entry;
        // From here on place() does nothing, so an anchor move no longer reaches a bar that is
        // going away.
        m_entry = nullptr;
        entry->deleteLater();
    } else {
        deleteLater();
    }
}

QSize SnackBar::sizeHint() const
{
    const QFontMetrics fm(m_scale->font(sbd::textStyle()));
    const int maxText = m_scale->px(sbd::kMaxWidth - 2 * sbd::kPadH);
    // The height of 10000 is an open limit: the text wraps at maxText and reports the space it
    // really takes, so a short message gets a narrow bar.
    const QRect text = fm.boundingRect(QRect(0, 0, maxText, 10000), Qt::TextWordWrap, m_text);
    return {text.width() + m_scale->px(2 * sbd::kPadH), text.height() + m_scale->px(2 * sbd::kPadV)};
}

void SnackBar::place()
{
    if (!m_entry || !m_anchor)
        return;
    const QRect anchor = m_entry->anchorRect();
    QSize size = sizeHint();
    // Keeps a gap at both sides of a narrow anchor: at scale 1, a 400 wide anchor allows 400 - 48
    // = 352. The lower bound of 1 avoids a zero or negative width.
    size.setWidth(std::min(size.width(), std::max(anchor.width() - m_scale->px(2 * sbd::kBottomGap), 1)));
    const int x = anchor.center().x() - size.width() / 2;
    const int y = anchor.bottom() - m_scale->px(sbd::kBottomGap) - size.height();
    m_entry->setContentGeometry(QRect(QPoint(x, y), size));
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_scale->pxF(sbd::kRadius), m_scale->pxF(sbd::kRadius));
    p.fillPath(shape, QColor(0x32, 0x33, 0x3B));
    p.setPen(QPen(QColor(0x48, 0x4B, 0x55), 1));
    p.drawPath(shape);
    p.setFont(m_scale->font(sbd::textStyle()));
    p.setPen(sbd::textStyle().color);
    // Font and padding must match those in sizeHint(), which reserves the space for them.
    const int padH = m_scale->px(sbd::kPadH);
    const int padV = m_scale->px(sbd::kPadV);
    p.drawText(rect().adjusted(padH, padV, -padH, -padV), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_text);
}

void SnackBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    dismiss();
}

} // namespace ferrolyn
