/*
 * Builds the three panes of order management and keeps the left list and the right-hand ledger in
 * step with the providers. Changes arrive through the subscriptions in m_subs: rebuildLeft picks
 * the loading, error or list page, and rebuildRight recomputes the ledger inputs from the selected
 * order's detail. Both rebuild from current state rather than from the change itself, so they can
 * be called at any time once the subscriptions are set. Clicks in the list go the other way,
 * through selectOrderManagementOrder, whose new selection comes back as a change signal. The role
 * is read once in the constructor and decides which main panel and which ledger are used.
 */
#include "ui/desktop/order_management/order_management_view.h"

#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/order_management/edit/order_edit_controller.h"
#include "features/order_management/edit/order_edit_leave.h"
#include "features/order_management/edit/order_edit_state.h"
#include "features/order_management/models/order_management_selected_order_detail.h"
#include "features/order_management/order_management_formatters.h"
#include "features/order_management/order_submit_guard.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/order_management/providers/seller_dispute_staging.h"
#include "features/order_management/services/order_management_dispute_service.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/order_management/main_panel/order_main_panel.h"
#include "ui/desktop/order_management/order_ledger/order_management_ledger.h"
#include "ui/desktop/order_management/order_list/order_management_order_list.h"
#include "ui/desktop/order_summary/order_cost_details.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/vendor_chat/order_chat_section.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ferrolyn {

namespace om_view_detail {

class DarkPane : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x19, 0x1A, 0x20));
    }
};

QString tenantOf(ProviderContainer& c)
{
    return c.read(clientConfigProvider).state().id;
}

// Sends the staged answers; the button shows busy meanwhile, a failure opens the error dialog.
QCoro::Task<void> submitSellerReply(QPointer<ProviderContainer> c, QPointer<OrderManagementView> self, QString po)
{
    if (!c)
        co_return;
    // A view that is already gone only costs the busy state; the reply is still sent.
    if (self && self->sellerLedger())
        self->sellerLedger()->setSubmitBusy(true);
    // The exception is carried out of the handler because co_await isn't allowed inside a catch
    // block, and the error dialog below has to be awaited.
    std::exception_ptr failure;
    try {
        co_await submitStagedSellerReply(*c, po);
    } catch (...) {
        failure = std::current_exception();
    }
    // Without the view there is nowhere to show the outcome, so a failure ends here unseen.
    if (!self)
        co_return;
    // The ledger is fetched again after the wait, and busy is cleared on success and failure
    // alike, before the dialog opens.
    if (self->sellerLedger())
        self->sellerLedger()->setSubmitBusy(false);
    if (failure) {
        const QString message = orderManagementFailureText(failure, QStringLiteral("Could not submit your reply."));
        co_await showOrderManagementError(self.data(), message);
    }
}

} // namespace om_view_detail

namespace omv = om_view_detail;

// Holds what the view watches for its whole life. The staging notifier feeds only the seller's
// ledger, while the edit, reference data and tax-exempt ones serve the buyer's; all of them
// trigger rebuildRight whatever the role.
struct OrderManagementView::Subscriptions {
    ProviderSubscription<OrderManagementListItemsNotifier> items;
    ProviderSubscription<SelectedOrderManagementIdNotifier> selection;
    ProviderSubscription<OrderManagementSelectedOrderDetailNotifier> detail;
    ProviderSubscription<SellerDisputeStagingNotifier> staging;
    ProviderSubscription<OrderManagementEditNotifier> edit;
    ProviderSubscription<ReferenceDataNotifier> referenceData;
    ProviderSubscription<ValueNotifier<bool>> taxExempt;
};

// Selects an order after giving an unsaved edit the chance to stop it, then clears the chat's
// unread mark for that order. The id is taken by value because the coroutine can outlive the
// caller's string.
QCoro::Task<void> selectOrderManagementOrder(ProviderContainer& container, QString orderId)
{
    QPointer<ProviderContainer> c(&container);
    auto& selection = container.read(selectedOrderManagementIdProvider);
    // Choosing the selected order again acts as a reload of its detail row, and asks no question
    // about leaving the edit.
    if (selection.state() == orderId) {
        // The order being edited keeps its working copy.
        if (!container.read(orderManagementEditProvider).state().isEditing)
            reloadOrderDetailRow(container, orderId);
        co_return;
    }
    const bool leave = co_await confirmLeaveOrderManagementEditFor(container);
    // A refusal leaves the selection as it was. The container is tested too, since it may have
    // been destroyed while the question was open.
    if (!leave || !c)
        co_return;
    c->read(selectedOrderManagementIdProvider).select(orderId);
    auto& rows = c->read(orderManagementRawOrdersProvider);
    // An order can be selected without being in the raw list; then there is no PO number and no
    // unread mark to clear.
    if (const OrderRow row = rows.rowById(orderId)) {
        QString po;
        // The buyer's PO number is used whenever it is text, and the seller's only when the
        // buyer's is absent or not text. An empty text in the first therefore doesn't fall through
        // to the second.
        if (row->contains("buyer_po_number") && (*row)["buyer_po_number"].is_string())
            po = QString::fromStdString((*row)["buyer_po_number"].get<std::string>());
        else if (row->contains("seller_po_number") && (*row)["seller_po_number"].is_string())
            po = QString::fromStdString((*row)["seller_po_number"].get<std::string>());
        if (!po.isEmpty())
            rows.clearOrderChatUnread(po);
    }
}

// Finds the card with the latest listDate in one pass, whatever order the cards are in. No data or
// an empty list gives nullopt.
std::optional<QString> mostRecentOrderId(const OrderListItemsState& cards)
{
    if (!cards.hasData() || !cards.value || cards.value->empty())
        return std::nullopt;
    const OrderManagementListItem* best = &cards.value->front();
    // The comparison is strict, so the earlier card wins a tie: with 3 May, 7 May and 7 May the
    // second card is returned.
    for (const OrderManagementListItem& item : *cards.value)
        if (item.listDate > best->listDate)
            best = &item;
    return best->id;
}

// Builds the panes first, then subscribes, and only then fills them, since the rebuild methods
// read m_subs.
OrderManagementView::OrderManagementView(ProviderContainer& container, QWidget* leftPanel, QWidget* parent)
    : QWidget(parent), m_container(container), m_guarded(&container), m_subs(std::make_unique<Subscriptions>())
{
    setObjectName(QStringLiteral("orderManagementView"));
    const auto& user = container.read(currentUserProvider).state();
    // Without a signed-in user the buyer's layout is used.
    m_isBuyer = !(user && user->isSeller());

    QWidget* left = leftPanel;
    // When the caller supplies a left panel, m_left and its three pages are never created;
    // rebuildLeft and the leftPane queries test m_left for that reason.
    if (!left) {
        m_left = new QStackedWidget;
        m_loading = new QLabel(QStringLiteral("Loading orders…"));
        m_loading->setAlignment(Qt::AlignCenter);
        m_error = new QLabel;
        m_error->setAlignment(Qt::AlignCenter);
        m_error->setWordWrap(true);
        // Captures the guarded container instead of this, so the callback needs nothing from the
        // view. The list starts empty and gets its cards from rebuildLeft.
        m_list = new OrderManagementOrderList({}, std::nullopt, [c = m_guarded](const QString& id) {
            if (c)
                launchDetached(QStringLiteral("order management select"), selectOrderManagementOrder(*c, id));
        });
        m_list->setProperty("hoverVideoId", m_isBuyer ? QStringLiteral("om-left-panel")
                                                      : QStringLiteral("seller-order-management-page"));
        m_left->addWidget(m_loading);
        m_left->addWidget(m_error);
        m_left->addWidget(m_list);
        left = m_left;
    }

    m_center = new omv::DarkPane;
    m_center->setObjectName(m_isBuyer ? QStringLiteral("buyerMainPanel") : QStringLiteral("sellerMainPanel"));
    auto* centerColumn = new QVBoxLayout(m_center);
    centerColumn->setContentsMargins(0, 0, 0, 0);
    if (m_isBuyer)
        m_mainPanel = new BuyerMainPanel(container, m_center);
    else
        m_mainPanel = new SellerMainPanel(container, m_center);
    centerColumn->addWidget(m_mainPanel);

    m_right = new QWidget;
    m_right->setObjectName(QStringLiteral("orderManagementRightWindow"));
    m_rightColumn = new QVBoxLayout(m_right);
    m_rightColumn->setContentsMargins(0, 0, 0, 0);
    m_rightColumn->setSpacing(16);
    m_chatSlot = new QWidget(m_right);
    m_chatSlot->setObjectName(QStringLiteral("orderChatSlot"));
    // The column starts as this stretch followed by the chat. A ledger is later inserted at index
    // 0 and the setup card directly above the chat.
    m_rightColumn->addStretch(0);
    // The stretch factor of 1 hands the column's spare height to the chat.
    m_rightColumn->addWidget(m_chatSlot, 1);
    placeOrderChatSection(container, m_chatSlot);

    // The right pane scrolls once the account-setup card makes it taller than the window.
    auto* rightScroll = new QScrollArea;
    rightScroll->setObjectName(QStringLiteral("orderManagementRightScroll"));
    rightScroll->setWidgetResizable(true);
    rightScroll->setFrameShape(QFrame::NoFrame);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The viewport would otherwise paint its own background over what lies behind the pane.
    rightScroll->viewport()->setAutoFillBackground(false);
    rightScroll->setWidget(m_right);

    DesktopModuleBodyParts parts;
    parts.leftPanel = left;
    parts.showLeftDivider = true;
    parts.center = m_center;
    parts.rightWindow = rightScroll;
    parts.rightWindowFillsHeight = true;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_body = new DesktopModuleBody(parts, this);
    column->addWidget(m_body);

    m_subs->items = container.watch(orderManagementListItemsProvider);
    m_subs->selection = container.watch(selectedOrderManagementIdProvider);
    m_subs->detail = container.watch(orderManagementSelectedOrderDetailProvider);
    m_subs->staging = container.watch(sellerDisputeStagingProvider);
    connect(&m_subs->items.get(), &NotifierBase::changed, this, [this] { rebuildLeft(); });
    // The selection concerns both sides: the highlighted card on the left and the ledger on the
    // right.
    connect(&m_subs->selection.get(), &NotifierBase::changed, this, [this] {
        rebuildLeft();
        rebuildRight();
    });
    connect(&m_subs->detail.get(), &NotifierBase::changed, this, [this] { rebuildRight(); });
    connect(&m_subs->staging.get(), &NotifierBase::changed, this, [this] { rebuildRight(); });
    // The buyer's ledger follows the working copy of an edit: its overrides,
    // charges and the quantities being typed.
    m_subs->edit = container.watch(orderManagementEditProvider);
    connect(&m_subs->edit.get(), &NotifierBase::changed, this, [this] { rebuildRight(); });
    // The ledger's pricing bracket follows the tenant's volume brackets.
    m_subs->referenceData = container.watch(referenceDataProvider);
    connect(&m_subs->referenceData.get(), &NotifierBase::changed, this, [this] { rebuildRight(); });
    // A tenant exempt from sales tax shows an untaxed order's tax as "TBD".
    m_subs->taxExempt = container.watch(tenantSalesTaxExemptProvider);
    connect(&m_subs->taxExempt.get(), &NotifierBase::changed, this, [this] { rebuildRight(); });
    // Typed quantities are reported by the controller, not only by the edit provider. A seller's
    // panel fails the cast, and a buyer's panel may have no controller.
    if (auto* buyer = qobject_cast<BuyerMainPanel*>(m_mainPanel); buyer && buyer->editController())
        connect(buyer->editController(), &OrderEditController::changed, this, [this] { rebuildRight(); });
    // The signals connected above report later changes only, so the present state is drawn once by
    // hand.
    rebuildLeft();
    rebuildRight();
    // The account-setup card follows the setup status and the location.
    if (const auto& watch = container.read(accountSetupCardSeamProvider).watcher())
        m_setupWatch = watch(container, [this] { refreshSetupCard(); });
    refreshSetupCard();
}

// Replaces the card instead of updating it. When no builder is registered, or the builder returns
// null, the chat gets the whole space.
void OrderManagementView::refreshSetupCard()
{
    // deleteLater postpones the deletion until control is back in the event loop, so code still
    // running in the old card keeps a valid object.
    if (m_setupCard)
        m_setupCard->deleteLater();
    const auto& build = m_container.read(accountSetupCardSeamProvider).builder();
    m_setupCard = build ? build(m_container, m_right) : nullptr;
    // The chat's index is looked up because it moves: it is 1 with only the stretch above it and 2
    // once a ledger sits at the top. Inserting at that index puts the card right above the chat.
    if (m_setupCard)
        m_rightColumn->insertWidget(m_rightColumn->indexOf(m_chatSlot), m_setupCard);
    // Under the card the chat keeps a height of its own; without it, the chat takes what is left.
    m_chatSlot->setMinimumHeight(m_setupCard ? 400 : 0);
}

OrderManagementView::~OrderManagementView()
{
    *m_alive = false;
}

QString OrderManagementView::leftPaneError() const
{
    // The label keeps its last text after a recovery, so the text counts only while the error page
    // is the current one.
    return m_left && m_left->currentWidget() == m_error ? m_error->text() : QString();
}

bool OrderManagementView::leftPaneLoading() const
{
    return m_left && m_left->currentWidget() == m_loading;
}

// Loading is tested first, then an error, then the cards. The list widget is kept while another
// page shows, so its sort and scroll position survive a reload.
void OrderManagementView::rebuildLeft()
{
    if (!m_left)
        return;
    const OrderListItemsState& state = m_subs->items->state();
    if (state.isLoading()) {
        m_left->setCurrentWidget(m_loading);
        return;
    }
    if (state.hasError()) {
        m_error->setText(QStringLiteral("Could not load orders.\n") + state.error);
        m_left->setCurrentWidget(m_error);
        return;
    }
    // The cards go in before the selection, so that the selected id is applied to the new rows,
    // and the page is switched last, when its content is complete.
    m_list->setItems(state.value);
    m_list->setSelectedId(m_subs->selection->state());
    m_left->setCurrentWidget(m_list);
}

// Fills the ledger for the user's role from the selected order, creating it on first use and
// reusing it afterwards.
void OrderManagementView::rebuildRight()
{
    const SelectedOrderDetailState& state = m_subs->detail->state();
    // Both are required: a selection whose detail hasn't arrived, or a detail left over after the
    // selection was cleared, shows no ledger.
    const bool shown = m_subs->selection->state().has_value() && state.detail.hasData() && state.detail.value;
    if (!shown) {
        // Hidden rather than deleted, so the next order only needs new inputs and a show().
        if (m_buyerLedger)
            m_buyerLedger->hide();
        if (m_sellerLedger)
            m_sellerLedger->hide();
        return;
    }
    const OrderManagementSelectedOrderDetail& d = *state.detail.value;
    const QString tenant = omv::tenantOf(m_container);
    if (m_isBuyer) {
        OrderManagementLedgerInputs in;
        // The ledger takes a whole weight: 1499.6 becomes 1500.
        in.totalWeight = qRound64(d.totalWeight);
        in.weightBrackets = shownWeightBrackets(m_container);
        in.materialTotal = d.poPrice;
        in.salesTax = d.salesTax;
        // For two tenants the flag is set whatever the order says; for the others it follows the
        // tenant's exemption.
        in.salesTaxTbd = tenant == QLatin1String("zdx") || tenant == QLatin1String("kestrom") ||
                         m_container.read(tenantSalesTaxExemptProvider).state();
        in.processingFees = d.processingFees;
        in.deposit = d.deposit;
        in.showDeposit = d.paymentMethod && *d.paymentMethod == QLatin1String("ach_credit");
        in.restockingFee = d.restockingFee;
        in.subscription = d.subscription;
        in.showSubscription = tenant == QLatin1String("mardex");
        in.freight = d.freightFee;
        in.showFreight = tenant == QLatin1String("duvanel");
        in.totalOverride = d.totalPurchase;
        // From here on the stored figures are replaced by those of the working copy, but only
        // where the edit has changed them.
        const OrderManagementEditState& edit = m_subs->edit->state();
        if (edit.isEditing) {
            auto* buyer = qobject_cast<BuyerMainPanel*>(m_mainPanel);
            const OrderEditController* controller = buyer ? buyer->editController() : nullptr;
            // Either kind of override reprices the lines: the stored total no longer holds.
            if (controller && (!edit.linePriceOverrides.isEmpty() || !edit.displayPriceOverrides.isEmpty())) {
                // Weight and material total come from the controller together, so that both
                // describe the same edited lines.
                in.totalWeight = qRound64(controller->currentTotalWeight());
                in.materialTotal = controller->currentMaterialTotal();
                in.totalOverride = std::nullopt;
            }
            // These three apply with or without a price override. The test is for presence, not
            // amount, so an edited tax of 0 does replace a stored 42.50.
            if (edit.salesTax)
                in.salesTax = *edit.salesTax;
            if (edit.deposit)
                in.deposit = *edit.deposit;
            if (edit.processingFees)
                in.processingFees = *edit.processingFees;
        }
        if (!m_buyerLedger) {
            m_buyerLedger = new OrderManagementLedger(m_container, in, m_right);
            // Index 0 keeps the ledger at the top, above the stretch, the setup card and the chat.
            m_rightColumn->insertWidget(0, m_buyerLedger);
        } else {
            m_buyerLedger->setInputs(in);
        }
        // Needed on reuse as well, because the ledger may have been hidden while no order was
        // shown.
        m_buyerLedger->show();
        return;
    }
    SellerLedgerInputs in;
    // The seller's ledger takes finished text, so amounts are formatted here, while the buyer's
    // ledger receives numbers.
    in.materialTotal = formatOrderCostDetailsAmount(d.poPrice);
    // A settled dispute leaves its object on the order: only an order still in dispute has pending changes.
    const bool pendingChanges = d.hasOrderLevelDispute && d.isInDispute;
    // Without pending changes the field is left unset; with them, a missing amount is shown as
    // zero.
    if (pendingChanges)
        in.pendingChangeOrders = formatOrderCostDetailsAmount(d.pendingAmount.value_or(0));
    if (d.showsRestockingFeeRow())
        in.restockingFee = formatOrderCostDetailsAmount(d.restockingFee.value_or(0));
    // A tax of exactly zero is shown as a word, "TBD" for two tenants and "Exempt" for the rest.
    // Any other value is shown as an amount.
    if (d.salesTax == 0)
        in.salesTax = tenant == QLatin1String("zdx") || tenant == QLatin1String("kestrom") ? QStringLiteral("TBD")
                                                                                          : QStringLiteral("Exempt");
    else
        in.salesTax = formatOrderCostDetailsAmount(d.salesTax);
    // The total follows the dispute state and falls back to the PO price, not to the other total.
    // With a PO price of 500, a stored total of 620 and pending changes without a pending total,
    // 500 is shown.
    const std::optional<double> total = pendingChanges ? d.totalPendingAmount : d.totalPurchase;
    in.totalSale = formatOrderCostDetailsAmount(total.value_or(d.poPrice));
    in.hasPendingChanges = pendingChanges;
    const int staged = m_subs->staging->state().count();
    in.replyCount = staged;
    // The callback is set only when at least one answer is staged. Capturing this is fine for a
    // ledger that lives inside the view's own right pane.
    if (staged > 0)
        in.onSubmitReply = [this] { submitSellerReplies(); };
    if (!m_sellerLedger) {
        m_sellerLedger = new SellerOrderManagementLedger(in, m_right);
        m_rightColumn->insertWidget(0, m_sellerLedger);
    } else {
        // The whole input is replaced, so a field left unset above, such as a settled dispute's
        // pending amount, doesn't linger from the previous order.
        m_sellerLedger->setInputs(in);
    }
    m_sellerLedger->show();
}

// Reads the PO number at the moment of the click and hands it over by value, so selecting another
// order while the reply is being sent doesn't redirect it.
void OrderManagementView::submitSellerReplies()
{
    const SelectedOrderDetailState& state = m_subs->detail->state();
    // The detail can have been lost or be reloading since the button was drawn; then nothing is
    // sent.
    if (!state.detail.hasData() || !state.detail.value)
        return;
    const QString po = state.detail.value->sellerPayloadPoNumber();
    // The task runs detached and may outlast the view, so it gets guarded pointers to the
    // container and the view.
    launchDetached(QStringLiteral("seller reply submit"), om_view_detail::submitSellerReply(m_guarded, this, po));
}

} // namespace ferrolyn
