/*
 * Runs the company-name input around one autocomplete state: typing, keys, focus changes and
 * presses update that state, then sync() lays the field out from it. The row model, the row
 * delegate and the ghost keep a reference to the state and copy nothing, so they need a refresh or
 * a repaint once it has changed. A chosen company goes through commit(), which writes its name to
 * the text controller and reports the option. An option is a position in the full name list, while
 * a row is a position among the current matches.
 */
#include "ui/desktop/onboarding/company_autocomplete_field.h"

#include "core/logging/logging.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace ferrolyn {

namespace company_autocomplete_detail {

// Takes the keyboard highlight from the state rather than from the view's selection, so moving it
// needs a repaint of the viewport but no selection change.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const CompanyAutocompleteState& state, ScaleBinding* scale, QObject* parent)
        : QStyledItemDelegate(parent), m_state(state), m_scale(scale)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(m_scale->px(365), m_scale->px(26));
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool highlighted = (m_state.highlighted() && *m_state.highlighted() == index.row())
                                 || (option.state & QStyle::State_MouseOver);
        // Trimming 3 units above and below a 26-unit row leaves a 20-unit band, so neighbouring
        // highlights do not touch.
        const QRect row = option.rect.adjusted(0, m_scale->px(3), 0, -m_scale->px(3));
        if (highlighted)
            p->fillRect(row, QColor(255, 255, 255, 0x1A));
        TextStyle s;
        s.pixelSize = 14;
        p->setFont(m_scale->font(s));
        p->setPen(Qt::white);
        const QRect text = row.adjusted(m_scale->px(16), 0, -m_scale->px(8), 0);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    }

private:
    const CompanyAutocompleteState& m_state;
    ScaleBinding* m_scale;
};

// The dimmed rest of the first company the typed text begins.
class GhostOverlay : public QWidget {
public:
    GhostOverlay(const CompanyAutocompleteState& state, QLineEdit* editor, ScaleBinding* scale, QWidget* parent)
        : QWidget(parent), m_state(state), m_editor(editor), m_scale(scale)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("companyGhost"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QString suffix = m_state.ghostSuffix();
        if (suffix.isEmpty() || !m_editor)
            return;
        QPainter p(this);
        const QFontMetrics fm(m_editor->font());
        const QMargins margins = m_editor->textMargins();
        // Starts the ghost just past the typed text, in the parent's coordinates. With the editor
        // at x 16, no margin, 50 pixels of text and scale 1, that is 16 + 0 + 2 + 50 + 6 = 74.
        const int left = m_editor->mapTo(parentWidget(), QPoint(0, 0)).x() + margins.left() + 2
                         + fm.horizontalAdvance(m_editor->text()) + m_scale->px(6);
        p.setFont(m_editor->font());
        p.setPen(QColor(255, 255, 255, 0x4D));
        // The text box below runs past the right edge, so this clip is what cuts a long suffix: at
        // x 349 when the field is 365 wide at scale 1.
        p.setClipRect(QRect(0, 0, width() - m_scale->px(16), height()));
        p.drawText(QRect(left, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, suffix);
    }

private:
    const CompanyAutocompleteState& m_state;
    QPointer<QLineEdit> m_editor;
    ScaleBinding* m_scale;
};

} // namespace company_autocomplete_detail

int CompanyMatchesModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no rows of its own.
    return parent.isValid() ? 0 : int(m_state.matches().size());
}

QVariant CompanyMatchesModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_state.matches().size()))
        return {};
    // Two lookups: with matches 4, 9 and 12, row 2 shows the name at position 12.
    return m_state.index().names()[m_state.matches()[size_t(index.row())]];
}

// Call this after the state's matches have changed. The rows are read live from the state, so the
// empty reset exists only to make the view drop its old indexes and ask again.
void CompanyMatchesModel::refresh()
{
    beginResetModel();
    endResetModel();
}

CompanyAutocompleteField::CompanyAutocompleteField(TextController* controller, FocusHandle* focus, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_focus(focus)
{
    setObjectName(QStringLiteral("companyAutocomplete"));
    setAccessibleName(QStringLiteral("companyName autocomplete"));
    FormInputOptions options;
    options.semanticsLabel = QStringLiteral("companyName");
    m_input = new FormInputField(controller, focus, options, this);
    m_input->setObjectName(QStringLiteral("companyNameInput"));
    // The ghost and the row delegate are handed this binding, so it has to be created before them.
    m_scale = new ScaleBinding(this, [this] { sync(); });
    m_ghost = new company_autocomplete_detail::GhostOverlay(m_state, m_input->editor(), m_scale, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("companySuggestions"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Keeps keyboard focus in the editor when a row is pressed; otherwise the press would count as
    // leaving the input.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setMouseTracking(true);
    // Lets the view measure one row and reuse the size, which keeps long match lists cheap to lay
    // out.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"
                                         "QScrollBar:vertical { background: transparent; width: 4px; }"
                                         "QScrollBar::handle:vertical { background: rgba(255,255,255,0.3);"
                                         " border-radius: 2px; }"
                                         "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    m_model = new CompanyMatchesModel(m_state, this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new company_autocomplete_detail::RowDelegate(m_state, m_scale, m_list));
    // A row reacts to the press, not the release.
    connect(m_list, &QListView::pressed, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.row() >= int(m_state.matches().size()))
            return;
        qCDebug(lcApp).noquote() << QStringLiteral("[AutoComplete] SuggestionRow tapped: \"%1\"")
                                        .arg(index.data().toString());
        commit(m_state.matches()[size_t(index.row())]);
    });
    if (controller)
        connect(controller, &TextController::valueChanged, this, [this] { onTextChanged(); });
    if (focus)
        connect(focus, &FocusHandle::focusChanged, this, [this](bool has) {
            m_state.setFocused(has);
            // Presses outside the field go to other widgets, so only a filter on the application
            // sees them. It is installed just for the time the field has focus.
            if (has)
                qApp->installEventFilter(this);
            else
                qApp->removeEventFilter(this);
            sync();
        });
    // This filter stays on for good and serves the keys; it also works when no focus handle was
    // given.
    m_input->editor()->installEventFilter(this);
    // The signal reports later changes only, so text already in the controller is fed in here.
    m_state.textChanged(controller ? controller->text() : QString());
    sync();
}

CompanyAutocompleteField::~CompanyAutocompleteField()
{
    // The field can be destroyed while focused, with the application filter still installed.
    // Removing a filter that is not installed does nothing.
    qApp->removeEventFilter(this);
}

void CompanyAutocompleteField::setOptions(const QStringList& names)
{
    // The order matters: the model rereads the new matches, and sync() then takes the list height
    // from them.
    m_state.setOptions(names);
    m_model->refresh();
    sync();
}

void CompanyAutocompleteField::setHasError(bool hasError)
{
    m_hasError = hasError;
    m_input->setHasError(hasError);
    // The outline around the open list is painted by this widget, not by the input, so it needs
    // its own repaint.
    update();
}

bool CompanyAutocompleteField::listShown() const
{
    return m_state.showList();
}

void CompanyAutocompleteField::onTextChanged()
{
    const QString text = m_controller ? m_controller->text() : QString();
    const std::size_t before = m_state.matches().size();
    const QString previous = m_state.text();
    m_state.textChanged(text);
    // A reset makes the view start over, so it is skipped when neither the text nor the number of
    // matches changed. Both old values must be read before textChanged() replaces them.
    if (previous != text || before != m_state.matches().size())
        m_model->refresh();
    sync();
}

// Takes an option, not a row. It arrives by value, so it stays valid even if the matches are
// rebuilt while the text is being set.
void CompanyAutocompleteField::commit(int option)
{
    const QString name = m_state.index().names().value(option);
    qCDebug(lcApp).noquote() << "[AutoComplete] _commit called with: " + name;
    if (m_controller)
        m_controller->setText(name);
    if (m_onSelected)
        m_onSelected(option);
    // Dismissing comes after setText(), whose change signal can lead back into onTextChanged() and
    // work out the matches again.
    m_state.dismiss();
    sync();
}

// Derives the whole geometry from the state, so it can be called after any change. At scale 1 with
// a list height of 120, the field is 160 tall and the list sits at y 49 with height 104, leaving 7
// below it.
void CompanyAutocompleteField::sync()
{
    const int listHeight = m_state.showList() ? m_scale->px(m_state.listHeight()) : 0;
    const int w = m_scale->px(365);
    const int inputHeight = m_scale->px(40);
    setFixedSize(w, inputHeight + listHeight);
    m_input->setGeometry(0, 0, w, inputHeight);
    m_ghost->setGeometry(0, 0, w, inputHeight);
    m_ghost->raise();
    m_list->setVisible(listHeight > 0);
    // With the list closed the subtraction gives a negative height, hence the floor of zero.
    m_list->setGeometry(0, inputHeight + m_scale->px(9), w, std::max(0, listHeight - m_scale->px(9 + 7)));
    m_list->viewport()->update();
    m_ghost->update();
    update();
}

bool CompanyAutocompleteField::eventFilter(QObject* watched, QEvent* event)
{
    // While focused, a key meets the application filter first and then the editor's own. Returning
    // true at the first stops the second, so one Down press moves the highlight one step.
    if (watched == m_input->editor() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            m_state.moveDown();
            sync();
            return true;
        case Qt::Key_Up:
            m_state.moveUp();
            sync();
            return true;
        case Qt::Key_Escape:
            // The state is dismissed before focus goes, because losing focus can run the focus
            // handler and its own sync().
            m_state.dismiss();
            if (m_focus)
                m_focus->unfocus();
            else
                m_input->editor()->clearFocus();
            sync();
            return true;
        case Qt::Key_Tab:
            if (const auto target = m_state.tabTarget()) {
                commit(*target);
                return true;
            }
            // With nothing to complete, Tab goes on to the editor and moves focus as usual.
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (const auto target = m_state.enterTarget())
                commit(*target);
            // Enter is consumed even without a target, so the line edit never handles it.
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Counts as outside only in the same window and neither the field nor one of its
        // descendants; presses on the editor or the rows are therefore left alone. The event is
        // not consumed, so the widget that was pressed still reacts.
        if (widget->window() == window() && widget != this && !isAncestorOf(widget)) {
            qCDebug(lcApp).noquote() << QStringLiteral("[AutoComplete] _dismissFromOutsideTap called (hasFocus=%1)")
                                            .arg(m_focus && m_focus->hasFocus() ? QStringLiteral("true")
                                                                                : QStringLiteral("false"));
            if (m_focus && m_focus->hasFocus()) {
                m_state.dismiss();
                m_focus->unfocus();
                sync();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CompanyAutocompleteField::paintEvent(QPaintEvent*)
{
    // While closed, nothing is drawn here and only the input shows. Once open, this panel spans
    // the input and the list together.
    if (!m_state.showList())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = m_scale->pxF(8);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels, keeping it sharp and
    // inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    p.fillPath(path, QColor(0x22, 0x23, 0x2C));
    p.setPen(QPen(m_hasError ? QColor(0xFF, 0x4D, 0x4F) : QColor(255, 255, 255, 0x1F), 1));
    p.drawPath(path);
}

} // namespace ferrolyn
