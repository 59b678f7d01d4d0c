/*
 * Draws the pill from m_in and shows its menu through an overlay entry. Mouse and keys go through
 * toggle() to open() or close(); a tap on the barrier, a covered route and a pick all end in
 * close(). open() copies the options into a new menu, wraps it in the entry, and placeMenu() sets
 * it under the pill, again after each scale change. A pick only reports to the host: the label
 * stays until setInputs() brings a new one.
 */
#include "ui/desktop/common/sort_pill_dropdown.h"

#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/frosted_backdrop.h"
#include "ui/shared/overlay_entry.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ferrolyn {

namespace {
// Shared by sizeHint() and paintEvent(), so the label is measured in the font it is drawn with.
TextStyle pillTextStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.letterSpacing = 0.15;
    s.lineHeight = 1.6;
    return s;
}
} // namespace

SortPillDropdown::SortPillDropdown(SortPillInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_in.semanticLabel);
    setAccessibleDescription(m_in.label);
    m_routeClose = new CloseOverlayOnRouteCovered(this, [this] { return isOpen(); }, [this] { close(); });
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
        placeMenu();
    });
}

// The entry lives no longer than its pill, since its callbacks hold `this`. Deleting null while
// closed does nothing.
SortPillDropdown::~SortPillDropdown()
{
    delete m_entry.data();
}

// A menu already open keeps the options and value copied by open(); `onChanged` is read from m_in
// at the moment of the pick.
void SortPillDropdown::setInputs(SortPillInputs inputs)
{
    m_in = std::move(inputs);
    setAccessibleName(m_in.semanticLabel);
    setAccessibleDescription(m_in.label);
    updateGeometry();
    update();
}

QSize SortPillDropdown::sizeHint() const
{
    // Rounded up, and the paint's fractional margins too: a width rounded down elides the label.
    const QFontMetricsF fm(m_scale->font(pillTextStyle()));
    // Mirrors the margins in paintEvent(): 16 left, 4 before the arrow and 8 right are scaled, the
    // arrow's 12 is not. At factor 1 a label 40.3 wide gives ceil(68.3) + 12 = 81, which leaves 41
    // for the text.
    return {int(std::ceil(m_scale->pxF(16 + 8 + 4) + fm.horizontalAdvance(m_in.label))) + 12,
            m_scale->px(36)};
}

void SortPillDropdown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    QPainterPath pill;
    // The radius is capped at half the height, which makes the ends full half circles.
    pill.addRoundedRect(QRectF(rect()), std::min(500 * f, height() / 2.0), std::min(500 * f, height() / 2.0));
    p.fillPath(pill, QColor::fromRgba(0x0AFFFFFF));
    // The arrow keeps 12 x 9 pixels on screen whatever the scale.
    const double aw = 12, ah = 9;
    const QRectF arrow(width() - 8 * f - aw, (height() - ah) / 2.0, aw, ah);
    const QRectF text(16 * f, 0, arrow.left() - 4 * f - 16 * f, height());
    p.setFont(m_scale->font(pillTextStyle()));
    p.setPen(Qt::white);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(m_in.label, Qt::ElideRight, text.width()));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{arrow.topLeft(), arrow.topRight(), QPointF(arrow.center().x(), arrow.bottom())});
}

void SortPillDropdown::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    setFocus(Qt::MouseFocusReason);
    toggle();
}

void SortPillDropdown::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat goes to the base class; otherwise a held Space would open and close the menu in
    // turn.
    if (event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        toggle();
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape is consumed only while the menu is open; when closed it reaches the base class
        // and can go on to the parent.
        if (isOpen()) {
            close();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void SortPillDropdown::toggle()
{
    if (isOpen())
        close();
    else
        open();
}

void SortPillDropdown::open()
{
    if (isOpen() || !window())
        return;
    // Before the first layout the pill counts as 120 x 36.
    const double pillWidth = testAttribute(Qt::WA_WState_Created) && isVisible() && width() > 0
        ? width() / m_scale->factor()
        : 120;
    OptionsMenuInputs in;
    for (const auto& o : m_in.options)
        in.options.push_back({o.value, o.label, true, {}});
    in.value = m_in.value;
    // The width is in base units, hence the division by the factor above: a pill counted as 120
    // gives a menu of 94.
    in.width = pillWidth - 26;
    in.rowInsets = QMarginsF(16, 6, 16, 6);
    in.style = StandardMenuStyle::sortPill();
    in.onSelected = [this](const QVariant& v) {
        // The choice may rebuild the host and this pill with it: the menu
        // closes first, and the call runs on a copy.
        const auto onChanged = m_in.onChanged;
        close();
        if (onChanged)
            onChanged(v);
    };
    auto* menu = new OptionsMenuStandard(std::move(in));
    m_menu = menu;
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this] { close(); };
    m_entry = new OverlayEntry(this, menu, options);
    placeMenu();
    // The backdrop is requested with the menu itself, so this comes after placeMenu() has set its
    // geometry.
    menu->setBackdrop(frostedBackdropFor(menu, StandardMenuStyle::sortPill().blur / 2 * m_scale->factor()));
    update();
}

// Also called by the scale binding while nothing is open, hence the early return.
void SortPillDropdown::placeMenu()
{
    if (!m_entry || !m_menu)
        return;
    const double f = m_scale->factor();
    const QRect anchor = m_entry->anchorRect();
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the true edge: a pill at
    // top 100 with height 36 has bottom() 135, and at factor 1 the menu starts at 136 + 2 = 138.
    const QPoint topLeft(anchor.left() + qRound(16 * f), anchor.bottom() + 1 + qRound(2 * f));
    m_entry->setContentGeometry(QRect(topLeft, m_menu->size()));
}

void SortPillDropdown::close()
{
    if (m_entry) {
        delete m_entry.data();
        m_entry = nullptr;
    }
    update();
}

} // namespace ferrolyn
