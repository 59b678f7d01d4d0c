/*
 * Holds the editable order header of each mode and applies the tenant's rules to it: default
 * freight term, payment method and pickup address. One builder serves both modes and ties each
 * notifier to the client configuration and the seller's pickup address. A tenant change resets the
 * header, while a new pickup address touches just the shipping details. The commit methods compare
 * the form with a snapshot and then renew it, so a blur reports what changed since the last mark.
 */
#include "features/purchase_order/header/po_header_form_state.h"

#include "core/config/runtime_client.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "features/purchase_order/state/checkout_config_state.h"

#include <QPointer>

namespace ferrolyn {

// The match is exact and case-sensitive. An unlisted id becomes Other, which has no preset payment
// method or pickup address.
PoHeaderTenant poHeaderTenantOf(const QString& clientId)
{
    if (clientId == QLatin1String("duvanel"))
        return PoHeaderTenant::Duvanel;
    if (clientId == QLatin1String("zdx") || clientId == QLatin1String("kestrom"))
        return PoHeaderTenant::NetTermsOnly;
    return PoHeaderTenant::Other;
}

QString tenantDefaultFreightTerm(PoHeaderTenant tenant)
{
    return tenant == PoHeaderTenant::Duvanel ? QStringLiteral("Will Call") : QStringLiteral("Delivered");
}

PoShippingDetails emptyShippingDetails()
{
    return PoShippingDetails{};
}

// The state may come with an id, a code or both, and a missing half is looked up from the other.
// With no id and the code "tx", the search uses "TX" to find the id, while stateCode keeps "tx" as
// given. A state that is not in the list leaves the missing half empty.
PoShippingDetails sellerPickupShippingDetails(const std::optional<SellerPickupAddressModel>& pickup,
                                              const QList<StateRef>& states)
{
    if (!pickup)
        return emptyShippingDetails();
    const SellerPickupLocationAddress& location = pickup->locationAddress;
    PoShippingDetails details;
    details.line1 = location.line1;
    details.line2 = location.line2;
    details.city = location.city;
    details.zip = location.zip;
    details.stateId = location.stateId;
    if (!details.stateId) {
        const QString code = location.stateCode.toUpper();
        for (const StateRef& state : states) {
            if (state.code == code) {
                details.stateId = state.id;
                break;
            }
        }
    }
    if (!location.stateCode.isEmpty()) {
        details.stateCode = location.stateCode;
    } else if (details.stateId) {
        for (const StateRef& state : states) {
            if (state.id == *details.stateId) {
                details.stateCode = state.code;
                break;
            }
        }
    }
    return details;
}

PoHeaderFormNotifier::PoHeaderFormNotifier(PoHeaderTenant tenant, PickupDetails pickup)
    : m_tenant(tenant), m_pickup(std::move(pickup))
{
    setState(tenantDefaults());
}

PoHeaderFormModel PoHeaderFormNotifier::tenantDefaults() const
{
    PoHeaderFormModel header;
    header.isEdit = true;
    header.freightTerm = tenantDefaultFreightTerm(m_tenant);
    if (m_tenant == PoHeaderTenant::Duvanel && m_pickup)
        header.shippingDetails = m_pickup();
    if (m_tenant == PoHeaderTenant::NetTermsOnly)
        header.paymentMethod = kMardexPay;
    return header;
}

void PoHeaderFormNotifier::loadFromDraft(const PoDraftModel& draft, const std::optional<QDate>& parsedDeliveryDate)
{
    PoHeaderFormModel header =
        PoHeaderFormModel::fromDraft(draft, tenantDefaultFreightTerm(m_tenant), parsedDeliveryDate);
    if (m_tenant == PoHeaderTenant::NetTermsOnly && !header.paymentMethod)
        header.paymentMethod = kMardexPay;
    // Here the pickup address replaces the draft's own, even while it is still blank;
    // syncDuvanelPickupAddress fills it in when the pickup arrives.
    if (m_tenant == PoHeaderTenant::Duvanel && m_pickup)
        header.shippingDetails = m_pickup();
    setState(std::move(header));
    // A snapshot kept from the earlier header would make the next blur compare two different
    // orders.
    m_snapshot.reset();
}

// Discards what was entered: the whole header goes back to the new tenant's defaults.
void PoHeaderFormNotifier::setTenant(PoHeaderTenant tenant)
{
    m_tenant = tenant;
    reset();
}

void PoHeaderFormNotifier::reset()
{
    setState(tenantDefaults());
    m_snapshot.reset();
}

// The first id stays; later calls are ignored while the header has one.
void PoHeaderFormNotifier::setId(const QString& id)
{
    if (state().id)
        return;
    apply({.id = id});
}

void PoHeaderFormNotifier::setShippingDetails(const PoShippingDetails& details)
{
    apply({.shippingDetails = details});
}

void PoHeaderFormNotifier::setFreightTerm(const std::optional<QString>& term)
{
    apply({.freightTerm = term});
}

void PoHeaderFormNotifier::setPaymentMethod(const std::optional<QString>& code)
{
    apply({.paymentMethod = code});
}

void PoHeaderFormNotifier::setUserResaleCertUuid(const std::optional<QString>& uuid)
{
    apply({.userResaleCertUuid = uuid});
}

void PoHeaderFormNotifier::setIsCheckedTnC(bool checked)
{
    apply({.isCheckedTnC = checked});
}

void PoHeaderFormNotifier::setValidatingStateZip(bool validating)
{
    apply({.validatingStateZip = validating});
}

void PoHeaderFormNotifier::setZipError(const std::optional<QString>& text)
{
    apply({.zipError = text});
}

void PoHeaderFormNotifier::setStateError(const std::optional<QString>& text)
{
    apply({.stateError = text});
}

void PoHeaderFormNotifier::clearStateZipErrors()
{
    apply({.zipError = std::nullopt, .stateError = std::nullopt});
}

void PoHeaderFormNotifier::setDeliveryDate(const std::optional<QDate>& date)
{
    apply({.deliveryDate = date, .deliveryDateOffset = std::nullopt});
}

// Expiry is sticky: once it is true, a call with false is ignored, and it takes reset or
// loadFromDraft to replace that state. Expiring also turns isEdit off.
void PoHeaderFormNotifier::setPricingExpired(bool expired)
{
    if (!expired && state().pricingExpired)
        return;
    if (expired)
        apply({.pricingExpired = true, .isEdit = false});
    else
        apply({.pricingExpired = false});
}

// Works one way: it clears isEdit, which tenantDefaults starts as true.
void PoHeaderFormNotifier::setIsEdit()
{
    apply({.isEdit = false});
}

PoHeaderFormModel PoHeaderFormNotifier::snapshotForFocus()
{
    m_snapshot = state();
    return *m_snapshot;
}

// Without a snapshot the text is compared with an empty string. After a snapshot of "A1",
// committing "A2" gives true, and committing "A2" again gives false because the snapshot has moved
// on.
bool PoHeaderFormNotifier::commitJobPoOnBlur(const QString& text)
{
    const QString before = m_snapshot ? m_snapshot->buyerInternalPo : QString();
    apply({.buyerInternalPo = text});
    m_snapshot = state();
    return text != before;
}

// Without a snapshot, an empty date counts as unchanged and a set one as changed.
bool PoHeaderFormNotifier::commitDeliveryDateOnBlur()
{
    const std::optional<QDate> before = m_snapshot ? m_snapshot->deliveryDate : std::nullopt;
    const bool changed = state().deliveryDate != before;
    m_snapshot = state();
    return changed;
}

// Unlike the other two commits, a missing snapshot counts as a change here, so the caller goes on
// to reprice and persist.
bool PoHeaderFormNotifier::commitShippingDetailsOnBlur()
{
    const bool changed = !m_snapshot || m_snapshot->shippingDetails != state().shippingDetails;
    m_snapshot = state();
    return changed;
}

void PoHeaderFormNotifier::syncDuvanelPickupAddress()
{
    if (m_tenant != PoHeaderTenant::Duvanel || !m_pickup)
        return;
    const PoShippingDetails details = m_pickup();
    // A pickup without line1 must not overwrite the address already in the form.
    if (details.line1.isEmpty())
        return;
    if (details != state().shippingDetails)
        setShippingDetails(details);
}

namespace {

std::shared_ptr<PoHeaderFormNotifier> buildHeader(Ref& ref)
{
    const PoHeaderTenant tenant = poHeaderTenantOf(ref.read(clientConfigProvider).state().id);
    QPointer<ProviderContainer> container = &ref.container();
    // Evaluated at each call, so it sees the pickup address and states of that moment. The
    // QPointer covers a call made after the container is gone.
    auto pickup = [container]() {
        if (!container)
            return emptyShippingDetails();
        return sellerPickupShippingDetails(container->read(sellerPickupAddressProvider).state(),
                                           container->read(refStatesProvider).state());
    };
    auto header = std::make_shared<PoHeaderFormNotifier>(tenant, pickup);
    PoHeaderFormNotifier* raw = header.get();
    ref.listen(clientConfigProvider, [raw](const ClientConfig& previous, const ClientConfig& next) {
        // setTenant wipes the header, so a notification with an equal configuration must not reach
        // it.
        if (!(previous == next))
            raw->setTenant(poHeaderTenantOf(next.id));
    });
    // Only the Duvanel tenant takes the pickup address (checked inside).
    ref.listen(sellerPickupAddressProvider,
               [raw](const std::optional<SellerPickupAddressModel>&, const std::optional<SellerPickupAddressModel>& next) {
                   if (next)
                       raw->syncDuvanelPickupAddress();
               });
    return header;
}

} // namespace

// Separate instances from the same builder, so an edit to the quote header does not change the
// purchase header.
const Provider<PoHeaderFormNotifier> quoteHeaderFormProvider("quoteHeaderForm", buildHeader);
const Provider<PoHeaderFormNotifier> poHeaderFormProvider("poHeaderForm", buildHeader);

ProviderKey<PoHeaderFormNotifier> headerFormProviderFor(PoMode mode)
{
    return mode == PoMode::Quote ? quoteHeaderFormProvider.key() : poHeaderFormProvider.key();
}

} // namespace ferrolyn
