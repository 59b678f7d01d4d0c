/*
 * Wires the admin lists into the state container and supplies the texts their search looks
 * through. For cohorts, pre-approved emails, spread users and tenants, a data provider loads the
 * rows through the admin service, a query provider holds search and paging, and a page provider
 * watches both and recomputes when either changes. Onboard sources stop at the data step, with one
 * list for the current service and one per environment. The providers share one options value,
 * which has to be initialised before them.
 */
#include "features/admin/frame/admin_providers.h"

#include "features/admin/frame/admin_environment_services.h"

#include <cmath>

namespace ferrolyn {

namespace admin_providers_detail {

// The sign is dropped, so a rate of -0.015 and one of 0.015 both give "1.50", with two decimals in
// either case.
QString spreadPercentText(double rate)
{
    return QString::number(std::abs(rate * 100.0), 'f', 2);
}

// Stays above the providers: objects at namespace scope in one source file are initialised in
// order of definition, and the providers below take this value in their constructors.
const ProviderOptions kAuto{true};

} // namespace admin_providers_detail

QStringList adminCohortSearchTexts(const AdminCohort& cohort)
{
    return {cohort.name};
}

QStringList adminPreApprovedSearchTexts(const AdminPreApprovedEmail& row)
{
    return {row.email};
}

QStringList adminSpreadUserSearchTexts(const AdminSpreadUser& row)
{
    using admin_providers_detail::spreadPercentText;
    return {row.firstName,
            row.lastName,
            row.email,
            spreadPercentText(1.0 - row.buyerSpreadRate),
            spreadPercentText(row.sellerSpreadRate - 1.0),
            QStringLiteral("Neutral_Pricing"),
            row.isBuyerSpreadOverridden ? QStringLiteral("Yes") : QStringLiteral("No")};
}

// A row without a tenantRef contributes an empty text in its place, so the list keeps three
// entries.
QStringList adminTenantSearchTexts(const TenantListRow& row)
{
    return {row.slug, row.name, row.tenantRef.value_or(QString())};
}

using admin_providers_detail::kAuto;

// Each grid has its own holder, so a search or page change in one leaves the others alone.
const Provider<AdminGridQueryHolder> adminUserListQueryProvider("adminUserListQueryProvider", makeAdminQuery, kAuto);
const Provider<AdminGridQueryHolder> adminPendingUsersQueryProvider("adminPendingUsersQueryProvider", makeAdminQuery, kAuto);
const Provider<AdminGridQueryHolder> adminCompaniesQueryProvider("adminCompaniesQueryProvider", makeAdminQuery, kAuto);
const Provider<AdminGridQueryHolder> adminCohortsQueryProvider("adminCohortsQueryProvider", makeAdminQuery, kAuto);
const Provider<AdminGridQueryHolder> adminPreApprovedEmailsQueryProvider("adminPreApprovedEmailsQueryProvider",
                                                                         makeAdminQuery, kAuto);
const Provider<AdminGridQueryHolder> adminSpreadUsersQueryProvider("adminSpreadUsersQueryProvider", makeAdminQuery, kAuto);
const Provider<AdminGridQueryHolder> adminResaleCertQueryProvider("adminResaleCertQueryProvider", makeAdminQuery, kAuto);
const Provider<AdminGridQueryHolder> adminShipmentAddressesQueryProvider("adminShipmentAddressesQueryProvider",
                                                                         makeAdminQuery, kAuto);
const Provider<AdminGridQueryHolder> adminTenantsQueryProvider("adminTenantsQueryProvider", makeAdminQuery, kAuto);

const Provider<AdminListData<AdminCohort>> adminCohortsProvider(
    "adminCohortsProvider",
    [](Ref& ref) {
        return makeAdminListData<AdminCohort>(ref, [](const AdminService& s) { return s.getCohorts(); });
    },
    kAuto);

namespace admin_providers_detail {
// The service is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once co_await suspends. The names are copied into a vector since
// AdminListData holds std::vector<T>. An exception passes through here into reload(), which stores
// it as the Failed state.
QCoro::Task<std::vector<QString>> onboardSourcesOf(AdminService service)
{
    const QStringList names = co_await service.getOnboardSources();
    std::vector<QString> out(names.begin(), names.end());
    co_return out;
}
} // namespace admin_providers_detail

const Provider<AdminListData<QString>> adminOnboardSourcesProvider(
    "adminOnboardSourcesProvider",
    [](Ref& ref) {
        return makeAdminListData<QString>(
            ref, [](const AdminService& s) { return admin_providers_detail::onboardSourcesOf(s); });
    },
    kAuto);

const ProviderFamily<AdminListData<QString>, ExternalApiKeyEnvironment> adminEnvOnboardSourcesProvider(
    "adminEnvOnboardSourcesProvider",
    [](Ref& ref, const ExternalApiKeyEnvironment& env) {
        // Any value other than sandbox takes the second service, and only the chosen provider is
        // watched. makeAdminListData does not fit here because it is tied to adminServiceProvider.
        const AdminService service = env == ExternalApiKeyEnvironment::sandbox ? ref.watch(adminSandboxServiceProvider)
                                                                               : ref.watch(adminProdScreenServiceProvider);
        return std::make_shared<AdminListData<QString>>(
            [service]() { return admin_providers_detail::onboardSourcesOf(service); });
    },
    kAuto);

const Provider<AdminListData<AdminPreApprovedEmail>> adminPreApprovedEmailsProvider(
    "adminPreApprovedEmailsProvider",
    [](Ref& ref) {
        return makeAdminListData<AdminPreApprovedEmail>(ref,
                                                        [](const AdminService& s) { return s.getPreApprovedEmails(); });
    },
    kAuto);

const Provider<AdminListData<AdminSpreadUser>> adminSpreadUsersProvider(
    "adminSpreadUsersProvider",
    [](Ref& ref) {
        return makeAdminListData<AdminSpreadUser>(ref, [](const AdminService& s) { return s.getSpreadUsers(); });
    },
    kAuto);

const Provider<AdminListData<TenantListRow>> adminTenantsProvider(
    "adminTenantsProvider",
    [](Ref& ref) { return makeAdminListData<TenantListRow>(ref, [](const AdminService& s) { return s.getTenants(); }); },
    kAuto);

// AdminListPage keeps plain pointers to the two holders that ref.watch returns, so it relies on
// both outliving it.
const Provider<AdminListPage<AdminCohort>> adminCohortsPageProvider(
    "adminCohortsPageProvider",
    [](Ref& ref) {
        return makeAdminListPage<AdminCohort>(ref, adminCohortsProvider, adminCohortsQueryProvider,
                                              adminCohortSearchTexts);
    },
    kAuto);

const Provider<AdminListPage<AdminPreApprovedEmail>> adminPreApprovedEmailsPageProvider(
    "adminPreApprovedEmailsPageProvider",
    [](Ref& ref) {
        return makeAdminListPage<AdminPreApprovedEmail>(ref, adminPreApprovedEmailsProvider,
                                                        adminPreApprovedEmailsQueryProvider, adminPreApprovedSearchTexts);
    },
    kAuto);

const Provider<AdminListPage<AdminSpreadUser>> adminSpreadUsersPageProvider(
    "adminSpreadUsersPageProvider",
    [](Ref& ref) {
        return makeAdminListPage<AdminSpreadUser>(ref, adminSpreadUsersProvider, adminSpreadUsersQueryProvider,
                                                  adminSpreadUserSearchTexts);
    },
    kAuto);

const Provider<AdminListPage<TenantListRow>> adminTenantsPageProvider(
    "adminTenantsPageProvider",
    [](Ref& ref) {
        return makeAdminListPage<TenantListRow>(ref, adminTenantsProvider, adminTenantsQueryProvider,
                                                adminTenantSearchTexts);
    },
    kAuto);

} // namespace ferrolyn
