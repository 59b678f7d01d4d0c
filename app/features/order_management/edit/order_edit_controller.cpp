/*
 * Keeps the working copy of one order while it is edited, and keeps its prices and charges in step
 * with the backend. A line is read in layers: the server's line, then a display copy or a buyer's
 * override from the edit notifier, then a quantity still being typed. Header edits are optional
 * members that fall back to the order's own values. A changed state or zip starts a zip check and
 * a repricing, and a completed repricing schedules the charges. Repricing, seeding and charges
 * note the order number before they wait and drop the reply if the order or edit mode has changed.
 */
#include "features/order_management/edit/order_edit_controller.h"

#include "core/providers/core_providers.h"
#include "features/order_management/edit/order_edit_leave.h"
#include "features/order_management/edit/order_edit_service.h"
#include "features/order_management/edit/order_edit_state.h"
#include "ui/desktop/shell/restart_flush.h"

#include <QLoggingCategory>

#include <algorithm>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcOrderEdit, "ferrolyn.order_management.edit_panel")

namespace order_edit_controller_detail {

// What a reply priced a line for: a line whose inputs moved since is left to its own commit.
struct PricingInputs {
    std::optional<double> quantity;
    QString quantityUnit;
    QString pricingUnit;
    std::optional<Json> productId;
    bool operator==(const PricingInputs&) const = default;
};

// Two results are compared to learn whether a price reply still fits a line. The product id stays
// in its JSON form, and a line without a product or without that key has none.
PricingInputs pricingInputsOf(const CreatePoLine& line)
{
    PricingInputs in;
    in.quantity = line.quantity;
    in.quantityUnit = line.quantityUnit;
    in.pricingUnit = line.pricingUnit;
    if (line.product && line.productRow().contains("Product_ID"))
        in.productId = line.productRow()["Product_ID"];
    return in;
}

// What the server may change on a line; a change of any under an override is marked.
bool serverLineDiffers(const CreatePoLine& a, const CreatePoLine& b)
{
    return pricingInputsOf(a) != pricingInputsOf(b) || a.description != b.description ||
           a.cartItemId != b.cartItemId || a.deliveryDate != b.deliveryDate || a.domesticOnly != b.domesticOnly ||
           a.unitPrice != b.unitPrice || a.extendedPrice != b.extendedPrice;
}

// The whole number 42, the float 42.0 and the text " 42 " all give 42. The float 42.5, the text
// "42a", a null and a missing key give none, and fetchPoLinePrices leaves such a line out of its
// request.
std::optional<qint64> productIdOf(const CreatePoLine& line)
{
    if (!line.product)
        return std::nullopt;
    const Json& row = line.productRow();
    // The key is tested before it is read, because reading a missing key through a const object is
    // not allowed.
    if (!row.contains("Product_ID"))
        return std::nullopt;
    const Json& id = row["Product_ID"];
    if (id.is_number_integer())
        return id.get<qint64>();
    if (id.is_number_float()) {
        const double v = id.get<double>();
        if (v == double(qint64(v)))
            return qint64(v);
        return std::nullopt;
    }
    if (id.is_string()) {
        bool ok = false;
        const qint64 v = fromStd(id.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

} // namespace order_edit_controller_detail

using order_edit_controller_detail::pricingInputsOf;
using order_edit_controller_detail::productIdOf;

// Registers this panel under its own address, with callbacks for its snapshot, its order and its
// save at shutdown. These capture `this`, so the registration must not outlast the controller.
OrderEditController::OrderEditController(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(&container)
{
    auto& registry = container.read(orderManagementEditSnapshotRegistryProvider);
    registry.registerPanel(
        this, [this] { return editSnapshot(); }, [this] { return m_order; },
        [this]() -> QCoro::Task<void> { return exitSaveForShutdown(); });
    // The pointer serves as the key for unregistering. The container is held by QPointer because
    // it may already be gone when this callback runs.
    const OrderEditController* self = this;
    const QPointer<ProviderContainer> c = &container;
    m_registration = ListenerHandle([c, self] {
        if (c)
            c->read(orderManagementEditSnapshotRegistryProvider).unregister(self);
    });
    // Quit and restart release an order held for editing (the router's guard cannot ask then).
    RestartFlushRegistry::Flusher flush = [c]() -> QCoro::Task<void> {
        if (c)
            co_await flushOrderManagementEditForExit(*c);
    };
    // The flusher captures the container and not this controller, so it does not depend on the
    // panel still existing.
    m_exitFlusher = container.read(restartFlushRegistryProvider).registerFlusher(QStringLiteral("orderManagementEdit"), flush);
}

// The callback of the charges timer captures this controller, so the timer is cancelled before the
// members go.
OrderEditController::~OrderEditController()
{
    m_chargesDebounce.cancel();
    m_qtyJustCommittedTimers.clear();
    m_qtyUnitDebounce.clear();
}

// Like the accessors below, this reads through m_container without a test, so the container must
// still exist when it is called.
OrderManagementEditNotifier& OrderEditController::edit() const
{
    return m_container->read(orderManagementEditProvider);
}

OrderEditBackend& OrderEditController::backend() const
{
    return m_container->read(orderEditBackendProvider);
}

OrderEditUi& OrderEditController::ui() const
{
    return m_container->read(orderEditUiProvider);
}

OrderManagementEditService& OrderEditController::service() const
{
    return m_container->read(orderManagementEditServiceProvider);
}

Scheduler& OrderEditController::scheduler() const
{
    return m_container->read(schedulerProvider);
}

bool OrderEditController::isEditing() const
{
    return edit().state().isEditing;
}

const OrderManagementEditState& OrderEditController::editState() const
{
    return edit().state();
}

// For example, action "submit" on order "A7" gives "order.A7.submit".
QString OrderEditController::submitKey(const QString& action, const QString& poNumber)
{
    // The order-management guard's key form ("order.<po>.<action>"), so the screens' busy flags follow.
    return QStringLiteral("order.") + poNumber + QLatin1Char('.') + action;
}

// Orders are the same when their buyer PO numbers are equal. Another order, or none, ends edit
// mode and clears the per-order edits; a refresh of the same order keeps them and compares the two
// versions.
void OrderEditController::setOrder(std::optional<OrderEditOrder> order)
{
    const bool sameOrder = m_order && order && m_order->buyerPoNumber == order->buyerPoNumber;
    if (!sameOrder) {
        if (m_order && isEditing())
            edit().exitEditMode();
        m_order = std::move(order);
        resetPerOrder();
        Q_EMIT changed();
        return;
    }
    // This must run before the move below, as it needs both the old and the new server version of
    // each line.
    if (isEditing())
        markChangedUnderOverrides(*m_order, *order);
    m_order = std::move(order);
    Q_EMIT changed();
}

// An overridden line counts as changed when it appears in or disappears from the order, is newly
// canceled, or differs in a server field. A line added during editing is in neither version, so it
// is not marked unless it becomes canceled.
void OrderEditController::markChangedUnderOverrides(const OrderEditOrder& previous, const OrderEditOrder& next)
{
    const auto& overrides = edit().state().linePriceOverrides;
    // The numbers are collected first and reported in one call, so the notifier is not called
    // while its override map is being walked.
    QSet<int> changedLines;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        const CreatePoLine* before = previous.baseLine(it.key());
        const CreatePoLine* after = next.baseLine(it.key());
        const bool canceledNow = next.canceledLines.contains(it.key()) && !previous.canceledLines.contains(it.key());
        if ((before == nullptr) != (after == nullptr) || canceledNow ||
            (before && after && order_edit_controller_detail::serverLineDiffers(*before, *after)))
            changedLines.insert(it.key());
    }
    if (!changedLines.isEmpty()) {
        qCInfo(lcOrderEdit).noquote() << "[OM_DETAIL] server changed" << changedLines.size()
                                      << "edited lines of" << next.buyerPoNumber;
        edit().markChangedUnderOverride(changedLines);
    }
    // A display copy of a line the server changed is stale: the server's line shows
    // until the next repricing.
    const QList<int> shown = edit().state().displayPriceOverrides.keys();
    // keys() returns a separate list, so removing entries from the map inside the loop does not
    // disturb it.
    for (int n : shown) {
        const CreatePoLine* before = previous.baseLine(n);
        const CreatePoLine* after = next.baseLine(n);
        if (!before || !after || order_edit_controller_detail::serverLineDiffers(*before, *after))
            edit().clearDisplayPriceOverride(n);
    }
}

// The override itself stays in force; just the mark set by markChangedUnderOverrides is taken off.
void OrderEditController::keepOverrideOf(int lineNumber)
{
    edit().clearChangedUnderOverride(lineNumber);
}

// Both price layers are removed, so effectiveLine falls back to the order's line. The line's
// quantity session and undo entries are dealt with first, so that neither puts the dropped edit
// back on top.
void OrderEditController::takeServerLine(int lineNumber)
{
    endLineQuantityEditSession(lineNumber);
    purgeUndoForLine(lineNumber);
    edit().clearLinePriceOverride(lineNumber);
    edit().clearDisplayPriceOverride(lineNumber);
    Q_EMIT changed();
}

// Several of these maps are keyed by line number, and line numbers repeat between orders. An entry
// left behind would apply to the line with the same number in the next order, so new per-order
// state must be cleared here too.
void OrderEditController::resetPerOrder()
{
    m_editInternalPo.reset();
    m_editDeliveryDate.reset();
    m_deliveryDateEdited = false;
    m_editAddress.reset();
    m_editSavedAddress.reset();
    m_undoStack.clear();
    m_pendingQtyByLine.clear();
    m_qtyBeforeEditByLine.clear();
    m_productTagBeforeEditByLine.clear();
    m_qtyJustCommittedLines.clear();
    m_qtyJustCommittedTimers.clear();
    m_qtyUnitDebounce.clear();
    m_selectedCancelLines.clear();
    m_chargesDebounce.cancel();
    m_answeredDisputeLines.clear();
    m_cancellationActionSubmitted = false;
}

// ---- Working copy ----

CreatePoLine OrderEditController::effectiveLine(const CreatePoLine& line) const
{
    // An override wins over a display copy, and a display copy over the line passed in. A pending
    // quantity is then laid over the winner: with 10 on the server line, 12 in an override and 15
    // pending, the result is the override with quantity 15.
    const auto& s = edit().state();
    CreatePoLine out = s.linePriceOverrides.contains(line.lineNumber)     ? s.linePriceOverrides.value(line.lineNumber)
                       : s.displayPriceOverrides.contains(line.lineNumber) ? s.displayPriceOverrides.value(line.lineNumber)
                                                                           : line;
    if (m_pendingQtyByLine.contains(line.lineNumber))
        out = out.copyWith({.quantity = m_pendingQtyByLine.value(line.lineNumber)});
    return out;
}

// Gives none without an order, and for a number that is neither in the order nor overridden.
std::optional<CreatePoLine> OrderEditController::currentLine(int lineNumber) const
{
    if (!m_order)
        return std::nullopt;
    if (const CreatePoLine* base = m_order->baseLine(lineNumber))
        return effectiveLine(*base);
    // A number with no server line can still belong to a line added during editing, which exists
    // just as an override.
    const auto& overrides = edit().state().linePriceOverrides;
    if (overrides.contains(lineNumber))
        return overrides.value(lineNumber);
    return std::nullopt;
}

// An override whose number has no server line is an added line; this is the sole sign that tells
// it from an edited one.
std::vector<CreatePoLine> OrderEditController::addedLines() const
{
    std::vector<CreatePoLine> out;
    if (!m_order)
        return out;
    const auto& overrides = edit().state().linePriceOverrides;
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) { // QMap: ascending line numbers
        if (m_order->baseLine(it.key()))
            continue;
        CreatePoLine line = it.value();
        if (m_pendingQtyByLine.contains(it.key()))
            line = line.copyWith({.quantity = m_pendingQtyByLine.value(it.key())});
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<CreatePoLine> OrderEditController::currentLinesForPricing() const
{
    std::vector<CreatePoLine> out;
    if (!m_order)
        return out;
    for (const CreatePoLine& line : m_order->createPoLines) {
        if (!m_order->canceledLines.contains(line.lineNumber))
            out.push_back(effectiveLine(line));
    }
    // The list returned by addedLines() lives until the loop ends and nothing else holds it, so
    // its lines can be moved out.
    for (CreatePoLine& line : addedLines())
        out.push_back(std::move(line));
    return out;
}

// Uses the working lines, so typed quantities that are not yet committed count, and canceled
// server lines do not.
double OrderEditController::currentTotalWeight() const
{
    return calculateTotalWeight(currentLinesForPricing());
}

double OrderEditController::currentMaterialTotal() const
{
    return calculateMaterialTotalPrice(currentLinesForPricing()).materialTotal;
}

// The async steps compare this value before and after waiting to see whether their reply is still
// wanted. Without an order it is a default address.
OrderEditAddress OrderEditController::addressInUse() const
{
    if (m_editAddress)
        return *m_editAddress;
    return m_order ? m_order->address : OrderEditAddress{};
}

QString OrderEditController::workingInternalPo() const
{
    if (m_editInternalPo)
        return *m_editInternalPo;
    return m_order ? m_order->buyerInternalPo : QString();
}

std::optional<QDateTime> OrderEditController::workingDeliveryDate() const
{
    // Both the flag and a date are needed; otherwise the order's own date shows.
    if (m_deliveryDateEdited && m_editDeliveryDate)
        return m_editDeliveryDate;
    return m_order ? m_order->deliveryDate : std::nullopt;
}

// Gives none without an order. The values are the working ones, so edits that are not yet saved
// are included.
std::optional<OrderEditSnapshot> OrderEditController::editSnapshot() const
{
    if (!m_order)
        return std::nullopt;
    OrderEditSnapshot s;
    s.internalPo = workingInternalPo();
    s.deliveryDate = workingDeliveryDate();
    s.address = addressInUse();
    s.deliveryAddressId = m_editSavedAddress ? std::optional<QString>(m_editSavedAddress->id) : m_order->deliveryAddressId;
    s.lines = currentLinesForPricing();
    return s;
}

// Called after an await: the order may have been replaced or closed, or edit mode left, while the
// request ran.
bool OrderEditController::stillFor(const QString& poNumber) const
{
    return isEditing() && m_order && m_order->buyerPoNumber == poNumber;
}

std::optional<qint64> OrderEditController::stateIdFor(const QString& code) const
{
    for (const StateRef& state : backend().states()) {
        if (state.code == code)
            return state.id;
    }
    return std::nullopt;
}

// ---- Header ----

void OrderEditController::setInternalPo(const QString& text)
{
    if (!isEditing() || text == workingInternalPo())
        return;
    // The optional is saved rather than the text shown. Undoing the first edit then makes it empty
    // again, and the order's own value shows through.
    const std::optional<QString> previous = m_editInternalPo;
    m_editInternalPo = text;
    pushUndo({.undo = [this, previous] { m_editInternalPo = previous; }});
}

void OrderEditController::setDeliveryDate(const QDateTime& date)
{
    if (!isEditing())
        return;
    const std::optional<QDateTime> previous = m_editDeliveryDate;
    const bool previousEdited = m_deliveryDateEdited;
    m_editDeliveryDate = date;
    m_deliveryDateEdited = true;
    // The date and its flag are restored together, because workingDeliveryDate uses the edited
    // date just when both are set.
    pushUndo({.undo =
                  [this, previous, previousEdited] {
                      m_editDeliveryDate = previous;
                      m_deliveryDateEdited = previousEdited;
                  },
              .field = OrderEditUndoField::headerDeliveryDate,
              .previousValue = previous});
}

void OrderEditController::onAddressReported(const OrderEditAddress& address)
{
    if (!isEditing() || address == addressInUse())
        return;
    // The old values are taken before applyAddressChange overwrites them. `previousEdit` may be
    // empty and restores the member as it was, while `previous` is the full address that the zip
    // check and the repricing need on undo.
    const OrderEditAddress previous = addressInUse();
    const std::optional<OrderEditAddress> previousEdit = m_editAddress;
    const std::optional<OrderEditSavedAddressOption> previousSaved = m_editSavedAddress;
    applyAddressChange(previous, address);
    pushUndo({.undo = [this, previousEdit, previousSaved, previous] {
        m_editAddress = previousEdit;
        m_editSavedAddress = previousSaved;
        launchDetached(QStringLiteral("orderEditUndoAddress"), validateStateZip(previous));
        launchDetached(QStringLiteral("orderEditUndoAddressReprice"), repriceAllPricedLines(previous));
    }});
}

void OrderEditController::onSavedAddressSelected(const OrderEditSavedAddressOption& option)
{
    if (!isEditing())
        return;
    OrderEditAddress next;
    next.line1 = option.address1;
    // An empty second line is stored as none, the same form applyAddressChange uses when it
    // compares the saved address.
    next.line2 = option.address2.isEmpty() ? std::nullopt : std::optional<QString>(option.address2);
    next.city = option.city;
    next.stateCode = option.state;
    next.zip = option.zip;
    const OrderEditAddress previous = addressInUse();
    // Set before applyAddressChange, which compares this option with the new address. `next` is
    // built from the option, so the two match and the option stays selected.
    m_editSavedAddress = option;
    applyAddressChange(previous, next);
}

// Applies text as it is typed, without an undo step. commitInternalPo then records one step for
// the whole edit, with the text from before it as `previous`.
void OrderEditController::setInternalPoText(const QString& text)
{
    if (!isEditing() || text == workingInternalPo())
        return;
    m_editInternalPo = text;
    Q_EMIT changed();
}

void OrderEditController::commitInternalPo(const QString& previous)
{
    if (!isEditing())
        return;
    pushUndo({.undo = [this, previous] { m_editInternalPo = previous; }});
}

// The typing half of an address edit: it takes effect at once but records no undo.
// commitEditedAddress adds the single undo step afterwards.
void OrderEditController::applyEditedAddress(const OrderEditAddress& address)
{
    if (!isEditing() || address == addressInUse())
        return;
    applyAddressChange(addressInUse(), address);
}

void OrderEditController::commitEditedAddress(const OrderEditAddress& previous)
{
    if (!isEditing())
        return;
    pushUndo({.undo = [this, previous] {
        // Read when the undo runs, not when it is recorded. If just the street or city differs
        // from `previous`, no request is made.
        const OrderEditAddress current = addressInUse();
        m_editAddress = previous;
        m_editSavedAddress.reset();
        if (current.stateCode != previous.stateCode || current.zip != previous.zip) {
            launchDetached(QStringLiteral("orderEditUndoAddress"), validateStateZip(previous));
            launchDetached(QStringLiteral("orderEditUndoAddressReprice"), repriceAllPricedLines(previous));
        }
    }});
}

void OrderEditController::applyAddressChange(const OrderEditAddress& previous, const OrderEditAddress& next)
{
    const bool stateOrZipChanged = previous.stateCode != next.stateCode || previous.zip != next.zip;
    // The address must be in place before the two tasks start, because both drop their reply when
    // addressInUse() is not the address they were given.
    m_editAddress = next;
    if (stateOrZipChanged) {
        launchDetached(QStringLiteral("orderEditValidateStateZip"), validateStateZip(next));
        launchDetached(QStringLiteral("orderEditRepriceAddress"), repriceAllPricedLines(next));
    }
    // A picked saved address stays selected just while all five of its fields match the new
    // address; one edited field clears it.
    if (m_editSavedAddress) {
        const auto& o = *m_editSavedAddress;
        const std::optional<QString> line2 = o.address2.isEmpty() ? std::nullopt : std::optional<QString>(o.address2);
        if (!(o.address1 == next.line1 && line2 == next.line2 && o.city == next.city && o.state == next.stateCode &&
              o.zip == next.zip))
            m_editSavedAddress.reset();
    }
    Q_EMIT changed();
}

// An empty zip clears the error, and a zip under 5 characters or an unknown state code sets one;
// neither sends a request. So "1234" is refused here, while "12345" with a known state goes to the
// backend.
QCoro::Task<void> OrderEditController::validateStateZip(OrderEditAddress address)
{
    if (address.zip.isEmpty()) {
        m_zipError.reset();
        Q_EMIT changed();
        co_return;
    }
    const std::optional<qint64> stateId = stateIdFor(address.stateCode);
    if (address.zip.size() < 5 || !stateId) {
        m_zipError = QStringLiteral("Zip Code is not valid");
        Q_EMIT changed();
        co_return;
    }
    // The guard is taken before the await and tested first after it, since the address comparison
    // reads members of this controller.
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<bool> known = co_await backend().checkZipOrNull(address.zip, QString::number(*stateId));
    if (!alive || addressInUse() != address)
        co_return; // a newer address is being checked
    // A check that failed proves no mismatch: it is not reported as one.
    m_zipError = known.value_or(true) ? std::nullopt
                                      : std::optional<QString>(QStringLiteral("The State and Zipcode do not match."));
    Q_EMIT changed();
}

// ---- Pricing ----

QCoro::Task<std::optional<QMap<QString, UnitPriceMap>>>
OrderEditController::fetchPoLinePrices(OrderEditAddress address, std::vector<CreatePoLine> lines, double totalWeight)
{
    // An empty result means that no request was made: there is no pricing key, no order, or no
    // line with a usable product id. Callers then leave the prices as they are.
    const std::optional<QString> key = backend().pricingKey();
    if (!key || !m_order)
        co_return std::nullopt;
    Json items = Json::array();
    for (const CreatePoLine& line : lines) {
        if (const auto id = productIdOf(line)) {
            Json item = Json::object();
            item["po_line"] = line.lineNumber;
            item["product_id"] = *id;
            items.push_back(std::move(item));
        }
    }
    if (items.empty())
        co_return std::nullopt;
    const QString po = m_order->buyerPoNumber;
    co_return co_await backend().poLinePrices(*key, std::move(items), po, address.zip, totalWeight);
}

// Changes no state: the caller decides whether the priced line is stored as an override or as a
// display copy.
CreatePoLine OrderEditController::priceLine(const CreatePoLine& line, const UnitPriceMap& prices, double fee,
                                            double weight) const
{
    PricingOptions options = backend().buyerSpread();
    options.isClaimedOrder = m_order && m_order->isClaimed();
    return applyPriceToLine(fee, backend().isDuvanel(), line, backend().bundleMultipliers(), prices, weight, options);
}

// Needs edit mode, a zip of exactly 5 characters and a state code. It waits twice, for the prices
// and for the fee, and after each wait gives up if the order, edit mode or address has changed.
QCoro::Task<void> OrderEditController::repriceAllPricedLines(OrderEditAddress address)
{
    if (address.zip.size() != 5 || address.stateCode.isEmpty() || !m_order || !isEditing())
        co_return;
    const QString po = m_order->buyerPoNumber;
    std::vector<CreatePoLine> all = currentLinesForPricing();
    std::vector<CreatePoLine> withProduct;
    for (const CreatePoLine& line : all) {
        if (line.product)
            withProduct.push_back(line);
    }
    // With no line to price, the charges are still worked out again, because they depend on the
    // address too.
    if (withProduct.empty()) {
        scheduleOrderChargesRecompute();
        co_return;
    }
    // The inputs are noted before the request goes out, so that a line edited while it runs can be
    // recognised afterwards.
    QMap<int, order_edit_controller_detail::PricingInputs> requested;
    for (const CreatePoLine& line : withProduct)
        requested.insert(line.lineNumber, pricingInputsOf(line));
    // Taken from all working lines, including those without a product, and used both in the
    // request and when the lines are priced.
    const double weight = calculateTotalWeight(all);
    const AliveGuard alive = m_lifetime.guard();
    const auto prices = co_await fetchPoLinePrices(address, withProduct, weight);
    if (!alive || !prices || !stillFor(po) || addressInUse() != address)
        co_return;
    const double fee = co_await backend().brokenBundleFee();
    if (!alive || !stillFor(po) || addressInUse() != address)
        co_return;
    int skipped = 0;
    for (auto it = requested.cbegin(); it != requested.cend(); ++it) {
        const QString number = QString::number(it.key());
        if (!prices->contains(number))
            continue;
        // Price the line as it is now; one whose inputs moved is priced by its own commit.
        const std::optional<CreatePoLine> now = currentLine(it.key());
        // If the request went out with quantity 10 and the buyer has since typed 12, the inputs
        // differ and the line is skipped. A line that has been removed is skipped as well.
        if (!now || pricingInputsOf(*now) != it.value()) {
            ++skipped;
            continue;
        }
        const CreatePoLine priced = priceLine(*now, prices->value(number), fee, weight);
        // A line the buyer edited stays an override. Any other line gets a display copy, so a
        // repricing alone does not make it look edited or added.
        if (edit().state().linePriceOverrides.contains(it.key()))
            edit().setLinePriceOverride(it.key(), priced);
        else
            edit().setDisplayPriceOverride(it.key(), priced);
    }
    if (skipped > 0)
        qCInfo(lcOrderEdit).noquote() << "[OM_REPRICE] left" << skipped << "lines changed during the request";
    scheduleOrderChargesRecompute();
}

// Fills in the price map of the lines when editing begins. A failed request is logged and ends the
// step, so editing goes on without the map.
QCoro::Task<void> OrderEditController::seedOriginalPricesForEditMode()
{
    if (!m_order || !isEditing())
        co_return;
    std::vector<CreatePoLine> withProduct;
    for (const CreatePoLine& line : currentLinesForPricing()) {
        if (line.product)
            withProduct.push_back(line);
    }
    const OrderEditAddress address = addressInUse();
    if (withProduct.empty() || address.zip.isEmpty())
        co_return;
    const QString po = m_order->buyerPoNumber;
    const AliveGuard alive = m_lifetime.guard();
    std::optional<QMap<QString, UnitPriceMap>> prices;
    try {
        prices = co_await fetchPoLinePrices(address, withProduct, currentTotalWeight());
    } catch (const std::exception& error) {
        qCInfo(lcOrderEdit).noquote() << "[OM_EDIT_SEED] calculate/po failed (non-fatal): " << error.what();
        co_return;
    }
    if (!alive || !prices || !stillFor(po))
        co_return;
    for (auto it = prices->cbegin(); it != prices->cend(); ++it) {
        bool ok = false;
        const int n = it.key().toInt(&ok);
        if (!ok)
            continue;
        // Read again on each pass, because the pass before may have changed the state. A number
        // with neither an override nor a server line is ignored.
        const auto& s = edit().state();
        // Only the price map is written: the line keeps whatever the buyer changed meanwhile.
        if (s.linePriceOverrides.contains(n)) {
            edit().setLinePriceOverride(n, s.linePriceOverrides.value(n).copyWith({.originalPrices = it.value()}));
        } else if (const CreatePoLine* base = m_order->baseLine(n)) {
            // Starts from the display copy when there is one, so a price already worked out for
            // the line is not replaced by the server's.
            const CreatePoLine shown = s.displayPriceOverrides.contains(n) ? s.displayPriceOverrides.value(n) : *base;
            edit().setDisplayPriceOverride(n, shown.copyWith({.originalPrices = it.value()}));
        }
    }
}

// ---- Charges ----

void OrderEditController::scheduleOrderChargesRecompute()
{
    // The callback carries the guard along with `this`, so a timer that fires after the controller
    // is gone starts nothing.
    const AliveGuard alive = m_lifetime.guard();
    m_chargesDebounce = scheduler().callLater(kChargesDebounceMs, [this, alive] {
        if (alive)
            launchDetached(QStringLiteral("orderEditCharges"), recomputeOrderCharges());
    });
}

// Lines without a product or a quantity are left out. A line that has no cart item id is sent with
// a null one.
Json OrderEditController::chargesCartItems() const
{
    Json items = Json::array();
    for (const CreatePoLine& line : currentLinesForPricing()) {
        if (!line.product || !line.quantity)
            continue;
        Json item = orderEditCartItem(line, line.cartItemId ? Json(*line.cartItemId) : Json(nullptr), true);
        items.push_back(std::move(item));
    }
    return items;
}

QCoro::Task<void> OrderEditController::recomputeOrderCharges()
{
    // Nothing is requested while the material total is zero or less, so the charges already shown
    // stay as they are.
    if (!m_order || !isEditing() || currentMaterialTotal() <= 0)
        co_return;
    const OrderEditAddress address = addressInUse();
    const std::optional<qint64> stateId = stateIdFor(address.stateCode);
    Json items = chargesCartItems();
    if (address.zip.size() != 5 || address.stateCode.isEmpty() || !stateId || m_order->orderId.isEmpty() ||
        items.empty())
        co_return;
    // Counted after the checks above, so a call that sends nothing does not cancel a request still
    // running. If request 4 answers after request 5 was sent, 4 no longer equals the counter and
    // its reply is dropped.
    const int counter = ++m_chargesCounter;
    Json request = Json::object();
    request["id"] = m_order->orderId;
    request["is_order_management"] = true;
    Json shipping = Json::object();
    shipping["zip"] = address.zip;
    shipping["state_id"] = *stateId;
    request["shipping_details"] = std::move(shipping);
    // A missing payment method or deposit is sent as an explicit null, so both keys are present in
    // the request.
    request["payment_method"] = m_order->paymentMethod ? Json(*m_order->paymentMethod) : Json(nullptr);
    request["deposit_amount"] = m_order->deposit ? Json(*m_order->deposit) : Json(nullptr);
    request["counter"] = counter;
    request["cart_items"] = std::move(items);
    const QString po = m_order->buyerPoNumber;
    const AliveGuard alive = m_lifetime.guard();
    const OrderEditCharges charges = co_await backend().orderCharges(std::move(request));
    if (!alive || counter != m_chargesCounter || !stillFor(po))
        co_return;
    edit().setOrderCharges(charges.deposit, charges.processingFees, charges.salesTax);
}

} // namespace ferrolyn
