/*
 * Shows the current unit and runs a pop-up menu whose rows come from `m_in` and `m_highlighted`.
 * Clicks and keys lead to open(), moveHighlight() or choose(); open() builds the menu, syncMenu()
 * pushes the state into it and placeMenu() puts it under the widget. Whether the menu is open is
 * read from `m_entry` alone, so close() clears that before taking anything down. A choice is only
 * emitted: the shown value changes when the owner answers with setInputs().
 */
#include "ui/desktop/line_items/product_search/create_po_unit_dropdown.h"

#include "ui/desktop/common/options_menu_standard.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/frosted_backdrop.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace unit_dropdown_detail {

// These sizes are unscaled; `m_scale` turns them into pixels, except for the menu width, which is
// handed over in base units.
constexpr double kMinMenuWidth = 56;
constexpr double kChevronBox = 16;
constexpr double kChevronWidth = 11;
constexpr double kChevronHeight = 6;
constexpr double kGap = 2;

TextStyle valueStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = 400;
    s.color = Qt::white;
    return s;
}

bool isChooseKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }

} // namespace unit_dropdown_detail

CreatePoUnitDropdown::CreatePoUnitDropdown(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)),
      m_routeClose(new CloseOverlayOnRouteCovered(this, [this] { return isOpen(); }, [this] { close(); })),
      m_scale(new ScaleBinding(this, [this] {
          // A new scale changes the text width and so the size hint. An open menu is placed again
          // because its anchor may have changed.
          updateGeometry();
          placeMenu();
          update();
      }))
{
    setObjectName(QStringLiteral("create-po-unit-dropdown"));
    AccessibleDescription a11y;
    a11y.role = QAccessible::Button;
    a11y.value = [this] { return m_in.value; };
    a11y.enabled = [this] { return m_in.enabled; };
    describeAccessible(this, std::move(a11y));
    applyInteractive();
}

// Deleted at once, because the entry's callbacks capture `this`. With no open menu the pointer is
// null and the delete does nothing.
CreatePoUnitDropdown::~CreatePoUnitDropdown() { delete m_entry.data(); }

void CreatePoUnitDropdown::setInputs(Inputs inputs)
{
    const bool wasEnabled = m_in.enabled;
    const bool wasSkipped = m_in.skipTraversal;
    m_in = std::move(inputs);
    if (wasEnabled != m_in.enabled || wasSkipped != m_in.skipTraversal)
        applyInteractive();
    else
        setAccessibleName(m_in.semanticLabel);
    // Closing comes before syncMenu(), which then finds no menu and returns, so a disabled picker
    // does not refresh a menu that is going away.
    if (!m_in.enabled)
        close();
    syncMenu();
    updateGeometry();
    update();
}

void CreatePoUnitDropdown::applyInteractive()
{
    setAccessibleName(m_in.semanticLabel);
    setFocusPolicy(!m_in.enabled ? Qt::NoFocus : m_in.skipTraversal ? Qt::ClickFocus : Qt::StrongFocus);
    if (m_in.enabled)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // NoFocus only stops new focus from arriving; focus already held has to be given up here.
    if (!m_in.enabled && hasFocus())
        clearFocus();
}

bool CreatePoUnitDropdown::isOpen() const { return !m_entry.isNull(); }

// `m_menu` is a raw pointer, so it is handed out only while the guarded `m_entry` is still alive.
OptionsMenuStandard* CreatePoUnitDropdown::menu() const { return m_entry ? m_menu : nullptr; }

// The gap and chevron count only while enabled, matching paintEvent(), so a disabled picker is as
// wide as its text.
QSize CreatePoUnitDropdown::sizeHint() const
{
    const QFontMetrics fm(m_scale->font(unit_dropdown_detail::valueStyle()));
    const int text = fm.horizontalAdvance(m_in.value.toUpper());
    const int chevron = m_in.enabled ? m_scale->px(unit_dropdown_detail::kGap) + m_scale->px(unit_dropdown_detail::kChevronBox) : 0;
    return {text + chevron, std::max(fm.height(), m_scale->px(unit_dropdown_detail::kChevronBox))};
}

void CreatePoUnitDropdown::toggle()
{
    if (!m_in.enabled)
        return;
    if (isOpen()) {
        close();
        return;
    }
    // Focus is taken before opening: the menu is steered by this widget's key events, and its loss
    // of focus is what closes it.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    open();
}

void CreatePoUnitDropdown::open()
{
    if (isOpen() || !window() || !m_in.enabled)
        return;
    OptionsMenuInputs in;
    const double f = m_scale->factor();
    // The width is turned back into base units. At factor 1.5, 90 pixels give 60, while 60 pixels
    // give 40 and are raised to 56. A hidden widget counts as 0 and also gets 56.
    const double measured = isVisible() && width() > 0 ? width() / f : 0;
    in.width = std::max(measured, unit_dropdown_detail::kMinMenuWidth);
    in.minWidth = in.width;
    in.style = StandardMenuStyle::unitDropdown();
    in.rowInsets = QMarginsF(12, 6, 12, 6);
    m_menu = new OptionsMenuStandard(std::move(in));
    UiScale::setScaleSource(m_menu, this);
    // Fills in the rows before the entry exists. The placeMenu() call inside it returns early for
    // that reason, so open() places the menu itself once the entry is there.
    syncMenu();
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this] { close(); };
    m_entry = new OverlayEntry(this, m_menu, options);
    connect(m_entry, &OverlayEntry::anchorMoved, this, [this] { placeMenu(); });
    placeMenu();
    m_menu->setBackdrop(frostedBackdropFor(m_menu, StandardMenuStyle::unitDropdown().blur / 2 * f));
    m_menu->show();
    update();
}

void CreatePoUnitDropdown::syncMenu()
{
    if (!m_menu)
        return;
    // Starts from the menu's present inputs so that the width, style and insets chosen in open()
    // survive; only the rows, value, highlight and callback are replaced.
    OptionsMenuInputs in = m_menu->inputs();
    in.options.clear();
    for (const QString& unit : m_in.options)
        in.options.push_back({QVariant(unit), unit.toUpper(), true, {}});
    in.value = QVariant(m_in.value);
    in.highlighted = m_highlighted ? std::optional<QVariant>(QVariant(*m_highlighted)) : std::nullopt;
    in.onSelected = [this](const QVariant& v) { choose(v.toString()); };
    m_menu->setInputs(std::move(in));
    placeMenu();
}

void CreatePoUnitDropdown::placeMenu()
{
    if (!m_entry || !m_menu)
        return;
    const QRect anchor = m_entry->anchorRect();
    // QRect::bottom() is the last row inside the rectangle, hence the added 1: an anchor from 100
    // with height 20 has its bottom at 119, and the menu starts at 120.
    m_entry->setContentGeometry(QRect(QPoint(anchor.left(), anchor.bottom() + 1), m_menu->size()));
}

void CreatePoUnitDropdown::close()
{
    m_highlighted.reset();
    if (!m_entry)
        return;
    // The members are cleared before anything is hidden, so a second close() set off by the
    // hiding, such as through a focus change, finds no entry and returns.
    OverlayEntry* entry = m_entry.data();
    m_entry = nullptr;
    m_menu = nullptr;
    // The menu's own click may be running.
    if (QWidget* c = entry->content())
        c->hide();
    if (QWidget* b = entry->barrier())
        b->hide();
    // Deletion waits for the event loop, since the call may come from the menu's own callback.
    // Hiding the content and barrier first makes the menu vanish right away.
    entry->deleteLater();
    update();
}

void CreatePoUnitDropdown::choose(const QString& unit)
{
    // The menu is closed before the signal, so a receiver that calls setInputs() meets a closed
    // picker. close() also resets `m_highlighted`, so `unit` must not refer into it;
    // keyPressEvent() passes a copy from value_or().
    close();
    emit unitChosen(unit);
}

void CreatePoUnitDropdown::moveHighlight(bool down)
{
    std::vector<StandardOption<QString>> options;
    for (const QString& unit : m_in.options)
        options.push_back({unit, unit.toUpper(), true, {}});
    const auto next = standardMenuHighlightAfterArrow(options, m_highlighted, std::optional<QString>(m_in.value), down);
    // The menu is rebuilt only when the highlight really moves; no result leaves the old highlight
    // in place.
    if (next && next != m_highlighted) {
        m_highlighted = next;
        syncMenu();
    }
}

void CreatePoUnitDropdown::keyPressEvent(QKeyEvent* event)
{
    if (!m_in.enabled) {
        event->ignore();
        return;
    }
    const int key = event->key();
    if (!isOpen()) {
        if (key == Qt::Key_Down || key == Qt::Key_Up || unit_dropdown_detail::isChooseKey(key)) {
            // The key that opens the menu does nothing more: the first Arrow Down does not move
            // the highlight, and the first Enter does not choose.
            open();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        moveHighlight(key == Qt::Key_Down);
    } else if (key == Qt::Key_Escape) {
        close();
    } else if (unit_dropdown_detail::isChooseKey(key)) {
        // Without a highlight the current unit is chosen, so unitChosen is emitted even though
        // nothing changes.
        choose(m_highlighted.value_or(m_in.value));
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CreatePoUnitDropdown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_in.enabled) {
        event->ignore();
        return;
    }
    toggle();
    event->accept();
}

void CreatePoUnitDropdown::focusInEvent(QFocusEvent* event)
{
    // Focus alone never opens the menu: Tab walks through the line, and the
    // keys or a click open it.
    QWidget::focusInEvent(event);
}

void CreatePoUnitDropdown::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A popup taking the keyboard for a moment is not leaving the picker.
    if (event->reason() != Qt::PopupFocusReason && isOpen())
        close();
}

void CreatePoUnitDropdown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const double chevronBox = m_in.enabled ? m_scale->pxF(unit_dropdown_detail::kChevronBox) : 0;
    const double gap = m_in.enabled ? m_scale->pxF(unit_dropdown_detail::kGap) : 0;
    // The width is held at 0 when the widget is narrower than the chevron and gap. Clipping to
    // this box keeps a long unit from running under the triangle.
    const QRectF textBox(box.left(), box.top(), std::max(0.0, box.width() - chevronBox - gap), box.height());
    p.save();
    p.setClipRect(textBox);
    p.setFont(m_scale->font(unit_dropdown_detail::valueStyle()));
    p.setPen(Qt::white);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, m_in.value.toUpper());
    p.restore();
    if (!m_in.enabled)
        return;
    const QRectF chevron(box.right() - chevronBox, box.center().y() - chevronBox / 2, chevronBox, chevronBox);
    const double w = m_scale->pxF(unit_dropdown_detail::kChevronWidth);
    const double h = m_scale->pxF(unit_dropdown_detail::kChevronHeight);
    QPainterPath triangle;
    triangle.moveTo(chevron.center().x() - w / 2, chevron.center().y() - h / 2);
    triangle.lineTo(chevron.center().x() + w / 2, chevron.center().y() - h / 2);
    triangle.lineTo(chevron.center().x(), chevron.center().y() + h / 2);
    triangle.closeSubpath();
    p.fillPath(triangle, QColor(255, 255, 255, 153));
}

} // namespace ferrolyn
