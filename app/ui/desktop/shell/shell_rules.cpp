/*
 * Maps roles, paths and navigation items to one another with pure functions that hold no state.
 * One direction turns the current path into the item to highlight, the other turns a chosen item
 * into a route plus optional work around the navigation. The two must agree: a route given to an
 * item should match that item's prefix or fallback for the same role.
 */
#include "ui/desktop/shell/shell_rules.h"

namespace ferrolyn {

QString shellRoleHome(bool isSeller, bool isZdx)
{
    // The seller test comes first, so a seller gets "/preview-order" whatever isZdx says.
    if (isSeller)
        return QStringLiteral("/preview-order");
    return isZdx ? QStringLiteral("/quote") : QStringLiteral("/home");
}

bool isShellSettingsPath(const QString& path)
{
    // Prefix matching makes subpages such as "/seller-settings/company" count too, unlike the
    // exact match for the video library.
    return path.startsWith(QLatin1String("/buyer-settings")) || path.startsWith(QLatin1String("/seller-settings"));
}

bool isShellVideoPath(const QString& path) { return path == QLatin1String("/video-library"); }

AppSideNavItem sideNavItemForRoute(const QString& path, AppSideNavRole role, bool isZdx)
{
    auto starts = [&](const char* prefix) { return path.startsWith(QLatin1String(prefix)); };
    // Must precede the "/admin" test, which this path also matches. Both come before the role
    // split, so they apply to buyers and sellers alike.
    if (starts("/admin/user/impersonate"))
        return AppSideNavItem::impersonate;
    if (starts("/admin"))
        return AppSideNavItem::admin;
    if (role == AppSideNavRole::buyer) {
        if (starts("/quote"))
            return AppSideNavItem::quotes;
        if (starts("/create-po"))
            return AppSideNavItem::purchasing;
        if (starts("/buyer-deleted-items"))
            return AppSideNavItem::trash;
        if (starts("/order-management"))
            return AppSideNavItem::orderManagement;
        // Any other buyer path, "/home" and "/search-result" included, lands on this default, so
        // the function has no "nothing selected" result.
        return isZdx ? AppSideNavItem::quotes : AppSideNavItem::instantPrice;
    }
    if (starts("/claim-order"))
        return AppSideNavItem::claims;
    if (starts("/order-management"))
        return AppSideNavItem::orderManagement;
    if (starts("/delete-order"))
        return AppSideNavItem::trash;
    // Sellers default to preview, even on a buyer route such as "/quote".
    return AppSideNavItem::preview;
}

std::optional<AppSideNavItem> selectedSideNavItem(const QString& path, AppSideNavRole role, bool isZdx)
{
    // Checked first because the mapping below would otherwise highlight its default:
    // "/buyer-settings/company" would select instant price or quotes for a buyer.
    if (isShellSettingsPath(path) || isShellVideoPath(path))
        return std::nullopt;
    return sideNavItemForRoute(path, role, isZdx);
}

SideNavAction sideNavAction(AppSideNavItem item, AppSideNavRole role)
{
    switch (item) {
    case AppSideNavItem::instantPrice: return {QStringLiteral("/home"), ShellWork::resetPriceSearch, std::nullopt};
    case AppSideNavItem::quotes: return {QStringLiteral("/quote"), ShellWork::flushQuoteDraft, std::nullopt};
    case AppSideNavItem::purchasing: return {QStringLiteral("/create-po"), ShellWork::flushPurchaseDraft, std::nullopt};
    case AppSideNavItem::orderManagement:
        return {QStringLiteral("/order-management"), std::nullopt, ShellWork::selectMostRecentOrder};
    case AppSideNavItem::preview: return {QStringLiteral("/preview-order"), std::nullopt, std::nullopt};
    case AppSideNavItem::claims: return {QStringLiteral("/claim-order"), std::nullopt, std::nullopt};
    // The only item here whose route depends on the role.
    case AppSideNavItem::trash:
        return {role == AppSideNavRole::seller ? QStringLiteral("/delete-order") : QStringLiteral("/buyer-deleted-items"),
                std::nullopt, std::nullopt};
    case AppSideNavItem::admin: return {QStringLiteral("/admin/user/create"), std::nullopt, std::nullopt};
    case AppSideNavItem::impersonate: return {QStringLiteral("/admin/user/impersonate"), std::nullopt, std::nullopt};
    }
    // Reached only for a value outside the listed items; the route is then empty and no work is
    // set.
    return {};
}

QString shellSettingsDestination(bool isSeller)
{
    return isSeller ? QStringLiteral("/seller-settings/company") : QStringLiteral("/buyer-settings/company");
}

} // namespace ferrolyn
