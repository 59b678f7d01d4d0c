// Entering and leaving edit mode, the requested changes, cancellations and
// the buyer's dispute replies.

#include "features/order_management/edit/order_edit_controller.h"

#include "core/loading/submit_guard.h"
#include "core/network/idempotent_send.h"
#include "features/order_management/edit/order_edit_service.h"
#include "features/order_management/edit/order_edit_state.h"
#include "features/purchase_order/utils/create_po_format.h"

#include <QLoggingCategory>

#include <cmath>

namespace ferrolyn {

// Carries an order through its edit session: it takes the backend's hold and fills the working
// header, sends the edits, cancels lines or the whole order, and answers disputes. Each user
// action checks its preconditions, asks through the dialogs of ui(), and sends inside the submit
// guard under a key built from the action and the order number. Claimed orders go out as dispute
// calls for the seller to answer, unclaimed ones as direct edits or cancels through the edit
// service. The methods are coroutines on one shared controller, so after a wait they test the
// alive guard, and often m_order too, before touching members again. The working copy survives a
// failed send and is dropped by clearEditState once the edits are sent or edit mode is left.
Q_LOGGING_CATEGORY(lcOrderEditActions, "ferrolyn.order_management.edit_actions")

namespace order_edit_actions_detail {

// Whole quantities print without decimals and others with up to 15 significant digits: 12.0 gives
// "12", 12.5 gives "12.5", and a missing quantity gives "0".
QString editQtyText(std::optional<double> qty)
{
    const double v = qty.value_or(0);
    // The bound keeps the cast to qint64 in range. Infinity equals its own floor, so without the
    // bound it would reach the cast, which is undefined for it.
    if (v == std::floor(v) && std::abs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

// A missing price shows as a zero amount, which is how a line that is not in the placed order gets
// a "current" price in the compare dialogs.
QString compareUnitPriceText(std::optional<double> price, const QString& unit)
{
    return QStringLiteral("$ ") + formatCreatePoMoney(price.value_or(0)) + QLatin1Char(' ') + unit.toUpper();
}

// The difference of the two totals in whole cents, as they are shown: a
// difference below a cent is no change.
QString varianceText(double current, double reprice)
{
    // Each total is rounded before subtracting, so the variance always agrees with the two amounts
    // on screen. From 125.50 to 110.25 it is 11025 - 12550 = -1525 cents, shown as minus 15.25.
    // From 100.004 to 100.00 both sides are 10000 cents and no sign appears.
    const qint64 cents = std::llround(reprice * 100) - std::llround(current * 100);
    const QString amount = QStringLiteral("$ ") + formatCreatePoMoney(double(std::llabs(cents)) / 100);
    if (cents > 0)
        return QStringLiteral("+ ") + amount;
    if (cents < 0)
        return QStringLiteral("- ") + amount;
    return amount;
}

// Unit prices are kept to four decimals: closer ones are the same price.
bool sameUnitPrice(std::optional<double> a, std::optional<double> b)
{
    // A missing price equals nothing, not even another missing one. For example 1.23456 and
    // 1.23461 both round to 12346 ten-thousandths and count as the same, while 1.2345 and 1.2346
    // differ.
    return a && b && std::llround(*a * 10000) == std::llround(*b * 10000);
}

// Gives the product's id as text whether the row holds it as a JSON string or a number, so "42"
// and 42 compare equal. A row without the id gives an empty text, which makes two such lines
// compare as the same product.
QString productIdText(const CreatePoLine& line)
{
    const Json& row = line.productRow();
    if (!row.contains("Product_ID"))
        return QString();
    const Json& id = row["Product_ID"];
    return id.is_string() ? fromStd(id.get<std::string>()) : fromStd(id.dump());
}

} // namespace order_edit_actions_detail

using order_edit_actions_detail::compareUnitPriceText;
using order_edit_actions_detail::editQtyText;
using order_edit_actions_detail::sameUnitPrice;
using order_edit_actions_detail::varianceText;

// The parameters are taken by value because this is a coroutine: references to a caller's
// temporaries could be gone by the time it resumes.
QCoro::Task<void> OrderEditController::showFailure(std::exception_ptr failure, QString fallback)
{
    const QString text = orderEditFailureText(failure, fallback);
    co_await ui().showError(text);
}

// ---- Entering and leaving ----

QCoro::Task<void> OrderEditController::enterEditMode()
{
    // Entering twice would wipe the edits in progress, so a call in edit mode does nothing. An
    // unclaimed order first needs the buyer's consent and the backend's hold; a claimed one goes
    // straight to the start steps below.
    if (!m_order || isEditing())
        co_return;
    // A copy, because setOrder can replace m_order while the question or the request is pending.
    // The checks after each wait compare the selected order's number with this one.
    const OrderEditOrder order = *m_order;
    const AliveGuard alive = m_lifetime.guard();
    if (!order.isClaimed()) {
        const QString message =
            backend().clientName() + QStringLiteral(" sellers won't be able to claim this order until your edits are complete. Proceed?");
        const bool yes = co_await ui().confirm(message, QStringLiteral("Yes EDIT ORDER"), QStringLiteral("No TAKE ME BACK"),
                                               std::nullopt);
        // The alive guard must be tested first: if the controller is gone, reading m_order is
        // already invalid. A different order selected while the question was open ends the attempt
        // before any hold is requested.
        if (!alive || !yes || !m_order || m_order->buyerPoNumber != order.buyerPoNumber)
            co_return;
        std::exception_ptr failure;
        auto hold = [this, po = order.buyerPoNumber]() -> QCoro::Task<void> { co_await service().submitEditMode(po); };
        auto busy = [] {};
        try {
            co_await m_container->read(submitGuardProvider)
                .run(submitKey(QStringLiteral("edit_mode"), order.buyerPoNumber), std::move(hold), busy);
        } catch (...) {
            // C++ forbids co_await inside a catch handler, so the exception is stored here and
            // shown after the block. The other submitting methods follow the same pattern.
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (failure) {
            co_await showFailure(failure, QStringLiteral("Could not start editing this order."));
            co_return;
        }
        // The selection may have moved on while the hold was being requested; starting now would
        // put another order into edit mode with this order's header values.
        if (!m_order || m_order->buyerPoNumber != order.buyerPoNumber)
            co_return;
    }
    // Start.
    resetPerOrder();
    m_zipError.reset();
    m_editInternalPo = order.buyerInternalPo;
    m_editAddress = order.address;
    edit().enterEditMode();
    Q_EMIT changed();
    // Only an unclaimed order is held on the backend, so a claimed one needs no renewal. The timer
    // repeats the same submitEditMode call that took the hold.
    if (!order.isClaimed()) {
        const QString po = order.buyerPoNumber;
        // The order number is captured rather than read from m_order at each tick, and a tick for
        // any other selected order or outside edit mode does nothing. Otherwise a late tick could
        // hold an order nobody is editing.
        m_editHoldRenewal = scheduler().callEvery(kEditHoldRenewalMs, [this, alive, po] {
            if (!alive || !isEditing() || !m_order || m_order->buyerPoNumber != po)
                return;
            launchDetached(QStringLiteral("orderEditHoldRenewal"), service().submitEditMode(po));
        });
    }
    // Both run detached, so the form opens at once and the prices follow. They start after
    // edit().enterEditMode(), when the edit state is already in place.
    launchDetached(QStringLiteral("orderEditStartReprice"), repriceAllPricedLines(order.address));
    launchDetached(QStringLiteral("orderEditSeed"), seedOriginalPricesForEditMode());
}

// Used for the edit of an unclaimed order, which carries a delivery date even if the buyer did not
// touch it. The choice runs from the edited date to the order's parsed date to the server's raw
// text, and ends in an empty text when there is no order.
QString OrderEditController::deliveryDateText() const
{
    // An edited date is sent as a short date; the order's own date goes back as the
    // server wrote it when it could not be read.
    if (m_deliveryDateEdited && m_editDeliveryDate)
        return orderEditShortDate(m_editDeliveryDate->date());
    if (m_order && m_order->deliveryDate)
        return orderEditShortDate(m_order->deliveryDate->date());
    return m_order ? m_order->deliveryDateRaw.value_or(QString()) : QString();
}

// Builds the delivery part of an unclaimed order's edit. A state code without a known id goes as
// null. Passing no saved list keeps the given delivery address id as it is, which
// saveOrderBackUnchanged relies on to send the order's own id back.
Json OrderEditController::orderShippingDetails(const OrderEditAddress& address,
                                               const std::optional<QString>& deliveryAddressId,
                                               const std::vector<PoSavedAddress>* saved) const
{
    const std::optional<qint64> stateId = stateIdFor(address.stateCode);
    const std::optional<QString> line2 = poPayloadLine2(address.line2, true);
    Json shipping = Json::object();
    shipping["line1"] = address.line1;
    shipping["line2"] = line2 ? Json(*line2) : Json(nullptr);
    shipping["city"] = address.city;
    shipping["state_id"] = stateId ? Json(*stateId) : Json(nullptr);
    shipping["zip"] = address.zip;
    std::optional<QString> id = deliveryAddressId;
    // With the saved list at hand the id passed in is only a candidate. poPayloadDeliveryAddressId
    // decides from the typed fields and the list, and its result replaces the candidate even when
    // it is no id at all.
    if (saved) {
        PoAddressFields fields;
        fields.city = address.city;
        fields.line1 = address.line1;
        fields.line2 = address.line2;
        fields.stateId = stateId;
        fields.zip = address.zip;
        id = poPayloadDeliveryAddressId(fields, deliveryAddressId, *saved);
    }
    shipping["delivery_address_id"] = id ? Json(*id) : Json(nullptr);
    return shipping;
}

// Releases an unclaimed order by submitting the server's own values with an empty list of cart
// items, so nothing of the working copy goes out. An ordinary exception is logged and swallowed,
// which lets exitEditMode go on to clear the edit state.
QCoro::Task<void> OrderEditController::saveOrderBackUnchanged()
{
    if (!m_order)
        co_return;
    const OrderEditOrder& o = *m_order;
    QString date;
    if (o.deliveryDate)
        date = orderEditShortDate(o.deliveryDate->date());
    else
        date = o.deliveryDateRaw.value_or(QString()); // unreadable: back untouched
    const Json shipping = orderShippingDetails(o.address, o.deliveryAddressId, nullptr);
    try {
        co_await service().submitEditUnclaimedOrder(Json::array(), date, o.buyerInternalPo, o.buyerPoNumber, shipping,
                                                    QString());
    } catch (const std::exception& error) {
        qCWarning(lcOrderEditActions).noquote() << "[OrderManagement] exitEditMode save (unclaimed) failed: "
                                                << error.what();
    }
}

// Leaves without sending the buyer's edits. An unclaimed order is saved back first and the local
// state is cleared after that, also when the save failed; a claimed order has no hold to release
// and makes no call.
QCoro::Task<void> OrderEditController::exitEditMode()
{
    if (!m_order || !isEditing())
        co_return;
    const AliveGuard alive = m_lifetime.guard();
    if (!m_order->isClaimed())
        co_await saveOrderBackUnchanged();
    // The save may outlast the controller. clearEditState writes members and emits a signal, so it
    // must not run once the guard reports the object gone.
    if (alive)
        clearEditState();
}

QCoro::Task<void> OrderEditController::exitSaveForShutdown()
{
    if (!m_order || !isEditing())
        co_return;
    qCInfo(lcOrderEditActions).noquote() << "[OrderManagement] releasing edited order on exit" << m_order->buyerPoNumber;
    co_await exitEditMode();
}

// Ends the session for both ways out, leaving without changes and a successful submit. m_order is
// untouched, since the order stays selected.
void OrderEditController::clearEditState()
{
    m_chargesDebounce.cancel();
    // Must stop with the session: the hold is renewed only for an order that is being edited.
    m_editHoldRenewal.cancel();
    m_editInternalPo.reset();
    m_editDeliveryDate.reset();
    m_deliveryDateEdited = false;
    m_editAddress.reset();
    m_editSavedAddress.reset();
    m_undoStack.clear();
    m_qtyJustCommittedLines.clear();
    m_qtyJustCommittedTimers.clear();
    m_qtyUnitDebounce.clear();
    m_pendingQtyByLine.clear();
    m_qtyBeforeEditByLine.clear();
    m_productTagBeforeEditByLine.clear();
    m_selectedCancelLines.clear();
    // A key belongs to one request. If it stayed, the first submit of the next session would go
    // out under the key of an earlier one.
    m_requestChangesKey.clear();
    edit().exitEditMode();
    // Emitted last, so that listeners reading the controller see the fully cleared state and
    // isEditing() already reflects the exit.
    Q_EMIT changed();
}

// ---- Requested changes ----

bool OrderEditController::isClaimedGearLowerAfterEdits() const
{
    // Tells whether the edited weight puts a claimed order into a lower volume bracket than the
    // one it was placed in, in which case requestChanges shows the compare dialog first. Orders
    // that are unclaimed or carry no bracket never ask.
    if (!m_order || !m_order->currentVolumeBracket || !m_order->isClaimed())
        return false;
    const std::vector<WeightBracket> brackets = backend().weightBrackets();
    if (!brackets.empty()) {
        // Brackets count from 1 while the index counts from 0, and a weight that matches no
        // bracket is taken as bracket 1. With index 1 the bracket is 2: an order placed in bracket
        // 3 is lower now, one placed in bracket 2 is not.
        const int index = findWeightBracketIndex(currentTotalWeight(), brackets);
        const int bracket = index < 0 ? 1 : index + 1;
        if (bracket >= *m_order->currentVolumeBracket)
            return false;
    }
    // Also reached when the bracket list is empty. The comparison cannot be made then, so the
    // answer is yes and the buyer sees the dialog rather than sending unaware.
    return true;
}

// Shows the amounts the working lines carry right now, with no request for new prices.
// requestChanges uses the other overload with freshly priced lines.
std::vector<OrderEditCompareRow> OrderEditController::requestChangesCompareRows(double* currentTotal,
                                                                               double* newTotal) const
{
    return requestChangesCompareRows(currentLinesForPricing(), currentTotal, newTotal);
}

// Puts each given line next to its line in the placed order, matched by line number. Both total
// pointers are optional. The totals add the unrounded amounts of the rows, so they cover exactly
// the lines passed in.
std::vector<OrderEditCompareRow> OrderEditController::requestChangesCompareRows(const std::vector<CreatePoLine>& lines,
                                                                               double* currentTotal,
                                                                               double* newTotal) const
{
    std::vector<OrderEditCompareRow> rows;
    double current = 0;
    double next = 0;
    for (const CreatePoLine& line : lines) {
        // Null for a line added during editing. Its current side then shows quantity 0 and price
        // 0, and its whole amount counts as variance: an added line of 80 adds 0 to the current
        // total and 80 to the new one.
        const CreatePoLine* base = m_order ? m_order->baseLine(line.lineNumber) : nullptr;
        OrderEditCompareRow row;
        row.lineNumber = line.lineNumber;
        row.description = line.description ? *line.description : (base && base->description ? *base->description : QString());
        const QString baseUnit = base ? base->quantityUnit : line.quantityUnit;
        row.currentQty = editQtyText(base ? base->quantity : std::nullopt) + QLatin1Char(' ') + baseUnit.toUpper();
        row.repriceQty = editQtyText(line.quantity) + QLatin1Char(' ') + line.quantityUnit.toUpper();
        const QString priceUnit = base ? base->pricingUnit : line.pricingUnit;
        row.currentUnitPrice = compareUnitPriceText(base ? base->unitPrice : std::nullopt, priceUnit);
        row.repriceUnitPrice = compareUnitPriceText(line.unitPrice, priceUnit);
        const double baseExt = base ? base->extendedPrice.value_or(0) : 0;
        const double ext = line.extendedPrice.value_or(0);
        row.repriceExtended = QStringLiteral("$ ") + formatCreatePoMoney(ext);
        row.variance = varianceText(baseExt, ext);
        current += baseExt;
        next += ext;
        rows.push_back(std::move(row));
    }
    if (currentTotal)
        *currentTotal = current;
    if (newTotal)
        *newTotal = next;
    return rows;
}

// The working lines priced as they stand now: a quantity still being typed, or
// one whose commit is still being priced, would otherwise show its old amount.
QCoro::Task<std::vector<CreatePoLine>> OrderEditController::workingLinesRepricedForCompare()
{
    // Works on a local copy: the new prices are for the dialog and are not written to the edit
    // state. Whatever goes wrong below, the caller still gets a full set of lines to show.
    std::vector<CreatePoLine> lines = currentLinesForPricing();
    std::vector<CreatePoLine> withProduct;
    for (const CreatePoLine& line : lines) {
        if (line.product)
            withProduct.push_back(line);
    }
    if (withProduct.empty() || !m_order)
        co_return lines;
    // The weight covers all working lines while prices are requested just for those with a
    // product, because the price depends on the weight of the order as a whole.
    const double weight = calculateTotalWeight(lines);
    const QString po = m_order->buyerPoNumber;
    const AliveGuard alive = m_lifetime.guard();
    std::optional<QMap<QString, UnitPriceMap>> prices;
    double fee = 0;
    try {
        prices = co_await fetchPoLinePrices(addressInUse(), withProduct, weight);
        if (alive && prices)
            fee = co_await backend().brokenBundleFee();
    } catch (...) {
        // The dialog then shows the amounts the lines already carry.
        if (alive)
            qCWarning(lcOrderEditActions).noquote() << "[OrderManagement] compare repricing failed for" << po;
        prices.reset();
    }
    // Prices fetched for one order must not be merged after another was selected, since both could
    // have a line with the same number.
    if (!alive || !prices || !stillFor(po))
        co_return lines;
    for (CreatePoLine& line : lines) {
        // The price map is keyed by the line number as text. A line missing from the answer keeps
        // the amounts it had.
        const QString number = QString::number(line.lineNumber);
        if (line.product && prices->contains(number))
            line = priceLine(line, prices->value(number), fee, weight);
    }
    co_return lines;
}

// Lists the lines the buyer added, for a claimed order. Existing lines go through
// changedLinePayload instead; the two split the working lines by whether baseLine finds them, so
// no line appears in both.
Json OrderEditController::addLinePayload() const
{
    Json out = Json::array();
    if (!m_order)
        return out;
    for (const CreatePoLine& line : currentLinesForPricing()) {
        // A new row that still lacks a product or a quantity is left out without a message, so a
        // half-filled row does not block the other changes.
        if (m_order->baseLine(line.lineNumber) || !line.product || !line.quantity)
            continue;
        Json item = Json::object();
        item["po_line"] = line.lineNumber;
        // The id is copied as raw JSON, so a numeric id stays a number and a text id stays text.
        item["product_id"] = line.productRow().contains("Product_ID") ? line.productRow()["Product_ID"] : Json(nullptr);
        item["qty"] = *line.quantity;
        item["qty_unit"] = line.quantityUnit.toUpper();
        item["price_unit"] = line.pricingUnit.toUpper();
        item["domestic_material_only"] = line.domesticOnly;
        item["product_tag"] = line.productTag.value_or(QString());
        item["delivery_date"] = line.deliveryDate ? Json(orderEditShortDate(*line.deliveryDate)) : Json(nullptr);
        item["is_bundle_fee_applied"] = line.isBundleFeeApplied;
        item["action"] = "add_line";
        out.push_back(std::move(item));
    }
    return out;
}

// Every field of an order line the buyer changed: quantity with its unit, the
// line's delivery date and the domestic-only choice.
Json OrderEditController::changedLinePayload() const
{
    // Differences are taken against the placed order, not from the list of overrides, so a value
    // edited and then set back to the original produces no entry.
    Json out = Json::array();
    if (!m_order)
        return out;
    for (const CreatePoLine& line : currentLinesForPricing()) {
        const CreatePoLine* base = m_order->baseLine(line.lineNumber);
        if (!base)
            continue;
        const bool qtyChanged = line.quantity != base->quantity || line.quantityUnit != base->quantityUnit;
        const bool dateChanged = line.deliveryDate != base->deliveryDate;
        const bool domesticChanged = line.domesticOnly != base->domesticOnly;
        if (!qtyChanged && !dateChanged && !domesticChanged)
            continue;
        Json item = Json::object();
        item["po_line"] = line.lineNumber;
        // Quantity and unit go with each changed line, even if only another field differs.
        // Switching just the domestic choice on a line of 10 PC sends qty 10, qty_unit PC and the
        // new choice, with no delivery date.
        item["qty"] = line.quantity ? Json(*line.quantity) : Json(nullptr);
        item["qty_unit"] = line.quantityUnit.toUpper();
        // The key is present only when the date changed, and null then means the buyer cleared it.
        // This keeps "no change" and "no date" apart.
        if (dateChanged)
            item["delivery_date"] = line.deliveryDate ? Json(orderEditShortDate(*line.deliveryDate)) : Json(nullptr);
        if (domesticChanged)
            item["domestic_material_only"] = line.domesticOnly;
        out.push_back(std::move(item));
    }
    return out;
}

// Collects the cart items for saving an unclaimed order. Unlike changedLinePayload it goes by the
// edit state's overrides for placed lines, and it returns added and changed lines in one list.
// Lines without a product are skipped.
Json OrderEditController::unclaimedCartItems() const
{
    Json out = Json::array();
    if (!m_order)
        return out;
    const auto& overrides = edit().state().linePriceOverrides;
    for (const CreatePoLine& line : currentLinesForPricing()) {
        if (!line.product)
            continue;
        const bool added = !m_order->baseLine(line.lineNumber);
        // Every line the buyer changed goes, also after a change of state or ZIP
        // (the working lines were repriced for the new address).
        if (added ? !line.quantity : !overrides.contains(line.lineNumber))
            continue;
        // The cart item id ties a changed line to the existing item. An added line goes with null
        // even if it carries an id, for example from the line it was made from.
        Json item = orderEditCartItem(line, added || !line.cartItemId ? Json(nullptr) : Json(*line.cartItemId), false);
        out.push_back(std::move(item));
    }
    return out;
}

// Checks the bracket, lets the buyer compare if it drops, then submits inside the guard. The state
// is checked again after the dialog, because the order or edit mode can change while it is open.
QCoro::Task<void> OrderEditController::requestChanges()
{
    if (!m_order || !isEditing())
        co_return;
    const AliveGuard alive = m_lifetime.guard();
    if (isClaimedGearLowerAfterEdits()) {
        // The submit guard is entered only at the end, so this flag covers the time spent pricing
        // before the dialog appears. Without it a second press would open a second dialog.
        if (m_requestCompareOpening)
            co_return;
        m_requestCompareOpening = true;
        const std::vector<CreatePoLine> lines = co_await workingLinesRepricedForCompare();
        if (!alive)
            co_return;
        // Cleared as soon as the prices are in, ahead of the early returns below. If it stayed
        // set, later presses would do nothing.
        m_requestCompareOpening = false;
        if (!m_order || !isEditing())
            co_return;
        double current = 0;
        double next = 0;
        OrderEditCompareDialog dialog;
        dialog.changesWording = true;
        dialog.rows = requestChangesCompareRows(lines, &current, &next);
        dialog.currentTotal = QStringLiteral("$") + formatCreatePoMoney(current);
        dialog.repriceTotal = QStringLiteral("$") + formatCreatePoMoney(next);
        const bool proceed = co_await ui().compare(std::move(dialog));
        if (!alive || !proceed)
            co_return;
    }
    if (!m_order || !isEditing())
        co_return;
    auto submit = [this]() -> QCoro::Task<void> { co_await submitRequestChanges(); };
    auto busy = [] { qCInfo(lcOrderEditActions).noquote() << "[OrderManagement] request changes already running"; };
    // The key names the order as well as the action, so a request running for one order does not
    // hold back another order's.
    const QString key = submitKey(QStringLiteral("request_changes"), m_order->buyerPoNumber);
    co_await m_container->read(submitGuardProvider).run(key, std::move(submit), busy);
}

// Sends the session's edits. A claimed order gets just the parts that differ, for the seller to
// answer; an unclaimed one is saved with its full header. The caller has checked that m_order is
// set. Early returns from the questions below send nothing and leave edit mode as it was.
QCoro::Task<void> OrderEditController::submitRequestChanges()
{
    const OrderEditOrder order = *m_order;
    const AliveGuard alive = m_lifetime.guard();
    const OrderEditAddress address = addressInUse();
    const QString poName = workingInternalPo();
    // The comparisons are made once, before the first wait, so the parts sent are judged against
    // the order as it stood when the buyer pressed.
    const bool nameChanged = poName != order.buyerInternalPo;
    const bool dateChanged = m_deliveryDateEdited && m_editDeliveryDate && m_editDeliveryDate != order.deliveryDate;
    const bool addressChanged = address != order.address;
    // Kept apart from addressChanged because only a new state or ZIP brings up the warning about
    // the seller. A corrected street line is sent without a question.
    const bool stateOrZipChanged = address.stateCode != order.address.stateCode || address.zip != order.address.zip;
    const std::optional<qint64> stateId = stateIdFor(address.stateCode);
    // Reuses a key left by a send whose outcome stayed unknown, so that the retry is recognized as
    // the same request. A fresh key is made only when none is pending.
    if (m_requestChangesKey.isEmpty())
        m_requestChangesKey = newIdempotencyKey();
    const QString onceKey = m_requestChangesKey;

    std::exception_ptr failure;
    try {
        if (order.isClaimed()) {
            // A product swapped on a placed line cannot be asked of the seller.
            for (const CreatePoLine& line : currentLinesForPricing()) {
                // This check runs before the first question and before any sending, so one swapped
                // product stops the request as a whole and no part of the changes goes out alone.
                // Added lines have no base and are free to have any product.
                const CreatePoLine* base = order.baseLine(line.lineNumber);
                if (base && order_edit_actions_detail::productIdText(line) != order_edit_actions_detail::productIdText(*base)) {
                    co_await ui().showError(
                        QStringLiteral("Line %1: the product of a claimed order's line cannot be changed. Undo that "
                                       "change, or cancel the line and add a new one.")
                            .arg(line.lineNumber));
                    co_return;
                }
            }
            if (stateOrZipChanged) {
                const bool proceed = co_await ui().confirm(
                    QStringLiteral("Changing the delivery destination may cause the seller to be unable to fulfill "
                                   "this order and cancel their order claim."),
                    QStringLiteral("Understood, Proceed with Change"), QStringLiteral("Cancel, Keep Current Destination"),
                    QStringLiteral("Hold up!"));
                // The question can stay open for long; the answer counts only for the order it was
                // asked about.
                if (!alive || !proceed || !stillFor(order.buyerPoNumber))
                    co_return;
            }
            // An unset optional means this part did not change. Date, address, lines and name are
            // each passed separately, so the request holds no values the buyer left alone.
            std::optional<Json> deliverBy;
            if (dateChanged) {
                deliverBy = Json::object();
                (*deliverBy)["delivery_date"] = orderEditShortDate(m_editDeliveryDate->date());
            }
            std::optional<Json> deliverTo;
            if (addressChanged) {
                deliverTo = Json::object();
                (*deliverTo)["line1"] = address.line1;
                (*deliverTo)["line2"] = address.line2 ? Json(*address.line2) : Json(nullptr);
                (*deliverTo)["city"] = address.city;
                (*deliverTo)["state_id"] = stateId ? Json(*stateId) : Json(nullptr);
                (*deliverTo)["zip"] = address.zip;
            }
            Json lines = addLinePayload();
            for (const Json& item : changedLinePayload())
                lines.push_back(item);
            // An empty array is turned into no argument, so a change of just the name or address
            // does not carry a list of lines.
            const std::optional<Json> linesArg = lines.empty() ? std::nullopt : std::optional<Json>(std::move(lines));
            const std::optional<QString> nameArg = nameChanged ? std::optional<QString>(poName) : std::nullopt;
            co_await m_container->read(orderEditDisputeCallsProvider)
                .submitClaimedRequestChanges(deliverBy, deliverTo, linesArg, nameArg, order.buyerPoNumber, onceKey);
        } else {
            // The saved addresses are read before the payload is built, and the order is checked
            // right after. The cart items and date below come from the members, so they would
            // belong to another order if the selection had changed.
            const std::vector<PoSavedAddress> saved = co_await backend().savedAddresses();
            if (!alive || !stillFor(order.buyerPoNumber))
                co_return;
            // A saved address picked in the form takes precedence over the id the order came with.
            // orderShippingDetails then settles the final id against the fields actually typed.
            const std::optional<QString> addressId =
                m_editSavedAddress ? std::optional<QString>(m_editSavedAddress->id) : order.deliveryAddressId;
            const Json shipping = orderShippingDetails(address, addressId, &saved);
            co_await service().submitEditUnclaimedOrder(unclaimedCartItems(), deliveryDateText(), poName,
                                                        order.buyerPoNumber, shipping, onceKey);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Any failure leaves edit mode and the working copy in place, so the buyer can press again
    // without typing the changes once more.
    if (failure) {
        if (isUnknownOutcome(failure)) {
            // Asked again and still unanswered: the key stays, so a new press cannot send them twice.
            co_await ui().showError(kChangesUnconfirmedMessage);
            co_return;
        }
        // A definite failure ends this request, so the next press counts as a new one and gets a
        // new key.
        m_requestChangesKey.clear();
        co_await showFailure(failure, QStringLiteral("Could not submit your changes — please try again."));
        co_return;
    }
    // If the buyer moved to another order while the request ran, the edit state now on hand is not
    // this order's and must not be cleared.
    if (stillFor(order.buyerPoNumber))
        clearEditState();
}

// ---- Cancellations ----

void OrderEditController::setCancelLineSelected(int lineNumber, bool selected)
{
    if (selected)
        m_selectedCancelLines.insert(lineNumber);
    else
        m_selectedCancelLines.remove(lineNumber);
    Q_EMIT changed();
}

// Asks once, then requests cancellation through the route that fits: a dispute for a claimed
// order, a direct cancel for an unclaimed one. Success changes nothing here; the new status comes
// in with the order's next value through setOrder.
QCoro::Task<void> OrderEditController::confirmAndCancelEntireOrder()
{
    if (!m_order)
        co_return;
    // The copy travels into the cancel step, so the order canceled is the one the question was
    // about, even if the selection changed while it was open.
    const OrderEditOrder order = *m_order;
    const AliveGuard alive = m_lifetime.guard();
    const bool yes = co_await ui().confirm(QStringLiteral("Are you sure you want to Cancel this entire order?"),
                                           QStringLiteral("Yes CANCEL ORDER"), QStringLiteral("No TAKE ME BACK"),
                                           std::nullopt);
    if (!alive || !yes)
        co_return;
    std::exception_ptr failure;
    auto cancel = [this, order]() -> QCoro::Task<void> {
        // Opening a cancellation has no action, counter id or fee yet. The same call with these
        // filled in is the buyer's reply in submitBuyerCancellationAction.
        const std::optional<QString> none;
        const std::optional<double> noFee;
        if (order.isClaimed()) {
            co_await m_container->read(orderEditDisputeCallsProvider)
                .submitOrderCancellationDispute(order.buyerPoNumber, none, none, noFee);
        } else if (!order.orderId.isEmpty()) {
            // No map of lines means the order as a whole; commitCancelLines passes a map to cancel
            // some of them.
            const std::optional<QMap<QString, QString>> wholeOrder;
            co_await service().submitCancelOrder(order.orderId, order.buyerPoNumber, kBuyerOrderCancel, wholeOrder);
        }
    };
    auto busy = [] {};
    try {
        co_await m_container->read(submitGuardProvider)
            .run(submitKey(QStringLiteral("cancel_order"), order.buyerPoNumber), std::move(cancel), busy);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive && failure)
        co_await showFailure(failure, QStringLiteral("Could not request cancellation."));
}

// Weighs what would be left after canceling the selection and compares its bracket with the
// order's. The caller uses the answer to decide whether a claimed order needs the compare dialog
// after the plain question.
bool OrderEditController::isClaimedGearLowerAfterCancel(const QSet<int>& selection) const
{
    if (!m_order || !m_order->currentVolumeBracket || !m_order->isClaimed())
        return false;
    const std::vector<WeightBracket> brackets = backend().weightBrackets();
    if (brackets.empty())
        return true;
    std::vector<CreatePoLine> remaining;
    for (const CreatePoLine& line : currentLinesForPricing()) {
        if (!selection.contains(line.lineNumber) && line.product)
            remaining.push_back(line);
    }
    // A weight that matches no bracket, such as when nothing is left, counts as bracket 0 and so
    // lies below any bracket from 1 up. With index 1 the bracket is 2, which is lower for an order
    // in bracket 3.
    const int index = findWeightBracketIndex(calculateTotalWeight(remaining), brackets);
    const int bracket = index < 0 ? 0 : index + 1;
    return bracket < *m_order->currentVolumeBracket;
}

// Builds the compare rows for a cancellation by repricing the lines that stay at their own,
// smaller weight. Both total pointers are written without a check and must not be null. They point
// into the caller's frame, which stays in place because the caller awaits the result. Exceptions
// pass through to the caller.
QCoro::Task<std::vector<OrderEditCompareRow>> OrderEditController::cancelCompareRows(QSet<int> selection,
                                                                                      bool includeCanceled,
                                                                                      double* currentTotal,
                                                                                      double* repriceTotal)
{
    std::vector<OrderEditCompareRow> rows;
    const OrderEditOrder order = *m_order;
    std::vector<CreatePoLine> lines;
    for (const CreatePoLine& line : order.createPoLines) {
        if (!line.product)
            continue;
        // Lines canceled earlier appear only on request, as muted rows with zero amounts; they
        // never count in the weight or the totals.
        if (order.canceledLines.contains(line.lineNumber) && !includeCanceled)
            continue;
        lines.push_back(line);
    }
    for (const CreatePoLine& line : addedLines()) {
        if (line.product)
            lines.push_back(line);
    }
    std::vector<CreatePoLine> remaining;
    for (const CreatePoLine& line : lines) {
        // Leaves out both the lines being canceled and those canceled before. Only these lines are
        // priced, and their weight alone decides the new prices.
        if (!selection.contains(line.lineNumber) && !order.canceledLines.contains(line.lineNumber))
            remaining.push_back(line);
    }
    const double weight = calculateTotalWeight(remaining);
    const AliveGuard alive = m_lifetime.guard();
    const double fee = co_await backend().brokenBundleFee();
    std::optional<QMap<QString, UnitPriceMap>> prices;
    // With nothing remaining there is nothing to price, so the request is skipped and the rows
    // below show zeros for the canceled lines.
    if (alive && !remaining.empty())
        prices = co_await fetchPoLinePrices(addressInUse(), remaining, weight);
    // Example: lines of 100 and 50, the second selected, the first repriced to 110. The current
    // total is 150 and the new one 110, with row variances of +10 and -50. A selected line adds to
    // the first total but not to the second.
    double current = 0;
    double reprice = 0;
    for (const CreatePoLine& line : lines) {
        const bool alreadyCanceled = order.canceledLines.contains(line.lineNumber);
        const double currentExt = alreadyCanceled ? 0 : line.extendedPrice.value_or(0);
        current += currentExt;
        OrderEditCompareRow row;
        row.lineNumber = line.lineNumber;
        row.description = line.description.value_or(QString());
        row.currentUnitPrice = line.unitPrice ? compareUnitPriceText(line.unitPrice, line.pricingUnit) : QStringLiteral("—");
        if (alreadyCanceled || selection.contains(line.lineNumber)) {
            row.currentQty = editQtyText(alreadyCanceled ? 0 : line.quantity.value_or(0)) + QLatin1Char(' ') +
                             line.quantityUnit.toUpper();
            row.repriceQty = QStringLiteral("0 ") + line.quantityUnit.toUpper();
            row.repriceUnitPrice = compareUnitPriceText(0, line.pricingUnit);
            row.repriceExtended = QStringLiteral("$ ") + formatCreatePoMoney(0);
            row.variance = varianceText(currentExt, 0);
            row.muted = true;
        } else {
            const QString number = QString::number(line.lineNumber);
            CreatePoLine priced = line;
            if (prices && prices->contains(number))
                priced = priceLine(line, prices->value(number), fee, weight);
            // When no new price came for a line it falls back to the price and amount it already
            // has, so a gap in the answer does not show as a free line.
            const std::optional<double> unitPrice = priced.unitPrice ? priced.unitPrice : line.unitPrice;
            double ext = priced.extendedPrice.value_or(line.extendedPrice.value_or(0));
            // A remaining line keeps its quantity: at the same unit price it keeps
            // the order's own total, which the server rounded its way.
            if (line.extendedPrice && sameUnitPrice(line.unitPrice, unitPrice))
                ext = *line.extendedPrice;
            reprice += ext;
            row.currentQty = editQtyText(line.quantity) + QLatin1Char(' ') + line.quantityUnit.toUpper();
            row.repriceQty = row.currentQty;
            row.repriceUnitPrice = compareUnitPriceText(unitPrice, line.pricingUnit);
            row.repriceExtended = QStringLiteral("$ ") + formatCreatePoMoney(ext);
            row.variance = varianceText(currentExt, ext);
        }
        rows.push_back(std::move(row));
    }
    *currentTotal = current;
    *repriceTotal = reprice;
    co_return rows;
}

// An unclaimed order goes directly to the compare dialog, which is also its confirmation. A
// claimed one gets a plain question first, then the dialog only if its volume bracket would drop.
// Nothing is sent until the last question is answered with yes.
QCoro::Task<void> OrderEditController::submitCancelSelectedLines()
{
    if (!m_order || m_selectedCancelLines.isEmpty())
        co_return;
    // Copied so that ticks changed while a dialog is open do not alter what the buyer agreed to
    // cancel.
    const QSet<int> selection = m_selectedCancelLines;
    const bool claimed = m_order->isClaimed();
    const AliveGuard alive = m_lifetime.guard();
    bool proceed = false;
    bool compare = !claimed;
    if (claimed) {
        proceed = co_await ui().confirm(QStringLiteral("Are you sure you want to CANCEL selected lines?"),
                                        QStringLiteral("Yes CANCEL LINES"), QStringLiteral("No TAKE ME BACK"), std::nullopt);
        if (!alive || !proceed || !m_order)
            co_return;
        compare = isClaimedGearLowerAfterCancel(selection);
    }
    if (compare) {
        double current = 0;
        double reprice = 0;
        OrderEditCompareDialog dialog;
        dialog.changesWording = claimed;
        std::exception_ptr failure;
        try {
            dialog.rows = co_await cancelCompareRows(selection, !claimed, &current, &reprice);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // A failed comparison stops the cancellation, as the buyer has not seen the new
            // amounts. The message needs the controller, so it is shown only while that still
            // exists.
            if (alive)
                co_await showFailure(failure, QStringLiteral("Could not cancel the selected lines."));
            co_return;
        }
        if (!alive || !m_order)
            co_return;
        dialog.currentTotal = QStringLiteral("$") + formatCreatePoMoney(current);
        dialog.repriceTotal = QStringLiteral("$") + formatCreatePoMoney(reprice);
        proceed = co_await ui().compare(std::move(dialog));
        if (!alive || !proceed || !m_order)
            co_return;
    }
    auto commit = [this, selection, claimed]() -> QCoro::Task<void> { co_await commitCancelLines(selection, claimed); };
    auto busy = [] {};
    const QString key = submitKey(QStringLiteral("cancel_lines"), m_order->buyerPoNumber);
    co_await m_container->read(submitGuardProvider).run(key, std::move(commit), busy);
}

// Runs inside the submit guard with the selection the buyer confirmed. On failure it returns
// before the cleanup, so the ticks and the lines' edits remain for another try.
QCoro::Task<void> OrderEditController::commitCancelLines(QSet<int> selection, bool claimed)
{
    const OrderEditOrder order = *m_order;
    // QSet has no defined order; sorting makes the entries go out by line number each time.
    QList<int> ordered = selection.values();
    std::sort(ordered.begin(), ordered.end());
    const AliveGuard alive = m_lifetime.guard();
    std::exception_ptr failure;
    try {
        if (claimed) {
            std::vector<OrderEditCancelLineEntry> entries;
            for (int n : ordered) {
                // The unit sent is the one in the working copy: a placed line with its override
                // applied, or the override itself for an added line.
                QString unit;
                if (const CreatePoLine* base = order.baseLine(n))
                    unit = effectiveLine(*base).quantityUnit;
                else if (edit().state().linePriceOverrides.contains(n))
                    unit = edit().state().linePriceOverrides.value(n).quantityUnit;
                entries.push_back({n, unit});
            }
            co_await m_container->read(orderEditDisputeCallsProvider).submitClaimedCancelLines(entries, order.buyerPoNumber);
        } else {
            // Without an order id there is nothing to address the request to. The return also
            // skips the cleanup, so the selection stays ticked.
            if (order.orderId.isEmpty())
                co_return;
            QMap<QString, QString> lineIds;
            // The request wants a map from the line number, as text, to the line's cart item id.
            for (int n : ordered) {
                const CreatePoLine* base = order.baseLine(n);
                lineIds.insert(QString::number(n), base && base->cartItemId ? *base->cartItemId : QString());
            }
            co_await service().submitCancelOrder(order.orderId, order.buyerPoNumber, kBuyerOrderCancel, lineIds);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        co_await showFailure(failure, QStringLiteral("Could not cancel the selected lines."));
        co_return;
    }
    // Edit mode stays: the buyer's other unsent changes are kept; the canceled
    // lines leave the working copy when the order's update arrives.
    for (int n : selection) {
        m_selectedCancelLines.remove(n);
        endLineQuantityEditSession(n);
        purgeUndoForLine(n);
        edit().clearLinePriceOverride(n);
    }
    Q_EMIT changed();
}

// ---- Dispute replies ----

QString OrderEditController::replyUnit(int lineNumber) const
{
    // The unit of the latest offer wins over the original one, and an empty unit counts as
    // missing. With latest empty and original "ft" the reply uses "FT"; with neither it uses "PC".
    if (!m_order || !m_order->lineDisputes.contains(lineNumber))
        return QStringLiteral("PC");
    const DisputeLineInfo& info = m_order->lineDisputes[lineNumber];
    if (info.latestQtyUnit && !info.latestQtyUnit->isEmpty())
        return info.latestQtyUnit->toUpper();
    if (info.originalQtyUnit && !info.originalQtyUnit->isEmpty())
        return info.originalQtyUnit->toUpper();
    return QStringLiteral("PC");
}

// The common path of all line replies. The caller's step makes the actual call and receives the
// dispute's counter id, read here before the first wait so the reply refers to the offer the buyer
// saw. A line without a dispute sends nothing.
QCoro::Task<void> OrderEditController::submitLineDisputeAction(int lineNumber, QString action, DisputeStep step)
{
    if (!m_order || !m_order->lineDisputes.contains(lineNumber))
        co_return;
    const QString counterId = m_order->lineDisputes[lineNumber].counterId;
    const QString po = m_order->buyerPoNumber;
    const AliveGuard alive = m_lifetime.guard();
    std::exception_ptr failure;
    // run() returns normally both when the reply was sent and when the guard turned the press away
    // because one was running. The flag, set after the step completes, tells the two apart, so a
    // refused press does not mark the line as answered.
    bool sent = false;
    bool* sentFlag = &sent;
    auto send = [this, step, counterId, sentFlag]() -> QCoro::Task<void> {
        co_await step(m_container->read(orderEditDisputeCallsProvider), counterId);
        *sentFlag = true;
    };
    auto busy = [action, lineNumber] {
        qCInfo(lcOrderEditActions).noquote() << "[OrderManagement] line reply already running" << lineNumber << action;
    };
    const QString key = submitKey(QStringLiteral("dispute.line") + QString::number(lineNumber), po);
    try {
        co_await m_container->read(submitGuardProvider).run(key, std::move(send), busy);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        co_await showFailure(failure, QStringLiteral("Could not submit that response — please try again."));
        co_return;
    }
    if (sent) {
        // Marked only after a completed send, so after a failure the buyer can still reply to the
        // line.
        m_answeredDisputeLines.insert(lineNumber);
        Q_EMIT changed();
    }
}

QCoro::Task<void> OrderEditController::lineDisputeAccept(int n)
{
    // Without an order the number is empty, but it is never sent: submitLineDisputeAction returns
    // before running the step. The other short replies below rely on the same check.
    const QString po = m_order ? m_order->buyerPoNumber : QString();
    DisputeStep step =
        [n, po](OrderEditDisputeCalls& calls, QString id) -> QCoro::Task<void> {
                                         co_await calls.submitLineAccept(id, n, po);
                                     };
    co_await submitLineDisputeAction(n, QStringLiteral("accept"), std::move(step));
}

// Sends the buyer's counter offer for one line. On a claimed order with a volume bracket it first
// works out the order's weight with the offered quantity; without a bracket list, or if the
// bracket holds, the counter goes out with no dialog.
QCoro::Task<void> OrderEditController::lineDisputeCounter(int n, std::optional<double> qty, QString qtyUnit,
                                                          std::optional<QString> deliveryDate)
{
    if (!m_order || !m_order->lineDisputes.contains(n))
        co_return;
    const QString po = m_order->buyerPoNumber;
    const AliveGuard alive = m_lifetime.guard();
    // A counter that drops the order's volume bracket shows the repriced order first.
    if (m_order->currentVolumeBracket && m_order->isClaimed()) {
        const std::vector<WeightBracket> brackets = backend().weightBrackets();
        if (!brackets.empty()) {
            std::vector<CreatePoLine> working = currentLinesForPricing();
            // The offer is put into a local copy of the lines, so the weight reflects it while the
            // working copy stays unchanged if the buyer declines.
            for (CreatePoLine& line : working) {
                if (line.lineNumber == n)
                    line = line.copyWith({.quantity = qty, .quantityUnit = qtyUnit});
            }
            const double weight = calculateTotalWeight(working);
            const int index = findWeightBracketIndex(weight, brackets);
            const int bracket = index < 0 ? 0 : index + 1;
            // Only a drop asks. If the order is in bracket 3 and the offer brings the weight to
            // index 1, that is bracket 2 and the dialog opens; at index 2 it is bracket 3 and it
            // does not.
            if (bracket < *m_order->currentVolumeBracket) {
                OrderEditCompareDialog dialog;
                dialog.changesWording = true;
                double current = 0;
                double reprice = 0;
                try {
                    const double fee = co_await backend().brokenBundleFee();
                    // Lines without a product cannot be priced; they still get a row further down
                    // with the amounts they carry.
                    std::vector<CreatePoLine> priced;
                    for (const CreatePoLine& line : working) {
                        if (line.product)
                            priced.push_back(line);
                    }
                    const auto prices = co_await fetchPoLinePrices(addressInUse(), priced, weight);
                    // The rows read the placed lines from m_order, which may have been dropped
                    // while the fee and prices were being fetched.
                    if (!alive || !m_order)
                        co_return;
                    for (const CreatePoLine& line : working) {
                        const CreatePoLine* base = m_order->baseLine(line.lineNumber);
                        // A line that is not in the placed order is compared with itself before
                        // repricing, so its variance shows the effect of the new price alone and
                        // its full amount counts in both totals.
                        const CreatePoLine& b = base ? *base : line;
                        CreatePoLine repriced = line;
                        const QString number = QString::number(line.lineNumber);
                        if (line.product && prices && prices->contains(number))
                            repriced = priceLine(line, prices->value(number), fee, weight);
                        const double baseExt = b.extendedPrice.value_or(0);
                        const double ext = repriced.extendedPrice.value_or(0);
                        current += baseExt;
                        reprice += ext;
                        OrderEditCompareRow row;
                        row.lineNumber = line.lineNumber;
                        row.description = line.description.value_or(QString());
                        row.currentQty = editQtyText(b.quantity) + QLatin1Char(' ') + b.quantityUnit.toUpper();
                        row.repriceQty = editQtyText(line.quantity) + QLatin1Char(' ') + line.quantityUnit.toUpper();
                        row.currentUnitPrice = compareUnitPriceText(b.unitPrice, b.pricingUnit);
                        row.repriceUnitPrice = compareUnitPriceText(repriced.unitPrice, b.pricingUnit);
                        row.repriceExtended = QStringLiteral("$ ") + formatCreatePoMoney(ext);
                        row.variance = varianceText(baseExt, ext);
                        dialog.rows.push_back(std::move(row));
                    }
                } catch (const std::exception& error) {
                    qCWarning(lcOrderEditActions).noquote() << "[OM_REPRICE] counter compare failed: " << error.what();
                    co_return; // the counter is not submitted
                }
                dialog.currentTotal = QStringLiteral("$") + formatCreatePoMoney(current);
                dialog.repriceTotal = QStringLiteral("$") + formatCreatePoMoney(reprice);
                const bool proceed = co_await ui().compare(std::move(dialog));
                if (!alive || !proceed)
                    co_return;
            }
        }
    }
    // The step is a coroutine that runs later inside the guard, so it captures the offer by value
    // and not by reference to this method's parameters.
    DisputeStep step =
        [n, po, qty, qtyUnit, deliveryDate](OrderEditDisputeCalls& calls, QString id) -> QCoro::Task<void> {
            co_await calls.submitLineCounter(id, deliveryDate, n, po, qty, qtyUnit);
        };
    co_await submitLineDisputeAction(n, QStringLiteral("counter"), std::move(step));
}

QCoro::Task<void> OrderEditController::lineDisputeCancelLine(int n)
{
    const QString po = m_order ? m_order->buyerPoNumber : QString();
    DisputeStep step =
        [n, po](OrderEditDisputeCalls& calls, QString id) -> QCoro::Task<void> {
                                         co_await calls.submitLineCancel(id, n, po);
                                     };
    co_await submitLineDisputeAction(n, QStringLiteral("cancel_line"), std::move(step));
}

QCoro::Task<void> OrderEditController::lineDisputeRevertToOriginal(int n)
{
    const QString po = m_order ? m_order->buyerPoNumber : QString();
    DisputeStep step =
        [n, po](OrderEditDisputeCalls& calls, QString id) -> QCoro::Task<void> {
                                         co_await calls.submitLineRevertToOriginal(id, n, po);
                                     };
    co_await submitLineDisputeAction(n, QStringLiteral("revert_to_original"), std::move(step));
}

QCoro::Task<void> OrderEditController::lineDisputeAcceptRestockingFee(int n)
{
    const QString po = m_order ? m_order->buyerPoNumber : QString();
    // Taken when the buyer presses, from the dispute as it is shown at that moment; a later value
    // of the order does not change the unit of a reply already under way.
    const QString unit = replyUnit(n);
    DisputeStep step =
        [n, po, unit](OrderEditDisputeCalls& calls, QString id) -> QCoro::Task<void> {
                                         co_await calls.submitLineAcceptRestockingFee(id, n, po, unit);
                                     };
    co_await submitLineDisputeAction(n, QStringLiteral("accept_fee"), std::move(step));
}

QCoro::Task<void> OrderEditController::lineDisputeRescindRestockingFee(int n)
{
    const QString po = m_order ? m_order->buyerPoNumber : QString();
    const QString unit = replyUnit(n);
    DisputeStep step =
        [n, po, unit](OrderEditDisputeCalls& calls, QString id) -> QCoro::Task<void> {
                                         co_await calls.submitLineRescindRestockingFee(id, n, po, unit);
                                     };
    co_await submitLineDisputeAction(n, QStringLiteral("rescind_fee"), std::move(step));
}

// Lets the buyer answer a line's restocking fee with another amount. Skipping the amount accepts
// the fee as offered, and closing the dialog without an answer sends nothing.
QCoro::Task<void> OrderEditController::openLineRestockingFeeCounterDialog(int n)
{
    if (!m_order || !m_order->lineDisputes.contains(n))
        co_return;
    OrderEditFeeDialog dialog;
    dialog.orderLevel = false;
    dialog.total = m_order->lineDisputes[n].originalLineTotal.value_or(0);
    dialog.offerSkip = true;
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<OrderEditFeeAnswer> answer = co_await ui().restockingFee(dialog);
    if (!alive || !answer || !m_order)
        co_return;
    if (answer->skipped) {
        co_await lineDisputeAcceptRestockingFee(n);
        co_return;
    }
    bool ok = false;
    double fee = answer->amountText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(fee))
        fee = 0;
    const QString po = m_order->buyerPoNumber;
    const QString unit = replyUnit(n);
    DisputeStep step =
        [n, po, unit, fee](OrderEditDisputeCalls& calls, QString id) -> QCoro::Task<void> {
                                         co_await calls.submitLineAcceptCancelWithRestockingFee(id, n, po, unit, fee);
                                     };
    co_await submitLineDisputeAction(n, QStringLiteral("counter_fee"), std::move(step));
}

// The order-level counterpart of the line dialog, used both for a first counter and for changing
// one already made. Skipping is offered only for the first, where it accepts the seller's latest
// fee.
QCoro::Task<void> OrderEditController::openBuyerRestockingFeeCounterDialog(bool isEditing)
{
    if (!m_order)
        co_return;
    OrderEditFeeDialog dialog;
    dialog.isEditing = isEditing;
    dialog.orderLevel = true;
    dialog.total = m_order->originalAmount.value_or(0);
    dialog.offerSkip = !isEditing;
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<OrderEditFeeAnswer> answer = co_await ui().restockingFee(dialog);
    if (!alive || !answer || !m_order)
        co_return;
    if (answer->skipped) {
        if (isEditing)
            co_return;
        // Accepting repeats the fee last on the table, so the reply states which amount was
        // agreed; with no dispute or no fee it goes without one.
        const std::optional<double> latest =
            m_order->cancelOrderDispute ? m_order->cancelOrderDispute->latestFee : std::nullopt;
        co_await submitBuyerCancellationAction(QStringLiteral("accept"), latest);
        co_return;
    }
    bool ok = false;
    const double parsed = answer->amountText.trimmed().toDouble(&ok);
    // Text that is not a finite number is passed on as no fee, which keeps it distinct from a fee
    // of 0 the buyer typed.
    const std::optional<double> fee = ok && std::isfinite(parsed) ? std::optional<double>(parsed) : std::nullopt;
    co_await submitBuyerCancellationAction(isEditing ? QStringLiteral("edit_counter") : QStringLiteral("counter"), fee);
}

// Sends the buyer's reply in a cancellation dispute: accept, counter or a changed counter. All
// three share one guard key per order, so two different replies cannot be under way at the same
// time.
QCoro::Task<void> OrderEditController::submitBuyerCancellationAction(QString action, std::optional<double> restockingFee)
{
    if (!m_order)
        co_return;
    const QString po = m_order->buyerPoNumber;
    // Read before the first wait, so the reply goes to the counter that was on screen even if a
    // newer one arrives during the send.
    const QString counterId = m_order->cancelOrderDispute ? m_order->cancelOrderDispute->counterId : QString();
    const AliveGuard alive = m_lifetime.guard();
    std::exception_ptr failure;
    bool sent = false;
    bool* sentFlag = &sent;
    auto send = [this, po, action, counterId, restockingFee, sentFlag]() -> QCoro::Task<void> {
        const std::optional<QString> actionArg = action;
        const std::optional<QString> counterArg = counterId;
        co_await m_container->read(orderEditDisputeCallsProvider)
            .submitOrderCancellationDispute(po, actionArg, counterArg, restockingFee);
        *sentFlag = true;
    };
    auto busy = [] {};
    try {
        co_await m_container->read(submitGuardProvider).run(submitKey(QStringLiteral("dispute.cancel_order"), po),
                                                            std::move(send), busy);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        co_await showFailure(failure, QStringLiteral("Could not submit your response."));
        co_return;
    }
    if (sent) {
        // Set only when the send itself completed. A press the guard turned away also returns
        // without an exception and must not count as an answer.
        m_cancellationActionSubmitted = true;
        Q_EMIT changed();
    }
}

} // namespace ferrolyn
