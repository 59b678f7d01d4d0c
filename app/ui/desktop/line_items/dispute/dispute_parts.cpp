/*
 * Paints and drives the small widgets around a disputed order line: pill buttons, status marks,
 * the cancel menu, the coloured card edge and the pieces of a canceled line. Each widget reads its
 * sizes through a ScaleBinding, whose callback measures, places or repaints it again, so sizeHint
 * and paintEvent have to use the same fonts and paddings. Actions come in as std::function values.
 * The cancel button and the canceled-line banner do not flip themselves: a click calls the toggle
 * callback, and the open state changes when someone calls setOpen. Opening the cancel button puts
 * a panel into an overlay, and its two options run the button's stored actions.
 */
#include "ui/desktop/line_items/dispute/dispute_parts.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/primitives/small_painters.h"
#include "ui/shared/frosted_backdrop.h"
#include "ui/shared/overlay_entry.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace ferrolyn {

namespace dispute_colors {
QColor green() { return AppTokens::dark().success; }
QColor red() { return AppTokens::dark().danger; }
QColor amber() { return AppTokens::dark().warning; }
QColor orange() { return AppTokens::dark().severityMedium; }
QColor lightGrey() { return AppTokens::dark().textMuted; }
// The switch has no default label, so a compiler that warns about unhandled enum values will point
// here when a tone is added. Until it gets a case, such a tone would come out white, like plain.
QColor tone(dispute_rules::Tone t)
{
    switch (t) {
    case dispute_rules::Tone::green:
        return green();
    case dispute_rules::Tone::red:
        return red();
    case dispute_rules::Tone::amber:
        return amber();
    case dispute_rules::Tone::orange:
        return orange();
    case dispute_rules::Tone::plain:
        break;
    }
    return Qt::white;
}
} // namespace dispute_colors

namespace dispute_parts_detail {

// Used both to measure and to paint the labels of the action button and the cancel button. A
// second style in one of those places would make the label too wide or too narrow for its pill.
TextStyle pillStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = 500;
    return s;
}

// Qt reports the main Return key and the keypad Enter key as different codes, so both are tested.
bool isActivationKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

const QString& dropdownArrowPath()
{
    static const QString path = QStringLiteral(":/assets/order_management/dropdown_arrow.svg");
    return path;
}

// Draws the arrow centred in the box, rotated by turn, which counts full turns: 0.5 gives 180
// degrees, so the arrow is flipped. The colours in the SVG do not matter, since the tint replaces
// them.
void paintArrow(QPainter& p, const QRectF& box, double turn, const QColor& tint)
{
    static QSvgRenderer renderer(dropdownArrowPath());
    // Rendered at twice the box size, so a 20 px box gets a 40 by 40 image. The spare pixels keep
    // the edges smooth when the arrow is rotated or shown on a dense screen.
    QImage image(box.size().toSize() * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the finished image is drawn through p.
        QPainter ip(&image);
        renderer.render(&ip, QRectF(QPointF(0, 0), image.size()));
        // SourceIn keeps the alpha already in the image and takes the colour from the fill, so the
        // tint lands on the arrow's shape and the rest stays transparent.
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(image.rect(), tint);
    }
    p.save();
    // Moving the origin to the centre of the box makes the rotation turn the arrow in place. The
    // image is then drawn from minus half its size.
    p.translate(box.center());
    p.rotate(turn * 360.0);
    p.drawImage(QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()), image);
    p.restore();
}

} // namespace dispute_parts_detail

void paintOrderDropdownArrow(QPainter& painter, const QRectF& box, double turn, const QColor& tint)
{
    dispute_parts_detail::paintArrow(painter, box, turn, tint);
}

using dispute_parts_detail::isActivationKey;
using dispute_parts_detail::pillStyle;

// ---- DisputeActionButton

DisputeActionButton::DisputeActionButton(const QString& label, std::function<void()> onTap, std::optional<QColor> color,
                                         bool dimWhenDisabled, QWidget* parent)
    : QWidget(parent), m_label(label), m_onTap(std::move(onTap)), m_color(std::move(color)), m_dim(dimWhenDisabled),
      m_scale(new ScaleBinding(this, [this] { updateGeometry(); update(); }))
{
    setObjectName(label);
    setAccessibleName(label);
    setAttribute(Qt::WA_Hover);
    applyState();
}

void DisputeActionButton::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void DisputeActionButton::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    applyState();
}

void DisputeActionButton::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

void DisputeActionButton::setDimWhenDisabled(bool dim)
{
    m_dim = dim;
    update();
}

void DisputeActionButton::setMinimumLogicalWidth(double width)
{
    m_minWidth = width;
    updateGeometry();
}

void DisputeActionButton::setMaximumLogicalWidth(double width)
{
    m_maxWidth = width;
    updateGeometry();
}

// Brings cursor, focus policy and hover in line with isActive(). It has to run after each change
// of m_onTap, which is why the constructor and setOnTap both end with it. Clearing the hover keeps
// a button that went inactive under the pointer from showing up lit when it becomes active again.
void DisputeActionButton::applyState()
{
    const bool active = isActive();
    setCursor(active ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    if (!active)
        m_hovered = false;
    update();
}

QColor DisputeActionButton::labelColor() const
{
    return actionButtonLabelColor(m_hovered && isActive(), m_color);
}

// An inactive button fades to 0.3 only if dimming was asked for; otherwise it is painted at full
// strength, and the cursor and missing focus are what tell it apart.
double DisputeActionButton::paintOpacity() const
{
    return !isActive() && m_dim ? 0.3 : 1.0;
}

QSize DisputeActionButton::sizeHint() const
{
    const QFontMetricsF fm(m_scale->font(pillStyle()));
    // The 32 covers both side paddings, 16 each, because the label is drawn centred. The minimum
    // wins over the maximum: at scale 1, a width of 200 with minimum 150 and maximum 120 ends as
    // min(200, max(120, 150)) = 150. A maximum of zero or less means no limit.
    double w = fm.horizontalAdvance(m_label) + m_scale->pxF(32);
    w = std::max(w, m_scale->pxF(m_minWidth));
    if (m_maxWidth > 0)
        w = std::min(w, std::max(m_scale->pxF(m_maxWidth), m_scale->pxF(m_minWidth)));
    return QSize(int(std::ceil(w)), m_scale->px(28));
}

void DisputeActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(paintOpacity());
    // Half a pixel in on each side, because a 1 px pen is centred on its path; without it, half of
    // the outline would fall outside the widget. The stronger outline alpha of 140 marks keyboard
    // focus.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    p.setPen(QPen(QColor(255, 255, 255, hasFocus() ? 140 : 40), 1));
    p.setBrush(QColor(255, 255, 255, m_hovered && isActive() ? 26 : 13));
    p.drawRoundedRect(r, radius, radius);
    p.setFont(m_scale->font(pillStyle()));
    p.setPen(labelColor());
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

void DisputeActionButton::enterEvent(QEnterEvent*)
{
    if (isActive()) {
        m_hovered = true;
        update();
    }
}

void DisputeActionButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void DisputeActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        // Runs a copy, since the tap may lead the owner to call setOnTap, which would replace
        // m_onTap while it is still executing. The other callbacks below are copied for the same
        // reason.
        auto tap = m_onTap;
        tap();
    }
}

void DisputeActionButton::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is excluded so that holding the key down fires the action once. Repeats go on to
    // the base class like any unhandled key.
    if (isActivationKey(event->key()) && m_onTap && !event->isAutoRepeat()) {
        auto tap = m_onTap;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- status icon

void paintDisputeStatusIcon(QPainter& p, const QRectF& box, dispute_rules::StatusIcon kind)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    const double h = box.height();
    const QPointF o = box.topLeft();
    if (kind == dispute_rules::StatusIcon::check) {
        // Pen width and points are fractions of the box, so the check keeps its proportions: 1.4
        // px wide in a 12 px box, 2.8 px in a 24 px one.
        QPen pen(dispute_colors::green(), 1.4 * w / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(o + QPointF(0.09 * w, 0.55 * h));
        path.lineTo(o + QPointF(0.42 * w, 0.83 * h));
        path.lineTo(o + QPointF(0.92 * w, 0.22 * h));
        p.drawPath(path);
    } else {
        p.setPen(Qt::NoPen);
        // Every kind other than check and redTriangle ends up orange here. The shape points right:
        // in a 12 px box the tip is at (9, 6) and the base runs along x = 3 from about y = 1 to y
        // = 11.
        p.setBrush(kind == dispute_rules::StatusIcon::redTriangle ? dispute_colors::red() : dispute_colors::orange());
        const QPointF pts[3] = {o + QPointF(0.75 * w, 0.5 * h), o + QPointF(0.25 * w, 0.917 * h),
                                o + QPointF(0.25 * w, 0.083 * h)};
        p.drawPolygon(pts, 3);
    }
    p.restore();
}

DisputeStatusIcon::DisputeStatusIcon(dispute_rules::StatusIcon kind, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_scale(new ScaleBinding(this, [this] {
          setFixedSize(m_scale->px(12), m_scale->px(12));
          update();
      }))
{
    setFixedSize(m_scale->px(12), m_scale->px(12));
}

void DisputeStatusIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintDisputeStatusIcon(p, QRectF(rect()), m_kind);
}

// ---- CounterStatusLine

CounterStatusLine::CounterStatusLine(dispute_rules::CounterStatus status, bool compact, QWidget* parent)
    : QWidget(parent), m_status(status), m_compact(compact),
      m_scale(new ScaleBinding(this, [this] { updateGeometry(); update(); }))
{
    setAccessibleName(text());
}

QString CounterStatusLine::text() const
{
    return dispute_rules::counterStatusText(m_status);
}

// The compact form is orange whatever the status. In the full form red is kept for a rejected
// counter and all other statuses are grey.
QColor CounterStatusLine::color() const
{
    if (m_compact)
        return dispute_colors::orange();
    return m_status == dispute_rules::CounterStatus::rejected ? dispute_colors::red() : dispute_colors::lightGrey();
}

QSize CounterStatusLine::sizeHint() const
{
    TextStyle s;
    s.pixelSize = 12;
    // Italic is set on the scaled font before measuring, exactly as paintEvent does, because
    // italic text can have a different width from upright text.
    QFont f = m_scale->font(s);
    f.setItalic(true);
    const QFontMetricsF fm(f);
    const double textW = fm.horizontalAdvance(text());
    if (m_compact)
        return QSize(int(std::ceil(textW)) + 2, int(std::ceil(fm.height())));
    // 3 above, 8 below, 10 from the right edge.
    return QSize(int(std::ceil(textW + m_scale->pxF(10))), int(std::ceil(fm.height() + m_scale->pxF(11))));
}

void CounterStatusLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TextStyle s;
    s.pixelSize = 12;
    QFont f = m_scale->font(s);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(color());
    // The full form takes out the margins that sizeHint added: 3 above and 8 below make its 11,
    // and 10 on the right. Changing one place without the other would cut or shift the text.
    QRect box = rect();
    if (!m_compact)
        box = box.adjusted(0, m_scale->px(3), -m_scale->px(10), -m_scale->px(8));
    p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text());
}

// ---- menu

DisputeMenuOption::DisputeMenuOption(const QString& label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_label(label), m_onTap(std::move(onTap)),
      m_scale(new ScaleBinding(this, [this] { updateGeometry(); update(); }))
{
    setObjectName(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

// A fixed size rather than one measured from the label, so the switch to bold text when the option
// is lit does not move anything in the menu.
QSize DisputeMenuOption::sizeHint() const
{
    return QSize(m_scale->px(156), m_scale->px(32));
}

void DisputeMenuOption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Keyboard focus lights an option the same way as the pointer does. The text turns dark at the
    // same time, because white would vanish on the nearly white fill.
    const bool lit = m_hovered || hasFocus();
    if (lit) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawRoundedRect(QRectF(rect()), m_scale->pxF(6), m_scale->pxF(6));
    }
    TextStyle s;
    s.pixelSize = 13;
    s.weight = lit ? 700 : 400;
    p.setFont(m_scale->font(s));
    p.setPen(lit ? QColor(0x19, 0x1A, 0x20) : QColor(Qt::white));
    p.drawText(rect().adjusted(m_scale->px(12), 0, -m_scale->px(8), 0), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

void DisputeMenuOption::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void DisputeMenuOption::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void DisputeMenuOption::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        auto tap = m_onTap;
        tap();
    }
}

void DisputeMenuOption::keyPressEvent(QKeyEvent* event)
{
    if (isActivationKey(event->key()) && m_onTap) {
        auto tap = m_onTap;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

CancelDropdownPanel::CancelDropdownPanel(std::function<void()> onCancelLine, std::function<void()> onRevertToOriginal,
                                         QWidget* parent)
    : QWidget(parent), m_cancelLine(new DisputeMenuOption(QStringLiteral("Cancel Line"), std::move(onCancelLine), this)),
      m_revert(new DisputeMenuOption(QStringLiteral("Revert to Original"), std::move(onRevertToOriginal), this)),
      m_scale(new ScaleBinding(this, [this] { relayout(); }))
{
    setObjectName(QStringLiteral("dispute.cancelMenu"));
    relayout();
}

QSize CancelDropdownPanel::sizeHint() const
{
    // 164 wide, 4 inside, two 32-px options 4 apart.
    return QSize(m_scale->px(164), m_scale->px(4 + 32 + 4 + 32 + 4));
}

void CancelDropdownPanel::setBackdrop(const QImage& backdrop)
{
    m_backdrop = backdrop;
    update();
}

// Places the options by hand, without a layout. At scale 1 each is 164 - 2 * 4 = 156 wide; the
// first starts at y = 4, the second at 4 + 32 + 4 = 40 and ends at 72, which leaves 4 of the 76 px
// height below it.
void CancelDropdownPanel::relayout()
{
    const int m = m_scale->px(4);
    const int w = m_scale->px(164) - 2 * m;
    const int h = m_scale->px(32);
    m_cancelLine->setGeometry(m, m, w, h);
    m_revert->setGeometry(m, m + h + m, w, h);
    resize(sizeHint());
    update();
}

void CancelDropdownPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double radius = m_scale->pxF(8);
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // The clip cuts the rectangular backdrop to the rounded shape. The grey fill on top is
    // translucent, so the backdrop shows through it; with a null backdrop just the fill is
    // painted. Clipping is switched off again before the outline, so its outer edge is not shaved.
    p.setClipPath(shape);
    if (!m_backdrop.isNull())
        p.drawImage(QRectF(rect()), m_backdrop);
    p.fillPath(shape, QColor(0x5A, 0x5C, 0x66, 200));
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

CancelDropdownButton::CancelDropdownButton(std::function<void()> onToggle, std::function<void()> onCancelLine,
                                           std::function<void()> onRevertToOriginal, QWidget* parent)
    : QWidget(parent), m_onToggle(std::move(onToggle)), m_onCancelLine(std::move(onCancelLine)),
      m_onRevert(std::move(onRevertToOriginal)), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
          placeMenu();
      }))
{
    setObjectName(QStringLiteral("dispute.cancelButton"));
    setAccessibleName(QStringLiteral("Cancel"));
    setButtonEnabled(true);
}

CancelDropdownButton::~CancelDropdownButton() = default;

// Affects the pill itself: its mouse and key handlers check m_enabled. A menu that is already open
// is left open, and a tap on its barrier still calls the toggle.
void CancelDropdownButton::setButtonEnabled(bool enabled)
{
    m_enabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

// Also reaches a menu that is already open, because the panel's options and the barrier look up
// these members when they are clicked instead of holding their own copies.
void CancelDropdownButton::setActions(std::function<void()> onToggle, std::function<void()> onCancelLine,
                                      std::function<void()> onRevertToOriginal)
{
    m_onToggle = std::move(onToggle);
    m_onCancelLine = std::move(onCancelLine);
    m_onRevert = std::move(onRevertToOriginal);
}

// Null while the menu is closed, so callers have to check the result.
CancelDropdownPanel* CancelDropdownButton::panel() const
{
    return m_overlay ? qobject_cast<CancelDropdownPanel*>(m_overlay->content()) : nullptr;
}

// Does not call m_onToggle, so the owner can call it from inside the toggle callback without a
// loop. Repeating the current state does nothing.
void CancelDropdownButton::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (open)
        showMenu();
    else
        hideMenu();
    update();
}

void CancelDropdownButton::showMenu()
{
    if (m_overlay)
        return;
    auto* content = new CancelDropdownPanel([this] { if (m_onCancelLine) { auto f = m_onCancelLine; f(); } },
                                            [this] { if (m_onRevert) { auto f = m_onRevert; f(); } });
    UiScale::setScaleSource(content, this);
    OverlayEntryOptions options;
    options.barrier = true;
    // A tap outside asks for a toggle instead of closing the overlay here. That way m_open and the
    // owner's own record of the state change together, through setOpen.
    options.onBarrierTap = [this] {
        if (m_onToggle) {
            auto f = m_onToggle;
            f();
        }
    };
    m_overlay = std::make_unique<OverlayEntry>(this, content, options);
    connect(m_overlay.get(), &OverlayEntry::anchorMoved, this, [this] { placeMenu(); });
    // Placed before the backdrop is made, so the content already has its size and position when
    // the image for it is produced.
    placeMenu();
    content->setBackdrop(frostedBackdropFor(content, 8));
}

void CancelDropdownButton::hideMenu()
{
    m_overlay.reset();
}

// Puts the menu above the button with right edges aligned. It runs on opening, when the anchor
// moves and when the scale changes, so it has to cope with there being no overlay.
void CancelDropdownButton::placeMenu()
{
    if (!m_overlay || !m_overlay->content())
        return;
    const QRect anchor = m_overlay->anchorRect();
    const QSize size = m_overlay->content()->sizeHint();
    const int gap = m_scale->px(2);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. At scale 1, an anchor
    // at x = 100, y = 300 and 90 wide gives 189 + 1 - 164 = 26 for the left edge and 300 - 2 - 76
    // = 222 for the top.
    m_overlay->setContentGeometry(QRect(anchor.right() + 1 - size.width(), anchor.top() - gap - size.height(),
                                        size.width(), size.height()));
}

QSize CancelDropdownButton::sizeHint() const
{
    const QFontMetricsF fm(m_scale->font(pillStyle()));
    // From left to right: 14 padding, the text, 10 to the divider, 1 for the divider, 6 gap, 20
    // arrow, 8 padding. paintEvent places its parts with the same numbers, so the two must be
    // changed together.
    const double w = m_scale->pxF(14) + fm.horizontalAdvance(QStringLiteral("Cancel")) + m_scale->pxF(10 + 1 + 6 + 20 + 8);
    return QSize(int(std::ceil(w)), m_scale->px(28));
}

void CancelDropdownButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_enabled ? 1.0 : 0.5);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(255, 255, 255, hasFocus() ? 140 : 40), 1));
    p.setBrush(QColor(255, 255, 255, m_open ? 26 : 13));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QColor ink = m_open ? QColor(Qt::white) : QColor(255, 255, 255, 128);
    p.setFont(m_scale->font(pillStyle()));
    p.setPen(ink);
    const QFontMetricsF fm(p.font());
    const double textW = fm.horizontalAdvance(QStringLiteral("Cancel"));
    const double left = m_scale->pxF(14);
    p.drawText(QRectF(left, 0, textW + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Cancel"));
    const double dividerX = left + textW + m_scale->pxF(10);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(QPointF(dividerX, height() * 0.25), QPointF(dividerX, height() * 0.75));
    const double arrow = m_scale->pxF(20);
    dispute_parts_detail::paintArrow(p, QRectF(dividerX + m_scale->pxF(6), (height() - arrow) / 2, arrow, arrow),
                                     m_open ? 0.5 : 0.0, ink);
}

void CancelDropdownButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_enabled && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onToggle) {
        auto f = m_onToggle;
        f();
    }
}

void CancelDropdownButton::keyPressEvent(QKeyEvent* event)
{
    // Escape is taken only while the menu is open, where a toggle closes it. Otherwise it goes to
    // the base class, so a surrounding widget can still react to it.
    if (m_enabled && m_onToggle && (isActivationKey(event->key()) || (m_open && event->key() == Qt::Key_Escape))) {
        auto f = m_onToggle;
        f();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CancelDropdownButton::hideEvent(QHideEvent* event)
{
    // The menu is not drawn while the pill is off screen.
    if (m_overlay && m_overlay->content())
        m_overlay->content()->hide();
    QWidget::hideEvent(event);
}

// ---- DisputeCardLeftBorder

DisputeCardLeftBorder::DisputeCardLeftBorder(const QColor& color, QWidget* parent)
    : QWidget(parent), m_color(color), m_scale(new ScaleBinding(this, [this] { update(); }))
{
    // Lets clicks and hover pass through to whatever lies underneath, since this widget spans the
    // whole card and not just the coloured strip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DisputeCardLeftBorder::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void DisputeCardLeftBorder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    const double r = m_scale->pxF(13);
    const double inset = m_scale->pxF(4);
    QPainterPath outer;
    outer.addRoundedRect(card, r, r);
    // The card starting 4 px in, its left corners elliptical (9 by 13).
    const QRectF in = card.adjusted(inset, 0, 0, 0);
    // 4 px inset plus 9 px gives 13, the outer radius. Both outlines therefore meet 13 px from the
    // left on the top and bottom edges, and the strip thins out to nothing there instead of ending
    // abruptly.
    const double rx = m_scale->pxF(9);
    QPainterPath inner;
    // The outline runs clockwise from the top left. arcTo counts angles counter-clockwise from
    // three o'clock, so each corner sweeps -90; the first goes from 90, the top, to 0, the right
    // side.
    inner.moveTo(in.left() + rx, in.top());
    inner.lineTo(in.right() - r, in.top());
    inner.arcTo(QRectF(in.right() - 2 * r, in.top(), 2 * r, 2 * r), 90, -90);
    inner.lineTo(in.right(), in.bottom() - r);
    inner.arcTo(QRectF(in.right() - 2 * r, in.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    inner.lineTo(in.left() + rx, in.bottom());
    inner.arcTo(QRectF(in.left(), in.bottom() - 2 * r, 2 * rx, 2 * r), 270, -90);
    inner.lineTo(in.left(), in.top() + r);
    inner.arcTo(QRectF(in.left(), in.top(), 2 * rx, 2 * r), 180, -90);
    inner.closeSubpath();
    // The right-hand corners of both shapes coincide, so the subtraction leaves just the strip
    // along the left.
    p.fillPath(outer.subtracted(inner), m_color);
    // The elliptical left corners reach further out than round ones of radius 13. The two slivers
    // between them get a faint white.
    QPainterPath plain;
    plain.addRoundedRect(in, r, r);
    p.fillPath(inner.subtracted(plain), QColor(255, 255, 255, 10));
}

// ---- DisputeBadge

DisputeBadge::DisputeBadge(int count, QWidget* parent)
    : QWidget(parent), m_count(count), m_scale(new ScaleBinding(this, [this] { updateGeometry(); update(); }))
{
    setAccessibleName(QStringLiteral("%1 counters").arg(count));
}

QSize DisputeBadge::sizeHint() const
{
    TextStyle s;
    s.pixelSize = 11;
    s.weight = 700;
    const QFontMetricsF fm(m_scale->font(s));
    return QSize(int(std::ceil(fm.horizontalAdvance(text()) + m_scale->pxF(8 + 4 + 9 + 7))), m_scale->px(18));
}

void DisputeBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize hint = sizeHint();
    // A lower box (a row's corner above its amount) gets a lower pill, never a clipped one.
    const double chipH = std::min<double>(height(), hint.height());
    // The pill sits at the right edge and is centred vertically. At scale 1 its normal height is
    // 18: a widget 30 high gives y = 6, while one 14 high gives a 14 px pill at y = 0.
    const QRectF chip(width() - hint.width(), (height() - chipH) / 2.0, hint.width(), chipH);
    p.setPen(Qt::NoPen);
    p.setBrush(dispute_colors::orange());
    p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    TextStyle s;
    s.pixelSize = 11;
    s.weight = 700;
    p.setFont(m_scale->font(s));
    p.setPen(QColor(0x19, 0x1A, 0x20));
    const QFontMetricsF fm(p.font());
    const double textW = fm.horizontalAdvance(text());
    const QRectF textBox(chip.left() + m_scale->pxF(8), chip.top(), textW + 1, chip.height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
    // North-east arrow.
    const double a = m_scale->pxF(7);
    // This is the lower left end of the arrow. Since y grows downwards, -a leads up, and starting
    // a / 2 below the middle centres the arrow on the pill.
    const QPointF o(textBox.left() + textW + m_scale->pxF(4), chip.center().y() + a / 2);
    p.setPen(QPen(QColor(0x19, 0x1A, 0x20), m_scale->pxF(1.4), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(o, o + QPointF(a, -a));
    p.drawLine(o + QPointF(a * 0.35, -a), o + QPointF(a, -a));
    p.drawLine(o + QPointF(a, -a), o + QPointF(a, -a * 0.35));
}

// ---- SingleDotFormatter

TextEditingValue SingleDotFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                      const TextEditingValue& newValue) const
{
    // Refuses the whole edit rather than removing the extra dot: typing a dot after "1.5" leaves
    // "1.5", and pasting "1.2.3" over "4" leaves "4". Other characters are not checked here.
    return newValue.text.count(QLatin1Char('.')) > 1 ? oldValue : newValue;
}

// ---- CanceledLineBanner

CanceledLineBanner::CanceledLineBanner(bool open, std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent), m_open(open), m_onToggle(std::move(onToggle)), m_turn(open ? 0.5 : 0.0),
      m_scale(new ScaleBinding(this, [this] { updateGeometry(); update(); }))
{
    setObjectName(QStringLiteral("canceledLineBanner"));
    setAccessibleName(QStringLiteral("Line Canceled / Deleted, Show Details"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // m_turn already starts at its resting value, so a banner created open shows its arrow turned
    // without an animation.
    m_anim.setDuration(200);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_turn = v.toDouble();
        update();
    });
}

// Starts from the current angle, not from the opposite end, so a change of direction halfway does
// not jump: closing at 0.3 runs from 0.3 to 0.0, again over the full 200 ms.
void CanceledLineBanner::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    m_anim.stop();
    m_anim.setStartValue(m_turn);
    m_anim.setEndValue(open ? 0.5 : 0.0);
    m_anim.start();
}

QSize CanceledLineBanner::sizeHint() const
{
    // The 44 holds both lines that paintEvent places: the title from 6 to 24 and the details from
    // 26 to 42.
    return QSize(m_scale->px(200), m_scale->px(44));
}

void CanceledLineBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    TextStyle title;
    title.pixelSize = 14;
    title.weight = 600;
    p.setFont(m_scale->font(title));
    p.setPen(dispute_colors::red());
    const int pad = m_scale->px(6);
    p.drawText(QRect(0, pad, width(), m_scale->px(18)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Line Canceled / Deleted"));
    TextStyle details;
    details.pixelSize = 12;
    QFont f = m_scale->font(details);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(dispute_colors::lightGrey());
    const QFontMetricsF fm(f);
    const QString text = QStringLiteral("Show Details");
    const double textW = fm.horizontalAdvance(text);
    const QRectF detailBox(0, pad + m_scale->px(20), textW + 1, m_scale->px(16));
    p.drawText(detailBox, Qt::AlignLeft | Qt::AlignVCenter, text);
    const double arrow = 16.0; // the same on screen at every scale
    dispute_parts_detail::paintArrow(p, QRectF(detailBox.right() + m_scale->pxF(4), detailBox.center().y() - arrow / 2,
                                               arrow, arrow),
                                     m_turn, dispute_colors::lightGrey());
}

void CanceledLineBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onToggle) {
        auto f = m_onToggle;
        f();
    }
}

void CanceledLineBanner::keyPressEvent(QKeyEvent* event)
{
    if (isActivationKey(event->key()) && m_onToggle) {
        auto f = m_onToggle;
        f();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- CanceledLineCellsMask

CanceledLineCellsMask::CanceledLineCellsMask(bool masked, double descLeft, QWidget* child, QWidget* parent)
    : QWidget(parent), m_masked(masked), m_descLeft(descLeft), m_child(child),
      m_scale(new ScaleBinding(this, [this] { apply(); }))
{
    // Reparenting hands the child to this widget, which then deletes it as its Qt parent. The
    // child must not be null, as it is used without a check throughout.
    m_child->setParent(this);
    apply();
}

void CanceledLineCellsMask::setMasked(bool masked)
{
    if (masked == m_masked)
        return;
    m_masked = masked;
    apply();
}

QRect CanceledLineCellsMask::visibleRect() const
{
    if (!m_masked)
        return m_child->geometry();
    // While masked, what stays visible runs from the left edge to m_descLeft, capped at the
    // widget's width, and is as high as the closed line.
    return QRect(0, 0, std::min(m_scale->px(m_descLeft), width()), m_scale->px(kCanceledLineClosedHeight));
}

QSize CanceledLineCellsMask::sizeHint() const
{
    // Masking changes the height alone. The child's width is still reported, so the row stays as
    // wide when it is closed.
    const QSize child = m_child->sizeHint();
    if (m_masked)
        return QSize(child.width(), m_scale->px(kCanceledLineClosedHeight));
    return child;
}

void CanceledLineCellsMask::resizeEvent(QResizeEvent*)
{
    apply();
}

void CanceledLineCellsMask::apply()
{
    const QSize hint = m_child->sizeHint();
    // A masked child keeps at least its full preferred height, so its cells are cut off and not
    // squeezed together. It sits at (0, 0), so visibleRect() can serve as the mask, which is in
    // the child's coordinates. Qt also keeps mouse events outside the mask from the child.
    m_child->setGeometry(0, 0, std::max(width(), hint.width()), m_masked ? std::max(hint.height(), height()) : height());
    if (m_masked)
        m_child->setMask(QRegion(visibleRect()));
    else
        m_child->clearMask();
    // sizeHint depends on m_masked, so the surrounding layout has to be told to ask again.
    updateGeometry();
}

// ---- CanceledLineHeader

CanceledLineHeader::CanceledLineHeader(QWidget* row, std::optional<Banner> banner, std::optional<Note> note,
                                       QWidget* parent)
    : QWidget(parent), m_row(row), m_banner(std::move(banner)), m_note(std::move(note)),
      m_scale(new ScaleBinding(this, [this] { place(); }))
{
    m_row->setParent(this);
    if (m_banner && m_banner->widget)
        m_banner->widget->setParent(this);
    else
        m_banner.reset();
    // A note is accepted only with a usable banner, so the banner has to be settled first. A note
    // that is dropped is not reparented and stays with its previous parent.
    if (m_note && m_note->widget && m_banner)
        m_note->widget->setParent(this);
    else
        m_note.reset();
    place();
}

QSize CanceledLineHeader::sizeHint() const
{
    // Only the row counts: banner and note lie on top of it and never make the header larger.
    return m_row->sizeHint();
}

void CanceledLineHeader::resizeEvent(QResizeEvent*)
{
    place();
}

// The row gets at least its preferred size, even if the header is smaller. The banner is placed at
// the top and the note against the bottom edge, for example at y = 44 for a 16 px note in a header
// 60 high. Both are raised above the row, the note last, so it covers the banner if they overlap.
void CanceledLineHeader::place()
{
    const QSize rowSize = m_row->sizeHint();
    m_row->setGeometry(0, 0, std::max(width(), rowSize.width()), std::max(height(), rowSize.height()));
    if (m_banner) {
        m_banner->widget->setGeometry(m_scale->px(m_banner->left), 0, m_scale->px(m_banner->width),
                                      m_banner->widget->sizeHint().height());
        m_banner->widget->raise();
    }
    if (m_note) {
        const QSize size = m_note->widget->sizeHint();
        m_note->widget->setGeometry(m_scale->px(m_note->left), height() - size.height(), size.width(), size.height());
        m_note->widget->raise();
    }
}

} // namespace ferrolyn
