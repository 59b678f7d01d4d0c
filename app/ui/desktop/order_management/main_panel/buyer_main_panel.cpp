// The buyer's centre pane: the order read-only or in edit mode through the
// panel's edit controller, the order-level dispute cards and the line answers.

#include "ui/desktop/order_management/main_panel/order_main_panel.h"

#include "core/async/async.h"
#include "features/order_management/edit/order_edit_controller.h"
#include "features/order_management/edit/order_edit_from_detail.h"
#include "features/order_management/models/dispute_line_info.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/order_management/order_submit_guard.h"
#include "features/order_management/services/order_management_dispute_service.h"
#include "ui/desktop/order_detail/order_action_gate.h"
#include "ui/desktop/order_detail/order_dispute_cards.h"
#include "ui/desktop/order_detail/order_dispute_counter_trail.h"
#include "ui/desktop/order_detail/duplicate_order_flow.h"
#include "ui/desktop/order_detail/order_header_edit_binding.h"
#include "ui/desktop/order_detail/order_header_formats.h"
#include "core/config/runtime_client.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/header/delivery_state.h"
#include "ui/desktop/order_management/main_panel/order_change_badges.h"
#include "ui/desktop/order_management/main_panel/order_panel_dialogs.h"
#include "ui/desktop/order_summary/order_cost_details.h"

#include <QLoggingCategory>

#include <algorithm>
#include <QTimer>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcBuyerPanel, "ferrolyn.order_management.buyer_panel")

namespace buyer_main_panel_detail {

// Maps a filter choice to the counter status stored on the order's lines. No value means that no
// filter applies, so callers must test for it before comparing. "Countered" maps to PENDING,
// because a line the supplier countered is still waiting for an answer.
std::optional<QString> statusOfFilter(OrderDisputeFilter filter)
{
    switch (filter) {
    case OrderDisputeFilter::allLines:
        return std::nullopt;
    case OrderDisputeFilter::acceptedBySupplier:
        return QStringLiteral("RESOLVED");
    case OrderDisputeFilter::counteredBySupplier:
        return QStringLiteral("PENDING");
    case OrderDisputeFilter::rejectedBySupplier:
        return QStringLiteral("REJECTED");
    }
    // Reached only by a value outside the named cases, which then counts as no filter.
    return std::nullopt;
}

// The lines of the filter's outcome (all lines without one).
QSet<int> linesWithStatus(const OrderManagementSelectedOrderDetail& d, const QString& status)
{
    // Gathers line numbers rather than lines, so that visibleLines can apply the result to the
    // editable lines, which are a different type. A line without a number cannot be matched that
    // way and is left out.
    QSet<int> out;
    for (const OrderPreviewLine& line : d.lines) {
        if (line.poLineNumber && line.latestCounterStatus == status)
            out.insert(*line.poLineNumber);
    }
    return out;
}

} // namespace buyer_main_panel_detail

namespace bmp = buyer_main_panel_detail;

// The rest of the class uses m_edit without a null check, so the controller has to exist before
// anything can ask the panel for content; start() therefore comes last, after the signals and the
// two dialogs are in place. The controller and the edit provider both report to onEditChanged,
// which reads the current state afresh, so being called twice for one change does no harm to the
// result.
BuyerMainPanel::BuyerMainPanel(ProviderContainer& container, QWidget* parent) : OrderMainPanel(container, false, parent)
{
    m_edit = new OrderEditController(container, this);
    connect(m_edit, &OrderEditController::changed, this, [this] { onEditChanged(); });
    m_editState = container.watch(orderManagementEditProvider);
    connect(&m_editState.get(), &NotifierBase::changed, this, [this] { onEditChanged(); });
    installOrderEditFeeDialog(container, this, actionGate());
    installOrderEditCompareDialog(container, this, actionGate());
    start();
}

BuyerMainPanel::~BuyerMainPanel() = default;

// Clears what belongs to a single order. m_savedAddresses is kept, because that list is fetched
// without reference to an order. Resetting m_datesRequestedFor lets the next detailArrived ask for
// delivery days again, even when the same order comes back.
void BuyerMainPanel::resetPerOrder()
{
    m_priceBracketSubmitted = false;
    m_filter = OrderDisputeFilter::allLines;
    m_dates.reset();
    m_newLineDates.clear();
    m_datesRequestedFor.reset();
    m_edit->setOrder(std::nullopt);
}

// The delivery days the order's ship-to allows, once per order; with
// `forNewLines` the days for lines added in edit mode (from today, no freight
// term). A reply for an order no longer shown is dropped.
QCoro::Task<void> BuyerMainPanel::fetchDeliveryDates(QPointer<BuyerMainPanel> self, QString orderId,
                                                    std::optional<QString> addressId, QString freightTerm,
                                                    std::optional<QDateTime> createdDate, bool forNewLines)
{
    // The order id, address, term and date are parameters by value because they must outlive the
    // caller: they are read again after the co_await, when the code that launched the task has
    // long returned.
    if (!self)
        co_return;
    QPointer<ProviderContainer> c = self->guardedContainer();
    std::vector<PoDeliveryDateOptionModel> options;
    try {
        // An order without an address is sent as an empty address id, not skipped.
        options = co_await c->read(poDeliveryServiceProvider)
                      .getDeliveryDates(addressId.value_or(QString()), freightTerm, createdDate);
    } catch (const std::exception& e) {
        // A failure is logged and not shown to the user. The stored days stay as they were, and
        // with none stored headerContext sets no day limits on the form.
        qCInfo(lcBuyerPanel).noquote() << "[OrderManagement]" << (forNewLines ? "new-line delivery dates" : "delivery dates")
                                       << "failed for order" << orderId << e.what();
        co_return;
    }
    // During the wait the panel may be destroyed, emptied or moved to another order. If order A
    // was asked about and B is now on screen, A's days must not be stored, since m_dates carries
    // no order id of its own.
    if (!self || !self->shownDetail() || self->shownDetail()->id != orderId)
        co_return;
    // New lines need only the set of allowed days. The order's own result is kept whole, because
    // headerContext also passes on whether no day was available at all.
    if (forNewLines)
        self->m_newLineDates = duplicateOrderDates(options).allowed;
    else
        self->m_dates = duplicateOrderDates(options);
    self->requestRebuild();
}

// Fills m_savedAddresses, the list headerContext falls back on when the shared provider offers no
// addresses. After a failure it stays unset, so detailArrived may try again when it next requests
// dates.
QCoro::Task<void> BuyerMainPanel::loadSavedAddresses(QPointer<BuyerMainPanel> self)
{
    if (!self)
        co_return;
    QPointer<ProviderContainer> c = self->guardedContainer();
    if (!c)
        co_return;
    // Through the service, not the shared holder: the panel or its container may go meanwhile.
    std::vector<PoDeliveryAddressModel> saved;
    try {
        saved = co_await c->read(poDeliveryServiceProvider).fetchDeliveryAddresses();
    } catch (const std::exception& e) {
        qCInfo(lcBuyerPanel).noquote() << "[OrderManagement] saved addresses failed:" << e.what();
        co_return;
    }
    if (!self)
        co_return;
    // Logged before the move below, because a moved-from vector no longer holds the count.
    qCInfo(lcBuyerPanel).noquote() << "[OrderManagement] saved addresses read:" << saved.size();
    self->m_savedAddresses = std::move(saved);
    // The open header form takes the list in place.
    if (self->m_edit->isEditing())
        self->onEditChanged();
}

// Used both when the pane is built and when an open table is updated in place. It reads
// m_paneEditing, so that flag must already match the mode being filled in.
void BuyerMainPanel::fillNewLineDates(LineItemsTableInputs& lines, const OrderManagementSelectedOrderDetail& d) const
{
    lines.newLineDateLabel = orderNewLineLabel(d.freightTerm.value_or(QString()));
    lines.newLineSelectableDates = m_newLineDates;
    // The inputs may be a copy of what the table already shows, so line numbers from the previous
    // round are removed first. Otherwise a line that no longer needs a date would keep asking for
    // one, also after the early return below.
    lines.newLineDateLines.clear();
    // Only a claimed order asks a date of its new lines.
    if (!m_paneEditing || d.counterpartyCompanyName.isEmpty())
        return;
    for (const CreatePoLine& line : lines.lines) {
        // Looks for the line as the order itself holds it, by line number. It stays null for a
        // line added in edit mode whose number the order does not have.
        const CreatePoLine* base = nullptr;
        for (const CreatePoLine& own : d.createPoLines)
            if (own.lineNumber == line.lineNumber)
                base = &own;
        if (!(base && base->cartItemId) && line.description)
            lines.newLineDateLines.insert(line.lineNumber);
    }
}

void BuyerMainPanel::detailArrived(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail)
{
    // An order cancelled or closed meanwhile has nothing left to edit: edit mode
    // ends without sending the working copy.
    if ((detail->isCanceled || detail->isClosed) && m_edit->isEditing() && m_edit->order()
        && m_edit->order()->buyerPoNumber == detail->buyerPoNumber)
        m_edit->clearEditState();
    // Runs for each arriving detail, also for an order already shown, so the controller works
    // against the latest saved values. It comes after the cancelled or closed check, which
    // compares the new detail with the order the controller held until now.
    m_edit->setOrder(orderEditOrderFromDetail(*detail));
    // The same order can arrive many times, for instance after onEditChanged invalidates its row,
    // but its days are requested only once. The id is recorded before the tasks start, so a detail
    // arriving while they run does not start them again.
    if (m_datesRequestedFor == detail->id)
        return;
    m_datesRequestedFor = detail->id;
    // The panel fetches its own address list only when the shared provider has none loaded and no
    // earlier fetch succeeded.
    if (!container().read(deliveryAddressesProvider).loaded() && !m_savedAddresses)
        launchDetached(QStringLiteral("orderEditSavedAddresses"), loadSavedAddresses(this));
    std::optional<QString> addressId = detail->deliveryAddressId;
    // The order's own ship-to comes first, then the one chosen from the loaded addresses. If
    // neither exists, the request goes out with no address.
    if (!addressId) {
        const auto& loaded = container().read(deliveryAddressesProvider).loaded();
        if (loaded)
            addressId = duplicateOrderAddressId(*loaded, std::nullopt);
    }
    std::optional<QString> defaultAddressId;
    // Days for added lines are asked for the address picked without any preference, even if the
    // order names its own ship-to. That is why this value is worked out apart from addressId.
    if (const auto& loaded = container().read(deliveryAddressesProvider).loaded())
        defaultAddressId = duplicateOrderAddressId(*loaded, std::nullopt);
    launchDetached(QStringLiteral("orderEditNewLineDates"),
                   fetchDeliveryDates(this, detail->id, defaultAddressId, QString(), std::nullopt, true));
    const bool duvanel = container().read(clientConfigProvider).state().isDuvanel();
    // An invalid created date is sent as none, so the service never receives an invalid QDateTime.
    // The freight term depends on a client setting and becomes an empty text when the order has
    // none.
    launchDetached(QStringLiteral("orderEditDeliveryDates"),
                   fetchDeliveryDates(this, detail->id, addressId,
                                      detail->deliveryDatesFreightTerm(duvanel).value_or(QString()),
                                      detail->createdDate.isValid() ? std::optional<QDateTime>(detail->createdDate)
                                                                    : std::nullopt));
}

// Collects what the header form needs beyond the working values held by the controller. It is
// built anew for each pane build and for each in-place update, so late replies, such as the
// delivery days, reach a form that is already open.
OrderHeaderEditContext BuyerMainPanel::headerContext(const OrderManagementSelectedOrderDetail& d)
{
    OrderHeaderEditContext ctx;
    // Until the reply is in, the delivery-day fields keep their defaults.
    if (m_dates) {
        ctx.allowedDeliveryDates = m_dates->allowed;
        ctx.noDeliveryDatesAvailable = m_dates->noneAvailable;
        // min_element on an empty range returns the end, which must not be dereferenced, hence the
        // check. The search is needed because nothing here relies on the days being in order.
        if (!m_dates->allowed.isEmpty())
            ctx.firstDeliveryDate = *std::min_element(m_dates->allowed.cbegin(), m_dates->allowed.cend());
    }
    const bool claimed = !d.counterpartyCompanyName.isEmpty();
    // Saved addresses are withheld only when both conditions hold: a counterparty has claimed the
    // order and lines are in dispute. An unclaimed order, or a claimed one without line disputes,
    // still offers them.
    if (!(claimed && !d.lineDisputes.isEmpty())) {
        ctx.savedAddresses = orderEditSavedAddressOptions(container());
        // The provider's list wins; the panel's own copy is used only if that list is empty.
        if (ctx.savedAddresses.empty() && m_savedAddresses)
            ctx.savedAddresses = orderEditSavedAddressOptions(container(), *m_savedAddresses);
    }
    QStringList states;
    for (const StateRef& s : container().read(checkoutAvailableStatesProvider).state())
        states << s.code;
    // An empty list is not passed on, since it could mean that the states are not loaded rather
    // than that none is allowed.
    if (!states.isEmpty())
        ctx.availableStateCodes = states;
    ctx.lineLevelChangesLock = d.changesLocked;
    ctx.headerDeliveryDateBadge =
        orderHeaderDeliveryDateBadge(m_edit->undoStack(), m_edit->workingDeliveryDate(), m_edit->isEditing());
    // The callbacks go into the form's inputs and may be called later, so they hold a guarded
    // pointer and do nothing once the panel is gone.
    QPointer<BuyerMainPanel> self(this);
    ctx.onNoDeliveryDates = [self] {
        if (self)
            self->showFailure(orderNoDeliveryDaysMessage(self->container().read(clientConfigProvider).state().name));
    };
    // Another ship-to can have other delivery days, so they are asked again for the picked
    // address. The order id, term and created date come from the detail shown at the moment of the
    // pick, not from the one the form was built with.
    ctx.onSavedAddressPicked = [self](const AddressSavedOption& o) {
        if (!self || !self->shownDetail())
            return;
        const auto d = self->shownDetail();
        const bool duvanel = self->container().read(clientConfigProvider).state().isDuvanel();
        launchDetached(QStringLiteral("orderEditDeliveryDates"),
                       fetchDeliveryDates(self, d->id, o.id, d->deliveryDatesFreightTerm(duvanel).value_or(QString()),
                                          d->createdDate.isValid() ? std::optional<QDateTime>(d->createdDate)
                                                                   : std::nullopt));
    };
    return ctx;
}

// Edit-state and working-copy changes: the menu and the lines follow in place
// while the pane stays in the same mode (a press under way is not lost);
// anything else builds the pane again.
void BuyerMainPanel::onEditChanged()
{
    OrderManagementOrderDetail* pane = detailPane();
    const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail = shownDetail();
    // Edit signals can come while no order is on screen; there is nothing to update then, and
    // decorate reads the edit state when a pane is built.
    if (!pane || !detail)
        return;
    const bool editing = m_edit->isEditing();
    // Leaving edit mode (saved, exited or cancelled): the order is read again,
    // so the saved values show before the backend's event arrives.
    if (m_paneEditing && !editing)
        invalidateOrderDetailRow(container(), detail->id);
    // m_paneEditing is the mode the pane was last built in, set by decorate, while editing is the
    // controller's mode now. Going from read-only to edit or back needs a different pane, and a
    // read-only pane is also rebuilt on every change. Only edit mode that stays edit mode goes on
    // to the in-place updates below.
    if (editing != m_paneEditing || !editing) {
        requestRebuild();
        return;
    }
    // The cast gives null if the pane holds another kind of menu, and the update is then skipped.
    if (auto* menu = qobject_cast<OrderManagementMenuEditMode*>(pane->menu()))
        menu->setInputs(editMenuInputs(*detail));
    // Starts from the inputs the pane already has and rebinds only the header, so the rest of the
    // pane's setup is carried over.
    OrderDetailPaneInputs header = pane->inputs();
    bindOrderHeaderEdit(header, *m_edit, headerContext(*detail));
    pane->updateEditHeader(header);
    if (OrderItemAttentionNav* nav = pane->attentionNav()) {
        // A throwaway object: fillAttention writes into pane inputs, and only the attention part
        // is taken from it.
        OrderDetailPaneInputs counts;
        fillAttention(counts, changesCreated(*detail), AttentionKind::changesCreated);
        nav->setInputs(counts.attention);
    }
    if (LineItemsTable* table = pane->linesTable()) {
        // Copies the table's inputs and replaces just the parts an edit can change: the lines, the
        // cancel selection, the badges and the new-line dates. A field that starts to depend on
        // the edit state must be added here as well as in decorate, or it changes only on a full
        // rebuild.
        LineItemsTableInputs lines = table->inputs();
        lines.lines = visibleLines(*detail);
        lines.selectedCancelLines = m_edit->selectedCancelLines();
        lines.lineChangeBadges = lineBadges();
        fillNewLineDates(lines, *detail);
        table->setInputs(std::move(lines));
    }
}

QMap<int, LineChangeBadge> BuyerMainPanel::lineBadges() const
{
    const std::optional<OrderEditOrder>& order = m_edit->order();
    // The order is passed as a pointer and is null while the controller has none. The last
    // argument needs both the pane and the controller in edit mode, because the two differ for a
    // moment between a mode change and the rebuild that follows it.
    return orderLineChangeBadges(m_edit->undoStack(), order ? &*order : nullptr, m_edit->justCommittedLines(),
                                 m_paneEditing && m_edit->isEditing());
}

std::vector<CreatePoLine> BuyerMainPanel::visibleLines(const OrderManagementSelectedOrderDetail& d) const
{
    // Follows the mode of the pane, not of the controller, so decorate has to set m_paneEditing
    // before it calls this.
    const bool editing = m_paneEditing;
    // Canceled lines stay in place, folded under their banner by the table.
    std::vector<CreatePoLine> lines;
    // While editing, each line shows the controller's working values in place of the saved ones.
    // Added lines follow the order's own lines.
    for (const CreatePoLine& line : d.createPoLines)
        lines.push_back(editing ? m_edit->effectiveLine(line) : line);
    if (editing) {
        for (CreatePoLine& line : m_edit->addedLines())
            lines.push_back(std::move(line));
    }
    const std::optional<QString> status = bmp::statusOfFilter(m_filter);
    if (!status)
        return lines;
    // The filter is applied last and by line number. An added line whose number the order's
    // preview lines do not have is therefore hidden while a filter is active, and returns with
    // "all lines".
    const QSet<int> keep = bmp::linesWithStatus(d, *status);
    std::vector<CreatePoLine> out;
    for (CreatePoLine& line : lines) {
        if (keep.contains(line.lineNumber))
            out.push_back(std::move(line));
    }
    return out;
}

// While editing the stepper counts the changes: each changed line once, and
// the header date when it differs from the order's.
OrderAttentionItems BuyerMainPanel::changesCreated(const OrderManagementSelectedOrderDetail& d) const
{
    QSet<int> changedLines;
    for (const OrderEditUndoEntry& step : m_edit->undoStack()) {
        if (step.lineNumber)
            changedLines.insert(*step.lineNumber);
    }
    OrderAttentionItems items;
    const std::optional<QDateTime> date = m_edit->workingDeliveryDate();
    // Compares calendar days only, so a different time on the same day is no change. If the order
    // has no delivery date, any working date counts as one.
    if (date && (!d.deliveryDate || date->date() != d.deliveryDate->date()))
        items.headerItems = 1;
    items.lines = std::vector<int>(changedLines.cbegin(), changedLines.cend());
    // QSet has no fixed order; sorting makes the stepper walk the lines by rising number.
    std::sort(items.lines.begin(), items.lines.end());
    return items;
}

// Serves both menus: decorate copies the cancel parts into the read-only menu and gives the whole
// to the edit menu, and onEditChanged calls it again to refresh an open one. A change to the
// cancel entries here therefore shows in both modes.
OrderMenuEditModeInputs BuyerMainPanel::editMenuInputs(const OrderManagementSelectedOrderDetail& d) const
{
    QPointer<OrderEditController> edit(m_edit);
    OrderMenuEditModeInputs in;
    in.onUndo = [edit] {
        if (edit)
            edit->undo();
    };
    in.canUndo = m_edit->undoDepth() > 0;
    in.showUndo = !d.isInDispute;
    in.onRequestChanges = [edit] {
        if (edit)
            launchDetached(QStringLiteral("orderEditRequestChanges"), edit->requestChanges());
    };
    // Busy and closed to a second press until the request has its answer.
    in.gate = actionGate();
    // The key is made from the order's PO number and the action, so the same request on another
    // order has a different key.
    in.requestChangesSend = GuardedAction{orderPanelCardKey(d.buyerPoNumber, QStringLiteral("request_changes")),
                                          [edit]() -> QCoro::Task<void> {
                                              if (edit)
                                                  co_await edit->requestChanges();
                                          }};
    in.canRequestChanges = m_edit->canRequestChanges();
    in.onCancelSelectedLines = [edit] {
        if (edit)
            launchDetached(QStringLiteral("orderEditCancelLines"), edit->submitCancelSelectedLines());
    };
    in.onCancelEntireOrder = [edit] {
        if (edit)
            launchDetached(QStringLiteral("orderEditCancelOrder"), edit->confirmAndCancelEntireOrder());
    };
    in.selectedLineCount = int(m_edit->selectedCancelLines().size());
    // Cancelling single lines from this menu needs an order that a counterparty has claimed.
    // decorate overrides this for the read-only menu.
    in.canCancelSelectedLines = !d.counterpartyCompanyName.isEmpty();
    // A pending or past cancellation dispute also hides the entry, so a second cancellation cannot
    // be started from the menu on top of it.
    in.showCancel = !d.isCanceled && !d.cancelOrderDispute && !d.isClosed;
    return in;
}

// Passes the table's events to the controller and changes nothing in the panel itself. The result
// comes back through the controller's changed signal and onEditChanged. Plain edits are direct
// calls, while commits that return a task are launched detached, so the table never waits for
// them.
LineItemsTableCallbacks BuyerMainPanel::lineCallbacks()
{
    QPointer<OrderEditController> edit(m_edit);
    LineItemsTableCallbacks cb;
    // Called with no value when the field holds no number; the controller receives that as it is.
    cb.onQuantityChanged = [edit](int n, std::optional<double> v) {
        if (edit)
            edit->onLineQuantityChanged(n, v);
    };
    // Separate from the change above: this one carries only the line number, so the controller has
    // to know the value already from the earlier change calls.
    cb.onQuantityCommitted = [edit](int n) {
        if (edit)
            launchDetached(QStringLiteral("orderEditQtyCommit"), edit->onLineQuantityCommitted(n));
    };
    cb.onQuantityUnitChanged = [edit](int n, const QString& unit) {
        if (edit)
            edit->onLineQuantityUnitChanged(n, unit);
    };
    cb.onPricingUnitChanged = [edit](int n, const QString& unit) {
        if (edit)
            edit->onLinePricingUnitChanged(n, unit);
    };
    cb.onProductSelected = [edit](int n, const ProductRow& product) {
        if (edit)
            edit->onLineProductSelected(n, product);
    };
    cb.onDescriptionCleared = [edit](int n) {
        if (edit)
            edit->onLineDescriptionCleared(n);
    };
    cb.onDomesticToggled = [edit](int n, bool v) {
        if (edit)
            edit->onLineDomesticToggled(n, v);
    };
    cb.onProductTagChanged = [edit](int n, const QString& text) {
        if (edit)
            edit->onLineProductTagChanged(n, text);
    };
    // A part number left changed is saved to the company's mapping at once.
    cb.onProductTagCommitted = [edit](int n, const QString& text) {
        if (edit)
            launchDetached(QStringLiteral("orderEditProductTag"), edit->onLineProductTagBlurred(n, text));
    };
    cb.onBundleQtyOfferAccepted = [edit](int n) {
        if (edit)
            edit->onLineBundleQtyOfferAccepted(n);
    };
    cb.onCancelLineToggled = [edit](int n, bool selected) {
        if (edit)
            edit->setCancelLineSelected(n, selected);
    };
    cb.onBundleQtyOfferUndo = [edit](int n) {
        if (edit)
            edit->onLineBundleQtyOfferUndo(n);
    };
    cb.onNewLineDateSelected = [edit](int n, const QDate& date) {
        if (edit)
            edit->onLineDeliveryDateChanged(n, date);
    };
    return cb;
}

void BuyerMainPanel::exitEditModeAsked()
{
    // Unsent changes are not dropped without asking.
    QPointer<OrderEditController> edit(m_edit);
    QPointer<ProviderContainer> c = guardedContainer();
    // The lambda takes its two pointers as parameters and captures nothing. It is a temporary that
    // dies at the end of this statement while the coroutine may still be waiting for the user.
    // Captures would die with it, but parameters are copied into the coroutine's own frame.
    launchDetached(QStringLiteral("orderEditExit"), [](QPointer<OrderEditController> e,
                                                       QPointer<ProviderContainer> c) -> QCoro::Task<void> {
        if (!e || !c)
            co_return;
        // With nothing to undo there is nothing to lose, so edit mode ends without a question.
        if (e->undoDepth() > 0) {
            const bool leave = co_await c->read(orderEditUiProvider)
                                   .confirm(QStringLiteral("Your changes have not been sent. Leave edit mode and "
                                                           "discard them?"),
                                            QStringLiteral("Yes DISCARD CHANGES"), QStringLiteral("No KEEP EDITING"),
                                            std::nullopt);
            // The controller may have been destroyed while the question was open, so it is tested
            // again before use.
            if (!leave || !e)
                co_return;
        }
        co_await e->exitEditMode();
    }(edit, c));
}

QCoro::Task<void> BuyerMainPanel::sendPriceBracket(QPointer<BuyerMainPanel> self, QString po, QString action,
                                                  std::optional<double> fee)
{
    if (!self)
        co_return;
    QPointer<ProviderContainer> c = self->guardedContainer();
    std::exception_ptr failure;
    try {
        co_await c->read(orderManagementDisputeServiceProvider).submitPriceBracketDispute(action, po, fee);
    } catch (...) {
        // The exception is kept rather than handled here, so that success and failure share the
        // single check below that the panel still exists.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->showFailure(orderEditFailureText(failure, QStringLiteral("Could not submit your response.")));
        co_return;
    }
    // The flag must be set before the rebuild, because priceBracketCard reads it to leave the card
    // out. It holds until resetPerOrder, so the answered card does not come back with a detail
    // that still lists the dispute.
    self->m_priceBracketSubmitted = true;
    self->requestRebuild();
}

// Asks for a fee and sends the outcome as an answer to the price change. The first counter and the
// edit of an earlier one share this path; isEditing decides which action name goes out.
QCoro::Task<void> BuyerMainPanel::askBracketFee(QPointer<BuyerMainPanel> self, QString po, double total, bool isEditing)
{
    if (!self)
        co_return;
    const std::optional<OrderEditFeeAnswer> answer = co_await askOrderRestockingFee(
        self.data(), self->actionGate(), OrderPanelFeeRequest{false, isEditing, true, total, !isEditing});
    // No answer means nothing is sent and the card stays as it was.
    if (!answer || !self)
        co_return;
    // Skipping the fee accepts the change without one. An entered fee is sent as "counter" the
    // first time and as "edit_counter" when an earlier one is edited.
    if (answer->skipped)
        co_await sendPriceBracket(self, po, QStringLiteral("accept"), std::nullopt);
    else
        co_await sendPriceBracket(self, po, isEditing ? QStringLiteral("edit_counter") : QStringLiteral("counter"),
                                  orderFeeAmount(answer->amountText));
}

QCoro::Task<void> BuyerMainPanel::sendHeaderDispute(QPointer<BuyerMainPanel> self, QString counterId, QString po,
                                                   QString action, std::optional<QString> date)
{
    if (!self)
        co_return;
    QPointer<ProviderContainer> c = self->guardedContainer();
    try {
        // The service takes the date before the action and the PO number last, unlike this
        // method's own parameters. Several of them are strings, so a swapped pair would still
        // compile.
        co_await c->read(orderManagementDisputeServiceProvider).submitHeaderDispute(counterId, date, action, po);
    } catch (...) {
        // Only a failure is handled here. Unlike sendPriceBracket, success sets no flag and asks
        // for no rebuild.
        if (self)
            self->showFailure(orderEditFailureText(std::current_exception(),
                                                   QStringLiteral("Could not submit that response — please try again.")));
    }
}

QWidget* BuyerMainPanel::cancellationCard(const OrderManagementSelectedOrderDetail& d)
{
    // No card once the buyer has answered in this session, without a dispute, or when the dispute
    // is no longer pending. The first test matters while the shown detail still says PENDING after
    // an answer was sent.
    if (m_edit->cancellationActionSubmitted() || !d.cancelOrderDispute ||
        d.cancelOrderDispute->counterStatus != QStringLiteral("PENDING"))
        return nullptr;
    const OrderHeaderDispute& dispute = *d.cancelOrderDispute;
    // A missing fee is read as 0, which hasFee then treats as no fee. Such a card offers no
    // buttons.
    const double fee = dispute.latestFee().value_or(0);
    const bool hasFee = fee > 0;
    // Any author other than SELLER is handled as the buyer. The side that spoke last decides the
    // buttons: a seller's fee can be accepted, rejected or countered, while the buyer's own can
    // only be edited.
    const bool sellerProposed = dispute.createdBy == QStringLiteral("SELLER");
    OrderCancellationDisputeInputs in;
    in.isSeller = false;
    if (hasFee)
        in.feeText = formatOrderCostDetailsAmount(fee);
    in.hasFee = hasFee;
    in.latestBySeller = sellerProposed;
    in.counterNote = QStringLiteral("Countered");
    if (!sellerProposed)
        in.feeLedger = restockingFeeLedger(d.cancelOrderDispute);
    QPointer<OrderEditController> edit(m_edit);
    const QString po = d.buyerPoNumber;
    // The card's own key: the answer itself runs under the controller's guard key.
    const QString key = orderPanelCardKey(po, QStringLiteral("cancel_order"));
    if (hasFee && sellerProposed) {
        // The fee is captured by value, so accepting sends the amount this card displays even if a
        // newer detail has arrived since.
        in.onAccept.send = GuardedAction{key, [edit, fee]() -> QCoro::Task<void> {
                                             if (edit)
                                                 co_await edit->submitBuyerCancellationAction(QStringLiteral("accept"), fee);
                                         }};
        in.onReject.send = GuardedAction{key, [edit]() -> QCoro::Task<void> {
                                             if (edit)
                                                 co_await edit->submitBuyerCancellationAction(QStringLiteral("reject"),
                                                                                              std::nullopt);
                                         }};
        // Opens the dialog for a first counter (false); the edit further down passes true to the
        // same call.
        in.onCounter.open = [edit] {
            if (edit)
                launchDetached(QStringLiteral("orderBuyerFeeCounter"), edit->openBuyerRestockingFeeCounterDialog(false));
        };
    }
    if (hasFee && !sellerProposed) {
        in.onEditCounter.open = [edit] {
            if (edit)
                launchDetached(QStringLiteral("orderBuyerFeeEdit"), edit->openBuyerRestockingFeeCounterDialog(true));
        };
    }
    auto* card = new OrderCancellationDispute(in, actionGate());
    card->setObjectName(QStringLiteral("buyerCancellationDispute"));
    return card;
}

QWidget* BuyerMainPanel::priceBracketCard(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& dp)
{
    const OrderManagementSelectedOrderDetail& d = *dp;
    // An empty entry list counts as no dispute, so the card is never built without an entry to
    // show.
    if (m_priceBracketSubmitted || !d.hasVolumeBracketDispute || !d.cancelLineDispute ||
        d.cancelLineDispute->entries.empty())
        return nullptr;
    QPointer<BuyerMainPanel> self(this);
    const QString po = d.buyerPoNumber;
    const double total = d.originalAmount.value_or(0);
    // One opener serves both the counter and the edit button; only the flag differs. It captures
    // the PO number and total by value, since d is a reference that ends with this call.
    auto openFee = [self, po, total](bool isEditing) {
        if (self)
            launchDetached(QStringLiteral("orderBuyerBracketFee"), askBracketFee(self, po, total, isEditing));
    };
    const QString key = orderPanelCardKey(po, QStringLiteral("price_bracket"));
    OrderPriceBracketDisputeInputs in;
    in.title = QStringLiteral("Pricing Updated");
    in.message = QStringLiteral("The buyer made changes that updated the overall order price.");
    in.primaryLabel = QStringLiteral("Accept Changes");
    in.cancellationGate = true;
    in.isSeller = false;
    in.latestFee = d.cancelLineDispute->latestFee();
    in.latestCreatedBy = d.cancelLineDispute->createdBy;
    // The ledger is filled only while the buyer's own fee is the latest.
    if (in.latestCreatedBy == QStringLiteral("BUYER"))
        in.feeLedger = restockingFeeLedger(d.cancelLineDispute);
    // This lambda is no coroutine itself: it hands copies of its captures to sendPriceBracket,
    // whose parameters are by value, so the running task needs nothing from the card. Accept and
    // rescind use the same key, because both answer the same dispute.
    in.onAcceptFee.send = GuardedAction{
        key, [self, po]() { return sendPriceBracket(self, po, QStringLiteral("accept"), std::nullopt); }};
    in.onCounter.open = [openFee] { openFee(false); };
    in.onRescind.send = GuardedAction{
        key, [self, po]() { return sendPriceBracket(self, po, QStringLiteral("reject"), std::nullopt); }};
    in.onEdit.open = [openFee] { openFee(true); };
    auto* card = new OrderPriceBracketDispute(in, actionGate());
    card->setObjectName(QStringLiteral("buyerPriceBracketDispute"));
    return card;
}

QWidget* BuyerMainPanel::deliverByTrail(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& dp, bool editing)
{
    const OrderManagementSelectedOrderDetail& d = *dp;
    if (!d.deliverByDispute)
        return nullptr;
    const OrderHeaderDispute& dispute = *d.deliverByDispute;
    OrderDisputeCounterTrailInputs in;
    in.title = d.freightTerm == QStringLiteral("Will Call") ? QStringLiteral("Pickup By") : QStringLiteral("Delivery By");
    in.entries = dispute.entries;
    in.showCounter = true;
    // A cancelled or closed order keeps its trail as a record, but without the buttons.
    in.showActions = !d.isCanceled && !d.isClosed;
    // The trail is locked during editing, and also while the latest entry is the buyer's own,
    // since the next answer is then up to the other side.
    in.locked = editing || dispute.latestAuthor() == QStringLiteral("Me");
    QPointer<BuyerMainPanel> self(this);
    const std::optional<QString> counterId = dispute.counterId;
    const QString po = d.buyerPoNumber;
    const QString key = orderPanelCardKey(po, QStringLiteral("deliver_by"));
    const std::optional<QString> latestDate = orderPanelCounterDate(dispute.latestCounter);
    // An answer has to name the counter it replies to. Without an id the callbacks stay unset.
    if (counterId) {
        const QString id = *counterId;
        // Accept and reject both send the date of the latest counter as it was when the trail was
        // built. A new counter sends the picked day instead.
        in.onAccept = GuardedAction{key, [self, id, po, latestDate]() {
                                        return sendHeaderDispute(self, id, po, QStringLiteral("accept"), latestDate);
                                    }};
        in.onReject = GuardedAction{key, [self, id, po, latestDate]() {
                                        return sendHeaderDispute(self, id, po, QStringLiteral("reject"), latestDate);
                                    }};
        in.onCounterDate = [self, id, po](const QDate& date) {
            launchDetached(QStringLiteral("orderBuyerDateCounter"),
                           sendHeaderDispute(self, id, po, QStringLiteral("counter"), orderPanelShortDate(date)));
        };
    }
    auto* trail = new OrderDisputeCounterTrail(std::move(in), actionGate());
    trail->setObjectName(QStringLiteral("buyerDeliverByTrail"));
    return trail;
}

// Adds the dispute tiles' data and callbacks to the pane inputs. An order without line disputes
// leaves the inputs untouched.
void BuyerMainPanel::fillLineDisputes(OrderDetailPaneInputs& in, const OrderManagementSelectedOrderDetail& d)
{
    if (d.lineDisputes.isEmpty())
        return;
    // The buyer answers line counters on the lines' dispute tiles.
    in.buyerDisputeLines = true;
    OrderPreviewInputs& p = in.previewLines;
    const std::optional<QString> status = bmp::statusOfFilter(m_filter);
    for (const OrderPreviewLine& line : d.lines) {
        // A line that was never countered has no matching status, so it shows only when no filter
        // is set. With the "rejected" filter, just the lines marked REJECTED remain.
        if (!status || line.latestCounterStatus == status)
            p.lines.push_back(line);
    }
    // The disputes are passed whole; the filter narrows only the list of lines.
    p.lineDisputes = d.lineDisputes;
    for (auto it = d.canceledLines.cbegin(); it != d.canceledLines.cend(); ++it)
        p.canceledLines.insert(it.key(), CanceledLineRecord{it->cancelDate.value_or(QString()), it->restockingFee});
    p.disputesLocked = d.changesLocked;
    // The message belongs to the change lock. A cancelled or closed order without that lock is
    // locked below with no message.
    if (d.changesLocked)
        p.disputeLockMessage = d.changesLockedMessage;
    // A cancelled or closed order takes no more answers: its tiles only show what happened.
    if (d.isCanceled || d.isClosed)
        p.disputesLocked = true;
    QPointer<OrderEditController> edit(m_edit);
    // Makes a callback from a controller method that takes just a line number. The label is kept
    // as a bare pointer until the callback runs, so pass only string literals.
    auto lineAction = [edit](const char* label, QCoro::Task<void> (OrderEditController::*f)(int)) {
        return [edit, label, f](int n) {
            if (edit)
                launchDetached(QString::fromLatin1(label), (edit.data()->*f)(n));
        };
    };
    p.onDisputeAccept = lineAction("orderLineAccept", &OrderEditController::lineDisputeAccept);
    p.onDisputeCancelLine = lineAction("orderLineCancel", &OrderEditController::lineDisputeCancelLine);
    p.onDisputeRevert = lineAction("orderLineRevert", &OrderEditController::lineDisputeRevertToOriginal);
    p.onDisputeAcceptFee = lineAction("orderLineAcceptFee", &OrderEditController::lineDisputeAcceptRestockingFee);
    p.onDisputeCounterFee = lineAction("orderLineCounterFee", &OrderEditController::openLineRestockingFeeCounterDialog);
    p.onDisputeRescindFee = lineAction("orderLineRescindFee", &OrderEditController::lineDisputeRescindRestockingFee);
    // Written out because a counter also carries a quantity, a unit and an optional date, which
    // the helper's signature does not allow.
    p.onDisputeCounter = [edit](int n, double qty, const QString& unit, const std::optional<QString>& date) {
        if (edit)
            launchDetached(QStringLiteral("orderLineCounter"), edit->lineDisputeCounter(n, qty, unit, date));
    };
}

void BuyerMainPanel::decorate(OrderDetailPaneInputs& in,
                              const std::shared_ptr<const OrderManagementSelectedOrderDetail>& dp)
{
    const OrderManagementSelectedOrderDetail& d = *dp;
    const bool orderOpen = !d.isCanceled && !d.cancelOrderDispute && !d.isClosed;
    // The controller's order must be the one being drawn. Without the PO number test, a detail of
    // another order could be drawn with the working values of the one under edit.
    const bool editing = m_edit->isEditing() && m_edit->order() && m_edit->order()->buyerPoNumber == d.buyerPoNumber
                         && !d.isCanceled && !d.isClosed;
    // Has to be set before the calls below: visibleLines, lineBadges and fillNewLineDates all read
    // it, and onEditChanged later compares it with the controller's mode.
    m_paneEditing = editing;
    const bool claimed = !d.counterpartyCompanyName.isEmpty();
    in.isEditMode = editing;
    QPointer<OrderEditController> edit(m_edit);

    // Menus.
    if (orderOpen) {
        in.readOnlyMenu.onEditOrder = [edit] {
            if (edit)
                launchDetached(QStringLiteral("orderEditEnter"), edit->enterEditMode());
        };
    }
    // Built once for both menus. The read-only menu copies its fields first, because the move into
    // editMenu leaves nothing dependable behind.
    OrderMenuEditModeInputs cancel = editMenuInputs(d);
    in.readOnlyMenu.showCancel = cancel.showCancel;
    in.readOnlyMenu.onCancelEntireOrder = cancel.onCancelEntireOrder;
    in.readOnlyMenu.onCancelSelectedLines = cancel.onCancelSelectedLines;
    in.readOnlyMenu.selectedLineCount = cancel.selectedLineCount;
    // Outside edit mode lines can be cancelled on any order; while editing, only on a claimed one.
    in.readOnlyMenu.canCancelSelectedLines = !editing || claimed;
    in.editMenu = std::move(cancel);
    QPointer<BuyerMainPanel> self(this);
    in.onExitEditMode = [self] {
        if (self)
            self->exitEditModeAsked();
    };

    // Header: the edit form over the working values while editing.
    if (editing)
        bindOrderHeaderEdit(in, *m_edit, headerContext(d));

    // Duplicate: the order's current lines into a new purchase draft.
    if (!d.isCanceled && !d.cancelOrderDispute && !d.isInDispute) {
        in.readOnlyMenu.onDuplicate = [self, dp] {
            if (!self)
                return;
            std::vector<CreatePoLine> lines;
            for (const CreatePoLine& line : dp->createPoLines) {
                if (!dp->canceledLines.contains(line.lineNumber))
                    lines.push_back(line);
            }
            launchDetached(QStringLiteral("orderDuplicate"),
                           runDuplicateOrder(self.data(), self->container(), *dp, std::move(lines)));
        };
    }

    // Cards and trails: none to answer once the order is cancelled or closed.
    if (!d.isCanceled && !d.isClosed) {
        in.cancellationDispute = cancellationCard(d);
        in.priceBracketDispute = priceBracketCard(dp);
    }
    // Stands outside the check above on purpose of its content: deliverByTrail removes its own
    // buttons on a cancelled or closed order, so the history can still be shown.
    if (QWidget* trail = deliverByTrail(dp, editing))
        in.disputeTrails.push_back(trail);
    in.showDisputeFilter = d.isInDispute;
    in.disputeFilter = m_filter;
    in.onDisputeFilterChanged = [self](OrderDisputeFilter f) {
        // Choosing the current filter again does nothing, which spares a rebuild.
        if (!self || self->m_filter == f)
            return;
        self->m_filter = f;
        self->requestRebuild();
    };

    // Lines.
    in.buyerLines.lines = visibleLines(d);
    in.buyerLines.partNumbersEditable = true;
    // Which lines can be cancelled depends on the mode, so this uses the same editing value as the
    // rest of the pane.
    in.buyerLines.cancelableLines = d.cancelableLineNumbers(editing);
    in.buyerLines.selectedCancelLines = m_edit->selectedCancelLines();
    in.buyerLines.lineChangeBadges = lineBadges();
    fillNewLineDates(in.buyerLines, d);
    for (auto it = d.canceledLines.cbegin(); it != d.canceledLines.cend(); ++it)
        in.buyerLines.canceledLines.insert(it.key(), CanceledLineRecord{it->cancelDate.value_or(QString()), it->restockingFee});
    in.buyerLineCallbacks = lineCallbacks();
    // Read-only lines show the tiles; in edit mode the pane hands them to the table.
    fillLineDisputes(in, d);

    // Attention: the changes made while editing, else what waits for the buyer.
    if (editing) {
        fillAttention(in, changesCreated(d), AttentionKind::changesCreated);
        // While editing, the stepper walks the changes, so focus marks left from the disputes are
        // cleared.
        in.previewLines.focusedDisputeLine.reset();
        in.deliveryDateFieldFocused = false;
        in.deliveryAddressFieldFocused = false;
    } else if (d.isCanceled || d.isClosed) {
        // Empty items leave the stepper with nothing to visit on a finished order.
        fillAttention(in, OrderAttentionItems{}, AttentionKind::needingAttention);
    } else {
        // Lines already answered here are passed along with the detail, which may not show those
        // answers yet.
        fillAttention(in, orderAttentionItems(d, false, m_edit->answeredDisputeLines()),
                      AttentionKind::needingAttention);
    }
}

} // namespace ferrolyn
