/*
 * Checks the rules behind the window chrome by calling them directly and comparing what they
 * return, without showing a widget. They cover header sizes and badges, side navigation items and
 * their counts, the rows of the search dropdown, and the texts of the status cards and the
 * impersonation banner. Rules with many cases are fed from tables; the others are checked with a
 * few chosen values. Each test builds its own input, so they share no state and need no order.
 */
#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/desktop/chrome/global_search_rules.h"
#include "ui/desktop/chrome/side_nav_rules.h"
#include "ui/desktop/chrome/status_overlays.h"

#include <QTest>

#include <cmath>

using namespace ferrolyn;

// Both enums are used as table columns, which Qt Test can store only for types known to its
// meta-type system.
Q_DECLARE_METATYPE(AppSideNavRole)
Q_DECLARE_METATYPE(AppEnv)

namespace {
using Items = std::vector<AppSideNavItem>;
// Turns the items into names, so the tables can list plain strings and a failed comparison prints
// something readable.
QStringList names(const Items& items)
{
    QStringList out;
    for (auto i : items)
        out << sideNavItemName(i);
    return out;
}
GlobalSearchResultItem hit(const char* id, GlobalSearchCategory c, const char* label)
{
    return {QString::fromLatin1(id), c, QString::fromLatin1(label), std::nullopt};
}
} // namespace

class TestChromeRules : public QObject {
    Q_OBJECT
private slots:
    // The first two rows fit 8.59 % of the window height: 1000 gives 85.9 and 768 gives 65.9712,
    // shown as 65.97. Zero and negative heights can't be scaled and take the fixed 88.
    void headerHeight_data()
    {
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<double>("expected");
        // addRow reads its name as a printf format, so a percent sign in a row name would have to
        // be doubled.
        QTest::addRow("a 1000 high window") << 1000.0 << 85.9;
        QTest::addRow("a 768 high window") << 768.0 << 65.97;
        QTest::addRow("a zero height falls back to 88") << 0.0 << 88.0;
        QTest::addRow("a negative height falls back to 88") << -3.0 << 88.0;
    }
    void headerHeight()
    {
        QFETCH(double, windowHeight);
        QFETCH(double, expected);
        // QCOMPARE allows doubles only a tiny relative difference, so the result is rounded to the
        // two decimals of the table first.
        QCOMPARE(std::round(appHeaderHeightFor(windowHeight) * 100) / 100, expected);
    }
    void headerHeightWithoutSizeInformation() { QCOMPARE(appHeaderHeightFor(std::nullopt), 88.0); }

    // The left values fit 17.36 % of the width less 31: 1920 gives 333.312 - 31 = 302.312. At 170
    // that would be 29.512 - 31, below zero, so the width stops at 0. The right block is about
    // 27.5 % of the width with nothing taken off, so it is still 46.75 there.
    void headerBlocks_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addRow("1920") << 1920.0 << 302.312 << 528.05;
        QTest::addRow("1280") << 1280.0 << 191.208 << 352.03;
        QTest::addRow("narrower than 178.6 gives no left block") << 170.0 << 0.0 << 46.75;
    }
    void headerBlocks()
    {
        QFETCH(double, width);
        QFETCH(double, left);
        QFETCH(double, right);
        const auto b = headerBlockWidths(width);
        // Left is compared to three decimals and right to two, matching the precision of the
        // table.
        QCOMPARE(std::round(b.left * 1000) / 1000, left);
        QCOMPARE(std::round(b.right * 100) / 100, right);
    }

    void envBadge_data()
    {
        QTest::addColumn<QString>("label");
        // Tells a missing label from an empty one, since a QString column can't hold an optional.
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("shown");
        QTest::addRow("spaces only show no badge") << "   " << false << QString();
        QTest::addRow("the label is trimmed") << "  QA " << false << "QA";
        QTest::addRow("no label, no badge") << QString() << true << QString();
    }
    void envBadge()
    {
        QFETCH(QString, label);
        QFETCH(bool, absent);
        QFETCH(QString, shown);
        const auto text = envBadgeText(absent ? std::nullopt : std::optional<QString>(label));
        QCOMPARE(text.value_or(QString()), shown);
        // Checked apart from the text, because value_or would let a badge with empty text pass for
        // no badge at all.
        QCOMPARE(text.has_value(), !shown.isEmpty());
    }
    void envBadgeGradientFollowsTheEnvironment()
    {
        // One end of each gradient is enough to tell the environments apart. The leading FF is the
        // alpha byte, so the colours are opaque.
        QCOMPARE(envBadgeGradient(AppEnv::demo).first, QColor::fromRgba(0xFFEC008C));
        QCOMPARE(envBadgeGradient(AppEnv::qa).second, QColor::fromRgba(0xFF38EF7D));
        QCOMPARE(envBadgeGradient(AppEnv::staging).first, QColor::fromRgba(0xFF00C6FF));
    }
    void envLabels_data()
    {
        QTest::addColumn<AppEnv>("env");
        QTest::addColumn<QString>("label");
        QTest::addRow("development") << AppEnv::development << "Dev";
        QTest::addRow("staging") << AppEnv::staging << "Staging";
        QTest::addRow("qa") << AppEnv::qa << "QA";
        QTest::addRow("demo") << AppEnv::demo << "Demo";
        // The null string stands for "no label", which the test gets from value_or.
        QTest::addRow("production has none") << AppEnv::production << QString();
    }
    void envLabels()
    {
        QFETCH(AppEnv, env);
        QFETCH(QString, label);
        QCOMPARE(envLabelFor(env).value_or(QString()), label);
    }

    // The edges are 0, where the badge disappears and the label carries no number, and 99 to 100,
    // where the badge turns into "99+". The accessible label keeps the exact count, so a screen
    // reader still says 100.
    void notificationCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("accessible");
        QTest::addRow("none") << 0 << QString() << "Notifications";
        QTest::addRow("five") << 5 << "5" << "Notifications, 5 unread";
        QTest::addRow("99 is still a number") << 99 << "99" << "Notifications, 99 unread";
        QTest::addRow("100 is capped on the badge only") << 100 << "99+" << "Notifications, 100 unread";
    }
    void notificationCounts()
    {
        QFETCH(int, count);
        QFETCH(QString, badge);
        QFETCH(QString, accessible);
        QCOMPARE(headerCountBadgeText(count).value_or(QString()), badge);
        QCOMPARE(headerButtonAccessibleLabel(QStringLiteral("Notifications"), count), accessible);
    }

    // The role picks the base list, and the flags change it independently: zdx drops instantPrice
    // from the buyer's list, while admin and impersonate each add an item at the end. The last row
    // shows that impersonate doesn't need admin. The order of the items is part of the check.
    void sideNavItemsPerUser_data()
    {
        QTest::addColumn<AppSideNavRole>("role");
        QTest::addColumn<bool>("zdx");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("impersonate");
        QTest::addColumn<QStringList>("items");
        QTest::addRow("buyer") << AppSideNavRole::buyer << false << false << false
                               << QStringList{"instantPrice", "quotes", "purchasing", "orderManagement", "trash"};
        QTest::addRow("ZDX buyer has no instant price") << AppSideNavRole::buyer << true << false << false
                                                        << QStringList{"quotes", "purchasing", "orderManagement", "trash"};
        QTest::addRow("seller") << AppSideNavRole::seller << false << false << false
                                << QStringList{"preview", "claims", "orderManagement", "trash"};
        QTest::addRow("admin seller with impersonation")
            << AppSideNavRole::seller << false << true << true
            << QStringList{"preview", "claims", "orderManagement", "trash", "admin", "impersonate"};
        QTest::addRow("impersonation right without admin") << AppSideNavRole::buyer << true << false << true
            << QStringList{"quotes", "purchasing", "orderManagement", "trash", "impersonate"};
    }
    void sideNavItemsPerUser()
    {
        QFETCH(AppSideNavRole, role);
        QFETCH(bool, zdx);
        QFETCH(bool, admin);
        QFETCH(bool, impersonate);
        QFETCH(QStringList, items);
        // The braces fill the flags by position, so their order must stay zdx, admin, impersonate.
        // All three are bools, and the compiler wouldn't notice a swap.
        QCOMPARE(names(sideNavItems(role, {zdx, admin, impersonate})), items);
    }

    // The chat marker depends on both counts. With 2 chats and no dispute it sits at the top
    // right; with 1 dispute it gives way and moves to the top left.
    void sideNavDecorations_data()
    {
        QTest::addColumn<int>("disputes");
        QTest::addColumn<int>("chats");
        QTest::addColumn<int>("badge");
        // Held as an int, which spares the nested enum a meta-type registration of its own.
        QTest::addColumn<int>("chat");
        QTest::addColumn<QString>("chatText");
        QTest::addColumn<QString>("disputeText");
        QTest::addColumn<QString>("badgeText");
        using C = SideNavDecorations::Chat;
        QTest::addRow("nothing for zero counts") << 0 << 0 << 0 << int(C::none) << "" << "" << "";
        QTest::addRow("unread chats alone: notification asset at the top right")
            << 0 << 2 << 0 << int(C::topRightNotification) << "2" << "" << "";
        QTest::addRow("a dispute moves the chat to the top left")
            << 1 << 2 << 0 << int(C::topLeftTab) << "2" << "1" << "";
        // Only the dispute text is exact at any size; chats and the badge both turn into "99+"
        // above 99.
        QTest::addRow("150 chats are capped, 150 disputes are not")
            << 150 << 150 << 0 << int(C::topLeftTab) << "99+" << "150" << "";
        QTest::addRow("a badge count") << 0 << 0 << 120 << int(C::none) << "" << "" << "99+";
    }
    void sideNavDecorations()
    {
        QFETCH(int, disputes);
        QFETCH(int, chats);
        QFETCH(int, badge);
        QFETCH(int, chat);
        QFETCH(QString, chatText);
        QFETCH(QString, disputeText);
        QFETCH(QString, badgeText);
        // The namespace is needed: inside the class the plain name means this test slot, which
        // hides the free function.
        const auto d = ferrolyn::sideNavDecorations(disputes, chats, badge);
        QCOMPARE(int(d.chat), chat);
        QCOMPARE(d.chatText, chatText);
        // An absent dispute or badge text compares as empty, in line with the "" cells of the
        // table.
        QCOMPARE(d.disputeText.value_or(QString()), disputeText);
        QCOMPARE(d.badgeText.value_or(QString()), badgeText);
    }
    void countsReachOnlyTheirItems()
    {
        // Four different numbers, so a count that lands on the wrong item can't pass by chance: 3
        // is expected as the disputes of orderManagement, 4 on preview and 5 on claims.
        const SideNavCounts counts{3, 2, 4, 5};
        // Comparing an optional with a string is false when it is empty, so this checks presence
        // and value at once.
        QVERIFY(sideNavDecorationsFor(AppSideNavItem::orderManagement, counts).disputeText == QStringLiteral("3"));
        QVERIFY(!sideNavDecorationsFor(AppSideNavItem::quotes, counts).disputeText);
        QCOMPARE(sideNavDecorationsFor(AppSideNavItem::quotes, counts).chat, SideNavDecorations::Chat::none);
        QVERIFY(sideNavDecorationsFor(AppSideNavItem::preview, counts).badgeText == QStringLiteral("4"));
        QVERIFY(sideNavDecorationsFor(AppSideNavItem::claims, counts).badgeText == QStringLiteral("5"));
        QVERIFY(!sideNavDecorationsFor(AppSideNavItem::orderManagement, counts).badgeText);
    }
    void iconsKeepTheirScreenSize()
    {
        const auto price = sideNavSpecFor(AppSideNavItem::instantPrice, AppSideNavRole::buyer);
        // The factor is 0.8 in all three calls, so the different results, 50, 40 and 22, come from
        // each item's own spec.
        QCOMPARE(sideNavIconSize(price, 0.8), 50.0);
        QCOMPARE(sideNavIconSize(sideNavSpecFor(AppSideNavItem::trash, AppSideNavRole::buyer), 0.8), 40.0);
        QCOMPARE(sideNavIconSize(sideNavSpecFor(AppSideNavItem::admin, AppSideNavRole::buyer), 0.8), 22.0);
        // The same item plays a different hover video for each role, so a spec can't be looked up
        // by item alone.
        QCOMPARE(sideNavSpecFor(AppSideNavItem::orderManagement, AppSideNavRole::seller).hoverVideoId,
                 QStringLiteral("seller-order-management"));
        QCOMPARE(sideNavSpecFor(AppSideNavItem::orderManagement, AppSideNavRole::buyer).hoverVideoId,
                 QStringLiteral("om-icon"));
        QVERIFY(sideNavSpecFor(AppSideNavItem::trash, AppSideNavRole::buyer).labelTail.isEmpty());
    }

    void dropdownRowsNumberAcrossGroups()
    {
        using C = GlobalSearchCategory;
        GlobalSearchGroups groups{
            {"Preview Orders", {hit("p1", C::previewOrder, "P-1"), hit("p2", C::previewOrder, "P-2")}},
            {"Claim Orders", {}},
            {"Quoting", {hit("q1", C::quote, "Q-1")}},
        };
        // Grouped and flat results come in separate arguments; here the flat list is absent, and
        // further down the groups are.
        const auto rows = globalSearchDropdownRows(groups, std::nullopt);
        // Writes each row as a short string: "H:" and the text for a heading, "-" for a divider,
        // number and text for a hit. Hit numbers count hits and not rows, so Q-1 is the sixth row
        // but has number 2. A divider also follows the last group.
        QStringList shape;
        for (const auto& r : rows)
            shape << (r.kind == GlobalSearchDropdownRow::Kind::heading ? "H:" + r.text
                      : r.kind == GlobalSearchDropdownRow::Kind::divider ? QStringLiteral("-")
                                                                          : QStringLiteral("%1:%2").arg(r.hitNumber).arg(r.text));
        // The empty "Claim Orders" group has no heading and no divider; numbering runs on.
        QCOMPARE(shape, (QStringList{"H:PREVIEW ORDERS", "0:P-1", "1:P-2", "-", "H:QUOTING", "2:Q-1", "-"}));
        // A flat list gets neither heading nor divider, so one hit makes exactly one row, numbered
        // 0.
        const auto flat = globalSearchDropdownRows(std::nullopt, std::vector{hit("o", C::order, "O-1")});
        QCOMPARE(int(flat.size()), 1);
        QCOMPARE(flat[0].hitNumber, 0);
    }
    void categoryPagesAndTexts()
    {
        QCOMPARE(routeForCategoryLabel("Quoting").value_or(""), QStringLiteral("/quote"));
        QCOMPARE(routeForCategoryLabel("Claim Orders").value_or(""), QStringLiteral("/claim-order"));
        // "All" spans the categories and has no page of its own, so callers must be ready for an
        // empty result.
        QVERIFY(!routeForCategoryLabel("All"));
        // The query is shown as typed: its two leading spaces follow the one in the sentence,
        // which makes three.
        QCOMPARE(globalSearchEmptyText("  ab"), QStringLiteral("No result found for text   ab"));
        // The phase passes the same value on the way up and on the way down, and is back at 0 at
        // the end of the run.
        QCOMPARE(globalSearchShimmerPhase(0.25), 0.5);
        QCOMPARE(globalSearchShimmerPhase(0.75), 0.5);
        QCOMPARE(globalSearchShimmerPhase(1.0), 0.0);
    }

    void statusCards()
    {
        // The name is trimmed and put in capitals for the title. A name of spaces only, checked
        // below, gives no title instead of a blank one.
        const auto reconnect = noInternetCardInputs(QStringLiteral("  acme steel "), NoInternetAction::reconnect, true, {});
        QCOMPARE(reconnect.title.value_or(""), QStringLiteral("ACME STEEL"));
        QCOMPARE(reconnect.buttonLabel, QStringLiteral("RECONNECT"));
        // The button text follows the action passed in: reconnect gives RECONNECT, retryBoot gives
        // REFRESH.
        QCOMPARE(noInternetCardInputs(std::nullopt, NoInternetAction::retryBoot, true, {}).buttonLabel, QStringLiteral("REFRESH"));
        QVERIFY(!noInternetCardInputs(QStringLiteral("   "), NoInternetAction::refresh, true, {}).title);
        // The user's internet is blamed only when the device is offline.
        const QString offline = noInternetCardInputs(std::nullopt, NoInternetAction::refresh, false, {}).message;
        const QString serverSide = noInternetCardInputs(std::nullopt, NoInternetAction::refresh, true, {}).message;
        QVERIFY(offline.contains(QStringLiteral("your internet was disconnected")));
        QVERIFY(!serverSide.contains(QStringLiteral("your internet was disconnected")));
        QVERIFY(serverSide.contains(QStringLiteral("servers cannot be reached")));
        // With neither heading nor message given, both fall back to fixed texts. Given ones
        // replace them, and only the heading is put in capitals.
        const auto fixed = maintenanceCardInputs(std::nullopt, std::nullopt, true, {});
        QCOMPARE(fixed.heading, QStringLiteral("UNDER MAINTENANCE"));
        QCOMPARE(fixed.message, QStringLiteral("We're doing some work on the app right now. Please check back shortly."));
        QVERIFY(fixed.busy);
        const auto mixed = maintenanceCardInputs(QStringLiteral("Planned Upgrade"), QStringLiteral("Back at 5."), false, {});
        QCOMPARE(mixed.heading, QStringLiteral("PLANNED UPGRADE"));
        QCOMPARE(mixed.message, QStringLiteral("Back at 5."));
        // Only a missing heading is replaced by the fixed one; an empty string counts as given and
        // stays empty.
        QCOMPARE(maintenanceCardInputs(QString(), std::nullopt, false, {}).heading, QString());
        // The two spaces after the dash are part of the expected text. The flag adds only the note
        // in brackets and leaves the rest unchanged.
        QCOMPARE(impersonationBannerText("a@b.co", true), QStringLiteral("IMPERSONATED USER -  a@b.co (TnC not accepted)"));
        QCOMPARE(impersonationBannerText("a@b.co", false), QStringLiteral("IMPERSONATED USER -  a@b.co"));
    }
};

FERROLYN_TEST_MAIN(TestChromeRules)
#include "tst_chrome_rules.moc"
