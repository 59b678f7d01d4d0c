/*
 * Builds the desktop shell in a shown window over a fake context, sends it input and compares the
 * requests, geometry and widget state that result. State goes in through the context's setters,
 * whose signals the widgets follow, and requests come out in ctx.calls. Building the shell already
 * records calls, so tests clear the list right before the step they measure. Work that the shell
 * puts off to a later turn of the event loop is awaited with the QTRY macros, while the restart
 * tests move a fake clock by hand. A new tree is built for each test, so no state carries over.
 */
#include "ui/desktop/shell/authenticated_shell.h"

#include "core/router/popup_route_observer.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/desktop/chrome/app_side_nav.h"
#include "ui/desktop/chrome/global_search_widgets.h"
#include "ui/desktop/chrome/status_overlays.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/shell/desktop_chrome.h"
#include "ui/desktop/shell/restart_flush.h"
#include "ui/desktop/shell/shell_controller.h"
#include "ui/responsive/ui_scale.h"

#include "support/fake_clock.h"
#include "support/widget_clicks.h"
#include "ui/desktop/shell/fake_shell_context.h"

#include <QLineEdit>
#include <QTest>

#include <cmath>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::FakeShellContext;

// Test data columns store their values by meta type, so the enum has to be declared before
// addColumn can take it. The macro specialises a global template and must stand outside any
// namespace.
Q_DECLARE_METATYPE(NoInternetAction)

namespace {

// The app's widget tree: a top-level window holding the "appRoot" view that
// carries the UiScale, with the chrome and the shell inside.
struct AppTree {
    // Context, registry and clock are declared before the window so that they are destroyed after
    // it: the widgets inside the window were given references to them.
    FakeShellContext ctx;
    RestartFlushRegistry flush;
    FakeClock clock;
    QWidget window;
    QWidget* appRoot;
    UiScale* scale;
    QWidget* page;
    AuthenticatedShell* shell;
    DesktopChrome* chrome;

    // The setup function runs before the first widget exists, so the shell starts in that state
    // instead of being switched into it by signals.
    explicit AppTree(int width = 1366, int height = 768, std::function<void(FakeShellContext&)> setup = {},
                     ShellLayers layers = {})
    {
        if (setup)
            setup(ctx);
        window.resize(width, height);
        appRoot = new QWidget(&window);
        appRoot->setObjectName(QStringLiteral("appRoot"));
        appRoot->setGeometry(0, 0, width, height);
        // Created before the chrome, which is expected to take up this scale and not make a second
        // one.
        scale = new UiScale(appRoot);
        page = new QWidget;
        page->setObjectName(QStringLiteral("routedPage"));
        shell = new AuthenticatedShell(ctx, page, std::move(layers));
        chrome = new DesktopChrome(ctx, flush, clock, shell, {}, appRoot);
        chrome->setGeometry(appRoot->rect());
        window.show();
        // A failed QVERIFY would just return from the constructor and let the test run on, so a
        // window that does not appear ends the program.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
        // Gives work queued during construction a turn before the test body starts.
        QCoreApplication::processEvents();
    }
    AppHeader* header() const { return shell->header(); }
    QPoint inWindow(QWidget* w, QPoint p) const { return w->mapTo(&window, p); }
    // The click is aimed at a point of the window, not at the widget itself, so a layer lying over
    // w can take it. The loader test depends on this.
    void click(QWidget* w, QPoint p) { test::clickAt(&window, inWindow(w, p)); }
    void click(QWidget* w) { click(w, w->rect().center()); }
    // The header height is fractional while widget geometry is in whole pixels, so it is rounded
    // to the nearest one for comparisons.
    int headerHeight() const { return int(std::lround(appHeaderHeight(shell))); }
};

GlobalSearchResultItem hit(const char* id, GlobalSearchCategory c, const char* label)
{
    return {QString::fromLatin1(id), c, QString::fromLatin1(label), QStringLiteral("Jan 5")};
}

// Two groups with one hit each. Hits are counted across the groups, so q1 is hit 0 and o1 is hit
// 1. The fake context does not search, so tests put this state in by hand.
ShellSearchState openResults()
{
    ShellSearchState s;
    s.searchText = QStringLiteral("beam");
    s.isDropdownOpen = true;
    s.resultGroups = {{"Quoting", {hit("q1", GlobalSearchCategory::quote, "Quote Q-1")}},
                      {"Order Management", {hit("o1", GlobalSearchCategory::order, "Order O-1")}}};
    return s;
}

} // namespace

class TestAuthenticatedShell : public QObject {
    Q_OBJECT
private slots:
    void sideNavShowsTheItemsOfEachRole_data()
    {
        // The first five columns set up user, client and route. The last two are the expected
        // buttons in order and the lit one, where an empty name means that none is lit.
        QTest::addColumn<bool>("seller");
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("impersonate");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("selected");
        QTest::addRow("buyer on the price search")
            << false << "mardex" << false << false << "/home"
            << QStringList{"instantPrice", "quotes", "purchasing", "orderManagement", "trash"} << "instantPrice";
        QTest::addRow("ZDX buyer: no instant price, quotes at home")
            << false << "zdx" << false << false << "/home"
            << QStringList{"quotes", "purchasing", "orderManagement", "trash"} << "quotes";
        QTest::addRow("admin seller with impersonation in order management")
            << true << "mardex" << true << true << "/order-management"
            << QStringList{"preview", "claims", "orderManagement", "trash", "admin", "impersonate"} << "orderManagement";
        QTest::addRow("settings page selects nothing")
            << false << "mardex" << false << false << "/buyer-settings/company"
            << QStringList{"instantPrice", "quotes", "purchasing", "orderManagement", "trash"} << "";
    }
    void sideNavShowsTheItemsOfEachRole()
    {
        QFETCH(bool, seller);
        QFETCH(QString, client);
        QFETCH(bool, admin);
        QFETCH(bool, impersonate);
        QFETCH(QString, path);
        QFETCH(QStringList, items);
        QFETCH(QString, selected);
        // Plain field writes are enough here, since no widget is listening yet.
        AppTree app(1366, 768, [&](FakeShellContext& c) {
            c.currentUser->isSeller = seller;
            c.currentUser->isAdmin = admin;
            c.currentUser->canImpersonate = impersonate;
            c.client.id = client;
            c.path = path;
        });
        AppSideNav* nav = app.shell->sideNav();
        QStringList shown, lit;
        // findChildren returns siblings in child order, so the comparison covers the order of the
        // items too. An item that the role lacks must be absent: a hidden button would fail the
        // visibility check.
        for (auto* b : nav->findChildren<SideNavButton*>()) {
            QVERIFY(b->isVisible());
            shown << sideNavItemName(b->item());
            if (b->isSelected())
                lit << sideNavItemName(b->item());
        }
        QCOMPARE(shown, items);
        // Comparing the whole list catches a second lit button as well as a missing one.
        QCOMPARE(lit, selected.isEmpty() ? QStringList() : QStringList{selected});
        // The strip has the grid's side-navigation width and starts under the header.
        QCOMPARE(nav->width(), int(std::lround(1366 * 0.03888888888888889)));
        QCOMPARE(nav->y(), app.headerHeight());
    }

    void sideNavTapNavigates()
    {
        AppTree app;
        // Drops what the start-up recorded, so that the first entry below belongs to the click.
        app.ctx.calls.clear();
        app.click(app.shell->sideNav()->button(AppSideNavItem::quotes));
        // The draft flush starts first; the navigation does not wait for it.
        QCOMPARE(app.ctx.calls.mid(0, 2), (QStringList{QStringLiteral("work %1").arg(int(ShellWork::flushQuoteDraft)),
                                                       "go /quote"}));
        // No wait is needed: the fake changes the path within the click, and the selection follows
        // the signal.
        QVERIFY(app.shell->sideNav()->button(AppSideNavItem::quotes)->isSelected());
        app.ctx.calls.clear();
        app.click(app.shell->sideNav()->button(AppSideNavItem::orderManagement));
        // The order is the other way round here: the route changes first and the work of selecting
        // an order starts after it.
        QCOMPARE(app.ctx.calls.mid(0, 2),
                 (QStringList{"go /order-management", QStringLiteral("work %1").arg(int(ShellWork::selectMostRecentOrder))}));
        // The follow-up to a route change comes in a later turn, hence the wait. Once the category
        // sync is in the list, the remembered route must be there as well.
        QTRY_VERIFY(app.ctx.calls.contains("sync category /order-management"));
        QVERIFY(app.ctx.calls.contains("remember /order-management"));
    }

    // The pill and the hover call are independent of each other, so the rows include each one
    // without the other.
    void sideNavHover_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("pill");
        QTest::addColumn<QStringList>("calls");
        QTest::addRow("quotes: pill and video") << "quotes" << true << QStringList{"hover quoting-icon", "hover exit"};
        QTest::addRow("trash: video but no pill") << "trash" << false << QStringList{"hover deleted-items", "hover exit"};
        QTest::addRow("admin: pill but no video") << "admin" << true << QStringList{};
        QTest::addRow("the selected item: no pill, the video target still reported")
            << "instantPrice" << false << QStringList{"hover price-search-icon", "hover exit"};
    }
    void sideNavHover()
    {
        QFETCH(QString, item);
        QFETCH(bool, pill);
        QFETCH(QStringList, calls);
        // The admin button exists only for admins, and one row looks it up.
        AppTree app(1366, 768, [](FakeShellContext& c) { c.currentUser->isAdmin = true; });
        // Buttons are found by object name, "sideNav." followed by the item: the quotes row looks
        // for "sideNav.quotes".
        SideNavButton* button = app.shell->sideNav()->findChild<SideNavButton*>("sideNav." + item);
        QVERIFY(button);
        // Taken before the hover, as the base for the colour comparison below.
        const QColor idle = button->glyphColor();
        app.ctx.calls.clear();
        // The events are sent straight to the button, so the result does not hang on where the
        // real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(button->pillShown(), pill);
        if (pill) {
            auto* shown = app.window.findChild<QWidget*>("sideNavPill");
            QVERIFY(shown && shown->isVisible());
            QVERIFY(button->glyphColor() != idle); // the accent while hovered
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        QTRY_VERIFY(!button->pillShown()); // after the reverse run
        // The list is compared in full, so the admin row also proves that hovering records nothing
        // there.
        QCOMPARE(app.ctx.calls, calls);
    }

    void pillSurvivesAQuickReturn()
    {
        AppTree app;
        SideNavButton* button = app.shell->sideNav()->button(AppSideNavItem::quotes);
        // sendEvent leaves the event with the caller, so the same enter event can be sent a second
        // time below.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &enter);
        // Waits for the full reveal first; a value below 1.0 after the leave can then come only
        // from the reverse run.
        QTRY_COMPARE(button->revealProgress(), 1.0);
        QCoreApplication::sendEvent(button, &leave);
        QTRY_VERIFY(button->revealProgress() < 1.0); // the reverse run has begun
        QVERIFY(button->pillShown());
        QCoreApplication::sendEvent(button, &enter); // back in before it ends
        QTRY_COMPARE(button->revealProgress(), 1.0);
        QVERIFY(button->pillShown());
        // Selecting the item runs the pill back and removes it.
        app.click(button);
        QTRY_VERIFY(!button->pillShown());
    }

    void searchTextFollowsTheState()
    {
        AppTree app;
        QLineEdit* field = app.header()->searchBox()->field();
        app.click(field);
        QTest::keyClicks(field, QStringLiteral("abc"));
        // Typing leaves the caret at 3. Setting the text again would move it to the end, so a
        // caret still at 1 shows that the box was left alone.
        field->setCursorPosition(1);
        // The state comes back with the same text: the box is not rewritten, the caret stays.
        app.ctx.setSearch(app.ctx.searchValue);
        QCOMPARE(field->cursorPosition(), 1);
        // Emptying the state empties the box.
        app.ctx.setSearch({});
        // Here the state differs from the box, so the box has to follow it.
        QCOMPARE(field->text(), QString());
    }

    void navigationPushClosesOpenMenus()
    {
        AppTree app;
        QLineEdit* field = app.header()->searchBox()->field();
        app.click(field);
        QVERIFY(field->hasFocus());
        GlobalSearchCategoryButton* category = app.header()->categoryButton();
        // The category button shows up after the search field has been clicked, possibly not in
        // the same turn.
        QTRY_VERIFY(category->isVisible());
        app.click(category);
        QVERIFY(category->isMenuOpen());
        QVERIFY(field->hasFocus()); // the button is part of the search field's tap group

        // Results open as well.
        app.ctx.setSearch(openResults());
        // Both the menu and the results must be open before the push, or the test would prove
        // nothing about closing them.
        QTRY_VERIFY(app.header()->searchAnchor()->hasEntry());
        app.ctx.calls.clear();

        // Raises the signal of a route push without pushing a route, so the menus close because of
        // the tick and not because of a new page.
        RoutePushTick::instance().bump();
        QVERIFY(category->isMenuOpen()); // closed at the end of the frame, not at once
        QTRY_VERIFY(!category->isMenuOpen());
        // The anchor asks the search state to close (which empties it); the state decides.
        QVERIFY(app.ctx.calls.contains("close search"));
        // The fake records "close search" but leaves its state as it was, so the test plays the
        // state's part. The anchor removes its entry once isDropdownOpen is false, even though the
        // text and the groups are still there.
        ShellSearchState closed = openResults();
        closed.isDropdownOpen = false;
        app.ctx.setSearch(closed);
        QVERIFY(!app.header()->searchAnchor()->hasEntry());
    }

    void headerSearchOpensResultsUnderTheBox()
    {
        AppTree app;
        QLineEdit* field = app.header()->searchBox()->field();
        app.click(field);
        app.ctx.calls.clear();
        QTest::keyClicks(field, QStringLiteral("ab"));
        // The first letter leaves for the result page. The second finds the route already there,
        // so its text follows with no further "go" in between.
        QCOMPARE(app.ctx.calls.mid(0, 3), (QStringList{"search text 'a'", "go /search-result", "search text 'ab'"}));

        app.ctx.setSearch(openResults());
        QTRY_VERIFY(app.header()->searchAnchor()->dropdown() != nullptr);
        GlobalSearchResultsDropdown* dd = app.header()->searchAnchor()->dropdown();
        QTRY_VERIFY(dd->isVisible());
        const double f = app.scale->factor();
        // At this width the factor is 14/16, or 0.875, so unscaled sizes would fail below: the gap
        // of 8 under the box comes to 7 pixels.
        QVERIFY(f < 1);
        const QWidget* box = app.header()->searchBox();
        const QPoint boxBottomLeft = box->mapTo(&app.window, QPoint(0, box->height()));
        QCOMPARE(dd->mapTo(&app.window, QPoint(0, 0)), boxBottomLeft + QPoint(0, scaledPx(8, f)));
        // 523 wide, less where a narrow window leaves no room beside the badge.
        QVERIFY(dd->width() <= scaledPx(523, f) && dd->width() >= scaledPx(240, f));
        // The drop-down takes its width from the search box. With the factor 0.875 the limits
        // above are about 458 and 210 pixels.
        QCOMPARE(dd->width(), box->width());
        QVERIFY(dd->height() <= scaledPx(300, f));
        QVERIFY(dd->hasBackdrop()); // frosted over what lies behind
        // Opening the results must not take the focus away, or typing would stop after the first
        // letters.
        QVERIFY(field->hasFocus());

        // A click inside the drop-down never closes it; a row opens its hit, its feature one frame later.
        app.ctx.calls.clear();
        // Hit 1 is o1, the one in the second group. Its rectangle is in the drop-down's own
        // coordinates, as click expects.
        app.click(dd, dd->hitRect(1).center());
        // The exact comparison also shows that the feature has not been asked to select the hit
        // yet; that arrives with the wait below.
        QCOMPARE(app.ctx.calls, (QStringList{"close search", "store o1", "go /search-result"}));
        QTRY_VERIFY(app.ctx.calls.contains("select in feature o1"));

        // A press outside closes the results and still reaches what lies beneath.
        app.ctx.setPath("/home");
        app.ctx.calls.clear();
        app.click(app.shell->sideNav()->button(AppSideNavItem::purchasing));
        // Closing has to come before the navigation. value(0) gives an empty string for an empty
        // list, so a missing call fails the comparison without an out-of-range access.
        QCOMPARE(app.ctx.calls.value(0), QStringLiteral("close search"));
        QVERIFY(app.ctx.calls.contains("go /create-po"));
        QVERIFY(!field->hasFocus());
    }

    void searchKeysReachTheState()
    {
        AppTree app;
        ShellSearchState s = openResults();
        // A selected hit is needed for Return to have something to open.
        s.selectedIndex = 0;
        s.selectedItem = hit("q1", GlobalSearchCategory::quote, "Quote Q-1");
        app.ctx.setSearch(s);
        QLineEdit* field = app.header()->searchBox()->field();
        app.click(field);
        app.ctx.calls.clear();
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Up);
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::keyClick(field, Qt::Key_Return);
        // "close search" appears twice because Escape sends one and Return sends another before it
        // stores the hit. The fake keeps the selection after Escape, so Return still opens q1.
        QCOMPARE(app.ctx.calls.mid(0, 6),
                 (QStringList{"move 1", "move -1", "close search", "close search", "store q1", "go /search-result"}));
        // Blank text updates the state but does not leave the page.
        app.ctx.setPath("/home");
        app.ctx.setSearch({});
        app.ctx.calls.clear();
        QTest::keyClicks(field, QStringLiteral("  "));
        // Joining the calls lets one search find a navigation to whatever route.
        QVERIFY(!app.ctx.calls.join(";").contains("go "));
    }

    void theOperatorsPictureLogoIsDrawnAsAPicture()
    {
        AppTree app;
        QWidget* logo = app.header()->logo();
        const QImage source(QStringLiteral(":/assets/app_header/logo_mardex.png"));
        // A resource that fails to load gives a null image without an error, so this is checked
        // before its pixels are used.
        QVERIFY(!source.isNull());
        // Square artwork stays square at the logo height.
        QCOMPARE(logo->sizeHint().width(), logo->sizeHint().height());
        const QImage drawn = logo->grab().toImage();
        // The middle of the artwork is compared with the middle of the drawn logo. Scaling blends
        // neighbouring pixels, so each colour channel may differ by up to 23.
        const QColor want = source.pixelColor(source.width() / 2, source.height() / 2);
        const QColor got = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
        QVERIFY2(std::abs(want.red() - got.red()) < 24 && std::abs(want.green() - got.green()) < 24
                     && std::abs(want.blue() - got.blue()) < 24,
                 qPrintable(want.name() + QStringLiteral(" drawn as ") + got.name()));
    }

    void headerButtons()
    {
        AppTree app;
        app.ctx.calls.clear();
        app.click(app.header()->iconButton("Notifications"), app.header()->iconButton("Notifications")->square().center());
        app.click(app.header()->inviteButton());
        app.click(app.header()->iconButton("Settings"), app.header()->iconButton("Settings")->square().center());
        app.click(app.header()->iconButton("Help"), app.header()->iconButton("Help")->square().center());
        // The list is exact: four clicks, four requests, in click order. The settings button names
        // a destination and a fallback and leaves the choice to the context.
        QCOMPARE(app.ctx.calls, (QStringList{"toggle notifications", "toggle invite",
                                             "header /buyer-settings/company (fallback /home)", "help 1"}));
        QVERIFY(app.header()->helpState());
        // Buttons never move the window; pressing and moving in the empty header area does, a
        // plain click there does not, and a double click maximises.
        app.ctx.calls.clear();
        app.click(app.header(), QPoint(10, 5));
        QCOMPARE(app.ctx.calls, QStringList{});
        QTest::mousePress(app.header(), Qt::LeftButton, {}, QPoint(10, 5));
        // Built by hand to control the distance and the held button. One pixel is too short to
        // count as a drag, so nothing may be recorded.
        QMouseEvent small(QEvent::MouseMove, QPointF(11, 5), app.header()->mapToGlobal(QPointF(11, 5)),
                          Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(app.header(), &small);
        QCOMPARE(app.ctx.calls, QStringList{});
        // Two pixels beyond the drag distance, measured from the press at x = 10. With a distance
        // of 10 that is x = 22.
        const QPointF far(10 + QApplication::startDragDistance() + 2, 5);
        QMouseEvent move(QEvent::MouseMove, far, app.header()->mapToGlobal(far), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(app.header(), &move);
        // A second move during the same press must not start the window move again; the list below
        // holds a single entry.
        QApplication::sendEvent(app.header(), &move);
        QTest::mouseRelease(app.header(), Qt::LeftButton, {}, far.toPoint());
        QCOMPARE(app.ctx.calls, QStringList{"move window"});
        app.ctx.calls.clear();
        QTest::mouseDClick(app.header(), Qt::LeftButton, {}, QPoint(10, 5));
        // A double click is made of several mouse events, so the check asks for the maximise call
        // without fixing what surrounds it.
        QVERIFY(app.ctx.calls.contains("maximize"));
        QVERIFY(app.header()->iconButton("Video library")->isVisible()); // the maker's own client
        // Header controls are hover-video targets; help and the window buttons are not.
        app.ctx.calls.clear();
        // A range-for over a braced list needs one element type, so the pointers to derived
        // classes are cast to QWidget*.
        for (QWidget* w : {static_cast<QWidget*>(app.header()->searchAnchor()), app.header()->inviteButton(),
                           static_cast<QWidget*>(app.header()->iconButton("Settings")),
                           static_cast<QWidget*>(app.header()->iconButton("Help"))}) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(w, &enter);
        }
        // Help was entered as well, yet it is missing from the list, which is the point of
        // including it.
        QCOMPARE(app.ctx.calls, (QStringList{"hover global-search", "hover invite-user", "hover settings"}));
        // The badge comes from the fake's default environment, AppEnv::qa.
        QCOMPARE(app.header()->badgeText().value_or(""), QStringLiteral("QA"));
        // Another client at run time takes the button away through clientChanged, with no new
        // header needed.
        app.ctx.setClient(ClientConfig{QStringLiteral("kestrom"), std::nullopt, QStringLiteral("Kestrom")});
        QVERIFY(!app.header()->iconButton("Video library")->isVisible());
    }

    void overlaysFollowTheirState()
    {
        AppTree app;
        const int headerH = app.headerHeight();
        NoInternetOverlay* noNet = app.chrome->noInternetOverlay();
        MaintenanceOverlay* maint = app.chrome->maintenanceOverlay();
        GlobalLoaderOverlay* loader = app.chrome->loaderOverlay();
        // The overlays exist from the start and are merely hidden, so the pointers stay good for
        // the whole test.
        QVERIFY(!noNet->card()->isVisible() && !maint->card()->isVisible() && !loader->layer()->isVisible());
        QVERIFY(app.header()->isFullForm());

        // The same struct is carried through the next steps. setStatus passes the whole state, so
        // a flag set earlier stays in force until it is changed here.
        ShellStatus s;
        s.maintenanceVisible = true;
        s.maintenanceTitle = QStringLiteral("Planned Upgrade");
        s.statusChecking = true;
        app.ctx.setStatus(s);
        QVERIFY(maint->card()->isVisible());
        // The card fills the window from the lower edge of the header to the bottom, at full
        // width.
        QCOMPARE(maint->card()->geometry(), QRect(0, headerH, 1366, 768 - headerH));
        // The title arrives in mixed case and the card's heading is in capitals.
        QCOMPARE(maint->card()->inputs().heading, QStringLiteral("PLANNED UPGRADE"));
        QVERIFY(!app.header()->isFullForm()); // minimal header while a card covers the body
        app.ctx.calls.clear();
        app.click(maint->card()->button());
        QVERIFY(app.ctx.calls.isEmpty()); // busy: presses do nothing
        s.statusChecking = false;
        app.ctx.setStatus(s);
        app.click(maint->card()->button());
        // The same button answers as soon as the check is over, with exactly one request.
        QCOMPARE(app.ctx.calls, QStringList{"recheck"});

        // No internet as well: its card lies above the maintenance card.
        s.noInternetVisible = true;
        app.ctx.setStatus(s);
        // The card is a child of the main window and not a window of its own, so the widget found
        // there still belongs to it.
        QCOMPARE(test::widgetAt(&app.window, QPoint(683, 500))->window(), &app.window);
        QWidget* top = test::widgetAt(&app.window, QPoint(5, headerH + 5));
        // The topmost widget at that point may be the card or something inside it, and both count.
        QVERIFY(top == noNet->card() || noNet->card()->isAncestorOf(top));

        // Only the header strip stays usable: the window buttons still work.
        app.ctx.calls.clear();
        app.click(app.header()->iconButton("Minimize"), app.header()->iconButton("Minimize")->square().center());
        QCOMPARE(app.ctx.calls, QStringList{"minimize"});

        // A default status clears the flags in one step: both cards go and the header returns to
        // its full form.
        app.ctx.setStatus({});
        QVERIFY(!noNet->card()->isVisible() && !maint->card()->isVisible());
        QVERIFY(app.header()->isFullForm());

        // The loader covers the page and the side navigation, not the header.
        ShellStatus loading;
        loading.globalLoading = true;
        app.ctx.setStatus(loading);
        QVERIFY(loader->layer()->isVisible());
        QCOMPARE(loader->layer()->geometry().top(), headerH);
        app.ctx.calls.clear();
        app.click(app.shell->sideNav()->button(AppSideNavItem::quotes));
        // The click lands on the loader's layer, so the side navigation button beneath it gets
        // nothing.
        QVERIFY(app.ctx.calls.isEmpty());
        app.click(app.header()->inviteButton());
        QCOMPARE(app.ctx.calls, QStringList{"toggle invite"});
    }

    void noInternetButton_data()
    {
        // The action in the status decides both the button's text and the request it makes.
        QTest::addColumn<NoInternetAction>("action");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("call");
        QTest::addRow("boot retry") << NoInternetAction::retryBoot << "REFRESH" << "retry boot";
        QTest::addRow("realtime gave up") << NoInternetAction::reconnect << "RECONNECT" << "clear realtime";
    }
    void noInternetButton()
    {
        QFETCH(NoInternetAction, action);
        QFETCH(QString, label);
        QFETCH(QString, call);
        AppTree app;
        ShellStatus s;
        s.noInternetVisible = true;
        s.noInternetAction = action;
        s.noInternetClientName = QStringLiteral("acme");
        app.ctx.setStatus(s);
        StatusCard* card = app.chrome->noInternetOverlay()->card();
        QCOMPARE(card->inputs().buttonLabel, label);
        // The client name is given in lower case and shown in capitals.
        QCOMPARE(card->inputs().title.value_or(""), QStringLiteral("ACME"));
        app.ctx.calls.clear();
        app.click(card->button());
        QCOMPARE(app.ctx.calls, QStringList{call});
    }

    void refreshFlushesOpenEditorsBeforeRestarting()
    {
        AppTree app;
        QStringList log;
        // The save takes 500 ms of fake time and logs when it is done, so the log tells a finished
        // flush from one that has just started.
        auto editor = app.flush.registerFlusher("quote draft", [&]() -> QCoro::Task<void> {
            co_await app.clock.sleep(500);
            log << "saved";
        });
        // noInternetAction keeps its default, for which the button restarts the app.
        ShellStatus s;
        s.noInternetVisible = true;
        app.ctx.setStatus(s);
        app.ctx.calls.clear();
        StatusCard* card = app.chrome->noInternetOverlay()->card();
        app.click(card->button());
        app.click(card->button()); // a second press does not start a second restart
        // The editor is still saving at this point, so no restart may have been requested.
        QVERIFY(!app.ctx.calls.contains("restart"));
        app.clock.advance(500);
        QCOMPARE(log, QStringList{"saved"});
        // One entry for two presses, and it came after "saved", since the clock has moved just
        // once.
        QCOMPARE(app.ctx.calls, QStringList{"restart"});
    }

    void refreshDoesNotWaitForeverOnAnEditor()
    {
        AppTree app;
        // Sleeps for an hour of fake time, far longer than the restart is willing to wait.
        auto stuck = app.flush.registerFlusher("stuck", [&]() -> QCoro::Task<void> { co_await app.clock.sleep(3600000); });
        ShellStatus s;
        s.noInternetVisible = true;
        app.ctx.setStatus(s);
        app.ctx.calls.clear();
        app.click(app.chrome->noInternetOverlay()->card()->button());
        // Together with the next step this pins the limit: nothing at 2999 ms, the restart at 3000
        // ms.
        app.clock.advance(2999);
        QVERIFY(app.ctx.calls.isEmpty());
        app.clock.advance(1);
        QCOMPARE(app.ctx.calls, QStringList{"restart"});
        // Carries the clock past the hour, so that the sleeping task ends while the tree it refers
        // to still exists.
        app.clock.advance(3600000);
    }

    void impersonationBanner()
    {
        AppTree app;
        const int headerH = app.headerHeight();
        QVERIFY(!app.shell->banner()->isVisible());
        QCOMPARE(app.shell->sideNav()->y(), headerH);
        ShellStatus s;
        s.impersonatedEmail = QStringLiteral("buyer@acme.test");
        // This flag adds the part in brackets to the banner text.
        s.impersonatedNeedsTnc = true;
        app.ctx.setStatus(s);
        ImpersonationBanner* banner = app.shell->banner();
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), QStringLiteral("IMPERSONATED USER -  buyer@acme.test (TnC not accepted)"));
        // 31 scaled by 0.875 is about 27 pixels from the left. The banner starts 4 pixels above
        // the header's lower edge, and that offset is not scaled.
        QCOMPARE(banner->pos(), QPoint(scaledPx(31, app.scale->factor()), headerH - 4));
        // The body starts 20 lower, the banner overlaps the header's lower edge.
        QCOMPARE(app.shell->sideNav()->y(), headerH + 20);
        // The page area moves down with the side navigation, so the two stay level.
        QCOMPARE(app.shell->pageArea()->y(), headerH + 20);
        app.ctx.calls.clear();
        app.click(banner->exitButton());
        QCOMPARE(app.ctx.calls, QStringList{"exit impersonation"});
        // The exit button merely recorded its request, so the test ends the impersonation itself.
        // The body then has to move back up by the 20 pixels.
        app.ctx.setStatus({});
        QVERIFY(!banner->isVisible());
        QCOMPARE(app.shell->sideNav()->y(), headerH);
    }

    void zdxTenantUsesTheCompactScale()
    {
        AppTree app;
        QCOMPARE(app.chrome->uiScale(), app.scale); // the app root's scale, not a second one
        QVERIFY(!app.scale->compact());
        // 0.875 for the regular scale at this width, against 0.84375 for the compact one below.
        QCOMPARE(app.scale->factor(), 14.0 / 16);
        app.ctx.setClient(ClientConfig{QStringLiteral("zdx"), std::nullopt, QStringLiteral("ZDX")});
        QVERIFY(app.scale->compact());
        QCOMPARE(app.scale->factor(), 13.5 / 16);
        // Switching back shows that the compact scale follows the current client and does not
        // stick.
        app.ctx.setClient(ClientConfig{QStringLiteral("mardex"), std::nullopt, QStringLiteral("Mardex")});
        QVERIFY(!app.scale->compact());
    }

    void kitMenuInsideTheShellUsesTheWindowScale_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void kitMenuInsideTheShellUsesTheWindowScale()
    {
        QFETCH(int, width);
        AppTree app(width, 900);
        const double f = app.scale->factor();
        // With a factor of 1 a menu that ignored the scale would pass too, so both widths must
        // give something else.
        QVERIFY(f != 1.0);
        SortPillInputs in;
        in.value = "newest";
        in.label = "Newest";
        in.options = {{"newest", "Newest"}, {"oldest", "Oldest"}};
        // Placed on the routed page, several levels below the widget that carries the scale.
        auto* pill = new SortPillDropdown(in, app.page);
        pill->setGeometry(20, 20, 160, 36);
        pill->show();
        // Confirms first that the pill itself finds the scale, so a failure at the end points to
        // the menu.
        QCOMPARE(UiScale::of(pill), f);
        app.click(pill);
        QVERIFY(pill->isOpen());
        OptionsMenuStandard* menu = pill->menu();
        QCOMPARE(menu->window(), &app.window);
        // The menu lives on the top-level window, above the view that carries the scale, and takes the scale
        // of the pill it belongs to.
        QCOMPARE(UiScale::of(menu), f);
    }

    void withoutUserTheShellLeavesForLogin()
    {
        AppTree app;
        app.ctx.calls.clear();
        app.ctx.setUser(std::nullopt);
        // The spinner takes over within the signal, while the route change waits for a later turn.
        QVERIFY(app.shell->spinnerPage()->isVisible());
        QVERIFY(!app.ctx.calls.contains("go /login")); // after the frame
        QTRY_VERIFY(app.ctx.calls.contains("go /login"));
    }

    // The navigator hides a shell it lets go before deleting it later: by the
    // next turn the user may have moved on from the login screen.
    void aShellLetGoAtTheLogoutLeavesTheRouterAlone()
    {
        AppTree app;
        app.ctx.calls.clear();
        app.ctx.setUser(std::nullopt);
        // Hidden before the event loop runs again, so the postponed jump to the login finds a
        // shell that is no longer shown.
        app.shell->hide();
        // Something that must not happen cannot be awaited, so a few turns give the postponed jump
        // its chance to run before the list is checked.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!app.ctx.calls.contains("go /login"));
    }

    void logoutFromOrderManagementAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("calls");
        // With a refusal the question is the whole expectation; the confirmed row adds the logout
        // and then the login route.
        QTest::addRow("refused: stays logged in") << false << QStringList{"confirm leave"};
        QTest::addRow("confirmed") << true
                                   << QStringList{"confirm leave", "logout /order-management", "go /login"};
    }
    void logoutFromOrderManagementAsksFirst()
    {
        QFETCH(bool, confirm);
        QFETCH(QStringList, calls);
        // The route has to be order management from the start, because that is where the logout
        // asks first. The path also turns up in the logout entry.
        AppTree app(1366, 768, [](FakeShellContext& c) { c.path = QStringLiteral("/order-management"); });
        app.ctx.confirmLeave = [confirm]() -> QCoro::Task<bool> { co_return confirm; };
        app.ctx.calls.clear();
        app.click(app.shell->sideNav()->logoutButton());
        // The fake's tasks do not suspend here, so the chain has run by the time the click
        // returns. The cut to the expected length leaves out what the route change records
        // afterwards.
        QCOMPARE(app.ctx.calls.mid(0, calls.size()), calls);
    }

    void panelAndPageLayersSitAboveTheShell()
    {
        // Filled in by the factories below while the tree is being built, and therefore declared
        // before it.
        QWidget* hover = nullptr;
        QWidget* panel = nullptr;
        ShellLayers layers;
        // A factory receives the host to use as parent and returns the widget it made. Page
        // overlays and panels get different hosts, which the parent checks below tell apart.
        layers.pageOverlays.push_back([&](QWidget* host, ShellContext&) {
            hover = new QWidget(host);
            hover->setObjectName("hoverVideoLayer");
            return hover;
        });
        layers.panels.push_back([&](QWidget* host, ShellContext& ctx) {
            panel = new QWidget(host);
            panel->setObjectName("notificationPanel");
            // A panel places itself below the header and toggles with the context's flag.
            panel->setGeometry(host->width() - 300, int(appHeaderHeight(host)), 300, 400);
            // The panel is the receiver of the connection, so the connection ends with the panel
            // and the lambda cannot run on a deleted widget.
            QObject::connect(&ctx, &ShellContext::panelsChanged, panel,
                             [panel, &ctx] { panel->setVisible(ctx.panels().notificationsOpen); });
            // Starts hidden, like the flag it follows, because the connection reacts to changes
            // and not to the initial value.
            panel->hide();
            return panel;
        });
        AppTree app(1366, 768, {}, std::move(layers));
        QVERIFY(hover && panel);
        QCOMPARE(hover->parentWidget(), app.shell->pageArea());
        // Qt draws siblings in child order, so the last child lies on top.
        QCOMPARE(app.shell->pageArea()->children().last(), hover); // above the routed page
        QCOMPARE(panel->parentWidget(), app.shell);
        app.ctx.panelFlags.notificationsOpen = true;
        emit app.ctx.panelsChanged();
        QVERIFY(panel->isVisible());
        // The panel covers the page below the header: clicks there reach it, not the page.
        QCOMPARE(test::widgetAt(&app.window, panel->mapTo(&app.window, QPoint(150, 200))), panel);
        // The button in the header follows the same flag as the panel, so one signal updates both.
        QVERIFY(app.header()->iconButton("Notifications")->isActive());
    }

    void shellStartsTheSecurityHeader()
    {
        AppTree app;
        // The calls are not cleared here, since the start-up requests are what is being tested.
        // The security request is already in the list, while the route is remembered later and
        // needs the wait.
        QVERIFY(app.ctx.calls.contains("security mardex"));
        QTRY_VERIFY(app.ctx.calls.contains("remember /home"));
    }
};

FERROLYN_TEST_MAIN(TestAuthenticatedShell)
#include "tst_authenticated_shell.moc"
