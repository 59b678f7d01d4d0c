// The seller's centre pane: the order read-only with its line tiles, the
// staged answers to the buyer's line and date requests, the order-level
// replies sent at once, and the seller's cancellation of an order.

#include "ui/desktop/order_management/main_panel/order_main_panel.h"

#include "core/async/async.h"
#include "features/order_management/edit/order_edit_ports.h"
#include "features/order_management/edit/order_edit_service.h"
#include "features/order_management/models/dispute_line_info.h"
#include "features/order_management/order_submit_guard.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/order_management/services/deliver_to_dispute_payload.h"
#include "features/order_management/services/order_management_dispute_service.h"
#include "ui/desktop/order_detail/order_action_gate.h"
#include "ui/desktop/order_detail/order_dispute_cards.h"
#include "ui/desktop/order_detail/order_dispute_counter_trail.h"
#include "ui/desktop/order_management/main_panel/order_panel_dialogs.h"
#include "ui/desktop/order_summary/order_cost_details.h"

#include <QLoggingCategory>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcSellerPanel, "ferrolyn.order_management.seller_panel")

namespace seller_main_panel_detail {

// The fallback is returned as it stands, not upper-cased, so callers pass it in capitals: "ft"
// gives "FT", while none or an empty unit gives the fallback.
QString upperOr(const std::optional<QString>& unit, const QString& fallback)
{
    return unit && !unit->isEmpty() ? unit->toUpper() : fallback;
}

// Reads the action of a staged answer for a trail. A null pointer, a value that is not an object
// and an action that is not text all give none, so callers can pass the result of a lookup
// directly. Other actions, such as "edit_counter", give none as well.
std::optional<DisputeTrailAction> trailActionOf(const Json* answer)
{
    if (!answer || !answer->is_object() || !answer->contains("action") || !(*answer)["action"].is_string())
        return std::nullopt;
    const std::string a = (*answer)["action"].get<std::string>();
    if (a == "accept")
        return DisputeTrailAction::accept;
    if (a == "reject")
        return DisputeTrailAction::reject;
    if (a == "counter")
        return DisputeTrailAction::counter;
    return std::nullopt;
}

// The seller's cancellation names the order by its seller number: a leading "P" becomes "S".
QString sellerCancelPoNumber(const OrderManagementSelectedOrderDetail& d)
{
    QString po = d.sellerPayloadPoNumber();
    // For example "P1042" becomes "S1042". Other numbers, including an empty one, pass unchanged,
    // and the prefix test also keeps po[0] from being touched on an empty string.
    if (po.startsWith(QLatin1Char('P')))
        po[0] = QLatin1Char('S');
    return po;
}

} // namespace seller_main_panel_detail

namespace smp = seller_main_panel_detail;

// The panel starts itself here and not in the base constructor, because virtual calls made there
// would not reach this class's decorate() and resetPerOrder(). The staging subscription comes
// first, so a change of staged answers made anywhere leads to a rebuild from the moment the panel
// follows the selection.
SellerMainPanel::SellerMainPanel(ProviderContainer& container, QWidget* parent) : OrderMainPanel(container, true, parent)
{
    m_staging = container.watch(sellerDisputeStagingProvider);
    connect(&m_staging.get(), &NotifierBase::changed, this, [this] { requestRebuild(); });
    start();
}

SellerMainPanel::~SellerMainPanel() = default;

void SellerMainPanel::resetPerOrder()
{
    m_answered.clear();
    m_linePrices.clear();
}

// Puts one line's answer into the staging provider; nothing is sent from here. The tile handlers,
// counterLine() and openLineFeeDialog() all end in this method. Optional arguments that are none
// leave their key out of the answer, so a plain accept holds just the line, the action and the
// counter id.
void SellerMainPanel::stageLine(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail, int line,
                                QString action, std::optional<QString> deliveryDate, std::optional<double> qty,
                                std::optional<QString> qtyUnit, std::optional<double> restockingFee)
{
    // The answer must carry the dispute's counter id, so a line without a dispute is ignored, and
    // it is not marked as answered either.
    if (!detail || !detail->lineDisputes.contains(line))
        return;
    Json answer = Json::object();
    answer["po_line"] = line;
    answer["action"] = action;
    answer["counter_id"] = detail->lineDisputes.value(line).counterId;
    if (qty)
        answer["qty"] = *qty;
    if (qtyUnit)
        answer["qty_unit"] = *qtyUnit;
    if (deliveryDate)
        answer["delivery_date"] = *deliveryDate;
    if (restockingFee)
        answer["restocking_fee"] = *restockingFee;
    container().read(sellerDisputeStagingProvider).stageLine(line, std::move(answer));
    qCInfo(lcSellerPanel).noquote() << "[OrderManagement] staged" << action << "for line" << line << "of order"
                                    << detail->id;
    // Takes the line out of the attention count at the next rebuild; onRevertStaged puts it back.
    m_answered.insert(line);
    requestRebuild();
}

// Prices the seller's counter quantity first and stages it only when a price came back. The result
// is true once the answer is staged, and false for a line without a dispute, a failed or empty
// price, or a panel that went away during the request. The detail is taken by shared pointer, so
// it stays valid across the wait even if a newer one arrives.
QCoro::Task<bool> SellerMainPanel::counterLine(std::shared_ptr<const OrderManagementSelectedOrderDetail> detail, int line,
                                               double qty, QString unit, std::optional<QString> deliveryDate)
{
    if (!detail || !detail->lineDisputes.contains(line))
        co_return false;
    // A copy, since it is read again after the wait.
    const DisputeLineInfo info = detail->lineDisputes.value(line);
    QPointer<SellerMainPanel> self(this);
    QPointer<ProviderContainer> c = guardedContainer();
    std::optional<SellerLinePrice> price;
    try {
        // The price unit falls back to the unit of the counter: with no price unit and a counter
        // in "ft", the price is asked for in "FT". An unknown product goes out as id 0.
        price = co_await c->read(orderManagementDisputeServiceProvider)
                    .calculateSellerLinePrice(info.isBundleFeeApplied, line, detail->sellerPayloadPoNumber(),
                                              smp::upperOr(info.priceUnit, unit.toUpper()), info.productId.value_or(0),
                                              qty, unit);
    } catch (...) {
        if (self)
            self->showFailure(orderEditFailureText(std::current_exception(),
                                                   QStringLiteral("Could not calculate pricing — please try again.")));
        co_return false;
    }
    // The panel can be destroyed while the price is fetched; the members used below exist only
    // while self is set.
    if (!self)
        co_return false;
    if (!price) {
        showFailure(QStringLiteral("Could not calculate pricing — please try again."));
        co_return false;
    }
    // Kept apart from the staged answer, which has no price fields. decorate() hands these figures
    // to the tile, the line total first and the unit price second.
    m_linePrices.insert(line, {price->sellerLineTotal, price->sellerPricePerUnit});
    // When the open counter is the seller's own, the new quantity edits it; otherwise it is a
    // fresh counter to the buyer's.
    const QString action = info.createdBy == QStringLiteral("SELLER") ? QStringLiteral("edit_counter") : QStringLiteral("counter");
    stageLine(detail, line, action, deliveryDate, qty, unit, std::nullopt);
    co_return true;
}

// Asks for a restocking fee on one line and stages the outcome. SKIP accepts with quantity 0 and
// no fee, SUBMIT counters with quantity 0 and the entered fee, and closing the dialog stages
// nothing.
QCoro::Task<void> SellerMainPanel::openLineFeeDialog(std::shared_ptr<const OrderManagementSelectedOrderDetail> detail, int line)
{
    if (!detail || !detail->lineDisputes.contains(line))
        co_return;
    const DisputeLineInfo info = detail->lineDisputes.value(line);
    const auto& staged = container().read(sellerDisputeStagingProvider).state();
    // This pointer looks into the staging state and is read only before the wait below, since
    // staged answers may change while the dialog is open.
    const Json* stagedLine = staged.lineAnswer(line);
    bool editing = false;
    // Decides between "counter" and "edit_counter". A fee proposed by the buyer, say 50, is always
    // answered with a new counter, even when a fee is already staged for the line. In the other
    // cases an existing fee proposal or a staged fee makes it an edit.
    if (!(info.createdBy == QStringLiteral("BUYER") && info.restockingFee.value_or(0) > 0))
        editing = info.isRestockingFeeProposal() || (stagedLine && stagedLine->contains("restocking_fee"));
    const QString unit = smp::upperOr(info.originalQtyUnit, QStringLiteral("PC"));
    QPointer<SellerMainPanel> self(this);
    // The dialog's own editing flag stays false even when the answer will be an edit, because
    // askOrderRestockingFee() leaves SKIP out for an editing request.
    const std::optional<OrderEditFeeAnswer> answer = co_await askOrderRestockingFee(
        self.data(), actionGate(), OrderPanelFeeRequest{true, false, false, info.originalLineTotal.value_or(0), true});
    if (!self || !answer)
        co_return;
    if (answer->skipped)
        stageLine(detail, line, QStringLiteral("accept"), std::nullopt, 0.0, unit, std::nullopt);
    else
        stageLine(detail, line, editing ? QStringLiteral("edit_counter") : QStringLiteral("counter"), std::nullopt, 0.0,
                  unit, orderFeeAmount(answer->amountText));
}

// The fee dialog of an order-level answer: SUBMIT counters (or edits the
// seller's counter) with the entered fee, SKIP accepts without one. The
// answer goes to the cancellation request or to the price-bracket gate.
QCoro::Task<void> SellerMainPanel::openOrderFeeDialog(std::shared_ptr<const OrderManagementSelectedOrderDetail> detail,
                                                      bool isEditing, bool cancellation)
{
    if (!detail)
        co_return;
    QPointer<SellerMainPanel> self(this);
    const std::optional<OrderEditFeeAnswer> answer = co_await askOrderRestockingFee(
        self.data(), actionGate(), OrderPanelFeeRequest{true, false, true, detail->originalAmount.value_or(0), true});
    if (!self || !answer)
        co_return;
    // Everything sent below comes from the detail the dialog was opened for, not from the order
    // shown by the time the user answers.
    const QString po = detail->sellerPayloadPoNumber();
    // SKIP wins over isEditing: it accepts even when the dialog was opened to edit the seller's
    // own fee.
    const QString action = answer->skipped ? QStringLiteral("accept")
                                           : (isEditing ? QStringLiteral("edit_counter") : QStringLiteral("counter"));
    const std::optional<double> fee = answer->skipped ? std::nullopt : orderFeeAmount(answer->amountText);
    QPointer<ProviderContainer> c = guardedContainer();
    try {
        OrderManagementDisputeService& service = c->read(orderManagementDisputeServiceProvider);
        if (cancellation) {
            // The cancellation request names the counter it replies to, with an empty id when
            // there is none; the price-bracket reply goes by order number alone.
            const QString counterId =
                detail->cancelOrderDispute ? detail->cancelOrderDispute->counterId.value_or(QString()) : QString();
            co_await service.submitOrderCancellationDispute(po, action, counterId, fee);
        } else {
            co_await service.submitPriceBracketDispute(action, po, fee);
        }
    } catch (...) {
        if (self)
            self->showFailure(orderEditFailureText(std::current_exception(), QStringLiteral("Could not submit your response.")));
    }
}

// Asks for confirmation, then cancels the whole order under the submit guard. It is reached from
// the read-only menu and from the locked-changes card.
QCoro::Task<void> SellerMainPanel::confirmAndCancelOrder(std::shared_ptr<const OrderManagementSelectedOrderDetail> detail)
{
    if (!detail)
        co_return;
    QPointer<SellerMainPanel> self(this);
    QPointer<ProviderContainer> c = guardedContainer();
    const bool yes = co_await c->read(orderEditUiProvider)
                         .confirm(QStringLiteral("Are you sure you want to Cancel this order?"),
                                  QStringLiteral("Yes CANCEL ORDER"), QStringLiteral("No TAKE ME BACK"), std::nullopt);
    // The question may stay open for long, so the panel and the container are checked again after
    // it. An order without a seller number is not cancelled, as the request has to name it.
    if (!yes || !self || !c || !detail->sellerPoNumber || detail->sellerPoNumber->isEmpty())
        co_return;
    // If the selection was cleared while the question was open, the confirmation no longer counts.
    if (!c->read(selectedOrderManagementIdProvider).state())
        co_return;
    const QString po = smp::sellerCancelPoNumber(*detail);
    // Taken from the detail the question was asked about, so the cancel goes to that order
    // whatever is selected by now.
    const QString orderId = detail->id;
    // Named first: a capturing lambda inside the co_await expression is destroyed twice by gcc 12.
    auto cancel = [c, orderId, po]() -> QCoro::Task<void> {
        co_await c->read(orderManagementEditServiceProvider).submitCancelOrder(orderId, po, kSellerOrderCancel,
                                                                                std::nullopt);
    };
    try {
        // The guard key joins the order number with the cancel action, so it is the same whether
        // the cancel came from the menu or from the card. The guarded call holds the container and
        // not the panel, so it does not depend on the panel staying open.
        co_await c->read(submitGuardProvider)
            .run(OrderSubmitGuard::keyFor(po, OrderSubmitAction::cancelOrder), std::move(cancel), [] {});
    } catch (...) {
        if (self)
            self->showFailure(orderEditFailureText(std::current_exception(),
                                                   QStringLiteral("Could not cancel this order — please try again.")));
    }
}

// Builds the card for a cancellation request, or none without one. Who wrote the latest counter
// and whether it has a fee decide the buttons. With 150 from the buyer, accept sends 150 at once
// and counter opens the fee dialog. With 150 from the seller, the fee can be edited. With no fee,
// accept opens the dialog, where SUBMIT counters and SKIP accepts.
QWidget* SellerMainPanel::cancellationCard(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& dp)
{
    if (!dp->cancelOrderDispute)
        return nullptr;
    const OrderHeaderDispute& dispute = *dp->cancelOrderDispute;
    const double fee = dispute.latestFee().value_or(0);
    // A missing fee was read as 0 above, so none and 0 are the same case: no fee has been
    // proposed.
    const bool feeSet = fee > 0;
    const bool buyerAuthored = dispute.createdBy == QStringLiteral("BUYER");
    const bool sellerAuthored = dispute.createdBy == QStringLiteral("SELLER");
    OrderCancellationDisputeInputs in;
    in.isSeller = true;
    if (feeSet)
        in.feeText = formatOrderCostDetailsAmount(fee);
    in.sellerHasFee = feeSet;
    in.hasFee = feeSet;
    in.latestByBuyer = buyerAuthored;
    in.latestBySeller = sellerAuthored;
    in.feeLedger = restockingFeeLedger(dp->cancelOrderDispute);
    QPointer<SellerMainPanel> self(this);
    const QString po = dp->sellerPayloadPoNumber();
    const QString counterId = dispute.counterId.value_or(QString());
    const QString key = orderPanelCardKey(po, QStringLiteral("cancel_order"));
    // Returns a callable, so nothing is sent until the button runs it. It captures values and a
    // guarded pointer, never the card, which a rebuild may replace.
    auto sendRun = [self, po, counterId](QString action, std::optional<double> f) {
        return [self, po, counterId, action, f]() { return sendCancellation(self, po, counterId, action, f); };
    };
    // The captured detail keeps the request's data alive while the card exists; the panel is
    // checked at the press because it may be gone by then.
    auto openFee = [self, dp](bool isEditing) {
        return [self, dp, isEditing] {
            if (self)
                launchDetached(QStringLiteral("orderSellerCancelFee"), self->openOrderFeeDialog(dp, isEditing, true));
        };
    };
    if (feeSet && buyerAuthored)
        in.onAccept.send = GuardedAction{key, sendRun(QStringLiteral("accept"), fee)};
    else
        in.onAccept.open = openFee(false);
    // Rejecting carries no fee and needs no dialog, whoever wrote the last counter.
    in.onReject.send = GuardedAction{key, sendRun(QStringLiteral("reject"), std::nullopt)};
    if (feeSet && buyerAuthored)
        in.onCounter.open = openFee(false);
    if (feeSet && sellerAuthored)
        in.onEditFee.open = openFee(true);
    auto* card = new OrderCancellationDispute(in, actionGate());
    card->setObjectName(QStringLiteral("sellerCancellationDispute"));
    return card;
}

// Static, with its arguments taken by value, so a running request reads nothing from the panel or
// the card that started it. The panel is used again only to show a failure, and only if it still
// exists.
QCoro::Task<void> SellerMainPanel::sendCancellation(QPointer<SellerMainPanel> self, QString po, QString counterId,
                                                   QString action, std::optional<double> fee)
{
    if (!self)
        co_return;
    QPointer<ProviderContainer> c = self->guardedContainer();
    try {
        co_await c->read(orderManagementDisputeServiceProvider).submitOrderCancellationDispute(po, action, counterId, fee);
    } catch (...) {
        if (self)
            self->showFailure(orderEditFailureText(std::current_exception(), QStringLiteral("Could not submit your response.")));
    }
}

// Shared sender for the replies on the locked-changes card. The caller supplies the service call
// and the failure text, and this adds the panel check and the error dialog. The call is held by
// value in the coroutine, so its captures last until the request has ended.
QCoro::Task<void> SellerMainPanel::sendLocked(QPointer<SellerMainPanel> self,
                                             std::function<QCoro::Task<bool>(OrderManagementDisputeService&)> call,
                                             QString fallback)
{
    if (!self)
        co_return;
    QPointer<ProviderContainer> c = self->guardedContainer();
    try {
        co_await call(c->read(orderManagementDisputeServiceProvider));
    } catch (...) {
        if (self)
            self->showFailure(orderEditFailureText(std::current_exception(), fallback));
    }
}

// Builds the card shown while the buyer's changes lock the order, or none when they do not. Three
// cases are told apart, in this order: a price-bracket change with a cancellation gate, which can
// involve a fee; a price-bracket change alone, which is simply accepted; and otherwise a changed
// shipping address.
QWidget* SellerMainPanel::lockedChangesCard(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& dp)
{
    const OrderManagementSelectedOrderDetail& d = *dp;
    if (!d.changesLocked)
        return nullptr;
    QPointer<SellerMainPanel> self(this);
    const QString po = d.sellerPayloadPoNumber();
    // The card's sending buttons share this key, so the gate sees them as one action.
    const QString key = orderPanelCardKey(po, QStringLiteral("changes"));
    auto cancelOrder = [self, dp] {
        if (self)
            launchDetached(QStringLiteral("orderSellerCancel"), self->confirmAndCancelOrder(dp));
    };
    auto bracket = [self, po](QString action, std::optional<double> fee) {
        return [self, po, action, fee]() {
            return sendLocked(
                self, [po, action, fee](OrderManagementDisputeService& s) { return s.submitPriceBracketDispute(action, po, fee); },
                QStringLiteral("Could not submit your response."));
        };
    };
    auto bracketFee = [self, dp](bool isEditing) {
        return [self, dp, isEditing] {
            if (self)
                launchDetached(QStringLiteral("orderSellerBracketFee"), self->openOrderFeeDialog(dp, isEditing, false));
        };
    };
    OrderPriceBracketDisputeInputs in;
    in.isSeller = true;
    in.onCancelOrder.open = cancelOrder;
    // This test has to come before the plain bracket case, which would also match and would offer
    // no fee.
    if (d.hasVolumeBracketDispute && d.hasPriceBracketCancellationGate()) {
        const double fee = d.cancelLineDispute ? d.cancelLineDispute->latestFee().value_or(0) : 0;
        const std::optional<QString> author = d.cancelLineDispute ? d.cancelLineDispute->createdBy : std::nullopt;
        in.title = QStringLiteral("Pricing Updated");
        in.message = QStringLiteral("The buyer made changes that updated the overall order price.");
        in.primaryLabel = QStringLiteral("Accept Changes");
        in.cancellationGate = true;
        in.latestFee = d.cancelLineDispute ? d.cancelLineDispute->latestFee() : std::nullopt;
        in.latestCreatedBy = author;
        in.feeLedger = restockingFeeLedger(d.cancelLineDispute);
        in.onAcceptChanges.open = bracketFee(false);
        in.onAcceptFee.send = GuardedAction{key, bracket(QStringLiteral("accept"), fee)};
        in.onCounter.open = bracketFee(false);
        // Editing is meant for the seller's own positive fee; with a fee from the buyer, or none,
        // the same button sends a fresh counter. An absent author never equals "SELLER".
        in.onEdit.open = bracketFee(author == QStringLiteral("SELLER") && fee > 0);
    } else if (d.hasVolumeBracketDispute) {
        in.title = QStringLiteral("Pricing Updated");
        in.message = QStringLiteral("The buyer made changes that updated the overall order price.");
        in.primaryLabel = QStringLiteral("Accept Changes");
        in.onPrimary.send = GuardedAction{key, [self, po]() {
                                              return sendLocked(
                                                  self,
                                                  [po](OrderManagementDisputeService& s) {
                                                      return s.submitPriceBracketDispute(QStringLiteral("accept"), po,
                                                                                         std::nullopt);
                                                  },
                                                  QStringLiteral("Could not accept these changes."));
                                          }};
    } else {
        in.title = QStringLiteral("Buyer Changed Shipping Address \u2013 Cancelation Option Available");
        in.message = QStringLiteral("The buyer has updated their shipping address (State or ZIP code), which may affect "
                                    "the order's pricing, taxes, or shipping terms.");
        in.primaryLabel = QStringLiteral("Accept Change");
        // Clears the general cancel action set above. For an address change, cancelling is itself
        // a reply to the dispute and is sent as "cancel_order" below, without the confirmation
        // question.
        in.onCancelOrder = {};
        if (d.sellerDeliverToDispute) {
            // Copied, because the button callables outlive this method and may run after a newer
            // detail has replaced this one.
            const OrderHeaderDispute dispute = *d.sellerDeliverToDispute;
            auto stateZip = [self, po, dispute](QString action) {
                return [self, po, dispute, action]() {
                    return sendLocked(
                        self,
                        [po, dispute, action](OrderManagementDisputeService& s) {
                            // The reply repeats the address from the buyer's latest counter.
                            // Fields that are absent or not text are passed as none, and a missing
                            // counter leaves them all none.
                            const Json counter = dispute.latestCounter.value_or(Json::object());
                            auto text = [&counter](const char* k) -> std::optional<QString> {
                                if (!counter.is_object() || !counter.contains(k) || !counter[k].is_string())
                                    return std::nullopt;
                                return fromStd(counter[k].get<std::string>());
                            };
                            std::optional<int> stateId;
                            // Read as a double and cut to an int, so 12 and 12.0 both give 12.
                            if (counter.is_object() && counter.contains("state_id") && counter["state_id"].is_number())
                                stateId = int(counter["state_id"].get<double>());
                            return s.submitStateZipDispute(action, text("city"), dispute.counterId.value_or(QString()),
                                                           text("line1"), text("line2"), po, stateId, text("zip"));
                        },
                        QStringLiteral("Could not submit your response."));
                };
            };
            in.onPrimary.send = GuardedAction{key, stateZip(QStringLiteral("accept"))};
            in.onCancelOrder.send = GuardedAction{key, stateZip(QStringLiteral("cancel_order"))};
        }
    }
    auto* card = new OrderPriceBracketDispute(in, actionGate());
    card->setObjectName(QStringLiteral("sellerPriceBracketDispute"));
    return card;
}

// Builds the trail of the delivery date dispute, or none without one. The buttons stage an answer
// under "deliver_by"; the change of the staging state then rebuilds the pane, and this method
// shows the staged answer on the new trail.
QWidget* SellerMainPanel::deliverByTrail(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& dp)
{
    if (!dp->deliverByDispute)
        return nullptr;
    const OrderHeaderDispute& dispute = *dp->deliverByDispute;
    const auto& staging = container().read(sellerDisputeStagingProvider).state();
    const Json* staged = staging.orderAnswer(QStringLiteral("deliver_by"));
    OrderDisputeCounterTrailInputs in;
    in.title = dp->freightTerm == QStringLiteral("Will Call") ? QStringLiteral("Pickup By") : QStringLiteral("Delivery By");
    in.entries = dispute.entries;
    in.stagedAction = smp::trailActionOf(staged);
    // A staged counter is added to the history so the seller sees the proposed date in place. The
    // action can be counter only when an answer is staged, so the pointer is not null here. A date
    // that cannot be read leaves the entries as they were.
    if (in.stagedAction == DisputeTrailAction::counter && staged->contains("delivery_date") &&
        (*staged)["delivery_date"].is_string()) {
        if (const auto date = parseOmDisputeDate(fromStd((*staged)["delivery_date"].get<std::string>())))
            in.entries = withStagedCounter(dispute.entries, formatOmDeliverByTrailDate(*date));
    }
    const bool lastMine = !dispute.entries.empty() && dispute.entries.back().author == QStringLiteral("Me");
    // A staged answer takes precedence over "Countered", which describes the last entry already in
    // the dispute.
    if (staged)
        in.note = QStringLiteral("In submission queue");
    else if (lastMine)
        in.note = QStringLiteral("Countered");
    in.noteHighlighted = lastMine;
    // The trail is also built for canceled and closed orders, where it shows the history without
    // buttons.
    in.showActions = !dp->isCanceled && !dp->isClosed;
    in.showCounter = true;
    in.locked = dispute.latestAuthor() == QStringLiteral("Me");
    QPointer<ProviderContainer> c = guardedContainer();
    const QString counterId = dispute.counterId.value_or(QString());
    auto stage = [c](Json answer) {
        if (c)
            c->read(sellerDisputeStagingProvider).stageOrderLevel(QStringLiteral("deliver_by"), std::move(answer));
    };
    auto answer = [counterId](std::optional<QString> date, const char* action) {
        Json a = Json::object();
        // Without a date the key is still written, as null, unlike in stageLine(), where missing
        // values leave the key out.
        a["delivery_date"] = date ? Json(*date) : Json(nullptr);
        a["counter_id"] = counterId;
        a["action"] = action;
        return a;
    };
    // Accepting agrees to the date of the latest counter, while rejecting names the date of the
    // original one. If the date went from 3/7/25 to 3/12/25, accept carries the latter and reject
    // the former.
    const std::optional<QString> latest = orderPanelCounterDate(dispute.latestCounter);
    const std::optional<QString> original = orderPanelCounterDate(dispute.originalCounter);
    // Staging sends nothing: plain actions.
    in.onAccept = GuardedAction{QString(), [stage, answer, latest]() -> QCoro::Task<void> {
                                    stage(answer(latest, "accept"));
                                    co_return;
                                }};
    in.onReject = GuardedAction{QString(), [stage, answer, original]() -> QCoro::Task<void> {
                                    stage(answer(original, "reject"));
                                    co_return;
                                }};
    in.onCounterDate = [stage, answer](const QDate& date) { stage(answer(orderPanelShortDate(date), "counter")); };
    if (staged)
        in.onRevert = [c] {
            if (c)
                c->read(sellerDisputeStagingProvider).undoOrderLevel(QStringLiteral("deliver_by"));
        };
    auto* trail = new OrderDisputeCounterTrail(std::move(in), actionGate());
    trail->setObjectName(QStringLiteral("sellerDeliverByTrail"));
    return trail;
}

// Builds the trail of the delivery address dispute, with the same staging path as the date trail
// but under "deliver_to". An address can be accepted or rejected here, not countered.
QWidget* SellerMainPanel::deliverToTrail(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& dp)
{
    if (!dp->sellerDeliverToDispute)
        return nullptr;
    const OrderHeaderDispute dispute = *dp->sellerDeliverToDispute;
    const auto& staging = container().read(sellerDisputeStagingProvider).state();
    const Json* staged = staging.orderAnswer(QStringLiteral("deliver_to"));
    OrderDisputeCounterTrailInputs in;
    in.title = dp->freightTerm == QStringLiteral("Will Call") ? QStringLiteral("Pickup At") : QStringLiteral("Delivery To");
    in.entries = dispute.entries;
    const std::optional<DisputeTrailAction> action = smp::trailActionOf(staged);
    // A staged counter is not shown as an action, since this trail offers none.
    if (action != DisputeTrailAction::counter)
        in.stagedAction = action;
    if (staged)
        in.note = QStringLiteral("In submission queue");
    in.showCounter = false;
    // A state or ZIP change takes the buttons away here; lockedChangesCard() holds the replies
    // that go to the state and ZIP request.
    in.showActions = !dp->hasStateZipDispute && !dp->isCanceled && !dp->isClosed;
    QPointer<ProviderContainer> c = guardedContainer();
    auto stage = [c](Json answer) {
        if (c)
            c->read(sellerDisputeStagingProvider).stageOrderLevel(QStringLiteral("deliver_to"), std::move(answer));
    };
    in.onAccept = GuardedAction{QString(), [stage, dispute]() -> QCoro::Task<void> {
                                    // Accepting sends back the address fields of the latest
                                    // counter, with the counter id and action added to them.
                                    Json a = deliverToAddressFields(dispute.latestCounter);
                                    a["counter_id"] = dispute.counterId.value_or(QString());
                                    a["action"] = "accept";
                                    stage(std::move(a));
                                    co_return;
                                }};
    in.onReject = GuardedAction{QString(), [stage, dispute]() -> QCoro::Task<void> {
                                    stage(deliverToRejectPayload(dispute));
                                    co_return;
                                }};
    if (staged)
        in.onRevert = [c] {
            if (c)
                c->read(sellerDisputeStagingProvider).undoOrderLevel(QStringLiteral("deliver_to"));
        };
    auto* trail = new OrderDisputeCounterTrail(std::move(in), actionGate());
    trail->setObjectName(QStringLiteral("sellerDeliverToTrail"));
    return trail;
}

// Adds the seller's side to the read-only inputs at each build of the pane: the cancel menu entry,
// staged answers on the tiles, tile handlers, order-level cards and the attention count. Handlers
// capture the detail they were built from and a guarded panel pointer, so a late press on an old
// tile answers the order it showed.
void SellerMainPanel::decorate(OrderDetailPaneInputs& in,
                               const std::shared_ptr<const OrderManagementSelectedOrderDetail>& dp)
{
    const OrderManagementSelectedOrderDetail& d = *dp;
    QPointer<SellerMainPanel> self(this);
    // With a cancellation request open, the seller replies on its card instead of starting a
    // second cancellation from the menu.
    if (!d.isCanceled && !d.isClosed && !d.cancelOrderDispute) {
        in.readOnlyMenu.onSellerCancelOrder = [self, dp] {
            if (self)
                launchDetached(QStringLiteral("orderSellerCancel"), self->confirmAndCancelOrder(dp));
        };
    }

    // Staged answers on the line tiles.
    OrderPreviewInputs& p = in.previewLines;
    // A canceled or closed order takes no more answers: its tiles and trails
    // show what happened, without actions; no order-level card and nothing
    // waits for the seller's attention.
    const bool closed = d.isCanceled || d.isClosed;
    p.disputeActionsDisabled = false;
    const SellerDisputeStagingState& staging = container().read(sellerDisputeStagingProvider).state();
    for (const auto& [line, answer] : staging.lineLevel) {
        p.stagedLines.insert(line);
        if (answer.contains("action") && answer["action"].is_string())
            p.stagedActions.insert(line, fromStd(answer["action"].get<std::string>()));
        else
            p.stagedActions.insert(line, QString());
        if (answer.contains("qty") && answer["qty"].is_number())
            p.stagedQtys.insert(line, answer["qty"].get<double>());
        if (answer.contains("qty_unit") && answer["qty_unit"].is_string())
            p.stagedQtyUnits.insert(line, fromStd(answer["qty_unit"].get<std::string>()));
        if (answer.contains("restocking_fee") && answer["restocking_fee"].is_number())
            p.stagedRestockingFees.insert(line, answer["restocking_fee"].get<double>());
    }
    for (auto it = m_linePrices.cbegin(); it != m_linePrices.cend(); ++it)
        p.stagedSellerPrices.insert(it.key(), StagedSellerPrices{it->first, it->second});
    p.disputesLocked = d.changesLocked;
    if (d.changesLocked)
        p.disputeLockMessage = d.changesLockedMessage;
    if (closed) {
        // Set after the changesLocked value above so that it wins. Returning here leaves the tile
        // handlers, the order-level cards and the attention stepper unset.
        p.disputesLocked = true;
        in.deliverByCard = deliverByTrail(dp);
        in.deliverToCard = deliverToTrail(dp);
        return;
    }
    // The unit that goes with a quantity of 0: the latest unit of the dispute in capitals, or "PC"
    // when it has none.
    auto replyUnit = [dp](int n) {
        return smp::upperOr(dp->lineDisputes.value(n).latestQtyUnit, QStringLiteral("PC"));
    };
    p.onDisputeAccept = [self, dp](int n) {
        if (self)
            self->stageLine(dp, n, QStringLiteral("accept"), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    };
    p.onDisputeReject = [self, dp, replyUnit](int n) {
        if (!self)
            return;
        // stageLine() would ignore a line without a dispute, so the line is only marked as
        // answered and the pane built again, which takes it out of the attention count.
        if (!dp->lineDisputes.contains(n)) {
            self->m_answered.insert(n);
            self->requestRebuild();
            return;
        }
        // Rejecting a line cancellation states quantity 0 with a unit; any other rejection carries
        // no quantity.
        if (dp->lineDisputes.value(n).isCancelLineEvent())
            self->stageLine(dp, n, QStringLiteral("reject"), std::nullopt, 0.0, replyUnit(n), std::nullopt);
        else
            self->stageLine(dp, n, QStringLiteral("reject"), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    };
    // Accepting the buyer's fee also states quantity 0 with a unit, which sets it apart from the
    // plain accept above.
    p.onDisputeAcceptFee = [self, dp, replyUnit](int n) {
        if (self)
            self->stageLine(dp, n, QStringLiteral("accept"), std::nullopt, 0.0, replyUnit(n), std::nullopt);
    };
    p.onDisputeCounterFee = [self, dp](int n) {
        if (self)
            launchDetached(QStringLiteral("orderSellerLineFee"), self->openLineFeeDialog(dp, n));
    };
    p.onRevertStaged = [self](int n) {
        if (!self)
            return;
        // Both steps are needed: the first removes the staged answer from the provider, the second
        // lets the line count for attention again.
        self->container().read(sellerDisputeStagingProvider).undoLine(n);
        self->m_answered.remove(n);
        self->requestRebuild();
    };
    p.onDisputeCounterAsync = [self, dp](int n, double qty, const QString& unit,
                                         const std::optional<QString>& date) -> QCoro::Task<bool> {
        return counterLineFor(self, dp, n, qty, unit, date);
    };

    // Order-level cards and the trails.
    in.priceBracketDispute = lockedChangesCard(dp);
    in.sellerCancellationDispute = cancellationCard(dp);
    in.deliverByCard = deliverByTrail(dp);
    in.deliverToCard = deliverToTrail(dp);

    // A staged date answer leaves the count at once, as a staged line answer does.
    OrderAttentionItems items = orderAttentionItems(d, true, m_answered);
    // count() adds headerItems to the number of lines, so the number has to drop along with the
    // flag. With two header items and three lines, staging the date answer takes the count from 5
    // to 4.
    if (items.deliverByOpen && staging.orderAnswer(QStringLiteral("deliver_by"))) {
        items.deliverByOpen = false;
        --items.headerItems;
    }
    fillAttention(in, items, AttentionKind::needingAttention);
}

// Static entry for the tile's counter handler: it checks that the panel still exists before
// calling the member coroutine, and reports false to the tile when it does not.
QCoro::Task<bool> SellerMainPanel::counterLineFor(QPointer<SellerMainPanel> self,
                                                 std::shared_ptr<const OrderManagementSelectedOrderDetail> detail, int line,
                                                 double qty, QString unit, std::optional<QString> date)
{
    if (!self)
        co_return false;
    co_return co_await self->counterLine(std::move(detail), line, qty, std::move(unit), std::move(date));
}

} // namespace ferrolyn
