/*
 * Shows the orders as date groups in a scrolling list under a title and a sort dropdown, and
 * reports clicks on cards by order id. Changes to the items, the sort or the clock go through
 * regroup, which has the model rebuild its rows with the shared grouping rules. The delegate
 * paints those rows from the pane's own selection, hover row and dim level, so the view's
 * selection is switched off. While an order is selected and the pointer is outside the pane, an
 * animation fades everything but the selected card.
 */
#include "ui/desktop/order_management/order_list/order_management_order_list.h"

#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/order_management/order_list/order_management_card.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ferrolyn {

namespace order_list_pane_detail {

// The two gaps are added to a card's row height by the delegate and left unpainted, so the model
// needs no spacer rows.
constexpr double kHeaderHeight = 40;
constexpr double kCardGap = 2;
constexpr double kGroupGap = 10;
// The pane's inset from the rail (and twice it from the header line), base units.
constexpr double kPaneInset = 16;
constexpr double kDimmedOpacity = 0.3;
constexpr int kDimMs = 300;

TextStyle titleStyle()
{
    TextStyle s;
    s.pixelSize = 20;
    s.weight = 800;
    return s;
}

TextStyle headerStyle()
{
    TextStyle s;
    s.pixelSize = 13;
    s.weight = 700;
    s.letterSpacing = 0.6;
    s.color = QColor(0x9B, 0x9E, 0xAC);
    return s;
}

} // namespace order_list_pane_detail

namespace olp = order_list_pane_detail;

// Rebuilds the rows, then picks the cheaper way to tell the view. The rows point into `items`, so
// the model keeps its own share of the vector; the old one must also live until the comparison
// below is done, since m_rows still points into it.
void OrderListModel::setContent(std::shared_ptr<const std::vector<OrderManagementListItem>> items, OrderListSort sort,
                                const QDateTime& now)
{
    static const std::vector<OrderManagementListItem> kNone;
    const auto& source = items ? *items : kNone;
    std::vector<OrderListRow> next = flattenOrderListGroups(buildOrderListGroups(source, sort, now));
    // The shape covers what decides row heights and identity. Whether a location exists counts
    // because it changes the card's height from 117 to 134 units; a changed amount or status does
    // not count and just needs a repaint.
    bool sameShape = next.size() == m_rows.size();
    for (std::size_t i = 0; sameShape && i < next.size(); ++i) {
        const OrderListRow& a = next[i];
        const OrderListRow& b = m_rows[i];
        sameShape = a.kind == b.kind && a.bucket == b.bucket && a.lastInGroup == b.lastInGroup
            && a.lastGroup == b.lastGroup && (a.item == nullptr) == (b.item == nullptr)
            && (!a.item || (a.item->id == b.item->id && a.item->location.has_value() == b.item->location.has_value()));
    }
    if (sameShape) {
        // Same rows in the same places: swap the data and repaint.
        m_items = std::move(items);
        // The old rows point into the vector just let go, so they are replaced before the signal
        // makes the view read them.
        m_rows = std::move(next);
        // With no rows the last index would be row -1, which is no valid index.
        if (!m_rows.empty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    // Both members change between begin and end, so the view does not read a mix of old and new
    // rows.
    beginResetModel();
    m_items = std::move(items);
    m_rows = std::move(next);
    endResetModel();
}

int OrderListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const
{
    const OrderListRow* row = rowAt(index.row());
    if (!row)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (row->kind == OrderListRow::Kind::header)
            return orderListBucketLabel(row->bucket).toUpper();
        return row->item->buyerInternalPo + QLatin1Char(' ') + row->item->poNumber + QLatin1Char(' ')
            + row->item->amountText;
    }
    if (role == Qt::UserRole && row->item)
        return row->item->id;
    return {};
}

const OrderListRow* OrderListModel::rowAt(int row) const
{
    // An invalid QModelIndex has row -1, so callers can pass the row of a missed indexAt, or an
    // unset hover row, and get null.
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[std::size_t(row)] : nullptr;
}

int OrderListModel::rowOfId(const QString& id) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].item && m_rows[i].item->id == id)
            return int(i);
    return -1;
}

// Draws header and card rows straight from the model's OrderListRow, reading scale, dim level,
// selection and hover from the pane at paint time. A change to one of these therefore needs a
// viewport update, not a model signal.
class OrderListDelegate : public QStyledItemDelegate {
public:
    explicit OrderListDelegate(OrderManagementOrderList* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const OrderListRow* row = m_list->m_model->rowAt(index.row());
        const double f = m_list->m_scale->factor();
        if (!row)
            return {};
        if (row->kind == OrderListRow::Kind::header)
            return {1, scaledPx(olp::kHeaderHeight, f)};
        // The height matters here, as a top-to-bottom list stretches rows to its width. At factor
        // 1 a card without location takes 117 + 2 = 119 pixels inside a group, 127 at a group's
        // end and 117 at the end of the list.
        return {1, scaledPx(orderManagementCardHeight(*row->item) + gapBelow(*row), f)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const OrderListRow* row = m_list->m_model->rowAt(index.row());
        if (!row)
            return;
        const double f = m_list->m_scale->factor();
        QRectF box(option.rect);
        // Takes the gap off again, so the background shows through below the card.
        box.setHeight(box.height() - scaledPxF(gapBelow(*row), f));
        p->save();
        if (row->kind == OrderListRow::Kind::header) {
            p->setOpacity(m_list->m_dim);
            // The header's piece of the group block: rounded top corners.
            QPainterPath piece;
            const double r = scaledPxF(8, f);
            piece.addRoundedRect(box, r, r);
            // Squares off the lower corners, so the header joins the first card without a notch;
            // the group's last card rounds the bottom.
            QPainterPath bottom;
            bottom.addRect(QRectF(box.left(), box.center().y(), box.width(), box.height() / 2));
            p->setRenderHint(QPainter::Antialiasing);
            p->fillPath(piece.united(bottom), QColor(0x22, 0x23, 0x29));
            p->setFont(scaledFont(olp::headerStyle(), f));
            p->setPen(olp::headerStyle().color);
            p->drawText(box.adjusted(scaledPxF(16, f), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        orderListBucketLabel(row->bucket).toUpper());
        } else {
            // The selected card keeps full opacity while the rest fade with m_dim.
            const bool selected = m_list->m_selected && *m_list->m_selected == row->item->id;
            p->setOpacity(selected ? 1.0 : m_list->m_dim);
            OrderCardLook look;
            look.selected = selected;
            look.hovered = index.row() == m_list->m_hoverRow;
            look.isLast = row->lastInGroup;
            paintOrderManagementCard(*p, box, f, *row->item, look);
        }
        p->restore();
    }

private:
    static double gapBelow(const OrderListRow& row)
    {
        if (row.kind == OrderListRow::Kind::header)
            return 0;
        if (!row.lastInGroup)
            return olp::kCardGap;
        return row.lastGroup ? 0 : olp::kGroupGap;
    }

    OrderManagementOrderList* m_list;
};

// Build order matters: applyScale needs the labels, the view and the scale binding, while setSort
// fills the dropdown and runs the first regroup through the model. updateDim comes last and starts
// the fade when an order is already selected.
OrderManagementOrderList::OrderManagementOrderList(std::vector<OrderManagementListItem> items,
                                                   std::optional<QString> selectedId,
                                                   std::function<void(const QString& id)> onSelect, QWidget* parent)
    : QWidget(parent),
      m_items(std::make_shared<const std::vector<OrderManagementListItem>>(std::move(items))),
      m_selected(std::move(selectedId)), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("orderManagementOrderList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    m_title = new QLabel(QStringLiteral("ORDER MANAGEMENT"), this);
    // Each widget takes ownership of the effect set on it, so the title and the dropdown need one
    // of their own.
    m_titleFade = new QGraphicsOpacityEffect(m_title);
    m_title->setGraphicsEffect(m_titleFade);
    column->addWidget(m_title);

    SortPillInputs pill;
    m_sortPill = new SortPillDropdown(pill, this);
    m_pillFade = new QGraphicsOpacityEffect(m_sortPill);
    m_sortPill->setGraphicsEffect(m_pillFade);
    column->addWidget(m_sortPill, 0, Qt::AlignLeft);

    m_model = new OrderListModel(this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("orderListView"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setModel(m_model);
    m_delegate = new OrderListDelegate(this);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    // Delivers mouse moves while no button is held, which the hover tracking in eventFilter
    // depends on.
    m_view->setMouseTracking(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setUniformItemSizes(false);
    // Row heights differ, so each must be measured; batches of 200 spread that work over several
    // event loop passes for long lists.
    m_view->setLayoutMode(QListView::Batched);
    m_view->setBatchSize(200);
    // Mouse events over the rows arrive at the viewport, not at the view itself.
    m_view->viewport()->installEventFilter(this);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    column->addWidget(m_view, 1);

    m_empty = new QLabel(QStringLiteral("No orders yet"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);

    m_dimAnim = new QVariantAnimation(this);
    m_dimAnim->setDuration(olp::kDimMs);
    m_dimAnim->setEasingCurve(QEasingCurve::InOutCubic);
    // One value drives all the fading: the title and dropdown through their effects, the rows
    // through the delegate at the next paint.
    connect(m_dimAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_dim = v.toDouble();
        m_titleFade->setOpacity(m_dim);
        m_pillFade->setOpacity(m_dim);
        m_view->viewport()->update();
    });

    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    setSort(m_sort);
    updateDim();
}

OrderManagementOrderList::~OrderManagementOrderList() = default;

// An empty function goes back to the system clock. Buckets are worked out when regroup runs, so a
// day change shows at the next regroup.
void OrderManagementOrderList::setNow(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    regroup();
}

void OrderManagementOrderList::setItems(std::shared_ptr<const std::vector<OrderManagementListItem>> items)
{
    // Null becomes an empty vector, so the empty label is shown.
    m_items = items ? std::move(items) : std::make_shared<const std::vector<OrderManagementListItem>>();
    regroup();
}

void OrderManagementOrderList::setSelectedId(std::optional<QString> selectedId)
{
    if (m_selected == selectedId)
        return;
    m_selected = std::move(selectedId);
    updateDim();
    m_view->viewport()->update();
}

// Also the dropdown's own callback. Option values are the enum's integers: choosing "A to Z" sends
// 2, which casts back to aToZ. kOrderListSortCount must therefore match the enum, whose values
// have to stay contiguous from 0.
void OrderManagementOrderList::setSort(OrderListSort sort)
{
    m_sort = sort;
    SortPillInputs pill;
    pill.value = QVariant(int(sort));
    pill.label = orderListSortLabel(sort);
    pill.semanticLabel = QStringLiteral("Sort");
    for (int i = 0; i < kOrderListSortCount; ++i)
        pill.options.push_back({QVariant(i), orderListSortLabel(static_cast<OrderListSort>(i))});
    pill.onChanged = [this](const QVariant& v) { setSort(static_cast<OrderListSort>(v.toInt())); };
    m_sortPill->setInputs(std::move(pill));
    regroup();
}

void OrderManagementOrderList::regroup()
{
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    // A model reset can move the view, so the offset is read before and put back after; the
    // scrollbar clamps it to its current range.
    const int scroll = m_view->verticalScrollBar()->value();
    m_model->setContent(m_items, m_sort, now);
    m_view->verticalScrollBar()->setValue(scroll);
    const bool empty = m_model->rowCount() == 0;
    // Both widgets have the same stretch in the column, so hiding one hands its space to the
    // other.
    m_view->setVisible(!empty);
    m_empty->setVisible(empty);
    // The old row number may now mean another card; the next mouse move finds the hovered one
    // again.
    m_hoverRow = -1;
}

QStringList OrderManagementOrderList::groupLabels() const
{
    QStringList labels;
    for (const OrderListRow& r : m_model->rows())
        if (r.kind == OrderListRow::Kind::header)
            labels << orderListBucketLabel(r.bucket).toUpper();
    return labels;
}

QStringList OrderManagementOrderList::shownIds() const
{
    QStringList ids;
    for (const OrderListRow& r : m_model->rows())
        if (r.item)
            ids << r.item->id;
    return ids;
}

QRect OrderManagementOrderList::cardRect(const QString& id) const
{
    // An unknown id gives a null rectangle; otherwise the result is in viewport coordinates and
    // shifts with scrolling.
    const int row = m_model->rowOfId(id);
    return row < 0 ? QRect() : m_view->visualRect(m_model->index(row));
}

bool OrderManagementOrderList::isEmptyShown() const
{
    // isHidden reports the label's own flag, so the answer holds even before the pane itself is on
    // screen; isVisible would be false then.
    return !m_empty->isHidden();
}

bool OrderManagementOrderList::isDimmed() const
{
    // Asks whether an id is set, not whether the list contains it.
    return m_selected.has_value() && !m_hovering;
}

std::optional<QString> OrderManagementOrderList::hoveredId() const
{
    const OrderListRow* row = m_model->rowAt(m_hoverRow);
    if (row && row->item)
        return row->item->id;
    return std::nullopt;
}

void OrderManagementOrderList::updateDim()
{
    const double target = isDimmed() ? olp::kDimmedOpacity : 1.0;
    // The running check matters when the target flips early. If a fade from 1.0 to 0.3 has just
    // begun and the pointer enters, m_dim still equals the new target 1.0, and returning here
    // would let the old fade run on to 0.3.
    if (qFuzzyCompare(m_dim, target) && m_dimAnim->state() != QAbstractAnimation::Running)
        return;
    m_dimAnim->stop();
    // Starts from the current level, so reversing halfway through a fade does not jump.
    m_dimAnim->setStartValue(m_dim);
    m_dimAnim->setEndValue(target);
    m_dimAnim->start();
}

void OrderManagementOrderList::enterEvent(QEnterEvent* event)
{
    // Covers the whole pane: moving on to a child such as the list or dropdown does not count as
    // leaving in Qt.
    m_hovering = true;
    updateDim();
    QWidget::enterEvent(event);
}

void OrderManagementOrderList::leaveEvent(QEvent* event)
{
    m_hovering = false;
    if (m_hoverRow >= 0) {
        m_hoverRow = -1;
        m_view->viewport()->update();
    }
    updateDim();
    QWidget::leaveEvent(event);
}

// Handles hover and clicks on the viewport. Moves and leaves still go on to the view afterwards; a
// left release is consumed here.
bool OrderManagementOrderList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QModelIndex idx = m_view->indexAt(me->position().toPoint());
            const OrderListRow* row = m_model->rowAt(idx.row());
            // Header rows have no item, so they get neither the highlight nor the hand cursor.
            const int hover = row && row->item ? idx.row() : -1;
            m_view->viewport()->setCursor(hover >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
            if (hover != m_hoverRow) {
                m_hoverRow = hover;
                m_view->viewport()->update();
            }
            break;
        }
        // The pointer can leave the list yet stay in the pane, for example over the title, where
        // the pane's leaveEvent does not run.
        case QEvent::Leave:
            if (m_hoverRow >= 0) {
                m_hoverRow = -1;
                m_view->viewport()->update();
            }
            break;
        case QEvent::MouseButtonRelease: {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton)
                break;
            const QModelIndex idx = m_view->indexAt(me->position().toPoint());
            const OrderListRow* row = m_model->rowAt(idx.row());
            if (row && row->item && m_onSelect) {
                // Copied first, because the callback may replace the items and free the order that
                // the row points to.
                const QString id = row->item->id;
                m_onSelect(id);
            }
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OrderManagementOrderList::applyScale()
{
    const double f = m_scale->factor();
    layout()->setSpacing(scaledPx(16, f));
    // Set in from the rail and the header line, where the other left panes'
    // headings stand (the list keeps the right edge for its scrollbar).
    layout()->setContentsMargins(scaledPx(olp::kPaneInset, f), scaledPx(2 * olp::kPaneInset, f), 0, 0);
    m_title->setFont(m_scale->font(olp::titleStyle()));
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    TextStyle empty;
    empty.pixelSize = 15;
    empty.color = QColor(0x9B, 0x9E, 0xAC);
    m_empty->setFont(m_scale->font(empty));
    // A QFont carries no colour, so the grey is set again through the style sheet.
    m_empty->setStyleSheet(QStringLiteral("color: #9B9EAC;"));
    // Always shown: 5 units thick, at least 40 long, rounded, 5 from the edge, a one-device-pixel outline.
    const double border = 1.0 / std::max(1.0, devicePixelRatioF()) * f;
    // The bar is 10 units wide with a right margin of 5, which leaves a 5-unit handle; a radius of
    // 2.5 makes its ends round. The arg calls fill %1 to %5 in turn, so their order must follow
    // the placeholders.
    m_view->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0 %2px 0 0; }"
                       "QScrollBar::handle:vertical { background: #5A5C66; min-height: %3px; border-radius: %4px;"
                       " border: %5px solid #8A8D99; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(scaledPx(10, f))
            .arg(scaledPx(5, f))
            .arg(scaledPx(40, f))
            .arg(scaledPx(2.5, f))
            .arg(border, 0, 'f', 2));
    // The view caches row sizes and a new factor sends no model signal, so the layout is redone by
    // hand.
    m_view->doItemsLayout();
}

} // namespace ferrolyn
