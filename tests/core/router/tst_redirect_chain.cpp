/*
 * Checks where a requested location ends up for different users and environments, and which
 * actions are handed over on the way. A Who value is turned into a complete redirect input by
 * inputFor(), and the tests feed that input to one of three levels: the first stage alone, a
 * single pass of both stages, or the full resolution that follows redirects until a page stands.
 * Synthetic redirects test the limit and loops apart from the login rules. Nothing here needs a
 * router object, because the functions return their decision as a value.
 */
#include "core/router/redirect_chain.h"

#include <QTest>

using namespace ferrolyn;

namespace {

// Each value names one complete situation; inputFor() must have a case for it. A value without a
// case would silently behave like a logged-out user in an applied environment.
enum class Who {
    nobodyNotApplied, // the environment is not applied yet
    nobody,           // applied, logged out
    buyer,
    seller,
    zdxBuyer,
    zdxSeller,
    termsDue,          // buyer, terms due, migration level 0
    levelOne,          // buyer, terms accepted, migration level 1
    termsDueLevelOne,  // buyer, terms due, level 1
    impersonating,     // buyer with terms due and level 0, while an impersonation runs
    buyerAfterLogin,   // buyer whose login chose "/order-management"
    buyerAdmin,        // buyer, role "admin", no impersonation right
    superAdmin,        // buyer, role "super_admin"
    impersonator,      // buyer without admin role, with the impersonation right
    sellerNonAdmin,
    zdxAdmin,
};

// The fields not set here keep their defaults. With them a plain buyer passes both the terms and
// the password check, so a case sets only what it wants to differ.
RedirectUser user(const char* type, std::optional<QString> role = std::nullopt)
{
    RedirectUser u;
    u.type = QString::fromLatin1(type);
    u.role = std::move(role);
    return u;
}

// Admin navigation of the fixture: the users section lists the user pages,
// "tenants" is hidden from "admin" (only "super_admin" sees it), the API keys
// page needs external API use; cass-transaction-map is not listed at all.
AdminNavLookup adminNav()
{
    AdminNavLookup nav;
    // No key means that the navigation does not list the route. That is not a refusal: an admin
    // still reaches "/admin/pay/cass-transaction-map".
    nav.keyForRoute = [](const QString& route) -> std::optional<QString> {
        if (route == QLatin1String("/admin/user/list"))
            return QStringLiteral("list-users");
        if (route.startsWith(QLatin1String("/admin/tenants")))
            return QStringLiteral("tenants");
        if (route == QLatin1String("/admin/external-api-key-endpoint-permissions"))
            return QStringLiteral("external-api-key-endpoint-permissions");
        return std::nullopt;
    };
    // The section is looked up separately from the key. "/admin/user/list" has both, while
    // "/admin/tenants" has a key but no section.
    nav.sectionKeyForRoute = [](const QString& route) -> std::optional<QString> {
        if (route.startsWith(QLatin1String("/admin/user/")))
            return QStringLiteral("users");
        return std::nullopt;
    };
    nav.isItemVisible = [](const QString& key, const QString&, const QString&, const QString&, bool externalApi,
                           const QString& role, const std::optional<QString>&) {
        // Tested before the role, so even "super_admin" is refused this page while external API
        // use is off.
        if (key == QLatin1String("external-api-key-endpoint-permissions") && !externalApi)
            return false;
        // For "/admin/tenants" the key is "tenants": the role "admin" gets false here and lands on
        // "/home", while "super_admin" gets true and stays.
        if (key == QLatin1String("tenants"))
            return role == QLatin1String("super_admin");
        return role == QLatin1String("admin") || role == QLatin1String("super_admin");
    };
    return nav;
}

// Starts from an applied environment with nobody logged in, and each case changes only what it
// needs. External API use is left at its default, and the API keys row in landing_data() relies on
// that being off.
RedirectInput inputFor(Who who)
{
    RedirectInput in;
    in.environmentApplied = true;
    in.clientId = QStringLiteral("mardex");
    in.adminNav = adminNav();
    switch (who) {
    case Who::nobodyNotApplied:
        in.environmentApplied = false;
        break;
    case Who::nobody:
        break;
    case Who::buyer:
        in.user = user("BUYER");
        break;
    case Who::seller:
        in.user = user("seller"); // the type is compared upper-cased
        break;
    case Who::zdxBuyer:
        in.clientId = QStringLiteral("zdx");
        in.user = user("BUYER");
        break;
    case Who::zdxSeller:
        in.clientId = QStringLiteral("zdx");
        in.user = user("SELLER");
        break;
    case Who::termsDue:
        in.user = user("BUYER");
        // Terms and password change are both outstanding here, so the rows for this user show
        // which of the two is asked for first.
        in.user->needsTncAcceptance = true;
        in.user->migratedToPasswordLevel = 0;
        break;
    case Who::levelOne:
        in.user = user("BUYER");
        in.user->migratedToPasswordLevel = 1;
        break;
    case Who::termsDueLevelOne:
        in.user = user("BUYER");
        // Terms due at level 1: this user shows that the password change does not pull anyone away
        // from the terms page.
        in.user->needsTncAcceptance = true;
        in.user->migratedToPasswordLevel = 1;
        break;
    case Who::impersonating:
        in.user = user("BUYER");
        in.user->needsTncAcceptance = true;
        in.user->migratedToPasswordLevel = 0;
        // The user is the same as in termsDue, so a different result can only come from this flag.
        in.impersonatingOrStarting = true;
        break;
    case Who::buyerAfterLogin:
        in.user = user("BUYER");
        // A route chosen by the login flow, which takes precedence over the buyer's usual home.
        in.postLoginRoute = QStringLiteral("/order-management");
        break;
    case Who::buyerAdmin:
        in.user = user("BUYER", QStringLiteral("admin"));
        break;
    case Who::superAdmin:
        in.user = user("BUYER", QStringLiteral("super_admin"));
        break;
    case Who::impersonator:
        in.user = user("BUYER");
        in.user->canImpersonate = true;
        break;
    case Who::sellerNonAdmin:
        in.user = user("SELLER");
        break;
    // An admin under another client: when a page is refused, the fallback is "/quote" and not
    // "/home".
    case Who::zdxAdmin:
        in.clientId = QStringLiteral("zdx");
        in.user = user("BUYER", QStringLiteral("admin"));
        break;
    }
    return in;
}

// Follows the whole chain and returns the final location. An error page is returned as "error: "
// with its message, so a failing comparison shows the reason and not just a wrong path.
QString landing(const QString& location, Who who)
{
    const Resolution r = resolveNavigation(location, RouteExtra{}, inputFor(who));
    return r.match.isError() ? QStringLiteral("error: ") + r.match.error : r.match.location;
}

} // namespace

// The data tables carry Who values inside QVariant. The macro specialises a Qt template, so it has
// to stand outside the namespace.
Q_DECLARE_METATYPE(Who)

class TestRedirectChain : public QObject {
    Q_OBJECT
private slots:
    // The first stage alone: empty `expected` means it lets the second stage decide.
    void firstStage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("expected");
        // The target matters at "/" and "/boot" once the environment is applied; the other rows
        // pass "/login" as a filler.
        QTest::addColumn<QString>("postApplyTarget");
        const QString login = QStringLiteral("/login");

        QTest::addRow("not applied: a private page waits at the boot") << "/quote" << Who::nobodyNotApplied << "/boot" << login;
        QTest::addRow("not applied: the boot page itself stands") << "/boot" << Who::nobodyNotApplied << "" << login;
        QTest::addRow("not applied: even a logged-in user waits") << "/home" << Who::nobodyNotApplied << "/boot" << login;
        // The target is returned although nobody is logged in. The login check comes when "/quote"
        // is itself run through the redirect.
        QTest::addRow("applied at /: the boot's target decides") << "/" << Who::nobody << "/quote" << "/quote";
        // A logged-in buyer is sent to "/login" as well; the next pass then forwards from "/login"
        // to the role's home.
        QTest::addRow("applied at /boot: /login as the login destination") << "/boot" << Who::buyer << "/login" << login;
        QTest::addRow("logged out on a private page") << "/quote" << Who::nobody << "/login" << login;
        QTest::addRow("logged out on a public page") << "/onboarding-tnc" << Who::nobody << "" << login;
        QTest::addRow("seller at /login goes home") << "/login" << Who::seller << "/preview-order" << login;
        QTest::addRow("ZDX buyer at /login goes to quoting") << "/login" << Who::zdxBuyer << "/quote" << login;
        QTest::addRow("other buyer at /login goes home") << "/login" << Who::buyer << "/home" << login;
        QTest::addRow("the login flow's route wins over the role home")
            << "/onboarding-details" << Who::buyerAfterLogin << "/order-management" << login;
        // Unlike "/login", this public page does not send a logged-in user away.
        QTest::addRow("logged in on /forgot-password stays") << "/forgot-password" << Who::buyer << "" << login;
        QTest::addRow("terms due on a private page") << "/quote" << Who::termsDue << "/tnc" << login;
        QTest::addRow("terms come before the password change") << "/home" << Who::termsDue << "/tnc" << login;
        // This row and the next belong together. "/change-password" sends this user to "/tnc", so
        // "/tnc" must not send them back, or the two pages would redirect to each other until the
        // limit is reached.
        QTest::addRow("terms due, level 1, on /tnc stays") << "/tnc" << Who::termsDueLevelOne << "" << login;
        QTest::addRow("terms due on /change-password still go to the terms")
            << "/change-password" << Who::termsDueLevelOne << "/tnc" << login;
        QTest::addRow("level 1 with the terms accepted: password change")
            << "/home" << Who::levelOne << "/change-password" << login;
        QTest::addRow("level 1 on /change-password stays") << "/change-password" << Who::levelOne << "" << login;
        QTest::addRow("level 1 on /tnc stays") << "/tnc" << Who::levelOne << "" << login;
        QTest::addRow("level 2 has no objection") << "/home" << Who::buyer << "" << login;
        // The same user without the impersonation is sent to "/tnc" from this very page.
        QTest::addRow("an impersonation passes terms and password")
            << "/quote" << Who::impersonating << "" << login;
    }
    void firstStage()
    {
        QFETCH(QString, path);
        QFETCH(Who, who);
        QFETCH(QString, expected);
        QFETCH(QString, postApplyTarget);
        RedirectInput input = inputFor(who);
        // Set after inputFor(), so the row's target replaces whatever the input held.
        input.postApplyTarget = postApplyTarget;
        // buildAuthRedirect() binds the input and returns a function of the path. Only its outcome
        // is checked here; the actions are covered by the next test.
        const AuthRedirectPass pass = buildAuthRedirect(input)(path);
        QCOMPARE(outcomeLocation(pass.outcome).value_or(QString()), expected);
        // The boot's "/login" answer is the named login destination, not a raw path.
        if (path == QLatin1String("/boot") && expected == QLatin1String("/login"))
            QCOMPARE(pass.outcome, AuthRedirectOutcome(AuthRedirectTo{AuthDestination::login}));
    }

    void bootStartIsRequestedWithTheResumeLocation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Who>("who");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("resume"); // "-" for none
        QTest::addRow("not applied at /quote: resume /quote") << "/quote" << Who::nobodyNotApplied << true << "/quote";
        // The boot start is still requested here, but "/boot" and "/" are not handed over as pages
        // to come back to.
        QTest::addRow("not applied at /boot: no resume location") << "/boot" << Who::nobodyNotApplied << true << "-";
        QTest::addRow("not applied at /: no resume location") << "/" << Who::nobodyNotApplied << true << "-";
        // An applied environment does not rule out a boot start: a logged-out user on a private
        // page causes one too, and the page is kept for later.
        QTest::addRow("logged out on a private page") << "/order-management" << Who::nobody << true << "/order-management";
        QTest::addRow("logged in with the environment applied: none") << "/home" << Who::buyer << false << "-";
    }
    void bootStartIsRequestedWithTheResumeLocation()
    {
        QFETCH(QString, path);
        QFETCH(Who, who);
        QFETCH(bool, requested);
        QFETCH(QString, resume);
        // Runs one pass for this path without following the redirect it returns, so the requests
        // counted are those of a single step.
        const RedirectPass pass = appRedirect(path, inputFor(who));
        QList<BootStartRequest> requests;
        for (const RouterAction& a : pass.actions) {
            // An action is one of several kinds; the others are skipped, so they cannot upset the
            // count.
            if (const auto* r = std::get_if<BootStartRequest>(&a))
                requests.append(*r);
        }
        // The exact count also catches a request that is made twice in one pass.
        QCOMPARE(requests.size(), requested ? 1 : 0);
        if (requested)
            QCOMPARE(requests.first().resumeLocation.value_or(QStringLiteral("-")), resume);
    }

    // Both stages and the routes' own redirects, to the page that is finally matched.
    void landing_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("expected");

        QTest::addRow("opening the app at / waits at the boot") << "/" << Who::nobodyNotApplied << "/boot";
        QTest::addRow("applied, logged out, at /: the login page") << "/" << Who::nobody << "/login";
        // A page of the other role does not produce an error: the user is sent to the home of
        // their own role.
        QTest::addRow("buyer at a seller page") << "/claim-order" << Who::buyer << "/home";
        QTest::addRow("buyer at the sellers' trash") << "/delete-order" << Who::buyer << "/home";
        QTest::addRow("seller at a buyer page") << "/create-po" << Who::seller << "/preview-order";
        QTest::addRow("seller at the buyers' trash") << "/buyer-deleted-items" << Who::seller << "/preview-order";
        QTest::addRow("seller at buyer settings") << "/buyer-settings/company" << Who::seller << "/preview-order";
        QTest::addRow("buyer at seller settings") << "/seller-settings/user" << Who::buyer << "/home";
        QTest::addRow("ZDX buyer at /home") << "/home" << Who::zdxBuyer << "/quote";
        // Two redirects in a row: "/home" leads to "/quote" for this client, and "/quote" is not
        // open to a seller, so the second pass gives "/preview-order".
        QTest::addRow("ZDX seller at /home: /quote, then the seller home") << "/home" << Who::zdxSeller << "/preview-order";
        QTest::addRow("buyer at /home stays") << "/home" << Who::buyer << "/home";
        QTest::addRow("the query stays with a page that stands") << "/quote?draft=7" << Who::buyer << "/quote?draft=7";
        // This page depends on the impersonation right and not on the admin role. This buyer has
        // no admin role and stays, while the admin in the next row is turned away.
        QTest::addRow("non-admin with the impersonation right") << "/admin/user/impersonate" << Who::impersonator
                                                                   << "/admin/user/impersonate";
        QTest::addRow("admin without the impersonation right") << "/admin/user/impersonate" << Who::buyerAdmin << "/home";
        QTest::addRow("ZDX admin refused: the ZDX home") << "/admin/user/impersonate" << Who::zdxAdmin << "/quote";
        QTest::addRow("non-admin buyer at an admin page") << "/admin/user/list" << Who::buyer << "/home";
        // A refused admin page falls back by user type, so a seller lands on "/preview-order"
        // where a buyer lands on "/home".
        QTest::addRow("non-admin seller at an admin page") << "/admin/tenants" << Who::sellerNonAdmin << "/preview-order";
        QTest::addRow("admin at a page the navigation shows") << "/admin/user/list" << Who::buyerAdmin << "/admin/user/list";
        QTest::addRow("admin at a page hidden from the role") << "/admin/tenants" << Who::buyerAdmin << "/home";
        QTest::addRow("super admin at that page") << "/admin/tenants" << Who::superAdmin << "/admin/tenants";
        // The role would be sufficient, but the lookup returns false for this key before it looks
        // at the role.
        QTest::addRow("admin at the API keys page without external API use")
            << "/admin/external-api-key-endpoint-permissions" << Who::superAdmin << "/home";
        // keyForRoute() has no entry for this route, and an admin is let through without one.
        QTest::addRow("admin at a page the navigation does not list")
            << "/admin/pay/cass-transaction-map" << Who::buyerAdmin << "/admin/pay/cass-transaction-map";
        QTest::addRow("/home/buyer becomes /home") << "/home/buyer" << Who::buyer << "/home";
        QTest::addRow("/home/seller becomes the seller home") << "/home/seller" << Who::seller << "/preview-order";
        QTest::addRow("/home/seller for a buyer ends on /home") << "/home/seller" << Who::buyer << "/home";
        // The login redirect comes before the check for an unknown page, so a logged-out user does
        // not see the error page.
        QTest::addRow("logged out, unknown page: the login page first") << "/nowhere" << Who::nobody << "/login";
    }
    void landing()
    {
        QFETCH(QString, location);
        QFETCH(Who, who);
        QFETCH(QString, expected);
        // The leading :: is needed because the test method of the same name hides the helper
        // function.
        QCOMPARE(::landing(location, who), expected);
    }

    void adminVisibilityIsAskedWithTheRouteAndTheRole()
    {
        RedirectInput in = inputFor(Who::superAdmin);
        // Switched on so that the recorded calls show the setting being passed on, and not just a
        // default.
        in.externalApiEnabled = true;
        QStringList calls;
        // Replaces the fixture's visibility rule but keeps its two key lookups, so the recorded
        // keys and sections still come from adminNav().
        in.adminNav.isItemVisible = [&calls](const QString& key, const QString& label, const QString& route,
                                             const QString& clientId, bool externalApi, const QString& role,
                                             const std::optional<QString>& section) {
            calls << QStringList{key, label, route, clientId, externalApi ? "on" : "off", role, section.value_or("-")}
                         .join('|');
            // The lookup agrees to everything, so a page refused below was refused by another
            // rule.
            return true;
        };
        QCOMPARE(resolveNavigation("/admin/user/list", {}, in).match.location, QStringLiteral("/admin/user/list"));
        QCOMPARE(resolveNavigation("/admin/tenants", {}, in).match.location, QStringLiteral("/admin/tenants"));
        // Refused although the lookup would agree, because this super admin lacks the
        // impersonation right. The list below has no entry for it: the lookup is not even asked.
        QCOMPARE(resolveNavigation("/admin/user/impersonate", {}, in).match.location, QStringLiteral("/home"));
        // The fields follow the order of the lookup's parameters. The gap between the first two
        // bars is an empty label, and the closing "-" means that the route has no section.
        QCOMPARE(calls, (QStringList{"list-users||/admin/user/list|mardex|on|super_admin|users",
                                     "tenants||/admin/tenants|mardex|on|super_admin|-"}));
    }

    // A synthetic redirect: "/hN" goes to "/h(N-1)", "/h1" to "/", where the route's
    // own redirect adds one more ("/boot"); N + 1 redirects in all.
    void redirectLimit_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("fails");
        // With 4 hops: "/h4", "/h3", "/h2", "/h1", "/", "/boot". That is five redirects, the most
        // that are followed.
        QTest::addRow("five redirects are followed") << 4 << false;
        QTest::addRow("the sixth fails into the error page") << 5 << true;
    }
    void redirectLimit()
    {
        QFETCH(int, hops);
        QFETCH(bool, fails);
        const TopLevelRedirect chain = [](const QString& path) {
            RedirectPass pass;
            if (path.startsWith(QLatin1String("/h"))) {
                // Drops "/h" and reads the number: "/h4" gives 4 and leads to "/h3", and "/h1"
                // gives 1 and leads to "/".
                const int n = path.mid(2).toInt();
                pass.location = n > 1 ? QStringLiteral("/h%1").arg(n - 1) : QStringLiteral("/");
            }
            // A pass without a location lets the path stand. At "/" this is what allows the
            // route's own redirect to take over and add the final step.
            return pass;
        };
        // This overload takes the redirect function itself in place of an input, so no login or
        // role rule can add steps to the count.
        const Resolution r = resolveNavigation(QStringLiteral("/h%1").arg(hops), {}, chain);
        QCOMPARE(r.match.isError(), fails);
        if (fails)
            QVERIFY2(r.match.error.contains(QLatin1String("too many redirects")), qPrintable(r.match.error));
        else
            QCOMPARE(r.match.location, QStringLiteral("/boot"));
    }

    void aRedirectLoopEndsOnTheErrorPage()
    {
        const TopLevelRedirect loop = [](const QString& path) {
            RedirectPass pass;
            // Each of the two pages leads to the other, so no pass lets a page stand and only the
            // limit can end the chain.
            pass.location = path == QLatin1String("/home") ? QStringLiteral("/quote") : QStringLiteral("/home");
            return pass;
        };
        const Resolution r = resolveNavigation(QStringLiteral("/home"), {}, loop);
        QVERIFY(r.match.isError());
        // The redirect that goes over the limit is counted too: five are followed and the sixth
        // fails, which gives 6.
        QCOMPARE(r.redirects, kRedirectLimit + 1);
    }

    void mailRoutes_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("handOver"); // "kind:value", empty for none

        QTest::addRow("claim-order link with an encoded blank")
            << "/mail/claim-order/PO%201" << Who::seller << "/claim-order" << "seller:PO 1";
        // The encoded slash has to stay inside the parameter. It reaches the action as "A/B" and
        // does not split the path into another segment.
        QTest::addRow("preview-order link with an encoded slash")
            << "/mail/preview-order/A%2FB" << Who::seller << "/preview-order" << "seller:A/B";
        QTest::addRow("order-management link") << "/mail/order-management/PO-7" << Who::buyer << "/order-management"
                                               << "order:PO-7";
        // In the same way "%3F" must not start a query; the action receives "v?1" in full.
        QTest::addRow("video link with an encoded question mark")
            << "/mail/video-library/v%3F1" << Who::buyer << "/video-library" << "video:v?1";
        // "%25" is an encoded percent sign, so one decoding turns "PO%2520" into "PO%20". A second
        // one would turn it into "PO" with a trailing blank and look up the wrong order.
        QTest::addRow("the parameter is decoded once") << "/mail/claim-order/PO%2520" << Who::seller << "/claim-order"
                                                       << "seller:PO%20";
        // The page still opens, but no action is sent, so nobody receives an empty order number.
        QTest::addRow("an empty parameter opens the page without a record")
            << "/mail/claim-order/" << Who::seller << "/claim-order" << "";
        // The order is not handed over before login. The link itself is kept as the boot's resume
        // location, which the last test checks.
        QTest::addRow("logged out: the login page, nothing handed over")
            << "/mail/claim-order/PO1" << Who::nobody << "/login" << "";
    }
    void mailRoutes()
    {
        QFETCH(QString, location);
        QFETCH(Who, who);
        QFETCH(QString, expected);
        QFETCH(QString, handOver);
        const Resolution r = resolveNavigation(location, {}, inputFor(who));
        QCOMPARE(r.match.location, expected);
        QStringList handed;
        // Writes each hand-over as "kind:value" for comparison with the table. Other kinds are
        // skipped, such as the boot start that a logged-out mail link also produces.
        for (const RouterAction& a : r.actions) {
            if (const auto* p = std::get_if<PendingSellerOrderPo>(&a))
                handed << "seller:" + p->poNumber;
            else if (const auto* p = std::get_if<PendingOpenPo>(&a))
                handed << "order:" + p->poNumber;
            else if (const auto* p = std::get_if<PendingVideoDeepLink>(&a))
                handed << "video:" + p->videoId;
        }
        // The whole list is compared, so a second hand-over or one of the wrong kind fails the
        // row.
        QCOMPARE(handed, handOver.isEmpty() ? QStringList() : QStringList{handOver});
    }

    void aLoggedOutMailLinkIsTheBootsResumeLocation()
    {
        const Resolution r = resolveNavigation(QStringLiteral("/mail/claim-order/PO1"), {}, inputFor(Who::nobody));
        QVERIFY(!r.actions.isEmpty());
        // The resume location is the mail link as it was opened and not the "/login" page it led
        // to, so the order number in it is not lost.
        QCOMPARE(r.actions.first(), RouterAction(BootStartRequest{QStringLiteral("/mail/claim-order/PO1")}));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestRedirectChain)
#include "tst_redirect_chain.moc"
