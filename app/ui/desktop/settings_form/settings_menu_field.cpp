/*
 * Paints a settings field and runs its list of choices in an overlay entry. m_in holds the options
 * and the chosen value, m_entry alone decides whether the menu counts as open, and m_menu points
 * at the content shown in it. Mouse and keys open and close the menu, a pick goes through choose,
 * and a new value or highlight is pushed into an open menu by refreshMenu, which also places it
 * again. A scale change or a covered route closes it.
 */
#include "ui/desktop/settings_form/settings_menu_field.h"

#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/frosted_backdrop.h"
#include "ui/shared/overlay_entry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace settings_menu_field_detail {

const QColor kMenuFieldFill = QColor(255, 255, 255, 18);
const QColor kMenuFieldError = QColor(0xFF, 0x5A, 0x5F);
const QColor kMenuFieldPlaceholder = QColor(0x8A, 0x90, 0x99);

} // namespace settings_menu_field_detail

using namespace settings_menu_field_detail;

SettingsMenuField::SettingsMenuField(SettingsMenuFieldInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scale = new ScaleBinding(this, [this] {
        setFixedHeight(m_scale->px(m_in.height));
        // The open menu got its width and position under the old scale, so it is closed rather
        // than resized.
        closeMenu();
        update();
    });
    setFixedHeight(m_scale->px(m_in.height));
    m_routeWatch = new CloseOverlayOnRouteCovered(this, [this] { return isMenuOpen(); }, [this] { closeMenu(); });
    refreshAccessible();
}

SettingsMenuField::~SettingsMenuField()
{
    // The entry's content must go before this widget's children do.
    m_menu = nullptr;
    // Reset directly and not through closeMenu, so onOpenChanged is not called while the field is
    // being destroyed.
    m_entry.reset();
}

void SettingsMenuField::setInputs(SettingsMenuFieldInputs inputs)
{
    m_in = std::move(inputs);
    setFixedHeight(m_scale->px(m_in.height));
    refreshMenu();
    refreshAccessible();
    update();
}

void SettingsMenuField::setValue(std::optional<QVariant> value)
{
    // A value set from outside does not call onSelected, so an owner can write its own state back
    // without a loop.
    if (value == m_in.value)
        return;
    m_in.value = std::move(value);
    refreshMenu();
    refreshAccessible();
    update();
}

void SettingsMenuField::setHasError(bool hasError)
{
    if (hasError == m_in.hasError)
        return;
    m_in.hasError = hasError;
    update();
}

QString SettingsMenuField::shownLabel() const
{
    if (m_in.value)
        for (const MenuOption& o : m_in.options)
            if (o.value == *m_in.value)
                return o.label;
    // Reached without a value and also when the value matches none of the options.
    return m_in.placeholder;
}

void SettingsMenuField::refreshAccessible()
{
    // Without a prefix, an accessible name set by the owner stays as it is.
    if (m_in.accessiblePrefix.isEmpty())
        return;
    const QString label = shownLabel();
    setAccessibleName(m_in.accessiblePrefix + (label == m_in.placeholder && !m_in.value ? QStringLiteral("not selected") : label));
    setAccessibleDescription(QStringLiteral("Opens dropdown"));
}

QSize SettingsMenuField::sizeHint() const
{
    return QSize(m_scale->px(200), m_scale->px(m_in.height));
}

QSize SettingsMenuField::minimumSizeHint() const
{
    return QSize(m_scale->px(40), m_scale->px(m_in.height));
}

void SettingsMenuField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on whole pixels and keeps its right and bottom
    // edges inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = m_scale->pxF(m_in.radius);
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    p.fillPath(path, kMenuFieldFill);
    // The error colour wins over the focus colour; left-aligned fields show no focus outline.
    if (m_in.hasError || (hasFocus() && m_in.centred)) {
        p.setPen(QPen(m_in.hasError ? kMenuFieldError : QColor(0x8A, 0x90, 0x99), 1));
        p.drawPath(path);
    }
    // The triangle: 12 x 7 units, white at 60 %.
    const double tw = m_scale->pxF(12);
    const double th = m_scale->pxF(7);
    const double right = width() - m_scale->pxF(m_in.centred ? 8 : 16);
    const double top = (height() - th) / 2;
    QPainterPath triangle;
    triangle.moveTo(right - tw, top);
    triangle.lineTo(right, top);
    triangle.lineTo(right - tw / 2, top + th);
    triangle.closeSubpath();
    p.fillPath(triangle, QColor(255, 255, 255, 153));

    TextStyle style;
    style.pixelSize = 14;
    const QFont font = m_scale->font(style);
    p.setFont(font);
    // Without a value the label is the placeholder, so this is true exactly when a value is set,
    // even one that no option has.
    const bool chosen = shownLabel() != m_in.placeholder || m_in.value;
    p.setPen(chosen ? QColor(Qt::white) : kMenuFieldPlaceholder);
    const int left = m_in.centred ? m_scale->px(6) : m_scale->px(16);
    // The text ends 4 units before the triangle. At scale 1, a left-aligned field 200 wide has its
    // triangle from 172 to 184 and its text from 16, which leaves 172 - 16 - 4 = 152 for the label
    // before it is elided.
    const QRect text(left, 0, int(right - tw) - left - m_scale->px(4), height());
    p.drawText(text, (m_in.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(shownLabel(), Qt::ElideRight, text.width()));
}

void SettingsMenuField::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the box cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    setFocus(Qt::MouseFocusReason);
    if (isMenuOpen())
        closeMenu();
    else
        openMenu();
}

void SettingsMenuField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (!isMenuOpen()) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Down) {
            openMenu();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Escape:
        closeMenu();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrows move only the highlight; the value stays until a choice is made, so Escape has
        // nothing to undo.
        m_highlight = standardMenuHighlightAfterArrow<QVariant>(m_in.options, m_highlight, m_in.value, key == Qt::Key_Down);
        refreshMenu();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_highlight)
            choose(*m_highlight);
        else
            closeMenu();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        closeMenu();
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void SettingsMenuField::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void SettingsMenuField::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void SettingsMenuField::openMenu()
{
    if (isMenuOpen() || !window() || !isVisible())
        return;
    OptionsMenuInputs in;
    in.options = m_in.options;
    in.value = m_in.value;
    // The menu takes its width in base units: a field 300 pixels wide at factor 1.5 gives 200.
    const double fieldWidth = width() > 0 ? width() / m_scale->factor() : 200;
    in.width = fieldWidth;
    in.minWidth = fieldWidth;
    in.rowInsets = QMarginsF(12, 6, 12, 6);
    in.style = StandardMenuStyle::companyType();
    // The callbacks live in the menu and its entry, so they hold a guarded pointer and do nothing
    // once the field is gone.
    QPointer<SettingsMenuField> self(this);
    in.onSelected = [self](const QVariant& v) {
        if (self)
            self->choose(v);
    };
    m_highlight.reset();
    in.highlighted = m_highlight;
    auto* menu = new OptionsMenuStandard(std::move(in));
    m_menu = menu;
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [self] {
        if (self)
            self->closeMenu();
    };
    // From here on isMenuOpen is true. placeMenu needs both m_entry and m_menu, so it can only run
    // after this.
    m_entry = std::make_unique<OverlayEntry>(this, menu, options);
    connect(m_entry.get(), &OverlayEntry::anchorMoved, this, [this] { placeMenu(); });
    placeMenu();
    menu->setBackdrop(frostedBackdropFor(menu, StandardMenuStyle::companyType().blur / 2 * m_scale->factor()));
    if (m_in.onOpenChanged)
        m_in.onOpenChanged(true);
    update();
}

void SettingsMenuField::closeMenu()
{
    // Makes repeated calls harmless and gives one onOpenChanged(false) per opening, as the scale,
    // the route watch, the barrier and choose may all ask for a close.
    if (!m_entry)
        return;
    m_highlight.reset();
    m_menu = nullptr;
    // The entry goes before the callback runs, so an owner that asks isMenuOpen there already gets
    // false.
    m_entry.reset();
    if (m_in.onOpenChanged)
        m_in.onOpenChanged(false);
    update();
}

void SettingsMenuField::placeMenu()
{
    if (!m_entry || !m_menu)
        return;
    const QRect anchor = m_entry->anchorRect();
    // 1 unit below the field's bottom-left corner; turned up when it would leave the window.
    QPoint topLeft(anchor.left(), anchor.bottom() + 1 + m_scale->px(1));
    const QSize size = m_menu->size();
    if (QWidget* w = m_entry->window()) {
        // Turned up only if there is room above. At scale 1, with a window 800 high, a field from
        // 700 to 739 and a menu of 200, the menu would run from 741 to 941, so it moves to 700 -
        // 200 - 1 = 499. If neither side fits, it stays below.
        if (topLeft.y() + size.height() > w->height() && anchor.top() - size.height() - 1 >= 0)
            topLeft.setY(anchor.top() - size.height() - 1);
        // Shifted left to end at the window's edge, but never past its left side: 200 wide at 650
        // in a window of 800 moves to 600.
        if (topLeft.x() + size.width() > w->width())
            topLeft.setX(qMax(0, w->width() - size.width()));
    }
    m_entry->setContentGeometry(QRect(topLeft, size));
}

void SettingsMenuField::refreshMenu()
{
    if (!m_menu)
        return;
    // Starts from the menu's current inputs, so the width, insets, style and callbacks given by
    // openMenu are kept.
    OptionsMenuInputs in = m_menu->inputs();
    in.options = m_in.options;
    in.value = m_in.value;
    in.highlighted = m_highlight;
    m_menu->setInputs(std::move(in));
    placeMenu();
}

void SettingsMenuField::choose(const QVariant& value)
{
    // Closed first, then told: the owner may rebuild this field.
    closeMenu();
    m_in.value = value;
    refreshAccessible();
    update();
    // Unlike setValue, a pick is not compared with the old value, so choosing the current option
    // again still reports it.
    if (m_in.onSelected)
        m_in.onSelected(value);
}

} // namespace ferrolyn
