/*
 * Decides whether a console account may make a backend call, by tying each call to the console
 * screens that use it. A fixed table maps a method and path pattern to screen keys;
 * requireScreenAccess finds the row of a request and lets it through when at least one of those
 * screens is visible to the caller. Visibility comes from the same navigation rules that the
 * console uses, so the two follow one definition. The table is built once and its patterns are
 * compiled once, with pointers back into it, so it must not change afterwards. Where several rows
 * could fit, the first one wins.
 */
#include "server/admin_access.h"

#include "server/backend.h"

#include "features/admin/frame/admin_navigation.h"

#include <QRegularExpression>

namespace ferrolyn::devbackend {

namespace admin_access_detail {

// One segment of a path; an order id, which may hold "/".
const QString kId = QStringLiteral("[^/]+");
// May run across slashes, so "cancel-orders/A/12/cancel" still matches as order "A/12"; the fixed
// text after the id in the pattern marks where it ends.
const QString kOrderId = QStringLiteral(".+");

// An ordinary row, open through its screens: both flags that bypass the screen check are false.
// The pattern starts right after kFunctionsPath, so this form also serves calls outside "admin/".
AdminRouteAccess entry(const char* method, const QString& pattern, QStringList screens)
{
    return AdminRouteAccess{QByteArray(method), pattern, std::move(screens), false, false};
}

// The same for a call below "admin/", with the prefix added here so that the rows show just the
// rest of the path.
AdminRouteAccess admin(const char* method, const QString& rest, QStringList screens)
{
    return entry(method, QStringLiteral("admin/") + rest, std::move(screens));
}

// Screen keys are compared as exact text with the keys in the navigation. A spelling changed on
// one side alone finds no screen, and the row then no longer opens through that key. Lists are
// shared where several calls belong to the same screens, so editing one of them changes the access
// of each row that uses it.
std::vector<AdminRouteAccess> buildTable()
{
    const QStringList userLists{QStringLiteral("list"), QStringLiteral("create"), QStringLiteral("pre-approved-emails"),
                                QStringLiteral("pending"), QStringLiteral("cohort-list"), QStringLiteral("spread-users")};
    // Starts as a copy of the user screens and adds the other forms that read the same reference
    // data, so one call serves them all.
    QStringList referenceReaders = userLists;
    referenceReaders << QStringLiteral("pending-company-list") << QStringLiteral("bnpl-approve-reject")
                     << QStringLiteral("external-api-key-endpoint-permissions") << QStringLiteral("send-invoice-email");
    // Covers listing and creating tenants as well as their external API switch and status; the
    // security token calls belong to a different screen.
    const QStringList tenants{QStringLiteral("create-tenant")};
    // Also covers the certificates below "companies/". The calls of the similar path
    // "resale-certificates" have their own approval screen.
    const QStringList companies{QStringLiteral("pending-company-list")};
    // One of these calls, reading a single application by number, is opened to the
    // close-order-and-replenish screen too, by joining a second list in its row.
    const QStringList bnpl{QStringLiteral("bnpl-approve-reject")};
    // Kept apart from the list above: an account with just this screen can read and decide
    // increase requests, but cannot set a credit limit through "bnpl/credit-limit".
    const QStringList increase{QStringLiteral("bnpl-limit-increase")};
    // Three screens read and write one configuration call, so seeing any one of them is enough for
    // both reading and writing it.
    const QStringList checkout{QStringLiteral("checkout-config-update"), QStringLiteral("tolernace-config-update"),
                               QStringLiteral("bundle-multiplier-config-update")};
    // Besides invoices and order lines this includes reading a buyer's spread, which the line
    // editor needs. Changing that spread stays with the spread-users screen, as the PUT row has a
    // different list.
    const QStringList invoicing{QStringLiteral("send-invoice-email")};
    // Includes reading the outbox and the purchase order details that a generated e-mail needs;
    // editing templates belongs to the next list.
    const QStringList generate{QStringLiteral("generate-email")};
    const QStringList templates{QStringLiteral("dyspatch-template")};
    // Includes the list of all purchase orders, which is read under "orders/" but opened by this
    // screen.
    const QStringList broadcast{QStringLiteral("broadcast-notifications")};
    // Includes the delivery dates under "orders/", so the holiday screen can read them without any
    // access to orders.
    const QStringList holidays{QStringLiteral("holiday-list")};
    // Reading open purchase orders and the audit is shared with the convert-ach-to-bnpl screen,
    // while each of the two changes to an order needs its own screen.
    const QStringList removeTax{QStringLiteral("remove-sales-tax")};
    // Covers making payments and the data needed for them; reading the payment statuses is a
    // separate screen's call.
    const QStringList pay{QStringLiteral("make-a-payment")};
    const QStringList tooltips{QStringLiteral("admin-video-tooltip-screens")};
    // Used for calls with and without the "admin/" prefix, since uploading a video and editing its
    // tags lie under "video".
    const QStringList videos{QStringLiteral("video-uploads"), QStringLiteral("video-tags")};
    // Uploading needs this screen. Listing versions and publishing are open to the revert screen
    // as well, and the revert call itself is open to that screen alone.
    const QStringList products{QStringLiteral("referenceData")};
    const QStringList chats{QStringLiteral("chats")};

    // Patterns must fit the whole path, so PUT "users/42/status" does not fall into the row for
    // "users/[0-9]+". If two patterns of one method could fit the same path, the narrower one has
    // to stand first. Numeric ids are written as [0-9]+, which keeps words such as "spread" from
    // being taken for an id. The two rows with an empty screen list depend on their flag: without
    // it nobody would get through.
    std::vector<AdminRouteAccess> t{
        // Users and access.
        admin("GET", QStringLiteral("users"), {QStringLiteral("list")}),
        admin("PUT", QStringLiteral("users/[0-9]+/status"), {QStringLiteral("list")}),
        admin("PUT", QStringLiteral("users/[0-9]+/tax-exemption"), {QStringLiteral("list")}),
        admin("PUT", QStringLiteral("users/[0-9]+"), {QStringLiteral("list")}),
        admin("POST", QStringLiteral("users/reset-password"), {QStringLiteral("list")}),
        admin("GET", QStringLiteral("users/spread"), {QStringLiteral("spread-users")}),
        admin("PUT", QStringLiteral("users/[0-9]+/spread"), {QStringLiteral("spread-users")}),
        admin("GET", QStringLiteral("onboard/pending"), {QStringLiteral("pending")}),
        admin("POST", QStringLiteral("onboard/reject"), {QStringLiteral("pending")}),
        admin("POST", QStringLiteral("onboard/approve"), {QStringLiteral("pending")}),
        admin("POST", QStringLiteral("onboard/user"), {QStringLiteral("create")}),
        admin("GET", QStringLiteral("pre-approved-emails"), {QStringLiteral("pre-approved-emails")}),
        admin("POST", QStringLiteral("pre-approved-emails"), {QStringLiteral("pre-approved-emails")}),
        admin("POST", QStringLiteral("cohorts"), {QStringLiteral("cohort-list")}),
        admin("PUT", QStringLiteral("cohorts/[0-9]+/spread"), {QStringLiteral("cohort-list")}),
        admin("GET", QStringLiteral("reference-data"), referenceReaders),
        admin("GET", QStringLiteral("email-verification-status"), {QStringLiteral("email-verification-status")}),
        admin("PUT", QStringLiteral("email-verification-status"), {QStringLiteral("email-verification-status")}),
        admin("GET", QStringLiteral("impersonation/users"), {QStringLiteral("list")}),
        admin("POST", QStringLiteral("impersonation/start"), {QStringLiteral("list")}),
        // The impersonated session itself ends the impersonation.
        AdminRouteAccess{"POST", QStringLiteral("admin/impersonation/exit"), {}, true, false},
        // Companies; the approved list is read by the user forms too.
        admin("GET", QStringLiteral("companies/pending"), companies),
        admin("POST", QStringLiteral("companies/pending/action"), companies),
        admin("POST", QStringLiteral("companies"), companies),
        admin("PUT", QStringLiteral("companies/") + kId, companies),
        admin("PUT", QStringLiteral("companies/") + kId + QStringLiteral("/spread"), companies),
        admin("GET", QStringLiteral("companies/resale-certificates"), companies),
        admin("POST", QStringLiteral("companies/resale-certificates/upload-url"), companies),
        admin("POST", QStringLiteral("companies/resale-certificates"), companies),
        admin("POST", QStringLiteral("companies/resale-certificates/delete"), companies),
        // Tenants and their keys.
        admin("GET", QStringLiteral("tenants"), tenants),
        admin("POST", QStringLiteral("tenants"), tenants),
        admin("GET", QStringLiteral("tenants/external-api"), tenants),
        admin("PUT", QStringLiteral("tenants/") + kId + QStringLiteral("/external-api"), tenants),
        admin("GET", QStringLiteral("tenants/") + kId + QStringLiteral("/status"), tenants),
        admin("GET", QStringLiteral("security-token"), {QStringLiteral("update-security")}),
        admin("POST", QStringLiteral("security-token"), {QStringLiteral("update-security")}),
        admin("GET", QStringLiteral("external-api-keys"), {QStringLiteral("external-api-key-endpoint-permissions")}),
        admin("PUT", QStringLiteral("external-api-keys/") + kId + QStringLiteral("/mapping"),
              {QStringLiteral("external-api-key-endpoint-permissions")}),
        // Reference data uploads.
        admin("GET", QStringLiteral("search-pricing-uploads/versions"), products + QStringList{QStringLiteral("revert-reference-data")}),
        admin("POST", QStringLiteral("search-pricing-uploads"), products),
        admin("POST", QStringLiteral("search-pricing-uploads/init"), products),
        admin("POST", QStringLiteral("search-pricing-uploads/chunks"), products),
        admin("POST", QStringLiteral("search-pricing-uploads/apply"), products),
        admin("POST", QStringLiteral("search-pricing-uploads/revert"), {QStringLiteral("revert-reference-data")}),
        // A signed link: its token is the permission, and it is used once.
        AdminRouteAccess{"GET", QStringLiteral("admin/search-pricing-uploads/files/[0-9a-f]{32}"), {}, false, true},
        // The catalogue's publishing and the older impersonation call.
        admin("POST", QStringLiteral("catalog/publish"), products + QStringList{QStringLiteral("revert-reference-data")}),
        admin("POST", QStringLiteral("impersonate"), {QStringLiteral("list")}),
        // Checkout configuration.
        admin("GET", QStringLiteral("checkout-config"), checkout),
        admin("POST", QStringLiteral("checkout-config"), checkout),
        // Buy now, pay later.
        admin("GET", QStringLiteral("bnpl"), bnpl),
        admin("GET", QStringLiteral("bnpl/[0-9]+"), bnpl + QStringList{QStringLiteral("close-order-and-replenish")}),
        admin("POST", QStringLiteral("bnpl/action"), bnpl),
        admin("POST", QStringLiteral("bnpl/status"), bnpl),
        admin("POST", QStringLiteral("bnpl/credit-limit"), bnpl),
        admin("GET", QStringLiteral("bnpl/increase/credit-requests"), increase),
        admin("POST", QStringLiteral("bnpl/increase/credit-requests/action"), increase),
        // Cash in advance and the buyer payment ledger.
        admin("GET", QStringLiteral("ach-orders"), {QStringLiteral("orders")}),
        admin("POST", QStringLiteral("ach-orders/action"), {QStringLiteral("orders")}),
        admin("GET", QStringLiteral("orders/payments"), {QStringLiteral("buyer-payments")}),
        admin("POST", QStringLiteral("orders/payments"), {QStringLiteral("buyer-payments")}),
        // Order closing, cancelling and the reviews.
        admin("GET", QStringLiteral("close-orders/ach"), {QStringLiteral("close-order")}),
        admin("GET", QStringLiteral("close-orders/bnpl"), {QStringLiteral("close-order-and-replenish")}),
        admin("POST", QStringLiteral("close-orders/action"),
              {QStringLiteral("close-order"), QStringLiteral("close-order-and-replenish"), QStringLiteral("cancel-order")}),
        admin("POST", QStringLiteral("close-orders/batch"), {QStringLiteral("close-order")}),
        admin("GET", QStringLiteral("cancel-orders"), {QStringLiteral("cancel-order")}),
        admin("POST", QStringLiteral("cancel-orders/") + kOrderId + QStringLiteral("/cancel"), {QStringLiteral("cancel-order")}),
        admin("GET", QStringLiteral("shipment-addresses"), {QStringLiteral("shipment-approval")}),
        admin("POST", QStringLiteral("shipment-addresses/action"), {QStringLiteral("shipment-approval")}),
        admin("GET", QStringLiteral("resale-certificates"), {QStringLiteral("resale-certificate-approve-reject")}),
        admin("POST", QStringLiteral("resale-certificates/action"), {QStringLiteral("resale-certificate-approve-reject")}),
        entry("GET", QStringLiteral("resale-certificate-documents/") + kId, {QStringLiteral("resale-certificate-approve-reject")}),
        admin("GET", QStringLiteral("orders/open-pos"), removeTax + QStringList{QStringLiteral("convert-ach-to-bnpl")}),
        admin("POST", QStringLiteral("orders/") + kOrderId + QStringLiteral("/remove-sales-tax"), removeTax),
        admin("POST", QStringLiteral("orders/") + kOrderId + QStringLiteral("/convert-ach-to-bnpl"),
              {QStringLiteral("convert-ach-to-bnpl")}),
        admin("GET", QStringLiteral("sales-tax/exempt-all-users"), removeTax),
        admin("POST", QStringLiteral("sales-tax/exempt-all-users"), removeTax),
        admin("GET", QStringLiteral("sales-tax/nexus-status"), {QStringLiteral("view-nexus-threshold")}),
        admin("GET", QStringLiteral("order-actions/audit"), removeTax + QStringList{QStringLiteral("convert-ach-to-bnpl")}),
        // Invoicing.
        admin("GET", QStringLiteral("orders"), invoicing),
        admin("POST", QStringLiteral("orders/") + kId + QStringLiteral("/invoice-email"), invoicing),
        admin("PUT", QStringLiteral("orders/") + kId + QStringLiteral("/lines"), invoicing),
        admin("POST", QStringLiteral("orders/") + kId + QStringLiteral("/lines"), invoicing),
        admin("GET", QStringLiteral("split-invoices/") + kId + QStringLiteral("/po-data"), invoicing),
        admin("POST", QStringLiteral("orders/sales-tax-calculate"), invoicing),
        admin("POST", QStringLiteral("split-invoices"), invoicing),
        // Edit lines prices an added line at its buyer's spread.
        admin("GET", QStringLiteral("users/[^/]+/spread"), invoicing),
        // Payments to sellers and deposits.
        admin("GET", QStringLiteral("cass/transactions"), pay),
        admin("GET", QStringLiteral("cass/orders/") + kId + QStringLiteral("/seller-setup"), pay),
        admin("GET", QStringLiteral("cass/adhoc-sellers"), pay),
        admin("POST", QStringLiteral("cass/adhoc-sellers"), pay),
        admin("POST", QStringLiteral("cass/payments"), pay),
        admin("POST", QStringLiteral("cass/adhoc-payments"), pay),
        admin("GET", QStringLiteral("cass/access-token"), pay),
        admin("GET", QStringLiteral("cass/payment-statuses"), {QStringLiteral("cass-make-a-payment-status")}),
        admin("GET", QStringLiteral("deposit-settings/global"), {QStringLiteral("global-setting")}),
        admin("POST", QStringLiteral("deposit-settings/global"), {QStringLiteral("global-setting")}),
        admin("GET", QStringLiteral("deposit-settings/custom"), {QStringLiteral("custom-setting")}),
        admin("POST", QStringLiteral("deposit-settings/custom"), {QStringLiteral("custom-setting")}),
        // E-mail and notifications.
        admin("GET", QStringLiteral("email-templates"), templates),
        admin("POST", QStringLiteral("email-templates"), templates),
        admin("POST", QStringLiteral("email-templates/test"), templates),
        admin("GET", QStringLiteral("email-outbox"), generate),
        admin("POST", QStringLiteral("email-generate"), generate),
        admin("GET", QStringLiteral("email-generate-po-details/.+"), generate),
        admin("GET", QStringLiteral("notifications/events"), broadcast),
        admin("GET", QStringLiteral("orders/all-pos"), broadcast),
        admin("POST", QStringLiteral("notifications/broadcast"), broadcast),
        // Settings.
        admin("GET", QStringLiteral("holiday-calendar"), holidays),
        admin("POST", QStringLiteral("holiday-calendar"), holidays),
        admin("POST", QStringLiteral("holiday-calendar/remove"), holidays),
        admin("GET", QStringLiteral("orders/delivery-dates"), holidays),
        admin("GET", QStringLiteral("download-page-logs"), {QStringLiteral("download-page-logs")}),
        admin("POST", QStringLiteral("imagekit-flags"), {QStringLiteral("safe-imgix-image-kit")}),
        admin("GET", QStringLiteral("order-cancellation-settings"), {QStringLiteral("order-cancellation")}),
        admin("POST", QStringLiteral("order-cancellation-settings"), {QStringLiteral("order-cancellation")}),
        // Video tooltips and the video library.
        admin("GET", QStringLiteral("screens"), tooltips),
        admin("POST", QStringLiteral("screens"), tooltips),
        admin("GET", QStringLiteral("screens/") + kId, tooltips),
        admin("PUT", QStringLiteral("screens/") + kId, tooltips),
        admin("DELETE", QStringLiteral("screens/") + kId, tooltips),
        admin("PUT", QStringLiteral("screens/") + kId + QStringLiteral("/hotspots"), tooltips),
        admin("DELETE", QStringLiteral("hotspots/") + kId, tooltips),
        admin("POST", QStringLiteral("video-mappings"), tooltips),
        admin("PUT", QStringLiteral("video-mappings/") + kId, tooltips),
        admin("GET", QStringLiteral("videos"), videos),
        admin("PUT", QStringLiteral("videos"), videos),
        entry("POST", QStringLiteral("video"), videos),
        entry("POST", QStringLiteral("video/library/tags"), videos),
        entry("PUT", QStringLiteral("video/library/tags"), videos),
        entry("GET", QStringLiteral("video/library/tags/internal"), videos),
        // Order chats.
        admin("GET", QStringLiteral("chats"), chats),
        admin("GET", QStringLiteral("chats/") + kId + QStringLiteral("/messages"), chats),
        admin("POST", QStringLiteral("chats/") + kId + QStringLiteral("/messages"), chats),
        admin("DELETE", QStringLiteral("chats/") + kId + QStringLiteral("/messages/") + kId, chats),
    };
    return t;
}

// A row's pattern ready for matching, beside the row itself. The pointer leads into the static
// table, which is not changed after it is built and so keeps its elements in place.
struct CompiledEntry {
    QRegularExpression pattern;
    const AdminRouteAccess* entry;
};

const std::vector<CompiledEntry>& compiled()
{
    // Built on the first call and kept, since compiling over a hundred expressions for each
    // request would be wasteful. C++ lets one thread do this while others wait. The table is
    // finished before these rows are, so at exit it is also destroyed after them.
    static const std::vector<CompiledEntry> rows = [] {
        std::vector<CompiledEntry> out;
        // The loop variable has to be a reference: the address of a copy would be invalid after
        // its round. Anchoring makes a pattern fit the whole text; otherwise "admin/users" would
        // also match within "admin/users/spread".
        for (const AdminRouteAccess& e : adminRouteAccessTable())
            out.push_back({QRegularExpression(QRegularExpression::anchoredPattern(e.pattern)), &e});
        return out;
    }();
    return rows;
}

// The navigation entry of a key and the key of its section.
struct Screen {
    // Null when the navigation has no entry with the key; callers test this before using it. It
    // points into the navigation's own data and is meant for immediate use, not for keeping.
    const AdminNavItem* item = nullptr;
    std::optional<QString> section;
};

// Searches the sections in order and returns the first item with the key. The section's key goes
// along because the visibility rule asks for both.
Screen screenOf(const QString& key)
{
    for (const AdminNavSection& section : adminNavSections())
        for (const AdminNavItem& item : section.items)
            if (item.key == key)
                return Screen{&item, section.key};
    return {};
}

} // namespace admin_access_detail

const std::vector<AdminRouteAccess>& adminRouteAccessTable()
{
    // Stays the same object for the life of the program, which the pointers in CompiledEntry and
    // those returned by adminRouteAccessFor rely on.
    static const std::vector<AdminRouteAccess> table = admin_access_detail::buildTable();
    return table;
}

// Gives the first row that fits the method and path, or nullptr both for a path outside
// kFunctionsPath and for one without a row. The caller has to tell these cases apart by the path.
const AdminRouteAccess* adminRouteAccessFor(const QByteArray& method, const QString& path)
{
    if (!path.startsWith(kFunctionsPath))
        return nullptr;
    // Patterns are written relative to this prefix. What remains may be "admin/users/42/status",
    // which for PUT finds the row with the "list" screen.
    const QString rest = path.mid(kFunctionsPath.size());
    for (const auto& row : admin_access_detail::compiled())
        if (row.entry->method == method && row.pattern.match(rest).hasMatch())
            return row.entry;
    return nullptr;
}

// The tenant whose console the caller sees. With a consoleClient configured, callers from the demo
// tenant get that client's screens; every other caller keeps the own tenant, and an empty setting
// changes nothing.
QString consoleTenantOf(const Backend& backend, const Caller& caller)
{
    const QString& client = backend.settings().consoleClient;
    return !client.isEmpty() && caller.tenant == demoTenant() ? client : caller.tenant;
}

// One visible screen is enough, so adding a key to a row can widen access but not narrow it. An
// empty list gives false, which is why rows with a flag must be handled before this is called.
bool adminScreensAllow(const AdminRouteAccess& entry, const QString& consoleTenant, const QString& role,
                       bool externalApiEnabled)
{
    for (const QString& key : entry.screens) {
        const admin_access_detail::Screen screen = admin_access_detail::screenOf(key);
        // The item is tested first because a key unknown to the navigation leaves it null; such a
        // key is skipped and the next one is tried.
        if (screen.item && isNavItemVisible(*screen.item, consoleTenant, externalApiEnabled, role, screen.section))
            return true;
    }
    return false;
}

// Returns quietly when the call may go on and throws a 403 HttpError when it may not, so it has to
// run before the route does any work.
void requireScreenAccess(const Backend& backend, const Caller& caller, const Request& request)
{
    // The table has no HEAD rows, so a HEAD request is judged by the GET row of the same path and
    // is neither freer nor stricter than reading it.
    const AdminRouteAccess* entry = adminRouteAccessFor(request.method == "HEAD" ? QByteArray("GET") : request.method,
                                                        request.path);
    if (!entry) {
        // A call without a row is treated by where it lies. GET "video/library/tags" has none and
        // passes here, while a path below "admin/" is refused, so a new admin route stays closed
        // until it gets a row in the table.
        if (!request.path.startsWith(kFunctionsPath + QStringLiteral("admin/")))
            return; // an admin reading a shared call; the route's own level holds
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("No console screen makes this call."));
    }
    // These rows name no screens, so the visibility check would refuse them all; they leave here
    // without the caller's role or tenant being looked at.
    if (entry->anySession || entry->signedLink)
        return;
    // The screens are judged for the tenant given by consoleTenantOf, which can differ from
    // caller.tenant, together with the caller's role and the backend's external API setting.
    // Changing that setting can therefore open or close calls for the same account.
    if (!adminScreensAllow(*entry, consoleTenantOf(backend, caller), caller.role, backend.settings().externalApi))
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("This account may not use that screen."));
}

} // namespace ferrolyn::devbackend
