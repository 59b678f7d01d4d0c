/*
 * Each setter and clearer here builds a whole new state: it copies the map or set it touches,
 * changes the copy and passes it through copyWith to setState, so the other fields carry over. The
 * setters do nothing outside edit mode, so enterEditMode has to come first, while the clearers
 * only need the entry to be there. Equality is worked out field by field by sameLine and in step
 * over the maps by sameLines. The provider at the end connects the notifier to shared hooks,
 * through which edit mode can be asked about and left without the notifier itself.
 */
#include "features/order_management/edit/order_edit_state.h"

#include "features/order_management/providers/order_management_rows.h"

namespace ferrolyn {

namespace order_edit_state_detail {

// Lines have no equality of their own; two states are the same when they hold
// the same line objects' fields that edit mode writes.
bool sameLine(const CreatePoLine& a, const CreatePoLine& b)
{
    // Presence is compared first, then the pointers, then the contents, so the deep comparison
    // runs only when the two lines hold different product objects.
    const bool sameProduct = a.product.has_value() == b.product.has_value() &&
                             (!a.product || *a.product == *b.product || **a.product == **b.product);
    const bool sameOffer = a.bundleQtyOffer.has_value() == b.bundleQtyOffer.has_value() &&
                           (!a.bundleQtyOffer || (a.bundleQtyOffer->offeredQty == b.bundleQtyOffer->offeredQty &&
                                                  a.bundleQtyOffer->unit == b.bundleQtyOffer->unit &&
                                                  a.bundleQtyOffer->prices == b.bundleQtyOffer->prices));
    // Only the fields listed here count. A field added to CreatePoLine that edit mode writes must
    // be added too, or two states that differ only in it compare as equal.
    return a.lineNumber == b.lineNumber && a.domesticOnly == b.domesticOnly && a.description == b.description &&
           a.quantity == b.quantity && a.quantityUnit == b.quantityUnit && a.unitPrice == b.unitPrice &&
           a.pricingUnit == b.pricingUnit && a.productTag == b.productTag && sameProduct &&
           a.cartItemId == b.cartItemId && a.deliveryDate == b.deliveryDate && a.originalPrices == b.originalPrices &&
           a.isBundleFeeApplied == b.isBundleFeeApplied && a.qtyInvalid == b.qtyInvalid &&
           a.suggestedQty == b.suggestedQty && a.calculationPrice == b.calculationPrice &&
           a.extendedPrice == b.extendedPrice && sameOffer && a.preBundleQty == b.preBundleQty &&
           a.lineStatus == b.lineStatus;
}

bool sameLines(const QMap<int, CreatePoLine>& a, const QMap<int, CreatePoLine>& b)
{
    if (a.size() != b.size())
        return false;
    // QMap iterates in ascending key order and the sizes are equal, so one step on each side pairs
    // the entries and `jt` cannot run past its end. Keys {1, 3} against {1, 4} differ at the
    // second step.
    for (auto it = a.cbegin(), jt = b.cbegin(); it != a.cend(); ++it, ++jt) {
        if (it.key() != jt.key() || !sameLine(it.value(), jt.value()))
            return false;
    }
    return true;
}

} // namespace order_edit_state_detail

OrderManagementEditState OrderManagementEditState::copyWith(const Changes& c) const
{
    // An absent value means "keep", so a charge once set cannot go back to none through here;
    // entering or leaving edit mode does that by starting from a fresh state. An empty map or set
    // is a present value and does empty the field.
    OrderManagementEditState next = *this;
    if (c.linePriceOverrides)
        next.linePriceOverrides = *c.linePriceOverrides;
    if (c.displayPriceOverrides)
        next.displayPriceOverrides = *c.displayPriceOverrides;
    if (c.salesTax)
        next.salesTax = c.salesTax;
    if (c.deposit)
        next.deposit = c.deposit;
    if (c.processingFees)
        next.processingFees = c.processingFees;
    if (c.linesChangedUnderOverride)
        next.linesChangedUnderOverride = *c.linesChangedUnderOverride;
    return next;
}

bool OrderManagementEditState::operator==(const OrderManagementEditState& o) const
{
    using namespace order_edit_state_detail;
    return isEditing == o.isEditing && salesTax == o.salesTax && deposit == o.deposit &&
           processingFees == o.processingFees && linesChangedUnderOverride == o.linesChangedUnderOverride &&
           sameLines(linePriceOverrides, o.linePriceOverrides) &&
           sameLines(displayPriceOverrides, o.displayPriceOverrides);
}

void OrderManagementEditNotifier::setLinePriceOverride(int lineNumber, const CreatePoLine& line)
{
    if (!state().isEditing)
        return;
    // The insert works on a copy, so the current state stays as it was until setState. An earlier
    // override of the same line is replaced, and a display override of that line stays in its own
    // map.
    QMap<int, CreatePoLine> map = state().linePriceOverrides;
    map.insert(lineNumber, line);
    setState(state().copyWith({.linePriceOverrides = std::move(map)}));
}

void OrderManagementEditNotifier::setDisplayPriceOverride(int lineNumber, const CreatePoLine& line)
{
    if (!state().isEditing)
        return;
    QMap<int, CreatePoLine> map = state().displayPriceOverrides;
    map.insert(lineNumber, line);
    setState(state().copyWith({.displayPriceOverrides = std::move(map)}));
}

void OrderManagementEditNotifier::clearLinePriceOverride(int lineNumber)
{
    if (!state().linePriceOverrides.contains(lineNumber))
        return;
    QMap<int, CreatePoLine> map = state().linePriceOverrides;
    map.remove(lineNumber);
    // The mark leaves in the same setState as the override, so there is no state in between with
    // the override gone and its mark still set. A mark on a line without an override is not
    // reached here because of the early return.
    QSet<int> marked = state().linesChangedUnderOverride;
    marked.remove(lineNumber);
    setState(state().copyWith({.linePriceOverrides = std::move(map), .linesChangedUnderOverride = std::move(marked)}));
}

void OrderManagementEditNotifier::clearDisplayPriceOverride(int lineNumber)
{
    if (!state().displayPriceOverrides.contains(lineNumber))
        return;
    QMap<int, CreatePoLine> map = state().displayPriceOverrides;
    map.remove(lineNumber);
    setState(state().copyWith({.displayPriceOverrides = std::move(map)}));
}

void OrderManagementEditNotifier::setOrderCharges(double deposit, double processingFees, double salesTax)
{
    if (!state().isEditing)
        return;
    // The designated initializers must follow the order in which Changes declares its fields,
    // which differs from the parameter order. All three are doubles, so swapped arguments would
    // compile unnoticed.
    setState(state().copyWith({.salesTax = salesTax, .deposit = deposit, .processingFees = processingFees}));
}

void OrderManagementEditNotifier::markChangedUnderOverride(const QSet<int>& lineNumbers)
{
    if (!state().isEditing || lineNumbers.isEmpty())
        return;
    // Marks add up as a union: {2} followed by {2, 5} gives {2, 5}. Whether a line really has an
    // override is not checked here.
    setState(state().copyWith({.linesChangedUnderOverride = state().linesChangedUnderOverride + lineNumbers}));
}

// Removes only the mark; the buyer's override of the line stays.
void OrderManagementEditNotifier::clearChangedUnderOverride(int lineNumber)
{
    if (!state().linesChangedUnderOverride.contains(lineNumber))
        return;
    QSet<int> marked = state().linesChangedUnderOverride;
    marked.remove(lineNumber);
    setState(state().copyWith({.linesChangedUnderOverride = std::move(marked)}));
}

const Provider<OrderManagementEditNotifier> orderManagementEditProvider("orderManagementEdit", [](Ref& ref) {
    auto holder = std::make_shared<OrderManagementEditNotifier>();
    // The order rows leave edit mode when the edited order is cancelled and at logout.
    OrderManagementEditNotifier* raw = holder.get();
    // The hooks hold a plain pointer and do not keep the notifier alive, so they must not be
    // called after it is gone. The dispose step below resets them for that reason.
    OrderManagementEditHooks& hooks = ref.read(orderManagementEditHooksProvider);
    hooks.isEditing = [raw] { return raw->state().isEditing; };
    hooks.exitEditMode = [raw] { raw->exitEditMode(); };
    ProviderContainer* container = &ref.container();
    // At disposal the hooks are reset only if the container still has them, since either provider
    // may go first.
    ref.onDispose([container] {
        if (container->exists(orderManagementEditHooksProvider.key()))
            container->read(orderManagementEditHooksProvider.key()) = OrderManagementEditHooks{};
    });
    return holder;
});

} // namespace ferrolyn
