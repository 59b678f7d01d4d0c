/*
 * Shows extracted rows as an editable table, with a drawn placeholder in its place while there is
 * no data. Inputs enter through BomDataGridShell, whose apply passes the box types and rows to
 * BomGridModel and the states to the two buttons. Edits and deletions go the other way: the view
 * and delegate hand them to the model, which only calls its callbacks and keeps its rows as they
 * are. A change becomes visible when the owner sends a new row list, which the model compares with
 * its own so that an open editor and the current cell survive ordinary edits.
 */
#include "ui/desktop/bom_extractor/parts/bom_data_grid.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/bom_extractor/parts/bom_paint.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <cmath>

namespace ferrolyn {

namespace bom_grid_detail {

// Sizes in base units, turned into pixels with the current scale factor; kWrappedLines is a count
// and is not scaled.
constexpr double kRowHeight = 100;
constexpr double kHeaderHeight = 61;
constexpr double kTypeColumnWidth = 200;
constexpr double kWideColumnWidth = 300;
constexpr double kCellPad = 12;
constexpr double kInstructionHeight = 37;
constexpr double kPlaceholderRowHeight = 80;
constexpr int kWrappedLines = 5;
const QColor kHeaderFill(0x1E, 0x1F, 0x25);
const QColor kRowLight(0xFF, 0xFF, 0xFF);
const QColor kRowGrey(0xF2, 0xF2, 0xF2);
const QColor kCurrentBorder(0x22, 0xA0, 0x5B);
const QColor kDeleteFill(0xE5, 0x48, 0x4D);
const QColor kAccent(0x5F, 0x3B, 0xD7);

TextStyle cellStyle(int weight = 400, const QColor& color = QColor(0x1A, 0x1A, 0x1F))
{
    return bomTextStyle(14, weight, color);
}

const QRegularExpression& whitespaceRun()
{
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
}

// Ties each box type to its field in the row. A type without a case gives an empty string, so a
// new type needs one here before its column can show anything.
QString rowField(const BomExtractedRow& row, BomBoxType type)
{
    switch (type) {
    case BomBoxType::description: return row.description;
    case BomBoxType::length: return row.length;
    case BomBoxType::lengthUm: return row.lengthUm;
    case BomBoxType::partNumber: return row.partNumber;
    case BomBoxType::quantity: return row.quantity;
    case BomBoxType::quantityUm: return row.quantityUm;
    case BomBoxType::steelSpec: return row.steelSpec;
    case BomBoxType::grade: return row.grade;
    }
    return {};
}

// Draws `text` wrapped onto at most `maxLines`, the last one cut with an ellipsis.
void drawWrapped(QPainter& p, const QRectF& box, const QString& text, const QFont& font, int maxLines)
{
    const QFontMetricsF fm(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        // On the last allowed line all the remaining text is taken, not just what the layout put
        // there, and elided to the width. With five lines, four are drawn as broken and the fifth
        // holds the rest, with an ellipsis only if it does not fit.
        if (lines.size() == maxLines - 1) {
            lines << fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, box.width());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    const double total = lines.size() * fm.lineSpacing();
    // Centres the block of lines in the box. If the lines are taller than the box the offset stops
    // at 0, so the start of the text is what stays in view.
    double y = box.top() + std::max(0.0, (box.height() - total) / 2);
    for (const QString& line : lines) {
        p.drawText(QRectF(box.left(), y, box.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

} // namespace bom_grid_detail

namespace bgd = bom_grid_detail;

// The same key names a field in FieldRole and in the edit callback, so the receiver of an edit
// must know these names.
QString bomGridFieldKey(BomBoxType type)
{
    // The steel-spec column keeps the grid's historic key.
    return QString::fromLatin1(bomBoxTypeInfo(type).name);
}

// Turns each run of whitespace, line breaks included, into one space and trims the ends: "HEX", a
// line break and "BOLT  M8 " become "HEX BOLT M8". Only the display uses it; the stored value
// keeps its breaks.
QString bomSingleLineCellText(const QString& value)
{
    return QString(value).replace(bgd::whitespaceRun(), QStringLiteral(" ")).trimmed();
}

QString bomMatchedProductCellText(const BomExtractedRow& row)
{
    // A product is named only when the match is unique; with no match or several the cell stays
    // empty.
    return row.matchedProductCount == 1 ? row.matchedProduct.value_or(QString()) : QString();
}

int bomPlaceholderRowCount(double availableHeight)
{
    // A height of 700 gives (700 - 61 - 40) / 40 = 14.975, so 14 rows. Anything under 461,
    // negative results included, gives 8, and from 901 on it is 20.
    const int count = int(std::floor((availableHeight - bgd::kHeaderHeight - 40) / 40));
    return std::clamp(count, 8, 20);
}

// ---- Model --------------------------------------------------------------------------------------------------

BomGridModel::BomGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void BomGridModel::setCallbacks(EditCell onEdit, DeleteRow onDelete)
{
    m_onEdit = std::move(onEdit);
    m_onDelete = std::move(onDelete);
}

// Takes over the owner's types and rows with the narrowest notice that fits: a reset for other
// columns, dataChanged for edits, row removals for deletions, and a reset for the rest. This
// matters because a reset closes an open editor and sends the current cell back to the first one.
void BomGridModel::setData(const QList<BomBoxType>& boxTypes, const QList<BomExtractedRow>& rows)
{
    if (boxTypes != m_types) {
        beginResetModel();
        m_types = boxTypes;
        m_rows = rows;
        endResetModel();
        return;
    }
    if (rows == m_rows)
        return;
    const int columns = columnCount();
    // Ids are compared position by position, so the same rows in another order do not count as an
    // edit.
    auto sameIds = [&] {
        if (rows.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].id != m_rows[i].id)
                return false;
        }
        return true;
    };
    if (sameIds()) {
        // Edits: only the rows that differ are repainted; an open editor stays.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i] == m_rows[i])
                continue;
            m_rows[i] = rows[i];
            // Without columns there is no last column to name, and the index would be invalid.
            if (columns > 0)
                emit dataChanged(index(int(i), 0), index(int(i), columns - 1));
        }
        return;
    }
    // Deletions: the new list is the old one with some rows left out.
    qsizetype j = 0;
    QList<int> removed;
    // Walks the old list while j waits for the next id wanted. Old a, b, c, d against new a, c
    // matches a, drops b, matches c, drops d: removed is 1, 3 and j reaches 2, the new size. If
    // the new list holds an unknown or moved id, j stops short and the reset below is used.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (j < rows.size() && m_rows[i].id == rows[j].id)
            ++j;
        else
            removed << int(i);
    }
    if (j == rows.size() && !removed.isEmpty()) {
        // From the highest index down, so that removing row 3 does not shift row 1, which is still
        // to go. Each removal is announced on its own because the rows need not be adjacent.
        for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
            beginRemoveRows({}, *it, *it);
            m_rows.removeAt(*it);
            endRemoveRows();
        }
        // Both lists now have the same ids in the same order, so rows that were edited in the same
        // update can be matched by position.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!(rows[i] == m_rows[i])) {
                m_rows[i] = rows[i];
                if (columns > 0)
                    emit dataChanged(index(int(i), 0), index(int(i), columns - 1));
            }
        }
        return;
    }
    // Reached for added or reordered rows, and when the list is another one altogether.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void BomGridModel::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    // Every cell is announced as changed because the flag affects both the editable flags and the
    // faded Delete buttons. An empty grid has no cells to name.
    m_readOnly = readOnly;
    if (!m_rows.isEmpty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void BomGridModel::requestDelete(int row)
{
    if (m_readOnly || row < 0 || row >= m_rows.size() || !m_onDelete)
        return;
    // Id and callback are copied first, as the callback may lead straight back into setData and
    // replace m_rows. Nothing is removed here; the row goes when the owner's shorter list arrives.
    const QString id = m_rows[row].id;
    const auto onDelete = m_onDelete;
    onDelete(id);
}

int BomGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The type columns come first, followed by three fixed ones: matched product, delete and filler.
// Four types make seven columns.
int BomGridModel::columnCount(const QModelIndex& parent) const
{
    // No column types: no columns at all, not even the fixed ones.
    return parent.isValid() || m_types.isEmpty() ? 0 : int(m_types.size()) + 3;
}

QString BomGridModel::cellValue(const BomExtractedRow& row, int column) const
{
    // Gives the stored text, not the one-line form. The delete and filler columns hold no value
    // and give an empty string.
    if (column < m_types.size())
        return bgd::rowField(row, m_types[column]);
    if (column == matchedColumn())
        return bomMatchedProductCellText(row);
    return {};
}

// DisplayRole and EditRole differ for the type columns: the first is collapsed to one line, the
// second is the stored text, so an editor opens on the real value. The matched product is left
// uncollapsed because the delegate wraps it.
QVariant BomGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const BomExtractedRow& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() < m_types.size())
            return bomSingleLineCellText(cellValue(row, index.column()));
        if (index.column() == deleteColumn())
            return QStringLiteral("Delete");
        return cellValue(row, index.column());
    case Qt::EditRole:
        return cellValue(row, index.column());
    case RowIdRole:
        return row.id;
    case FieldRole:
        if (index.column() < m_types.size())
            return bomGridFieldKey(m_types[index.column()]);
        if (index.column() == matchedColumn())
            return QStringLiteral("matchedProduct");
        return index.column() == deleteColumn() ? QStringLiteral("_delete") : QStringLiteral("_filler");
    default:
        return {};
    }
}

QVariant BomGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section < m_types.size())
        return QString::fromLatin1(bomBoxTypeInfo(m_types[section]).label);
    if (section == matchedColumn())
        return QStringLiteral("Matched Product");
    if (section == deleteColumn())
        return QStringLiteral("Delete");
    return QString();
}

Qt::ItemFlags BomGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Dropping this flag is what locks the cells: the view opens an editor only on editable ones.
    // Matched product, delete and filler are never editable.
    if (!m_readOnly && index.column() < m_types.size())
        f |= Qt::ItemIsEditable;
    return f;
}

bool BomGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || m_readOnly || index.column() >= m_types.size()
        || index.row() >= m_rows.size())
        return false;
    const QString field = bomGridFieldKey(m_types[index.column()]);
    const QString text = value.isValid() ? value.toString() : QString();
    // Leaving an editor without a change sends nothing. The comparison uses the stored text, so a
    // change in spacing alone still counts as an edit.
    if (text == cellValue(m_rows[index.row()], index.column()))
        return false;
    // The grid state is the source of truth: its new rows come back through setData(types, rows).
    if (m_onEdit) {
        // Copied before the call because the owner may answer at once with new rows, which would
        // replace the row this id is read from.
        const QString rowId = m_rows[index.row()].id;
        const auto onEdit = m_onEdit;
        onEdit(field, rowId, text);
    }
    return true;
}

// ---- Delegate -----------------------------------------------------------------------------------------------

class BomGridDelegate : public QStyledItemDelegate {
public:
    explicit BomGridDelegate(BomGridView* view) : QStyledItemDelegate(view), m_view(view) {}

    // Paints the whole cell itself, background included, and does not call the base class, so
    // style options such as selection or focus have no effect here. The filler column gets only
    // its background.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const double f = UiScale::of(m_view);
        const BomGridModel* model = m_view->gridModel();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(option.rect, index.row() % 2 == 0 ? bgd::kRowLight : bgd::kRowGrey);
        const QRectF text = QRectF(option.rect).adjusted(bgd::kCellPad * f, 4 * f, -bgd::kCellPad * f, -4 * f);
        const QFont font = scaledFont(bgd::cellStyle(), f);
        p->setFont(font);
        p->setPen(bgd::cellStyle().color);
        if (index.column() == model->deleteColumn()) {
            const QRectF button = deleteRect(option.rect);
            QPainterPath shape;
            shape.addRoundedRect(button, 6 * f, 6 * f);
            // The button fades in read-only mode to match requestDelete, which then ignores the
            // click.
            p->setOpacity(model->isReadOnly() ? 0.4 : 1.0);
            p->fillPath(shape, bgd::kDeleteFill);
            p->setPen(Qt::white);
            p->setFont(scaledFont(bgd::cellStyle(600, Qt::white), f));
            p->drawText(button, Qt::AlignCenter, QStringLiteral("Delete"));
        } else if (index.column() == model->matchedColumn()) {
            bgd::drawWrapped(*p, text, index.data(Qt::DisplayRole).toString(), font, bgd::kWrappedLines);
        } else if (index.column() < model->boxTypes().size()) {
            const QString value = index.data(Qt::DisplayRole).toString();
            p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetricsF(font).elidedText(value, Qt::ElideRight, text.width()));
        }
        if (m_view->currentIndex() == index && index.column() < model->boxTypes().size()) {
            p->setOpacity(1);
            p->setPen(QPen(bgd::kCurrentBorder, 2 * f));
            p->setBrush(Qt::NoBrush);
            // The pen is 2 units wide and centred on its path, so an inset of 1 unit keeps the
            // border inside the cell, where the neighbours do not paint over it.
            p->drawRect(QRectF(option.rect).adjusted(f, f, -f, -f));
        }
        p->restore();
    }

    // Used both to paint the button and to test clicks through deleteButtonRect, so the visible
    // and the active area are the same.
    QRectF deleteRect(const QRect& cell) const
    {
        const double f = UiScale::of(m_view);
        return {cell.left() + bgd::kCellPad * f, cell.center().y() - 15 * f, 100 * f, 30 * f};
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("bomGridEditor"));
        editor->setFont(scaledFont(bgd::cellStyle(), UiScale::of(m_view)));
        // Its own selection colours: the app's are made for dark fields and would hide the selected text.
        editor->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: #1A1A1F; border: 2px solid #22A05B; "
                                             "padding-left: 10px; selection-background-color: #BFE3CD; "
                                             "selection-color: #1A1A1F; }"));
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

protected:
    // The view installs the delegate as event filter on its editors, so keys arrive here before
    // the line edit sees them. Keys other than Enter, such as Tab and Escape, keep the base class
    // behaviour.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter commits and moves one row down.
                const QModelIndex current = m_view->currentIndex();
                // Commit goes before close, since closing removes the editor that holds the text.
                // The current cell was read beforehand because both signals can affect the view.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                const QModelIndex below = current.sibling(current.row() + 1, current.column());
                // On the last row there is nothing below, and the current cell stays where it is.
                if (below.isValid())
                    m_view->setCurrentIndex(below);
                // The event ends here; the base class would otherwise handle the same Enter with
                // its own commit and close.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    BomGridView* m_view;
};

// ---- View ---------------------------------------------------------------------------------------------------

BomGridView::BomGridView(BomGridModel* model, QWidget* parent) : QTableView(parent), m_model(model)
{
    setObjectName(QStringLiteral("bomDataGrid"));
    setModel(model);
    setItemDelegate(new BomGridDelegate(this));
    // Typing on the current cell starts editing with the typed text, as in a spreadsheet.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // Selection is off, but the view still keeps a current cell; the delegate draws the border
    // around it and editing starts there.
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(true); // the filler takes what is left
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    // Connected after setModel, so the view and its headers have handled the reset before this
    // runs. In the other order the view's own reset would clear the current cell set here.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyMetrics();
        // The first cell is current after a new grid is made.
        if (m_model->rowCount() > 0 && m_model->columnCount() > 0)
            setCurrentIndex(m_model->index(0, 0));
    });
    m_scale = new ScaleBinding(this, [this] { applyMetrics(); });
    applyMetrics();
}

// Runs at construction, after each model reset and on a scale change. The reset case is needed
// because new columns come with default widths.
void BomGridView::applyMetrics()
{
    const double f = m_scale->factor();
    verticalHeader()->setDefaultSectionSize(scaledPx(bgd::kRowHeight, f));
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setFixedHeight(scaledPx(bgd::kHeaderHeight, f));
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setFont(scaledFont(bgd::cellStyle(600, Qt::white), f));
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { background: #1E1F25; }"
                       "QHeaderView::section { background: #1E1F25; color: white; border: none;"
                       " border-right: 1px solid #393E47; padding-left: %1px; }")
            .arg(scaledPx(bgd::kCellPad, f)));
    const QString bar = QStringLiteral(
        "QScrollBar:vertical { width: %1px; background: transparent; margin: 0; }"
        "QScrollBar:horizontal { height: %1px; background: transparent; margin: 0; }"
        "QScrollBar::handle { background: #9B9EAC; border-radius: %2px; min-height: 24px; min-width: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }");
    verticalScrollBar()->setStyleSheet(bar.arg(scaledPx(6, f)).arg(scaledPx(3, f)));
    horizontalScrollBar()->setStyleSheet(bar.arg(scaledPx(6, f)).arg(scaledPx(3, f)));
    const int types = int(m_model->boxTypes().size());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // Type columns are 200 wide, matched product and delete 300 each. Four types need 4 * 200
        // + 2 * 300 = 1400 units; in a wider view the filler stretches over the rest, in a
        // narrower one the grid scrolls.
        const double w = c < types ? bgd::kTypeColumnWidth : (c == m_model->fillerColumn() ? 0 : bgd::kWideColumnWidth);
        horizontalHeader()->resizeSection(c, scaledPx(w, f));
    }
    setStyleSheet(QStringLiteral("QTableView { background: #FFFFFF; border: none; }"));
}

void BomGridView::cancelEditing()
{
    if (!isEditing())
        return;
    // Closes with a revert hint and without a commit, so the typed text is dropped. The editor is
    // looked up at the current cell, where the editing takes place.
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

QRect BomGridView::deleteButtonRect(int row) const
{
    const QRect cell = visualRect(m_model->index(row, m_model->deleteColumn()));
    // The cast relies on the delegate set in the constructor; installing another delegate type
    // would break it. The result is in viewport coordinates, like the mouse positions it is
    // compared with.
    return static_cast<BomGridDelegate*>(itemDelegate())->deleteRect(cell).toAlignedRect();
}

void BomGridView::keyPressEvent(QKeyEvent* event)
{
    // Opens the current cell on Enter. Enter in an open editor is handled by the delegate's
    // filter, and a cell that is not editable passes the key on to the table.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isEditing()) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && (m_model->flags(current) & Qt::ItemIsEditable)) {
            edit(current);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void BomGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Decided before the base class handles the release. The pointer must be on the drawn button;
    // the rest of the delete cell does nothing.
    const bool onDelete = event->button() == Qt::LeftButton && index.isValid()
                          && index.column() == m_model->deleteColumn()
                          && deleteButtonRect(index.row()).contains(event->position().toPoint());
    // The view ends its own press first, so it is ready for the next input.
    QTableView::mouseReleaseEvent(event);
    // Comes last because the callback can change the rows and make the index stale.
    if (onDelete)
        m_model->requestDelete(index.row());
}

void BomGridView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
}

// ---- Buttons ------------------------------------------------------------------------------------------------

BomGridButton::BomGridButton(QString label, double disabledOpacity, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_disabledOpacity(disabledOpacity)
{
    setAccessibleName(m_label);
    // Roughly sixty repaints a second while the button is busy; the timer does nothing but call
    // update.
    m_spin.setInterval(16);
    connect(&m_spin, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_scale = new ScaleBinding(this, [this] { update(); });
}

void BomGridButton::setState(bool enabled, bool busy, std::function<void()> action)
{
    m_enabled = enabled;
    m_busy = busy;
    // A disabled button keeps no action, so the click handler needs to check only m_action. Busy
    // does not disable by itself; the caller passes both states.
    m_action = enabled ? std::move(action) : std::function<void()>();
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

void BomGridButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawOpacity());
    paintBomPill(p, QRectF(rect()), bgd::kAccent);
    if (m_busy) {
        // The label keeps its place; the spinner shows over the middle.
        const double s = m_scale->pxF(16);
        paintBomSpinner(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), Qt::white, m_scale->pxF(2));
        return;
    }
    p.setPen(Qt::white);
    // Picks the font by the button's height: GET PRICING at 45 units gets size 16, EXPORT at 24
    // gets 12.
    p.setFont(m_scale->font(bgd::cellStyle(700, Qt::white).withSize(height() > m_scale->px(30) ? 16 : 12)));
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

void BomGridButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) {
        // Called through a copy, since the action may lead to setInputs and from there to
        // setState, which replaces m_action while it runs.
        const auto action = m_action;
        action();
    }
}

// ---- Placeholder --------------------------------------------------------------------------------------------

namespace bom_grid_detail {

class Placeholder : public QWidget {
public:
    using QWidget::QWidget;
    // Both fields are set directly by the shell: types in apply, rows in relayout.
    QList<BomBoxType> types;
    int rows = 8;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double f = UiScale::of(this);
        const int header = scaledPx(kHeaderHeight, f);
        p.fillRect(QRect(0, 0, width(), header), kHeaderFill);
        // At least five columns are drawn. Three types in a width of 1000 give five cells of 200,
        // the last two without a label.
        const int cells = std::max(5, int(types.size()));
        const double cellW = double(width()) / cells;
        p.setFont(scaledFont(cellStyle(600, Qt::white), f));
        for (int i = 0; i < cells; ++i) {
            const QRectF cell(i * cellW, 0, cellW, header);
            if (i > 0) {
                p.setPen(QColor(0x39, 0x3E, 0x47));
                p.drawLine(cell.topLeft(), cell.bottomLeft());
            }
            if (i < types.size()) {
                p.setPen(Qt::white);
                p.drawText(cell.adjusted(kCellPad * f, 0, -kCellPad * f, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           QString::fromLatin1(bomBoxTypeInfo(types[i]).label));
            }
        }
        const int rowH = scaledPx(kPlaceholderRowHeight, f);
        for (int r = 0; r < rows; ++r)
            p.fillRect(QRect(0, header + r * rowH, width(), rowH), r % 2 == 0 ? kRowLight : kRowGrey);
    }
};

// The 4 px black bar over the bottom edge of the header row; lets the pointer through.
class HeaderBar : public QWidget {
public:
    explicit HeaderBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

} // namespace bom_grid_detail

// ---- Shell --------------------------------------------------------------------------------------------------

BomDataGridShell::BomDataGridShell(Inputs inputs, BomGridModel::EditCell onEdit, BomGridModel::DeleteRow onDelete,
                                   QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("bomDataGridShell"));
    m_model = new BomGridModel(this);
    m_model->setCallbacks(std::move(onEdit), std::move(onDelete));
    m_grid = new BomGridView(m_model, this);
    auto* bar = new bgd::HeaderBar(m_grid);
    bar->setObjectName(QStringLiteral("bomGridHeaderBar"));
    m_placeholderArea = new QScrollArea(this);
    m_placeholderArea->setObjectName(QStringLiteral("bomGridPlaceholder"));
    m_placeholderArea->setFrameShape(QFrame::NoFrame);
    m_placeholderArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_placeholder = new bgd::Placeholder;
    // The scroll area takes ownership of the placeholder. It does not resize the widget, so
    // relayout has to give it a fixed size.
    m_placeholderArea->setWidget(m_placeholder);
    m_export = new BomGridButton(QStringLiteral("EXPORT"), 0.4, this);
    m_export->setObjectName(QStringLiteral("bomExport"));
    m_getPricing = new BomGridButton(QStringLiteral("GET PRICING"), 0.27, this);
    m_getPricing->setObjectName(QStringLiteral("bomGetPricing"));
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    apply();
}

void BomDataGridShell::setInputs(Inputs inputs)
{
    m_in = std::move(inputs);
    apply();
}

// Pushes m_in into all children, at construction and after each setInputs. An open editor is
// closed before the model turns read-only, and its text is discarded.
void BomDataGridShell::apply()
{
    // While Get Pricing runs the rows it sent are fixed: nothing can be edited or deleted.
    if (m_in.isSubmitting)
        m_grid->cancelEditing();
    m_model->setReadOnly(m_in.isSubmitting);
    m_model->setData(m_in.boxTypes, m_in.rows);
    static_cast<bgd::Placeholder*>(m_placeholder)->types = m_in.boxTypes;
    // Grid and placeholder share one rectangle and take turns, so exactly one of them is meant to
    // be seen.
    m_grid->setVisible(hasData());
    m_placeholderArea->setVisible(!hasData());
    QPointer<BomDataGridShell> self(this);
    // The callback is looked up in m_in at the time of the click, so the newest inputs apply. The
    // QPointer covers a shell that is gone by then.
    m_export->setState(hasData(), false, [self] {
        if (self && self->m_in.onExport)
            self->m_in.onExport();
    });
    m_getPricing->setState(canGetPricing(), m_in.isSubmitting, [self] {
        if (!self)
            return;
        // A cell still being typed in is part of what is sent.
        if (self->m_grid->isEditing()) {
            if (QWidget* editor = self->m_grid->indexWidget(self->m_grid->currentIndex()))
                QMetaObject::invokeMethod(self->m_grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
            // The text has already been committed, so closing with a revert loses nothing. The
            // direct call above matters: the edit reaches its callback before onGetPricing runs.
            self->m_grid->cancelEditing();
        }
        if (self->m_in.onGetPricing)
            self->m_in.onGetPricing();
    });
    relayout();
    update();
}

QRect BomDataGridShell::instructionRect() const
{
    const double f = m_scale->factor();
    const int pad = scaledPx(12, f);
    const int oneLine = scaledPx(bgd::kInstructionHeight, f);
    // Leaves room for three pads of 12 and the 89 wide EXPORT button: a width of 600 at scale 1
    // leaves 600 - 36 - 89 = 475 for the text.
    const int textW = std::max(0, width() - 3 * pad - scaledPx(89, f));
    // The text wraps at its words where the pane is too narrow for one line; the bar grows with it.
    const QFontMetrics fm(instructionFont());
    const int textH = fm.boundingRect(QRect(0, 0, std::max(1, textW), 100000), Qt::TextWordWrap, instructionText())
                          .height();
    // Never lower than one line's 37 units. A text 34 high needs 34 + 2 * 6 = 46, and relayout
    // moves the grid down by the same height.
    return {pad, 0, textW, std::max(oneLine, textH + 2 * scaledPx(6, f))};
}

// Used to measure the text and to paint it; with two different fonts the bar could be too low for
// its text.
QFont BomDataGridShell::instructionFont() const
{
    return scaledFont(bgd::cellStyle(400, QColor(0xC2, 0xC2, 0xC2)), m_scale->factor());
}

QString BomDataGridShell::instructionText()
{
    return QStringLiteral("Edit extracted data as needed in each cell.");
}

void BomDataGridShell::relayout()
{
    const double f = m_scale->factor();
    const int barH = instructionRect().height();
    const QRect body(0, barH, width(), std::max(0, height() - barH));
    m_grid->setGeometry(body);
    if (QWidget* bar = m_grid->findChild<QWidget*>(QStringLiteral("bomGridHeaderBar"))) {
        // The bar is a child of the grid, so 57 counts from the grid's top: 57 + 4 ends at 61, the
        // header's lower edge. It is raised to stay above the header.
        bar->setGeometry(0, scaledPx(57, f), m_grid->width(), scaledPx(4, f));
        bar->raise();
    }
    m_placeholderArea->setGeometry(body);
    auto* placeholder = static_cast<bgd::Placeholder*>(m_placeholder);
    // The count is worked out in base units, hence the division by the factor; the fixed size
    // below scales it back to pixels.
    placeholder->rows = bomPlaceholderRowCount(body.height() / f);
    placeholder->setFixedSize(std::max(0, body.width()),
                              scaledPx(bgd::kHeaderHeight + placeholder->rows * bgd::kPlaceholderRowHeight, f));
    const QSize exportSize(scaledPx(89, f), scaledPx(24, f));
    // Centred on the height of a single line, so the button stays level with the top when the
    // instruction wraps and the bar grows.
    m_export->setGeometry(width() - scaledPx(12, f) - exportSize.width(),
                          (scaledPx(bgd::kInstructionHeight, f) - exportSize.height()) / 2, exportSize.width(),
                          exportSize.height());
    const QSize pricing(scaledPx(170, f), scaledPx(45, f));
    // Floats over the grid, 20 units from the right and 80 from the bottom, and has to be raised
    // above its siblings. In a shell of 1000 by 700 its corner is at 810, 575.
    m_getPricing->setGeometry(width() - scaledPx(20, f) - pricing.width(), height() - scaledPx(80, f) - pricing.height(),
                              pricing.width(), pricing.height());
    m_getPricing->raise();
}

void BomDataGridShell::resizeEvent(QResizeEvent*)
{
    relayout();
}

void BomDataGridShell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect text = instructionRect();
    // Only the instruction bar is painted here; grid or placeholder covers the area below it.
    p.fillRect(QRect(0, 0, width(), text.height()), QColor(0x17, 0x18, 0x1D));
    p.setPen(QColor(0xC2, 0xC2, 0xC2));
    p.setFont(instructionFont());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, instructionText());
}

} // namespace ferrolyn
