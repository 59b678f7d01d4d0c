#pragma once

// Admin lists shown in the admin shell through the admin grid. The users list
// loads every user through the admin service and pages, searches and sorts
// them locally.

#include "core/providers/provider.h"
#include "features/admin/frame/admin_service.h"
#include "features/admin/users/admin_user_list.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QCoroTask>

#include <QWidget>

#include <memory>

#include "ui/desktop/admin/users/admin_user_actions.h"

namespace ferrolyn {

class ScreenRegistry;

class AdminUsersGridView : public QWidget {
    Q_OBJECT
public:
    AdminUsersGridView(ProviderContainer& container, const AdminService& service, QWidget* parent = nullptr);
    ~AdminUsersGridView() override;

    // Loads the whole list again; the query and sort stay.
    void reload();
    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<AdminUserListItem>& rows() const { return *m_local; }
    AdminUserListController& controller() const { return *m_controller; }

    // The row actions, as a click on them runs them.
    QCoro::Task<void> toggleActive(AdminUserListItem row);
    QCoro::Task<void> openEdit(AdminUserListItem row);
    QCoro::Task<void> openResetPassword(AdminUserListItem row);
    QCoro::Task<void> openSpread(AdminUserListItem row);
    QCoro::Task<void> toggleTaxExempt(AdminUserListItem row);
    // Where the action of the page's row `row` is drawn, in the table's viewport.
    QRect actionRect(int row, AdminUserRowAction action) const;
    // The tax-exemption switch of the page's row `row` (empty for sellers, or without the column).
    QRect taxExemptRect(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks first, then runs `action`; only a failure is shown (titled `failureTitle`).
    QCoro::Task<void> confirmRowSwitch(std::function<QCoro::Task<AdminUserActionOutcome>()> action, QString failureTitle,
                                       QString actionName);
    void showData();

    ProviderContainer& m_container;
    const AdminService& m_service;
    std::unique_ptr<AdminUserListController> m_controller;
    AdminDataGrid* m_grid = nullptr;
    std::unique_ptr<AdminLocalGrid<AdminUserListItem>> m_local;
    int m_actionsColumn = 0;
    int m_taxColumn = -1; // "Resale Certificate", only for zdx
    bool m_externalApi = false;
};

// The columns of the users grid, the External API column only with the
// external API on, "Resale Certificate" (the buyers' tax-exemption switch)
// only with `resaleCertificate`, and the row actions last.
std::vector<AdminGridColumn<AdminUserListItem>> adminUserGridColumns(bool externalApi, bool resaleCertificate = false);
QStringList adminUserSearchTexts(const AdminUserListItem& user);

// "admin-user-list" inside the admin shell. Call before the frame's placeholders.
void registerAdminGridScreens(ScreenRegistry& screens);

} // namespace ferrolyn
