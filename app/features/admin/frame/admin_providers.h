#pragma once

// The admin console's list data in the state container. A data provider
// holds one `AdminListData<T>`: it loads the whole list once through the
// admin service when first watched, and again only when invalidated. A query
// provider holds the grid's `AdminGridQuery` (page 1, size 10, no search at
// start). A page provider holds `AdminListPage<T>`, which follows both and
// cuts the page locally, so typing or paging never sends a request.
//
// Every one of them is auto-disposed: leaving the screen drops the query and
// the rows, and coming back starts at page 1 with fresh data.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/admin/frame/admin_environment.h"
#include "features/admin/frame/admin_grid.h"
#include "features/admin/frame/admin_service.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace ferrolyn {

enum class AdminLoadStatus { Loading, Data, Failed };

// Loading, data (the rows) or failed (the failure and its message).
template <typename T>
struct AdminAsync {
    AdminLoadStatus status = AdminLoadStatus::Loading;
    std::shared_ptr<const T> value;
    QString error;
    std::exception_ptr failure;

    bool isLoading() const { return status == AdminLoadStatus::Loading; }
    bool hasData() const { return status == AdminLoadStatus::Data && value; }
    bool failed() const { return status == AdminLoadStatus::Failed; }
    bool operator==(const AdminAsync& o) const
    {
        return status == o.status && value == o.value && error == o.error && failure == o.failure;
    }
};

template <typename T>
using AdminListState = AdminAsync<std::vector<T>>;
template <typename T>
using AdminPageState = AdminAsync<AdminGridPage<T>>;

// One whole admin list, loaded through `load` as soon as it is made. A
// result of a load that a later `reload` superseded is dropped. Controllers
// that patch rows in place use `replaceRows`.
template <typename T>
class AdminListData : public Notifier<AdminListState<T>> {
public:
    using Loader = std::function<QCoro::Task<std::vector<T>>()>;

    explicit AdminListData(Loader load) : m_load(std::move(load)) { reload(); }

    void reload()
    {
        const std::uint64_t generation = m_generation.next();
        this->setState(AdminListState<T>{});
        const AliveGuard alive(m_lifetime.guard());
        auto load = m_load;
        launch(QStringLiteral("[ADMIN] list"), [this, alive, generation, load]() -> QCoro::Task<void> {
            std::vector<T> rows;
            std::exception_ptr failure;
            try {
                rows = co_await load();
            } catch (...) {
                failure = std::current_exception();
            }
            if (!alive || !m_generation.isCurrent(generation))
                co_return;
            if (failure) {
                AdminListState<T> failed;
                failed.status = AdminLoadStatus::Failed;
                failed.error = adminFailureMessage(failure);
                failed.failure = failure;
                this->setState(std::move(failed));
            } else {
                replaceRows(std::move(rows));
            }
        });
    }

    void replaceRows(std::vector<T> rows)
    {
        AdminListState<T> next;
        next.status = AdminLoadStatus::Data;
        next.value = std::make_shared<const std::vector<T>>(std::move(rows));
        this->setState(std::move(next));
    }

    // The rows now, or an empty list while loading or failed.
    const std::vector<T>& rows() const
    {
        static const std::vector<T> none;
        return this->state().value ? *this->state().value : none;
    }

private:
    Loader m_load;
    LoadGeneration m_generation;
    Lifetime m_lifetime;
};

using AdminGridQueryHolder = ValueNotifier<AdminGridQuery>;

// The page of `data` for `query`: loading and failure pass through unchanged.
template <typename T>
AdminPageState<T> adminPageOf(const AdminListState<T>& data, const AdminGridQuery& query,
                              const std::function<QStringList(const T&)>& searchTexts)
{
    AdminPageState<T> out;
    out.status = data.status;
    out.error = data.error;
    out.failure = data.failure;
    if (data.hasData())
        out.value = std::make_shared<const AdminGridPage<T>>(AdminGridPage<T>::fromLocal(*data.value, query, searchTexts));
    return out;
}

// Follows a data holder and a query holder and keeps the page of both.
template <typename T>
class AdminListPage : public Notifier<AdminPageState<T>> {
public:
    AdminListPage(AdminListData<T>& data, AdminGridQueryHolder& query, std::function<QStringList(const T&)> searchTexts)
        : m_data(&data), m_query(&query), m_searchTexts(std::move(searchTexts))
    {
        m_dataListener = data.listen([this](const auto&, const auto&) { recompute(); });
        m_queryListener = query.listen([this](const auto&, const auto&) { recompute(); });
        recompute();
    }

private:
    void recompute() { this->setState(adminPageOf(m_data->state(), m_query->state(), m_searchTexts)); }

    AdminListData<T>* m_data;
    AdminGridQueryHolder* m_query;
    std::function<QStringList(const T&)> m_searchTexts;
    ListenerHandle m_dataListener;
    ListenerHandle m_queryListener;
};

// Helpers for declaring the three providers of one list.
template <typename T>
std::shared_ptr<AdminListData<T>> makeAdminListData(Ref& ref,
                                                    std::function<QCoro::Task<std::vector<T>>(const AdminService&)> load)
{
    // A copy: a load still in flight when the container goes keeps its own client.
    const AdminService service = ref.watch(adminServiceProvider);
    return std::make_shared<AdminListData<T>>([service, load]() { return load(service); });
}
inline std::shared_ptr<AdminGridQueryHolder> makeAdminQuery(Ref&)
{
    return std::make_shared<AdminGridQueryHolder>(kAdminGridStartQuery);
}
template <typename T>
std::shared_ptr<AdminListPage<T>> makeAdminListPage(Ref& ref, const Provider<AdminListData<T>>& data,
                                                    const Provider<AdminGridQueryHolder>& query,
                                                    std::function<QStringList(const T&)> searchTexts)
{
    return std::make_shared<AdminListPage<T>>(ref.watch(data), ref.watch(query), std::move(searchTexts));
}

// Search texts of the lists below.
QStringList adminCohortSearchTexts(const AdminCohort& cohort);
QStringList adminPreApprovedSearchTexts(const AdminPreApprovedEmail& row);
QStringList adminSpreadUserSearchTexts(const AdminSpreadUser& row);
QStringList adminTenantSearchTexts(const TenantListRow& row);

// Query holders of the nine locally paged admin lists (and of the users and
// pending sign-ups, whose rows their controllers hold).
extern const Provider<AdminGridQueryHolder> adminUserListQueryProvider;
extern const Provider<AdminGridQueryHolder> adminPendingUsersQueryProvider;
extern const Provider<AdminGridQueryHolder> adminCompaniesQueryProvider;
extern const Provider<AdminGridQueryHolder> adminCohortsQueryProvider;
extern const Provider<AdminGridQueryHolder> adminPreApprovedEmailsQueryProvider;
extern const Provider<AdminGridQueryHolder> adminSpreadUsersQueryProvider;
extern const Provider<AdminGridQueryHolder> adminResaleCertQueryProvider;
extern const Provider<AdminGridQueryHolder> adminShipmentAddressesQueryProvider;
extern const Provider<AdminGridQueryHolder> adminTenantsQueryProvider;

// Data providers of users and access, and of tenants.
extern const Provider<AdminListData<AdminCohort>> adminCohortsProvider;
extern const Provider<AdminListData<QString>> adminOnboardSourcesProvider;
extern const Provider<AdminListData<AdminPreApprovedEmail>> adminPreApprovedEmailsProvider;
extern const Provider<AdminListData<AdminSpreadUser>> adminSpreadUsersProvider;
extern const Provider<AdminListData<TenantListRow>> adminTenantsProvider;

// The onboard sources of one environment's backend.
extern const ProviderFamily<AdminListData<QString>, ExternalApiKeyEnvironment> adminEnvOnboardSourcesProvider;

// Page providers.
extern const Provider<AdminListPage<AdminCohort>> adminCohortsPageProvider;
extern const Provider<AdminListPage<AdminPreApprovedEmail>> adminPreApprovedEmailsPageProvider;
extern const Provider<AdminListPage<AdminSpreadUser>> adminSpreadUsersPageProvider;
extern const Provider<AdminListPage<TenantListRow>> adminTenantsPageProvider;

} // namespace ferrolyn
