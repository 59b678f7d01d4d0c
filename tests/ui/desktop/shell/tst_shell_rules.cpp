/*
 * Tests the shell's routing rules as plain functions of path, role and flags, with no controller
 * or context. One group maps a path to its side navigation item, another maps an item back to a
 * route plus work to do before or after, and the last covers the home and settings destinations.
 * Most checks are table driven: a function ending in _data fills the rows, and its namesake runs
 * once for each row.
 */
#include "ui/desktop/shell/shell_rules.h"

#include <QTest>

using namespace ferrolyn;

// Makes the two types known to Qt's meta-type system, through which QTest stores and fetches the
// values of its data columns.
Q_DECLARE_METATYPE(AppSideNavRole)
Q_DECLARE_METATYPE(AppSideNavItem)

class TestShellRules : public QObject {
    Q_OBJECT
private slots:
    void itemForRoute_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<AppSideNavRole>("role");
        QTest::addColumn<bool>("zdx");
        QTest::addColumn<AppSideNavItem>("item");
        const auto B = AppSideNavRole::buyer, S = AppSideNavRole::seller;
        using I = AppSideNavItem;
        // This path also begins with /admin, so the narrower rule has to be tried first; otherwise
        // the admin rule would take it.
        QTest::addRow("impersonate before admin") << "/admin/user/impersonate/x" << B << false << I::impersonate;
        QTest::addRow("any admin page") << "/admin/companies" << S << false << I::admin;
        QTest::addRow("buyer quote") << "/quote/123" << B << false << I::quotes;
        QTest::addRow("buyer purchasing") << "/create-po" << B << false << I::purchasing;
        QTest::addRow("buyer trash") << "/buyer-deleted-items" << B << false << I::trash;
        QTest::addRow("buyer order management, by prefix") << "/order-management/77" << B << false << I::orderManagement;
        QTest::addRow("buyer elsewhere") << "/home" << B << false << I::instantPrice;
        // Same path and role as the row above; the flag alone changes the fallback from
        // instantPrice to quotes.
        QTest::addRow("ZDX buyer elsewhere") << "/home" << B << true << I::quotes;
        QTest::addRow("ZDX buyer on an unlisted page") << "/search-result" << B << true << I::quotes;
        QTest::addRow("seller claims") << "/claim-order" << S << false << I::claims;
        // The match is on the bare text, so an X right after the name still counts; no slash is
        // needed.
        QTest::addRow("seller order management, by prefix") << "/order-managementX" << S << false << I::orderManagement;
        QTest::addRow("seller trash") << "/delete-order" << S << false << I::trash;
        // Quote pages are matched for buyers only. The seller rules do not list this path, so it
        // ends at their fallback, preview.
        QTest::addRow("seller elsewhere") << "/quote" << S << false << I::preview;
    }
    void itemForRoute()
    {
        QFETCH(QString, path);
        QFETCH(AppSideNavRole, role);
        QFETCH(bool, zdx);
        QFETCH(AppSideNavItem, item);
        QCOMPARE(sideNavItemForRoute(path, role, zdx), item);
        // For these paths both functions agree. They differ on the header pages tested below,
        // where selectedSideNavItem returns an empty optional.
        QCOMPARE(selectedSideNavItem(path, role, zdx), std::optional<AppSideNavItem>(item));
    }

    void noSelectionOnHeaderPages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("buyer settings") << "/buyer-settings/company";
        QTest::addRow("seller settings") << "/seller-settings/user";
        QTest::addRow("video library") << "/video-library";
    }
    void noSelectionOnHeaderPages()
    {
        QFETCH(QString, path);
        // Both roles are tried on each path, so a buyer on a seller settings page gets no
        // selection either.
        QVERIFY(!selectedSideNavItem(path, AppSideNavRole::buyer, false));
        QVERIFY(!selectedSideNavItem(path, AppSideNavRole::seller, false));
    }

    void actions_data()
    {
        QTest::addColumn<AppSideNavItem>("item");
        QTest::addColumn<AppSideNavRole>("role");
        QTest::addColumn<QString>("route");
        // The optional work is stored as an int, with -1 standing for none; this relies on no
        // ShellWork value being -1.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        using I = AppSideNavItem;
        using W = ShellWork;
        const auto B = AppSideNavRole::buyer, S = AppSideNavRole::seller;
        QTest::addRow("instant price resets the search first") << I::instantPrice << B << "/home" << int(W::resetPriceSearch) << -1;
        QTest::addRow("quotes flush the quote draft") << I::quotes << B << "/quote" << int(W::flushQuoteDraft) << -1;
        QTest::addRow("purchasing flushes the purchase draft") << I::purchasing << B << "/create-po" << int(W::flushPurchaseDraft) << -1;
        // The only row with work after the navigation; the rows that reset or flush something have
        // it before.
        QTest::addRow("order management selects the newest order after")
            << I::orderManagement << S << "/order-management" << -1 << int(W::selectMostRecentOrder);
        QTest::addRow("preview") << I::preview << S << "/preview-order" << -1 << -1;
        QTest::addRow("claims") << I::claims << S << "/claim-order" << -1 << -1;
        // The role matters here: the same item leads a buyer to /buyer-deleted-items and a seller
        // to /delete-order.
        QTest::addRow("buyer trash") << I::trash << B << "/buyer-deleted-items" << -1 << -1;
        QTest::addRow("seller trash") << I::trash << S << "/delete-order" << -1 << -1;
        QTest::addRow("admin") << I::admin << B << "/admin/user/create" << -1 << -1;
        QTest::addRow("impersonate") << I::impersonate << S << "/admin/user/impersonate" << -1 << -1;
    }
    void actions()
    {
        QFETCH(AppSideNavItem, item);
        QFETCH(AppSideNavRole, role);
        QFETCH(QString, route);
        QFETCH(int, before);
        QFETCH(int, after);
        const auto a = sideNavAction(item, role);
        QCOMPARE(a.route, route);
        // Turns the optional into the table's form: a present value becomes its enum number, an
        // empty one -1. Comparing before and after separately catches work put on the wrong side.
        QCOMPARE(a.before ? int(*a.before) : -1, before);
        QCOMPARE(a.after ? int(*a.after) : -1, after);
    }

    void roleHomes()
    {
        // The first flag wins even though the second is also set. The three homes match the
        // fallback items above: preview, quotes and instantPrice lead to these same routes.
        QCOMPARE(shellRoleHome(true, true), QStringLiteral("/preview-order"));
        QCOMPARE(shellRoleHome(false, true), QStringLiteral("/quote"));
        QCOMPARE(shellRoleHome(false, false), QStringLiteral("/home"));
        QCOMPARE(shellSettingsDestination(true), QStringLiteral("/seller-settings/company"));
        QCOMPARE(shellSettingsDestination(false), QStringLiteral("/buyer-settings/company"));
    }
};

FERROLYN_TEST_MAIN(TestShellRules)
#include "tst_shell_rules.moc"
