/*
 * Runs the place-order press from the form state to the emptied screen. The press goes through the
 * submit guard to placeOrder, which copies the header and lines, builds the order map and sends it
 * through the checkout service under an idempotency key. On success emptyMode removes the draft
 * and resets the state kept for the mode; on failure the hook shows the error and the exception
 * goes on to the caller. Since the object or its container may disappear during a wait, both are
 * tested before they are used again. The remaining methods handle the payment choice, the terms
 * box and the way back to a draft's review.
 */
#include "features/purchase_order/checkout/place_order.h"

#include "core/loading/submit_guard.h"
#include "core/network/idempotent_send.h"
#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/checkout/checkout_service.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/storage/local_draft_storage.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlaceOrder, "ferrolyn.purchase_order.place_order")

namespace ferrolyn {

namespace {

Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

// Reads the catalogue row behind a line. A row that is not an object and an absent key both give
// null, so an incomplete row does not stop the order from being built.
Json productField(const CreatePoLine& line, const char* key)
{
    const Json& row = line.productRow();
    if (!row.is_object())
        return nullptr;
    const auto it = row.find(key);
    return it == row.end() ? Json(nullptr) : *it;
}

} // namespace

// Pure function of its arguments, with the result wrapped in "data", the form that checkoutBody
// unwraps. Absent optional values become null here, and the service fills in the defaults.
Json checkoutOrderMap(const PoHeaderFormModel& header, const std::vector<CreatePoLine>& lines,
                      const std::optional<QString>& draftId, const std::optional<QString>& resaleCert,
                      const std::vector<PoSavedAddress>& savedAddresses)
{
    Json order = Json::object();
    order["internal_po_number"] = header.buyerInternalPo;
    order["delivery_date"] = header.deliveryDate ? Json(checkoutDeliveryDate(*header.deliveryDate)) : Json(nullptr);
    order["payment_method"] = optionalText(header.paymentMethod);
    order["freight_term"] = optionalText(header.freightTerm);
    order["checkout_local_timestamp"] = nullptr; // stamped by the service when the body is built
    order["order_type"] = "PO";

    const PoShippingDetails& s = header.shippingDetails;
    PoAddressFields fields{s.city, s.line1, s.line2, s.stateId, s.zip};
    // The address id is worked out from the current address fields and the saved addresses, and is
    // not simply copied from the form.
    const std::optional<QString> addressId = poPayloadDeliveryAddressId(fields, s.deliveryAddressId, savedAddresses);
    Json shipping = Json::object();
    shipping["delivery_address_id"] = optionalText(addressId);
    shipping["line1"] = s.line1;
    shipping["line2"] = optionalText(s.line2);
    shipping["city"] = s.city;
    shipping["state_id"] = s.stateId ? Json(*s.stateId) : Json(nullptr);
    shipping["zip"] = s.zip;
    shipping["state_code"] = optionalText(s.stateCode);
    order["shipping_details"] = shipping;

    Json items = Json::array();
    for (const CreatePoLine& line : lines) {
        if (!isLivePoLine(line))
            continue;
        Json item = Json::object();
        item["line_id"] = line.lineNumber;
        item["description"] = optionalText(line.description);
        item["qty"] = line.quantity ? Json(*line.quantity) : Json(nullptr);
        item["qty_unit"] = line.quantityUnit;
        item["product_tag"] = line.productTag.value_or(QString());
        // The two tag fields have different sources: the tag text comes from the line and the
        // mapping id from the product row.
        const Json mapping = productField(line, "product_tag");
        item["product_tag_mapping_id"] = mapping.is_null() ? Json("") : mapping;
        item["price_unit"] = line.pricingUnit;
        item["product_id"] = productField(line, "Product_ID");
        item["reference_product_id"] = "";
        item["shape"] = productField(line, "Key2");
        item["domestic_material_only"] = line.domesticOnly;
        item["line_status"] = line.lineStatus.value_or(QString());
        item["is_bundle_fee_applied"] = line.isBundleFeeApplied;
        items.push_back(std::move(item));
    }
    order["cart_items"] = items;
    // A draft that exists on this device alone is left out, as are an unset and an empty id.
    // checkoutBody then finds no key and sends null for draft_id.
    if (draftId && !draftId->isEmpty() && !isLocalDraftId(*draftId))
        order["draft_id"] = *draftId;
    if (resaleCert)
        order["user_resale_cert_uuid"] = *resaleCert;
    return Json{{"data", order}};
}

PoCheckoutActions::PoCheckoutActions(ProviderContainer& container, PoMode mode, PoCheckoutHooks hooks)
    : m_container(&container), m_mode(mode), m_hooks(std::move(hooks))
{
}

std::optional<QString> PoCheckoutActions::selectedDraftId() const
{
    return m_hooks.selectedDraftId ? m_hooks.selectedDraftId() : std::nullopt;
}

// The mode has to match as well as the id, so a draft of another mode is treated as not found.
std::optional<PoDraftModel> PoCheckoutActions::findDraft(const QString& id) const
{
    if (!m_container)
        return std::nullopt;
    for (const PoDraftModel& draft : m_container->read(poDraftsProvider).state().drafts) {
        if (draft.id == id && draftModeOf(draft) == m_mode)
            return draft;
    }
    return std::nullopt;
}

QCoro::Task<QString> PoCheckoutActions::onPlaceOrderPressed()
{
    if (!m_container)
        co_return QString();
    auto& guard = m_container->read(submitGuardProvider);
    auto action = [this] { return placeOrder(); };
    // A press that the guard reports as busy yields an empty string, the same result as a press
    // without a container. Callers must not take an empty result for a PO number.
    auto whenBusy = [] { return QString(); };
    QCoro::Task<QString> run = guard.run(kPlaceOrderSubmitKey, action, whenBusy);
    co_return co_await std::move(run);
}

QCoro::Task<QString> PoCheckoutActions::placeOrder()
{
    const AliveGuard self = m_lifetime.guard();
    const QPointer<ProviderContainer> container = m_container;
    // Header and lines are copied before the first wait, so edits made while the addresses load do
    // not change the order being sent.
    const PoHeaderFormModel header = m_container->read(headerFormProviderFor(m_mode)).state();
    const std::vector<CreatePoLine> lines = m_container->read(poLinesProviderFor(m_mode)).lines();
    std::optional<QString> draftId = selectedDraftId();
    // The draft selected on screen wins over the id in the header. The certificate below goes the
    // other way: the header's own comes first and the draft's fills the gap.
    if (!draftId)
        draftId = header.id;
    std::optional<QString> resaleCert = header.userResaleCertUuid;
    if (!resaleCert && draftId) {
        if (const auto draft = findDraft(*draftId))
            resaleCert = draft->userResaleCertUuid;
    }
    const std::vector<PoSavedAddress> saved = co_await savedAddressesForPayload(*m_container);
    // Nothing has been sent at this point, so leaving here places no order.
    if (!self || !container)
        co_return QString();
    const Json order = checkoutOrderMap(header, lines, draftId, resaleCert, saved);
    QString poNumber;
    std::exception_ptr failure;
    // A kept key is reused for the same draft and replaced for another. If the reply for draft A
    // is lost, the next press on A sends the same key, while a press on draft B gets a new one.
    if (m_orderKey.isEmpty() || m_orderKeyDraft != draftId) {
        m_orderKey = newIdempotencyKey();
        m_orderKeyDraft = draftId;
    }
    const QString orderKey = m_orderKey;
    try {
        poNumber = co_await m_container->read(poCheckoutServiceProvider).checkout(order, orderKey);
    } catch (...) {
        // The exception is stored because a catch block cannot contain co_await, and it lets the
        // key be settled before the error is shown.
        failure = std::current_exception();
    }
    // Only an answer ends the key: after a lost one the next press asks about the same order.
    if (self && (!failure || !isUnknownOutcome(failure)))
        m_orderKey.clear();
    if (failure) {
        if (self && m_hooks.showOrderError)
            m_hooks.showOrderError(failure);
        std::rethrow_exception(failure);
    }
    if (self && container)
        co_await emptyMode(draftId);
    // The order is placed by now, so its number is returned even when the screen has gone and
    // nothing is left to empty.
    co_return poNumber;
}

QCoro::Task<void> PoCheckoutActions::emptyMode(std::optional<QString> draftId)
{
    const AliveGuard self = m_lifetime.guard();
    const QPointer<ProviderContainer> container = m_container;
    if (draftId)
        m_container->read(poDraftsProvider).removeById(*draftId, m_mode);
    // This wait is the one point where the object can vanish, so the test after it covers all the
    // resets and hooks below.
    co_await m_container->read(draftStorageProvider(m_mode)).clear();
    if (!self || !container)
        co_return;
    if (m_hooks.clearSelectedDraft)
        m_hooks.clearSelectedDraft();
    m_container->read(headerFormProviderFor(m_mode)).reset();
    m_container->read(poLinesProviderFor(m_mode)).reset();
    m_container->read(weightGearProviderFor(m_mode)).clear();
    m_container->read(committedWeightProviderFor(m_mode)).reset();
    m_container->read(orderChargesProviderFor(m_mode)).reset();
    m_container->read(chargesCounterProviderFor(m_mode)).reset();
    if (m_hooks.clearSession)
        m_hooks.clearSession();
    if (m_hooks.closeShareComposer)
        m_hooks.closeShareComposer();
}

QCoro::Task<void> PoCheckoutActions::onPaymentMethodSelected(QString code)
{
    if (!m_container)
        co_return;
    // The form gets the new method before the charges are refreshed and the draft is saved, so
    // both steps run with the new choice in place.
    m_container->read(headerFormProviderFor(m_mode)).setPaymentMethod(code);
    const AliveGuard self = m_lifetime.guard();
    const QPointer<ProviderContainer> container = m_container;
    if (m_hooks.refreshOrderCharges)
        co_await m_hooks.refreshOrderCharges();
    if (!self || !container)
        co_return;
    if (m_hooks.persistLocalDraft)
        co_await m_hooks.persistLocalDraft();
}

void PoCheckoutActions::onTermsCheckedChanged(bool checked)
{
    if (m_container)
        m_container->read(headerFormProviderFor(m_mode)).setIsCheckedTnC(checked);
}

// Looks at the selected draft alone, without placeOrder's fallback to the header id. A draft with
// a missing or empty bomId has no review to return to and gives none.
std::optional<PoDraftModel> PoCheckoutActions::backToReviewDraft() const
{
    const std::optional<QString> id = selectedDraftId();
    if (!id)
        return std::nullopt;
    std::optional<PoDraftModel> draft = findDraft(*id);
    if (!draft || !draft->bomId || draft->bomId->isEmpty())
        return std::nullopt;
    return draft;
}

// A converted draft is still returned by backToReviewDraft but cannot be reopened from here.
bool PoCheckoutActions::backToReviewEnabled() const
{
    const std::optional<PoDraftModel> draft = backToReviewDraft();
    return draft && !draft->isConverted;
}

} // namespace ferrolyn
