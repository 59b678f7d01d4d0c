// The admin navigation's visibility per role and client id, the route
// lookups the router's admin guard uses, the shell's grouping and filter, and
// the guard itself over the app's redirect.

#include "core/router/redirect_chain.h"
#include "features/admin/frame/admin_navigation.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// The labels of the entries a role sees on a tenant, over the whole table (hidden routes listed).
QStringList visibleLabels(const QString& role, const QString& client, bool externalApi)
{
    AdminNavViewInput input;
    input.role = role;
    input.clientId = client;
    input.externalApiEnabled = externalApi;
    // With this left off, the hidden section would be missing here although its entries can be
    // visible to a role, and entryVisibility would find the two answers at odds for "Update
    // Security Token".
    input.hiddenRevealed = true;
    QStringList out;
    for (const AdminNavGroup& group : visibleAdminNavGroups(input))
        for (const AdminNavItem& item : group.items)
            out << item.label;
    return out;
}

// A group without a label becomes "-", so that untitled groups still take a place in the expected
// lists and their order can be compared.
QStringList groupLabels(const std::vector<AdminNavGroup>& groups)
{
    QStringList out;
    for (const AdminNavGroup& group : groups)
        out << group.label.value_or(QStringLiteral("-"));
    return out;
}

// Returns the first entry with this label, or null when there is none. sectionKey must point to a
// real object; it is written only on a match, and becomes empty for a section without a key. The
// returned pointer refers into the table itself, so it relies on adminNavSections() handing out a
// table that outlives the call.
const AdminNavItem* itemByLabel(const QString& label, std::optional<QString>* sectionKey)
{
    for (const AdminNavSection& section : adminNavSections())
        for (const AdminNavItem& item : section.items)
            if (item.label == label) {
                *sectionKey = section.key;
                return &item;
            }
    return nullptr;
}

// Builds the redirect input for a signed-in user whose role and client id are the only things that
// vary between cases. The three navigation callbacks lead to the real lookups, so the guard is
// tested against the actual table and not a copy of its rules.
RedirectInput guardInput(const QString& role, const QString& clientId)
{
    RedirectInput input;
    input.environmentApplied = true;
    input.clientId = clientId;
    RedirectUser user;
    user.type = QStringLiteral("BUYER");
    user.role = role;
    user.canImpersonate = true;
    input.user = user;
    input.adminNav.keyForRoute = [](const QString& r) { return adminNavKeyForRoute(r); };
    input.adminNav.sectionKeyForRoute = [](const QString& r) { return adminNavSectionKeyForRoute(r); };
    // The guard passes key, label and route as separate strings, so the entry is put together
    // again here before the visibility rule is asked. The argument order differs between the two
    // calls: the role comes sixth in the callback and fourth in isNavItemVisible.
    input.adminNav.isItemVisible = [](const QString& key, const QString& label, const QString& route,
                                      const QString& client, bool external, const QString& r,
                                      const std::optional<QString>& section) {
        return isNavItemVisible(AdminNavItem{key, label, route}, client, external, r, section);
    };
    return input;
}

} // namespace

class TestAdminNavVisibility : public QObject {
    Q_OBJECT

private slots:
    void tableHasItsShape()
    {
        const auto& sections = adminNavSections();
        // The counts in this test pin the table: adding or removing a section or an entry means
        // changing 26 or 45 here as well.
        QCOMPARE(int(sections.size()), 26);
        int hidden = 0;
        QSet<QString> routes;
        int entries = 0;
        for (const AdminNavSection& s : sections) {
            QVERIFY(!s.items.empty());
            hidden += s.hidden ? 1 : 0;
            // Untitled sections hold one entry and no key.
            if (!s.title) {
                QCOMPARE(int(s.items.size()), 1);
                QVERIFY(!s.key);
            }
            for (const AdminNavItem& item : s.items) {
                routes.insert(item.route);
                ++entries;
            }
        }
        QCOMPARE(hidden, 1);
        // The hidden section has to stay last, because hiddenSectionFollowsTheSwitch looks for it
        // at the end of the group list.
        QVERIFY(sections.back().hidden);
        QCOMPARE(entries, 45);
        // The set drops duplicates, so equal sizes prove that no two entries share a route. A
        // shared route would leave the lookup by route unable to tell the two apart.
        QCOMPARE(routes.size(), entries);
        QCOMPARE(adminNavKeyByRoute().size(), entries);
    }

    // One row per (role, client id, external API flag, entry label).
    void entryVisibility_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("externalApi");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("visible");

        const QString sa = QStringLiteral("super_admin");
        const QString ad = QStringLiteral("admin");
        const QString fe = QStringLiteral("ferrolyn");
        // The name becomes the tag of the data row, so it is what a failure report shows. The
        // label is the one used to find the entry in the table and has to match its text exactly,
        // including spaces such as the one in "Approve/ Reject".
        auto row = [](const char* name, QString role, QString client, bool external, const char* label, bool visible) {
            QTest::newRow(name) << role << client << external << QString::fromUtf8(label) << visible;
        };
        // USER: admin loses the two entries whose own keys deny it.
        row("admin sees Create User", ad, fe, false, "Create User", true);
        row("admin sees Companies", ad, fe, false, "Companies", true);
        // Create User and Companies in the same section stay visible to admin, so it is the
        // entry's key that refuses here, not the section's.
        row("admin loses Cohorts by its own key", ad, fe, false, "Cohorts", false);
        row("admin loses Spread Users by its own key", ad, fe, false, "Spread Users", false);
        row("super admin sees Cohorts", sa, fe, false, "Cohorts", true);
        // Sections whose key denies admin, whatever the entries say.
        row("admin loses the resale certificate section", ad, fe, false, "Approve/ Reject", false);
        row("admin loses the deposit section", ad, fe, false, "Global Deposit", false);
        row("admin loses the setting section", ad, fe, false, "Order Cancellation", false);
        row("admin loses the video library section", ad, fe, false, "Manage Video Library", false);
        // For admin this pair of entries depends on the client id: refused on ferrolyn, allowed on
        // kestrom in the next two rows.
        row("admin loses sales tax outside kestrom", ad, fe, false, "Remove Sales Tax", false);
        row("admin sees sales tax on kestrom", ad, "kestrom", false, "Remove Sales Tax", true);
        row("admin sees nexus threshold on kestrom", ad, "kestrom", false, "View Nexus Threshold", true);
        // zdx: the ACH CREDIT section goes for admin, two entries come.
        row("admin sees ACH orders on ferrolyn", ad, fe, false, "Orders", true);
        // The same role and entry as the row above with another client id, so the tenant alone
        // turns the answer. Super admin keeps the entry on zdx, as the rows below show.
        row("admin loses ACH orders on zdx", ad, "zdx", false, "Orders", false);
        row("admin loses ACH close order on zdx", ad, "zdx", false, "Close Order", false);
        row("super admin keeps ACH orders on zdx", sa, "zdx", false, "Orders", true);
        row("admin gains the video tooltip on zdx", ad, "zdx", false, "Admin Video Tooltip", true);
        row("admin gains shipment approval on zdx", ad, "zdx", false, "Shipment Approval", true);
        // Together with the row above this shows that super admin is not simply admin plus more: a
        // tenant can open an entry to admin that super admin does not get on another tenant.
        row("nobody sees shipment approval elsewhere", sa, fe, false, "Shipment Approval", false);
        // mardex: tenants and the pay section for super admin only.
        row("super admin sees Tenants on mardex", sa, "mardex", false, "Tenants", true);
        row("admin never sees Tenants on mardex", ad, "mardex", false, "Tenants", false);
        // Being super admin is not enough for this entry; the client id must fit too. The guard
        // test repeats the same case through its route and lands on /home.
        row("super admin loses Tenants elsewhere", sa, fe, false, "Tenants", false);
        row("super admin sees Make A Payment on mardex", sa, "mardex", false, "Make A Payment", true);
        // The entry is refused through its section, so the section key has to be passed to
        // isNavItemVisible along with the entry. Leaving it out would change the answer.
        row("super admin loses Make A Payment elsewhere (section key)", sa, fe, false, "Make A Payment", false);
        row("super admin loses Buyer Payments elsewhere (section key)", sa, fe, false, "Buyer Payments", false);
        row("CASS status on mardex", sa, "mardex", false, "CASS Make A Payment Status", true);
        // Product listing and checkout configuration.
        row("admin sees Product Listing on mardex", ad, "mardex", false, "Product Listing", true);
        row("admin sees Product Listing on duvanel", ad, "duvanel", false, "Product Listing", true);
        row("super admin loses Product Listing elsewhere", sa, fe, false, "Product Listing", false);
        row("super admin sees checkout configuration on duvanel", sa, "duvanel", false, "Checkout Configuration", true);
        row("admin never sees checkout configuration on duvanel", ad, "duvanel", false, "Checkout Configuration", false);
        row("nobody sees checkout configuration elsewhere", sa, fe, false, "Tolerance Configuration", false);
        // The external API entry follows the tenant's flag, for super admin only.
        row("external API keys hidden while the flag is off", sa, fe, false, "External API Key-Endpoint Permissions", false);
        row("external API keys for super admin with the flag", sa, fe, true, "External API Key-Endpoint Permissions", true);
        row("external API keys never for admin", ad, fe, true, "External API Key-Endpoint Permissions", false);
        // Hidden routes by their own flags.
        row("admin may open the security token", ad, fe, false, "Update Security Token", true);
        row("admin may not revert reference data", ad, fe, false, "Revert Reference Data", false);
        // Other roles see nothing; the role is case-sensitive.
        row("a plain user sees nothing", QStringLiteral("user"), fe, false, "Create User", false);
        row("role text is case-sensitive", QStringLiteral("Admin"), fe, false, "Create User", false);
        // An empty role is treated like an unknown one and sees nothing, even an entry that both
        // admin roles can see.
        row("no role at all", QString(), fe, false, "List Users", false);
    }

    void entryVisibility()
    {
        QFETCH(QString, role);
        QFETCH(QString, client);
        QFETCH(bool, externalApi);
        QFETCH(QString, label);
        QFETCH(bool, visible);
        std::optional<QString> section;
        const AdminNavItem* item = itemByLabel(label, &section);
        // Stops the case when the label is not in the table. Otherwise a mistyped label would lead
        // to a null pointer in the next line, or pass unnoticed as an entry that is not visible.
        QVERIFY2(item, qPrintable(label));
        QCOMPARE(isNavItemVisible(*item, client, externalApi, role, section), visible);
        // The shell lists exactly the visible entries.
        QCOMPARE(visibleLabels(role, client, externalApi).contains(label), visible);
    }

    void unknownKeysAreVisibleToBothRoles()
    {
        const AdminNavItem stray{QStringLiteral("not-in-any-table"), QString(), QStringLiteral("/admin/x")};
        // A key found in no table is open to admin and super admin but still closed to other
        // roles. A new entry whose key is left out of the tables is therefore shown to both, not
        // hidden.
        QVERIFY(isNavItemVisible(stray, QStringLiteral("ferrolyn"), false, QStringLiteral("admin"), std::nullopt));
        QVERIFY(isNavItemVisible(stray, QStringLiteral("ferrolyn"), false, QStringLiteral("super_admin"), std::nullopt));
        QVERIFY(!isNavItemVisible(stray, QStringLiteral("ferrolyn"), false, QStringLiteral("user"), std::nullopt));
        // An override replaces only its own key; the key in neither table falls back.
        QCOMPARE(adminNavFlagsFor(QStringLiteral("zdx"), QStringLiteral("list")),
                 adminNavFlagsFor(QStringLiteral("ferrolyn"), QStringLiteral("list")));
    }

    void routeLookups_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("key");     // empty: none
        QTest::addColumn<QString>("section"); // empty: none
        QTest::newRow("exact entry") << "/admin/user/list" << "list" << "user";
        QTest::newRow("detail below an entry") << "/admin/user/list/42" << "list" << "user";
        // A prefix counts only when it ends at a slash or at the end of the route.
        // "/admin/user/listing" begins with "/admin/user/list" but is a different page, so it gets
        // no key.
        QTest::newRow("letters straight after the prefix") << "/admin/user/listing" << "" << "";
        QTest::newRow("the admin root") << "/admin" << "" << "";
        QTest::newRow("keyed section") << "/admin/bnpl/bnpl-limit-increase" << "bnpl-limit-increase" << "bnpl";
        // The entry has a key while its section has none, so a caller must expect one lookup to
        // succeed and the other to come back empty.
        QTest::newRow("untitled section") << "/admin/tenants" << "create-tenant" << "";
        QTest::newRow("hidden section") << "/admin/update-security" << "update-security" << "";
        // The trailing 7 belongs to no entry, and the most specific route above it, the one for
        // tags, gives the key.
        QTest::newRow("longest prefix wins") << "/admin/video-library/tags/7" << "video-tags" << "video-library";
        // Because "?x=1" stays part of the text, the route no longer equals the entry and has no
        // slash after it. A caller has to remove the query before asking.
        QTest::newRow("a query is not stripped") << "/admin/user/list?x=1" << "" << "";
    }

    void routeLookups()
    {
        QFETCH(QString, route);
        QFETCH(QString, key);
        QFETCH(QString, section);
        // A missing key is turned into an empty string so it can be compared with the data column,
        // which means these rows cannot tell "none" from a key that is itself empty.
        QCOMPARE(adminNavKeyForRoute(route).value_or(QString()), key);
        QCOMPARE(adminNavSectionKeyForRoute(route).value_or(QString()), section);
    }

    void filterKeepsTitleMatchesWholeAndEntriesByLabel_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("labels");
        // "user" is found in the section title, so all eight entries stay, including Companies and
        // Cohorts, whose own labels do not contain the word.
        QTest::newRow("title match keeps the whole USER section, case and spaces ignored")
            << "  UsEr " << "ferrolyn" << QStringList{"USER"}
            << QStringList{"Create User", "List Users", "Pre-Approved Email Ids", "Email Verification Status",
                           "Pending Users", "Companies", "Cohorts", "Spread Users"};
        // The title USER does not contain "users", so the section is kept for its matching entries
        // only and the other five drop out.
        QTest::newRow("users matches labels only")
            << "users" << "ferrolyn" << QStringList{"USER"}
            << QStringList{"List Users", "Pending Users", "Spread Users"};
        // Sections without a matching entry disappear altogether, and the rest keep the order of
        // the table. The "-" is an untitled section, which can be matched only by its entry's
        // label.
        QTest::newRow("order across sections")
            << "order" << "ferrolyn" << QStringList{"BNPL", "ACH CREDIT", "SETTING", "-"}
            << QStringList{"Close Order and Replenish", "Orders", "Close Order", "Order Cancellation",
                           "Cancel / Close Order"};
        // "Tolerance Configuration" does not contain "order"; it is here because its section title
        // does. In the ferrolyn case above the same title brings nothing, since the filter works
        // only on entries the role may see there.
        QTest::newRow("order with the checkout section on duvanel")
            << "order" << "duvanel" << QStringList{"BNPL", "ACH CREDIT", "SETTING", "-", "ORDER CHECKOUT CONFIGURATION"}
            << QStringList{"Close Order and Replenish", "Orders", "Close Order", "Order Cancellation",
                           "Cancel / Close Order", "Checkout Configuration", "Tolerance Configuration",
                           "Bundle Multiplier Configuration"};
        QTest::newRow("nothing matches") << "zzz" << "ferrolyn" << QStringList{} << QStringList{};
    }

    void filterKeepsTitleMatchesWholeAndEntriesByLabel()
    {
        QFETCH(QString, filter);
        QFETCH(QString, client);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, labels);
        AdminNavViewInput input;
        input.role = QStringLiteral("super_admin");
        input.clientId = client;
        input.filter = filter;
        const auto shown = visibleAdminNavGroups(input);
        // hiddenRevealed keeps its default here, so entries of the hidden section play no part in
        // the expected lists.
        QCOMPARE(groupLabels(shown), groups);
        QStringList got;
        for (const AdminNavGroup& g : shown)
            for (const AdminNavItem& i : g.items)
                got << i.label;
        QCOMPARE(got, labels);
    }

    void hiddenSectionFollowsTheSwitch()
    {
        AdminNavViewInput input;
        input.role = QStringLiteral("super_admin");
        input.clientId = QStringLiteral("ferrolyn");
        // The switch is untouched at this point, which shows that the hidden section is left out
        // by default even for super admin.
        QVERIFY(!groupLabels(visibleAdminNavGroups(input)).contains(QStringLiteral("HIDDEN ROUTES")));
        AdminHiddenRoutesRevealed revealed;
        // toggle() returns the state after the change, so true on the first call also shows that
        // the switch starts off.
        QCOMPARE(revealed.toggle(), true);
        input.hiddenRevealed = revealed.state();
        QCOMPARE(groupLabels(visibleAdminNavGroups(input)).last(), QStringLiteral("HIDDEN ROUTES"));
        // Only the switch goes back; input.hiddenRevealed still holds the true copied from it
        // earlier. The last check therefore covers a plain user with the hidden section revealed,
        // who still gets nothing.
        QCOMPARE(revealed.toggle(), false);
        // A role without any visible entry gets an empty list.
        input.role = QStringLiteral("user");
        QVERIFY(visibleAdminNavGroups(input).empty());
    }

    // The router's guard over these rules: a refused admin location goes to the role home.
    void guardSendsRefusedLocationsHome_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("landing"); // empty: the navigation stands
        // This is the route of Cohorts, the entry that admin loses by its own key, so the guard
        // has to agree with the menu.
        QTest::newRow("admin on a super-admin page") << "admin" << "ferrolyn" << "/admin/user/cohort-list" << "/home";
        QTest::newRow("admin on an allowed page") << "admin" << "ferrolyn" << "/admin/user/list" << "";
        QTest::newRow("admin on a hidden route it may open") << "admin" << "ferrolyn" << "/admin/update-security" << "";
        QTest::newRow("super admin on a tenant-only page") << "super_admin" << "ferrolyn" << "/admin/tenants" << "/home";
        QTest::newRow("super admin on mardex tenants") << "super_admin" << "mardex" << "/admin/tenants" << "";
        // Where a refused user lands depends on the tenant: /quote on zdx, /home on ferrolyn.
        QTest::newRow("admin refused on zdx goes to the quote") << "admin" << "zdx" << "/admin/ach-credit/orders" << "/quote";
        // No entry matches this route, so there is no visibility rule to apply and an admin is let
        // through. A page missing from the table is therefore not guarded by it.
        QTest::newRow("admin under /admin without a nav key") << "admin" << "ferrolyn" << "/admin/pay/cass-transaction-map" << "";
        QTest::newRow("a buyer is refused every admin page") << "user" << "ferrolyn" << "/admin/user/list" << "/home";
    }

    void guardSendsRefusedLocationsHome()
    {
        QFETCH(QString, role);
        QFETCH(QString, client);
        QFETCH(QString, path);
        QFETCH(QString, landing);
        // No location means no redirect, and an empty landing in the data stands for that. The
        // whole redirect is run, so a case also fails if another of its rules sends the path
        // elsewhere.
        const RedirectPass pass = appRedirect(path, guardInput(role, client));
        QCOMPARE(pass.location.value_or(QString()), landing);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestAdminNavVisibility)
#include "tst_admin_nav_visibility.moc"
