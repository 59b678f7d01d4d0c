/*
 * Shows one page of rows at a time in a themed table with search, page size, sortable headers and
 * a pager, leaving the fetching to its owner. User actions do not change the rows here: they go
 * out as `queryChanged` or `sortChanged`, and the owner answers with `setQuery` and then
 * `showLoading`, `showFailed` or `showPage`. `showPage` hands the model a reader function, which
 * the delegate's paint calls query cell by cell. Column widths come from `adminGridLayout`, whose
 * padding has to match what the delegate and header leave free when they paint. The owner should
 * call `setQuery` before `showPage`, because the scroll position is kept or reset by comparing the
 * stored query.
 */
#include "ui/desktop/admin/frame/admin_grid.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_grid_widget_detail {

// Base units, turned into pixels by `scaledPx` with the current factor. The side padding and cell
// gap are used both for painting and in `adminGridLayout`, so a change here moves the text and the
// column widths together.
constexpr double kSidePadding = 16;
constexpr double kCellGap = 12;
constexpr double kRowHeight = 44;
constexpr double kHeaderHeight = 40;
constexpr double kSearchWidth = 260;

// Paints one cell: zebra overlay on odd rows, a divider below, and the text
// (or a status pill) inside the row's padding.
class AdminGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by `AdminDataGrid::applyScale`; it has to equal the factor used for the column widths,
    // or the text insets no longer fit the cells.
    double factor = 1;
    // Needed to recognise the last column, which gets the full side padding on its right instead
    // of half a gap.
    int columnCount = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppTokens& t = AppTokens::dark();
        painter->save();
        QRect r = option.rect;
        if (index.row() % 2 == 1)
            painter->fillRect(r, QColor(255, 255, 255, 10));
        painter->setPen(QPen(t.border, 1));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        // Outer edges take the side padding and inner edges half a gap, so two neighbours together
        // leave one whole gap: 6 + 6 = 12 base units. `padOf` in `adminGridLayout` adds the same
        // amounts to the widths.
        const int side = scaledPx(kSidePadding, factor);
        const int gap = scaledPx(kCellGap / 2, factor);
        r.adjust(index.column() == 0 ? side : gap, 0, index.column() == columnCount - 1 ? -side : -gap, 0);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QVariant pill = index.data(AdminGridTableModel::PillColorRole);
        QFont font = option.font;
        painter->setFont(font);
        if (pill.isValid()) {
            const QColor c = pill.value<QColor>();
            const QFontMetrics fm(font);
            const int padX = scaledPx(10, factor);
            const int h = scaledPx(24, factor);
            // The pill hugs its text, with 10 units of padding a side and 2 spare, but stops at
            // the cell's inner width. A longer text is then elided inside the pill instead of
            // running into the next column.
            const int w = std::min(r.width(), fm.horizontalAdvance(text) + 2 * padX + scaledPx(2, factor));
            const QRect box(r.left(), r.center().y() - h / 2, w, h);
            QColor fill = c;
            fill.setAlpha(36);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(fill);
            painter->setPen(QPen(c, 1));
            // The half-pixel inset puts the 1 px outline on pixel centres, so it stays sharp with
            // antialiasing on. A radius of half the height makes the ends fully round.
            painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), h / 2.0, h / 2.0);
            painter->setPen(c);
            const QRect textBox = box.adjusted(padX, 0, -padX, 0);
            painter->drawText(textBox, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, textBox.width() + 1));
        } else {
            // The cell's own colour wins; without one the model returns an invalid variant and the
            // theme's primary text colour is used.
            const QVariant color = index.data(Qt::ForegroundRole);
            painter->setPen(color.isValid() ? color.value<QColor>() : t.textPrimary);
            const QFontMetrics fm(font);
            // The model gives the column's alignment as a plain int. Vertical centring is added
            // here, so column definitions need only the horizontal part.
            const Qt::Alignment align =
                Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) | Qt::AlignVCenter;
            painter->drawText(r, int(align), fm.elidedText(text, Qt::ElideRight, r.width()));
        }
        painter->restore();
    }
};

// The header: labels with a sort mark on sortable columns.
class AdminGridHeader : public QHeaderView {
public:
    // Makes the sections clickable, since a `QHeaderView` created by hand is not so by default and
    // would not emit `sectionClicked`, which sorting depends on.
    AdminGridHeader(const std::vector<AdminGridColumnDef>* columns, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent), m_columns(columns)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }
    double factor = 1;
    // The sort that is drawn, separate from the model's and the grid's copies; `onHeaderClicked`
    // keeps the three equal.
    std::optional<AdminGridSort> sort;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override
    {
        const AppTokens& t = AppTokens::dark();
        painter->save();
        painter->fillRect(rect, t.inputFill);
        painter->setPen(QPen(t.border, 1));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // Indexes the columns directly, so the vector must have an entry for each section of the
        // model.
        const AdminGridColumnDef& def = (*m_columns)[std::size_t(section)];
        const int side = scaledPx(kSidePadding, factor);
        const int gap = scaledPx(kCellGap / 2, factor);
        QRect r = rect.adjusted(section == 0 ? side : gap, 0,
                                section == int(m_columns->size()) - 1 ? -side : -gap, 0);
        QFont font = painter->font();
        font.setBold(true);
        painter->setFont(font);
        const QFontMetrics fm(font);
        if (def.sortable) {
            const bool active = sort && sort->column == section;
            const QString mark = !active ? QStringLiteral("\u2195")
                                 : sort->direction == AdminSortDirection::Ascending ? QStringLiteral("\u2191")
                                                                                     : QStringLiteral("\u2193");
            // Room for the mark is taken from the label before eliding, so a long label is
            // shortened and the mark stays visible.
            const int markWidth = fm.horizontalAdvance(mark) + scaledPx(6, factor);
            QRect textRect = r.adjusted(0, 0, -markWidth, 0);
            painter->setPen(t.textMuted);
            const QString label = fm.elidedText(def.label, Qt::ElideRight, textRect.width());
            painter->drawText(textRect, int(def.align | Qt::AlignVCenter), label);
            // The mark follows the drawn text, not the edge of the cell, so its place depends on
            // the alignment. For a left-aligned label that starts at x = 16 and is 50 px wide,
            // `labelEnd` is 66 and the mark starts at 72 at factor 1.
            const int labelEnd = (def.align & Qt::AlignRight) ? textRect.right()
                                 : (def.align & Qt::AlignHCenter)
                                     ? textRect.center().x() + fm.horizontalAdvance(label) / 2
                                     : textRect.left() + fm.horizontalAdvance(label);
            painter->setPen(active ? t.accent : t.textMuted);
            painter->drawText(QRect(labelEnd + scaledPx(6, factor), r.top(), markWidth, r.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, mark);
        } else {
            painter->setPen(t.textMuted);
            painter->drawText(r, int(def.align | Qt::AlignVCenter), fm.elidedText(def.label, Qt::ElideRight, r.width()));
        }
        painter->restore();
    }

private:
    // Borrowed from the grid, not copied: the vector has to stay alive and in place for as long as
    // the header can paint.
    const std::vector<AdminGridColumnDef>* m_columns;
};

// The current page's button is also disabled by `rebuildPager`, so its disabled colour is the
// primary text colour; otherwise the muted colour would apply to the very page being shown.
QString buttonStyle(const AppTokens& t, bool current)
{
    return QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:6px;padding:0 8px;}"
                          "QPushButton:disabled{color:%4;}")
        .arg(current ? t.accent.name() : t.inputFill.name(), t.textPrimary.name(),
             current ? t.accent.name() : t.border.name(), current ? t.textPrimary.name() : t.textMuted.name());
}

} // namespace admin_grid_widget_detail

using namespace admin_grid_widget_detail;

// ---- model

AdminGridTableModel::AdminGridTableModel(std::vector<AdminGridColumnDef> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

// The count and the reader are swapped between the two reset calls, so a view does not combine the
// old count with the new reader. A negative count becomes 0, and an empty reader makes `data`
// return nothing.
void AdminGridTableModel::setRows(int rowCount, CellReader reader)
{
    beginResetModel();
    m_rows = std::max(0, rowCount);
    m_reader = std::move(reader);
    endResetModel();
}

int AdminGridTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells in a table have no children; Qt expects 0 there.
    return parent.isValid() ? 0 : m_rows;
}

int AdminGridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant AdminGridTableModel::data(const QModelIndex& index, int role) const
{
    // The row check also covers an index kept from a longer page after the rows have shrunk.
    if (!index.isValid() || !m_reader || index.row() >= m_rows)
        return {};
    // The tooltip repeats the whole text, which lets the user read what the delegate has elided.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_reader(index.row(), index.column()).text;
    // The reader builds the whole cell again for each role, so painting a single cell calls it
    // several times. It should be a cheap lookup with no side effects.
    if (role == PillColorRole) {
        const AdminGridCell cell = m_reader(index.row(), index.column());
        return cell.pill ? QVariant(*cell.pill) : QVariant();
    }
    if (role == Qt::ForegroundRole) {
        const AdminGridCell cell = m_reader(index.row(), index.column());
        return cell.textColor ? QVariant(*cell.textColor) : QVariant();
    }
    if (role == Qt::TextAlignmentRole)
        return int(m_columns[std::size_t(index.column())].align);
    return {};
}

QVariant AdminGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[std::size_t(section)].label;
    return {};
}

void AdminGridTableModel::setSort(std::optional<AdminGridSort> sort)
{
    // Only stored and announced here; `headerData` does not return it, and the arrows are drawn
    // from the header's own copy. The section range ends at 0 at the lowest, even without columns.
    m_sort = sort;
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, int(m_columns.size()) - 1));
}

// ---- layout

AdminGridLayout adminGridLayout(const std::vector<AdminGridColumnDef>& columns, int available, double factor)
{
    AdminGridLayout out;
    const int n = int(columns.size());
    if (n == 0)
        return out;
    // Equal to the sum of `padOf` over the columns, so the natural width and the single widths
    // agree. For three columns it is 32 + 24 = 56, which is 22 + 12 + 22.
    const double gaps = kSidePadding * 2 + kCellGap * std::max(0, n - 1);
    double natural = gaps;
    for (const auto& c : columns)
        natural += c.width.value_or(c.minWidth);
    const int naturalPx = scaledPx(natural, factor);
    // Take a fixed column of 100 and a flexible one with minimum 150, at factor 1: the natural
    // width is 44 + 250 = 294. With 250 px available the table scrolls, at widths 122 and 172;
    // with 500 px it fits and the flexible column grows.
    out.scrolls = available < naturalPx;
    out.tableWidth = out.scrolls ? naturalPx : available;
    // Each cell carries its share of the padding and gaps.
    const auto padOf = [&](int i) {
        return (i == 0 ? kSidePadding : kCellGap / 2) + (i == n - 1 ? kSidePadding : kCellGap / 2);
    };
    out.widths.assign(std::size_t(n), 0);
    // When scrolling, flex is ignored: each column gets its fixed or minimum width plus its
    // padding.
    if (out.scrolls) {
        for (int i = 0; i < n; ++i)
            out.widths[std::size_t(i)] =
                scaledPx(columns[std::size_t(i)].width.value_or(columns[std::size_t(i)].minWidth) + padOf(i), factor);
        return out;
    }
    // First pass: the pixels taken before sharing, which are the whole of a fixed column but only
    // the padding of a flexible one. A flex below 1 counts as 1 in both passes, so the shares add
    // up.
    double fixed = 0;
    int flexSum = 0;
    for (int i = 0; i < n; ++i) {
        const auto& c = columns[std::size_t(i)];
        if (c.width)
            fixed += scaledPx(*c.width + padOf(i), factor);
        else {
            fixed += scaledPx(padOf(i), factor);
            flexSum += std::max(1, c.flex);
        }
    }
    // In the example with 500 px, `fixed` is 122 + 22 = 144 and `rest` is 356, so the flexible
    // column becomes 22 + 356 = 378 and the two fill the 500 exactly.
    const double rest = std::max(0.0, available - fixed);
    int used = 0;
    int lastFlex = -1;
    for (int i = 0; i < n; ++i) {
        const auto& c = columns[std::size_t(i)];
        int w = 0;
        if (c.width)
            w = scaledPx(*c.width + padOf(i), factor);
        else {
            // The cast cuts off fractions, so the shares can fall short of `rest`: 100 px over
            // three equal columns gives 33 each and leaves 1 px. `lastFlex` remembers who receives
            // it. With fixed columns only it stays -1, and the spare width is given to no column.
            w = scaledPx(padOf(i), factor) + int(rest * std::max(1, c.flex) / std::max(1, flexSum));
            lastFlex = i;
        }
        out.widths[std::size_t(i)] = w;
        used += w;
    }
    // Rounding leftovers go to the last flexible column.
    if (lastFlex >= 0 && used < available)
        out.widths[std::size_t(lastFlex)] += available - used;
    return out;
}

// ---- grid

AdminDataGrid::AdminDataGrid(std::vector<AdminGridColumnDef> columns, AdminGridOptions options, QWidget* parent)
    : QWidget(parent), m_columns(std::move(columns)), m_options(std::move(options))
{
    const AppTokens& t = AppTokens::dark();
    setObjectName(QStringLiteral("adminDataGrid"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    m_toolbar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_pageSize = new QComboBox(m_toolbar);
    m_pageSize->setObjectName(QStringLiteral("adminGridPageSize"));
    for (int size : kAdminGridPageSizes)
        m_pageSize->addItem(QString::number(size), size);
    m_pageSize->setVisible(m_options.showPageSize);
    m_pageSize->setCursor(Qt::PointingHandCursor);
    m_pageSize->setStyleSheet(
        QStringLiteral("QComboBox{background:%1;color:%2;border:1px solid %3;border-radius:8px;padding:0 10px;}"
                       "QComboBox::drop-down{border:none;width:22px;}"
                       "QComboBox QAbstractItemView{background:%4;color:%2;selection-background-color:%5;}")
            .arg(t.inputFill.name(), t.textPrimary.name(), t.border.name(), t.surface.name(), t.accent.name()));
    // `activated` fires only on a choice by the user, so `setQuery` can move the combo box without
    // sending a query back. A new size starts at page 1, as the old page number would point at
    // other rows.
    connect(m_pageSize, &QComboBox::activated, this, [this](int index) {
        const int size = m_pageSize->itemData(index).toInt();
        emit queryChanged(m_query.copyWith(1, size));
    });
    bar->addWidget(m_pageSize);
    bar->addStretch(1);
    m_actions = new QHBoxLayout();
    m_actions->setContentsMargins(0, 0, 0, 0);
    bar->addLayout(m_actions);

    m_searchText = new TextController(this);
    m_searchFocus = new FocusHandle(this);
    FormInputOptions searchOptions;
    searchOptions.hint = m_options.searchHint;
    searchOptions.onChanged = [this](const QString& text) { onSearchEdited(text); };
    auto* clear = new QToolButton();
    clear->setObjectName(QStringLiteral("adminGridSearchClear"));
    clear->setText(QStringLiteral("\u2715"));
    clear->setCursor(Qt::PointingHandCursor);
    clear->setAutoRaise(true);
    clear->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;background:transparent;}").arg(t.textMuted.name()));
    searchOptions.trailing = clear;
    m_search = new FormInputField(m_searchText, m_searchFocus, searchOptions, m_toolbar);
    // The search box starts empty, so there is nothing to clear yet; the `valueChanged` connection
    // below shows the button once there is text.
    clear->hide();
    m_search->setObjectName(QStringLiteral("adminGridSearch"));
    m_search->setVisible(m_options.showSearch);
    // Clearing goes through `onSearchEdited` like typing, so it gets the same delay and replaces a
    // search still waiting.
    connect(clear, &QToolButton::clicked, this, [this] {
        m_searchText->clear();
        onSearchEdited(QString());
    });
    connect(m_searchText, &TextController::valueChanged, clear,
            [clear](const TextEditingValue& v) { clear->setVisible(!v.text.isEmpty()); });
    bar->addWidget(m_search);
    m_toolbar->setVisible(m_options.showPageSize || m_options.showSearch);
    root->addWidget(m_toolbar);

    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("adminGridFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#adminGridFrame{background:%1;border:1px solid %2;border-radius:10px;}")
                             .arg(t.panel.name(), t.border.name()));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    m_body = new QStackedWidget(frame);
    m_model = new AdminGridTableModel(m_columns, this);
    // The table must be added to the stack first and the message page second: `showPage`,
    // `showLoading`, `showFailed` and `messageText` address them as index 0 and 1.
    m_table = new QTableView(m_body);
    m_table->setObjectName(QStringLiteral("adminGridTable"));
    // `applyScale` and `onHeaderClicked` cast the table's header to this type without a check, and
    // `applyScale` does the same with the delegate. Replacing either class means changing those
    // casts too.
    auto* header = new AdminGridHeader(&m_columns, m_table);
    m_table->setHorizontalHeader(header);
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With fixed sections the user cannot drag the columns, so the widths stay those set by
    // `relayoutColumns`.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setStyleSheet(QStringLiteral("QTableView{background:transparent;color:%1;border:none;}").arg(t.textPrimary.name()));
    // The table does not take ownership of a delegate, so the parent given here is what deletes
    // it.
    auto* delegate = new AdminGridDelegate(m_table);
    delegate->columnCount = int(m_columns.size());
    m_table->setItemDelegate(delegate);
    connect(header, &QHeaderView::sectionClicked, this, &AdminDataGrid::onHeaderClicked);
    m_body->addWidget(m_table);

    auto* messagePage = new QWidget(m_body);
    auto* messageLayout = new QVBoxLayout(messagePage);
    m_message = new QLabel(messagePage);
    m_message->setObjectName(QStringLiteral("adminGridMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    m_spinner = new CircularSpinner(28, 3, t.accent, messagePage);
    messageLayout->addStretch(1);
    messageLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    messageLayout->addWidget(m_message);
    messageLayout->addStretch(1);
    m_body->addWidget(messagePage);
    frameLayout->addWidget(m_body);
    root->addWidget(frame, 1);

    m_pager = new QWidget(this);
    m_pager->setObjectName(QStringLiteral("adminGridPager"));
    auto* pagerLayout = new QHBoxLayout(m_pager);
    pagerLayout->setContentsMargins(0, 0, 0, 0);
    m_total = new QLabel(m_pager);
    m_total->setObjectName(QStringLiteral("adminGridTotal"));
    m_total->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    // The total and the stretch are the pager's two lasting items; `rebuildPager` removes
    // everything from index 2 on. Another lasting item placed here needs that number changed.
    pagerLayout->addWidget(m_total);
    pagerLayout->addStretch(1);
    root->addWidget(m_pager);

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    connect(m_debounce, &QTimer::timeout, this, &AdminDataGrid::sendSearch);

    // The binding calls back when the scale changes; the direct call after it gives the first
    // sizes. Both have to come after the widgets are created, because `applyScale` uses them
    // without null checks.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    showLoading();
}

AdminDataGrid::~AdminDataGrid()
{
    // A search still waiting for its delay is dropped, not sent, when the grid goes away.
    m_debounce->stop();
}

void AdminDataGrid::applyScale()
{
    // Without a binding the grid is laid out at factor 1.
    const double f = m_scale ? m_scale->factor() : 1;
    auto* header = static_cast<AdminGridHeader*>(m_table->horizontalHeader());
    header->factor = f;
    static_cast<AdminGridDelegate*>(m_table->itemDelegate())->factor = f;
    header->setFixedHeight(scaledPx(kHeaderHeight, f));
    m_table->verticalHeader()->setDefaultSectionSize(scaledPx(kRowHeight, f));
    m_search->setFixedWidth(scaledPx(kSearchWidth, f));
    m_pageSize->setFixedSize(scaledPx(76, f), scaledPx(40, f));
    TextStyle body;
    body.pixelSize = 14;
    const QFont font = m_scale ? m_scale->font(body) : QFont();
    m_table->setFont(font);
    header->setFont(font);
    // Under the app's style sheet a font set on a view does not reach its
    // viewport, where the header and the cells are painted.
    m_table->viewport()->setFont(font);
    header->viewport()->setFont(font);
    m_message->setFont(font);
    m_total->setFont(font);
    layout()->setSpacing(scaledPx(12, f));
    // The widths depend on the factor too, so they are computed again last, after the header and
    // delegate have received it.
    relayoutColumns();
}

void AdminDataGrid::relayoutColumns()
{
    const double f = m_scale ? m_scale->factor() : 1;
    // Before its first layout the viewport may have no width; the grid's own width stands in until
    // `resizeEvent` or `showEvent` runs this again.
    const int available = m_table->viewport()->width() > 0 ? m_table->viewport()->width() : width();
    const AdminGridLayout layout = adminGridLayout(m_columns, std::max(0, available), f);
    m_table->setHorizontalScrollBarPolicy(layout.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < int(layout.widths.size()); ++i)
        m_table->setColumnWidth(i, layout.widths[std::size_t(i)]);
}

void AdminDataGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayoutColumns();
}

void AdminDataGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayoutColumns();
}

// Takes over the owner's query without emitting `queryChanged` itself. A limit that is not among
// the offered sizes leaves the combo box as it is.
void AdminDataGrid::setQuery(const AdminGridQuery& query)
{
    m_query = query;
    const int sizeIndex = m_pageSize->findData(query.limit);
    if (sizeIndex >= 0)
        m_pageSize->setCurrentIndex(sizeIndex);
    // Only the first query fills the search box. Later ones may answer an older search while the
    // user is typing on, and would overwrite the newer text.
    if (!m_querySeen) {
        m_querySeen = true;
        if (m_searchText->text() != query.search)
            m_searchText->setText(query.search);
    }
}

// Applies a limit and search from outside as if the user had entered them, always asking for page
// 1. Unlike `setQuery` it replaces the search text at any time and emits the result. `m_query` is
// not changed here; that is left to the owner's `setQuery`.
void AdminDataGrid::adoptQuery(const AdminGridQuery& query)
{
    const AdminGridQuery next = m_query.copyWith(1, query.limit, query.search);
    if (next == m_query)
        return;
    m_querySeen = true;
    if (m_searchText->text() != next.search)
        m_searchText->setText(next.search);
    if (const int sizeIndex = m_pageSize->findData(next.limit); sizeIndex >= 0)
        m_pageSize->setCurrentIndex(sizeIndex);
    emit queryChanged(next);
}

// Covers the table but leaves its rows in the model, and does not touch `m_shownPage`, so a reload
// of the same page can still be recognised by `showPage`.
void AdminDataGrid::showLoading()
{
    m_status = Status::Loading;
    m_message->setText(QString());
    m_spinner->show();
    m_body->setCurrentIndex(1);
    m_pager->hide();
}

void AdminDataGrid::showFailed()
{
    m_status = Status::Failed;
    m_spinner->hide();
    m_message->setText(m_options.errorText);
    m_body->setCurrentIndex(1);
    m_pager->hide();
}

void AdminDataGrid::showPage(int rowCount, int total, int totalPages, int page, AdminGridTableModel::CellReader reader)
{
    m_status = Status::Data;
    // The same page again (reloaded or patched after a dialog) stays where it
    // was scrolled; another page starts at its top. The columns are the same
    // on every page, so the sideways position always stays.
    const ShownPage shown{page, m_query.limit, m_query.search, m_sort};
    const bool samePage = m_shownPage == shown;
    m_shownPage = shown;
    // Both positions are read before `setRows`, since the model reset can move the scroll bars.
    const int across = m_table->horizontalScrollBar()->value();
    const int down = samePage ? m_table->verticalScrollBar()->value() : 0;
    m_model->setRows(rowCount, std::move(reader));
    m_spinner->hide();
    if (rowCount == 0) {
        m_message->setText(m_options.emptyText);
        m_body->setCurrentIndex(1);
    } else {
        m_message->setText(QString());
        m_body->setCurrentIndex(0);
    }
    rebuildPager(total, totalPages, page);
    m_pager->show();
    relayoutColumns();
    // The scroll ranges follow the new rows at once, not at the next layout.
    m_table->doItemsLayout();
    // A scroll bar limits its value to its current range, so the positions can be restored only
    // after the layout above. If the page now has fewer rows, the position ends at the new
    // maximum.
    m_table->horizontalScrollBar()->setValue(across);
    m_table->verticalScrollBar()->setValue(down);
}

void AdminDataGrid::rebuildPager(int total, int totalPages, int page)
{
    const AppTokens& t = AppTokens::dark();
    auto* layout = static_cast<QHBoxLayout*>(m_pager->layout());
    // Taking an item from the layout does not delete its widget, which would stay visible as a
    // child of the pager, so both are deleted.
    while (layout->count() > 2) {
        QLayoutItem* item = layout->takeAt(2);
        delete item->widget();
        delete item;
    }
    m_total->setText(adminGridTotalLabel(total));
    // With a single page or none, only the total is shown.
    if (totalPages <= 1)
        return;
    const double f = m_scale ? m_scale->factor() : 1;
    const auto addButton = [&](const QString& text, bool enabled, bool current, int target) {
        auto* b = new QPushButton(text, m_pager);
        // Wide enough for its number beside the style's 8 px padding and
        // 1 px border a side ("2,508" rows of 10 make page 251).
        const int fitted = b->fontMetrics().horizontalAdvance(text) + 2 * (8 + 1) + scaledPx(6, f);
        b->setFixedSize(std::max(scaledPx(text.size() > 2 ? 44 : 32, f), fitted), scaledPx(32, f));
        // The current page and the arrows at either end are disabled, so they emit nothing. On
        // page 1 the `<` button carries target 0, but it cannot be clicked.
        b->setEnabled(enabled && !current);
        b->setCursor(enabled && !current ? Qt::PointingHandCursor : Qt::ArrowCursor);
        b->setStyleSheet(buttonStyle(t, current));
        b->setProperty("adminPage", target);
        b->setProperty("adminCurrent", current);
        connect(b, &QPushButton::clicked, this, [this, target] { emit queryChanged(m_query.copyWith(target)); });
        layout->addWidget(b);
    };
    addButton(QStringLiteral("<"), page > 1, false, page - 1);
    for (int p : adminGridPageButtons(page, totalPages)) {
        // A 0 in the list stands for a run of skipped pages and is shown as an ellipsis instead of
        // a button.
        if (p == 0) {
            auto* dots = new QLabel(QStringLiteral("\u2026"), m_pager);
            dots->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
            layout->addWidget(dots);
        } else {
            addButton(QString::number(p), true, p == page, p);
        }
    }
    addButton(QStringLiteral(">"), page < totalPages, false, page + 1);
}

void AdminDataGrid::clearRows()
{
    // The empty reader replaces the old one, which also releases whatever that one had captured.
    // The message, the pager and the query stay as they are.
    m_model->setRows(0, {});
}

void AdminDataGrid::addAction(QWidget* action)
{
    m_actions->addWidget(action);
    // The toolbar is hidden at the start when both page size and search are turned off; an action
    // makes it necessary again.
    m_toolbar->show();
}

// Each edit restarts the delay, so a burst of typing sends one search. With a delay of 300 ms,
// edits at 0 and 200 ms lead to a single search at 500 ms. A delay of 0 or less sends at once. The
// text argument is not needed, because `sendSearch` reads the box itself.
void AdminDataGrid::onSearchEdited(const QString&)
{
    m_debounce->stop();
    if (m_options.searchDebounceMs <= 0) {
        sendSearch();
        return;
    }
    m_debounce->start(m_options.searchDebounceMs);
}

void AdminDataGrid::sendSearch()
{
    // Page 1, because the old page may not exist among the new results; the empty limit keeps the
    // current one. Query and text are read when the delay ends, so the latest of both are sent.
    emit queryChanged(m_query.copyWith(1, std::nullopt, m_searchText->text()));
}

void AdminDataGrid::onHeaderClicked(int section)
{
    if (section < 0 || section >= int(m_columns.size()) || !m_columns[std::size_t(section)].sortable)
        return;
    // The new sort goes to the header for drawing and to the model, and the viewport is repainted
    // to move the arrow. The rows keep their order until the owner reacts to `sortChanged` and
    // calls `showPage`.
    m_sort = nextAdminGridSort(m_sort, section);
    static_cast<AdminGridHeader*>(m_table->horizontalHeader())->sort = m_sort;
    m_model->setSort(m_sort);
    m_table->horizontalHeader()->viewport()->update();
    emit sortChanged(m_sort);
}

QString AdminDataGrid::messageText() const
{
    // Empty while the table is in front, and also while loading, since `showLoading` clears the
    // label.
    return m_body->currentIndex() == 1 ? m_message->text() : QString();
}

QString AdminDataGrid::totalText() const
{
    return m_total->text();
}

} // namespace ferrolyn
