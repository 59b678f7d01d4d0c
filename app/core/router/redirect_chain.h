#pragma once

// Where a navigation really lands: the two-stage redirect run before a route
// is matched, and the resolution loop that follows redirects up to the limit.
//
// Everything here is a pure function of a RedirectInput, a snapshot of the
// session and route state that the router's environment fills on every pass.
// Side effects the chain asks for (starting the boot, handing a mail link's
// record to its feature) are returned as data; the router runs them after the
// pass.

#include "core/router/route_extra.h"
#include "core/router/route_table.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace ferrolyn {

// The logged-in user as far as routing cares.
struct RedirectUser {
    QString type;                    // "SELLER" (any case) for a seller, anything else for a buyer
    std::optional<QString> role;     // "admin" or "super_admin" for an admin
    int migratedToPasswordLevel = 2; // "is_migrated_to_password"; 2 when the backend did not send it
    bool canImpersonate = false;     // "can_impersonate"
    bool needsTncAcceptance = false;

    bool operator==(const RedirectUser&) const = default;
    bool isSeller() const;
    bool isBuyer() const { return !isSeller(); }
    bool isAdmin() const;
};

// The admin navigation's lookups; an empty function finds nothing.
struct AdminNavLookup {
    std::function<std::optional<QString>(const QString& route)> keyForRoute;
    std::function<std::optional<QString>(const QString& route)> sectionKeyForRoute;
    // (item key, item label, item route, client id, external API enabled, role, section key)
    std::function<bool(const QString& key, const QString& label, const QString& route, const QString& clientId,
                       bool externalApiEnabled, const QString& role, const std::optional<QString>& sectionKey)>
        isItemVisible;
};

struct RedirectInput {
    bool environmentApplied = false;      // the tenant environment is applied
    QString clientId;                     // the client configuration's id
    bool externalApiEnabled = false;      // the client configuration's external API flag
    QString postApplyTarget = QStringLiteral("/login"); // the boot's answer once applied
    std::optional<RedirectUser> user;     // none when logged out
    std::optional<QString> postLoginRoute; // the route the login flow chose, none when it chose none
    bool impersonatingOrStarting = false;
    AdminNavLookup adminNav;

    bool isZdx() const { return clientId == QLatin1String("zdx"); }
};

// "/preview-order" for a seller, else "/quote" for the ZDX tenant, else "/home".
QString roleHome(const RedirectUser& user, const QString& clientId);

// Reachable without a login.
bool isPublicLocation(const QString& path);

enum class AuthDestination { boot, login, tnc, changePassword, buyerHome, sellerHome, zdxHome };
QString authDestinationPath(AuthDestination destination);

// The first stage's answer: no objection (the second stage decides), a named
// destination, or exactly the given path.
struct AuthRedirectStay {
    bool operator==(const AuthRedirectStay&) const = default;
};
struct AuthRedirectTo {
    AuthDestination destination;
    bool operator==(const AuthRedirectTo&) const = default;
};
struct AuthRedirectToPath {
    QString path;
    bool operator==(const AuthRedirectToPath&) const = default;
};
using AuthRedirectOutcome = std::variant<AuthRedirectStay, AuthRedirectTo, AuthRedirectToPath>;
// The location an outcome sends to, none for AuthRedirectStay.
std::optional<QString> outcomeLocation(const AuthRedirectOutcome& outcome);

// Work a pass asks for, run by the router after the pass.
struct BootStartRequest {
    std::optional<QString> resumeLocation;
    bool operator==(const BootStartRequest&) const = default;
};
struct PendingOpenPo {
    QString poNumber;
    bool operator==(const PendingOpenPo&) const = default;
};
struct PendingSellerOrderPo {
    QString poNumber;
    bool operator==(const PendingSellerOrderPo&) const = default;
};
struct PendingVideoDeepLink {
    QString videoId;
    bool operator==(const PendingVideoDeepLink&) const = default;
};
using RouterAction = std::variant<BootStartRequest, PendingOpenPo, PendingSellerOrderPo, PendingVideoDeepLink>;

struct AuthRedirectPass {
    AuthRedirectOutcome outcome;
    std::optional<BootStartRequest> bootStart;
};

// The first stage, for the path of the requested location.
AuthRedirectPass authRedirect(const QString& path, const RedirectInput& input);
// The first stage over one snapshot of the state, as a function of the path.
std::function<AuthRedirectPass(const QString& path)> buildAuthRedirect(RedirectInput input);

struct RedirectPass {
    std::optional<QString> location; // none: the navigation stands
    QList<RouterAction> actions;
};

// Both stages: the router's top-level redirect for the path of the requested location.
RedirectPass appRedirect(const QString& path, const RedirectInput& input);

inline constexpr int kRedirectLimit = 5;

struct Resolution {
    RouteMatch match; // the error page's match when isError()
    QList<RouterAction> actions;
    int redirects = 0;
};

// Follows the top-level redirect and the matched route's own redirect until
// the location stands: at most kRedirectLimit redirects, then the error page.
// A location that matches no route also ends on the error page.
using TopLevelRedirect = std::function<RedirectPass(const QString& path)>;
Resolution resolveNavigation(const QString& location, const RouteExtra& extra, const TopLevelRedirect& redirect);
// The same with the app's own redirect over `input`.
Resolution resolveNavigation(const QString& location, const RouteExtra& extra, const RedirectInput& input);

} // namespace ferrolyn
