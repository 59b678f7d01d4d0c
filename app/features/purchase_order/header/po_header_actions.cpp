/*
 * Carries out header edits for one order mode: it writes the header form, then refreshes delivery
 * dates, reprices and persists as far as the edit calls for it. Header, addresses and states come
 * from the provider container, while work on the open draft goes through hooks. Tasks can outlive
 * this object, so a method that still needs it after a co_await takes an Alive value first and
 * stops when that turns false. The blur handlers rely on the form's snapshot to tell whether
 * anything changed.
 */
#include "features/purchase_order/header/po_header_actions.h"

#include "core/logging/logging.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/storage/local_draft_storage.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPoHeader, "ferrolyn.purchase_order.header")

namespace ferrolyn {

namespace {

QCoro::Task<void> nothing()
{
    co_return;
}

} // namespace

PoHeaderActions::PoHeaderActions(ProviderContainer& container, PoMode mode, PoOpenDraftHooks hooks)
    : m_container(&container), m_mode(mode), m_hooks(std::move(hooks))
{
}

// Not a coroutine: it hands back the hook's own task. An empty hook is replaced by a task that
// does nothing, because calling an empty std::function throws std::bad_function_call.
QCoro::Task<void> PoHeaderActions::runHook(const std::function<QCoro::Task<void>()>& hook)
{
    return hook ? hook() : nothing();
}

// Null once the container is destroyed, since m_container is a QPointer. A non-null result
// therefore also tells the caller that m_container can be used until the next co_await.
PoHeaderFormNotifier* PoHeaderActions::header() const
{
    return m_container ? &m_container->read(headerFormProviderFor(m_mode)) : nullptr;
}

std::optional<QString> PoHeaderActions::selectedDraftId() const
{
    return m_hooks.selectedDraftId ? m_hooks.selectedDraftId() : std::nullopt;
}

// One line with a product is enough. applyDeliveryAddress skips repricing when this is false.
bool PoHeaderActions::hasCatalogueLine() const
{
    if (!m_container)
        return false;
    for (const CreatePoLine& line : m_container->read(poLinesProviderFor(m_mode)).lines()) {
        if (line.product)
            return true;
    }
    return false;
}

// An id that is not among the reference states also gives none, so an address can carry a stateId
// without a stateCode.
std::optional<QString> PoHeaderActions::stateCodeOf(std::optional<qint64> stateId) const
{
    if (!stateId || !m_container)
        return std::nullopt;
    for (const StateRef& state : m_container->read(refStatesProvider).state()) {
        if (state.id == *stateId)
            return state.code;
    }
    return std::nullopt;
}

QCoro::Task<void> PoHeaderActions::persistAndLog()
{
    // Taken before the await, because this object may be gone when the hook finishes and m_hooks
    // could then no longer be read.
    const Alive container = stillHere();
    co_await runHook(m_hooks.persistLocalDraft);
    if (!container)
        co_return;
    co_await runHook(m_hooks.logOpenClose);
}

void PoHeaderActions::onJobPoFocusGained()
{
    if (PoHeaderFormNotifier* h = header())
        h->snapshotForFocus();
}

// The text is compared with the snapshot from onJobPoFocusGained, so leaving the field unchanged
// writes no draft.
QCoro::Task<void> PoHeaderActions::onJobPoBlurred(QString text)
{
    PoHeaderFormNotifier* h = header();
    if (!h || !h->commitJobPoOnBlur(text))
        co_return;
    co_await persistAndLog();
}

// Takes no values: the address must already be in the form, where onDeliverToFieldsChanged puts
// it. A changed address is repriced before it is persisted, so the local write follows the
// repricing.
QCoro::Task<void> PoHeaderActions::onShippingDetailsBlurred()
{
    PoHeaderFormNotifier* h = header();
    if (!h)
        co_return;
    const bool changed = h->commitShippingDetailsOnBlur();
    qCInfo(lcPoHeader).noquote() << QStringLiteral("[PO_REPRICE] onShippingDetailsBlurred: changed=%1 zip=%2")
                                        .arg(changed ? QStringLiteral("true") : QStringLiteral("false"),
                                             h->state().shippingDetails.zip);
    if (!changed)
        co_return;
    const Alive container = stillHere();
    co_await runHook(m_hooks.repriceOpenDraft);
    if (!container)
        co_return;
    co_await persistAndLog();
}

QCoro::Task<void> PoHeaderActions::onFreightTermSelected(QString term)
{
    PoHeaderFormNotifier* h = header();
    if (!h || h->state().freightTerm == std::optional<QString>(term))
        co_return;
    // Must come before the refresh, because refreshDeliveryDates reads the term back from the
    // form.
    h->setFreightTerm(term);
    const Alive container = stillHere();
    co_await refreshDeliveryDates();
    if (!container)
        co_return;
    co_await persistAndLog();
}

QCoro::Task<void> PoHeaderActions::onDeliveryDateSelected(std::optional<QDate> date)
{
    PoHeaderFormNotifier* h = header();
    if (!h)
        co_return;
    h->setDeliveryDate(date);
    // The form already holds the new date here. Picking the date of the last snapshot again
    // persists nothing.
    if (!h->commitDeliveryDateOnBlur())
        co_return;
    co_await persistAndLog();
}

QCoro::Task<void> PoHeaderActions::applyDeliveryAddress(PoDeliveryAddressModel address)
{
    return applyDeliveryAddress(std::move(address), true);
}

// Applies a saved address in dependent steps: form, state and zip check, delivery dates, repricing
// if there is a product line, then the optional persist. The owner can disappear during any of the
// waits, so the guard is tested again before the next step.
QCoro::Task<void> PoHeaderActions::applyDeliveryAddress(PoDeliveryAddressModel address, bool persist)
{
    PoHeaderFormNotifier* h = header();
    if (!h)
        co_return;
    const std::optional<QString> current = h->state().shippingDetails.deliveryAddressId;
    if (current == std::optional<QString>(address.id)) {
        qCInfo(lcPoHeader).noquote() << QStringLiteral("[PO_REPRICE] applyDeliveryAddress(%1): abc->abc no-op, id=%2")
                                            .arg(poModeName(m_mode), address.id);
        co_return;
    }
    // Built from a blank value, not from the current details, so that nothing of the previous
    // address survives, such as an old line2.
    PoShippingDetails details;
    details.line1 = address.line1;
    details.line2 = address.line2;
    details.city = address.city;
    details.zip = address.zip;
    details.stateId = address.stateId;
    details.stateCode = stateCodeOf(address.stateId);
    details.deliveryAddressId = address.id;
    // Has to precede the date refresh, which takes deliveryAddressId from the form.
    h->setShippingDetails(details);

    const Alive container = stillHere();
    auto& checker = m_container->read(stateZipValidationControllerProvider(m_mode));
    co_await checker.validate(address.stateId, address.zip);
    if (!container)
        co_return;
    co_await refreshDeliveryDates();
    if (!container)
        co_return;
    if (hasCatalogueLine()) {
        co_await runHook(m_hooks.repriceOpenDraft);
        if (!container)
            co_return;
    }
    if (persist)
        co_await persistAndLog();
}

// Works from the list that is already loaded and does not wait for one. Before it arrives, or for
// an unknown id, the header stays as it is.
QCoro::Task<void> PoHeaderActions::applyDeliveryAddressById(QString id)
{
    if (!m_container)
        co_return;
    const auto& loaded = m_container->read(deliveryAddressesProvider).loaded();
    if (!loaded)
        co_return;
    // A copy, so the address does not depend on the provider's list while applyDeliveryAddress is
    // suspended.
    std::optional<PoDeliveryAddressModel> found;
    for (const PoDeliveryAddressModel& address : *loaded) {
        if (address.id == id) {
            found = address;
            break;
        }
    }
    if (found)
        co_await applyDeliveryAddress(std::move(*found), true);
}

// Fills in the default address on a new order. With a draft selected nothing happens, and a header
// that already has line1 or an address id just gets its delivery dates refreshed.
QCoro::Task<void> PoHeaderActions::seedDefaultAddressIfFresh()
{
    PoHeaderFormNotifier* h = header();
    if (!h || selectedDraftId())
        co_return;
    const PoShippingDetails& current = h->state().shippingDetails;
    if (!current.line1.isEmpty() || current.deliveryAddressId) {
        co_await refreshDeliveryDates();
        co_return;
    }
    const Alive container = stillHere();
    const std::vector<PoDeliveryAddressModel> addresses =
        co_await m_container->read(deliveryAddressesProvider).addresses();
    if (!container)
        co_return;
    const std::optional<PoDeliveryAddressModel> chosen = defaultDeliveryAddressOf(addresses);
    h = header();
    // Checked again because a draft may have been opened or an address typed during the wait;
    // either takes precedence over the default.
    if (!chosen || selectedDraftId() || !h || !h->state().shippingDetails.line1.isEmpty())
        co_return;
    // With false the persist step is left out, so seeding does not store a draft by that route.
    co_await applyDeliveryAddress(*chosen, false);
}

// Stores the typed address and resolves the state code to an id. A code missing from the reference
// states leaves stateId empty, which keeps the header gate closed. Repricing and persisting are
// left to onShippingDetailsBlurred.
QCoro::Task<void> PoHeaderActions::onDeliverToFieldsChanged(AddressInputValue value)
{
    PoHeaderFormNotifier* h = header();
    if (!h)
        co_return;
    std::optional<qint64> stateId;
    if (value.state) {
        for (const StateRef& state : m_container->read(refStatesProvider).state()) {
            if (state.code == *value.state) {
                stateId = state.id;
                break;
            }
        }
    }
    // A copy, because setShippingDetails changes the form and the comparison below needs the
    // earlier zip and state code.
    const PoShippingDetails previous = h->state().shippingDetails;
    PoShippingDetails details = previous;
    details.line1 = value.address1;
    details.line2 = value.address2.isEmpty() ? std::nullopt : std::optional<QString>(value.address2);
    details.city = value.city;
    details.zip = value.zip;
    details.stateId = stateId;
    details.stateCode = value.state;
    h->setShippingDetails(details);
    // An edit to line1 alone ends here; changing the zip from 10001 to 10002 goes on to the state
    // and zip check.
    if (value.zip == previous.zip && value.state == previous.stateCode)
        co_return;
    auto& checker = m_container->read(stateZipValidationControllerProvider(m_mode));
    co_await checker.validate(stateId, value.zip);
}

QCoro::Task<void> PoHeaderActions::onDeliverToShipmentSaved()
{
    if (!m_container)
        co_return;
    auto& holder = m_container->read(deliveryAddressesProvider);
    holder.markStale();
    const Alive container = stillHere();
    const std::vector<PoDeliveryAddressModel> addresses = co_await holder.addresses();
    if (!container)
        co_return;
    if (const std::optional<PoDeliveryAddressModel> chosen = defaultDeliveryAddressOf(addresses))
        co_await applyDeliveryAddress(*chosen, true);
}

QCoro::Task<void> PoHeaderActions::refreshDeliveryDates()
{
    PoHeaderFormNotifier* h = header();
    if (!h)
        co_return;
    // Remembered so that dates for a draft the user has since left can be recognised by isCurrent
    // below.
    const std::optional<QString> startedFor = selectedDraftId();
    const Alive container = stillHere();
    try {
        std::optional<QString> addressId = h->state().shippingDetails.deliveryAddressId;
        if (!addressId) {
            // Without the saved addresses there is no default one: the dates load without an address.
            std::vector<PoDeliveryAddressModel> addresses;
            // The inner handler limits a failed address load to the loss of the default address,
            // and the date load still runs. The outer handler turns a failed date load into a
            // warning.
            try {
                addresses = co_await m_container->read(deliveryAddressesProvider).addresses();
            } catch (const std::exception& error) {
                qCWarning(lcPoHeader).noquote()
                    << QStringLiteral("[PO_REPRICE] _refreshDeliveryDates: delivery addresses failed, loading dates "
                                      "without an address: ") +
                           QString::fromUtf8(error.what());
            }
            if (!container)
                co_return;
            if (const auto chosen = defaultDeliveryAddressOf(addresses))
                addressId = chosen->id;
        }
        h = header();
        const QString term = h ? h->state().freightTerm.value_or(QString()) : QString();
        // The guard is tested first, since selectedDraftId() needs this object. A load begun for
        // draft A answers false once draft B is selected.
        auto isCurrent = [this, container, startedFor] { return container && selectedDraftId() == startedFor; };
        co_await m_container->read(deliveryDatesProviderFor(m_mode)).load(addressId.value_or(QString()), term,
                                                                         isCurrent);
    } catch (const std::exception& error) {
        qCWarning(lcPoHeader).noquote() << QStringLiteral("[PO_REPRICE] _refreshDeliveryDates failed (non-fatal): ") +
                                               QString::fromUtf8(error.what());
    }
}

QCoro::Task<Json> PoHeaderActions::withPayloadDeliveryAddressId(Json payload)
{
    if (!m_container)
        co_return payload;
    const std::vector<PoSavedAddress> saved = co_await savedAddressesForPayload(*m_container);
    // The qualifier is needed because the method of the same name hides the free function inside
    // the class. Nothing of this object is used after the await, so there is no guard.
    co_return ferrolyn::withPayloadDeliveryAddressId(payload, saved);
}

// Returns the default address without touching the form. With no container, no default address, or
// the owner gone during the wait, the result is blank details.
QCoro::Task<PoShippingDetails> PoHeaderActions::defaultAddressShippingDetails()
{
    if (!m_container)
        co_return emptyShippingDetails();
    const Alive container = stillHere();
    const std::vector<PoDeliveryAddressModel> addresses =
        co_await m_container->read(deliveryAddressesProvider).addresses();
    const std::optional<PoDeliveryAddressModel> chosen = defaultDeliveryAddressOf(addresses);
    if (!container || !chosen)
        co_return emptyShippingDetails();
    PoShippingDetails details;
    details.line1 = chosen->line1;
    details.line2 = chosen->line2;
    details.city = chosen->city;
    details.zip = chosen->zip;
    details.stateId = chosen->stateId;
    details.stateCode = stateCodeOf(chosen->stateId);
    details.deliveryAddressId = chosen->id;
    co_return details;
}

QCoro::Task<void> PoHeaderActions::confirmHeaderDetails(PoHeaderFormModel staged)
{
    PoHeaderFormNotifier* h = header();
    if (!h)
        co_return;
    auto& pending = m_container->read(headerConfirmPendingProviderFor(m_mode));
    // Both flags are read before the writes below, which would make the two addresses equal and
    // clear the pending reason.
    const bool addressChanged = staged.shippingDetails != h->state().shippingDetails;
    const bool justArrived = pending.state().has_value();
    h->commitJobPoOnBlur(staged.buyerInternalPo);
    h->setShippingDetails(staged.shippingDetails);
    h->setDeliveryDate(staged.deliveryDate);
    // A staged header without a freight term keeps the current one, whereas the delivery date is
    // handed over even when empty.
    if (staged.freightTerm)
        h->setFreightTerm(staged.freightTerm);
    pending.clear();
    const Alive container = stillHere();
    if (addressChanged) {
        co_await refreshDeliveryDates();
        if (!container)
            co_return;
    }
    // For example, a draft that has just arrived and is confirmed with its address untouched skips
    // the date refresh but is still repriced and then persisted.
    if (addressChanged || justArrived) {
        co_await runHook(m_hooks.repriceOpenDraft);
        if (!container)
            co_return;
    }
    co_await persistAndLog();
}

void PoHeaderActions::dismissHeaderConfirm()
{
    if (m_container)
        m_container->read(headerConfirmPendingProviderFor(m_mode)).clear();
}

// Sends the locally stored header to the server ahead of a reprice. True means nothing was stored
// or the save went through; false means a flush is running, the owner is gone or the save failed.
QCoro::Task<bool> PoHeaderActions::saveWaitingHeaderBeforeReprice()
{
    if (!m_container || (m_hooks.isFlushRunning && m_hooks.isFlushRunning()))
        co_return false;
    const Alive container = stillHere();
    auto& storage = m_container->read(draftStorageProvider(m_mode));
    const std::optional<Json> stored = co_await storage.read();
    if (!container)
        co_return false;
    if (!stored)
        co_return true;
    Json document = *stored;
    // Taken out so that this save carries the header without its lines.
    document.erase("cart_items");
    // Carried out of the handler so that the guard is tested before the error hook is read from
    // m_hooks.
    std::exception_ptr failure;
    try {
        const Json checked = co_await withPayloadDeliveryAddressId(document);
        if (!container)
            co_return false;
        co_await m_container->read(purchaseOrderServiceProvider).saveDraft(checked);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!container)
        co_return false;
    if (failure) {
        qCWarning(lcPoHeader).noquote() << QStringLiteral("[PO_REPRICE] header save before reprice failed: ") +
                                               describeException(failure);
        if (m_hooks.showOrderError)
            m_hooks.showOrderError(failure);
        co_return false;
    }
    // Reached after a successful save; a failed one returns earlier and leaves the local copy in
    // place.
    co_await m_container->read(draftStorageProvider(m_mode)).clear();
    co_return true;
}

QCoro::Task<void> PoHeaderActions::attachResaleCert(QString uuid)
{
    PoHeaderFormNotifier* h = header();
    if (!h)
        co_return;
    h->setUserResaleCertUuid(uuid);
    const Alive container = stillHere();
    // Runs once the uuid is in the form and before the persist, so the local write comes after the
    // charges were refreshed.
    co_await runHook(m_hooks.refreshOrderCharges);
    if (!container)
        co_return;
    co_await runHook(m_hooks.persistLocalDraft);
}

QCoro::Task<void> PoHeaderActions::attachResaleCertAndSaveDraft(QString uuid)
{
    const Alive container = stillHere();
    co_await attachResaleCert(uuid);
    if (!container)
        co_return;
    // By now attachResaleCert has finished its local persist, so the server save starts from that
    // point.
    co_await runHook(m_hooks.flushPendingDraft);
}

} // namespace ferrolyn
