/*
 * Builds and maintains the pane for one order from a single inputs struct held in m_in. The
 * constructor makes three blocks (top row, header with trails, lines), and arrange() then places
 * them in one of two scroll arrangements, which it can swap later without rebuilding them. An
 * update puts rebuilt widgets into the layout slots of the old ones, or pushes new inputs into the
 * lines widget or the edit form. Pane resizes, shell resizes and scale changes all end in
 * sizeLinesBox(), which fixes the height of the lines box. A separate widget paints a centred
 * two-line notice.
 */
#include "ui/desktop/order_detail/order_detail_pane.h"

#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/order_detail/order_dispute_filter_dropdown.h"
#include "ui/desktop/order_detail/order_header_formats.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ferrolyn {

namespace order_detail_pane_detail {

// Puts `next` where `old` is in `holder`'s layout; `old` stays hidden in place
// until the next turn (a press inside it may still be under way, a popup may
// still be anchored to it). `next` shows at once: a child the layout would
// show later leaves the holder short meanwhile, which would pull a scroll
// position inside it back.
void replaceIn(QWidget* holder, QWidget* old, QWidget* next)
{
    next->setParent(holder);
    // replaceWidget() hands back the layout item that held `old`, and the caller owns it. Deleting
    // it frees the item alone, not the widget.
    delete holder->layout()->replaceWidget(old, next);
    next->show();
    old->hide();
    old->deleteLater();
}

} // namespace order_detail_pane_detail

namespace odp = order_detail_pane_detail;

// m_scale is set before the body runs because the builders measure through it. The three blocks
// start without a parent, and arrange() gives them one, so it has to come last.
OrderManagementOrderDetail::OrderManagementOrderDetail(OrderDetailPaneInputs inputs, Scheduler& scheduler,
                                                       ProviderContainer* container, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scheduler(scheduler), m_container(container),
      m_scale(new ScaleBinding(this, [this] { sizeLinesBox(); }))
{
    setObjectName(QStringLiteral("orderManagementOrderDetail"));
    m_top = new QWidget;
    auto* holder = new QVBoxLayout(m_top);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    m_topContent = buildTopBlock();
    holder->addWidget(m_topContent);
    m_headerBlock = buildHeaderBlock();
    m_linesBlock = buildLinesBlock();
    arrange();
}

OrderManagementOrderDetail::~OrderManagementOrderDetail() = default;

// Decides which of the two line widgets gets built. A seller has the preview in every mode; a
// buyer with buyerDisputeLines has it until edit mode, where the table takes over.
bool OrderManagementOrderDetail::showsPreview() const
{
    return m_in.isSeller || (m_in.buyerDisputeLines && !m_in.isEditMode);
}

bool OrderManagementOrderDetail::canUpdateInPlace(const OrderDetailPaneInputs& in) const
{
    // Edit mode follows its working copy through updateEditHeader and the
    // table's own inputs; a new pane there starts its header form afresh.
    const bool preview = in.isSeller || in.buyerDisputeLines;
    // updateInPlace() leaves the filter dropdown as it was built, so it must be wanted exactly
    // when one exists, and with the same choice selected.
    const bool filter = !in.isSeller && in.showDisputeFilter;
    // `preview` can ignore edit mode because both sides must be out of it here. For example, a
    // buyer whose buyerDisputeLines turns from false to true gives preview == true against
    // showsPreview() == false, so the table cannot be kept and a new pane is needed.
    return !in.isEditMode && !m_in.isEditMode && in.isSeller == m_in.isSeller && preview == showsPreview()
        && filter == (m_filter != nullptr) && (!filter || in.disputeFilter == m_in.disputeFilter);
}

// Call this only after canUpdateInPlace() has accepted the same inputs: the lines widget and the
// filter are kept, so their kind has to match already.
void OrderManagementOrderDetail::updateInPlace(OrderDetailPaneInputs inputs)
{
    m_in = std::move(inputs);
    // These point into the old top content, which is about to be retired. buildTopBlock() sets
    // just the ones that apply, so without the reset a banner that is gone would leave a stale
    // pointer behind.
    m_menu = nullptr;
    m_banner = nullptr;
    m_attention = nullptr;
    m_exit = nullptr;
    QWidget* oldTop = m_topContent;
    m_topContent = buildTopBlock();
    odp::replaceIn(m_top, oldTop, m_topContent);

    // buildHeader() overwrites m_header, so the old widget is noted first; the same goes for
    // m_trails below.
    QWidget* oldHeader = m_header;
    odp::replaceIn(m_headerBlock, oldHeader, buildHeader());
    QWidget* oldTrails = m_trails;
    odp::replaceIn(m_headerBlock, oldTrails, buildTrails());

    if (m_preview) {
        m_preview->setInputs(previewInputs());
    } else if (m_table) {
        m_table->setInputs(tableInputs());
        m_table->setCallbacks(m_in.buyerLineCallbacks);
        showPreviewDisputesIn(*m_table, m_in.previewLines);
    }
    // The number of lines may have changed, and with it the height the box needs.
    sizeLinesBox();
}

// Makes the content of m_top without adding it to m_top's layout; the constructor adds it and
// updateInPlace() swaps it in. It also sets m_menu and, where they apply, m_banner, m_attention
// and m_exit.
QWidget* OrderManagementOrderDetail::buildTopBlock()
{
    auto* top = new QWidget(m_top);
    auto* col = new QVBoxLayout(top);
    col->setContentsMargins(m_scale->px(16), 0, m_scale->px(16), 0);
    col->setSpacing(0);
    // Either card may be null. A card is parented to this content, so it is destroyed with the
    // content on the next update.
    for (QWidget* card : {m_in.cancellationDispute, m_in.priceBracketDispute}) {
        if (!card)
            continue;
        card->setParent(top);
        col->addWidget(card);
        col->addSpacing(m_scale->px(16));
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The menu scrolls sideways in a narrow pane instead of wrapping.
    auto* strip = new QScrollArea(top);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setWidgetResizable(false);
    strip->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    strip->viewport()->setAutoFillBackground(false);
    if (m_in.isEditMode)
        m_menu = new OrderManagementMenuEditMode(m_in.editMenu);
    else {
        OrderMenuReadOnlyInputs menu = m_in.readOnlyMenu;
        // The pane's own role overrides whatever the menu inputs carry.
        menu.isSeller = m_in.isSeller;
        m_menu = new OrderManagementMenuReadOnly(std::move(menu), m_container);
    }
    // With widgetResizable off, the scroll area leaves the menu at its own size, so the size is
    // set from the menu's hint here.
    m_menu->adjustSize();
    strip->setWidget(m_menu);
    strip->setFixedHeight(m_scale->px(36));
    // The banner wins over the stepper: a canceled order with attention items shows the banner
    // alone. The banner and the menu strip both have stretch 1 and share the row, while the
    // stepper takes only the width it needs.
    const bool banner = m_in.isCanceled || m_in.isClosed;
    row->addWidget(strip, 1);
    if (banner) {
        row->addSpacing(m_scale->px(12));
        m_banner = new QLabel(
            orderStateBannerText(m_in.isSeller, m_in.isCanceled, m_in.isClosed, m_in.cancelDate, m_in.restockingFee), top);
        m_banner->setObjectName(QStringLiteral("orderStateBanner"));
        m_banner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_banner->setFont(m_scale->font(TextStyle{QStringLiteral("Inter"), 12, 400, 0, 1.2, QColor(0xFFFF4848)}));
        m_banner->setStyleSheet(QStringLiteral("color: #FF4848;"));
        row->addWidget(m_banner, 1);
    } else if (m_in.hasAttentionItems || m_in.attention.count > 0 || m_in.isEditMode) {
        OrderItemAttentionNavInputs nav = m_in.attention;
        nav.compact = m_in.isEditMode;
        m_attention = new OrderItemAttentionNav(std::move(nav), top);
        row->addWidget(m_attention, 0, Qt::AlignRight | Qt::AlignVCenter);
        if (m_in.isEditMode) {
            row->addSpacing(m_scale->px(23));
            m_exit = new OrderEditExitButton(m_in.onExitEditMode, top);
            row->addWidget(m_exit, 0, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    col->addLayout(row);
    return top;
}

// Both the first build of the form and later updates go through here, so the form gets the same
// set of shared values either way. Those values overwrite any that `editHeader` already holds.
OrderDetailsEditModeInputs orderPaneEditHeaderInputs(const OrderDetailPaneInputs& in)
{
    OrderDetailsEditModeInputs e = in.editHeader;
    e.poName = in.poName;
    e.deliveryDate = in.deliveryDate;
    e.deliveryAddress = in.deliveryAddress;
    e.counterpartyName = in.counterpartyName;
    e.counterpartyCompanyName = in.counterpartyCompanyName;
    e.poCreateDate = in.poCreateDate;
    e.freightTerm = in.freightTerm;
    e.deliverByDisputeOpen = in.deliverByDisputeOpen;
    e.deliverToDisputeOpen = in.deliverToDisputeOpen;
    return e;
}

void OrderManagementOrderDetail::updateEditHeader(const OrderDetailPaneInputs& inputs)
{
    const OrderDetailsEditModeInputs next = orderPaneEditHeaderInputs(inputs);
    // The values are stored even when no form exists, so inputs() reports them and a header built
    // later starts from them.
    m_in.poName = inputs.poName;
    m_in.deliveryDate = inputs.deliveryDate;
    m_in.deliveryAddress = inputs.deliveryAddress;
    m_in.editHeader = inputs.editHeader;
    // m_editForm is null whenever the header is not the edit form.
    if (m_editForm)
        m_editForm->setInputs(next);
}

QWidget* OrderManagementOrderDetail::buildHeaderBlock()
{
    auto* block = new QWidget;
    // Set before the two builders run because they use m_headerBlock as the parent of what they
    // make.
    m_headerBlock = block;
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(m_scale->px(16), 0, m_scale->px(16), 0);
    col->setSpacing(0);
    col->addWidget(buildHeader());
    col->addWidget(buildTrails());
    col->addSpacing(m_scale->px(16));
    return block;
}

// Chooses one of four headers, in this order: the cancellation dispute handed in, the seller's
// header, the buyer's edit form, the buyer's read-only header. The result is also kept in
// m_header, which updateInPlace() needs to find the widget to replace.
QWidget* OrderManagementOrderDetail::buildHeader()
{
    // Cleared first so that only the edit branch leaves a form for updateEditHeader() to reach.
    m_editForm = nullptr;
    if (m_in.sellerCancellationDispute) {
        m_header = m_in.sellerCancellationDispute;
        m_header->setParent(m_headerBlock);
        // The seller's trails belong to the header it replaces.
        delete m_in.deliverByCard;
        delete m_in.deliverToCard;
    } else if (m_in.isSeller) {
        SellerOrderHeaderInputs h;
        h.poName = m_in.poName;
        h.sellerPoNumber = m_in.sellerPoNumber;
        h.totalWeight = m_in.totalWeight;
        h.totalWeightChanged = m_in.totalWeightChanged;
        h.freightTerm = m_in.freightTerm;
        h.counterpartyName = m_in.counterpartyName;
        h.counterpartyCompanyName = m_in.counterpartyCompanyName;
        h.deliveryDate = m_in.deliveryDate;
        h.addressText = formatSellerHeaderAddress(m_in.deliveryAddress);
        h.deliverByCard = m_in.deliverByCard;
        h.deliverToCard = m_in.deliverToCard;
        m_header = new SellerOrderHeaderInfo(std::move(h), m_headerBlock);
    } else if (m_in.isEditMode) {
        m_editForm = new OrderDetailsEditMode(orderPaneEditHeaderInputs(m_in), m_headerBlock);
        m_header = m_editForm;
    } else {
        OrderDetailsReadOnlyInputs h;
        h.poName = m_in.poName;
        h.deliveryDate = m_in.deliveryDate;
        h.deliveryAddress = m_in.deliveryAddress;
        h.counterpartyName = m_in.counterpartyName;
        h.counterpartyCompanyName = m_in.counterpartyCompanyName;
        h.poCreateDate = m_in.poCreateDate;
        h.freightTerm = m_in.freightTerm;
        h.deliverByDisputeOpen = m_in.deliverByDisputeOpen;
        h.deliverToDisputeOpen = m_in.deliverToDisputeOpen;
        h.deliveryDateFieldFocused = m_in.deliveryDateFieldFocused;
        h.deliveryAddressFieldFocused = m_in.deliveryAddressFieldFocused;
        m_header = new OrderDetailsReadOnly(std::move(h), m_headerBlock);
    }
    return m_header;
}

// Returns a widget even when there are no trails, so the header block always has a slot that
// updateInPlace() can replace.
QWidget* OrderManagementOrderDetail::buildTrails()
{
    m_trails = new QWidget(m_headerBlock);
    auto* col = new QVBoxLayout(m_trails);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!m_in.disputeTrails.empty()) {
        col->addSpacing(m_scale->px(12));
        for (QWidget* trail : m_in.disputeTrails) {
            trail->setParent(m_trails);
            col->addWidget(trail);
            col->addSpacing(m_scale->px(8));
        }
    }
    return m_trails;
}

// Runs once for each pane. It creates either m_preview or m_table, and the other stays null;
// updateInPlace() tells the two apart by that.
QWidget* OrderManagementOrderDetail::buildLinesBlock()
{
    auto* block = new QWidget;
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(m_scale->px(16), 0, m_scale->px(16), 0);
    col->setSpacing(m_scale->px(8));
    m_linesBox = new QWidget(block);
    auto* box = new QVBoxLayout(m_linesBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(m_scale->px(8));
    // The buyer's line-dispute filter heads the lines, read-only or edited.
    if (!m_in.isSeller && m_in.showDisputeFilter) {
        m_filter = new OrderDisputeFilterDropdown(m_in.disputeFilter, m_in.onDisputeFilterChanged, m_linesBox);
        box->addWidget(m_filter, 0, Qt::AlignLeft);
    }
    if (showsPreview()) {
        m_preview = new OrderPreview(previewInputs(), m_linesBox);
        box->addWidget(m_preview, 1);
    } else {
        m_table = new LineItemsTable(m_scheduler, m_linesBox);
        m_table->setObjectName(QStringLiteral("orderDetailLines"));
        m_table->setInputs(tableInputs());
        m_table->setCallbacks(m_in.buyerLineCallbacks);
        showPreviewDisputesIn(*m_table, m_in.previewLines);
        box->addWidget(m_table, 1);
    }
    col->addWidget(m_linesBox, 0);
    // The stretch takes up spare height, so a short lines box stays at the top of the block.
    col->addStretch(1);
    return block;
}

// Sets the fields the pane decides on a copy, so m_in.previewLines stays as it was handed in.
OrderPreviewInputs OrderManagementOrderDetail::previewInputs() const
{
    OrderPreviewInputs preview = m_in.previewLines;
    preview.buyerView = !m_in.isSeller;
    preview.chrome = OrderPreviewChrome::orderManagement;
    preview.lineDateLabel = orderNewLineLabel(m_in.freightTerm);
    return preview;
}

LineItemsTableInputs OrderManagementOrderDetail::tableInputs() const
{
    LineItemsTableInputs lines = m_in.buyerLines;
    const int n = int(lines.lines.size());
    // With 3 lines, minRows is 5 in edit mode and 3 otherwise; with 8 lines it is 5 and 8.
    lines.minRows = m_in.isEditMode ? 5 : n;
    lines.growToFillViewport = m_in.isEditMode;
    // Locked line edits leave the table in its edit-mode layout but not editable.
    lines.editable = m_in.isEditMode && !m_in.lineEditsLocked;
    return lines;
}

void OrderManagementOrderDetail::setBoundedHeight(bool bounded)
{
    // arrange() throws away the scroll widget and its position, so an unchanged value must not
    // reach it.
    if (bounded == m_bounded)
        return;
    m_bounded = bounded;
    arrange();
}

// Moves the three existing blocks into a new scroll arrangement. The blocks and their state
// survive; only the widgets around them are made anew.
void OrderManagementOrderDetail::arrange()
{
    // Take the blocks back before the old arrangement goes.
    for (QWidget* w : {m_top, m_headerBlock, m_linesBlock})
        w->setParent(nullptr);
    // The old shell is a child of the arrangement and goes with it, so m_shell is cleared before
    // sizeLinesBox() can read it.
    delete m_arrangement;
    m_shell = nullptr;
    // A widget holds one layout at a time, so the old one has to go before the new one can be set.
    delete layout();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_bounded) {
        m_arrangement = new QWidget(this);
        auto* col = new QVBoxLayout(m_arrangement);
        col->setContentsMargins(0, m_scale->px(16), 0, m_scale->px(16));
        col->setSpacing(m_scale->px(16));
        m_top->setParent(m_arrangement);
        col->addWidget(m_top);
        m_shell = new PoScrollShell(m_headerBlock, m_linesBlock, true, m_arrangement);
        // The shell's height caps the lines box, and it can change without a resize of the pane,
        // for example when the top block grows.
        m_shell->installEventFilter(this);
        col->addWidget(m_shell, 1);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(0, m_scale->px(16), 0, m_scale->px(16));
        col->setSpacing(0);
        col->addWidget(m_top);
        col->addSpacing(m_scale->px(16));
        col->addWidget(m_headerBlock);
        col->addWidget(m_linesBlock);
        scroll->setWidget(content);
        m_arrangement = scroll;
    }
    outer->addWidget(m_arrangement);
    sizeLinesBox();
}

// Starts from the height the lines ask for, adds the filter's, then limits the sum in a bounded
// pane. With a shell 400 high, a wish of 600 gives 400 and a wish of 250 stays 250, but in edit
// mode both give 400. An unbounded pane applies no limit, since the whole pane scrolls.
void OrderManagementOrderDetail::sizeLinesBox()
{
    // A scale change may arrive before buildLinesBlock() has made the box.
    if (!m_linesBox)
        return;
    const int n = m_in.isSeller ? int(m_in.previewLines.lines.size()) : int(m_in.buyerLines.lines.size());
    int want = m_scale->px(orderLinesBoxHeight(m_in.isEditMode, n));
    if (m_filter)
        want += m_filter->sizeHint().height() + m_scale->px(8);
    // Edited lines take the whole pane once the header has scrolled away under them.
    if (m_bounded && m_shell && m_shell->height() > 0)
        want = m_in.isEditMode ? m_shell->height() : std::min(want, m_shell->height());
    else if (m_bounded)
        want = std::min(want, window()->height());
    m_linesBox->setFixedHeight(want);
}

bool OrderManagementOrderDetail::eventFilter(QObject* watched, QEvent* event)
{
    // The shell already has its new height when the event arrives. The event is passed on, so the
    // shell still handles it.
    if (watched == m_shell && event->type() == QEvent::Resize)
        sizeLinesBox();
    return QWidget::eventFilter(watched, event);
}

void OrderManagementOrderDetail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sizeLinesBox();
}

OrderManagementEmptyState::OrderManagementEmptyState(QWidget* parent)
    : QWidget(parent), m_scale(new ScaleBinding(this, [this] { update(); }))
{
    setObjectName(QStringLiteral("orderManagementEmptyState"));
    // The text is painted, not held in labels, so assistive tools can read it only from this name.
    setAccessibleName(QStringLiteral("NO DETAILS TO DISPLAY. SELECT AN ORDER FROM THE LEFT"));
}

void OrderManagementEmptyState::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFont first = m_scale->font(TextStyle{QStringLiteral("Inter"), 14, 700, 0.6, 1.2, QColor(255, 255, 255, 128)});
    const QFont second = m_scale->font(TextStyle{QStringLiteral("Inter"), 12, 500, 0.4, 1.2, QColor(255, 255, 255, 128)});
    const QFontMetricsF f1(first);
    const QFontMetricsF f2(second);
    const double gap = m_scale->pxF(6);
    const double total = f1.height() + gap + f2.height();
    // Centres both lines as one group. With line heights of 17 and 15, a gap of 6 and a widget 400
    // high, the total is 38, the first line starts at 181 and the second at 204.
    const double top = (height() - total) / 2;
    p.setPen(QColor(255, 255, 255, 128));
    p.setFont(first);
    p.drawText(QRectF(0, top, width(), f1.height()), Qt::AlignCenter, QStringLiteral("NO DETAILS TO DISPLAY"));
    p.setFont(second);
    p.drawText(QRectF(0, top + f1.height() + gap, width(), f2.height()), Qt::AlignCenter,
               QStringLiteral("SELECT AN ORDER FROM THE LEFT"));
}

} // namespace ferrolyn
