/*
 * Works out which payment methods a buyer sees, with their labels and amounts, from the client id
 * and the net-terms standing. Plain functions hold the rules, and the providers wrap them with
 * derived(), which computes a first value and computes it again when the standing changes. The
 * standing is one shared notifier that starts at its defaults, so the net-terms entry reads as
 * needing setup until another feature fills it in.
 */
#include "features/purchase_order/checkout/payment_methods.h"

#include "core/config/runtime_client.h"

namespace ferrolyn {

namespace {

bool isNetTermsOnly(const QString& clientId)
{
    return clientId == QLatin1String("zdx") || clientId == QLatin1String("kestrom");
}

// Both statuses must be approved. A missing account status compares unequal, so it does not count
// as approval.
bool fullyApproved(const NetTermsStanding& s)
{
    return s.status == BnplStatus::approved && s.accountStatus == BnplAccountStatus::approved;
}

// A value derived from the client configuration and the net-terms standing.
template <typename T, typename F>
std::shared_ptr<ValueNotifier<T>> derived(Ref& ref, F compute)
{
    // The first value comes from the current configuration and standing. Later runs are set off by
    // the standing and read the client id afresh at that moment.
    auto& config = ref.watch(clientConfigProvider);
    auto& standing = ref.watch(netTermsStandingProvider);
    auto holder = std::make_shared<ValueNotifier<T>>(compute(config.state().id, standing.state()));
    ValueNotifier<T>* raw = holder.get();
    ValueNotifier<ClientConfig>* configRaw = &config;
    ref.listen(netTermsStandingProvider, [raw, configRaw, compute](const NetTermsStanding&, const NetTermsStanding& next) {
        raw->set(compute(configRaw->state().id, next));
    });
    return holder;
}

} // namespace

const Provider<ValueNotifier<NetTermsStanding>> netTermsStandingProvider(
    "netTermsStanding", [](Ref&) { return std::make_shared<ValueNotifier<NetTermsStanding>>(); });

QString netTermsSuffix(const NetTermsStanding& s)
{
    switch (s.status) {
    case BnplStatus::pending:
        return QStringLiteral(" (Pending)");
    // An approved buyer whose account status is approved or not yet known gets no suffix.
    case BnplStatus::approved:
        if (s.accountStatus == BnplAccountStatus::restricted)
            return QStringLiteral(" (Restricted)");
        if (s.accountStatus == BnplAccountStatus::onCreditHold)
            return QStringLiteral(" (On Hold)");
        return QString();
    case BnplStatus::notApplied:
    case BnplStatus::rejected:
        break;
    }
    return QStringLiteral(" (Setup)");
}

// The restricted amount is tested first and so shows for Duvanel as well, which gets none of the
// other amounts. A credit hold, a rejection or a missing account status yields no amount.
std::optional<QString> netTermsTrailingValue(const NetTermsStanding& s, bool isZdx, bool isDuvanel)
{
    if (isZdx)
        return std::nullopt;
    if (s.status == BnplStatus::approved && s.accountStatus == BnplAccountStatus::restricted)
        return formatCardMoneySpaced(static_cast<double>(s.restrictedAmount.value_or(0)));
    if (!isDuvanel) {
        if (fullyApproved(s))
            return formatCardMoneySpaced(static_cast<double>(s.availableCredit));
        if (s.status == BnplStatus::pending)
            return formatCardMoneySpaced(static_cast<double>(s.desiredCreditLimit.value_or(0)));
    }
    return std::nullopt;
}

// The net-terms entry is present for each client and comes last. For "kestrom" with a pending
// request for 5000, the list is the single entry "Net Terms (Pending)" with 5000 as its amount; a
// client outside the net-terms pair gets "Cash In Advance" first and then "Net 30 Terms
// (Pending)".
std::vector<PaymentMethodOption> paymentMethodOptions(const QString& clientId, const NetTermsStanding& s)
{
    std::vector<PaymentMethodOption> options;
    const bool netTermsOnly = isNetTermsOnly(clientId);
    if (!netTermsOnly)
        options.push_back({kAchCredit, QStringLiteral("Cash In Advance"), std::nullopt});
    const QString label = (netTermsOnly ? QStringLiteral("Net Terms") : QStringLiteral("Net 30 Terms")) + netTermsSuffix(s);
    options.push_back({kMardexPay, label,
                       netTermsTrailingValue(s, clientId == QLatin1String("zdx"), clientId == QLatin1String("duvanel"))});
    return options;
}

// No value means that there is no balance to show, which differs from 0, an approved buyer with no
// credit left.
std::optional<qint64> netTermsAvailableBalance(const QString& clientId, const NetTermsStanding& s)
{
    if (clientId == QLatin1String("zdx") || clientId == QLatin1String("duvanel"))
        return std::nullopt;
    return fullyApproved(s) ? std::optional<qint64>(s.availableCredit) : std::nullopt;
}

// Covers the same two statuses that get the " (Setup)" suffix, so the two must change together.
bool paymentMethodNeedsSetup(const NetTermsStanding& s)
{
    return s.status == BnplStatus::notApplied || s.status == BnplStatus::rejected;
}

const ProviderFamily<ValueNotifier<std::vector<PaymentMethodOption>>, PoMode> paymentMethodOptionsProviderFor(
    "paymentMethodOptions",
    [](Ref& ref, const PoMode&) { return derived<std::vector<PaymentMethodOption>>(ref, paymentMethodOptions); });

const ProviderFamily<ValueNotifier<std::optional<qint64>>, PoMode> netTermsAvailableBalanceProviderFor(
    "netTermsAvailableBalance",
    [](Ref& ref, const PoMode&) { return derived<std::optional<qint64>>(ref, netTermsAvailableBalance); });

const ProviderFamily<ValueNotifier<bool>, PoMode> paymentMethodNeedsSetupProviderFor(
    "paymentMethodNeedsSetup", [](Ref& ref, const PoMode&) {
        // The rule does not depend on the client, so the lambda drops the id to fit the two
        // arguments that derived() passes.
        return derived<bool>(ref, [](const QString&, const NetTermsStanding& s) { return paymentMethodNeedsSetup(s); });
    });

} // namespace ferrolyn
