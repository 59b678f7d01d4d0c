// The marketplace's tenants, for a super admin of the marketplace's own tenant.

#include "server/admin_guard.h"
#include "server/backend.h"

#include "seed/admin_directory_seed.h"

namespace ferrolyn::devbackend {

void addAdminTenantsRoutes(Router& router, Backend& backend)
{
    router.add("GET", adminPath(QStringLiteral("tenants")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b = &backend](Request&, const Caller&) {
                   const QString key = QStringLiteral("admin_tenants");
                   auto stored = tryParseJson(b->store().meta(key).toUtf8());
                   if (!stored || !stored->is_array()) {
                       stored = seededTenants(QDateTime::currentDateTimeUtc());
                       b->store().setMeta(key, QString::fromUtf8(dumpJson(*stored)));
                   }
                   return Reply::json(*stored);
               }));
}

} // namespace ferrolyn::devbackend
