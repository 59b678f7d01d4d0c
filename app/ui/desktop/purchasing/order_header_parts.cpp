/*
 * Paints and drives three custom controls: an upload tile, a pricing pill and a two-part freight
 * toggle. State comes in from the owner through setInputs() or setState(); apply() turns it into
 * scaled sizes and a cursor and asks for a repaint, and paintEvent() reads what is stored. Clicks
 * go back out through the std::function that the owner supplied. The painted controls create their
 * ScaleBinding before they first call apply(), because apply() measures with it. The toggle paints
 * nothing itself and only passes state to its two segments.
 */
#include "ui/desktop/purchasing/order_header_parts.h"

#include "core/theme/app_theme.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/painted_accessible.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace ferrolyn {

namespace order_header_parts_detail {

constexpr double kSegmentWidth = 124.8;
constexpr double kSegmentHeight = 40;
constexpr double kPillHeight = 40;
constexpr double kCaptionBoxWidth = 140;

const QColor kAmber(0xFF, 0xB5, 0x1F);
const QColor kDarkText(0x15, 0x16, 0x1B);
const QColor kGrey(0x9A, 0x9D, 0xA6);
const QColor kFaintFill(255, 255, 255, 18);

} // namespace order_header_parts_detail

namespace ohp = order_header_parts_detail;

// ---- Upload tile -----------------------------------------------------------------------------------------------

UploadBomButton::UploadBomButton(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("uploadBomButton"));
    setAttribute(Qt::WA_Hover);
    m_scale = new ScaleBinding(this, [this]() { apply(); });
    // The enabled state is handed over as a function that asks isActive(), not as a stored value,
    // so it can follow later setInputs() calls.
    describeAccessible(this, {.role = QAccessible::Button, .enabled = [this]() { return isActive(); }});
    apply();
}

// Replaces the whole input set. If the action goes away while the pointer is over the tile, hover
// and press must be dropped here: isHighlighted() does not ask whether the tile is active, so it
// would go on being painted white.
void UploadBomButton::setInputs(Inputs inputs)
{
    m_in = std::move(inputs);
    if (!isActive()) {
        m_hovered = false;
        m_pressed = false;
    }
    apply();
}

void UploadBomButton::apply()
{
    setFixedSize(m_scale->px(m_in.width), m_scale->px(m_in.height));
    setAccessibleName(m_in.semanticLabel);
    setFocusPolicy(isActive() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Setting the policy to NoFocus does not take focus from a tile that already has it. Clearing
    // it brings focusOutEvent(), which resets m_focused and with it the ring and the highlight.
    if (!isActive() && hasFocus())
        clearFocus();
    update();
}

double UploadBomButton::drawOpacity() const
{
    if (!isActive())
        return 0.5;
    return m_pressed ? 0.9 : 1.0;
}

QStringList UploadBomButton::captionLines() const
{
    // The default label gives UPLOAD BILL and OF MATERIAL. A third line would be cut off by mid(0,
    // 2), and an empty label still yields one empty line, so the layout in paintEvent() has a line
    // to measure.
    return m_in.label.toUpper().split(QLatin1Char('\n')).mid(0, 2);
}

// Keyboard focus swaps the icon just as hover does, because isHighlighted() covers both. The icon
// must change together with the white fill and dark text in paintEvent().
QString UploadBomButton::iconPath() const
{
    return isHighlighted() ? QStringLiteral(":/assets/order_header/upload_bom_hover.svg")
                           : QStringLiteral(":/assets/order_header/upload_bom.svg");
}

void UploadBomButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Applies to the fill, icon and caption drawn below, until the focus ring sets it back to 1.
    p.setOpacity(drawOpacity());
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_scale->pxF(8), m_scale->pxF(8));
    p.fillPath(path, isHighlighted() ? QColor(Qt::white) : ohp::kFaintFill);

    const TextStyle style =
        TextStyle().withSize(12).withWeight(isHighlighted() ? 700 : 400).withColor(isHighlighted() ? ohp::kDarkText : ohp::kGrey);
    const QFont font = m_scale->font(style);
    const QFontMetricsF metrics(font);
    const QStringList lines = captionLines();
    // Both sides of the comparison are scaled, so the choice goes by the unscaled tile height: the
    // default 180 takes the 40 icon, a tile of 100 takes the 28 one.
    const double icon = m_scale->pxF(height() >= m_scale->px(150) ? 40 : 28);
    const double gap = m_scale->pxF(8);
    const double textHeight = metrics.height() * lines.size();
    const double total = icon + gap + textHeight;
    // Icon, gap and caption are centred as one block. With height 180, icon 40, gap 8 and two text
    // lines of 15 the total is 78, so the icon starts at 51 and the caption at 99.
    double y = (height() - total) / 2;
    QSvgRenderer renderer(iconPath());
    renderer.render(&p, QRectF((width() - icon) / 2, y, icon, icon));
    y += icon + gap;
    p.setFont(font);
    p.setPen(style.color);
    const double boxWidth = qMin<double>(width(), m_scale->pxF(ohp::kCaptionBoxWidth));
    for (const QString& line : lines) {
        const QString shown = metrics.elidedText(line, Qt::ElideNone, boxWidth);
        p.drawText(QRectF((width() - boxWidth) / 2, y, boxWidth, metrics.height()), Qt::AlignCenter | Qt::TextSingleLine,
                   shown);
        y += metrics.height();
    }
    if (m_focused) {
        p.setOpacity(1);
        p.setPen(QPen(QColor(0x2F, 0x80, 0xED), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

void UploadBomButton::enterEvent(QEnterEvent*)
{
    if (!isActive())
        return;
    m_hovered = true;
    update();
}

// Dropping the press here means that a release arriving afterwards finds m_pressed false and runs
// nothing.
void UploadBomButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_pressed = false;
    update();
}

void UploadBomButton::mousePressEvent(QMouseEvent* event)
{
    // Accepted even while inactive, so the click ends at the tile instead of passing to the parent
    // widget.
    event->accept();
    if (!isActive() || event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    update();
}

void UploadBomButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Read and cleared before the callback runs, so the tile is already at rest whatever onPressed
    // does to it. Nothing touches the members after the call.
    const bool wasPressed = std::exchange(m_pressed, false);
    update();
    // A left press must have started on the tile and the release must fall inside it. onPressed is
    // copied first, so the running function stays alive even if it leads to setInputs() and the
    // stored one is replaced.
    if (wasPressed && isActive() && rect().contains(event->position().toPoint()))
        if (const auto fn = m_in.onPressed)
            fn();
}

// Return, Enter and Space act on key down, without the pressed look. Other keys, and any key on an
// inactive tile, go to QWidget, which leaves them to the parent.
void UploadBomButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (isActive() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        if (const auto fn = m_in.onPressed)
            fn();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UploadBomButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Focus gained by a mouse click draws no ring; focus by Tab or set from code does.
    const bool shown = isActive() && event->reason() != Qt::MouseFocusReason;
    if (shown != m_focused) {
        m_focused = shown;
        update();
    }
}

void UploadBomButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_focused) {
        m_focused = false;
        update();
    }
}

// ---- UPDATE PRICING --------------------------------------------------------------------------------------------

UpdatePricingButton::UpdatePricingButton(std::optional<double> width, bool active, std::function<void()> action,
                                         QWidget* parent)
    : QWidget(parent), m_width(width), m_active(active), m_action(std::move(action))
{
    setObjectName(QStringLiteral("updatePricingButton"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Update pricing"));
    m_scale = new ScaleBinding(this, [this]() { apply(); });
    describeAccessible(this, {.role = QAccessible::Button, .enabled = [this]() { return m_active; }});
    apply();
}

void UpdatePricingButton::setState(std::optional<double> width, bool active, std::function<void()> action)
{
    m_width = width;
    m_active = active;
    m_action = std::move(action);
    apply();
}

void UpdatePricingButton::apply()
{
    setFixedHeight(m_scale->px(ohp::kPillHeight));
    // Three cases: no width gives 180, a positive width is scaled, and zero or less leaves the
    // current width as it is. An empty optional and 0 are therefore different requests.
    if (m_width && *m_width > 0)
        setFixedWidth(m_scale->px(*m_width));
    else if (!m_width)
        setFixedWidth(m_scale->px(180));
    setCursor(m_active ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    update();
}

void UpdatePricingButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_active)
        p.setOpacity(0.1);
    QPainterPath path;
    // Half the height as the radius makes the ends full semicircles, 20 at a height of 40.
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(path, m_active ? ohp::kAmber : QColor(0x2A, 0x2C, 0x33));
    const QColor text = m_active ? ohp::kDarkText : QColor(Qt::white);
    p.setFont(m_scale->font(TextStyle().withSize(13).withWeight(700).withColor(text)));
    p.setPen(text);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("UPDATE PRICING"));
}

void UpdatePricingButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void UpdatePricingButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Dragging off the pill before letting go cancels the click. The action is copied because
    // running it may lead back to setState(), which replaces m_action.
    if (m_active && rect().contains(event->position().toPoint()))
        if (const auto fn = m_action)
            fn();
}

// ---- Freight term ----------------------------------------------------------------------------------------------

FreightTermSegment::FreightTermSegment(QString label, bool leftSide, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_leftSide(leftSide)
{
    setObjectName(m_leftSide ? QStringLiteral("freightWillCall") : QStringLiteral("freightDelivered"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_label);
    m_scale = new ScaleBinding(this, [this]() { apply(); });
    describeAccessible(this, {.role = QAccessible::Button, .enabled = [this]() { return isTappable(); }});
    apply();
}

void FreightTermSegment::setState(bool selected, bool locked, std::function<void()> onTap)
{
    m_selected = selected;
    m_locked = locked;
    m_onTap = std::move(onTap);
    apply();
}

void FreightTermSegment::apply()
{
    setFixedSize(m_scale->px(ohp::kSegmentWidth), m_scale->px(ohp::kSegmentHeight));
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    update();
}

QColor FreightTermSegment::labelColor() const
{
    // The lock is tested first, so a locked segment stays faint even when it is selected. This is
    // how the Delivered half looks in FreightTermToggle.
    if (m_locked)
        return QColor(255, 255, 255, 60);
    if (m_selected || (m_hovered && isTappable()))
        return Qt::white;
    return ohp::kGrey;
}

void FreightTermSegment::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const double r = m_scale->pxF(8);
    if (m_selected) {
        // The recessed plate, its outer corners rounded on the segment's side.
        QPainterPath plate;
        // The rounded box and the square half overlap. Winding fill counts the overlap as inside,
        // where the default odd-even rule would leave a hole.
        plate.setFillRule(Qt::WindingFill);
        plate.addRoundedRect(box, r, r);
        // The square half lies on the inner side. For the left segment it runs from the centre to
        // the right edge, squaring the corners that meet the other segment.
        const QRectF square = m_leftSide ? QRectF(box.center().x(), box.top(), box.width() / 2, box.height())
                                         : QRectF(box.left(), box.top(), box.width() / 2, box.height());
        plate.addRect(square);
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, QColor(0x0E, 0x0F, 0x13));
        fill.setColorAt(1, QColor(0x22, 0x24, 0x2B));
        p.fillPath(plate.simplified(), fill);
    } else {
        p.fillRect(box, QColor(0x1D, 0x1F, 0x25));
    }
    const QColor color = labelColor();
    p.setFont(m_scale->font(TextStyle().withSize(12).withWeight(700).withColor(color)));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, m_label.toUpper());
}

void FreightTermSegment::enterEvent(QEnterEvent*)
{
    // Recorded even when the segment cannot be tapped; labelColor() asks isTappable() itself
    // before it lightens the text.
    m_hovered = true;
    update();
}

void FreightTermSegment::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void FreightTermSegment::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void FreightTermSegment::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (isTappable() && rect().contains(event->position().toPoint()))
        if (const auto fn = m_onTap)
            fn();
}

FreightTermToggle::FreightTermToggle(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("freightTermToggle"));
    setAccessibleName(QStringLiteral("Freight term"));
    m_willCall = new FreightTermSegment(QStringLiteral("Will Call"), true, this);
    m_delivered = new FreightTermSegment(QStringLiteral("Delivered"), false, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_willCall);
    row->addWidget(m_delivered);
    // The stretch takes up spare width, so the fixed-size segments stay joined at the left.
    row->addStretch(1);
}

void FreightTermToggle::setState(std::optional<QString> term, std::function<void(const QString&)> onChanged,
                                 bool enabled)
{
    // No term is shown as Delivered, while a term that matches neither name leaves both halves
    // unselected.
    const QString shown = term.value_or(QStringLiteral("Delivered"));
    std::function<void()> tapWillCall;
    // While disabled, or without a callback, tapWillCall stays empty, and an empty function makes
    // isTappable() false.
    if (enabled && onChanged)
        tapWillCall = [onChanged]() { onChanged(QStringLiteral("Will Call")); };
    m_willCall->setState(shown == QStringLiteral("Will Call"), false, tapWillCall);
    // Locked with no action in every case, so this half only displays the term.
    m_delivered->setState(shown == QStringLiteral("Delivered"), true, {});
}

} // namespace ferrolyn
