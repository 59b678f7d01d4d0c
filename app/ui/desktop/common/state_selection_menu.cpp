/*
 * Paints the input strip and the code grid as one widget, with a line edit placed over the strip.
 * The text in m_filter decides how cells look, both on screen and for accessibility. Cell presses
 * go through onCellTap() to commit(), and Enter goes from onKey() straight to commit(). A single
 * pick is reported through `onSelected`; a multi pick rewrites the text and is reported through
 * `onFilterChanged`. Geometry is worked out in base units and multiplied by the scale factor, with
 * originOffset() keeping the strip and the grid aligned.
 */
#include "ui/desktop/common/state_selection_menu.h"

#include "ui/desktop/primitives/small_painters.h"

#include "ui/desktop/common/us_states.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/painted_accessible.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace ferrolyn {

namespace {

constexpr double kMenuHeight = kStateGridPanelHeight + kStateInputStripHeight; // 120.3
const QColor kTint = QColor::fromRgba(0x4780828C);
const QColor kMenuAccent = QColor::fromRgba(0xFF459FFF);
const QColor kDimmed = QColor::fromRgba(0x99888888);
const QColor kFilterFill = QColor::fromRgba(0xFF111217);
const QColor kChevron = QColor::fromRgba(0xBABBBBBB);

TextStyle cellStyle(bool exact)
{
    TextStyle s;
    s.family = exact ? QStringLiteral("Syncopate") : QStringLiteral("SyncopateRegular");
    s.pixelSize = 12.1;
    s.weight = exact ? 700 : 300;
    s.letterSpacing = 0.48;
    return s;
}

} // namespace

StateSelectionMenu::StateSelectionMenu(StateSelectionMenuInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("State picker"));
    AccessibleDescription a11y;
    a11y.role = QAccessible::Grouping;
    a11y.items = [this] { return accessibleItems(); };
    describeAccessible(this, std::move(a11y));
    m_filter = new TextController(m_in.value, this);
    m_edit = new KitLineEdit(m_filter, this);
    m_edit->setAccessibleName(QStringLiteral("State filter"));
    TextStyle text;
    text.pixelSize = 14;
    m_edit->setTextStyle(text);
    TextStyle hint;
    hint.family = QStringLiteral("SyncopateRegular");
    hint.pixelSize = 10;
    hint.color = QColor::fromRgba(0x80616575);
    m_edit->setPlaceholder(m_in.hintText, hint);
    // The character filter accepts capitals only, so upper-casing is listed first; the other way
    // round a typed "c" would be dropped instead of becoming "C".
    m_edit->setFormatters({std::make_shared<UppercaseFormatter>(),
                           std::make_shared<CharacterFilterFormatter>([](QChar c) {
                               return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char(',')
                                   || c == QLatin1Char(' ');
                           })});
    // Typing repaints, as fills and dimming are derived from the text, but it leaves m_selected
    // alone.
    m_edit->setOnEdited([this](const QString& t) {
        update();
        if (m_in.onFilterChanged)
            m_in.onFilterChanged(t);
    });
    m_edit->setKeyHook([this](QKeyEvent* e) { return onKey(e); });
    resetSelectedFromValue();
    // relayout() uses both m_scale and m_edit, so the first layout waits until both exist.
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    relayout();

    // The host may delete the menu before either callback runs, so both go through a QPointer. The
    // caret is moved to the end one frame after the focus is set, and a menu that is not visible
    // by then takes no focus.
    QPointer<StateSelectionMenu> self(this);
    runAfterFrame(this, [self] {
        if (!self || !self->isVisible())
            return;
        self->m_edit->setFocus(Qt::OtherFocusReason);
        runAfterFrame(self, [self] {
            if (self)
                self->m_edit->setCursorPosition(int(self->m_edit->text().size()));
        });
    });
}

// m_selected is the code that a second tap clears in single mode. "tx " is stored as "TX", and a
// blank value means no selection.
void StateSelectionMenu::resetSelectedFromValue()
{
    const QString v = m_in.value.trimmed().toUpper();
    m_selected = v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

void StateSelectionMenu::setInputs(StateSelectionMenuInputs inputs)
{
    const QString previous = m_in.value;
    m_in = std::move(inputs);
    // Both tests are needed: an unchanged value must not wipe what the user is typing, and a host
    // that sends back the text just reported must not cause a rewrite.
    if (m_in.value != previous && m_in.value != m_filter->text()) {
        m_filter->setText(m_in.value);
        resetSelectedFromValue();
    }
    relayout();
}

// Wide enough for the strip and the full grid together. With inputLeft -20 and a field of 77 the
// span is -20 to 604.4, so 624.4; with inputLeft 560 it is 0 to 637. The height is the same for
// any number of codes.
QSizeF StateSelectionMenu::logicalSize() const
{
    const double left = originOffset();
    const double right = std::max(m_in.inputLeft + m_in.fieldWidth, kStateListMenuWidth);
    return {right - left, kMenuHeight};
}

QRectF StateSelectionMenu::gridRectF() const
{
    const double f = m_scale->factor();
    // A strip that starts left of the grid pushes the grid right inside the widget: originOffset()
    // -20 puts it at x = 20.
    const double x = -originOffset();
    const double y = m_in.opensAbove ? 0 : kStateInputStripHeight;
    const auto rows = stateGridRows(m_in.states);
    qsizetype cols = 0;
    for (const auto& r : rows)
        cols = std::max(cols, r.size());
    // The panel shrinks to the cells shown: 20 codes give two rows, 2 x 24.1 + 2 + 8 = 58.2 high.
    // The max() keeps the gap count from going negative for an empty list, which leaves just the
    // insets, 8 x 8.
    const double w = cols * kStateCellWidth + std::max<qsizetype>(0, cols - 1) * kStateGridGap + 2 * kStateGridInset;
    const double h = rows.size() * kStateCellHeight + std::max<qsizetype>(0, rows.size() - 1) * kStateGridGap
        + 2 * kStateGridInset;
    return {x * f, y * f, w * f, h * f};
}

QRectF StateSelectionMenu::stripRectF() const
{
    const double f = m_scale->factor();
    const double x = m_in.inputLeft - originOffset();
    // When the menu opens above, the grid takes the top and the strip lies below the full panel
    // height, at 84.3.
    const double y = m_in.opensAbove ? kStateGridPanelHeight : 0;
    return {x * f, y * f, m_in.fieldWidth * f, kStateInputStripHeight * f};
}

void StateSelectionMenu::relayout()
{
    const double f = m_scale->factor();
    const QSizeF s = logicalSize();
    // Rounded up, so a fractional size does not cut off the last pixel column or row.
    setFixedSize(qCeil(s.width() * f), qCeil(s.height() * f));
    const QRectF strip = stripRectF();
    // The same rectangle as `box` in paintEvent(), which draws the fill behind the edit; change
    // both together.
    m_edit->setGeometry(QRectF(strip.left() + 5 * f, strip.top() + 4 * f, (m_in.fieldWidth - 5) * 0.78 * f, 27.3 * f)
                            .toRect());
    update();
}

// Cells repeat every 35.2 across and 26.1 down, after an inset of 4: the third column starts at 4
// + 2 x 35.2 = 74.4 base units. The comparison is case-sensitive, and a code listed twice gets the
// rectangle of its first place.
QRect StateSelectionMenu::cellRect(const QString& code) const
{
    const double f = m_scale->factor();
    const QRectF grid = gridRectF();
    const auto rows = stateGridRows(m_in.states);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == code)
                return QRectF(grid.left() + (kStateGridInset + c * (kStateCellWidth + kStateGridGap)) * f,
                              grid.top() + (kStateGridInset + r * (kStateCellHeight + kStateGridGap)) * f,
                              kStateCellWidth * f, kStateCellHeight * f)
                    .toRect();
    return {};
}

// Uses cellRect(), so hits agree with the painted cells to the pixel. The gaps between cells and
// the insets give an empty string.
QString StateSelectionMenu::codeAt(const QPoint& pos) const
{
    for (const auto& row : stateGridRows(m_in.states))
        for (const QString& code : row)
            if (cellRect(code).contains(pos))
                return code;
    return {};
}

void StateSelectionMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const double r = 8 * f;

    // Grid panel.
    const QRectF grid = gridRectF();
    QPainterPath gridPath;
    gridPath.addRoundedRect(grid, r, r);
    paintMenuPanelFill(p, gridPath, m_backdrop, kTint, QRectF(rect()));

    // Input strip: outer corners rounded, the two facing the grid square.
    const QRectF strip = stripRectF();
    QPainterPath stripPath;
    stripPath.addRoundedRect(strip, r, r);
    QPainterPath square;
    if (m_in.opensAbove)
        square.addRect(QRectF(strip.left(), strip.top(), strip.width(), strip.height() / 2));
    else
        square.addRect(QRectF(strip.left(), strip.center().y(), strip.width(), strip.height() / 2));
    const QPainterPath stripShape = stripPath.united(square);
    paintMenuPanelFill(p, stripShape, m_backdrop, kTint, QRectF(rect()));
    const QRectF box(strip.left() + 5 * f, strip.top() + 4 * f, (m_in.fieldWidth - 5) * 0.78 * f, 27.3 * f);
    p.setPen(Qt::NoPen);
    p.setBrush(kFilterFill);
    p.drawRoundedRect(box, 6 * f, 6 * f);

    // Chevron: 16 x 16 at top 9, right edge 0 of the strip.
    const QRectF chevron = chevronRectF();
    const double tw = 10.4 * f, th = 5.9 * f;
    const QPointF c = chevron.center();
    // The triangle points to the grid: up when the menu opens above, down otherwise.
    QPolygonF tri;
    if (m_in.opensAbove)
        tri << QPointF(c.x() - tw / 2, c.y() + th / 2) << QPointF(c.x() + tw / 2, c.y() + th / 2)
            << QPointF(c.x(), c.y() - th / 2);
    else
        tri << QPointF(c.x() - tw / 2, c.y() - th / 2) << QPointF(c.x() + tw / 2, c.y() - th / 2)
            << QPointF(c.x(), c.y() + th / 2);
    p.setBrush(kChevron);
    p.drawPolygon(tri);

    // Cells.
    const QString filter = m_filter->text();
    // Same rule as stateCodeDimmed(), spelled out because the loop needs `exact` and `match` for
    // the fill and the font as well.
    const bool tokenEmpty = activeFilterToken(filter, m_in.mode).isEmpty();
    for (const auto& row : stateGridRows(m_in.states)) {
        for (const QString& code : row) {
            const QRectF cell = cellRect(code);
            const bool exact = stateCodeIsExact(code, filter, m_in.mode);
            const bool match = stateCodeMatches(code, filter, m_in.mode);
            // Exact comes before hover, so a chosen cell keeps its solid fill under the pointer.
            if (exact) {
                p.setPen(Qt::NoPen);
                p.setBrush(kMenuAccent);
                p.drawRoundedRect(cell, 2.4 * f, 2.4 * f);
            } else if (m_hovered.contains(code)) {
                QColor fill = kMenuAccent;
                fill.setAlphaF(0.16);
                p.setBrush(fill);
                p.setPen(QPen(kMenuAccent, 1));
                // The half-pixel inset keeps the 1-pixel outline inside the cell, where its pixels
                // are not split.
                p.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 2.4 * f, 2.4 * f);
            }
            p.setFont(m_scale->font(cellStyle(exact)));
            p.setPen(!tokenEmpty && !match && !exact ? kDimmed : QColor(Qt::white));
            p.drawText(cell, Qt::AlignCenter, code.toUpper());
        }
    }
}

void StateSelectionMenu::mouseMoveEvent(QMouseEvent* event)
{
    const QString code = codeAt(event->position().toPoint());
    QSet<QString> hovered;
    if (!code.isEmpty())
        hovered.insert(code);
    // Moves within one cell change nothing, so the repaint happens only when the pointer enters or
    // leaves a cell.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        setCursor(code.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }
}

void StateSelectionMenu::leaveEvent(QEvent*)
{
    if (!m_hovered.isEmpty()) {
        m_hovered.clear();
        update();
    }
}

void StateSelectionMenu::mousePressEvent(QMouseEvent* event)
{
    // Accepted even between cells, so that a press on the menu's background does not go on to the
    // parent widget.
    event->accept();
    const QString code = codeAt(event->position().toPoint());
    if (!code.isEmpty())
        onCellTap(code);
}

QList<AccessibleItem> StateSelectionMenu::accessibleItems()
{
    QList<AccessibleItem> items;
    const QString filter = m_filter->text();
    for (const auto& row : stateGridRows(m_in.states)) {
        for (const QString& code : row) {
            AccessibleItem cell;
            cell.name = usStateName(code);
            cell.rect = cellRect(code);
            cell.selectable = true;
            cell.selected = stateCodeIsExact(code, filter, m_in.mode);
            // An accessibility client may keep the item and press it after the menu is gone, hence
            // the QPointer and the copied code. The press takes the same path as a mouse press.
            QPointer<StateSelectionMenu> self(this);
            cell.press = [self, code] {
                if (self)
                    self->onCellTap(code);
            };
            items << cell;
        }
    }
    AccessibleItem chevron;
    chevron.name = QStringLiteral("State");
    chevron.role = QAccessible::Graphic;
    chevron.rect = chevronRectF().toAlignedRect();
    items << chevron;
    return items;
}

QRectF StateSelectionMenu::chevronRectF() const
{
    const double f = m_scale->factor();
    const QRectF strip = stripRectF();
    return {strip.right() - 16 * f, strip.top() + 9 * f, 16 * f, 16 * f};
}

void StateSelectionMenu::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A press anywhere outside the strip and the grid dismisses, whatever the host.
    qApp->installEventFilter(this);
}

// Taken off while hidden, or the menu would go on reporting outside presses that no longer concern
// it.
void StateSelectionMenu::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

// Watches presses in the whole application and calls `onDismiss` for those outside both painted
// parts. It returns false for them, so the press still reaches its target.
bool StateSelectionMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* press = static_cast<QMouseEvent*>(event);
    // A press reaches the filter once per widget it propagates through.
    if (press->timestamp() == m_lastOutsidePress && m_lastOutsidePress != 0)
        return false;
    // Remembering the timestamp limits one outside press to one `onDismiss`, though parents of the
    // target see the same press. Zero is the starting value and is not treated as a repeat.
    auto* target = static_cast<QWidget*>(watched);
    // Presses in popups of the menu's own widgets (the filter box's menu) stay inside.
    if (target->window() != window() && (target->window()->windowFlags() & Qt::Popup) == Qt::Popup)
        return false;
    const QPoint pos = mapFromGlobal(press->globalPosition().toPoint());
    // Tests the two shapes instead of the widget's rectangle, because the blank area beside the
    // strip belongs to the widget but counts as outside.
    if (stripRectF().contains(pos) || gridRectF().contains(pos))
        return false;
    // Stored before the callback, as no member may be touched once the host has removed the menu.
    m_lastOutsidePress = press->timestamp();
    if (m_in.onDismiss)
        m_in.onDismiss(); // the host may remove the menu here
    return false;
}

void StateSelectionMenu::onCellTap(const QString& code)
{
    // A second tap on the selected code in single mode takes it back: the text is cleared and
    // `onSelected` gets an empty string. Multi mode does its own toggling in
    // commitMultiStatePick().
    if (m_in.mode == StateSelectionMode::Single && m_selected && code.toUpper() == *m_selected) {
        m_selected.reset();
        m_filter->clear();
        update();
        if (m_in.onSelected)
            m_in.onSelected(QString());
        return;
    }
    commit(code);
}

// Single mode leaves the filter text as typed; it follows only when the host sends a new value to
// setInputs(). State is updated before the callback, which comes last because the host may remove
// the menu in it.
void StateSelectionMenu::commit(const QString& code)
{
    if (m_in.mode == StateSelectionMode::Single) {
        m_selected = code.toUpper();
        update();
        if (m_in.onSelected)
            m_in.onSelected(code);
        return;
    }
    // With "TX, C" in the box a pick of CA writes "TX, CA" and reports the whole new text;
    // `onSelected` is not called in this mode.
    const QString text = commitMultiStatePick(m_filter->text(), code);
    m_filter->setText(text);
    update();
    if (m_in.onFilterChanged)
        m_in.onFilterChanged(text);
}

// Returns true for keys dealt with here and false for those left to the line edit.
bool StateSelectionMenu::onKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift+Tab may arrive as Key_Backtab or as Key_Tab with the Shift modifier; both count as
        // backward. Without `onTab` either direction dismisses the menu.
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        if (m_in.onTab)
            m_in.onTab(forward);
        else if (m_in.onDismiss)
            m_in.onDismiss();
        return true;
    }
    case Qt::Key_Escape:
        if (m_in.onDismiss)
            m_in.onDismiss();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QStringList matches = stateMatches(m_in.states, m_filter->text(), m_in.mode);
        // Enter picks only when the active token leaves one candidate: with CA and CO in the list
        // "C" does nothing, "CO" commits. As this skips onCellTap(), Enter on the selected code in
        // single mode reports it again and does not clear it.
        if (matches.size() != 1)
            return false;
        commit(matches.first());
        return true;
    }
    default:
        return false;
    }
}

} // namespace ferrolyn
