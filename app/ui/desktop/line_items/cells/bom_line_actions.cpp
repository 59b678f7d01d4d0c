/*
 * Draws the removal buttons of a line and the placeholder for a removed one. Both containers build
 * BomLineActionButton children whose taps pass a status constant to the caller's onStatus. Nothing
 * here stores that status, so showing the new state is up to the owner. Sizes are given in base
 * units and turned into pixels through a ScaleBinding, whose callback sizes or lays out the parts
 * again.
 */
#include "ui/desktop/line_items/cells/bom_line_actions.h"

#include "ui/desktop/line_items/cells/line_cell_rules.h"
#include "ui/shared/painted_accessible.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ferrolyn {

namespace bom_line_actions_detail {

constexpr double kPlaceholderGap = 12;

TextStyle buttonStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.color = QColor(255, 255, 255, 153);
    return s;
}

TextStyle placeholderStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.color = QColor::fromRgb(0x9B9EAC);
    return s;
}

// Runs a status action after copying it: it may delete the caller.
void setStatus(const std::function<void(const QString&)>& onStatus, const QString& status)
{
    const auto action = onStatus;
    if (action)
        action(status);
}

} // namespace bom_line_actions_detail

BomLineActionButton::BomLineActionButton(QString label, double width, double height, std::function<void()> onTap,
                                         QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_width(width), m_height(height)
{
    setObjectName(QStringLiteral("bomLineActionButton"));
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_label);
    AccessibleDescription d;
    d.role = QAccessible::Button;
    // A callback instead of a stored value, so it reads whatever action is set at the time it is
    // called.
    d.enabled = [this] { return isActive(); };
    describeAccessible(this, std::move(d));
    m_scale = new ScaleBinding(this, [this] {
        setFixedSize(sizeHint());
        update();
    });
    // sizeHint() reads m_scale, so this has to come after the binding is created; the callback
    // above repeats it for later scales.
    setFixedSize(sizeHint());
    setOnTap(std::move(onTap));
}

// An empty function turns the button off and a set one turns it on, at any time after
// construction.
void BomLineActionButton::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    applyActive();
}

// Keeps cursor and focus in step with isActive(): without an action the button also leaves the tab
// order. TabFocus means that a click does not move the keyboard focus here.
void BomLineActionButton::applyActive()
{
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    setFocusPolicy(isActive() ? Qt::TabFocus : Qt::NoFocus);
    update();
}

// The tint needs both an action and the pointer. Hover is tracked while inactive too, so an action
// set under a resting pointer shows the tint at the next repaint.
QColor BomLineActionButton::backgroundColor() const
{
    if (isActive() && m_hovered)
        return QColor(255, 255, 255, 36);
    return QColor(255, 255, 255, 18);
}

QSize BomLineActionButton::sizeHint() const
{
    return {m_scale->px(m_width), m_scale->px(m_height)};
}

void BomLineActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(backgroundColor());
    // Capped at half the height, which gives fully round ends: at factor 1 a 24 px high button
    // gets min(100, 12) = 12.
    const double r = std::min(100 * m_scale->factor(), height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
    const TextStyle st = bom_line_actions_detail::buttonStyle();
    p.setFont(m_scale->font(st));
    p.setPen(st.color);
    const QFontMetricsF fm(p.font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(m_label, Qt::ElideRight, width()));
}

void BomLineActionButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void BomLineActionButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void BomLineActionButton::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press brings the matching release to this widget and keeps the click from
    // reaching the parent, even while the button is inactive.
    event->accept();
}

void BomLineActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Acts on release and only with the pointer still inside, so dragging off the button cancels
    // the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        // The copy keeps the function alive if the tap replaces m_onTap or deletes this button; no
        // member may be touched after the call.
        const auto tap = m_onTap;
        tap();
    }
}

void BomLineActionButton::keyPressEvent(QKeyEvent* event)
{
    const int k = event->key();
    // Auto-repeat is excluded so that a held key acts once. Whatever is not handled here goes on
    // to QWidget, which passes it to the parent.
    if (m_onTap && !event->isAutoRepeat() && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)) {
        event->accept();
        const auto tap = m_onTap;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

BomLineActions::BomLineActions(std::function<void(const QString&)> onStatus, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bomLineActions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_skip = new BomLineActionButton(QStringLiteral("Skip line"), 95, 24, [onStatus] {
        bom_line_actions_detail::setStatus(onStatus, kLineStatusSkipped);
    });
    m_delete = new BomLineActionButton(QStringLiteral("Delete line"), 95, 24, [onStatus] {
        bom_line_actions_detail::setStatus(onStatus, kLineStatusDeleted);
    });
    // The buttons were made without a parent; the layout installed on this widget adopts them
    // here.
    row->addWidget(m_skip);
    row->addWidget(m_delete);
    // Always as large as the two buttons, whatever the scale.
    row->setSizeConstraint(QLayout::SetFixedSize);
    const auto applyScale = [this, row] { row->setSpacing(scaledPx(8, UiScale::of(this))); };
    new ScaleBinding(this, applyScale);
    applyScale();
}

// Both buttons exist or neither does, depending on onStatus. With skipped true they are "Undo skip
// line" (approved) and "Delete line" (deleted); with false, "Undo delete line" (approved) and
// "Skip line" (skipped).
RemovedBomLinePlaceholder::RemovedBomLinePlaceholder(bool skipped, std::function<void(const QString&)> onStatus,
                                                     QWidget* parent)
    : QWidget(parent), m_skipped(skipped)
{
    setObjectName(QStringLiteral("removedBomLinePlaceholder"));
    setAccessibleName(text());
    if (onStatus) {
        m_undo = new BomLineActionButton(skipped ? QStringLiteral("Undo skip line") : QStringLiteral("Undo delete line"),
                                         114, 20, [onStatus] {
                                             bom_line_actions_detail::setStatus(onStatus, kLineStatusApproved);
                                         }, this);
        m_other = new BomLineActionButton(skipped ? QStringLiteral("Delete line") : QStringLiteral("Skip line"), 114, 20,
                                          [onStatus, skipped] {
                                              bom_line_actions_detail::setStatus(
                                                  onStatus, skipped ? kLineStatusDeleted : kLineStatusSkipped);
                                          }, this);
    }
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        layoutParts();
        update();
    });
}

QString RemovedBomLinePlaceholder::text() const
{
    return m_skipped ? QStringLiteral("Placeholder (manually skipped)") : QStringLiteral("Placeholder (manually deleted)");
}

// Adds a gap and a width for each existing button: with both, the text width plus 2 x (12 + 114) =
// 252 base units. Keep the sum in step with layoutParts(), or the last button is cut off.
QSize RemovedBomLinePlaceholder::sizeHint() const
{
    using namespace bom_line_actions_detail;
    const QFontMetricsF fm(m_scale->font(placeholderStyle()));
    int w = int(std::ceil(fm.horizontalAdvance(text())));
    int h = int(std::ceil(fm.height()));
    for (BomLineActionButton* b : {m_undo, m_other}) {
        if (b) {
            w += m_scale->px(kPlaceholderGap) + b->sizeHint().width();
            h = std::max(h, b->sizeHint().height());
        }
    }
    return {w, h};
}

void RemovedBomLinePlaceholder::resizeEvent(QResizeEvent*)
{
    layoutParts();
}

// Places the buttons directly after the text, not at the right edge, each centred vertically: a 20
// px button in a 24 px high row sits at y = 2.
void RemovedBomLinePlaceholder::layoutParts()
{
    using namespace bom_line_actions_detail;
    const QFontMetricsF fm(m_scale->font(placeholderStyle()));
    int x = int(std::ceil(fm.horizontalAdvance(text())));
    for (BomLineActionButton* b : {m_undo, m_other}) {
        if (!b)
            continue;
        x += m_scale->px(kPlaceholderGap);
        const QSize s = b->sizeHint();
        b->setGeometry(x, (height() - s.height()) / 2, s.width(), s.height());
        x += s.width();
    }
}

void RemovedBomLinePlaceholder::paintEvent(QPaintEvent*)
{
    const TextStyle st = bom_line_actions_detail::placeholderStyle();
    QPainter p(this);
    p.setFont(m_scale->font(st));
    p.setPen(st.color);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace ferrolyn
