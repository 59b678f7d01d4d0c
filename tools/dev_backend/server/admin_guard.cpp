/*
 * Decides who may make an admin call and registers the admin routes on the router. A handler
 * wrapped by adminRoute runs behind requireAdmin, which resolves the session, then checks role and
 * tenant, then the screen, and passes the resulting caller on. An HttpError from these checks or
 * from the handler itself becomes a JSON reply. addAdminRoutes also creates the invoicing data
 * that two of the route groups share.
 */
#include "server/admin_guard.h"

#include "server/admin_access.h"
#include "server/admin_credit_routes.h"
#include "server/admin_invoicing_store.h"
#include "server/admin_payments_routes.h"
#include "server/backend.h"

namespace ferrolyn::devbackend {

bool adminRoleAllows(const QString& role, AdminAccess required)
{
    // "super_admin" meets both levels, so it is settled before `required` is looked at; an empty
    // or unknown role falls through to false.
    if (role == QLatin1String("super_admin"))
        return true;
    return required == AdminAccess::Admin && role == QLatin1String("admin");
}

void requireAdminAccess(const Caller& caller, const Request& request, AdminAccess required)
{
    if (!adminRoleAllows(caller.role, required))
        throw HttpError(403, QStringLiteral("forbidden"),
                        required == AdminAccess::SuperAdmin
                            ? QStringLiteral("Only a super admin may do this.")
                            : QStringLiteral("Only an admin may do this."));
    // A missing or blank header skips the comparison, and callers then work on the session's own
    // tenant.
    const QByteArray tenant = request.header("x-tenant-id").trimmed();
    if (!tenant.isEmpty() && QString::fromUtf8(tenant) != caller.tenant)
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("This account does not administer that tenant."));
}

Caller requireAdmin(Backend& backend, const Request& request, AdminAccess required)
{
    const Caller caller = backend.sessions().require(request);
    requireAdminAccess(caller, request, required);
    requireScreenAccess(backend, caller, request);
    return caller;
}

Router::Handler adminRoute(Backend& backend, AdminAccess required, AdminHandler handler)
{
    // The returned lambda runs long after this call, so it keeps a pointer; the backend must
    // outlive the router.
    Backend* b = &backend;
    return [b, required, handler = std::move(handler)](Request& request) -> Reply {
        try {
            const Caller caller = requireAdmin(*b, request, required);
            return handler(request, caller);
        } catch (const HttpError& e) {
            // Other exception types are not caught here and leave the handler.
            return Reply::json(Json{{"error", e.message()}, {"error_code", e.code()}, {"message", e.message()}},
                               e.status());
        }
    };
}

QString adminPath(const QString& rest)
{
    return QStringLiteral("/functions/v1/admin/") + rest;
}

void addAdminRoutes(Router& router, Backend& backend)
{
    addAdminUsersRoutes(router, backend);
    addAdminTenantsRoutes(router, backend);
    addAdminUploadRoutes(router, backend);
    addAdminCatalogRoutes(router, backend);
    // One instance goes to both the invoicing and the e-mail routes, so they see the same cached
    // orders.
    const auto invoicing = std::make_shared<InvoicingData>(backend);
    addAdminInvoicingRoutes(router, backend, invoicing);
    addAdminOrderActionsRoutes(router, backend);
    addAdminPaymentsRoutes(router, backend);
    addAdminCreditRoutes(router, backend);
    addAdminEmailRoutes(router, backend, invoicing);
    addAdminHolidayRoutes(router, backend);
    addAdminSettingsRoutes(router, backend);
    addAdminVideoRoutes(router, backend);
    addAdminTooltipRoutes(router, backend);
    addAdminCompaniesRoutes(router, backend);
    addAdminApiKeysRoutes(router, backend);
    addAdminBnplRoutes(router, backend);
    addAdminChatRoutes(router, backend);
}

} // namespace ferrolyn::devbackend
