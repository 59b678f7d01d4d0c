/*
 * Splits the seller's orders into a filtered group and the rest, sorts each, and shows them in two
 * scrolling views that hold widgets for little more than the rows in sight. New orders and a
 * changed sort both pass through regroup(), which refills the views and then refreshes the
 * headers. Inside a view, relayoutRows() turns the scroll position into order indexes and hands
 * those orders to pooled rows. Taps and icon clicks travel the other way, from row to view to
 * panel, as signals carrying the order id. The selected id is kept in the panel and in both views,
 * because a reused row must get its highlight back.
 */
#include "ui/desktop/seller_orders/preview_order_list.h"

#include "ui/responsive/ui_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ferrolyn {

namespace preview_order_list_detail {
// Shared by the "FILTERED" label, the gear and the "All" button, hence the selector for both
// widget types. Only the top corners are rounded, as the rows join on below.
const QString kGroupHeaderStyle = QStringLiteral(
    "QPushButton, QLabel { background: #2A2C33; color: white; border: none; border-top-left-radius: 8px;"
    " border-top-right-radius: 8px; padding: 0 12px; text-align: left; font-weight: 600; }");
const QString kPillStyle = QStringLiteral(
    "QPushButton { background: #2A2C33; color: white; border: 1px solid #4A4C55; border-radius: 18px;"
    " padding: 0 16px; text-align: left; } QPushButton:focus { border-color: #32CCFF; }");

// The name() of this colour goes into the heading's style sheet.
QColor headingColour(SellerOrderMode mode)
{
    switch (mode) {
    case SellerOrderMode::preview: return kSellerPreviewGreen;
    case SellerOrderMode::claim: return kSellerClaimBlue;
    case SellerOrderMode::delete_: return Qt::white;
    }
    // A mode without a case of its own is drawn white as well.
    return Qt::white;
}
} // namespace preview_order_list_detail

// The readers tell the shared sort where a row keeps its date, title, value and id. The rows come
// in by value and are moved through, so a caller that still needs its own order passes a copy.
std::vector<PreviewOrder> sortPreviewOrders(std::vector<PreviewOrder> rows, SellerOrderSort sort)
{
    SellerSortReaders<PreviewOrder> read{
        [](const PreviewOrder& o) { return o.availabilityBasisDate; },
        [](const PreviewOrder& o) { return o.title; },
        [](const PreviewOrder& o) { return o.totalValue; },
        [](const PreviewOrder& o) { return o.id; },
    };
    return sortSellerOrderItems(std::move(rows), sort, read);
}

// The empty label and the pooled rows are children of the viewport, which therefore owns them and
// clips them while they scroll.
SellerOrderRowsView::SellerOrderRowsView(SellerOrderMode mode, bool showPickupLabel, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_mode(mode)
    , m_showPickupLabel(showPickupLabel)
{
    setFrameShape(QFrame::NoFrame);
    // Rows are given exactly the viewport's width, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_empty = new QLabel(viewport());
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: #9A9CA5; font-size: 12px; padding: 16px;"));
    m_empty->hide();
    // A new scale changes the row height, so both the size hint and the position of the rows have
    // to be worked out again.
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        relayoutRows();
    });
}

int SellerOrderRowsView::rowHeight() const { return m_scale->px(PreviewOrderRow::kHeight); }

// Height at which no scrolling is needed. An empty group still asks for 72 units to leave room for
// its message; with rows of 130 pixels, three orders give 390.
int SellerOrderRowsView::contentHeight() const
{
    return m_orders.empty() ? m_scale->px(72) : rowHeight() * static_cast<int>(m_orders.size());
}

QSize SellerOrderRowsView::sizeHint() const { return {m_scale->px(320), contentHeight()}; }

// Expects the orders already sorted, since they are shown in the order given. The selected id is
// left alone, so a selected order that is still in the new list stays highlighted.
void SellerOrderRowsView::setOrders(std::vector<PreviewOrder> orders)
{
    m_orders = std::move(orders);
    m_empty->setVisible(m_orders.empty());
    updateGeometry();
    relayoutRows();
}

// Hidden pool rows still hold the order they last showed, so they are skipped here; relayoutRows()
// sets their highlight when it brings them back. An empty id clears the highlight.
void SellerOrderRowsView::setSelectedId(const std::optional<QString>& id)
{
    m_selectedId = id;
    for (PreviewOrderRow* row : m_pool)
        row->setSelected(row->isVisible() && m_selectedId && row->order().id == *m_selectedId);
}

void SellerOrderRowsView::setEmptyMessage(const QString& message) { m_empty->setText(message); }

// The time left is counted from `now` to availableAt, so it turns negative once that moment has
// passed. Rows without a countdown are left untouched.
void SellerOrderRowsView::tick(const QDateTime& now)
{
    for (PreviewOrderRow* row : m_pool) {
        if (!row->isVisible() || !row->order().showCountdown)
            continue;
        row->setActiveIn(std::chrono::milliseconds(now.msecsTo(row->order().availableAt)));
    }
}

std::vector<PreviewOrderRow*> SellerOrderRowsView::builtRows() const
{
    std::vector<PreviewOrderRow*> out;
    for (PreviewOrderRow* row : m_pool)
        if (row->isVisible())
            out.push_back(row);
    // Sorting by position keeps the promised order from depending on how the pool is filled.
    std::sort(out.begin(), out.end(), [](PreviewOrderRow* a, PreviewOrderRow* b) { return a->y() < b->y(); });
    return out;
}

// Returns nullptr for an order that exists but is scrolled out of view, so the result must be
// checked.
PreviewOrderRow* SellerOrderRowsView::builtRowFor(const QString& id) const
{
    for (PreviewOrderRow* row : m_pool)
        if (row->isVisible() && row->order().id == id)
            return row;
    return nullptr;
}

// An id that is not in this group does nothing, which lets the panel call this on both groups
// without knowing where the order is.
void SellerOrderRowsView::scrollToOrder(const QString& id)
{
    const auto it = std::find_if(m_orders.begin(), m_orders.end(), [&](const PreviewOrder& o) { return o.id == id; });
    if (it == m_orders.end())
        return;
    const int index = static_cast<int>(it - m_orders.begin());
    // Puts the middle of the row at the middle of the viewport. With rows of 130 and a viewport of
    // 300, index 5 gives 650 + 65 - 150 = 565; near either end the clamp below keeps the value in
    // the scroll range.
    const int middle = index * rowHeight() + rowHeight() / 2 - viewport()->height() / 2;
    verticalScrollBar()->setValue(std::clamp(middle, 0, verticalScrollBar()->maximum()));
}

void SellerOrderRowsView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayoutRows();
}

// The deltas are not needed, because the rows are placed anew from the scroll bar's value.
void SellerOrderRowsView::scrollContentsBy(int, int) { relayoutRows(); }

// Brings scroll range, pool and row positions in line with m_orders and the viewport. Example with
// rows of 130, a viewport of 300 and a scroll value of 200: first is 200 / 130 = 1 and last is 500
// / 130 + 1 = 4, so orders 1 to 3 are built and order 1 sits at y = 130 - 200 = -70.
void SellerOrderRowsView::relayoutRows()
{
    const int h = rowHeight();
    const int count = static_cast<int>(m_orders.size());
    const int viewHeight = viewport()->height();
    verticalScrollBar()->setPageStep(viewHeight);
    verticalScrollBar()->setSingleStep(h / 4);
    // Must come before the value is read below: when the list gets shorter, setRange() pulls the
    // value back to the new maximum. Going from 10 rows to 3 at the sizes above lowers that
    // maximum from 1000 to 90.
    verticalScrollBar()->setRange(0, std::max(0, count * h - viewHeight));
    m_empty->setGeometry(viewport()->rect());

    const int offset = verticalScrollBar()->value();
    const int first = std::min(count, offset / std::max(1, h));
    // The extra 1 takes in a row cut off by the lower edge. When the edge falls exactly between
    // two rows, one row just out of sight is built too. The divisor is kept at 1 or more so that a
    // zero row height cannot divide by zero.
    const int last = std::min(count, (offset + viewHeight) / std::max(1, h) + 1);
    const std::size_t needed = static_cast<std::size_t>(std::max(0, last - first));
    // The pool grows to the largest number needed so far and does not shrink here; surplus rows
    // are hidden further down. Signals are connected once, when a row is made, so reusing it adds
    // no second connection.
    while (m_pool.size() < needed) {
        auto* row = new PreviewOrderRow(m_mode, m_showPickupLabel, viewport());
        connect(row, &PreviewOrderRow::tapped, this, &SellerOrderRowsView::tapped);
        connect(row, &PreviewOrderRow::removeRequested, this, &SellerOrderRowsView::removeRequested);
        connect(row, &PreviewOrderRow::openDetailsRequested, this, &SellerOrderRowsView::openDetailsRequested);
        connect(row, &PreviewOrderRow::restoreRequested, this, &SellerOrderRowsView::restoreRequested);
        m_pool.push_back(row);
    }
    for (std::size_t i = 0; i < m_pool.size(); ++i) {
        PreviewOrderRow* row = m_pool[i];
        if (i >= needed) {
            row->hide();
            continue;
        }
        const int index = first + static_cast<int>(i);
        row->setOrder(m_orders[static_cast<std::size_t>(index)]);
        // The row may have shown another order before, so the highlight is decided again from the
        // id.
        row->setSelected(m_selectedId && m_orders[static_cast<std::size_t>(index)].id == *m_selectedId);
        row->setGeometry(0, index * h - offset, viewport()->width(), h);
        row->show();
    }
}

// Builds both groups in either layout and merely hides the filtered box for Duvanel, so the other
// methods can use m_filtered without a null check.
PreviewOrderList::PreviewOrderList(PreviewOrderListConfig config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_sort(m_config.sort)
{
    using namespace preview_order_list_detail;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_heading = new QLabel(m_config.title.toUpper(), this);
    m_heading->setAccessibleName(m_config.title);
    m_heading->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 700;")
                                 .arg(headingColour(m_config.mode).name()));
    column->addWidget(m_heading);

    m_sortPill = new QPushButton(this);
    m_sortPill->setObjectName(QStringLiteral("previewList.sort"));
    m_sortPill->setAccessibleName(QStringLiteral("Sort orders by"));
    m_sortPill->setCursor(Qt::PointingHandCursor);
    m_sortPill->setFixedHeight(36);
    m_sortPill->setStyleSheet(kPillStyle);
    connect(m_sortPill, &QPushButton::clicked, this, [this] {
        // Focus brings out the highlighted border set in kPillStyle.
        m_sortPill->setFocus();
        // The menu is built afresh on each click, so the check mark follows m_sort. exec() blocks
        // until the menu closes, which keeps this local object alive while a choice is made.
        QMenu menu(this);
        for (SellerOrderSort option : allSellerOrderSorts()) {
            QAction* action = menu.addAction(sellerOrderSortLabel(option));
            action->setCheckable(true);
            action->setChecked(option == m_sort);
            // The option is captured by value, as the loop variable is gone by the time the action
            // fires.
            connect(action, &QAction::triggered, this, [this, option] { setSort(option); });
        }
        menu.setMinimumWidth(std::max(0, m_sortPill->width() - 26));
        menu.exec(m_sortPill->mapToGlobal(QPoint(16, m_sortPill->height() + 2)));
    });
    column->addWidget(m_sortPill);

    const bool grouped = !m_config.isDuvanel;
    m_filteredBox = new QWidget(this);
    auto* filteredColumn = new QVBoxLayout(m_filteredBox);
    filteredColumn->setContentsMargins(0, 0, 0, 0);
    filteredColumn->setSpacing(0);
    auto* filteredHeaderRow = new QHBoxLayout;
    filteredHeaderRow->setSpacing(0);
    m_filteredHeader = new QLabel(QStringLiteral("FILTERED"), m_filteredBox);
    m_filteredHeader->setFixedHeight(40);
    m_filteredHeader->setStyleSheet(kGroupHeaderStyle);
    m_gear = new QPushButton(QStringLiteral("\u2699"), m_filteredBox);
    m_gear->setObjectName(QStringLiteral("previewList.settingsButton"));
    m_gear->setAccessibleName(QStringLiteral("Open shipment settings"));
    m_gear->setProperty("hoverVideoTarget", QStringLiteral("order-filtered-gear-icon"));
    m_gear->setCursor(Qt::PointingHandCursor);
    m_gear->setFixedSize(40, 40);
    m_gear->setStyleSheet(kGroupHeaderStyle);
    connect(m_gear, &QPushButton::clicked, this, &PreviewOrderList::openShipmentSettingsRequested);
    filteredHeaderRow->addWidget(m_filteredHeader, 1);
    filteredHeaderRow->addWidget(m_gear);
    filteredColumn->addLayout(filteredHeaderRow);
    // Pickup wording is switched off here and follows isDuvanel in the "All" view below.
    m_filtered = new SellerOrderRowsView(m_config.mode, false, m_filteredBox);
    m_filtered->setAccessibleName(QStringLiteral("Filtered group"));
    m_filtered->setEmptyMessage(m_config.filteredEmptyMessage);
    filteredColumn->addWidget(m_filtered);
    wireGroup(m_filtered);
    // Never taller than its rows: what is left goes to "All", or below it while it is collapsed.
    m_filteredBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(m_filteredBox);
    m_filteredBox->setVisible(grouped);

    auto* allBox = new QWidget(this);
    auto* allColumn = new QVBoxLayout(allBox);
    allColumn->setContentsMargins(0, 0, 0, 0);
    allColumn->setSpacing(0);
    m_allHeader = new QPushButton(allBox);
    m_allHeader->setFixedHeight(40);
    m_allHeader->setStyleSheet(kGroupHeaderStyle);
    m_allHeader->setCursor(grouped ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A disabled button emits no clicked signal, so with a single group a click on the header
    // cannot collapse it.
    m_allHeader->setEnabled(grouped);
    connect(m_allHeader, &QPushButton::clicked, this, &PreviewOrderList::toggleAll);
    allColumn->addWidget(m_allHeader);
    m_all = new SellerOrderRowsView(m_config.mode, m_config.isDuvanel, allBox);
    m_all->setAccessibleName(QStringLiteral("All group"));
    m_all->setEmptyMessage(m_config.allEmptyMessage);
    allColumn->addWidget(m_all, 1);
    // Keeps the header at the top while the rows are hidden.
    allColumn->addStretch(0);
    wireGroup(m_all);
    column->addWidget(allBox, 1);

    // With two groups "All" starts collapsed; a lone "All" starts open. refreshHeaders() follows
    // last because it uses the pill, the header and the view created above.
    m_allExpanded = !grouped;
    refreshHeaders();
}

// A tap sets the id on both views, so the highlight in the other group goes away when the
// selection moves across. Unlike setSelectedId(), it does not scroll, since the tapped row is
// already in view. The other signals are passed on unchanged.
void PreviewOrderList::wireGroup(SellerOrderRowsView* group)
{
    connect(group, &SellerOrderRowsView::tapped, this, [this](const QString& id) {
        m_selectedId = id;
        m_filtered->setSelectedId(id);
        m_all->setSelectedId(id);
        emit selectRequested(id);
    });
    connect(group, &SellerOrderRowsView::removeRequested, this, &PreviewOrderList::removeRequested);
    connect(group, &SellerOrderRowsView::openDetailsRequested, this, &PreviewOrderList::openDetailsRequested);
    connect(group, &SellerOrderRowsView::restoreRequested, this, &PreviewOrderList::restoreRequested);
}

void PreviewOrderList::setOrders(const std::vector<PreviewOrder>& orders)
{
    m_orders = orders;
    regroup();
}

// Starts again from the unsorted m_orders, so a new sort needs no new data. For Duvanel the
// inFilteredGroup flag is ignored and the orders all land in "All". The views must be filled
// before the height limit and the headers, which both depend on the number of rows.
void PreviewOrderList::regroup()
{
    std::vector<PreviewOrder> filtered;
    std::vector<PreviewOrder> rest;
    for (const PreviewOrder& o : m_orders)
        (!m_config.isDuvanel && o.inFilteredGroup ? filtered : rest).push_back(o);
    m_filtered->setOrders(sortPreviewOrders(std::move(filtered), m_sort));
    m_all->setOrders(sortPreviewOrders(std::move(rest), m_sort));
    // "Filtered" takes no more height than its rows need.
    m_filtered->setMaximumHeight(m_filtered->contentHeight());
    refreshHeaders();
}

void PreviewOrderList::refreshHeaders()
{
    m_sortPill->setText(sellerOrderSortLabel(m_sort) + QStringLiteral("  \u25BE"));
    m_sortPill->setAccessibleDescription(sellerOrderSortLabel(m_sort));
    const QString allLabel =
        QStringLiteral("ALL (%1)").arg(static_cast<qulonglong>(m_all->orders().size()));
    if (m_config.isDuvanel) {
        m_allHeader->setText(allLabel);
        m_allHeader->setAccessibleName(QStringLiteral("All group"));
    } else {
        // The arrow shows the present state, while the accessible name tells what a click will do:
        // an open group reads "ALL, collapse group".
        m_allHeader->setText(allLabel + (m_allExpanded ? QStringLiteral("  \u25B4") : QStringLiteral("  \u25BE")));
        m_allHeader->setAccessibleName(QStringLiteral("ALL, %1 group").arg(m_allExpanded ? QStringLiteral("collapse")
                                                                                         : QStringLiteral("expand")));
    }
    m_all->setVisible(m_allExpanded);
    // An open "All" keeps room for two rows even when "Filtered" could fill the panel; the
    // "Filtered" rows then scroll.
    const int allRows = std::min<int>(2, int(m_all->orders().size()));
    // Content height divided by the number of orders is the height of one row. Five rows of 130
    // give 650 / 5 * 2 = 260, a single row gives 130. An empty group has allRows 0, which selects
    // 0 and avoids the division by zero.
    m_all->setMinimumHeight(m_allExpanded && allRows > 0 ? m_all->contentHeight() / int(m_all->orders().size()) * allRows : 0);
}

// Selects from outside: nothing is emitted, and the order is scrolled to the middle of its group.
// An empty id clears both highlights and leaves the scroll positions as they are.
void PreviewOrderList::setSelectedId(const std::optional<QString>& id)
{
    m_selectedId = id;
    m_filtered->setSelectedId(id);
    m_all->setSelectedId(id);
    if (!id)
        return;
    // A row inside the collapsed group is not scrolled to.
    m_filtered->scrollToOrder(*id);
    if (m_allExpanded)
        m_all->scrollToOrder(*id);
}

void PreviewOrderList::tick(const QDateTime& now)
{
    m_filtered->tick(now);
    m_all->tick(now);
}

// Choosing the current sort again does nothing, so sortChanged is emitted for real changes and
// after the groups have been rebuilt.
void PreviewOrderList::setSort(SellerOrderSort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    regroup();
    emit sortChanged(sort);
}

void PreviewOrderList::toggleAll()
{
    m_allExpanded = !m_allExpanded;
    refreshHeaders();
}

} // namespace ferrolyn
