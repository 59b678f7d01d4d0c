#pragma once

// Widget-free rules of the order screens: the header's values built from the
// order state (allowed dates, saved addresses, state ids) and the checks of
// the header confirmation.

#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/models/address_input_value.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/models/po_header_form_model.h"
#include "ui/desktop/common/address_input_rules.h"

#include <QDate>
#include <QList>
#include <QSet>

#include <optional>
#include <vector>

namespace ferrolyn {

struct BuildSettings;

// The dates of the options that are offered and whose value reads.
QSet<QDate> allowedDeliveryDatesOf(const std::vector<PoDeliveryDateOptionModel>& options);

// The id of the first reference state with `code`; none for no code or no match.
std::optional<qint64> stateIdForCode(const std::optional<QString>& code, const QList<StateRef>& states);
std::optional<QString> stateCodeForId(const std::optional<qint64>& id, const QList<StateRef>& states);

// Each saved address as an option, in the list's order.
std::vector<AddressSavedOption> savedAddressOptionsOf(const std::vector<PoDeliveryAddressModel>& addresses,
                                                      const QList<StateRef>& states);

AddressInputValue addressValueOf(const PoShippingDetails& details);

struct ConfirmHeaderErrors {
    std::optional<QString> jobPo;
    std::optional<QString> address;
    std::optional<QString> zip;
    std::optional<QString> state;
    bool deliveryDateMissing = false;
    bool ok() const { return !jobPo && !address && !zip && !state && !deliveryDateMissing; }
    bool operator==(const ConfirmHeaderErrors&) const = default;
};

// Every check at once; a quote may go without a delivery date.
ConfirmHeaderErrors validateConfirmedHeader(const PoHeaderFormModel& staged, PoMode mode);

// The configured terms-of-sale page of the tenants that sell on net terms
// ("zdx", "kestrom": `settings.zdxTermsUrl`, `settings.kestromTermsUrl`);
// none for every other tenant and where no page is configured.
std::optional<QString> termsOfSaleUrlFor(const QString& clientId, const BuildSettings& settings);

} // namespace ferrolyn
