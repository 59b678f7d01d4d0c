/*
 * Shows the seller order screen for one mode and keeps it in step with the container's providers.
 * User actions write to providers (selection, sort) or start detached coroutines (claim, hide,
 * restore); listeners set up in the constructor then call rebuild, which regroups the orders,
 * refills the list and goes on to refreshPanes and refreshOverlay. The claim flow is held in
 * boolean flags that refreshOverlay turns into at most one visible dialog, so code changes a flag
 * first and calls it afterwards. The claim and hide coroutines check that view and container are
 * still alive when they resume.
 */
#include "ui/desktop/seller_orders/seller_view.h"

#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/providers/core_providers.h"
#include "core/router/app_router.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/order_management/order_management_arrival.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "features/seller_orders/viewed_orders_badge.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "features/seller_settings/seller_settings.h"
#include "ui/desktop/seller_orders/claim_dialogs.h"
#include "ui/desktop/seller_orders/onboarding_gate_dialog.h"
#include "ui/desktop/seller_orders/preview_order_list.h"
#include "ui/desktop/seller_orders/selected_order_pane.h"
#include "ui/desktop/seller_orders/seller_order_details_panel.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/blur.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSellerView, "ferrolyn.seller_orders.view")

namespace ferrolyn {

namespace seller_view_detail {
const QString kGenericError = QStringLiteral("Something went wrong. Please try again in sometime");
// Ends in a semicolon so that more declarations can be appended, as the empty pane does with its
// font size.
const QString kPaneStyle = QStringLiteral("background: #24262D; border-radius: 8px; color: white;");

// Takes a QPointer because the task runs detached from its caller: if the widget is already gone,
// no dialog is opened. The answer is ignored, as "Ok" is the one action offered.
QCoro::Task<void> showSellerGenericError(QPointer<QWidget> context)
{
    if (!context)
        co_return;
    std::vector<AppDialogAction<bool>> actions;
    actions.push_back(AppDialogAction<bool>{QStringLiteral("Ok"), true});
    co_await showAppDialog<bool>(context.data(), std::move(actions), kGenericError, AppDialogStatus::error);
}

// Under a claim dialog: a blurred copy of the module body, tinted; it swallows
// taps (a press on it goes to the view, which does nothing with it).
class SellerDialogBackdrop : public QWidget {
public:
    using QWidget::QWidget;
    // `at` is the body's rectangle in the backdrop's own coordinates; the image is stretched to
    // fill it. A null image clears the blur, which isBlurred() then reports.
    void setBlurred(QImage image, const QRect& at)
    {
        m_image = std::move(image);
        m_at = at;
        update();
    }
    void setTint(const QColor& tint)
    {
        m_tint = tint;
        update();
    }
    bool isBlurred() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!m_image.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(m_at), m_image);
        }
        // The tint goes on last and over the whole widget, so the area outside the blurred body is
        // tinted as well.
        p.fillRect(rect(), m_tint);
    }

private:
    QImage m_image;
    QRect m_at;
    QColor m_tint = Qt::transparent;
};

// The blur under the claim dialogs, in base units.
constexpr double kSellerDialogBlur = 7;
} // namespace seller_view_detail

SellerViewTexts sellerViewTexts(SellerOrderMode mode)
{
    switch (mode) {
    case SellerOrderMode::preview:
        return {QStringLiteral("Preview Orders"),
                QStringLiteral("There are no orders that fit your preferences currently in Preview Mode."),
                QStringLiteral("There are no orders currently in Preview Mode.")};
    case SellerOrderMode::claim:
        return {QStringLiteral("Claim Orders"),
                QStringLiteral("You're caught up! There are no orders that fit your preferences available to claim "
                               "right now."),
                QStringLiteral("You're caught up! There are no orders available to claim right now.")};
    case SellerOrderMode::delete_:
        return {QStringLiteral("Deleted Items"), QStringLiteral("There are no orders currently deleted."),
                QStringLiteral("There are no orders currently deleted.")};
    }
    // Reached only for a value outside the three modes; the texts are then empty.
    return {};
}

// The parentheses around the condition are needed because + binds tighter than ?:. Delete mode
// ends in "review deleted item.", the other modes in "review an order.".
QString sellerEmptyPaneText(SellerOrderMode mode)
{
    return QStringLiteral("This is the viewing pane.\nSelect from the list on the left to\nreview ") +
           (mode == SellerOrderMode::delete_ ? QStringLiteral("deleted item") : QStringLiteral("an order")) +
           QStringLiteral(".");
}

// onOrdersChanged uses this to drop a selection that no longer belongs here. For instance, an
// order that becomes hidden while selected on the claim screen gives false there, while the
// deleted screen gives false once it is restored. An order that was not found is never valid.
bool sellerSelectionStillValid(const std::optional<SellerOrder>& order, SellerOrderMode mode)
{
    if (!order)
        return false;
    switch (mode) {
    case SellerOrderMode::delete_: return order->isOrderHidden;
    case SellerOrderMode::claim: return order->isReadyToClaim() && !order->isOrderHidden;
    case SellerOrderMode::preview: return order->isPending() && !order->isOrderHidden;
    }
    return false;
}

// Case-sensitive, and later matches stay: "12S-3S" becomes "12P-3S", while a number without a
// capital S comes back unchanged.
QString sellerPoFromBuyerPo(const QString& buyerPoNumber)
{
    QString po = buyerPoNumber;
    const qsizetype at = po.indexOf(QLatin1Char('S'));
    if (at >= 0)
        po[at] = QLatin1Char('P');
    return po;
}

// Prices and totals come from the seller's side of each line, not the buyer's. refreshPanes
// compares this result with the lines already shown to decide whether the table needs new inputs.
std::vector<OrderPreviewLine> sellerOrderPreviewLines(const SellerOrder& order)
{
    std::vector<OrderPreviewLine> lines;
    lines.reserve(order.items.size());
    for (const SellerOrderLine& item : order.items) {
        OrderPreviewLine line;
        line.poLineNumber = item.poLine;
        line.description = item.description;
        line.quantity = item.qty;
        line.quantityUnit = item.qtyUnit;
        line.unitPrice = item.sellerPricePerUnit;
        line.priceUnit = item.priceUnit;
        line.extended = item.sellerLineTotal;
        // A line without a product keeps the default productId instead of a number made from an
        // empty optional.
        if (item.productId)
            line.productId = QString::number(*item.productId);
        line.productTag = item.productTag;
        line.domesticOnly = item.domesticMaterialOnly;
        lines.push_back(std::move(line));
    }
    return lines;
}

// A setting added here must also be added to the comparison in the constructor's settings
// listener, or a change to it will not regroup the orders.
SellerShipmentPreferences sellerShipmentPreferencesOf(const SellerSettingsModel& settings)
{
    SellerShipmentPreferences preferences;
    preferences.orderClaimPreferences = settings.shipments.orderClaimPreferences;
    preferences.fulfillmentStateIds = settings.shipments.fulfillmentStateIds;
    return preferences;
}

// Works in a fixed order: widgets first, then listeners, then the opening reset of the selection,
// and last a full rebuild. The container is held through a QPointer and checked before later use,
// but the router is a plain reference and must outlive the view.
SellerView::SellerView(ProviderContainer& container, AppRouter& router, SellerOrderMode mode, QWidget* parent,
                       QWidget* leftPanel)
    : QWidget(parent)
    , m_container(&container)
    , m_router(router)
    , m_mode(mode)
{
    using namespace seller_view_detail;
    // The status label and the body are the two pages; rebuild picks one from the loading phase.
    // The backdrop and dialogs are children of the view outside this layout, so they can lie over
    // the body.
    m_stack = new QStackedLayout(this);
    m_stack->setStackingMode(QStackedLayout::StackOne);
    m_status = new QLabel(this);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    m_stack->addWidget(m_status);

    const SellerViewTexts texts = sellerViewTexts(mode);
    PreviewOrderListConfig config;
    config.mode = mode;
    config.title = texts.title;
    config.filteredEmptyMessage = texts.filteredEmptyMessage;
    config.allEmptyMessage = texts.allEmptyMessage;
    config.sort = container.read(sellerOrderSortProvider).state();
    config.isDuvanel = container.read(clientConfigProvider).state().isDuvanel();
    m_list = new PreviewOrderList(config);
    connect(m_list, &PreviewOrderList::selectRequested, this, [this](const QString& id) { select(id); });
    connect(m_list, &PreviewOrderList::openDetailsRequested, this, [this](const QString& id) { select(id); });
    connect(m_list, &PreviewOrderList::removeRequested, this,
            [this](const QString& id) { launchDetached(QStringLiteral("seller.remove"), setHidden(id, true, true)); });
    connect(m_list, &PreviewOrderList::restoreRequested, this,
            [this](const QString& id) { launchDetached(QStringLiteral("seller.restore"), setHidden(id, false, false)); });
    connect(m_list, &PreviewOrderList::openShipmentSettingsRequested, this,
            [this] { m_router.go(QStringLiteral("/seller-settings/shipments")); });
    // Only the shared provider is written here; its listener below runs rebuild, which does the
    // actual sorting.
    connect(m_list, &PreviewOrderList::sortChanged, this, [this](SellerOrderSort sort) {
        if (m_container)
            m_container->read(sellerOrderSortProvider).set(sort);
    });

    m_centre = new QWidget;
    auto* centreColumn = new QVBoxLayout(m_centre);
    centreColumn->setContentsMargins(0, 0, 0, 0);
    m_centreEmpty = new QLabel(sellerEmptyPaneText(mode));
    m_centreEmpty->setAlignment(Qt::AlignCenter);
    m_centreEmpty->setStyleSheet(kPaneStyle + QStringLiteral("font-size: 16px;"));
    centreColumn->addWidget(m_centreEmpty);
    m_centreOrder = new QWidget;
    // The id selector keeps the background and radius on this widget; declarations without a
    // selector would also reach its children.
    m_centreOrder->setObjectName(QStringLiteral("sellerOrderPane"));
    m_centreOrder->setStyleSheet(QStringLiteral("#sellerOrderPane { background: #24262D; border-radius: 8px; }"));
    auto* orderColumn = new QVBoxLayout(m_centreOrder);
    orderColumn->setContentsMargins(24, 16, 24, 16);
    m_navBar = new SellerNavBar(m_centreOrder);
    orderColumn->addWidget(m_navBar);
    m_summary = new OrderSummaryHeader(m_centreOrder);
    orderColumn->addWidget(m_summary);
    // The order's lines in the read-only lines table, preview look.
    m_centreLines = new OrderPreview(OrderPreviewInputs{});
    m_centreLines->setObjectName(QStringLiteral("sellerOrderLines"));
    orderColumn->addWidget(m_centreLines, 1);
    centreColumn->addWidget(m_centreOrder);
    // The neighbour is worked out at the time of the click from the latest m_groups, so a step
    // follows the current order of the list. With no neighbour on that side nothing happens.
    connect(m_navBar, &SellerNavBar::previousRequested, this, [this] {
        if (const auto order = selectedOrder())
            if (const auto n = sellerOrderPrevNext(*order, m_groups); n.previous)
                select(n.previous->id);
    });
    connect(m_navBar, &SellerNavBar::nextRequested, this, [this] {
        if (const auto order = selectedOrder())
            if (const auto n = sellerOrderPrevNext(*order, m_groups); n.next)
                select(n.next->id);
    });

    // The details panel and, while it applies, the account-setup card scroll as one column.
    auto* rightScroll = new QScrollArea;
    rightScroll->setObjectName(QStringLiteral("sellerDetailsColumn"));
    rightScroll->setWidgetResizable(true);
    rightScroll->setFrameShape(QFrame::NoFrame);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* right = new QWidget;
    right->setObjectName(QStringLiteral("sellerDetailsColumnContent"));
    right->setStyleSheet(QStringLiteral("#sellerDetailsColumnContent { background: transparent; }"));
    m_rightColumn = new QVBoxLayout(right);
    m_rightColumn->setContentsMargins(0, 0, 0, 0);
    m_rightColumn->setSpacing(16);
    m_details = new SellerOrderDetailsPanel(mode);
    m_details->setObjectName(QStringLiteral("sellerDetailsPanel"));
    // Without this attribute a QWidget subclass does not paint a style-sheet background unless its
    // own paint code does so.
    m_details->setAttribute(Qt::WA_StyledBackground);
    m_details->setStyleSheet(QStringLiteral("#sellerDetailsPanel { background: #24262D; border-radius: 10px; }"));
    m_rightColumn->addWidget(m_details);
    m_rightColumn->addStretch(1);
    rightScroll->setWidget(right);
    rightScroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches autoFillBackground on for its content, so this has to come
    // after it; otherwise the column would paint a background of its own.
    right->setAutoFillBackground(false);
    // In claim mode the button only opens the dialog flow, and the claim itself starts from the
    // confirmation dialog. In delete mode it restores the order at once. Preview needs no branch,
    // as refreshPanes offers no action there.
    connect(m_details, &SellerOrderDetailsPanel::actionRequested, this, [this] {
        if (m_mode == SellerOrderMode::claim)
            acceptSelected();
        else if (m_mode == SellerOrderMode::delete_)
            if (const auto order = selectedOrder())
                launchDetached(QStringLiteral("seller.restore"), setHidden(order->id, false, false));
    });
    DesktopModuleBodyParts parts;
    parts.leftPanel = m_list;
    // Normally the body receives the list as its left panel. With a replacement panel the list
    // never reaches the body, so the view itself becomes its parent and owner.
    if (leftPanel) {
        // The list still drives the selection and the countdowns; it is only not shown.
        m_list->setParent(this);
        m_list->hide();
        parts.leftPanel = leftPanel;
    }
    parts.showLeftDivider = true;
    parts.center = m_centre;
    parts.rightWindow = rightScroll;
    parts.rightWindowFillsHeight = true;
    m_body = new DesktopModuleBody(parts);
    m_stack->addWidget(m_body);

    // Gets its geometry, blur and tint in refreshOverlay each time a dialog is shown.
    m_backdrop = new SellerDialogBackdrop(this);
    m_backdrop->hide();

    // Taken before the listeners and the reset below, so the selection provider is held for as
    // long as this view exists.
    m_selectedKeep = container.watch(selectedSellerOrderIdProvider);
    auto& orders = container.read(sellerOrdersProvider);
    // The widgets above must exist before the listeners are attached, because a change runs
    // rebuild, which touches the list, the panes, the body and the backdrop.
    m_listens.push_back(orders.listen(
        [this](const SellerOrdersState& previous, const SellerOrdersState& next) { onOrdersChanged(previous, next); }));
    m_listens.push_back(container.read(selectedSellerOrderIdProvider)
                            .listen([this](const std::optional<QString>& previous,
                                           const std::optional<QString>& next) { onSelectedIdChanged(previous, next); }));
    m_listens.push_back(container.read(sellerOrderSortProvider).listen([this](SellerOrderSort, SellerOrderSort) {
        rebuild();
    }));
    // Other seller settings change without a rebuild: only these two fields go into the grouping,
    // through sellerShipmentPreferencesOf.
    m_listens.push_back(container.read(sellerSettingsProvider)
                            .listen([this](const SellerSettingsModel& previous, const SellerSettingsModel& next) {
                                if (previous.shipments.orderClaimPreferences != next.shipments.orderClaimPreferences ||
                                    previous.shipments.fulfillmentStateIds != next.shipments.fulfillmentStateIds)
                                    rebuild();
                            }));
    // This listener needs the container, not the view, so it captures a guarded pointer to it. A
    // cleared or repeated PO starts nothing.
    QPointer<ProviderContainer> c = m_container;
    m_listens.push_back(container.read(pendingSellerOrderPoProvider)
                            .listen([c](const std::optional<QString>& previous, const std::optional<QString>& next) {
                                if (c && next && next != previous)
                                    launchDetached(QStringLiteral("seller.pending"), resolvePendingSellerOrder(*c));
                            }));

    // The account-setup card follows the setup status and the location.
    if (const auto& watch = container.read(accountSetupCardSeamProvider).watcher())
        m_setupWatch = watch(container, [this] { refreshSetupCard(); });
    // Called directly as well, because the seam may supply no watcher, and the card would then
    // never be built.
    refreshSetupCard();

    // Opening: a fresh selection, the pending mail link, the badge.
    container.read(selectedSellerOrderIdProvider).set(std::nullopt);
    // Started after the reset above, so that the reset cannot wipe a selection made while this
    // task runs.
    launchDetached(QStringLiteral("seller.pending"), resolvePendingSellerOrder(container));
    // Orders that were loaded before the view opened cause no change notification, so they are
    // marked as viewed here; later loads go through onOrdersChanged.
    if (orders.state().hasData())
        container.read(viewedOrdersBadgeProvider).markViewed(m_mode, orders.state().orders);

    // In claim mode the timer never starts, and the rows get a new time only when rebuild runs.
    if (mode != SellerOrderMode::claim) {
        m_ticker.setInterval(1000);
        connect(&m_ticker, &QTimer::timeout, this, &SellerView::tick);
        m_ticker.start();
    }
    rebuild();
}

SellerView::~SellerView() = default;

// Used for both the list rows and the details panel, so the two work from the same delay. Falls
// back to 60 once the container is gone.
int SellerView::availInMinutes() const
{
    if (!m_container)
        return 60;
    return sellerAvailInMinutes(m_container->read(referenceDataProvider).state().currentMap());
}

// An unknown id gives an empty code rather than an error.
QString SellerView::stateCodeFor(int stateId) const
{
    if (!m_container)
        return {};
    for (const StateRef& s : m_container->read(refStatesProvider).state())
        if (s.id == stateId)
            return s.code;
    return {};
}

// Looks the id up among all loaded orders, not in m_groups, so an order can be selected without
// being in either list group. Gives nothing when no id is set or the order is no longer loaded.
std::optional<SellerOrder> SellerView::selectedOrder() const
{
    if (!m_container)
        return std::nullopt;
    const auto id = m_container->read(selectedSellerOrderIdProvider).state();
    if (!id)
        return std::nullopt;
    return findSellerOrder(m_container->read(sellerOrdersProvider).state().orders, *id);
}

// Does not touch the widgets: the provider's listener calls onSelectedIdChanged, which resets the
// claim terms and rebuilds. Passing no id clears the selection.
void SellerView::select(const std::optional<QString>& id)
{
    if (m_container)
        m_container->read(selectedSellerOrderIdProvider).set(id);
}

// Can be called at any time after construction, since it recomputes everything from provider
// state. The status page only covers the body while loading or after an error; the list and panes
// behind it are still brought up to date.
void SellerView::rebuild()
{
    if (!m_container)
        return;
    const SellerOrdersState& state = m_container->read(sellerOrdersProvider).state();
    if (state.phase == SellerOrdersState::Phase::loading) {
        m_status->setText(QStringLiteral("Loading orders\u2026"));
        m_stack->setCurrentWidget(m_status);
    } else if (state.phase == SellerOrdersState::Phase::error) {
        m_status->setText(QStringLiteral("Failed to load orders: ") + state.error);
        m_stack->setCurrentWidget(m_status);
    } else {
        m_stack->setCurrentWidget(m_body);
    }
    // Must come before refreshPanes, which looks for the previous and next order in these sorted
    // groups.
    m_groups = sortSellerOrderGroups(sellerOrderGroups(state.orders, m_mode,
                                                       sellerShipmentPreferencesOf(m_container->read(sellerSettingsProvider).state())),
                                     m_container->read(sellerOrderSortProvider).state());
    // The delay and the clock are read once, so the rows of one rebuild are measured against the
    // same moment.
    const int minutes = availInMinutes();
    const QDateTime now = m_container->read(clockProvider).now();
    std::vector<PreviewOrder> rows;
    // Filtered rows come first and carry true, the others carry false. An order present in both
    // groups gives two rows, which the flag tells apart.
    rows.reserve(m_groups.filtered.size() + m_groups.all.size());
    for (const SellerOrder& o : m_groups.filtered)
        rows.push_back(sellerOrderToPreviewOrder(o, minutes, true, m_mode, stateCodeFor(o.stateId), now));
    for (const SellerOrder& o : m_groups.all)
        rows.push_back(sellerOrderToPreviewOrder(o, minutes, false, m_mode, stateCodeFor(o.stateId), now));
    m_list->setOrders(rows);
    m_list->setSort(m_container->read(sellerOrderSortProvider).state());
    m_list->setSelectedId(m_container->read(selectedSellerOrderIdProvider).state());
    refreshPanes();
    refreshOverlay();
}

QAbstractButton* SellerView::actionButton() const { return m_details->actionButton(); }

// Relies on m_groups being current, so rebuild calls it after regrouping.
void SellerView::refreshPanes()
{
    const auto order = selectedOrder();
    m_centreEmpty->setVisible(!order);
    m_centreOrder->setVisible(order.has_value());
    const ClientConfig client = m_container ? m_container->read(clientConfigProvider).state() : ClientConfig{};
    SellerOrderDetailsInputs details;
    details.mode = m_mode;
    details.order = order;
    details.salesTaxPending = client.isZdx() || client.isKestrom();
    details.hasAction = order.has_value() && m_mode != SellerOrderMode::preview && !m_claimInFlight;
    // The details panel gets its inputs even without an order, so that it drops the previous one.
    // The centre widgets keep their old content, which is hidden at that point.
    if (!order) {
        m_details->setInputs(details);
        return;
    }
    const QDateTime availableAt = sellerOrderAvailableAt(*order, availInMinutes());
    details.availableAt = availableAt;
    m_details->setInputs(details);

    const auto around = sellerOrderPrevNext(*order, m_groups);
    // Claim and delete modes share the claims look of the bar; the two flags say whether there is
    // a neighbour on each side.
    m_navBar->setState(m_mode == SellerOrderMode::preview ? SellerNavBarMode::preview : SellerNavBarMode::claims,
                       formatSellerClaimTime(availableAt), around.previous.has_value(), around.next.has_value());
    m_summary->setInputs(sellerOrderSummaryInputs(*order, stateCodeFor(order->stateId), client));
    OrderPreviewInputs lines;
    lines.lines = sellerOrderPreviewLines(*order);
    lines.chrome = OrderPreviewChrome::preview;
    lines.isZdxTenant = client.isZdx();
    lines.lineDateLabel = QStringLiteral("Deliver New Line by:");
    if (m_container)
        lines.fourDecimalUnits = m_container->read(fourDecimalUnitsProvider).state();
    // The lines table gets new inputs only if the lines, the tenant flag or the decimals flag
    // differ, because rebuild also runs for changes that leave them alone, such as a new sort
    // order.
    if (!(lines.lines == m_centreLines->inputs().lines && lines.isZdxTenant == m_centreLines->inputs().isZdxTenant &&
          lines.fourDecimalUnits == m_centreLines->inputs().fourDecimalUnits))
        m_centreLines->setInputs(std::move(lines));
}

void SellerView::refreshSetupCard()
{
    if (!m_container)
        return;
    // Deleted through the event loop, so a card that itself set off the change is not destroyed
    // while its code is still running.
    if (m_setupCard)
        m_setupCard->deleteLater();
    const auto& build = m_container->read(accountSetupCardSeamProvider).builder();
    m_setupCard = build ? build(*m_container, nullptr) : nullptr;
    // Index 1 lies between the details panel at 0 and the stretch at the end, which keeps the card
    // directly under the details. A builder that returns null leaves the column without a card.
    if (m_setupCard)
        m_rightColumn->insertWidget(1, m_setupCard);
}

// Only the time is passed on: grouping and sorting stay as the last rebuild left them.
void SellerView::tick()
{
    if (m_container)
        m_list->tick(m_container->read(clockProvider).now());
}

// Brings the dialogs in line with the flags, and may be called repeatedly. The gate wins over the
// just-missed dialog, which wins over the confirmation. First it removes dialogs whose turn is
// over, then it creates or reuses the one that is due, and finally it places it over the backdrop.
void SellerView::refreshOverlay()
{
    auto* backdrop = static_cast<seller_view_detail::SellerDialogBackdrop*>(m_backdrop);
    // The flag alone is not enough: if the selected order disappears from the loaded orders, the
    // confirmation closes with it.
    const bool confirm = m_confirmationShown && selectedOrder().has_value();
    // These removals use deleteLater because the call often comes from a signal of the very dialog
    // being removed; deleting it at once would destroy the sender in the middle of its signal. The
    // pointer is cleared right away so the dialog is not reused.
    if (!m_gateShown && m_gate) {
        m_gate->hide();
        m_gate->deleteLater();
        m_gate = nullptr;
    }
    if ((!m_justMissedShown || m_gateShown) && m_justMissed) {
        m_justMissed->hide();
        m_justMissed->deleteLater();
        m_justMissed = nullptr;
    }
    // The gate can push the confirmation aside while m_confirmationShown stays set; the
    // confirmation is then created anew once the gate closes.
    if ((!confirm || m_justMissedShown || m_gateShown) && m_confirmation) {
        m_confirmation->hide();
        m_confirmation->deleteLater();
        m_confirmation = nullptr;
    }
    QWidget* dialog = nullptr;
    if (m_gateShown && m_container) {
        if (!m_gate) {
            m_gate = new SellerOnboardingGateDialog(*m_container, this);
            connect(m_gate, &SellerOnboardingGateDialog::closeRequested, this, [this] {
                m_gateShown = false;
                refreshOverlay();
            });
            // In claim mode saving the settings leads straight on to the confirmation; in preview
            // mode the gate just closes.
            connect(m_gate, &SellerOnboardingGateDialog::saved, this, [this] {
                m_gateShown = false;
                if (m_mode == SellerOrderMode::claim)
                    m_confirmationShown = true;
                refreshOverlay();
            });
        }
        backdrop->setTint(QColor(0, 0, 0, 26));
        dialog = m_gate;
    } else if (m_justMissedShown) {
        if (!m_justMissed) {
            m_justMissed = new JustMissedItDialog(this);
            connect(m_justMissed, &JustMissedItDialog::claimAnotherRequested, this, [this] {
                m_justMissedShown = false;
                select(std::nullopt);
                refreshOverlay();
            });
        }
        backdrop->setTint(QColor(0, 0, 0, 59));
        dialog = m_justMissed;
    } else if (confirm) {
        if (!m_confirmation) {
            // The dialog is rebuilt each time it comes up, so the tick for the terms is kept in
            // m_agreed and handed back. It survives a cancel and is reset by a change of
            // selection.
            m_confirmation = new OrderConfirmationDialog(m_agreed, this);
            connect(m_confirmation, &OrderConfirmationDialog::agreedChanged, this, [this](bool a) { m_agreed = a; });
            connect(m_confirmation, &OrderConfirmationDialog::cancelRequested, this, [this] {
                m_confirmationShown = false;
                refreshOverlay();
            });
            connect(m_confirmation, &OrderConfirmationDialog::acceptRequested, this, [this] {
                if (const auto order = selectedOrder())
                    launchDetached(QStringLiteral("seller.claim"), claim(*order));
            });
        }
        // Runs for a reused dialog too, which is how the buttons go off when a claim starts and
        // come back when it fails.
        m_confirmation->setActionsEnabled(!m_claimInFlight);
        // Alpha 26 of 255 is a white veil of about 10 percent; the just-missed dialog uses black
        // at 59, about 23 percent.
        backdrop->setTint(QColor(255, 255, 255, 26));
        dialog = m_confirmation;
    }
    if (!dialog) {
        m_backdrop->hide();
        backdrop->setBlurred({}, {});
        return;
    }
    // The body is blurred once as the layer comes up, and again when the view is resized.
    if (!m_backdrop->isVisible() || !backdrop->isBlurred() || m_backdrop->size() != size()) {
        const QRect body(m_body->mapTo(this, QPoint(0, 0)), m_body->size());
        backdrop->setBlurred(grabBlurred(m_body, QRect(), seller_view_detail::kSellerDialogBlur * UiScale::of(this)),
                             body);
    }
    // Must follow the size check above, which compares the view with the backdrop's previous
    // geometry to notice a resize.
    m_backdrop->setGeometry(rect());
    m_backdrop->show();
    m_backdrop->raise();
    // The column is given in the body's coordinates and is mapped to the view's, in which the
    // dialog is placed. If it has no width, the whole view is used instead.
    QRect centre = m_body->centerColumn();
    centre.moveTopLeft(m_body->mapTo(this, centre.topLeft()));
    if (centre.width() <= 0)
        centre = rect();
    dialog->adjustSize();
    const QSize size = dialog->size();
    // Centred across the middle column but down the whole view. A column from x 300, 600 wide, has
    // its centre at 599, so a 400 wide dialog starts at 399. In a view 300 high a dialog 400 high
    // would start at 149 - 200 = -51, and is held at 0 to keep its top visible.
    dialog->move(centre.center().x() - size.width() / 2, std::max(0, rect().center().y() - size.height() / 2));
    dialog->show();
    dialog->raise();
}

void SellerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshOverlay();
}

// The flags are reset before the rebuild, because rebuild ends in refreshOverlay and would
// otherwise show the old confirmation for the new order. On the deleted screen nothing follows: no
// settings are asked for and no order is marked as viewed.
void SellerView::onSelectedIdChanged(const std::optional<QString>& previous, const std::optional<QString>& next)
{
    // Another order, or none (a realtime event took it away): the terms start over.
    if (previous != next) {
        m_agreed = false;
        m_confirmationShown = false;
    }
    rebuild();
    if (!next || m_mode == SellerOrderMode::delete_ || !m_container)
        return;
    if (!requiredSettingsFilled()) {
        // The address and phone are asked for as soon as an order is selected.
        QPointer<SellerView> self = this;
        // Put off to the next turn of the event loop, so the dialog does not open while the
        // selection change is still being reported to listeners.
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->m_gateShown = true;
            self->refreshOverlay();
        });
    }
    launchDetached(QStringLiteral("seller.viewed"), m_container->read(sellerOrdersProvider).markOrderViewed(*next));
}

void SellerView::onOrdersChanged(const SellerOrdersState& previous, const SellerOrdersState& next)
{
    if (!m_container)
        return;
    if (next.hasData())
        m_container->read(viewedOrdersBadgeProvider).markViewed(m_mode, next.orders);
    // Only the step into the error phase shows the dialog; further changes within that phase stay
    // quiet.
    if (next.phase == SellerOrdersState::Phase::error && previous.phase != SellerOrdersState::Phase::error)
        QTimer::singleShot(0, this, [this] { showGenericError(); });
    // While there is no data the selection is left alone, since a missing order would prove
    // nothing then.
    if (next.hasData()) {
        const auto id = m_container->read(selectedSellerOrderIdProvider).state();
        if (id && !sellerSelectionStillValid(findSellerOrder(next.orders, *id), m_mode)) {
            QPointer<SellerView> self = this;
            // Clearing the selection right here would run the selection listener, and with it a
            // second rebuild, inside this notification. Until the next turn the old selection
            // therefore stays.
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->select(std::nullopt);
            });
        }
    }
    rebuild();
}

bool SellerView::requiredSettingsFilled() const
{
    return m_container && isRequiredSellerSettingsFilled(m_container->read(sellerSettingsProvider).state());
}

// Opens the confirmation, or the settings gate if the address and phone are still missing. Does
// nothing without an order or while a claim is running.
void SellerView::acceptSelected()
{
    if (!selectedOrder() || m_claimInFlight)
        return;
    if (requiredSettingsFilled())
        m_confirmationShown = true;
    else
        m_gateShown = true;
    refreshOverlay();
}

// Takes the order by value: the coroutine keeps its own copy, which stays valid after the wait
// even if the list has been reloaded meanwhile.
QCoro::Task<void> SellerView::claim(SellerOrder order)
{
    if (m_claimInFlight || !m_container)
        co_return;
    // Set before the wait, so a second accept returns at the check above instead of sending
    // another claim.
    m_claimInFlight = true;
    refreshOverlay();
    // Both guards are taken before the wait. Afterwards the view may have been destroyed, so no
    // member may be touched until they have been checked.
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_container;
    const SellerClaimResult result = co_await container->read(sellerOrdersProvider).claimOrder(order.id);
    if (!alive || !container)
        co_return;
    // Cleared before the switch, because the refreshOverlay calls below read it to enable the
    // dialog's buttons.
    m_claimInFlight = false;
    switch (result) {
    case SellerClaimResult::success: {
        m_confirmationShown = false;
        refreshOverlay();
        const auto reply = container->read(lastClaimConfirmationProvider).state();
        // The arrival data is stored before the router moves on, so it is in place when the order
        // management screen opens. Navigation comes last because it may replace this screen.
        container->read(orderManagementArrivalProvider)
            .set(OrderManagementArrival{sellerArrivalPoNumber(order.buyerPoNumber, reply), sellerOrderShapeSummary(order)});
        m_router.go(QStringLiteral("/order-management"));
        break;
    }
    // Someone else's claim or a withdrawn order ends up here, as far as the result tells; the
    // just-missed dialog takes the place of the confirmation, and the selection is cleared once
    // the user asks for another order.
    case SellerClaimResult::orderUnavailable:
        m_confirmationShown = false;
        m_justMissedShown = true;
        refreshOverlay();
        break;
    // m_confirmationShown stays set, so the confirmation remains open and the user can accept
    // again after the error message.
    case SellerClaimResult::failure:
        refreshOverlay();
        showGenericError();
        break;
    }
}

// Hides or restores an order, with the id held by value across the wait. Removal passes
// reportFailure as true, while the restore calls pass false and show no message from here.
QCoro::Task<void> SellerView::setHidden(QString id, bool hide, bool reportFailure)
{
    if (!m_container)
        co_return;
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_container;
    const bool ok = co_await container->read(sellerOrdersProvider).setOrderHidden(id, hide);
    if (!alive || !container)
        co_return;
    if (ok) {
        // The user may have picked another order during the wait, so the selection is cleared only
        // if it is still this one.
        if (container->read(selectedSellerOrderIdProvider).state() == id)
            select(std::nullopt);
    } else if (reportFailure) {
        showGenericError();
    }
}

// Returns at once; the dialog runs as a detached task that holds the view through a QPointer.
void SellerView::showGenericError()
{
    launchDetached(QStringLiteral("seller.error"), seller_view_detail::showSellerGenericError(this));
}

} // namespace ferrolyn
