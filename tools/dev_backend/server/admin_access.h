#pragma once

// Which console screens use each admin call. A call is open to a staff user
// only when the console shows that user, on the user's tenant, one of the
// screens that make it: the console's own visibility rules decide, so the
// console and the backend cannot disagree. A call that is in no entry is
// refused.

#include "server/http_core.h"

#include <QStringList>

#include <vector>

namespace ferrolyn::devbackend {

class Backend;

struct AdminRouteAccess {
    QByteArray method;
    QString pattern;     // the route's pattern under "/functions/v1/"
    QStringList screens; // navigation keys of the screens that make the call
    // Any signed-in caller reaches it; the route checks the rest itself.
    bool anySession = false;
    // No session: the link's own token is the permission.
    bool signedLink = false;
};

// Every entry, in no particular order.
const std::vector<AdminRouteAccess>& adminRouteAccessTable();
// The entry of a request path (with its "/functions/v1/" prefix); none when no entry matches.
const AdminRouteAccess* adminRouteAccessFor(const QByteArray& method, const QString& path);

// The client build the demo tenant runs under ("mardex", "zdx", ...) when the
// backend was started for one; the tenant itself otherwise.
QString consoleTenantOf(const Backend& backend, const Caller& caller);

// True when `role` sees, on `consoleTenant`, one of the entry's screens.
bool adminScreensAllow(const AdminRouteAccess& entry, const QString& consoleTenant, const QString& role,
                       bool externalApiEnabled);

// 403 unless the caller may make this call by the table above.
void requireScreenAccess(const Backend& backend, const Caller& caller, const Request& request);

} // namespace ferrolyn::devbackend
