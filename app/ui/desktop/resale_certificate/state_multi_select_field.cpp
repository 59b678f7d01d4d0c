/*
 * Draws a box with the chosen state codes and toggles a menu laid over it on a left click, Enter
 * or Space. Selection flows one way: each filter text the menu reports is kept in m_menuText and
 * turned into codes for onChanged, while the codes painted come from the inputs, so the box
 * changes only once setInputs brings the new selection. The m_entry pointer doubles as the open
 * flag for painting, toggling and placement. Lengths handed to the menu are unscaled units, and
 * pixels are divided by the scale factor first.
 */
#include "ui/desktop/resale_certificate/state_multi_select_field.h"

#include "ui/desktop/common/state_menu_rules.h"
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/overlay_entry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <optional>
#include <utility>

namespace ferrolyn {

namespace state_multi_select_detail {

constexpr double kFieldHeight = 40;
constexpr double kRadius = 12;
constexpr double kTextInset = 16;
const QString kPlaceholder = QStringLiteral("SELECT FROM DROPDOWN");

} // namespace state_multi_select_detail

using namespace state_multi_select_detail;

// "tx, Ohio, ok," gives TX and OK: "OHIO" has four characters and the part after the last comma is
// empty, so both are dropped. Repeats are kept and codes are not compared with the offered
// options, so "tx, tx" gives TX twice.
QStringList stateCodesFromMenuText(const QString& text)
{
    QStringList codes;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString code = part.trimmed().toUpper();
        if (code.size() == 2)
            codes << code;
    }
    return codes;
}

// The menu text is seeded from m_in, not from the parameter, which has been moved from by then.
// This relies on m_in being declared before m_menuText.
StateMultiSelectField::StateMultiSelectField(StateMultiSelectFieldInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_menuText(m_in.selected.join(QStringLiteral(", ")))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleDescription(QStringLiteral("Opens the state picker"));
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
    refreshAccessible();
}

// The menu's callbacks capture this field, so an open entry is deleted here and now instead of
// being left to the event loop.
StateMultiSelectField::~StateMultiSelectField()
{
    delete m_entry;
}

// An open menu receives only the new options; its text is left alone so that a selection coming
// back from onChanged does not rewrite what the user is typing.
void StateMultiSelectField::setInputs(StateMultiSelectFieldInputs inputs)
{
    m_in = std::move(inputs);
    if (StateSelectionMenu* open = menu()) {
        StateSelectionMenuInputs in = open->inputs();
        in.states = m_in.options;
        open->setInputs(in);
    }
    refreshAccessible();
    update();
}

QString StateMultiSelectField::shownText() const
{
    return m_in.selected.isEmpty() ? kPlaceholder : m_in.selected.join(QStringLiteral(", "));
}

StateSelectionMenu* StateMultiSelectField::menu() const
{
    return m_entry ? qobject_cast<StateSelectionMenu*>(m_entry->content()) : nullptr;
}

void StateMultiSelectField::refreshAccessible()
{
    setAccessibleName(QStringLiteral("Select states, ")
                      + (m_in.selected.isEmpty() ? QStringLiteral("none selected") : m_in.selected.join(QStringLiteral(", "))));
}

// Works in unscaled units: at factor 1.5 a field 300 pixels from the window's left edge counts as
// 200. A hidden field is taken to be at 0.
double StateMultiSelectField::horizontalShift() const
{
    QWidget* win = window();
    if (!win)
        return 0;
    const double f = m_scale->factor();
    const double left = isVisible() ? mapTo(win, QPoint(0, 0)).x() / f : 0;
    // The dialog box the menu should stay inside, when there is one.
    std::optional<double> boxRight;
    // The nearest visible ancestor carrying the property sets the right limit; without one
    // boxRight stays empty and only the window width is passed on.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->property("resaleCertBox").toBool() && w->isVisible()) {
            boxRight = (w->mapTo(win, QPoint(0, 0)).x() + w->width()) / f;
            break;
        }
    }
    return stateListMenuShift(left, win->width() / f, boxRight);
}

void StateMultiSelectField::openMenu()
{
    if (m_entry || !window())
        return;
    const double f = m_scale->factor();
    const double shift = horizontalShift();
    StateSelectionMenuInputs in;
    in.states = m_in.options;
    in.value = m_menuText;
    in.mode = StateSelectionMode::Multi;
    // Before the field has been given a width, 200 units stand in for it.
    in.fieldWidth = width() > 0 ? width() / f : 200;
    // The menu moves by shift to fit, so its input strip has to move back by the same amount to
    // stay over the field: a shift of -60 puts the strip at 60.
    in.inputLeft = -shift;
    in.opensAbove = true;
    in.hintText = kPlaceholder;
    in.onDismiss = [this] { closeMenu(); };
    // The raw text is stored, half-typed codes included, so reopening the menu continues where the
    // user left off.
    in.onFilterChanged = [this](const QString& text) {
        m_menuText = text;
        if (m_in.onChanged)
            m_in.onChanged(stateCodesFromMenuText(text));
    };
    auto* content = new StateSelectionMenu(in);
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this] { closeMenu(); };
    m_entry = new OverlayEntry(this, content, options);
    connect(m_entry, &OverlayEntry::anchorMoved, this, &StateMultiSelectField::placeMenu);
    // Placement finds the menu through m_entry, so it can run only after the entry has been
    // assigned.
    placeMenu();
    content->filterEdit()->setFocus(Qt::OtherFocusReason);
    update();
}

// Runs on opening and again whenever the anchor moves. The menu follows the field's visibility,
// and its inputs are set again only if the shift or width really changed.
void StateMultiSelectField::placeMenu()
{
    StateSelectionMenu* open = menu();
    if (!open)
        return;
    open->setVisible(isVisible());
    const double f = m_scale->factor();
    const double shift = horizontalShift();
    StateSelectionMenuInputs in = open->inputs();
    const double fieldWidth = width() > 0 ? width() / f : 200;
    if (in.inputLeft != -shift || in.fieldWidth != fieldWidth) {
        in.inputLeft = -shift;
        in.fieldWidth = fieldWidth;
        open->setInputs(in);
    }
    // The menu's input strip lies exactly over the field; its grid above.
    const QRect field = m_entry->anchorRect();
    // The shift and origin offset are units and are scaled to pixels before being added: with the
    // field at 300, a shift of -40, no offset and factor 1.5, the left edge is 300 - 60 = 240.
    const QPoint topLeft(field.left() + qRound((shift + open->originOffset()) * f),
                         field.top() - qRound(kStateGridPanelHeight * f));
    m_entry->setContentGeometry(QRect(topLeft, open->size()));
}

void StateMultiSelectField::closeMenu()
{
    if (!m_entry)
        return;
    // Clearing m_entry first makes a nested close, for instance one caused by the hide or the
    // focus change, return at the top. Deletion is deferred because the call may come from the
    // entry's or menu's own callback, and the content is hidden at once so nothing lingers until
    // then.
    OverlayEntry* entry = std::exchange(m_entry, nullptr);
    entry->deleteLater();
    if (entry->content())
        entry->content()->hide();
    setFocus(Qt::OtherFocusReason);
    update();
}

QSize StateMultiSelectField::sizeHint() const
{
    return QSize(m_scale->px(365), m_scale->px(kFieldHeight));
}

QSize StateMultiSelectField::minimumSizeHint() const
{
    return QSize(m_scale->px(120), m_scale->px(kFieldHeight));
}

void StateMultiSelectField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), state_multi_select_detail::kRadius * f, state_multi_select_detail::kRadius * f);
    p.fillPath(box, QColor(255, 255, 255, 18));
    // The open menu's filter edit holds the focus, so m_entry is tested too; otherwise the outline
    // would vanish while the menu is open.
    if (hasFocus() || m_entry) {
        p.setPen(QPen(QColor(255, 255, 255, 160), 1));
        p.drawPath(box);
    }
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(qMax(1, qRound(14 * f)));
    p.setFont(font);
    p.setPen(m_in.selected.isEmpty() ? QColor(0x8A, 0x90, 0x99) : QColor(Qt::white));
    const QRect text = rect().adjusted(qRound(kTextInset * f), 0, -qRound(kTextInset * f), 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(shownText(), Qt::ElideRight, text.width()));
}

// The release must land inside the box, so pressing and then dragging off it cancels the click.
void StateMultiSelectField::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return QWidget::mouseReleaseEvent(event);
    if (m_entry)
        closeMenu();
    else
        openMenu();
}

void StateMultiSelectField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_entry)
            closeMenu();
        else
            openMenu();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace ferrolyn
