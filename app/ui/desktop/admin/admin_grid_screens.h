#pragma once

// Admin lists shown in the admin shell through the admin grid. The users list
// loads every user through the admin service and pages, searches and sorts
// them locally.

#include "features/admin/admin_service.h"
#include "ui/desktop/admin/admin_grid.h"

#include <QWidget>

#include <memory>

namespace ferrolyn {

class ScreenRegistry;

class AdminUsersGridView : public QWidget {
    Q_OBJECT
public:
    explicit AdminUsersGridView(const AdminService& service, QWidget* parent = nullptr);
    ~AdminUsersGridView() override;

    // Loads the whole list again; the query and sort stay.
    void reload();
    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<AdminUserListItem>& rows() const { return *m_local; }

private:
    const AdminService& m_service;
    AdminDataGrid* m_grid = nullptr;
    std::unique_ptr<AdminLocalGrid<AdminUserListItem>> m_local;
    int m_generation = 0;
};

// The columns of the users grid.
std::vector<AdminGridColumn<AdminUserListItem>> adminUserGridColumns();
QStringList adminUserSearchTexts(const AdminUserListItem& user);

// "admin-user-list" inside the admin shell. Call before the frame's placeholders.
void registerAdminGridScreens(ScreenRegistry& screens);

} // namespace ferrolyn
