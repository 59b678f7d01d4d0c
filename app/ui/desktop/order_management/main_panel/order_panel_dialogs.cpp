/*
 * Runs the restocking-fee and compare dialogs as coroutines that end with the user's answer. Each
 * ask function shares a small answer object with the dialog's callbacks, waits until the modal
 * layer is destroyed, then returns what the callbacks left there. The install functions put these
 * dialogs into the edit controller's UI seam and keep the function that was there before, so calls
 * fall back to it once the opener or its gate is gone. Nothing here sends a request; the caller
 * acts on the answer.
 */
#include "ui/desktop/order_management/main_panel/order_panel_dialogs.h"

#include "core/async/async.h"
#include "ui/desktop/order_detail/cancel_line_dialog.h"
#include "ui/desktop/order_detail/order_action_gate.h"
#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/order_detail/restocking_fee_dialog.h"

#include <cmath>
#include <memory>

namespace ferrolyn {

// Surrounding spaces are dropped, so " 12.50 " gives 12.5. Empty text and grouped digits such as
// "1,250" do not parse and give none. A negative number passes through unchanged.
std::optional<double> orderFeeAmount(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QCoro::Task<std::optional<OrderEditFeeAnswer>> askOrderRestockingFee(QPointer<QWidget> opener, QPointer<OrderActionGate> gate,
                                                                     OrderPanelFeeRequest request)
{
    if (!opener || !gate)
        co_return std::nullopt;
    // Held by shared pointer because the dialog's callbacks and this coroutine both use it. It
    // stays none unless SUBMIT or SKIP writes to it, which is how a plain close is told apart.
    auto answer = std::make_shared<std::optional<OrderEditFeeAnswer>>();
    Completer<void> closed;
    RestockingFeeDialogInputs in;
    in.presentsToBuyer = request.sellerWording;
    in.isEditing = request.isEditing;
    in.baseTotal = request.total;
    in.isOrderLevel = request.orderLevel;
    // The dialog only answers: whoever asked sends, under its own submit guard.
    in.onSubmit = [answer](const QString& amount, const QString& percent) -> QCoro::Task<void> {
        *answer = OrderEditFeeAnswer{false, amount, percent};
        co_return;
    };
    in.submitKey = QStringLiteral("order.restockingFeeDialog");
    // SKIP needs both conditions: a request with isEditing set gets no skip button even when
    // offerSkip is true.
    if (request.offerSkip && !request.isEditing)
        in.onSkip = [answer] { *answer = OrderEditFeeAnswer{true, QString(), QString()}; };
    OrderModalLayer* layer = showRestockingFeeDialog(opener.data(), std::move(in), gate.data());
    // Waiting for the layer's destruction, not for a button, covers closing without an answer too;
    // otherwise the caller would stay suspended.
    QObject::connect(layer, &QObject::destroyed, [closed]() mutable { closed.complete(); });
    co_await closed;
    co_return *answer;
}

namespace order_panel_dialogs_detail {

// A coroutine of its own (not a capturing lambda), so replacing the seam while
// a dialog is open leaves the running call intact.
QCoro::Task<std::optional<OrderEditFeeAnswer>>
editFeeDialogOrPrevious(QPointer<QWidget> target, QPointer<OrderActionGate> gate,
                        std::function<QCoro::Task<std::optional<OrderEditFeeAnswer>>(OrderEditFeeDialog)> previous,
                        OrderEditFeeDialog d)
{
    if (!target || !gate) {
        // The previous function may itself be an installed one. With panel A installed before
        // panel B, a call after B is gone reaches A's dialog, and after A is gone too it reaches
        // whatever was there before A.
        if (previous)
            co_return co_await previous(d);
        co_return std::nullopt;
    }
    co_return co_await askOrderRestockingFee(target, gate,
                                             OrderPanelFeeRequest{false, d.isEditing, d.orderLevel, d.total, d.offerSkip});
}

QCoro::Task<bool>
compareDialogOrPrevious(QPointer<QWidget> target, QPointer<OrderActionGate> gate,
                        std::function<QCoro::Task<bool>(OrderEditCompareDialog)> previous, OrderEditCompareDialog d)
{
    if (!target || !gate) {
        if (previous)
            co_return co_await previous(std::move(d));
        // With no dialog left to ask, the answer is the same as NO.
        co_return false;
    }
    co_return co_await askOrderCompare(target, gate, std::move(d));
}

} // namespace order_panel_dialogs_detail

QCoro::Task<bool> askOrderCompare(QPointer<QWidget> opener, QPointer<OrderActionGate> gate, OrderEditCompareDialog dialog)
{
    if (!opener || !gate)
        co_return false;
    // Starts as false and is set by the proceed action alone, so each other way of closing counts
    // as NO.
    auto proceed = std::make_shared<bool>(false);
    Completer<void> closed;
    CancelLineWhenUnclaimedInputs in;
    in.changesMode = dialog.changesWording;
    in.currentTotal = dialog.currentTotal;
    in.repriceTotal = dialog.repriceTotal;
    for (const OrderEditCompareRow& row : dialog.rows)
        in.lines.push_back({row.lineNumber, row.description, row.currentQty, row.repriceQty, row.currentUnitPrice,
                            row.repriceUnitPrice, row.repriceExtended, row.variance, row.muted});
    // The dialog only answers: the edit controller sends under its own submit guard.
    in.onProceed = GuardedAction{QStringLiteral("order.compareDialog"), [proceed]() -> QCoro::Task<void> {
                                     *proceed = true;
                                     co_return;
                                 }};
    OrderModalLayer* layer = showCancelLineWhenUnclaimedDialog(opener.data(), std::move(in), gate.data());
    QObject::connect(layer, &QObject::destroyed, [closed]() mutable { closed.complete(); });
    co_await closed;
    co_return *proceed;
}

void installOrderEditCompareDialog(ProviderContainer& container, QWidget* opener, OrderActionGate* gate)
{
    OrderEditUi& ui = container.read(orderEditUiProvider);
    // Copied before the assignment below replaces it; the new function owns this copy, and
    // repeated installs therefore form a chain.
    auto previous = ui.compare;
    QPointer<QWidget> target(opener);
    QPointer<OrderActionGate> g(gate);
    ui.compare = [target, g, previous](OrderEditCompareDialog d) {
        return order_panel_dialogs_detail::compareDialogOrPrevious(target, g, previous, std::move(d));
    };
}

void installOrderEditFeeDialog(ProviderContainer& container, QWidget* opener, OrderActionGate* gate)
{
    OrderEditUi& ui = container.read(orderEditUiProvider);
    auto previous = ui.restockingFee;
    QPointer<QWidget> target(opener);
    QPointer<OrderActionGate> g(gate);
    ui.restockingFee = [target, g, previous](OrderEditFeeDialog d) {
        return order_panel_dialogs_detail::editFeeDialogOrPrevious(target, g, previous, d);
    };
}

} // namespace ferrolyn
