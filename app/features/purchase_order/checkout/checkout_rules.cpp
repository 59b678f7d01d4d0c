/*
 * Decides when the order actions, the place-order button and the tax-exempt icon are on. The
 * decisions are plain functions over their inputs, and each provider gathers those inputs from the
 * notifiers it watches. The helper recomputed() subscribes to the same notifiers, so a change in
 * one of them runs the function again and stores the new bool. The order-action result is itself
 * an input of the place-order result, so a changed line reaches the button through the first
 * provider.
 */
#include "features/purchase_order/checkout/checkout_rules.h"

#include "core/config/runtime_client.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/state/po_lines_state.h"

namespace ferrolyn {

// A line without a status counts as live, because the missing status is read as an empty string
// that matches neither word. checkoutOrderMap uses the same filter, so the lines checked here are
// the ones that get sent.
bool isLivePoLine(const CreatePoLine& line)
{
    if (!line.product)
        return false;
    const QString status = line.lineStatus.value_or(QString());
    return status != QLatin1String("SKIPPED") && status != QLatin1String("DELETED");
}

bool poActionEnabled(const PoActionInputs& in)
{
    if (in.pricingExpired || in.validatingStateZip)
        return false;
    if (!in.headerGateOpen)
        return false;
    // The negated comparison refuses NaN together with zero and negative totals; `<= 0` would let
    // NaN through.
    if (!(in.materialTotal > 0))
        return false;
    // The bound is inclusive: with a minimum of 500, a weight of 499.5 is refused and 500 passes.
    if (in.committedWeight < in.minimumWeightLbs)
        return false;
    bool anyLive = false;
    for (const CreatePoLine& line : in.lines) {
        if (!isLivePoLine(line))
            continue;
        anyLive = true;
        // One unfinished live line blocks the whole order. A missing quantity is read as 0 and
        // fails like an entered 0.
        if (line.qtyInvalid || !(line.quantity.value_or(0) > 0) || !line.extendedPrice ||
            in.pricingInFlight.contains(line.lineNumber))
            return false;
    }
    // False for an empty order and for one whose lines are all skipped or deleted, where the loop
    // had nothing to object to.
    return anyLive;
}

bool placeOrderEnabled(const PlaceOrderInputs& in)
{
    if (!in.actionsEnabled)
        return false;
    std::optional<QDateTime> chosen;
    // A missing date is passed on as nullopt, which leaves it to isDeliveryDateInvalid to judge an
    // order without one.
    if (in.deliveryDate)
        chosen = in.deliveryDate->startOfDay();
    if (isDeliveryDateInvalid(chosen, in.deliveryDateOptions))
        return false;
    if (in.termsRequired && !in.termsChecked)
        return false;
    if (!in.paymentMethod)
        return false;
    // The credit checks below concern net terms, so another payment method passes without them.
    if (*in.paymentMethod != kMardexPay)
        return true;
    const NetTermsStanding& s = in.netTerms;
    if (s.status == BnplStatus::notApplied || s.status == BnplStatus::rejected ||
        s.accountStatus == BnplAccountStatus::onCreditHold)
        return false;
    // A restricted account is held to its restricted amount even when the available credit is
    // higher, and a missing amount counts as 0. With 2000 restricted and 5000 available, an order
    // of 2000 passes and one of 2000.01 does not.
    const double limit = s.accountStatus == BnplAccountStatus::restricted
                             ? static_cast<double>(s.restrictedAmount.value_or(0))
                             : static_cast<double>(s.availableCredit);
    return in.orderTotal <= limit;
}

bool taxExemptIconVisible(const std::optional<QString>& freightTerm, double salesTax, bool isEdit)
{
    if (freightTerm == std::optional<QString>(QStringLiteral("Will Call")) || !(salesTax > 0))
        return false;
    return isEdit;
}

namespace {

// Reference data that is absent, has no brackets or fails to parse gives 0, so the weight rule
// then stops no order of zero or more pounds.
double firstBracketLowLbs(const ReferenceDataState& data)
{
    const Json* map = data.currentMap();
    if (!map || !map->is_object() || !map->contains("volume_pricing_brackets"))
        return 0;
    try {
        const std::vector<WeightBracket> brackets = parseWeightBrackets((*map)["volume_pricing_brackets"]);
        return brackets.empty() ? 0 : brackets.front().lowValueLbs;
    } catch (const std::exception&) {
        return 0;
    }
}

// Recomputes `compute(ref)` whenever any of `sources` changes.
template <typename Compute>
std::shared_ptr<ValueNotifier<bool>> recomputed(Ref& ref, std::vector<NotifierBase*> sources, Compute compute)
{
    // `sources` has to name each notifier that `compute` reads; one left out would leave the
    // stored value stale after it changes.
    auto holder = std::make_shared<ValueNotifier<bool>>(compute());
    ValueNotifier<bool>* raw = holder.get();
    auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
    // These connections have no context object, so Qt does not end them when the holder goes. The
    // dispose callback below must do it, or a later change would call set() through a dangling
    // `raw`.
    for (NotifierBase* source : sources)
        connections->push_back(QObject::connect(source, &NotifierBase::changed, [raw, compute] { raw->set(compute()); }));
    ref.onDispose([connections] {
        for (const auto& c : *connections)
            QObject::disconnect(c);
    });
    return holder;
}

} // namespace

const ProviderFamily<ValueNotifier<bool>, PoMode> poActionEnabledProvider(
    "poActionEnabled", [](Ref& ref, const PoMode& mode) {
        auto& header = ref.watch(headerFormProviderFor(mode));
        auto& gate = ref.watch(headerGateProvider(mode));
        auto& total = ref.watch(materialTotalProvider(mode));
        auto& weight = ref.watch(committedWeightProviderFor(mode));
        auto& lines = ref.watch(poLinesProviderFor(mode));
        auto& inFlight = ref.watch(pricingInFlightProviderFor(mode));
        auto& reference = ref.watch(referenceDataProvider);
        // The captured references lead to the notifiers themselves and not to this builder's
        // locals, so the lambda can run after the builder has returned.
        auto compute = [&header, &gate, &total, &weight, &lines, &inFlight, &reference] {
            PoActionInputs in;
            in.pricingExpired = header.state().pricingExpired;
            in.validatingStateZip = header.state().validatingStateZip;
            in.headerGateOpen = gate.state();
            in.materialTotal = total.state();
            in.committedWeight = weight.state();
            in.minimumWeightLbs = firstBracketLowLbs(reference.state());
            in.lines = lines.lines();
            in.pricingInFlight = inFlight.state();
            return poActionEnabled(in);
        };
        return recomputed(ref, {&header, &gate, &total, &weight, &lines, &inFlight, &reference}, compute);
    });

const ProviderFamily<ValueNotifier<bool>, PoMode> placeOrderEnabledProviderFor(
    "placeOrderEnabled", [](Ref& ref, const PoMode& mode) {
        auto& actions = ref.watch(poActionEnabledProvider(mode));
        auto& header = ref.watch(headerFormProviderFor(mode));
        auto& dates = ref.watch(deliveryDatesProviderFor(mode));
        auto& standing = ref.watch(netTermsStandingProvider);
        auto& total = ref.watch(materialTotalProvider(mode));
        auto& charges = ref.watch(orderChargesProviderFor(mode));
        auto& config = ref.watch(clientConfigProvider);
        auto compute = [&actions, &header, &dates, &standing, &total, &charges, &config] {
            PlaceOrderInputs in;
            in.actionsEnabled = actions.state();
            in.deliveryDate = header.state().deliveryDate;
            in.deliveryDateOptions = dates.state();
            in.termsRequired = config.state().isZdx() || config.state().isKestrom();
            in.termsChecked = header.state().isCheckedTnC;
            in.paymentMethod = header.state().paymentMethod;
            in.netTerms = standing.state();
            // The credit limit is compared with the full amount due: 900 of material, 72 of tax
            // and a deposit of 50 give 1022.
            in.orderTotal = total.state() + charges.state().salesTax + charges.state().deposit;
            return placeOrderEnabled(in);
        };
        return recomputed(ref, {&actions, &header, &dates, &standing, &total, &charges, &config}, compute);
    });

const ProviderFamily<ValueNotifier<bool>, PoMode> taxExemptIconVisibleProvider(
    "taxExemptIconVisible", [](Ref& ref, const PoMode& mode) {
        auto& header = ref.watch(headerFormProviderFor(mode));
        auto& charges = ref.watch(orderChargesProviderFor(mode));
        auto compute = [&header, &charges] {
            return taxExemptIconVisible(header.state().freightTerm, charges.state().salesTax, header.state().isEdit);
        };
        return recomputed(ref, {&header, &charges}, compute);
    });

} // namespace ferrolyn
