#pragma once

// The one check in front of every admin call: a valid session whose role
// reaches the level the call needs, on the tenant the request names, and a
// console that shows the caller a screen making the call (admin_access.h).

#include "server/http_core.h"

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn::devbackend {

class Backend;

// The level an admin call needs. `Admin` lets "admin" and "super_admin" in;
// `SuperAdmin` only "super_admin".
enum class AdminAccess { Admin, SuperAdmin };

// True when a stored role reaches `required` (exact, case-sensitive roles).
bool adminRoleAllows(const QString& role, AdminAccess required);

// Refuses with 403 unless the caller's role reaches `required` and the
// request's "x-tenant-id" (when sent) is the caller's own tenant.
void requireAdminAccess(const Caller& caller, const Request& request, AdminAccess required);

// The caller of an admin call: 401 without a valid session, then as above,
// then 403 unless the caller's console shows a screen that makes the call.
// Every admin route starts with this; data it reads or writes is the
// returned caller's tenant's.
Caller requireAdmin(Backend& backend, const Request& request, AdminAccess required);

// A route handler behind the guard. Refusals and bad input answer
// {"error": message, "error_code": code} so the console shows the message.
using AdminHandler = std::function<Reply(Request&, const Caller&)>;
Router::Handler adminRoute(Backend& backend, AdminAccess required, AdminHandler handler);

// The path of an admin call under the functions base: "/functions/v1/admin/" + rest.
QString adminPath(const QString& rest);

// Every /admin/* data call of the console (users and access, tenants,
// reference-data uploads, checkout configuration and broadcasts).
void addAdminRoutes(Router& router, Backend& backend);
void addAdminUsersRoutes(Router& router, Backend& backend);
void addAdminTenantsRoutes(Router& router, Backend& backend);
void addAdminUploadRoutes(Router& router, Backend& backend);
// The meta key of a tenant's stored versions of a reference sheet ("search" or "pricing").
QString referenceVersionsKey(const QString& tenant, const QString& sheet);
void addAdminCatalogRoutes(Router& router, Backend& backend);
class InvoicingData;
// The invoicing console and the e-mail tools share the invoicing orders.
void addAdminInvoicingRoutes(Router& router, Backend& backend, std::shared_ptr<InvoicingData> invoicing);
void addAdminOrderActionsRoutes(Router& router, Backend& backend);
void addAdminEmailRoutes(Router& router, Backend& backend, std::shared_ptr<InvoicingData> invoicing);
void addAdminHolidayRoutes(Router& router, Backend& backend);
void addAdminSettingsRoutes(Router& router, Backend& backend);
void addAdminVideoRoutes(Router& router, Backend& backend);
void addAdminTooltipRoutes(Router& router, Backend& backend);
void addAdminCompaniesRoutes(Router& router, Backend& backend);
void addAdminApiKeysRoutes(Router& router, Backend& backend);
void addAdminBnplRoutes(Router& router, Backend& backend);
void addAdminChatRoutes(Router& router, Backend& backend);

// GET "/user/company" from an admin session: the tenant's approved companies
// as the console lists them (403 for another tenant); nothing for any other caller.
std::optional<Reply> adminApprovedCompaniesFor(Backend& backend, Request& request);
// Whether `name` (ignoring case) is one of the tenant's approved companies.
bool adminCompanyApproved(Backend& backend, const QString& tenant, const QString& name);

} // namespace ferrolyn::devbackend
