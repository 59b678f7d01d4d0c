/*
 * Connects the order controller with the holders and operations around it, in both directions. One
 * set of hooks lets the controller reach the header, delivery, no-match, session and share panel
 * holders; the other lets the header, checkout and no-match operations reach the open draft,
 * mostly through the controller. Hooks keep only a guarded pointer to the container and look up
 * their target when called, so neither side needs the other to exist while it is being built.
 * After the container ends, plain reads and setters give empty results or do nothing, while most
 * of the awaited operations throw.
 */
#include "features/purchase_order/controller/po_controller_app_hooks.h"

#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/onboarding/onboard_source_survey.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/po_session_log.h"
#include "features/purchase_order/controller/po_share_compose.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/state/checkout_config_state.h"

#include <QPointer>

#include <stdexcept>

namespace ferrolyn {

namespace {

using ContainerRef = QPointer<ProviderContainer>;

// The guarded pointer turns null when the container is destroyed. The check holds only for the
// moment of the call, so code that resumes after a suspension has to ask again rather than keep
// the reference. Inside a coroutine the exception is stored in the task and reaches whoever awaits
// it.
ProviderContainer& require(const ContainerRef& c)
{
    if (!c)
        throw std::runtime_error("order hooks used after their container ended");
    return *c;
}

// Looks the controller up at call time; the hooks never store a reference to it.
PurchaseOrderController& controllerOf(const ContainerRef& c, PoMode mode)
{
    return require(c).read(purchaseOrderControllerProvider(mode));
}

// An ended container and a mode with no draft selected give the same answer, none.
std::optional<QString> selectedIdOf(const ContainerRef& c, PoMode mode)
{
    return c ? c->read(selectedDraftIdProviderFor(mode)).state() : std::nullopt;
}

// Goes through the shared hooks at the time of the failure, so a replaced dialog is the one that
// opens. An empty member is skipped, because calling an empty std::function throws.
void showOrderError(const ContainerRef& c, std::exception_ptr failure)
{
    if (!c)
        return;
    const PoControllerHooks& hooks = c->read(poControllerHooksProvider);
    if (hooks.showError)
        hooks.showError(failure);
}

// The controller-side hooks.

void updateHeaderOf(const ContainerRef& c, PoMode mode, const PoHeaderFormModel::Changes& changes)
{
    if (!c)
        return;
    PoHeaderFormNotifier& header = c->read(headerFormProviderFor(mode));
    // The expired mark follows the holder's own rule: once set, only a load or a reset clears it.
    PoHeaderFormModel::Changes rest = changes;
    // The mark is taken out of the copy, so the general update leaves it alone and the setter
    // below decides. With changes of a zip and pricingExpired = false, update sees only the zip,
    // and setPricingExpired(false) applies the holder's rule.
    rest.pricingExpired.reset();
    header.update(rest);
    // Tests the caller's changes, since the copy has lost its mark by now.
    if (changes.pricingExpired)
        header.setPricingExpired(*changes.pricingExpired);
}

// The coroutines here are free functions taking the container reference by value, because
// parameters are copied into the coroutine frame. A lambda that was itself a coroutine would keep
// its captures in the closure, which may be gone when the task resumes.
QCoro::Task<void> refreshDatesOf(ContainerRef c, PoMode mode)
{
    co_await require(c).read(poHeaderActionsProviderFor(mode)).refreshDeliveryDates();
}

QCoro::Task<std::optional<PoShippingDetails>> defaultAddressOf(ContainerRef c, PoMode mode)
{
    const PoShippingDetails details =
        co_await require(c).read(poHeaderActionsProviderFor(mode)).defaultAddressShippingDetails();
    // Without a default address the details come back empty, with no address id.
    if (!details.deliveryAddressId)
        co_return std::nullopt;
    co_return details;
}

QCoro::Task<void> applyDefaultAddressOf(ContainerRef c, PoMode mode, PoShippingDetails details)
{
    PoDeliveryAddressModel address;
    // The address model has a plain text id, so details without one become an empty id here.
    address.id = details.deliveryAddressId.value_or(QString());
    address.line1 = details.line1;
    address.line2 = details.line2;
    address.city = details.city;
    address.zip = details.zip;
    address.stateId = details.stateId;
    co_await require(c).read(poHeaderActionsProviderFor(mode)).applyDeliveryAddress(address, false);
}

QCoro::Task<Json> payloadAddressIdOf(ContainerRef c, PoMode mode, Json payload)
{
    co_return co_await require(c).read(poHeaderActionsProviderFor(mode)).withPayloadDeliveryAddressId(payload);
}

// Gives none both when the container has ended and when no pickup address is held. The reference
// states are passed along with the address for the conversion.
std::optional<PoShippingDetails> sellerPickupOf(const ContainerRef& c)
{
    if (!c)
        return std::nullopt;
    const std::optional<SellerPickupAddressModel>& pickup = c->read(sellerPickupAddressProvider).state();
    if (!pickup)
        return std::nullopt;
    return sellerPickupShippingDetails(pickup, c->read(refStatesProvider).state());
}

// Compares codes exactly, including case, and returns the first match. An unknown code gives none,
// as does a state list that is still empty.
std::optional<qint64> stateIdOf(const ContainerRef& c, const QString& code)
{
    if (!c)
        return std::nullopt;
    for (const StateRef& state : c->read(refStatesProvider).state()) {
        if (state.code == code)
            return state.id;
    }
    return std::nullopt;
}

// The open-draft hooks of the header and checkout operations.

QCoro::Task<void> persistOf(ContainerRef c, PoMode mode)
{
    co_await controllerOf(c, mode).persistLocalDraft();
}

QCoro::Task<void> repriceOf(ContainerRef c, PoMode mode)
{
    co_await controllerOf(c, mode).onPriceIntegrationTriggered();
}

QCoro::Task<void> chargesOf(ContainerRef c, PoMode mode)
{
    co_await controllerOf(c, mode).refreshOrderCharges();
}

// Unlike its neighbours, this one finishes quietly when the container has ended, so logging a
// close during teardown does not raise an error.
QCoro::Task<void> logOpenCloseOf(ContainerRef c, PoMode mode)
{
    if (c)
        co_await controllerOf(c, mode).logOpenClose();
}

QCoro::Task<void> flushOf(ContainerRef c, PoMode mode)
{
    // A failed save has shown the order error already.
    co_await controllerOf(c, mode).flushPendingDraft(false);
}

} // namespace

// Starts from the defaults and replaces members one by one. The members left untouched are
// awaitPartNumberRefresh, submitSearchAnalytic, showError and showMessage.
PoControllerHooks appPoControllerHooks(ProviderContainer& container)
{
    // Each lambda copies this guarded pointer, so the hooks neither own the container nor keep it
    // alive, and they can be called after it has ended.
    const ContainerRef c = &container;
    PoControllerHooks hooks = defaultPoControllerHooks(container);
    // Returns the header as it stands at the call; with the container ended, a default-built one.
    hooks.header = [c](PoMode mode) {
        return c ? c->read(headerFormProviderFor(mode)).state() : PoHeaderFormModel();
    };
    hooks.updateHeader = [c](PoMode mode, const PoHeaderFormModel::Changes& changes) {
        updateHeaderOf(c, mode, changes);
    };
    hooks.loadHeaderFromDraft = [c](PoMode mode, const PoDraftModel& draft, std::optional<QDate> deliveryDate) {
        if (c)
            c->read(headerFormProviderFor(mode)).loadFromDraft(draft, deliveryDate);
    };
    hooks.resetHeader = [c](PoMode mode) {
        if (c)
            c->read(headerFormProviderFor(mode)).reset();
    };
    hooks.resetNoMatch = [c](PoMode mode) {
        if (c)
            c->read(zdxNoMatchProviderFor(mode)).resetForNewDraft();
    };
    // Only the price-search seeding asks for a header confirmation through the controller.
    hooks.markHeaderConfirmPending = [c](PoMode mode) {
        if (c)
            c->read(headerConfirmPendingProviderFor(mode)).set(HeaderConfirmReason::instantPricing);
    };
    // The awaited hooks only start a named coroutine and hand back its task. The lambda itself is
    // not a coroutine, so it may be destroyed while the task is still suspended.
    hooks.refreshDeliveryDates = [c](PoMode mode) { return refreshDatesOf(c, mode); };
    hooks.defaultDeliveryAddress = [c](PoMode mode) { return defaultAddressOf(c, mode); };
    hooks.applyDefaultDeliveryAddress = [c](PoMode mode, PoShippingDetails details) {
        return applyDefaultAddressOf(c, mode, std::move(details));
    };
    hooks.sellerPickupShipping = [c] { return sellerPickupOf(c); };
    hooks.withPayloadDeliveryAddressId = [c](PoMode mode, Json payload) {
        return payloadAddressIdOf(c, mode, std::move(payload));
    };
    hooks.stateIdForCode = [c](QString code) { return stateIdOf(c, code); };
    hooks.startSession = [c](PoMode mode) {
        if (c)
            c->read(createPoSessionIdProviderFor(mode)).startNewSession();
    };
    hooks.clearSession = [c](PoMode mode) {
        if (c)
            c->read(createPoSessionIdProviderFor(mode)).clear();
    };
    hooks.sessionId = [c](PoMode mode) {
        return c ? c->read(createPoSessionIdProviderFor(mode)).state() : std::optional<QString>();
    };
    hooks.closeShareComposer = [c](PoMode mode) {
        if (c)
            c->read(shareComposeProviderFor(mode)).close();
    };
    // A line priced on its own counts toward the how-did-you-hear survey, as
    // a product added to the price search does.
    hooks.countProductPriced = [c] {
        if (c)
            incrementSurveyProductsPriced(*c);
    };
    return hooks;
}

// Works on the instance the provider holds, so later reads of the provider see the new members.
// Moving member by member, instead of assigning the whole struct, is what preserves dialogs
// replaced earlier. A member newly filled in appPoControllerHooks must be added here too, or the
// installed hooks keep the old one. Calling this again overwrites any custom replacement of the
// listed members.
void installPoControllerHooks(ProviderContainer& container)
{
    PoControllerHooks& hooks = container.read(poControllerHooksProvider);
    PoControllerHooks app = appPoControllerHooks(container);
    hooks.header = std::move(app.header);
    hooks.updateHeader = std::move(app.updateHeader);
    hooks.loadHeaderFromDraft = std::move(app.loadHeaderFromDraft);
    hooks.resetHeader = std::move(app.resetHeader);
    hooks.resetNoMatch = std::move(app.resetNoMatch);
    hooks.markHeaderConfirmPending = std::move(app.markHeaderConfirmPending);
    hooks.refreshDeliveryDates = std::move(app.refreshDeliveryDates);
    hooks.defaultDeliveryAddress = std::move(app.defaultDeliveryAddress);
    hooks.applyDefaultDeliveryAddress = std::move(app.applyDefaultDeliveryAddress);
    hooks.sellerPickupShipping = std::move(app.sellerPickupShipping);
    hooks.withPayloadDeliveryAddressId = std::move(app.withPayloadDeliveryAddressId);
    hooks.stateIdForCode = std::move(app.stateIdForCode);
    hooks.startSession = std::move(app.startSession);
    hooks.clearSession = std::move(app.clearSession);
    hooks.sessionId = std::move(app.sessionId);
    hooks.closeShareComposer = std::move(app.closeShareComposer);
    hooks.countProductPriced = std::move(app.countProductPriced);
}

// Binds the mode into every hook, so the receiving operations call them without naming it.
// Building the hooks does not read the controller; that happens on the first call that needs it.
PoOpenDraftHooks poOpenDraftHooksFor(ProviderContainer& container, PoMode mode)
{
    const ContainerRef c = &container;
    PoOpenDraftHooks hooks;
    hooks.selectedDraftId = [c, mode] { return selectedIdOf(c, mode); };
    hooks.persistLocalDraft = [c, mode] { return persistOf(c, mode); };
    hooks.logOpenClose = [c, mode] { return logOpenCloseOf(c, mode); };
    hooks.repriceOpenDraft = [c, mode] { return repriceOf(c, mode); };
    hooks.refreshOrderCharges = [c, mode] { return chargesOf(c, mode); };
    hooks.flushPendingDraft = [c, mode] { return flushOf(c, mode); };
    // Reads the guard shared by the mode's open draft on each call; an ended container counts as
    // no flush running.
    hooks.isFlushRunning = [c, mode] { return c && c->read(openDraftGuardsProviderFor(mode)).flushInFlight; };
    hooks.showOrderError = [c](std::exception_ptr failure) { showOrderError(c, failure); };
    return hooks;
}

// The draft selection is cleared directly in its holder, while session and share panel go through
// the controller's hooks, so a replacement installed there also applies to checkout.
PoCheckoutHooks poCheckoutHooksFor(ProviderContainer& container, PoMode mode)
{
    const ContainerRef c = &container;
    PoCheckoutHooks hooks;
    hooks.selectedDraftId = [c, mode] { return selectedIdOf(c, mode); };
    hooks.clearSelectedDraft = [c, mode] {
        if (c)
            c->read(selectedDraftIdProviderFor(mode)).set(std::nullopt);
    };
    hooks.clearSession = [c, mode] {
        // The member is checked as well as the container, because the hooks can be replaced in
        // place and an empty one would throw when called.
        if (c && c->read(poControllerHooksProvider).clearSession)
            c->read(poControllerHooksProvider).clearSession(mode);
    };
    hooks.closeShareComposer = [c, mode] {
        if (c && c->read(poControllerHooksProvider).closeShareComposer)
            c->read(poControllerHooksProvider).closeShareComposer(mode);
    };
    hooks.refreshOrderCharges = [c, mode] { return chargesOf(c, mode); };
    hooks.persistLocalDraft = [c, mode] { return persistOf(c, mode); };
    hooks.showOrderError = [c](std::exception_ptr failure) { showOrderError(c, failure); };
    return hooks;
}

// The object is created with hooks for the same mode, so header operations for one mode cannot act
// on the draft of another.
const ProviderFamily<PoHeaderActions, PoMode> poHeaderActionsProviderFor(
    "poHeaderActions", [](Ref& ref, const PoMode& mode) {
        return std::make_shared<PoHeaderActions>(ref.container(), mode, poOpenDraftHooksFor(ref.container(), mode));
    });

const ProviderFamily<PoCheckoutActions, PoMode> poCheckoutActionsProviderFor(
    "poCheckoutActions", [](Ref& ref, const PoMode& mode) {
        return std::make_shared<PoCheckoutActions>(ref.container(), mode, poCheckoutHooksFor(ref.container(), mode));
    });

const ProviderFamily<ZdxNoMatchActions, PoMode> zdxNoMatchActionsProviderFor(
    "zdxNoMatchActions", [](Ref& ref, const PoMode& mode) {
        const ContainerRef c = &ref.container();
        // The selected draft id is all these actions get of the open draft, read afresh on each
        // call.
        return std::make_shared<ZdxNoMatchActions>(ref.container(), mode, [c, mode] { return selectedIdOf(c, mode); });
    });

} // namespace ferrolyn
