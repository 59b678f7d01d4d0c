// The line handlers of edit mode and the undo stack.

#include "features/order_management/edit/order_edit_controller.h"

#include <QRegularExpression>

#include "features/order_management/edit/order_edit_state.h"

#include <QLoggingCategory>

#include <cmath>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcOrderEditLines, "ferrolyn.order_management.edit_lines")

namespace order_edit_lines_detail {

// Rounds halves up to whole pieces: 2.5 gives 3 and 2.4 gives 2. An empty quantity stays empty
// instead of turning into 0.
std::optional<double> roundQtyToPc(std::optional<double> qty)
{
    if (!qty)
        return std::nullopt;
    const double whole = std::floor(*qty);
    return (*qty - whole) >= 0.5 ? whole + 1 : whole;
}

} // namespace order_edit_lines_detail

// Takes over the entry and puts it on top, so undo() runs the newest change first.
// canRequestChanges() reads a non-empty stack as "something was edited", so a handler that pushes
// here also opens that gate.
void OrderEditController::pushUndo(OrderEditUndoEntry entry)
{
    m_undoStack.push_back(std::move(entry));
    Q_EMIT changed();
}

// Drops only the quantity entries of the line. Its unit, description, domestic and date entries
// stay on the stack in their order.
void OrderEditController::removeUndoForLineField(int lineNumber)
{
    std::erase_if(m_undoStack, [lineNumber](const OrderEditUndoEntry& e) {
        return e.lineNumber == lineNumber && e.field == OrderEditUndoField::qty;
    });
    Q_EMIT changed();
}

// Drops every entry of the line, whatever its field. Clearing a line needs this, because the
// stored closures would otherwise bring back values of the product that was just removed.
void OrderEditController::purgeUndoForLine(int lineNumber)
{
    std::erase_if(m_undoStack, [lineNumber](const OrderEditUndoEntry& e) { return e.lineNumber == lineNumber; });
    Q_EMIT changed();
}

void OrderEditController::undo()
{
    if (m_undoStack.empty())
        return;
    // The entry is moved out and popped before its closure runs. That closure may start a commit,
    // which can erase entries from the same vector; running it in place could destroy it in
    // mid-call.
    OrderEditUndoEntry entry = std::move(m_undoStack.back());
    m_undoStack.pop_back();
    if (entry.undo)
        entry.undo();
    Q_EMIT changed();
}

// Gate for sending the edits: edit mode is on, there is at least one undo entry, no ZIP error, a
// complete header and no line issue. It changes nothing, and the lines it filters are a local
// copy.
bool OrderEditController::canRequestChanges() const
{
    if (!isEditing() || m_undoStack.empty() || m_zipError || !m_order)
        return false;
    // The header must stay complete: a PO name and a full address with a five-digit ZIP.
    const OrderEditAddress address = addressInUse();
    // Built once and reused by later calls. The ZIP is matched untrimmed, so "12345" passes while
    // " 12345" fails, whereas the other header fields ignore surrounding blanks.
    static const QRegularExpression fiveDigits(QStringLiteral("^\\d{5}$"));
    if (workingInternalPo().trimmed().isEmpty() || address.line1.trimmed().isEmpty() ||
        address.city.trimmed().isEmpty() || address.stateCode.trimmed().isEmpty() ||
        !fiveDigits.match(address.zip).hasMatch())
        return false;
    // A line the buyer asked to cancel reads quantity 0 until the seller
    // answers; it is not part of these changes.
    std::vector<CreatePoLine> lines = currentLinesForPricing();
    std::erase_if(lines, [this](const CreatePoLine& line) {
        const auto it = m_order->lineDisputes.constFind(line.lineNumber);
        return it != m_order->lineDisputes.cend() && it->awaitsBuyerCancellation();
    });
    return !findOrderEditLineIssue(lines, m_order->isClaimed()).has_value();
}

// A quantity session is a pair of entries for one line: the typed value and the value before
// typing. Both go together, since the before value decides in commitLineQuantity whether there is
// something to undo. Nothing is committed here.
void OrderEditController::endLineQuantityEditSession(int lineNumber)
{
    m_pendingQtyByLine.remove(lineNumber);
    m_qtyBeforeEditByLine.remove(lineNumber);
}

// Flags the line as just committed for kJustCommittedMs and announces both the start and the end
// of that time. The earlier handle of the line is dropped first, so the map holds one handle per
// line.
void OrderEditController::markQtyJustCommitted(int lineNumber)
{
    m_qtyJustCommittedTimers.remove(lineNumber);
    m_qtyJustCommittedLines.insert(lineNumber);
    const AliveGuard alive = m_lifetime.guard();
    auto handle = std::make_shared<TimerHandle>(scheduler().callLater(kJustCommittedMs, [this, alive, lineNumber] {
        // The timer can fire after the controller is gone, so the guard is tested before any
        // member is touched.
        if (!alive)
            return;
        m_qtyJustCommittedLines.remove(lineNumber);
        m_qtyJustCommittedTimers.remove(lineNumber);
        Q_EMIT changed();
    }));
    m_qtyJustCommittedTimers.insert(lineNumber, std::move(handle));
    Q_EMIT changed();
}

// Records typing without pricing it. The first change of a session stores the old quantity, later
// ones replace only the pending value: a line at 10 typed as 1 and then 12 keeps 10 as its before
// value and 12 as pending.
void OrderEditController::onLineQuantityChanged(int n, std::optional<double> value)
{
    if (!isEditing())
        return;
    // Tests for the key and not for a value, because a cleared field is stored as an empty
    // quantity and still belongs to the open session.
    if (!m_pendingQtyByLine.contains(n)) {
        const std::optional<CreatePoLine> line = currentLine(n);
        m_qtyBeforeEditByLine.insert(n, line ? line->quantity : std::nullopt);
    }
    m_pendingQtyByLine.insert(n, value);
    Q_EMIT changed();
}

// Runs at most one commit per line at a time. A caller that finds one running leaves its request
// and returns at once, without waiting for the prices. Three requests during one run lead to a
// single further run, as the set holds the line once.
QCoro::Task<void> OrderEditController::onLineQuantityCommitted(int n)
{
    // A commit asked for while one runs is run again afterwards with the newest values.
    m_qtyCommitsRequested.insert(n);
    if (m_qtyCommitsInFlight.contains(n))
        co_return;
    m_qtyCommitsInFlight.insert(n);
    const AliveGuard alive = m_lifetime.guard();
    while (alive && m_qtyCommitsRequested.contains(n)) {
        // Cleared before the wait, not after it, so that a request arriving during the commit is
        // seen by the loop condition and not lost.
        m_qtyCommitsRequested.remove(n);
        try {
            co_await commitLineQuantity(n);
        } catch (...) {
            // Without this cleanup the line would stay marked as in flight after a failure, and
            // later commits for it would return without doing anything.
            if (alive) {
                m_qtyCommitsInFlight.remove(n);
                m_qtyCommitsRequested.remove(n);
            }
            throw;
        }
    }
    if (alive)
        m_qtyCommitsInFlight.remove(n);
}

// Closes the quantity session, settles the undo stack, validates, stores the typed quantity and
// then fetches prices for all product lines. The steps up to the price request run without a wait,
// so they see one consistent set of values. A line that is missing or has no product leaves before
// its session is closed.
QCoro::Task<void> OrderEditController::commitLineQuantity(int n)
{
    if (!m_order || !isEditing())
        co_return;
    const std::vector<CreatePoLine> working = currentLinesForPricing();
    auto found = std::find_if(working.begin(), working.end(), [n](const CreatePoLine& l) { return l.lineNumber == n; });
    if (found == working.end() || !found->product)
        co_return;
    // The line is copied with its typed quantity before the session entries are removed below.
    const CreatePoLine line = *found;
    const std::optional<double> q = line.quantity;
    // An empty before value is ambiguous: the field was blank, or nobody typed. The flag tells
    // them apart. Commits started by an undo or a unit change normally have no session, and so add
    // no undo entry of their own.
    const bool session = m_qtyBeforeEditByLine.contains(n);
    const std::optional<double> s = session ? m_qtyBeforeEditByLine.value(n) : std::nullopt;
    m_qtyBeforeEditByLine.remove(n);
    m_pendingQtyByLine.remove(n);

    const CreatePoLine* base = m_order->baseLine(n);
    // Marks real changes only. A line with a cartItemId that goes from blank to a number is left
    // unmarked; one without a cartItemId is marked in that case too.
    if (session && s != q && (s.has_value() || !line.cartItemId))
        markQtyJustCommitted(n);
    // A blank quantity counts as back to base, also for a line the order already had. With a base
    // of 10, going to 12 pushes an entry, and going back to 10 removes the line's quantity entries
    // instead of pushing a second one.
    const bool backToBase = base ? (!q || q == base->quantity) : !q;
    if (session && backToBase) {
        removeUndoForLineField(n);
    } else if (session && s != q) {
        pushUndo({.undo =
                      [this, n, s] {
                          // The old quantity returns as a pending value with no before value, so
                          // the commit started below sees no session and pushes nothing. The
                          // override is patched as well, because the earlier commit has already
                          // written the typed quantity into it.
                          m_pendingQtyByLine.insert(n, s);
                          m_qtyBeforeEditByLine.remove(n);
                          const auto& overrides = edit().state().linePriceOverrides;
                          if (overrides.contains(n))
                              edit().setLinePriceOverride(n, overrides.value(n).copyWith({.quantity = s}));
                          launchDetached(QStringLiteral("orderEditUndoQty"), onLineQuantityCommitted(n));
                      },
                  .lineNumber = n,
                  .field = OrderEditUndoField::qty});
    }

    const QtyValidationResult check = validateLineQuantity(line.orderIncrement(), q, line.quantityUnit);
    // An invalid quantity is stored with its suggestion and the commit ends here: no prices are
    // requested and the order charges are not recomputed.
    if (!check.isValid) {
        edit().setLinePriceOverride(n, applyInvalidQuantity(line, check.suggestedQty));
        Q_EMIT changed();
        co_return;
    }
    const CreatePoLine candidate = line.copyWith({.qtyInvalid = false, .suggestedQty = kClear});
    // The typed quantity stands in the override at once; the prices follow.
    edit().setLinePriceOverride(n, candidate);
    // Every line with a product is priced, not only the edited one, because the total weight goes
    // into the request and one changed quantity moves it. The copy in working predates validation,
    // so both lists below swap in the candidate.
    std::vector<CreatePoLine> pricing;
    for (const CreatePoLine& l : working) {
        if (l.product)
            pricing.push_back(l.lineNumber == n ? candidate : l);
    }
    std::vector<CreatePoLine> weighed = working;
    for (CreatePoLine& l : weighed) {
        if (l.lineNumber == n)
            l = candidate;
    }
    const double weight = calculateTotalWeight(weighed);
    // Kept to check after each wait that the answer still belongs to the order being edited.
    const QString po = m_order->buyerPoNumber;
    const OrderEditAddress address = addressInUse();
    const AliveGuard alive = m_lifetime.guard();
    const auto prices = co_await fetchPoLinePrices(address, pricing, weight);
    // The guard comes first, since stillFor is a member call. When no prices come back, the typed
    // quantity stays in its override without new prices.
    if (!alive || !prices || !stillFor(po))
        co_return;
    const double fee = co_await backend().brokenBundleFee();
    if (!alive || !stillFor(po))
        co_return;
    for (const CreatePoLine& requested : pricing) {
        const QString number = QString::number(requested.lineNumber);
        // Prices are keyed by the line number as text. A line the answer does not mention keeps
        // what it has.
        if (!prices->contains(number))
            continue;
        const std::optional<CreatePoLine> now = currentLine(requested.lineNumber);
        // A line changed during the request keeps its change; its own commit prices it.
        if (!now || now->quantity != requested.quantity || now->quantityUnit != requested.quantityUnit ||
            now->pricingUnit != requested.pricingUnit)
            continue;
        const CreatePoLine priced = priceLine(*now, prices->value(number), fee, weight);
        // The edited line and lines that already have an override get the prices there. The rest
        // go to the display overrides, so a new price caused by another line is not stored as an
        // edit of their own.
        if (requested.lineNumber == n || edit().state().linePriceOverrides.contains(requested.lineNumber))
            edit().setLinePriceOverride(requested.lineNumber, priced);
        else
            edit().setDisplayPriceOverride(requested.lineNumber, priced);
    }
    scheduleOrderChargesRecompute();
    Q_EMIT changed();
}

// Shows the new unit at once and leaves pricing to a delayed commit. Switching to pieces, in upper
// or lower case, rounds the quantity: 12.5 becomes 13 and 12.4 becomes 12. Other units keep the
// number as it is.
void OrderEditController::onLineQuantityUnitChanged(int n, const QString& unit)
{
    const std::optional<CreatePoLine> line = currentLine(n);
    if (!line || !isEditing())
        return;
    const QString oldUnit = line->quantityUnit;
    const std::optional<double> oldQty = line->quantity;
    const std::optional<double> qty =
        unit.toLower() == QLatin1String("pc") ? order_edit_lines_detail::roundQtyToPc(oldQty) : oldQty;
    edit().setLinePriceOverride(n, line->copyWith({.quantity = qty, .quantityUnit = unit}));
    if (oldUnit != unit) {
        const CreatePoLine before = *line;
        // Quantity and unit are undone together, because rounding loses the old number: 12.4
        // cannot be recovered from 12. Picking the same unit again adds no entry.
        pushUndo({.undo =
                      [this, n, oldUnit, oldQty, before] {
                          const auto& overrides = edit().state().linePriceOverrides;
                          // Starts from the line's present override so that other fields edited
                          // since then survive. The saved copy serves only when there is no
                          // override any more.
                          const CreatePoLine from = overrides.contains(n) ? overrides.value(n) : before;
                          edit().setLinePriceOverride(n, from.copyWith({.quantity = oldQty, .quantityUnit = oldUnit}));
                          launchDetached(QStringLiteral("orderEditUndoUnit"), onLineQuantityCommitted(n));
                      },
                  .lineNumber = n,
                  .field = OrderEditUndoField::qtyUnit});
    }
    // One debounce per line: a change on another line does not swallow this one.
    const AliveGuard alive = m_lifetime.guard();
    m_qtyUnitDebounce.insert(n, std::make_shared<TimerHandle>(scheduler().callLater(kUnitCommitDebounceMs, [this, alive, n] {
        if (!alive)
            return;
        m_qtyUnitDebounce.remove(n);
        launchDetached(QStringLiteral("orderEditUnitCommit"), onLineQuantityCommitted(n));
    })));
    Q_EMIT changed();
}

// Works out the displayed price again from values already at hand. It sends no price request and
// adds no undo entry.
void OrderEditController::onLinePricingUnitChanged(int n, const QString& unit)
{
    const std::optional<CreatePoLine> line = currentLine(n);
    if (!line || !isEditing())
        return;
    const double fee = 0; // the loaded fee is read by the next commit; display only here
    const CreatePoLine changedLine = line->copyWith({.pricingUnit = unit});
    edit().setLinePriceOverride(n, refreshDisplayPrice(fee, backend().isDuvanel(), changedLine,
                                                       backend().bundleMultipliers(), currentTotalWeight(),
                                                       m_order && m_order->isClaimed()));
    Q_EMIT changed();
}

// Puts a product on a line, or starts a new line with PC units if the number is unknown. Quantity,
// prices and suggestion are cleared because they belonged to the product before, so the line has
// no price until a quantity is committed.
void OrderEditController::onLineProductSelected(int n, const ProductRow& product)
{
    if (!isEditing() || !product)
        return;
    const std::optional<CreatePoLine> before = currentLine(n);
    CreatePoLine start = before ? *before : CreatePoLine::empty(n);
    if (!before) {
        start = start.copyWith({.lineNumber = n, .domesticOnly = false, .quantityUnit = QStringLiteral("PC"),
                                .pricingUnit = QStringLiteral("PC"), .isBundleFeeApplied = false, .qtyInvalid = false});
    }
    const CreatePoLine withProduct = start.copyWith({.product = product});
    // The unit choices are read from the copy that already holds the new product. The first choice
    // becomes the unit; if there is none, the line keeps the one it had.
    const QStringList quantityUnits = withProduct.quantityUnitOptions();
    const QStringList pricingUnits = withProduct.pricingUnitOptions();
    CreatePoLine next = withProduct.copyWith({
        .domesticOnly = false,
        .description = productRowDescription(*product),
        .quantity = kClear,
        .quantityUnit = quantityUnits.isEmpty() ? start.quantityUnit : quantityUnits.first(),
        .unitPrice = kClear,
        .pricingUnit = pricingUnits.isEmpty() ? start.pricingUnit : pricingUnits.first(),
        .originalPrices = kClear,
        .isBundleFeeApplied = false,
        .qtyInvalid = false,
        .suggestedQty = kClear,
        .calculationPrice = kClear,
        .extendedPrice = kClear,
    });
    edit().setLinePriceOverride(n, next);
    // A number typed for the previous product must not be committed against the new one.
    endLineQuantityEditSession(n);
    const bool wasNew = !before.has_value();
    const std::optional<CreatePoLine> previous = before;
    // Restores the whole line as it was, prices included, so no new commit is started. A line that
    // did not exist before loses its override instead. The session is ended first, so a quantity
    // typed after the selection does not linger.
    pushUndo({.undo =
                  [this, n, wasNew, previous] {
                      endLineQuantityEditSession(n);
                      if (wasNew)
                          edit().clearLinePriceOverride(n);
                      else
                          edit().setLinePriceOverride(n, *previous);
                  },
              .lineNumber = n,
              .field = OrderEditUndoField::description});
}

// Empties a line for good: its undo entries are purged and no new one is pushed. A line of the
// original order stays as an override without product, quantity and prices, while an added line
// disappears with its override.
void OrderEditController::onLineDescriptionCleared(int n)
{
    if (!isEditing() || !m_order)
        return;
    purgeUndoForLine(n);
    endLineQuantityEditSession(n);
    if (const CreatePoLine* base = m_order->baseLine(n)) {
        // Built from the base line and not from the current one, so earlier edits of the other
        // fields, such as the unit or the delivery date, are dropped too.
        edit().setLinePriceOverride(n, base->copyWith({.domesticOnly = false,
                                                       .quantity = kClear,
                                                       .unitPrice = kClear,
                                                       .productTag = kClear,
                                                       .product = kClear,
                                                       .originalPrices = kClear,
                                                       .isBundleFeeApplied = false,
                                                       .qtyInvalid = false,
                                                       .suggestedQty = kClear,
                                                       .calculationPrice = kClear,
                                                       .extendedPrice = kClear}));
    } else {
        edit().clearLinePriceOverride(n);
    }
    // The remaining lines are priced again in the background, after the cleared line has been
    // stored.
    launchDetached(QStringLiteral("orderEditRepriceCleared"), repriceAllPricedLines(addressInUse()));
    Q_EMIT changed();
}

void OrderEditController::onLineDomesticToggled(int n, bool value)
{
    const std::optional<CreatePoLine> line = currentLine(n);
    if (!line || !isEditing())
        return;
    const bool old = line->domesticOnly;
    const CreatePoLine before = *line;
    edit().setLinePriceOverride(n, line->copyWith({.domesticOnly = value}));
    // The entry puts back only this flag, on top of the line's latest override, so a quantity
    // changed after the toggle is kept. The commit it starts then refreshes the prices.
    pushUndo({.undo =
                  [this, n, old, before] {
                      const auto& overrides = edit().state().linePriceOverrides;
                      const CreatePoLine from = overrides.contains(n) ? overrides.value(n) : before;
                      edit().setLinePriceOverride(n, from.copyWith({.domesticOnly = old}));
                      launchDetached(QStringLiteral("orderEditUndoDomestic"), onLineQuantityCommitted(n));
                  },
              .lineNumber = n,
              .field = OrderEditUndoField::domesticOnly});
}

void OrderEditController::onLineDeliveryDateChanged(int n, const QDate& date)
{
    const std::optional<CreatePoLine> line = currentLine(n);
    if (!line || !isEditing())
        return;
    // Kept as an optional, so that undoing the first date on a line returns it to having none.
    const std::optional<QDate> old = line->deliveryDate;
    const CreatePoLine before = *line;
    edit().setLinePriceOverride(n, line->copyWith({.deliveryDate = date}));
    pushUndo({.undo =
                  [this, n, old, before] {
                      const auto& overrides = edit().state().linePriceOverrides;
                      const CreatePoLine from = overrides.contains(n) ? overrides.value(n) : before;
                      edit().setLinePriceOverride(n, from.copyWith({.deliveryDate = old}));
                      launchDetached(QStringLiteral("orderEditUndoDate"), onLineQuantityCommitted(n));
                  },
              .lineNumber = n,
              .field = OrderEditUndoField::deliveryDate});
}

// The first keystroke remembers the tag as it was, with a missing one stored as empty text.
// onLineProductTagBlurred needs that entry: without it, leaving the field saves nothing.
void OrderEditController::onLineProductTagChanged(int n, const QString& text)
{
    const std::optional<CreatePoLine> line = currentLine(n);
    if (!line)
        return;
    if (!m_productTagBeforeEditByLine.contains(n))
        m_productTagBeforeEditByLine.insert(n, line->productTag.value_or(QString()));
    // Outside edit mode the part number is only saved to the mapping, never
    // made part of a working copy.
    if (isEditing())
        edit().setLinePriceOverride(n, line->copyWith({.productTag = text}));
}

// Saves the part number when the field is left, in edit mode or outside it. The text is taken by
// value because the coroutine may outlive the caller's string. Nothing after the save reads a
// member, so no lifetime guard is taken; code added there would need one.
QCoro::Task<void> OrderEditController::onLineProductTagBlurred(int n, QString text)
{
    if (!m_productTagBeforeEditByLine.contains(n) || !m_order)
        co_return;
    // Taking the value out ends this edit, so a second blur without typing in between returns
    // early.
    const QString remembered = m_productTagBeforeEditByLine.take(n);
    const QString trimmed = text.trimmed();
    // Letter case and blanks around the new text do not count as a change: "ab-1 " against a
    // remembered "AB-1" is not saved.
    if (trimmed.compare(remembered, Qt::CaseInsensitive) == 0) {
        qCInfo(lcOrderEditLines).noquote() << "[PartNumber] OM line " + QString::number(n) + " unchanged, not saved";
        co_return;
    }
    const std::optional<CreatePoLine> line = currentLine(n);
    if (!line || !line->product || !line->productRow().contains("Product_ID")) {
        qCInfo(lcOrderEditLines).noquote() << "[PartNumber] OM line " + QString::number(n) + " has no product, not saved";
        co_return;
    }
    qCInfo(lcOrderEditLines).noquote() << "[PartNumber] OM line " + QString::number(n) + " changed, saving";
    try {
        // A blank field is passed on as no tag at all, not as an empty string.
        std::optional<QString> tag;
        if (!trimmed.isEmpty())
            tag = trimmed;
        const Json productId = line->productRow()["Product_ID"];
        co_await backend().saveProductTag(n, m_order->buyerPoNumber, productId, tag);
    } catch (const std::exception& error) {
        qCWarning(lcOrderEditLines).noquote() << "[OrderManagement] saveProductTagMapping failed: " << error.what();
    }
}

// Swaps the quantity for the offered one and remembers the old: a line at 90 with an offer of 100
// becomes 100 with preBundleQty 90. The way back is onLineBundleQtyOfferUndo, which needs that
// remembered value; this method pushes nothing on the undo stack.
void OrderEditController::onLineBundleQtyOfferAccepted(int n)
{
    const std::optional<CreatePoLine> line = currentLine(n);
    if (!line || !line->bundleQtyOffer || !isEditing())
        return;
    edit().setLinePriceOverride(n, line->copyWith({.quantity = line->bundleQtyOffer->offeredQty,
                                                   .bundleQtyOffer = kClear,
                                                   .preBundleQty = line->quantity}));
    launchDetached(QStringLiteral("orderEditOfferAccepted"), onLineQuantityCommitted(n));
}

// Clearing preBundleQty makes this a one-time step: a second call finds nothing to restore and
// returns.
void OrderEditController::onLineBundleQtyOfferUndo(int n)
{
    const std::optional<CreatePoLine> line = currentLine(n);
    if (!line || !line->preBundleQty || !isEditing())
        return;
    edit().setLinePriceOverride(n, line->copyWith({.quantity = *line->preBundleQty, .preBundleQty = kClear}));
    launchDetached(QStringLiteral("orderEditOfferUndone"), onLineQuantityCommitted(n));
}

} // namespace ferrolyn
