/*
 * Defines the admin menu and works out which entries a user sees and which entry a route belongs
 * to. buildSections is the source of sections, items and routes; the two route tables are derived
 * from it. For visibility, adminNavFlagsFor picks the flags for a tenant and key,
 * adminNavFlagsAllow applies the role, and isNavItemVisible combines the section's and the item's
 * answers. visibleAdminNavGroups runs that over the sections and then applies the text filter. The
 * tables are built on first use and not changed afterwards.
 */
#include "features/admin/frame/admin_navigation.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

namespace ferrolyn {

namespace admin_navigation_detail {

// The section key adds a second gate: an item here shows only if the flags of both the section and
// the item admit the role.
AdminNavSection titled(const char* title, const char* key, std::initializer_list<AdminNavItem> items)
{
    return AdminNavSection{QString::fromUtf8(title), std::vector<AdminNavItem>(items), QString::fromUtf8(key), false};
}

// With no title the text filter can match only the item's label, and with no section key only the
// item's own flags decide.
AdminNavSection single(AdminNavItem item)
{
    return AdminNavSection{std::nullopt, {std::move(item)}, std::nullopt, false};
}

AdminNavItem item(const char* key, const char* label, const char* route)
{
    return AdminNavItem{QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(route)};
}

// The order here is the order of the menu. Key and route are independent: "referenceData" sits at
// "/admin/products". A new item also needs its key in buildDefaults, or adminNavFlagsFor falls
// back to kBoth and shows it to both roles.
std::vector<AdminNavSection> buildSections()
{
    std::vector<AdminNavSection> s;
    s.push_back(titled("USER", "user",
                       {item("create", "Create User", "/admin/user/create"),
                        item("list", "List Users", "/admin/user/list"),
                        item("pre-approved-emails", "Pre-Approved Email Ids", "/admin/user/pre-approved-emails"),
                        item("email-verification-status", "Email Verification Status",
                             "/admin/user/email-verification-status"),
                        item("pending", "Pending Users", "/admin/user/pending"),
                        item("pending-company-list", "Companies", "/admin/user/pending-company-list"),
                        item("cohort-list", "Cohorts", "/admin/user/cohort-list"),
                        item("spread-users", "Spread Users", "/admin/user/spread-users")}));
    s.push_back(titled("BNPL", "bnpl",
                       {item("bnpl-approve-reject", "Approve", "/admin/bnpl/bnpl-approve-reject"),
                        item("bnpl-limit-increase", "Limit Increase", "/admin/bnpl/bnpl-limit-increase"),
                        item("close-order-and-replenish", "Close Order and Replenish",
                             "/admin/bnpl/close-order-and-replenish")}));
    s.push_back(titled("RESALE CERTIFICATE", "resale-certificate",
                       {item("resale-certificate-approve-reject", "Approve/ Reject",
                             "/admin/resale-certificate/approve-reject")}));
    s.push_back(single(item("referenceData", "Products", "/admin/products")));
    s.push_back(titled("ACH CREDIT", "ach-credit",
                       {item("orders", "Orders", "/admin/ach-credit/orders"),
                        item("close-order", "Close Order", "/admin/ach-credit/close-order")}));
    s.push_back(single(item("send-invoice-email", "Send Invoice Email", "/admin/send-invoice-email")));
    s.push_back(single(item("generate-email", "Generate Email", "/admin/generate-email")));
    s.push_back(single(item("broadcast-notifications", "Broadcast Notifications", "/admin/broadcast-notifications")));
    s.push_back(titled("DEPOSIT SETTING", "deposit",
                       {item("global-setting", "Global Deposit", "/admin/deposit/global-setting"),
                        item("custom-setting", "Custom Deposit", "/admin/deposit/custom-setting")}));
    s.push_back(titled("SETTING", "setting",
                       {item("order-cancellation", "Order Cancellation", "/admin/setting/order-cancellation")}));
    s.push_back(single(item("cancel-order", "Cancel / Close Order", "/admin/cancel-order")));
    s.push_back(single(item("dyspatch-template", "Email Template", "/admin/email-template")));
    s.push_back(titled("MARDEX PAY", "mardex-pay",
                       {item("make-a-payment", "Make A Payment", "/admin/pay/make-a-payment"),
                        item("cass-make-a-payment-status", "CASS Make A Payment Status",
                             "/admin/pay/cass-make-a-payment-status"),
                        item("buyer-payments", "Buyer Payments", "/admin/pay/buyer-payments")}));
    s.push_back(titled("SALES TAX", "sales-tax",
                       {item("remove-sales-tax", "Remove Sales Tax", "/admin/sales-tax/remove-sales-tax"),
                        item("view-nexus-threshold", "View Nexus Threshold", "/admin/sales-tax/view-nexus-threshold")}));
    s.push_back(single(item("convert-ach-to-bnpl", "Convert Ach To Bnpl", "/admin/convert-ach-to-bnpl")));
    s.push_back(single(item("safe-imgix-image-kit", "ImageKit Flag", "/admin/safe-imgix-image-kit")));
    s.push_back(titled("VIDEO LIBRARY", "video-library",
                       {item("video-uploads", "Manage Video Library", "/admin/video-library/manage"),
                        item("video-tags", "Video Tags", "/admin/video-library/tags")}));
    s.push_back(single(item("holiday-list", "Holiday List", "/admin/holiday-list")));
    s.push_back(single(item("chats", "Chats", "/admin/chats")));
    s.push_back(single(item("external-api-key-endpoint-permissions", "External API Key-Endpoint Permissions",
                            "/admin/external-api-key-endpoint-permissions")));
    s.push_back(single(item("admin-video-tooltip-screens", "Admin Video Tooltip", "/admin/admin-video-tooltip-screens")));
    s.push_back(single(item("shipment-approval", "Shipment Approval", "/admin/shipment-approval")));
    // Keys are matched as exact text, so "tolernace-config-update" has to be spelled the same
    // here, in buildDefaults and in buildOverrides. Changing it in one place would cut the item
    // off from its flags.
    s.push_back(titled("ORDER CHECKOUT CONFIGURATION", "order-checkout-configuration",
                       {item("checkout-config-update", "Checkout Configuration",
                             "/admin/order-checkout-configuration/checkout-config"),
                        item("tolernace-config-update", "Tolerance Configuration",
                             "/admin/order-checkout-configuration/tolerance-config"),
                        item("bundle-multiplier-config-update", "Bundle Multiplier Configuration",
                             "/admin/order-checkout-configuration/bundle-multiplier-config")}));
    s.push_back(single(item("product-listing", "Product Listing", "/admin/product-listing")));
    s.push_back(single(item("create-tenant", "Tenants", "/admin/tenants")));
    // Without a section key the items' own flags decide once the section is revealed: an admin
    // then sees only "update-security", a super admin all three. The routes are in keyTable even
    // while the section is hidden, but not in sectionTable.
    AdminNavSection hidden{QStringLiteral("HIDDEN ROUTES"),
                           {item("update-security", "Update Security Token", "/admin/update-security"),
                            item("revert-reference-data", "Revert Reference Data", "/admin/revert-reference-data"),
                            item("download-page-logs", "Download Page Logs", "/admin/download-page-logs")},
                           std::nullopt,
                           true};
    s.push_back(std::move(hidden));
    return s;
}

constexpr AdminNavFlags kBoth{true, false, true, false};
constexpr AdminNavFlags kSuperOnly{true, false, false, false};
// As a default this switches an entry off until a tenant override opens it, as "create-tenant" is
// opened for "mardex".
constexpr AdminNavFlags kNobody{false, false, false, false};

// insert replaces an existing value, so when a key is listed twice in one table the later call
// wins.
void put(QHash<QString, AdminNavFlags>& table, std::initializer_list<const char*> keys, AdminNavFlags flags)
{
    for (const char* key : keys)
        table.insert(QString::fromUtf8(key), flags);
}

// Section keys and item keys share this one table, so a section and an item must not use the same
// key unless they are meant to share flags. "bnpl" is open to both roles but "bnpl-limit-increase"
// is not, so an admin sees that section without Limit Increase.
QHash<QString, AdminNavFlags> buildDefaults()
{
    QHash<QString, AdminNavFlags> t;
    put(t, {"user", "bnpl", "ach-credit"}, kBoth);
    put(t, {"resale-certificate", "deposit", "setting", "video-library", "sales-tax"}, kSuperOnly);
    // A closed section hides its items whatever their own flags say: "make-a-payment" is
    // kSuperOnly below, yet shows only for a tenant that opens "mardex-pay".
    put(t, {"order-checkout-configuration", "mardex-pay"}, kNobody);
    put(t,
        {"create", "list", "pending", "pending-company-list", "pre-approved-emails", "email-verification-status",
         "update-security", "cancel-order", "holiday-list", "bnpl-approve-reject", "close-order-and-replenish",
         "orders", "close-order", "chats"},
        kBoth);
    put(t,
        {"cohort-list", "spread-users", "bnpl-limit-increase", "resale-certificate-approve-reject", "referenceData",
         "revert-reference-data", "send-invoice-email", "generate-email", "broadcast-notifications",
         "global-setting", "custom-setting", "order-cancellation", "dyspatch-template", "make-a-payment",
         "buyer-payments", "remove-sales-tax", "view-nexus-threshold", "convert-ach-to-bnpl",
         "safe-imgix-image-kit", "video-uploads", "video-tags", "external-api-key-endpoint-permissions",
         "admin-video-tooltip-screens", "download-page-logs"},
        kSuperOnly);
    put(t,
        {"product-listing", "cass-mapping-transaction-with-po", "cass-make-a-payment-status", "shipment-approval",
         "checkout-config-update", "tolernace-config-update", "bundle-multiplier-config-update", "create-tenant"},
        kNobody);
    return t;
}

// Lists only what differs from the defaults, by tenant and then by key. An entry replaces the
// default flags of its key as a whole; nothing is merged.
QHash<QString, QHash<QString, AdminNavFlags>> buildOverrides()
{
    QHash<QString, QHash<QString, AdminNavFlags>> o;
    // Each tenant's reference is used up before the next o[...] call, since an insertion into a
    // QHash can move its values and leave earlier references invalid.
    auto& mardex = o[QStringLiteral("mardex")];
    put(mardex, {"create-tenant", "mardex-pay", "cass-mapping-transaction-with-po", "cass-make-a-payment-status"},
        kSuperOnly);
    put(mardex, {"product-listing"}, kBoth);
    auto& zdx = o[QStringLiteral("zdx")];
    put(zdx, {"ach-credit", "orders", "close-order"}, kSuperOnly);
    put(zdx, {"admin-video-tooltip-screens", "shipment-approval"}, kBoth);
    // The section and its three items are all kNobody by default, so all four keys have to be
    // opened; the section key alone would leave an empty group, which is then dropped.
    auto& duvanel = o[QStringLiteral("duvanel")];
    put(duvanel,
        {"order-checkout-configuration", "checkout-config-update", "tolernace-config-update",
         "bundle-multiplier-config-update"},
        kSuperOnly);
    put(duvanel, {"product-listing"}, kBoth);
    auto& kestrom = o[QStringLiteral("kestrom")];
    put(kestrom, {"sales-tax", "remove-sales-tax", "view-nexus-threshold"}, kBoth);
    return o;
}

// Insertion order is kept for the prefix walk.
struct RouteTable {
    // The hash answers exact routes; the vector holds the same pairs for the prefix walk. Both
    // must be filled through add() to stay in step.
    QHash<QString, QString> map;
    std::vector<std::pair<QString, QString>> ordered;
    void add(const QString& route, const QString& value)
    {
        // A route added again keeps its first position and takes the new value in both containers.
        if (!map.contains(route))
            ordered.emplace_back(route, value);
        else
            for (auto& row : ordered)
                if (row.first == route)
                    row.second = value;
        map.insert(route, value);
    }
};

const RouteTable& keyTable()
{
    // Built once, on the first call. It calls adminNavSections, so buildSections must not use this
    // table in turn, or the static initialisation would re-enter itself.
    static const RouteTable table = [] {
        RouteTable t;
        for (const AdminNavSection& section : adminNavSections())
            for (const AdminNavItem& entry : section.items)
                t.add(entry.route, entry.key);
        return t;
    }();
    return table;
}

const RouteTable& sectionTable()
{
    // Sections without a key are left out, so "/admin/products" has an item key but no section
    // key.
    static const RouteTable table = [] {
        RouteTable t;
        for (const AdminNavSection& section : adminNavSections())
            if (section.key)
                for (const AdminNavItem& entry : section.items)
                    t.add(entry.route, *section.key);
        return t;
    }();
    return table;
}

// An exact route wins; otherwise the longest registered route that is a parent path.
// "/admin/user/pending/42" gives the value of "/admin/user/pending".
std::optional<QString> lookupByRoute(const RouteTable& table, const QString& route)
{
    if (const auto it = table.map.constFind(route); it != table.map.constEnd())
        return *it;
    const std::pair<QString, QString>* best = nullptr;
    for (const auto& row : table.ordered) {
        const QString& registered = row.first;
        // The slash test stops a match in the middle of a segment: "/admin/user/listing" does not
        // count as a child of "/admin/user/list". It also makes at() valid, since the size check
        // before it ensures that the index is in range.
        if (registered.size() < route.size() && route.startsWith(registered)
            && route.at(registered.size()) == QLatin1Char('/')
            && (!best || registered.size() > best->first.size()))
            best = &row;
    }
    if (!best)
        return std::nullopt;
    return best->second;
}

} // namespace admin_navigation_detail

const std::vector<AdminNavSection>& adminNavSections()
{
    static const std::vector<AdminNavSection> sections = admin_navigation_detail::buildSections();
    return sections;
}

// This map and the next know registered routes only; for a path below one, use adminNavKeyForRoute
// or adminNavSectionKeyForRoute.
const QHash<QString, QString>& adminNavKeyByRoute() { return admin_navigation_detail::keyTable().map; }

const QHash<QString, QString>& adminNavSectionKeyByRoute() { return admin_navigation_detail::sectionTable().map; }

// Looks for the key in the tenant's overrides, then in the defaults. "product-listing" is closed
// by default, but "duvanel" gets kBoth. Slug and key are compared with case, so "Duvanel" would
// get the default.
AdminNavFlags adminNavFlagsFor(const QString& tenantSlug, const QString& key)
{
    static const auto defaults = admin_navigation_detail::buildDefaults();
    static const auto overrides = admin_navigation_detail::buildOverrides();
    if (const auto tenant = overrides.constFind(tenantSlug); tenant != overrides.constEnd())
        if (const auto hit = tenant->constFind(key); hit != tenant->constEnd())
            return *hit;
    if (const auto hit = defaults.constFind(key); hit != defaults.constEnd())
        return *hit;
    // Reached for a key that neither table lists, and for an unknown tenant only when the defaults
    // lack the key too.
    return admin_navigation_detail::kBoth;
}

bool adminNavFlagsAllow(const AdminNavFlags& flags, const QString& role)
{
    if (role == QLatin1String("super_admin"))
        return flags.superAdmin;
    if (role == QLatin1String("admin"))
        return flags.admin;
    // Any other role text, including an empty one or one in different case, sees nothing.
    return false;
}

bool isNavItemVisible(const AdminNavItem& item, const QString& tenantSlug, bool externalApiEnabled,
                      const QString& role, const std::optional<QString>& sectionKey)
{
    // Checked before the flags, so without the external API not even a super admin sees this
    // entry.
    if (!externalApiEnabled && item.key == QLatin1String("external-api-key-endpoint-permissions"))
        return false;
    // The section's flags go through the same tenant lookup as the item's. For "zdx" the override
    // on "ach-credit" alone already hides Orders from an admin.
    if (sectionKey && !adminNavFlagsAllow(adminNavFlagsFor(tenantSlug, *sectionKey), role))
        return false;
    return adminNavFlagsAllow(adminNavFlagsFor(tenantSlug, item.key), role);
}

std::optional<QString> adminNavKeyForRoute(const QString& route)
{
    return admin_navigation_detail::lookupByRoute(admin_navigation_detail::keyTable(), route);
}

std::optional<QString> adminNavSectionKeyForRoute(const QString& route)
{
    return admin_navigation_detail::lookupByRoute(admin_navigation_detail::sectionTable(), route);
}

// Visibility is settled before the filter runs, so a search can narrow the menu but cannot bring
// up an entry the role may not see.
std::vector<AdminNavGroup> visibleAdminNavGroups(const AdminNavViewInput& input)
{
    std::vector<AdminNavGroup> groups;
    for (const AdminNavSection& section : adminNavSections()) {
        if (section.hidden && !input.hiddenRevealed)
            continue;
        AdminNavGroup group{{}, section.title};
        for (const AdminNavItem& entry : section.items)
            if (isNavItemVisible(entry, input.clientId, input.externalApiEnabled, input.role, section.key))
                group.items.push_back(entry);
        // A group with no visible item is dropped, so no heading stands alone.
        if (!group.items.empty())
            groups.push_back(std::move(group));
    }
    const QString filter = input.filter.trimmed().toLower();
    if (filter.isEmpty())
        return groups;
    std::vector<AdminNavGroup> kept;
    for (AdminNavGroup& group : groups) {
        // A match in the heading keeps the whole group: "bnpl" keeps all visible BNPL items, while
        // "limit" misses the heading and leaves just Limit Increase there.
        if (group.label && group.label->toLower().contains(filter)) {
            kept.push_back(std::move(group));
            continue;
        }
        std::erase_if(group.items, [&filter](const AdminNavItem& entry) { return !entry.label.toLower().contains(filter); });
        if (!group.items.empty())
            kept.push_back(std::move(group));
    }
    return kept;
}

// visibleAdminNavGroups reads none of these providers. The reveal flag and the filter text reach
// it through its input, so the caller has to call it again when either changes.
const Provider<AdminHiddenRoutesRevealed> adminHiddenRoutesRevealedProvider(
    "adminHiddenRoutesRevealedProvider", [](Ref&) { return std::make_shared<AdminHiddenRoutesRevealed>(); });
const Provider<AdminNavSearchController> adminNavSearchProvider(
    "adminNavSearchProvider", [](Ref&) { return std::make_shared<AdminNavSearchController>(); });
const Provider<AdminNavCollapsedController> adminNavCollapsedProvider(
    "adminNavCollapsedProvider", [](Ref&) { return std::make_shared<AdminNavCollapsedController>(); });
const Provider<AdminNavScrollOffsetController> adminNavScrollOffsetProvider(
    "adminNavScrollOffsetProvider", [](Ref&) { return std::make_shared<AdminNavScrollOffsetController>(); });

} // namespace ferrolyn
