/*
 * Implements a multi-line search field with a suggestion list under it, and paints the card behind
 * both. Typed text goes to the shared controller; its change signal makes the edit fetch matches
 * through the filter and hand them to the dropdown body, which builds its rows in batches. Arrow
 * keys and the pointer share one highlight, a position in the match list rather than a catalogue
 * row, and Enter or a click resolves that position to a row and commits it. The edit does not
 * resize itself: it announces a new preferred size, and its children are laid out in whatever size
 * the host then gives it.
 */
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_edit.h"

#include "ui/desktop/line_items/product_search/card_painters.h"
#include "ui/desktop/line_items/product_search/description_text.h"
#include "ui/shared/painted_accessible.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ferrolyn {

namespace auto_complete_edit_detail {

constexpr double kInset = 16;
constexpr double kInputHeight = 117;
// The list starts higher when it has rows, which shortens the field above it; with no rows the
// field keeps most of its height. placeChildren() and preferredSize() must use the same choice.
constexpr double kListTopWithItems = 47;
constexpr double kListTopEmpty = 122;
constexpr double kListMaxHeight = 672;
constexpr double kCardRadius = 13;
constexpr double kRowGap = 8;
constexpr double kListPadding = 8;
constexpr double kRowPadH = 12;
constexpr double kRowPadV = 8;
constexpr double kEmptyRowHeight = 40;
constexpr double kThumbWidth = 6;
// Limits how many row widgets a broad query creates at once; more follow as the user scrolls.
constexpr int kRowBatch = 24;
constexpr int kDisplayLines = 4;

const QColor kCardFill(0xFF1B1C21);
const QColor kDropdownFill(0x3A3A3D48); // translucent grey over the dark card
const QColor kHint(0x80FFFFFF);

TextStyle queryStyle()
{
    TextStyle s;
    s.pixelSize = 18;
    s.weight = 500;
    s.lineHeight = 1.4;
    s.color = Qt::white;
    return s;
}

TextStyle rowFirstStyle(bool highlighted)
{
    TextStyle s;
    s.pixelSize = 14;
    s.weight = 700;
    s.lineHeight = 1.3;
    s.color = highlighted ? QColor(0xFF15161A) : Qt::white;
    return s;
}

// Derived from the first line's style so that its colour follows the highlight too.
TextStyle rowRestStyle(bool highlighted) { return rowFirstStyle(highlighted).withWeight(400).withSize(13); }

} // namespace auto_complete_edit_detail

namespace aced = auto_complete_edit_detail;

// --- input region --------------------------------------------------------------

AutoCompleteInputRegion::AutoCompleteInputRegion(TextController* controller, QString hint1, QString hint2,
                                                 Actions actions, QWidget* parent)
    : QPlainTextEdit(parent), m_controller(controller), m_hint1(std::move(hint1)), m_hint2(std::move(hint2)),
      m_actions(std::move(actions)), m_scale(new ScaleBinding(this, [this] {
          setFont(m_scale->font(aced::queryStyle()));
          update();
      }))
{
    setObjectName(QStringLiteral("po-product-search-editor"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: white; border: none; selection-background-color: rgba(94, 156, 255, 110); selection-color: white; }"));
    // With no margin, typed text starts at the viewport's corner, the same place where
    // paintEvent() draws the hints.
    document()->setDocumentMargin(0);
    setFont(m_scale->font(aced::queryStyle()));
    setCursorWidth(2);
    if (m_controller) {
        // The initial text is loaded before textChanged is connected, so filling the field does
        // not count as an edit by the user.
        onControllerChanged(m_controller->value());
        connect(m_controller, &TextController::valueChanged, this, &AutoCompleteInputRegion::onControllerChanged);
    }
    connect(this, &QPlainTextEdit::textChanged, this, &AutoCompleteInputRegion::onEdited);
}

// Returns lines as wrapped on screen, not paragraphs: one long paragraph wrapped three times gives
// three entries, and the result stops at four. An empty field gives the two hints, and a block
// without layout gives its whole text.
QStringList AutoCompleteInputRegion::displayedLines() const
{
    if (toPlainText().isEmpty())
        return {m_hint1, m_hint2};
    QStringList lines;
    for (QTextBlock block = document()->firstBlock(); block.isValid() && lines.size() < aced::kDisplayLines;
         block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0) {
            lines << block.text();
            continue;
        }
        for (int i = 0; i < layout->lineCount() && lines.size() < aced::kDisplayLines; ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}

// Carries the controller's value into the widget. The m_syncing flag stops the echo in both
// directions: text set here does not come back through onEdited(), and text typed by the user does
// not come back here and move the caret.
void AutoCompleteInputRegion::onControllerChanged(const TextEditingValue& value)
{
    if (m_syncing)
        return;
    m_syncing = true;
    // Resetting equal text would lose the undo history, so a pure selection change skips it.
    if (toPlainText() != value.text)
        setPlainText(value.text);
    QTextCursor cursor = textCursor();
    const int length = static_cast<int>(value.text.size());
    if (value.hasSelection()) {
        // The base is set first and the extent with KeepAnchor, which makes a selection. Both are
        // clamped because a value may carry positions beyond its text.
        cursor.setPosition(std::clamp(value.selectionBase, 0, length));
        cursor.setPosition(std::clamp(value.selectionExtent, 0, length), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(length);
    }
    setTextCursor(cursor);
    m_syncing = false;
}

// The controller gets the new text before userEdit runs, because the host's handler compares the
// controller's text with the original one.
void AutoCompleteInputRegion::onEdited()
{
    if (m_syncing || !m_controller)
        return;
    const QString text = toPlainText();
    // QPlainTextEdit also signals formatting changes, which leave the text as it was.
    if (text == m_controller->text())
        return;
    const QTextCursor cursor = textCursor();
    m_syncing = true;
    m_controller->setValue(TextEditingValue{text, cursor.anchor(), cursor.position(), -1, -1});
    m_syncing = false;
    if (m_actions.userEdit)
        m_actions.userEdit();
}

// The keypad flag is ignored, so the numeric pad's Enter commits like the main one. Escape works
// even when keys are locked; locked arrows and Enter, and keys held with other modifiers, go to
// the text widget.
void AutoCompleteInputRegion::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    auto run = [event](const std::function<void()>& action) {
        if (action)
            action();
        event->accept();
    };
    if (key == Qt::Key_Escape && plain) {
        run(m_actions.escape);
        return;
    }
    if (!m_keysLocked && plain) {
        if (key == Qt::Key_Down) {
            run(m_actions.moveDown);
            return;
        }
        if (key == Qt::Key_Up) {
            run(m_actions.moveUp);
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            run(m_actions.commit);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// The hints are painted over the empty field rather than stored as its text, so they cannot end up
// in the query.
void AutoCompleteInputRegion::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!toPlainText().isEmpty())
        return;
    QPainter p(viewport());
    const TextStyle style = aced::queryStyle().withColor(aced::kHint);
    p.setFont(m_scale->font(style));
    p.setPen(style.color);
    const QFontMetrics fm(p.font());
    p.drawText(QRect(0, 0, viewport()->width(), viewport()->height()), Qt::AlignLeft | Qt::AlignTop,
               m_hint1 + u'\n' + m_hint2);
    Q_UNUSED(fm);
}

// --- suggestion row ------------------------------------------------------------

AutoCompleteSuggestionRow::AutoCompleteSuggestionRow(QString label, bool highlighted, std::function<void()> onTap,
                                                     std::function<void()> onEnter, std::function<void()> onExit,
                                                     QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_highlighted(highlighted), m_onTap(std::move(onTap)),
      m_onEnter(std::move(onEnter)), m_onExit(std::move(onExit)), m_scale(new ScaleBinding(this, [this] {
          // The row's height depends on the scale, so the layout must ask for it again; a repaint
          // alone would keep the old height.
          updateGeometry();
          update();
      }))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets the layout ask for a height at the actual width, which wrapped text needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_label);
    AccessibleDescription a11y;
    a11y.role = QAccessible::Button;
    describeAccessible(this, std::move(a11y));
}

// A repaint is enough: the highlighted styles differ from the plain ones in colour only, so the
// row's height stays the same.
void AutoCompleteSuggestionRow::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QSize AutoCompleteSuggestionRow::sizeHint() const
{
    // A row not yet laid out may have no width, and a nominal one stands in for it.
    const int w = width() > 0 ? width() : m_scale->px(260);
    return {w, heightForWidth(w)};
}

// The first line counts as one line of fixed height, since painting fits it rather than wrapping
// it; only the remaining lines wrap. At scale 1 a one-line label needs 14 * 1.3 = 18.2 plus 2 * 8
// of padding, 34.2, rounded up to 35.
int AutoCompleteSuggestionRow::heightForWidth(int width) const
{
    const double f = m_scale->factor();
    const QStringList lines = descriptionLines(m_label);
    const TextStyle first = aced::rowFirstStyle(false);
    double h = first.pixelSize * first.lineHeight * f;
    if (lines.size() > 1) {
        const QFont restFont = scaledFont(aced::rowRestStyle(false), f);
        const QFontMetrics fm(restFont);
        const int inner = std::max(1, width - 2 * m_scale->px(aced::kRowPadH));
        h += fm.boundingRect(QRect(0, 0, inner, 100000), Qt::TextWordWrap, lines.mid(1).join(u'\n')).height();
    }
    return qCeil(h + 2 * m_scale->pxF(aced::kRowPadV));
}

void AutoCompleteSuggestionRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF box(rect());
    if (m_highlighted) {
        QLinearGradient g(box.topLeft(), box.topRight());
        g.setColorAt(0, QColor(0xFFF2F3F5));
        g.setColorAt(1, QColor(0xFFC9CCD3));
        QPainterPath path;
        path.addRoundedRect(box, 10 * f, 10 * f);
        p.fillPath(path, g);
    }
    const QStringList lines = descriptionLines(m_label);
    // Padding, fonts and wrapping here must match heightForWidth(), or the last lines would be cut
    // off.
    const QRectF inner = box.adjusted(aced::kRowPadH * f, aced::kRowPadV * f, -aced::kRowPadH * f, -aced::kRowPadV * f);
    const TextStyle first = aced::rowFirstStyle(m_highlighted);
    const double firstH = first.pixelSize * first.lineHeight * f;
    paintFittedFirstLine(p, QRectF(inner.left(), inner.top(), inner.width(), firstH), lines.constFirst(), first, f);
    if (lines.size() > 1) {
        const TextStyle rest = aced::rowRestStyle(m_highlighted);
        p.setFont(scaledFont(rest, f));
        p.setPen(rest.color);
        p.drawText(QRectF(inner.left(), inner.top() + firstH, inner.width(), inner.height() - firstH),
                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, lines.mid(1).join(u'\n'));
    }
}

void AutoCompleteSuggestionRow::mousePressEvent(QMouseEvent*)
{
    if (m_onTap) {
        auto tap = m_onTap; // the list may rebuild under the click
        tap();
    }
}

void AutoCompleteSuggestionRow::enterEvent(QEnterEvent*)
{
    if (m_onEnter)
        m_onEnter();
}

void AutoCompleteSuggestionRow::leaveEvent(QEvent*)
{
    if (m_onExit)
        m_onExit();
}

// --- dropdown body -------------------------------------------------------------

AutoCompleteDropdownBody::AutoCompleteDropdownBody(std::function<QString(int)> displayString, int maxVisibleRows,
                                                   Actions actions, QWidget* parent)
    : QWidget(parent), m_displayString(std::move(displayString)), m_maxVisible(std::max(1, maxVisibleRows)),
      m_actions(std::move(actions)), m_scale(new ScaleBinding(this, [this] { relayout(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_scroll = new QScrollArea(this);
    // Keyboard focus has to stay in the text field, which handles the arrow keys for the list.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; } QScrollBar:vertical { width: 6px; background: transparent; margin: "
        "0; } QScrollBar::handle:vertical { background: #99FFFFFF; border-radius: 3px; min-height: 24px; } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    m_list = new QWidget;
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->setStyleSheet(QStringLiteral("background: transparent;"));
    m_layout = new QVBoxLayout(m_list);
    // This stretch stays the last item for the life of the layout. Rows go in before it, so layout
    // index and row index agree, and it takes up spare height when there are few rows.
    m_layout->addStretch(1);
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_emptyBox = new QWidget(this);
    auto* emptyLayout = new QHBoxLayout(m_emptyBox);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    m_noOptions = new QLabel(QStringLiteral("No options"), m_emptyBox);
    m_noOptions->setStyleSheet(QStringLiteral("color: rgba(255,255,255,160); background: transparent;"));
    emptyLayout->addWidget(m_noOptions);
    // Rows are built a batch at a time as the list nears its end.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Fires within one viewport height of the end: with a maximum of 900 and a height of 300,
        // from 600 on. The argument is a total, so 24 built rows become 48.
        if (m_items && m_built < itemCount() && value >= m_scroll->verticalScrollBar()->maximum() - m_scroll->height())
            buildRows(m_built + aced::kRowBatch);
    });
    relayout();
}

int AutoCompleteDropdownBody::itemCount() const { return m_items ? static_cast<int>(m_items->size()) : 0; }

QScrollBar* AutoCompleteDropdownBody::scrollBar() const { return m_scroll->verticalScrollBar(); }

// Compares counts, not heights: with six visible rows allowed, the seventh match brings the scroll
// bar.
bool AutoCompleteDropdownBody::scrolls() const { return itemCount() > m_maxVisible; }

// Null for a position whose row has not been built yet, so callers must check. The m_built bound
// also keeps the trailing stretch, which has no widget, out of reach.
AutoCompleteSuggestionRow* AutoCompleteDropdownBody::rowAt(int index) const
{
    if (index < 0 || index >= m_built)
        return nullptr;
    return static_cast<AutoCompleteSuggestionRow*>(m_layout->itemAt(index)->widget());
}

// Compares the shared pointers, not the contents. Getting the same list again keeps the rows and
// the scroll position; a different list starts over with one batch at the top.
void AutoCompleteDropdownBody::setItems(LineProductMatches items)
{
    if (items == m_items)
        return;
    m_items = std::move(items);
    clearRows();
    buildRows(aced::kRowBatch);
    m_scroll->verticalScrollBar()->setValue(0);
    relayout();
}

// The index may lie beyond the built rows. It is stored all the same, and buildRows() applies it
// when that row is made.
void AutoCompleteDropdownBody::setHighlighted(std::optional<int> index)
{
    if (index == m_highlighted)
        return;
    if (auto* old = m_highlighted ? rowAt(*m_highlighted) : nullptr)
        old->setHighlighted(false);
    m_highlighted = index;
    if (auto* row = m_highlighted ? rowAt(*m_highlighted) : nullptr)
        row->setHighlighted(true);
}

// Takes ownership: the row becomes a child of the empty box, and an earlier one is deleted later.
// With null, the plain "No options" label is used.
void AutoCompleteDropdownBody::setNoMatchRow(QWidget* row)
{
    if (m_noMatchRow)
        m_noMatchRow->deleteLater();
    m_noMatchRow = row;
    if (row) {
        row->setParent(m_emptyBox);
        m_emptyBox->layout()->addWidget(row);
    }
    relayout();
}

// Leaves only the trailing stretch. Rows are hidden at once, since their delete waits for the
// event loop and they would otherwise show through the new list; takeAt() hands over the layout
// item, so that is deleted here.
void AutoCompleteDropdownBody::clearRows()
{
    // A row may be running its own click when the list changes.
    while (m_layout->count() > 1) {
        QLayoutItem* item = m_layout->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_built = 0;
}

// Builds up to a total of upTo rows, continuing after those already there, so repeated calls add
// no duplicates.
void AutoCompleteDropdownBody::buildRows(int upTo)
{
    const int end = std::min(upTo, itemCount());
    for (int i = m_built; i < end; ++i) {
        // This is the catalogue row and serves only to fetch the label; the callbacks below report
        // i, the position in the match list.
        const int option = (*m_items)[static_cast<std::size_t>(i)];
        auto* row = new AutoCompleteSuggestionRow(
            m_displayString(option).toUpper(), m_highlighted == i,
            [this, i] {
                if (m_actions.commit)
                    m_actions.commit(i);
            },
            [this, i] {
                if (m_actions.hover)
                    m_actions.hover(i);
            },
            [this, i] {
                if (m_actions.unhover)
                    m_actions.unhover(i);
            },
            m_list);
        m_layout->insertWidget(m_layout->count() - 1, row);
        row->show();
    }
    m_built = std::max(m_built, end);
}

// Adds up the real heights of the rows that may show without scrolling. Three one-line rows at
// scale 1 give 2 * 8 + 3 * 35 + 2 * 8 = 137. The result depends on the current width, because
// labels wrap, and is capped at the list's maximum height.
int AutoCompleteDropdownBody::preferredHeight() const
{
    const double f = m_scale->factor();
    if (itemCount() == 0)
        return m_scale->px(aced::kEmptyRowHeight);
    // The scroll bar's width is taken off only when there is one, so that labels wrap here as they
    // will in the list.
    const int w = std::max(1, width() - 2 * m_scale->px(aced::kListPadding) - (scrolls() ? m_scale->px(aced::kThumbWidth) : 0));
    double h = 2 * aced::kListPadding * f;
    const int shown = std::min(itemCount(), m_maxVisible);
    for (int i = 0; i < shown; ++i) {
        const AutoCompleteSuggestionRow* row = rowAt(i);
        h += row ? row->heightForWidth(w) : 0;
        if (i > 0)
            h += aced::kRowGap * f;
    }
    return std::min(qCeil(h), m_scale->px(aced::kListMaxHeight));
}

// The list and the empty box both fill the body, and the match count decides which is visible.
// Called again whenever the scale, the size, the items or the no-match row change.
void AutoCompleteDropdownBody::relayout()
{
    const int pad = m_scale->px(aced::kListPadding);
    m_layout->setContentsMargins(pad, pad, pad, pad);
    m_layout->setSpacing(m_scale->px(aced::kRowGap));
    m_noOptions->setFont(m_scale->font(TextStyle{}.withSize(14)));
    m_emptyBox->layout()->setContentsMargins(m_scale->px(12), 0, m_scale->px(12), 0);
    const bool empty = itemCount() == 0;
    m_scroll->setVisible(!empty);
    m_emptyBox->setVisible(empty);
    m_noOptions->setVisible(empty && !m_noMatchRow);
    m_scroll->setVerticalScrollBarPolicy(scrolls() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_scroll->setGeometry(rect());
    m_emptyBox->setGeometry(rect());
}

void AutoCompleteDropdownBody::resizeEvent(QResizeEvent*) { relayout(); }

// --- edit ----------------------------------------------------------------------

PurchasingAutoCompleteEdit::PurchasingAutoCompleteEdit(PurchasingAutoCompleteEditInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_controller(m_in.controller), m_focus(m_in.focusNode),
      m_scale(new ScaleBinding(this, [this] { relayout(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(m_in.semanticLabel);
    // The actions are given by position, so their order must stay that of the Actions struct.
    m_input = new AutoCompleteInputRegion(m_controller, m_in.hintLine1, m_in.hintLine2,
                                          {[this] { moveDown(); }, [this] { moveUp(); }, [this] { onEscape(); },
                                           [this] { onEnter(); },
                                           [this] {
                                               if (m_in.onUserEdit)
                                                   m_in.onUserEdit();
                                           }},
                                          this);
    m_input->setAccessibleName(m_in.semanticLabel);
    // While pristine there is no list to steer, so arrows and Enter are left to the text field.
    m_input->setKeysLocked(m_in.pristine);
    if (m_focus)
        m_focus->attach(m_input);
    AutoCompleteDropdownBody::Actions actions;
    // The position is checked against the current matches, so a click on a row that no longer has
    // an entry does nothing.
    actions.commit = [this](int i) {
        const LineProductMatches list = filtered();
        if (list && i >= 0 && i < static_cast<int>(list->size()))
            commit((*list)[static_cast<std::size_t>(i)]);
    };
    actions.hover = [this](std::optional<int> i) {
        m_highlight = i;
        m_dropdown->setHighlighted(m_highlight);
    };
    actions.unhover = [this](int i) {
        // The arrow keys may have moved the highlight on since the pointer entered, and leaving
        // the old row must not clear the new choice.
        if (m_highlight == i) {
            m_highlight.reset();
            m_dropdown->setHighlighted(m_highlight);
        }
    };
    m_dropdown = new AutoCompleteDropdownBody(m_in.displayString, m_in.maxVisibleRows, std::move(actions), this);
    m_dropdown->setNoMatchRow(m_in.noMatchRow);
    // The dropdown owns the row from here on; the input keeps no second pointer to it.
    m_in.noMatchRow = nullptr;
    if (m_controller)
        m_textConnection =
            connect(m_controller, &TextController::valueChanged, this, [this] { onTextChanged(); });
    if (m_focus)
        connect(m_focus, &FocusHandle::focusChanged, this, [this] { update(); });
    refreshList();
    relayout();
}

PurchasingAutoCompleteEdit::~PurchasingAutoCompleteEdit()
{
    // The controller and the focus handle belong to the host and may outlive this widget, so both
    // links are cut before its children are destroyed.
    disconnect(m_textConnection);
    if (m_focus)
        m_focus->detach(m_input);
}

// Does not return null: a missing filter, a missing controller or a null result gives an empty
// list, which lets the callers dereference without a check.
LineProductMatches PurchasingAutoCompleteEdit::filtered() const
{
    if (!m_in.filter || !m_controller)
        return std::make_shared<const std::vector<int>>();
    LineProductMatches list = m_in.filter(m_controller->text());
    return list ? list : std::make_shared<const std::vector<int>>();
}

// Opening needs a refresh because no matches are fetched while the list is hidden.
void PurchasingAutoCompleteEdit::setShowDropdown(bool show)
{
    if (show == m_in.showDropdown)
        return;
    m_in.showDropdown = show;
    refreshList();
    relayout();
}

// Besides the key lock, this changes the field's height and whether the card is painted, hence
// both the layout and the repaint.
void PurchasingAutoCompleteEdit::setPristine(bool pristine)
{
    if (pristine == m_in.pristine)
        return;
    m_in.pristine = pristine;
    m_input->setKeysLocked(pristine);
    relayout();
    update();
}

void PurchasingAutoCompleteEdit::onTextChanged()
{
    const QString text = m_controller ? m_controller->text() : QString();
    if (text == m_listQuery && m_listValid)
        return; // a caret or selection move
    // The highlight is a position in the previous matches and could point to another product in
    // the new ones.
    m_highlight.reset();
    refreshList();
    relayout();
}

void PurchasingAutoCompleteEdit::refreshList()
{
    // Only a shown list asks for matches; the cache answers a query seen before.
    if (!m_in.showDropdown) {
        // Marks the remembered query as stale, so that a later text change is not mistaken for a
        // caret move.
        m_listValid = false;
        m_dropdown->hide();
        return;
    }
    m_listQuery = m_controller ? m_controller->text() : QString();
    m_listValid = true;
    // The items go in first, so that the highlight finds rows of the new list.
    m_dropdown->setItems(filtered());
    m_dropdown->setHighlighted(m_highlight);
}

// With nothing highlighted, -1 + 1 selects the first match. At the end it stays put rather than
// wrapping: with five matches, 4 + 1 is clamped back to 4.
void PurchasingAutoCompleteEdit::moveDown()
{
    const auto list = filtered();
    if (list->empty())
        return;
    m_highlight = std::clamp(m_highlight.value_or(-1) + 1, 0, static_cast<int>(list->size()) - 1);
    m_dropdown->setHighlighted(m_highlight);
}

// Stops at the first match; with nothing highlighted it selects that one as well, since 0 - 1 is
// raised to 0.
void PurchasingAutoCompleteEdit::moveUp()
{
    const auto list = filtered();
    if (list->empty())
        return;
    m_highlight = std::max(m_highlight.value_or(0) - 1, 0);
    m_dropdown->setHighlighted(m_highlight);
}

// A highlighted match wins. Without one, a single match is taken as the obvious choice; with none
// or several, the raw text goes to the host, which may look for an exact description.
void PurchasingAutoCompleteEdit::onEnter()
{
    const auto list = filtered();
    const int count = static_cast<int>(list->size());
    if (!m_highlight || *m_highlight >= count) {
        if (count == 1)
            commit(list->front());
        else if (m_in.onSubmitted)
            m_in.onSubmitted(m_controller ? m_controller->text() : QString());
        return;
    }
    commit((*list)[static_cast<std::size_t>(*m_highlight)]);
}

// Takes a catalogue row, not a list position. The text is set through the controller, so the field
// does not report it as a user edit. Both that change and onSelected run host code that may delete
// this widget, hence the check after each before a member is touched.
void PurchasingAutoCompleteEdit::commit(int option)
{
    QPointer<PurchasingAutoCompleteEdit> self(this);
    if (m_controller)
        m_controller->setText(m_in.displayString ? m_in.displayString(option) : QString());
    if (!self)
        return;
    if (m_in.onSelected)
        m_in.onSelected(option);
    if (!self)
        return;
    m_highlight.reset();
    m_dropdown->setHighlighted(m_highlight);
}

// The highlight and the focus are dropped before the host is told. Losing focus can run other
// handlers, so the widget is checked again before its inputs are used.
void PurchasingAutoCompleteEdit::onEscape()
{
    QPointer<PurchasingAutoCompleteEdit> self(this);
    m_highlight.reset();
    m_dropdown->setHighlighted(m_highlight);
    if (m_focus)
        m_focus->unfocus();
    else
        m_input->clearFocus();
    if (self && m_in.onDismiss)
        m_in.onDismiss();
}

// The card width is worked out in base units and scaled back. With a list, the height is the
// list's top plus its own height, but not less than the plain card: at scale 1, a 137 high list
// starting at 47 asks for 184.
QSize PurchasingAutoCompleteEdit::preferredSize(double availableWidthPx) const
{
    const double f = m_scale->factor();
    const double w = poDescriptionCardWidth(availableWidthPx / f) * f;
    if (!m_in.showDropdown)
        return {qRound(w), qRound(m_in.cardHeight * f)};
    const double top = (m_dropdown->itemCount() > 0 ? aced::kListTopWithItems : aced::kListTopEmpty) * f;
    return {qRound(w), std::max(qRound(m_in.cardHeight * f), qRound(top) + m_dropdown->preferredHeight())};
}

// Only positions the children and emits nothing, so it can run from a resize. With matches at
// scale 1 the field is cut to 47 - 16 = 31; with an empty list it gets 122 - 16 = 106 of its 117.
void PurchasingAutoCompleteEdit::placeChildren()
{
    const double f = m_scale->factor();
    const int inset = m_scale->px(aced::kInset);
    // The pristine field fills the card apart from an inset of 16 above and below.
    const double inputH = m_in.pristine ? m_in.cardHeight - 32 : aced::kInputHeight;
    int inputPx = qRound(inputH * f);
    if (m_in.showDropdown) {
        const int top = m_scale->px(m_dropdown->itemCount() > 0 ? aced::kListTopWithItems : aced::kListTopEmpty);
        m_dropdown->setGeometry(0, top, width(), std::max(0, height() - top));
        // The field ends where the list begins: it is raised, and over the list it would take the pointer.
        inputPx = std::min(inputPx, std::max(0, top - inset));
    }
    m_input->setGeometry(inset, inset, std::max(0, width() - 2 * inset), inputPx);
}

// The signal comes last: the host may resize this widget in answer, and that nested resize should
// meet children already placed and shown.
void PurchasingAutoCompleteEdit::relayout()
{
    placeChildren();
    m_dropdown->setVisible(m_in.showDropdown);
    m_input->raise();
    update();
    emit preferredSizeChanged();
}

// Calls placeChildren() and not relayout(), whose signal would make the host set the geometry
// again from within the resize.
void PurchasingAutoCompleteEdit::resizeEvent(QResizeEvent*) { placeChildren(); }

void PurchasingAutoCompleteEdit::paintEvent(QPaintEvent*)
{
    if (m_in.pristine)
        return; // the line's own card shows through
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const double r = aced::kCardRadius * f;
    // With the list shown the card runs down to the list's end.
    const QRectF card(0, 0, width(), m_in.showDropdown ? height() : m_in.cardHeight * f);
    QPainterPath path;
    path.addRoundedRect(card, r, r);
    p.fillPath(path, aced::kCardFill);
    if (m_in.showDropdown) {
        // The list's own panel: square top corners, rounded bottom ones.
        const double top = m_dropdown->geometry().top();
        p.fillPath(bottomRoundedRect(QRectF(0, top, width(), height() - top), r), aced::kDropdownFill);
    }
    // Painted after both fills, so that the shadow also lies over the list's panel.
    paintCardInnerShadow(p, path, card, 10 * f, 150, 120);
    // A rim faintly light at the bottom, fading out toward the top.
    QLinearGradient rim(card.bottomLeft(), card.topLeft());
    rim.setColorAt(0, QColor(255, 255, 255, 46));
    rim.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(rim), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel rim inside the card, where the widget's edge cannot
    // clip it.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

} // namespace ferrolyn
