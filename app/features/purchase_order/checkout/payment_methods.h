#pragma once

// The payment methods offered at checkout, from the tenant and the buyer's
// net-terms standing.

#include "core/providers/provider.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/models/share_quote_summary.h"

#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

inline const QString kAchCredit = QStringLiteral("ach_credit");
inline const QString kMardexPay = QStringLiteral("mardex_pay");

// The net-terms part of the buyer settings, in whole dollars.
struct NetTermsStanding {
    BnplStatus status = BnplStatus::notApplied;
    std::optional<BnplAccountStatus> accountStatus;
    std::optional<qint64> restrictedAmount;
    std::optional<qint64> desiredCreditLimit;
    qint64 availableCredit = 0;
    bool operator==(const NetTermsStanding&) const = default;
};

// Set by the buyer-settings feature; not applied until it does.
extern const Provider<ValueNotifier<NetTermsStanding>> netTermsStandingProvider;

// " (Pending)", " (Restricted)", " (On Hold)", " (Setup)" or "".
QString netTermsSuffix(const NetTermsStanding& standing);
// The amount shown at the end of the net-terms entry, or none.
std::optional<QString> netTermsTrailingValue(const NetTermsStanding& standing, bool isZdx, bool isDuvanel);
std::vector<PaymentMethodOption> paymentMethodOptions(const QString& clientId, const NetTermsStanding& standing);
std::optional<qint64> netTermsAvailableBalance(const QString& clientId, const NetTermsStanding& standing);
bool paymentMethodNeedsSetup(const NetTermsStanding& standing);

// Mode-independent values, keyed by mode as the screens ask for them.
extern const ProviderFamily<ValueNotifier<std::vector<PaymentMethodOption>>, PoMode> paymentMethodOptionsProviderFor;
extern const ProviderFamily<ValueNotifier<std::optional<qint64>>, PoMode> netTermsAvailableBalanceProviderFor;
extern const ProviderFamily<ValueNotifier<bool>, PoMode> paymentMethodNeedsSetupProviderFor;

} // namespace ferrolyn
