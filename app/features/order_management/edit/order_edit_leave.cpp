/*
 * Decides whether the user may leave an order that is being edited, and carries out what leaving
 * means. The edit panel registers callbacks that supply its snapshot, order and save routine, and
 * the functions here read them through the provider container. Leaving an unclaimed order asks
 * first, then saves the edits as a draft, cancels the order and exits edit mode, in that order. A
 * claimed order just exits. Since the container can vanish during any wait, it is held through a
 * QPointer and tested again after waits before it is used.
 */
#include "features/order_management/edit/order_edit_leave.h"

#include "core/loading/global_loader.h"
#include "features/order_management/edit/order_edit_ports.h"
#include "features/order_management/edit/order_edit_service.h"
#include "features/order_management/edit/order_edit_state.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/utils/pricing_engine.h"

#include <QLoggingCategory>
#include <QPointer>

#include <stdexcept>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcOrderEditLeave, "ferrolyn.order_management.edit_leave")

namespace order_edit_leave_detail {

// Callers asking at once (the route's exit check and a logout) share this decision.
SingleFlight<bool>& pendingLeaveDecision()
{
    // A function-local static, so there is one decision for the whole process, created on first
    // use.
    static SingleFlight<bool> flight;
    return flight;
}

QString upperOrEmpty(const QString& unit)
{
    return unit.toUpper();
}

} // namespace order_edit_leave_detail

// The latest panel to register replaces the callbacks of the one before. The owner pointer is kept
// only for comparison in unregister.
void OrderManagementEditSnapshotRegistry::registerPanel(const OrderEditController* owner,
                                                        std::function<std::optional<OrderEditSnapshot>()> snapshot,
                                                        std::function<std::optional<OrderEditOrder>()> order,
                                                        std::function<QCoro::Task<void>()> save)
{
    m_owner = owner;
    editSnapshotProvider = std::move(snapshot);
    selectedOrder = std::move(order);
    exitSave = std::move(save);
}

void OrderManagementEditSnapshotRegistry::unregister(const OrderEditController* owner)
{
    // If panel B registers before panel A is torn down, A's late call must not wipe B's callbacks,
    // so only the current owner can clear them.
    if (owner != m_owner)
        return;
    m_owner = nullptr;
    editSnapshotProvider = {};
    selectedOrder = {};
    exitSave = {};
}

const Provider<OrderManagementEditSnapshotRegistry> orderManagementEditSnapshotRegistryProvider(
    "orderManagementEditSnapshotRegistry", [](Ref&) { return std::make_shared<OrderManagementEditSnapshotRegistry>(); });

// Builds the draft from the panel's snapshot, taking only the freight term and the raw delivery
// date from the order. The weight and price totals cover just the lines that are written out.
Json buildOrderManagementLeaveDraft(const OrderEditOrder& order, const OrderEditSnapshot& snapshot,
                                    std::optional<qint64> stateId)
{
    Json items = Json::array();
    double totalWeight = 0;
    double totalPrice = 0;
    int n = 0;
    for (const CreatePoLine& line : snapshot.lines) {
        // Tests for a missing quantity, not for zero, so a line with quantity 0 is written.
        // Skipped lines leave no gap in line_id: if the second of three lines is blank, the others
        // get 1 and 2.
        if (!line.product || !line.quantity)
            continue;
        ++n;
        const Json& product = line.productRow();
        const double weight = calculateLineWeight(product, *line.quantity, line.quantityUnit);
        totalWeight += weight;
        // A line without an extended price adds 0 to the total, while its own buyer_line_total is
        // written as null.
        totalPrice += line.extendedPrice.value_or(0);
        const QString tag = line.productTag.value_or(QString());
        Json item = Json::object();
        item["line_id"] = n;
        item["description"] = line.description ? Json(*line.description) : Json(nullptr);
        item["qty"] = *line.quantity;
        item["qty_unit"] = order_edit_leave_detail::upperOrEmpty(line.quantityUnit);
        item["product_tag"] = tag;
        item["product_tag_mapping_id"] =
            product.contains(toStd(tag)) && !tag.isEmpty() ? product[toStd(tag)] : Json(nullptr);
        item["buyer_price_per_unit"] = line.unitPrice ? Json(*line.unitPrice) : Json(nullptr);
        item["price_unit"] = order_edit_leave_detail::upperOrEmpty(line.pricingUnit);
        item["buyer_line_total"] = line.extendedPrice ? Json(*line.extendedPrice) : Json(nullptr);
        item["product_id"] = product.contains("Product_ID") ? product["Product_ID"] : Json(nullptr);
        item["reference_product_id"] = product.contains("id") ? product["id"] : Json(nullptr);
        item["shape"] = product.contains("Key2") ? product["Key2"] : Json(nullptr);
        item["domestic_material_only"] = line.domesticOnly;
        item["buyer_calculation_price"] = line.calculationPrice ? Json(*line.calculationPrice) : Json(nullptr);
        item["line_status"] = nullptr;
        // Stays an empty object, not null, when the line has no original prices.
        Json prices = Json::object();
        if (line.originalPrices) {
            for (auto it = line.originalPrices->cbegin(); it != line.originalPrices->cend(); ++it)
                prices[toStd(it.key())] = it.value();
        }
        item["prices_list"] = std::move(prices);
        item["line_weight"] = weight;
        items.push_back(std::move(item));
    }
    Json shipping = Json::object();
    shipping["line1"] = snapshot.address.line1;
    shipping["line2"] = snapshot.address.line2 ? Json(*snapshot.address.line2) : Json(nullptr);
    shipping["city"] = snapshot.address.city;
    shipping["state_id"] = stateId ? Json(*stateId) : Json(nullptr);
    shipping["zip"] = snapshot.address.zip;
    shipping["delivery_address_id"] = snapshot.deliveryAddressId ? Json(*snapshot.deliveryAddressId) : Json(nullptr);

    Json draft = Json::object();
    draft["buyer_internal_po"] = snapshot.internalPo.isEmpty() ? QStringLiteral("Untitled") : snapshot.internalPo;
    draft["shipping_details"] = std::move(shipping);
    draft["freight_term"] = order.freightTerm && !order.freightTerm->isEmpty() ? *order.freightTerm : QStringLiteral("Delivered");
    // A readable date wins and is written as yyyy-MM-dd. Otherwise the raw text received with the
    // order goes back unchanged, or null if there was none.
    if (snapshot.deliveryDate)
        draft["delivery_date"] = snapshot.deliveryDate->toString(Qt::ISODate);
    else
        draft["delivery_date"] = order.deliveryDateRaw ? Json(*order.deliveryDateRaw) : Json(nullptr);
    draft["order_type"] = "PO";
    draft["total_weight"] = totalWeight;
    draft["buyer_po_price"] = totalPrice;
    draft["cart_items"] = std::move(items);
    return draft;
}

// Saves the draft, then cancels the order, and reports which of the two failed so that the caller
// can word its message. If the container disappears before the cancel, it returns a default
// result; confirmLeaveOrderManagementEdit tests the container before reading the outcome.
QCoro::Task<OrderManagementLeaveResult> cancelOrderAndSaveAsDraft(ProviderContainer& container)
{
    const QPointer<ProviderContainer> c = &container;
    auto& registry = container.read(orderManagementEditSnapshotRegistryProvider);
    // Order and snapshot are copied out before the first wait, because the panel may unregister
    // its callbacks while this runs.
    const std::optional<OrderEditOrder> order = registry.selectedOrder ? registry.selectedOrder() : std::nullopt;
    const std::optional<OrderEditSnapshot> snapshot =
        registry.editSnapshotProvider ? registry.editSnapshotProvider() : std::nullopt;
    if (!order || order->orderId.isEmpty() || !snapshot) {
        co_return OrderManagementLeaveResult{std::make_exception_ptr(std::logic_error("No order is being edited")),
                                             OrderManagementLeaveOutcome::cancelFailed};
    }
    // The draft needs the state's id, but the snapshot has only its code. A code without a match
    // leaves the id empty, which the draft writes as null.
    std::optional<qint64> stateId;
    for (const StateRef& s : container.read(orderEditBackendProvider).states()) {
        if (s.code == snapshot->address.stateCode) {
            stateId = s.id;
            break;
        }
    }
    const Json draft = buildOrderManagementLeaveDraft(*order, *snapshot, stateId);
    OrderEditBackend& backend = container.read(orderEditBackendProvider);
    const std::vector<PoSavedAddress> saved = co_await backend.savedAddresses();
    if (!c)
        co_return OrderManagementLeaveResult{};

    // The buyer's changes are kept first: the order is cancelled only once the draft exists.
    QString draftId;
    try {
        draftId = co_await c->read(orderEditBackendProvider).saveDraft(withPayloadDeliveryAddressId(draft, saved));
    } catch (...) {
        co_return OrderManagementLeaveResult{std::current_exception(), OrderManagementLeaveOutcome::draftFailed};
    }
    if (!c)
        co_return OrderManagementLeaveResult{};
    // C++ does not allow co_await inside a catch handler, so the error is kept here and the draft
    // is removed after the handler has ended.
    std::exception_ptr failure;
    try {
        const std::optional<QMap<QString, QString>> wholeOrder;
        co_await c->read(orderManagementEditServiceProvider)
            .submitCancelOrder(order->orderId, order->buyerPoNumber, kBuyerOrderCancel, wholeOrder);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The order stays; so must not a second copy of it.
        if (c) {
            try {
                co_await c->read(orderEditBackendProvider).deleteDraft(draftId);
            } catch (const std::exception& error) {
                // A failed removal is only logged. The caller still gets the cancel error, which
                // is the one the user has to know about.
                qCWarning(lcOrderEditLeave).noquote() << "[OrderManagement] leave draft not removed:" << draftId
                                                      << error.what();
            }
        }
        co_return OrderManagementLeaveResult{failure, OrderManagementLeaveOutcome::cancelFailed};
    }
    if (c)
        c->read(orderManagementEditProvider).exitEditMode();
    co_return OrderManagementLeaveResult{nullptr, OrderManagementLeaveOutcome::done};
}

// Returns true when leaving may go on. Without an edit that is immediate, and a claimed order
// exits edit mode without a question, a draft or a cancel. Otherwise the answer depends on the
// dialog and on the result of onCancelAndSaveDraft.
QCoro::Task<bool> confirmLeaveOrderManagementEdit(ProviderContainer& container, bool isClaimed, bool isEditing,
                                                  std::function<void()> onExitEdit,
                                                  std::function<QCoro::Task<OrderManagementLeaveResult>()> onCancelAndSaveDraft)
{
    if (!isEditing)
        co_return true;
    if (isClaimed) {
        onExitEdit();
        co_return true;
    }
    const QPointer<ProviderContainer> c = &container;
    auto decide = [c, onExitEdit, onCancelAndSaveDraft]() -> QCoro::Task<bool> {
        if (!c)
            co_return false;
        const std::optional<QString> noTitle;
        const bool yes = co_await c->read(orderEditUiProvider)
                             .confirm(kLeaveEditMessage, QStringLiteral("Yes"), QStringLiteral("No"), noTitle);
        // "No" and a container that vanished while the dialog was open both mean staying, and
        // nothing has been changed yet.
        if (!yes || !c)
            co_return false;
        const OrderManagementLeaveResult result = co_await onCancelAndSaveDraft();
        if (!c)
            co_return false;
        OrderEditUi& ui = c->read(orderEditUiProvider);
        switch (result.outcome) {
        case OrderManagementLeaveOutcome::done:
            // With the callbacks from confirmLeaveOrderManagementEditFor this is a second
            // exitEditMode call, after the one in cancelOrderAndSaveAsDraft, so exiting has to
            // tolerate being repeated.
            onExitEdit();
            co_return true;
        case OrderManagementLeaveOutcome::cancelFailed:
            co_await ui.showError(orderEditFailureText(result.error, QStringLiteral("Could not cancel this order.")));
            co_return false;
        case OrderManagementLeaveOutcome::draftFailed:
            // Nothing was cancelled: the buyer stays with the changes.
            co_await ui.showError(orderEditFailureText(
                result.error, QStringLiteral("Your changes could not be saved as a draft, so the order was not cancelled.")));
            co_return false;
        }
        co_return false;
    };
    co_return co_await order_edit_leave_detail::pendingLeaveDecision().run(std::move(decide));
}

// Supplies confirmLeaveOrderManagementEdit with the registered order and the real exit and cancel
// steps. If no order is registered, it counts as unclaimed, so the user is asked.
QCoro::Task<bool> confirmLeaveOrderManagementEditFor(ProviderContainer& container)
{
    const QPointer<ProviderContainer> c = &container;
    auto& registry = container.read(orderManagementEditSnapshotRegistryProvider);
    const std::optional<OrderEditOrder> order = registry.selectedOrder ? registry.selectedOrder() : std::nullopt;
    const bool isClaimed = order && order->isClaimed();
    const bool isEditing = container.read(orderManagementEditProvider).state().isEditing;
    std::function<void()> onExitEdit = [c] {
        if (c)
            c->read(orderManagementEditProvider).exitEditMode();
    };
    std::function<QCoro::Task<OrderManagementLeaveResult>()> onCancel = [c]() -> QCoro::Task<OrderManagementLeaveResult> {
        if (!c)
            co_return OrderManagementLeaveResult{nullptr, OrderManagementLeaveOutcome::cancelFailed};
        c->read(globalLoaderProvider).show();
        OrderManagementLeaveResult result;
        // Any exception, such as one from loading the saved addresses, is turned into a result
        // here. Otherwise it would skip the hide() below and leave the loader showing.
        try {
            result = co_await cancelOrderAndSaveAsDraft(*c);
        } catch (...) {
            result = OrderManagementLeaveResult{std::current_exception(), OrderManagementLeaveOutcome::cancelFailed};
        }
        if (c)
            c->read(globalLoaderProvider).hide();
        co_return result;
    };
    co_return co_await confirmLeaveOrderManagementEdit(container, isClaimed, isEditing, std::move(onExitEdit),
                                                       std::move(onCancel));
}

// Leaves edit mode without asking: it runs the panel's own save, if one is registered, and cancels
// nothing. If the save throws, the error goes to the caller and edit mode stays on.
QCoro::Task<void> flushOrderManagementEditForExit(ProviderContainer& container)
{
    const QPointer<ProviderContainer> c = &container;
    if (!container.read(orderManagementEditProvider).state().isEditing)
        co_return;
    auto& registry = container.read(orderManagementEditSnapshotRegistryProvider);
    if (registry.exitSave) {
        // Works on a copy, because unregister may empty the registry's function during the wait
        // and destroy the closure the running save still uses.
        const std::function<QCoro::Task<void>()> save = registry.exitSave;
        co_await save();
    }
    if (c)
        c->read(orderManagementEditProvider).exitEditMode();
}

} // namespace ferrolyn
