/*
 * Turns one set of inputs into one of four looks and keeps two lazily made child cards in step
 * with it. setInputs() stores the inputs first, then look() derives the state from them, and the
 * child cards, cursor, focus policy and accessible name follow. The cell paints only the empty box
 * itself; the other looks are left to the children. Mouse, focus and key handlers ask look() again
 * at event time and call the onOpenSearch callback, so no separate state has to be kept current.
 */
#include "ui/desktop/line_items/description_cell.h"

#include "ui/desktop/line_items/po_recessed_surface.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/line_items/product_search/description_text.h"
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_filled.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

DescriptionCell::DescriptionCell(QWidget* parent) : QWidget(parent)
{
    m_scale = new ScaleBinding(this, [this] { update(); });
    // With default inputs there is no onOpenSearch, so a new cell starts with the forbidden cursor
    // and takes no focus until setInputs() runs.
    applyCursorAndFocus();
}

void DescriptionCell::setInputs(Inputs inputs)
{
    // Must come first: look() and applyCursorAndFocus() read m_inputs, not the argument.
    m_inputs = std::move(inputs);
    const Look l = look();
    const bool filled = m_inputs.description && !m_inputs.description->isEmpty();
    // Covered with no description shows neither child, and paintEvent() draws nothing for it
    // either, so the cell is blank while the search is open over an empty line.
    if (filled && (l == Look::Filled || l == Look::Covered)) {
        PurchasingAutoCompleteFilledInputs card;
        card.description = *m_inputs.description;
        card.productTag = m_inputs.productTag;
        card.onTap = m_inputs.onOpenSearch;
        card.onTagChanged = m_inputs.onTagChanged;
        card.onTagCommitted = m_inputs.onTagCommitted;
        card.tagEnabled = m_inputs.tagEnabled;
        card.hoverVideoId = m_inputs.tagHoverVideoId;
        card.container = m_inputs.hoverVideoContainer;
        card.covered = l == Look::Covered;
        card.hideTagField = l == Look::Covered;
        card.showSameTagWarning = m_inputs.sameTagWarning;
        card.boldFirstLine = true;
        // The card is made on first need and afterwards only hidden and refilled. A hidden card
        // keeps its last inputs, so filledCard() can return one that no longer matches m_inputs.
        if (!m_filled) {
            m_filled = new PurchasingAutoCompleteFilled(std::move(card), this);
            // No layout manages the children; without this a card made after the last resize would
            // keep its default geometry.
            m_filled->setGeometry(rect());
        } else {
            m_filled->setInputs(std::move(card));
        }
        m_filled->show();
    } else if (m_filled) {
        m_filled->hide();
    }
    if (l == Look::HeaderGate) {
        if (!m_gate) {
            m_gate = new PurchasingAutoCompleteUnfocussedEmpty({}, this);
            m_gate->setGeometry(rect());
        }
        m_gate->show();
    } else if (m_gate) {
        m_gate->hide();
    }
    applyCursorAndFocus();
    switch (l) {
    case Look::HeaderGate: setAccessibleName(QString::fromLatin1(kHeaderGateAccessibleText)); break;
    case Look::Empty: setAccessibleName(QStringLiteral("Add product description")); break;
    default: setAccessibleName(QStringLiteral("Selected product, double-tap to edit"));
    }
    update();
}

// The order decides: an open search wins over a description, and a description wins over the
// header gate. A filled line therefore stays Filled even when showsHeaderGateCard is set.
DescriptionCell::Look DescriptionCell::look() const
{
    if (m_inputs.searchOpen)
        return Look::Covered;
    if (m_inputs.description && !m_inputs.description->isEmpty())
        return Look::Filled;
    return m_inputs.showsHeaderGateCard ? Look::HeaderGate : Look::Empty;
}

QWidget* DescriptionCell::tagEditor() const
{
    // isHidden() tests the card's own hide() from setInputs(), so the editor is still found while
    // some ancestor is not yet shown.
    if (!m_filled || m_filled->isHidden() || !m_filled->tagField())
        return nullptr;
    return m_filled->tagField()->editor();
}

void DescriptionCell::applyCursorAndFocus()
{
    const bool opens = bool(m_inputs.onOpenSearch) && look() != Look::HeaderGate;
    setCursor(opens ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    // Focus needs both the interactive flag and something to open; a cell with a callback but
    // interactive false can be clicked but not tabbed into.
    setFocusPolicy(m_inputs.interactive && opens ? Qt::StrongFocus : Qt::NoFocus);
}

void DescriptionCell::resizeEvent(QResizeEvent*)
{
    if (m_filled)
        m_filled->setGeometry(rect());
    if (m_gate)
        m_gate->setGeometry(rect());
}

void DescriptionCell::mousePressEvent(QMouseEvent* event)
{
    // Only the empty look is handled here. A filled card gets the same callback as its onTap, and
    // the header gate opens nothing.
    if (event->button() == Qt::LeftButton && m_inputs.onOpenSearch && look() == Look::Empty) {
        // The callback may lead back to setInputs(), which replaces m_inputs; calling a copy keeps
        // the running function alive. The focus and key handlers do the same.
        const auto open = m_inputs.onOpenSearch;
        open();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DescriptionCell::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
    // Keyboard entry opens the search; the window's own start focus does not.
    const bool keyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                          event->reason() == Qt::ShortcutFocusReason;
    // Covered is excluded because the search is already open, so focus coming back by Tab must not
    // open it again.
    if (keyboard && m_inputs.onOpenSearch && look() != Look::HeaderGate && look() != Look::Covered) {
        const auto open = m_inputs.onOpenSearch;
        open();
    }
}

void DescriptionCell::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void DescriptionCell::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        m_inputs.onOpenSearch && look() != Look::HeaderGate) {
        const auto open = m_inputs.onOpenSearch;
        open();
        // Returning without the base call leaves the key event accepted, so it does not travel on
        // to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void DescriptionCell::paintEvent(QPaintEvent*)
{
    if (look() != Look::Empty)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // poDescriptionCardWidth() is given the width with the scale divided out, and pxF() scales its
    // result back. The intersection with rect() below keeps the box inside the cell if that result
    // is wider.
    const QRectF box = QRectF(0, 0, m_scale->pxF(poDescriptionCardWidth(width() / m_scale->factor())), height());
    paintPoRecessedSurface(p, box.intersected(QRectF(rect())), PoCornerRadii::all(10), m_scale->factor());
    if (hasFocus()) {
        QPainterPath ring;
        // The half-pixel inset centres the 1-wide pen so that the stroke stays within the box: a
        // path at 0.5 covers 0 to 1.
        ring.addRoundedRect(box.intersected(QRectF(rect())).adjusted(0.5, 0.5, -0.5, -0.5), m_scale->pxF(10),
                            m_scale->pxF(10));
        p.setPen(QPen(QColor(0x4D, 0x9B, 0xFF), 1));
        p.drawPath(ring);
    }
}

} // namespace ferrolyn
