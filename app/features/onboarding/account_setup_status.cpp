/*
 * Works out which settings sections a buyer or seller must complete and which of them still lack
 * data. Each role has a validator that lists the sections that apply, then marks those whose
 * fields fall short, using nothing but its arguments. The provider at the end picks the validator
 * from the login state, runs it once at creation and again after a change in any of its five
 * sources. Small helpers turn a section into its prompt text and settings route, and recognise
 * home paths.
 */
#include "features/onboarding/account_setup_status.h"

#include "core/config/runtime_client.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_provider.h"

#include <initializer_list>

namespace ferrolyn {

namespace {

// Text made up of spaces alone counts as missing.
bool filled(const QString& text)
{
    return !text.trimmed().isEmpty();
}

bool filled(const QStringList& list)
{
    return !list.isEmpty();
}

// Presence is what counts, so a stored 0 is filled.
bool filled(const std::optional<qint64>& value)
{
    return value.has_value();
}

// The state id is required either way; the state code only with withStateCode, as for company
// addresses but not for stocking addresses.
bool addressFilled(const CompanyAddressValue& a, bool withStateCode)
{
    return filled(a.line1) && filled(a.city) && (!withStateCode || filled(a.stateCode)) && filled(a.stateId)
        && filled(a.zip);
}

// Callers build the whole list first, so every test is evaluated even when the first one is false.
bool allFilled(std::initializer_list<bool> tests)
{
    for (bool t : tests)
        if (!t)
            return false;
    return true;
}

// Expects the section to be in applicable already, since it doesn't add it; that keeps incomplete
// a subset. Calls for optional sections therefore repeat the condition under which they were
// listed.
void mark(AccountSetupStatus& status, AccountSetupSection section, bool complete)
{
    if (!complete)
        status.incomplete.insert(section);
}

bool isSellerUser(const LoginAuthState& login)
{
    return login.user && login.user->isSeller();
}

} // namespace

// Walks the ordered list rather than the set, because a QSet has no defined order. With user and
// payment incomplete it returns user.
std::optional<AccountSetupSection> AccountSetupStatus::firstIncomplete() const
{
    for (AccountSetupSection s : applicable)
        if (incomplete.contains(s))
            return s;
    return std::nullopt;
}

AccountSetupStatus validateBuyerAccountSetup(const BuyerSettingsModel& settings, const ClientConfig& config,
                                             bool taxExempt)
{
    using S = AccountSetupSection;
    const bool zdx = config.isZdx();
    const bool duvanel = config.isDuvanel();
    AccountSetupStatus status;
    status.applicable = {S::company, S::user};
    if (!duvanel)
        status.applicable << S::shipment;
    // Resale certificates are asked for only outside these three configurations, and only when the
    // tenant isn't tax exempt.
    const bool resale = !(zdx || duvanel || config.isFerrolyn() || taxExempt);
    if (resale)
        status.applicable << S::resale;
    status.applicable << S::payment;

    const CompanyFormModel& c = settings.company;
    // With zdx the company type and address suffice; otherwise the three contact and invoice
    // fields are needed too.
    mark(status, S::company,
         filled(c.companyType) && addressFilled(c.address, true)
             && (zdx || allFilled({filled(c.apContactName), filled(c.apContactEmails), filled(c.sendInvoicesTo)})));
    const UserFormModel& u = settings.user;
    mark(status, S::user, filled(u.firstName) && filled(u.lastName) && filled(u.email) && (zdx || filled(u.phone)));
    if (!duvanel)
        mark(status, S::shipment, !settings.shipments.items.isEmpty());
    if (resale)
        mark(status, S::resale, !settings.resaleCerts.items.isEmpty());
    const PaymentsFormModel& p = settings.payments;
    // A card completes payment only outside zdx. With hasCard true and hasBnplSettings false, the
    // section is incomplete for zdx and complete for the other configurations.
    mark(status, S::payment, p.hasBnplSettings || (!zdx && p.hasCard));
    return status;
}

AccountSetupStatus validateSellerAccountSetup(const SellerSettingsModel& s, const ClientConfig& config)
{
    using S = AccountSetupSection;
    AccountSetupStatus status;
    status.applicable = {S::company, S::user, S::shipment, S::payment};
    const seller::CompanyFormModel& c = s.company;
    mark(status, S::company,
         allFilled({filled(c.companyName), filled(c.companyType), addressFilled(c.address, true),
                    filled(c.arContactName), filled(c.arContactEmails)}));
    const seller::UserFormModel& u = s.user;
    mark(status, S::user, allFilled({filled(u.firstName), filled(u.lastName), filled(u.emailId), filled(u.phone)}));
    const CompanyAddressValue& stocking = config.isDuvanel() ? s.mainStockingLocation.address : s.shipments.address;
    mark(status, S::shipment, addressFilled(stocking, false));
    const seller::PaymentsFormModel& p = s.payments;
    mark(status, S::payment,
         allFilled({filled(p.bankName1), filled(p.routingNo), filled(p.accountNo), filled(p.remittanceEmails)}));
    return status;
}

QString accountSetupStepText(AccountSetupSection section)
{
    switch (section) {
    case AccountSetupSection::company:
        return QStringLiteral("Add Company Information");
    case AccountSetupSection::user:
        return QStringLiteral("Add User Information");
    case AccountSetupSection::shipment:
        return QStringLiteral("Add Shipments Details");
    case AccountSetupSection::resale:
        return QStringLiteral("Add Resale Certs");
    case AccountSetupSection::payment:
        return QStringLiteral("Add Payments");
    }
    return {};
}

// A seller has no tab for resale, as the seller validator never lists that section; the settings
// root is used instead.
QString accountSetupDestination(AccountSetupSection section, bool isSeller)
{
    const QString root = isSeller ? QStringLiteral("/seller-settings") : QStringLiteral("/buyer-settings");
    switch (section) {
    case AccountSetupSection::company:
        return root + QStringLiteral("/company");
    case AccountSetupSection::user:
        return root + QStringLiteral("/user");
    case AccountSetupSection::shipment:
        return root + QStringLiteral("/shipments");
    case AccountSetupSection::resale:
        return isSeller ? root : root + QStringLiteral("/resale-certs");
    case AccountSetupSection::payment:
        return root + QStringLiteral("/payments");
    }
    return root;
}

bool isAccountSetupHomePath(const QString& path, bool isSeller)
{
    static const QStringList seller{QStringLiteral("/preview-order"), QStringLiteral("/claim-order"),
                                    QStringLiteral("/order-management")};
    static const QStringList buyer{QStringLiteral("/home"), QStringLiteral("/quote"), QStringLiteral("/create-po"),
                                   QStringLiteral("/order-management")};
    // The slash is added before the prefix test so that only whole path segments match:
    // /home/details belongs to /home, while /homepage doesn't.
    for (const QString& home : isSeller ? seller : buyer)
        if (path == home || path.startsWith(home + QLatin1Char('/')))
            return true;
    return false;
}

const Provider<ValueNotifier<AccountSetupStatus>> accountSetupStatusProvider("accountSetupStatusProvider", [](Ref& ref) {
    auto& client = ref.read(clientConfigProvider);
    auto& login = ref.read(loginAuthProvider);
    auto& seller = ref.read(sellerSettingsProvider);
    auto& buyer = ref.read(buyerSettingsProvider);
    auto& exempt = ref.read(tenantSalesTaxExemptProvider);
    // The sources are captured by reference and read at each call, so a recalculation sees all
    // current values, whichever source changed.
    auto compute = [&client, &login, &seller, &buyer, &exempt] {
        if (isSellerUser(login.state()))
            return validateSellerAccountSetup(seller.state(), client.state());
        return validateBuyerAccountSetup(buyer.state().model, client.state(), exempt.state());
    };
    auto holder = std::make_shared<ValueNotifier<AccountSetupStatus>>(compute());
    auto* raw = holder.get();
    // The raw pointer keeps the listeners from owning the notifier; the returned holder carries
    // the ownership.
    auto update = [raw, compute](const auto&, const auto&) { raw->set(compute()); };
    ref.listen(clientConfigProvider, update);
    ref.listen(loginAuthProvider, update);
    ref.listen(sellerSettingsProvider, update);
    ref.listen(buyerSettingsProvider, update);
    ref.listen(tenantSalesTaxExemptProvider, update);
    return holder;
});

} // namespace ferrolyn
