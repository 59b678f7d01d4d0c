#pragma once

// The order header of each mode: tenant defaults, loading from a draft, the
// setters and the commit-on-blur rule that decides whether an edit counts.

#include "core/providers/provider.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/models/po_header_form_model.h"

#include <QDate>
#include <QList>

#include <functional>
#include <optional>

namespace ferrolyn {

// Which tenant rules the header follows.
enum class PoHeaderTenant { Other, Duvanel, NetTermsOnly };
PoHeaderTenant poHeaderTenantOf(const QString& clientId);

// "Will Call" for Duvanel, "Delivered" otherwise.
QString tenantDefaultFreightTerm(PoHeaderTenant tenant);

// Line1, city and zip empty; everything else none.
PoShippingDetails emptyShippingDetails();

// The seller pickup location as deliver-to address, its state id and code
// completed from the reference states; empty without a pickup address.
PoShippingDetails sellerPickupShippingDetails(const std::optional<SellerPickupAddressModel>& pickup,
                                              const QList<StateRef>& states);

class PoHeaderFormNotifier : public Notifier<PoHeaderFormModel> {
public:
    // The current pickup shipping details (read for Duvanel only).
    using PickupDetails = std::function<PoShippingDetails()>;

    PoHeaderFormNotifier(PoHeaderTenant tenant, PickupDetails pickup);

    PoHeaderTenant tenant() const { return m_tenant; }
    // A new client configuration: the header returns to that tenant's defaults.
    void setTenant(PoHeaderTenant tenant);
    PoHeaderFormModel tenantDefaults() const;

    void loadFromDraft(const PoDraftModel& draft, const std::optional<QDate>& parsedDeliveryDate);
    void reset();

    void setId(const QString& id);
    // The given fields replace the current ones (the order controller's header edits).
    void update(const PoHeaderFormModel::Changes& changes) { apply(changes); }
    void setShippingDetails(const PoShippingDetails& details);
    void setFreightTerm(const std::optional<QString>& term);
    void setPaymentMethod(const std::optional<QString>& code);
    void setUserResaleCertUuid(const std::optional<QString>& uuid);
    void setIsCheckedTnC(bool checked);
    void setValidatingStateZip(bool validating);
    void setZipError(const std::optional<QString>& text);
    void setStateError(const std::optional<QString>& text);
    void clearStateZipErrors();
    // Clears the delivery-date offset too.
    void setDeliveryDate(const std::optional<QDate>& date);
    // Once expired, only a load or a reset clears the mark; expiring also locks editing.
    void setPricingExpired(bool expired);
    // Locks editing.
    void setIsEdit();

    PoHeaderFormModel snapshotForFocus();
    bool commitJobPoOnBlur(const QString& text);
    bool commitDeliveryDateOnBlur();
    bool commitShippingDetailsOnBlur();

    // Duvanel: takes the pickup address when its line1 is not empty and it differs.
    void syncDuvanelPickupAddress();

    const std::optional<PoHeaderFormModel>& focusSnapshot() const { return m_snapshot; }

private:
    void apply(const PoHeaderFormModel::Changes& changes) { setState(state().copyWith(changes)); }

    PoHeaderTenant m_tenant;
    PickupDetails m_pickup;
    std::optional<PoHeaderFormModel> m_snapshot;
};

extern const Provider<PoHeaderFormNotifier> quoteHeaderFormProvider;
extern const Provider<PoHeaderFormNotifier> poHeaderFormProvider;
ProviderKey<PoHeaderFormNotifier> headerFormProviderFor(PoMode mode);

} // namespace ferrolyn
