#pragma once

// Widget-free rules of the authenticated shell: the role home, the selected
// side-navigation item for a path, and where each side-navigation item leads.

#include "ui/desktop/chrome/side_nav_rules.h"
#include "ui/desktop/shell/shell_context.h"

#include <QString>

#include <optional>

namespace ferrolyn {

// "/preview-order" for a seller, "/quote" for the ZDX tenant, else "/home".
QString shellRoleHome(bool isSeller, bool isZdx);

bool isShellSettingsPath(const QString& path);
bool isShellVideoPath(const QString& path);

AppSideNavItem sideNavItemForRoute(const QString& path, AppSideNavRole role, bool isZdx);
// None on the settings pages and the video library.
std::optional<AppSideNavItem> selectedSideNavItem(const QString& path, AppSideNavRole role, bool isZdx);

struct SideNavAction {
    QString route;
    std::optional<ShellWork> before;
    std::optional<ShellWork> after;
    bool operator==(const SideNavAction&) const = default;
};
SideNavAction sideNavAction(AppSideNavItem item, AppSideNavRole role);

// "/seller-settings/company" or "/buyer-settings/company".
QString shellSettingsDestination(bool isSeller);

} // namespace ferrolyn
