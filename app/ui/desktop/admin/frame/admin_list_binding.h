#pragma once

// Shows the state of an admin list holder on its locally paged grid:
// the spinner while it loads, the failure text, or the rows.

#include "features/admin/frame/admin_providers.h"
#include "ui/desktop/admin/frame/admin_grid.h"

namespace ferrolyn {

template <typename T>
void showAdminListState(AdminLocalGrid<T>& local, AdminDataGrid* grid, const AdminListState<T>& state)
{
    if (state.failed())
        local.setFailed();
    else if (state.hasData())
        local.setRows(*state.value);
    else
        grid->showLoading();
}

} // namespace ferrolyn
