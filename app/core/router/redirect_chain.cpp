/*
 * Computes the final destination of a navigation as data, without performing it. resolveNavigation
 * runs the top-level redirect on the current path, then matches the route table, then applies the
 * matched route's own redirect; a changed location sends it back to the start of the loop.
 * appRedirect asks authRedirect first and turns to the role rules only when that stage does not
 * object and a user is present. Actions gather in one Resolution across the passes, in the order
 * they were requested.
 */
#include "core/router/redirect_chain.h"

#include "core/router/app_routes.h"

namespace ferrolyn {

namespace {

const QString kBoot = QStringLiteral("/boot");
const QString kRoot = QStringLiteral("/");
const QString kLogin = QStringLiteral("/login");
const QString kTnc = QStringLiteral("/tnc");
const QString kChangePassword = QStringLiteral("/change-password");
const QString kHome = QStringLiteral("/home");
const QString kQuote = QStringLiteral("/quote");
const QString kPreviewOrder = QStringLiteral("/preview-order");
const QString kImpersonate = QStringLiteral("/admin/user/impersonate");

bool isOneOf(const QString& path, std::initializer_list<const char*> paths)
{
    for (const char* p : paths) {
        if (path == QLatin1String(p))
            return true;
    }
    return false;
}

// The second stage's role rules; none when the page is allowed.
std::optional<QString> roleRedirect(const QString& path, const RedirectUser& user, const RedirectInput& input)
{
    // A ZDX seller on "/home" meets this rule first and is sent to "/quote"; the next pass applies
    // the seller rule below and ends on "/preview-order", so the trip costs two redirects.
    if (path == kHome && input.isZdx())
        return kQuote;
    if (user.isSeller() && isOneOf(path, {"/home", "/quote", "/create-po", "/buyer-deleted-items"}))
        return kPreviewOrder;
    if (user.isBuyer() && isOneOf(path, {"/preview-order", "/claim-order", "/delete-order"}))
        return kHome;
    if (path.startsWith(QLatin1String("/seller-settings")) && !user.isSeller())
        return kHome;

    // The impersonation page also starts with "/admin", so it is taken out of adminPage: it
    // depends on canImpersonate alone, whatever the role, and it skips the visibility check below.
    const bool impersonatePage = path.startsWith(kImpersonate);
    const bool adminPage = path.startsWith(QLatin1String("/admin")) && !impersonatePage;
    if ((impersonatePage && !user.canImpersonate) || (adminPage && !user.isAdmin()))
        return roleHome(user, input.clientId);

    // Navigation visibility can only narrow access here, since non-admins have already left. A
    // route without a key, or a missing keyForRoute or isItemVisible function, leaves the page
    // allowed.
    if (adminPage && input.adminNav.keyForRoute) {
        if (const auto key = input.adminNav.keyForRoute(path)) {
            const std::optional<QString> section =
                input.adminNav.sectionKeyForRoute ? input.adminNav.sectionKeyForRoute(path) : std::nullopt;
            const bool visible = !input.adminNav.isItemVisible
                || input.adminNav.isItemVisible(*key, QString(), path, input.clientId, input.externalApiEnabled,
                                                user.role.value_or(QStringLiteral("user")), section);
            if (!visible)
                return roleHome(user, input.clientId);
        }
    }

    if (path.startsWith(QLatin1String("/buyer-settings")) && !user.isBuyer())
        return kPreviewOrder;
    if (path == QLatin1String("/home/buyer"))
        return kHome;
    if (path == QLatin1String("/home/seller"))
        return kPreviewOrder;
    return std::nullopt;
}

// The matched route's own redirect; none when it lets the location stand.
std::optional<QString> routeRedirect(const RouteMatch& match, const RouteExtra& extra, QList<RouterAction>& actions)
{
    // Parameters are read here because the redirect target no longer carries them:
    // "/mail/claim-order/A7" queues PendingSellerOrderPo with "A7" and goes to "/claim-order". An
    // empty parameter queues nothing but still redirects.
    switch (match.route->redirect) {
    case RouteRedirect::none:
        return std::nullopt;
    case RouteRedirect::toBoot:
        return kBoot;
    case RouteRedirect::onboardingTnc:
        if (extra.kind() == RouteExtraKind::onboardingFormData)
            return std::nullopt;
        return QStringLiteral("/onboarding-details");
    case RouteRedirect::mailOrderManagement: {
        const QString po = match.param(QStringLiteral("poNumber"));
        if (!po.isEmpty())
            actions.append(PendingOpenPo{po});
        return QStringLiteral("/order-management");
    }
    case RouteRedirect::mailPreviewOrder: {
        const QString po = match.param(QStringLiteral("poNumber"));
        if (!po.isEmpty())
            actions.append(PendingSellerOrderPo{po});
        return kPreviewOrder;
    }
    case RouteRedirect::mailClaimOrder: {
        const QString po = match.param(QStringLiteral("poNumber"));
        if (!po.isEmpty())
            actions.append(PendingSellerOrderPo{po});
        return QStringLiteral("/claim-order");
    }
    case RouteRedirect::mailVideoLibrary: {
        const QString id = match.param(QStringLiteral("videoId"));
        if (!id.isEmpty())
            actions.append(PendingVideoDeepLink{id});
        return QStringLiteral("/video-library");
    }
    }
    return std::nullopt;
}

// Takes the resolution by value so that the actions and redirect count gathered before the failure
// survive; only the match is replaced.
Resolution errorResolution(Resolution resolution, const QString& location, QString error)
{
    resolution.match = RouteMatch{};
    resolution.match.location = location;
    resolution.match.path = locationPath(location);
    resolution.match.error = std::move(error);
    return resolution;
}

} // namespace

bool RedirectUser::isSeller() const
{
    return type.toUpper() == QLatin1String("SELLER");
}

bool RedirectUser::isAdmin() const
{
    return role && (*role == QLatin1String("admin") || *role == QLatin1String("super_admin"));
}

QString roleHome(const RedirectUser& user, const QString& clientId)
{
    if (user.isSeller())
        return kPreviewOrder;
    if (clientId == QLatin1String("zdx"))
        return kQuote;
    return kHome;
}

bool isPublicLocation(const QString& path)
{
    return isOneOf(path, {"/", "/boot", "/login", "/forgot-password", "/onboarding-details", "/onboarding-tnc",
                          "/onboarding-thank-you"});
}

QString authDestinationPath(AuthDestination destination)
{
    switch (destination) {
    case AuthDestination::boot:
        return kBoot;
    case AuthDestination::login:
        return kLogin;
    case AuthDestination::tnc:
        return kTnc;
    case AuthDestination::changePassword:
        return kChangePassword;
    case AuthDestination::buyerHome:
        return kHome;
    case AuthDestination::sellerHome:
        return kPreviewOrder;
    case AuthDestination::zdxHome:
        return kQuote;
    }
    return kBoot;
}

std::optional<QString> outcomeLocation(const AuthRedirectOutcome& outcome)
{
    if (const auto* to = std::get_if<AuthRedirectTo>(&outcome))
        return authDestinationPath(to->destination);
    if (const auto* to = std::get_if<AuthRedirectToPath>(&outcome))
        return to->path;
    return std::nullopt;
}

AuthRedirectPass authRedirect(const QString& path, const RedirectInput& input)
{
    AuthRedirectPass pass;
    const bool atBoot = path == kBoot || path == kRoot;
    const auto& user = input.user;

    // Requested on every such pass, not once per navigation: "/quote" before the environment is
    // applied asks for a boot resuming at "/quote", and the following pass at "/boot" adds a
    // second request with no resume location.
    if (!user || !input.environmentApplied)
        pass.bootStart = BootStartRequest{atBoot ? std::nullopt : std::optional<QString>(path)};

    pass.outcome = [&]() -> AuthRedirectOutcome {
        if (!input.environmentApplied) {
            if (path == kBoot)
                return AuthRedirectStay{};
            return AuthRedirectToPath{kBoot};
        }
        // Checked before the user, so "/" and "/boot" lead to the boot's target whether or not
        // someone is logged in.
        if (atBoot) {
            if (input.postApplyTarget == kLogin)
                return AuthRedirectTo{AuthDestination::login};
            return AuthRedirectToPath{input.postApplyTarget};
        }
        const bool isPublic = isPublicLocation(path);
        if (!user) {
            if (isPublic)
                return AuthRedirectStay{};
            return AuthRedirectTo{AuthDestination::login};
        }
        if (isPublic) {
            if (path == QLatin1String("/forgot-password"))
                return AuthRedirectStay{};
            // The login flow's choice outranks the role homes below.
            if (input.postLoginRoute)
                return AuthRedirectToPath{*input.postLoginRoute};
            if (user->isSeller())
                return AuthRedirectTo{AuthDestination::sellerHome};
            if (input.isZdx())
                return AuthRedirectTo{AuthDestination::zdxHome};
            return AuthRedirectTo{AuthDestination::buyerHome};
        }
        // Logged in on a private page: the terms come first, then the password
        // change; an administrator acting as another user is stopped by neither.
        if (!input.impersonatingOrStarting && user->needsTncAcceptance && path != kTnc)
            return AuthRedirectTo{AuthDestination::tnc};
        if (input.impersonatingOrStarting || user->migratedToPasswordLevel > 1)
            return AuthRedirectStay{};
        // The terms page is exempt here as well. Otherwise a user at level 1 who still has to
        // accept the terms would bounce between "/tnc" and "/change-password" until the redirect
        // limit.
        if (path != kChangePassword && path != kTnc)
            return AuthRedirectTo{AuthDestination::changePassword};
        return AuthRedirectStay{};
    }();
    return pass;
}

std::function<AuthRedirectPass(const QString& path)> buildAuthRedirect(RedirectInput input)
{
    // The snapshot is moved into the function, so later session changes do not reach it; build a
    // new one for each state.
    return [input = std::move(input)](const QString& path) { return authRedirect(path, input); };
}

RedirectPass appRedirect(const QString& path, const RedirectInput& input)
{
    RedirectPass pass;
    const AuthRedirectPass first = authRedirect(path, input);
    if (first.bootStart)
        pass.actions.append(*first.bootStart);
    if (auto to = outcomeLocation(first.outcome)) {
        pass.location = std::move(to);
        return pass;
    }
    // roleRedirect needs a user, and a logged-out visitor who got this far is on a public page.
    if (!input.user)
        return pass;
    pass.location = roleRedirect(path, *input.user, input);
    return pass;
}

Resolution resolveNavigation(const QString& location, const RouteExtra& extra, const TopLevelRedirect& redirect)
{
    Resolution resolution;
    QString current = location;
    // The location moves before the limit is tested, so the error match carries the target that
    // was not followed: five redirects pass, the sixth fails with the count at 6.
    auto follow = [&](const QString& next) {
        ++resolution.redirects;
        current = next;
        return resolution.redirects <= kRedirectLimit;
    };
    const QString limitError = QStringLiteral("too many redirects (more than %1)").arg(kRedirectLimit);

    while (true) {
        const QString path = locationPath(current);
        RedirectPass pass = redirect(path);
        resolution.actions.append(pass.actions);
        // A redirect to the place already reached counts as none. Without this test a rule
        // answering with its own path would use up the limit instead of letting the page stand.
        if (pass.location && *pass.location != current && *pass.location != path) {
            if (!follow(*pass.location))
                return errorResolution(std::move(resolution), current, limitError);
            continue;
        }

        std::optional<RouteMatch> match = matchLocation(current);
        if (!match)
            return errorResolution(std::move(resolution), current, QStringLiteral("no route matches \"%1\"").arg(current));

        // The route's target goes through the top-level redirect again, so a mail link gets the
        // same role rules as a direct visit: "/mail/claim-order/A7" turns into "/claim-order",
        // which sends a buyer on to "/home".
        if (auto next = routeRedirect(*match, extra, resolution.actions); next && *next != current) {
            if (!follow(*next))
                return errorResolution(std::move(resolution), current, limitError);
            continue;
        }

        match->extra = extra;
        resolution.match = std::move(*match);
        return resolution;
    }
}

Resolution resolveNavigation(const QString& location, const RouteExtra& extra, const RedirectInput& input)
{
    // Capturing by reference suffices because the redirect is called only before this function
    // returns.
    return resolveNavigation(location, extra, [&input](const QString& path) { return appRedirect(path, input); });
}

} // namespace ferrolyn
