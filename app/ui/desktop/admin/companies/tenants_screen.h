#pragma once

// The admin list of tenants with their setup flags, each tenant's setup
// status, and its external-API switch.

#include "features/admin/companies/admin_companies_service.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;

namespace ferrolyn {

class ScreenRegistry;
template <typename T>
class AdminLocalGrid;

// "1,234,567"; "—" for an absent time, else MM/DD/YYYY in local time.
QString tenantThousands(qint64 count);
QString tenantFormatDate(const std::optional<QDateTime>& time);
// Text of the "Tenant Created" message.
QString tenantCreatedMessage(const TenantProvisionResult& r);

class TenantsScreen : public QWidget {
    Q_OBJECT
public:
    // `environment` names the running environment; `sealingKey` gives the
    // app's bundle key when the Add Tenant form sends.
    TenantsScreen(const AdminService& service, QString environment, std::function<QString()> sealingKey,
                  QWidget* parent = nullptr);
    ~TenantsScreen() override;

    void reload();
    void reloadFlags();
    AdminDataGrid* grid() const { return m_grid; }
    // The switch of a tenant on the page shown (null when it shows "—").
    QCheckBox* switchOf(const QString& tenantId) const;
    QWidget* statusButtonOf(const QString& tenantId) const;
    bool isBusy(const QString& tenantId) const { return m_busy.contains(tenantId); }
    const std::optional<QHash<QString, bool>>& flags() const { return m_flags; }

    void confirmToggle(const TenantListRow& row, bool current);
    void openStatus(const TenantListRow& row);
    void openAddTenant();

private:
    void pageShown();

    AdminCompaniesService m_service;
    QString m_environment;
    std::function<QString()> m_sealingKey;
    AdminDataGrid* m_grid = nullptr;
    std::unique_ptr<AdminLocalGrid<TenantListRow>> m_local;
    std::optional<QHash<QString, bool>> m_flags;
    QSet<QString> m_busy;
    int m_generation = 0;
    int m_flagsGeneration = 0;
    QMetaObject::Connection m_pageConnection;
};

void registerTenantsScreens(ScreenRegistry& screens);

} // namespace ferrolyn
