/*
 * Draws the building blocks of the order-confirmed cards and turns mouse and key input into the
 * callbacks they were given. The pressable base tracks hover and press and runs the tap, while its
 * subclasses supply size, opacity and painting. Text and gaps follow the UI scale, but pictures go
 * through picturePx, which cancels the scale. A thumb click travels from the thumb button to the
 * feedback row and on to the row's callback; the marked thumb changes only when setSelected is
 * called on the row.
 */
#include "ui/desktop/order_management/order_confirmed/order_confirmed_parts.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/order_management/shared/om_picture.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

namespace order_confirmed_parts_detail {

// A picture of `size` on-screen pixels: the base units are size / s, which the scale turns back into size.
double pictureUnits(double size, const QWidget* widget)
{
    // At scale 1.5 a 24-pixel picture becomes 16 units. A zero or negative scale would break the
    // division, so the size then passes through unchanged.
    const double s = UiScale::of(widget);
    return s > 0 ? size / s : size;
}

// Both steps must read the scale of the same widget, or the division and the multiplication would
// not cancel out.
int picturePx(double size, const QWidget* widget)
{
    return scaledPx(pictureUnits(size, widget), UiScale::of(widget));
}

TextStyle titleStyle()
{
    TextStyle s;
    s.pixelSize = 34;
    s.weight = 800;
    s.letterSpacing = 0.5;
    return s;
}

TextStyle linkStyle()
{
    TextStyle s;
    s.pixelSize = 15;
    s.weight = 600;
    return s;
}

TextStyle ctaStyle()
{
    TextStyle s;
    s.pixelSize = 18;
    s.weight = 700;
    s.letterSpacing = 0.5;
    return s;
}

} // namespace order_confirmed_parts_detail

namespace ocp = order_confirmed_parts_detail;

OrderConfirmedTitle::OrderConfirmedTitle(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    // The ignored horizontal policy keeps a long title from widening the card; paintEvent cuts the
    // text instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_scale = new ScaleBinding(this, [this] {
        setFont(m_scale->font(ocp::titleStyle()));
        setFixedHeight(QFontMetrics(font()).height());
    });
    // Repeats the callback's work so that the font and the one-line height are set before any
    // scale change arrives.
    setFont(m_scale->font(ocp::titleStyle()));
    setFixedHeight(QFontMetrics(font()).height());
}

void OrderConfirmedTitle::paintEvent(QPaintEvent*)
{
    // One line, centred, cut off at the edges when too long.
    QPainter p(this);
    p.setFont(font());
    p.setPen(Qt::white);
    p.setClipRect(rect());
    // With a width of 300, a 200-pixel text starts at x = 50. A 400-pixel text starts at 0 instead
    // of -50, so its beginning stays readable and only the last 100 pixels are clipped.
    const int w = QFontMetrics(font()).horizontalAdvance(text());
    const QRect box((width() - std::max(w, 0)) / 2, 0, w, height());
    p.drawText(w > width() ? QRect(0, 0, w, height()) : box, Qt::AlignVCenter | Qt::AlignLeft, text());
}

OrderConfirmedEnvelopeIcon::OrderConfirmedEnvelopeIcon(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OrderConfirmedEnvelopeIcon::sizeHint() const
{
    const int side = ocp::picturePx(45, this);
    return {side, side};
}

void OrderConfirmedEnvelopeIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintOrderManagementPicture(p, QStringLiteral("assets/common_assets/EmailIcon.svg"), QRectF(rect()));
}

// onTap may be empty, as it is for the ghost link; hover and press still change the look, and the
// release handler checks before calling. A scale change needs updateGeometry as well as a repaint,
// because the subclasses compute their size hints from the scale.
OrderConfirmedPressable::OrderConfirmedPressable(const QString& label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_label(label), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setAttribute(Qt::WA_Hover);
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

void OrderConfirmedPressable::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void OrderConfirmedPressable::leaveEvent(QEvent* event)
{
    m_hovered = false;
    // Leaving also drops the press, so a release that arrives afterwards runs no tap.
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

// Only the left button arms a tap, but every press is accepted so that it does not travel on to
// the parent widget.
void OrderConfirmedPressable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    event->accept();
}

// A tap needs an armed press and a left release inside the widget. Releasing any button disarms
// it, so a right release during a left press cancels the tap. The state is reset before the
// callback, which therefore sees the button as released, and no member is used after it returns.
void OrderConfirmedPressable::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

OrderConfirmedGhostLink::OrderConfirmedGhostLink(const QString& label, QWidget* parent)
    : OrderConfirmedPressable(label, nullptr, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize OrderConfirmedGhostLink::sizeHint() const
{
    const QFontMetrics fm(m_scale->font(ocp::linkStyle()));
    const int arrow = ocp::picturePx(24, this);
    // The arrow keeps its screen size while the text scales, so whichever is taller sets the
    // height.
    return {arrow + m_scale->px(8) + fm.horizontalAdvance(m_label), std::max(arrow, fm.height()) + m_scale->px(6)};
}

void OrderConfirmedGhostLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(currentOpacity());
    const int arrow = ocp::picturePx(24, this);
    const QRectF arrowBox(0, (height() - arrow) / 2.0, arrow, arrow);
    p.save();
    // setOpacity replaces the previous value instead of multiplying, so the product is formed
    // here. Idle, the arrow draws at 1.0 * 0.7 = 0.7; pressed under the pointer, at 0.7 * 1.0 =
    // 0.7. The restore below gives the label back its own opacity.
    p.setOpacity(currentOpacity() * arrowOpacity());
    paintOrderManagementPicture(p, QStringLiteral("assets/common_assets/icon-right-arrow.svg"), arrowBox);
    p.restore();
    p.setFont(m_scale->font(ocp::linkStyle()));
    p.setPen(Qt::white);
    // Uses the same arrow width and 8-unit gap as sizeHint; change both together or the label gets
    // cut off.
    const QRect textBox(arrow + m_scale->px(8), 0, width() - arrow - m_scale->px(8), height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               m_label);
}

OrderConfirmedPrimaryCta::OrderConfirmedPrimaryCta(const QString& label, std::function<void()> onTap, QWidget* parent)
    : OrderConfirmedPressable(label, std::move(onTap), parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without a focus policy the button would never receive the keys handled in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

QSize OrderConfirmedPrimaryCta::sizeHint() const
{
    return {m_scale->px(300), m_scale->px(56)};
}

void OrderConfirmedPrimaryCta::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(currentOpacity());
    QPainterPath path;
    const double r = m_scale->pxF(12);
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, AppTokens::dark().accentGradient.toLinearGradient(QRectF(rect())));
    p.setFont(m_scale->font(ocp::ctaStyle()));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

// Return, Enter and Space run the callback on key press, without touching m_pressed, so the look
// does not change. Other keys, or any key when there is no callback, go to QWidget, which lets the
// parent have them.
void OrderConfirmedPrimaryCta::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

OrderConfirmedCloseButton::OrderConfirmedCloseButton(std::function<void()> onTap, QWidget* parent)
    : OrderConfirmedPressable(QStringLiteral("Close dialog"), std::move(onTap), parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OrderConfirmedCloseButton::sizeHint() const
{
    const int side = ocp::picturePx(20, this);
    return {side, side};
}

void OrderConfirmedCloseButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(currentOpacity());
    paintOrderManagementPicture(p, QStringLiteral("assets/common_assets/close-icon.svg"), QRectF(rect()));
}

// Not built on the pressable base: it has no hover or press look, and its picture depends on the
// selection alone.
OrderConfirmedThumbButton::OrderConfirmedThumbButton(bool isDown, const QString& semanticLabel,
                                                     std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_isDown(isDown), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(semanticLabel);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Changes only the look and the accessible description and never runs onTap, so the row can set
// the state without causing another report.
void OrderConfirmedThumbButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

// The pictures named "hover" stand for the selected state; the pointer position plays no part.
QString OrderConfirmedThumbButton::picturePath() const
{
    if (m_isDown)
        return m_selected ? QStringLiteral("assets/common_assets/thumbs-down-hover.svg")
                          : QStringLiteral("assets/common_assets/ThumbsDown.svg");
    return m_selected ? QStringLiteral("assets/common_assets/thumbs-up-hover.svg")
                      : QStringLiteral("assets/common_assets/ThumbsUp.svg");
}

QSize OrderConfirmedThumbButton::sizeHint() const
{
    return {ocp::picturePx(48, this), ocp::picturePx(46, this)};
}

void OrderConfirmedThumbButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintOrderManagementPicture(p, picturePath(), QRectF(rect()));
}

void OrderConfirmedThumbButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

OrderConfirmedFeedbackRow::OrderConfirmedFeedbackRow(const QString& question, const QString& prompt,
                                                     OrderConfirmedFeedback selected,
                                                     std::function<void(OrderConfirmedFeedback)> onSelect,
                                                     QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect))
{
    setAccessibleName(question);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::RichText);
    // Escaping must come before the line breaks are put in, or the <br> tags would be escaped too:
    // "A < B\nC" becomes "A &lt; B<br>C". The prompt follows in italics.
    m_text->setText(question.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                    + QStringLiteral(" <i>") + prompt.toHtmlEscaped() + QStringLiteral("</i>"));
    m_text->setWordWrap(true);
    m_up = new OrderConfirmedThumbButton(false, question + QStringLiteral(" thumbs up"),
                                         [this] { if (m_onSelect) m_onSelect(OrderConfirmedFeedback::thumbsUp); }, this);
    m_down = new OrderConfirmedThumbButton(true, question + QStringLiteral(" thumbs down"),
                                           [this] { if (m_onSelect) m_onSelect(OrderConfirmedFeedback::thumbsDown); },
                                           this);
    row->addWidget(m_text, 1);
    row->addWidget(m_up, 0, Qt::AlignVCenter);
    row->addWidget(m_down, 0, Qt::AlignVCenter);
    setSelected(selected);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

// Comparing both thumbs with one value means at most one is marked; none clears both.
void OrderConfirmedFeedbackRow::setSelected(OrderConfirmedFeedback selected)
{
    m_up->setSelected(selected == OrderConfirmedFeedback::thumbsUp);
    m_down->setSelected(selected == OrderConfirmedFeedback::thumbsDown);
}

void OrderConfirmedFeedbackRow::applyScale()
{
    TextStyle s;
    s.pixelSize = 18;
    s.weight = 700;
    m_text->setFont(m_scale->font(s));
    m_text->setStyleSheet(QStringLiteral("color: white;"));
    layout()->setSpacing(m_scale->px(12));
    // The thumb buttons have no scale binding of their own, so the row asks the layout to read
    // their size hints again.
    m_up->updateGeometry();
    m_down->updateGeometry();
}

} // namespace ferrolyn
