/*
 * Drives the navigator view through a real router and checks which page it shows, where that page
 * sits and how long it lives. inputFor makes the login state that the router's redirect reads,
 * AppWindow builds the window, registry and navigator around it, and TestShell is the frame that
 * shell routes share. A test moves the router and then reads the navigator's current page, its
 * title or its shell frame. Work that ends after a frame, such as closing menus, deferred deletes
 * and the jump away from the error page, is awaited with QTRY macros, short waits or settle().
 */
#include "core/router/app_router.h"
#include "ui/desktop/router/app_navigator_view.h"
#include "ui/desktop/router/route_placeholder_page.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/overlay_entry.h"

#include "support/log_capture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace ferrolyn;

namespace {

// The login states the tests choose from; nobody leaves the user of the RedirectInput unset, and
// the other two differ in the user's type alone.
enum class Who { nobody, buyer, seller };

RedirectInput inputFor(Who who)
{
    RedirectInput in;
    in.environmentApplied = true;
    in.clientId = QStringLiteral("mardex");
    if (who != Who::nobody) {
        in.user = RedirectUser{};
        in.user->type = who == Who::seller ? QStringLiteral("SELLER") : QStringLiteral("BUYER");
        in.user->role = QStringLiteral("admin");
    }
    return in;
}

// A shell frame with a menu in its header, as the real shell's search anchor has.
class TestShell : public QWidget {
public:
    // Adding childHost to the layout makes the shell its parent, so the pages inside it are
    // deleted together with the shell.
    explicit TestShell(QWidget* childHost)
    {
        setObjectName("testShell");
        auto* layout = new QVBoxLayout(this);
        m_header = new QLabel("header", this);
        m_header->setFixedHeight(30);
        layout->addWidget(m_header);
        layout->addWidget(childHost, 1);
        // The open check and the close call both go through the QPointer, which turns null when
        // the entry is destroyed, so no separate flag can disagree with the widget. Deleting a
        // null pointer does nothing.
        new CloseOverlayOnRouteCovered(
            m_header, [this] { return !m_menu.isNull(); }, [this] { delete m_menu.data(); });
    }
    // Call it while menuOpen() is false, since the new entry takes the place of the earlier one in
    // the pointer.
    void openMenu()
    {
        m_menu = new OverlayEntry(m_header, new QLabel("menu"), {});
        m_menu->setContentGeometry(QRect(0, 30, 100, 60));
    }
    bool menuOpen() const { return !m_menu.isNull(); }

private:
    QLabel* m_header;
    QPointer<OverlayEntry> m_menu;
};

// The widget tree of the app: a window holding the "appRoot" view with its
// UiScale, and the navigator inside it.
struct AppWindow {
    // The router's callback returns this member, so a test can change it after construction; the
    // change takes effect when the router next asks, for example on refresh().
    RedirectInput input;
    AppRouter router{[this] { return input; }};
    ScreenRegistry registry;
    // Declared after router and registry, so the window and the navigator inside it are destroyed
    // before the two objects the navigator was given.
    QWidget window;
    QWidget* appRoot = nullptr;
    AppNavigatorView* navigator = nullptr;
    // The matches handed to the two builders registered below, newest last.
    QList<RouteMatch> built;

    // The registry gets its screens and its shell frame before the navigator is created, so that
    // the first page the navigator builds can already find them.
    explicit AppWindow(Who who) : input(inputFor(who))
    {
        registry.registerScreen("quote", [this](const RouteMatch& m, const ScreenContext&) {
            built << m;
            auto* screen = new QLabel("quoting screen");
            screen->setObjectName("quoteScreen");
            return screen;
        });
        registry.registerScreen("admin-video-tooltip-hotspots", [this](const RouteMatch& m, const ScreenContext&) {
            built << m;
            auto* screen = new QLabel(m.param("screenId"));
            screen->setObjectName("hotspotsScreen");
            return screen;
        });
        registry.setShellFrame([](AppRouter&, QWidget* host) { return new TestShell(host); });

        window.resize(1280, 720);
        auto* windowLayout = new QVBoxLayout(&window);
        windowLayout->setContentsMargins(0, 0, 0, 0);
        appRoot = new QWidget;
        appRoot->setObjectName("appRoot");
        new UiScale(appRoot);
        windowLayout->addWidget(appRoot);
        auto* rootLayout = new QVBoxLayout(appRoot);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        navigator = new AppNavigatorView(router, registry, nullptr);
        rootLayout->addWidget(navigator);
        window.show();
    }

    QWidget* page() const { return navigator->currentPage(); }
    // Empty for a page that is no placeholder, which is why the row for a registered screen
    // expects an empty title.
    QString pageTitle() const
    {
        auto* placeholder = qobject_cast<RoutePlaceholderPage*>(page());
        return placeholder ? placeholder->title() : QString();
    }
    // The cast holds because the registry's frame factory makes nothing but a TestShell; outside
    // the shell the result is null.
    TestShell* shell() const { return static_cast<TestShell*>(navigator->shellFrame()); }
};

// processEvents() alone does not run deferred deletes, so these are sent first, for all objects;
// the events they leave behind are handled after that. Tests call it before asking a QPointer
// whether a widget is gone.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Lets Who be the type of a test data column for addColumn and QFETCH. The macro has to stand
// outside any namespace and before the first such use.
Q_DECLARE_METATYPE(Who)

class TestAppNavigator : public QObject {
    Q_OBJECT
private slots:
    // A view started later builds no page while it is wrapped and moved, and
    // its first page once, inside the tree that holds it by then.
    void aLaterStartBuildsTheFirstPageInItsFinalTree()
    {
        RedirectInput input = inputFor(Who::nobody);
        AppRouter router([&input] { return input; });
        ScreenRegistry registry;
        int builds = 0;
        registry.registerScreen("login", [&](const RouteMatch&, const ScreenContext&) {
            ++builds;
            auto* screen = new QLabel("login screen");
            screen->setObjectName("loginScreen");
            return screen;
        });
        // With Start::later the constructor leaves the router's stack empty, so the view can be
        // given its parents first. A page built earlier would see another window() and other
        // ancestors than those it ends up with.
        auto* navigator = new AppNavigatorView(router, registry, nullptr, nullptr, AppNavigatorView::Start::later);
        QVERIFY(router.stack().isEmpty());
        QCOMPARE(navigator->currentPage(), nullptr);

        // Wrapped twice, as the chrome's layers do.
        QWidget window;
        auto* inner = new QWidget;
        navigator->setParent(inner);
        auto* outer = new QWidget(&window);
        inner->setParent(outer);
        QCOMPARE(builds, 0);

        // Nobody is logged in, so the start leads to the login route, whose registered builder
        // must run exactly once.
        navigator->startRouter();
        QCOMPARE(builds, 1);
        QVERIFY(navigator->currentPage());
        QCOMPARE(navigator->currentPage()->objectName(), QStringLiteral("loginScreen"));
        QCOMPARE(navigator->currentPage()->window(), &window);

        // Starting again shows what is shown.
        navigator->startRouter();
        QCOMPARE(builds, 1);
    }

    // The page shown for a location: a registered screen, else the route's titled placeholder.
    void showsTheScreenOrItsPlaceholder_data()
    {
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("inShell");
        QTest::addRow("a registered shell screen") << Who::buyer << "/quote" << "quoteScreen" << "" << true;
        QTest::addRow("an unregistered shell screen") << Who::buyer << "/create-po" << "routePlaceholderPage"
                                                      << "Purchasing" << true;
        QTest::addRow("an unregistered top-level screen") << Who::nobody << "/login" << "routePlaceholderPage"
                                                          << "Log In" << false;
        QTest::addRow("a mail link shows its page") << Who::seller << "/mail/claim-order/PO%201"
                                                    << "routePlaceholderPage" << "Claim Orders" << true;
    }
    void showsTheScreenOrItsPlaceholder()
    {
        QFETCH(Who, who);
        QFETCH(QString, location);
        QFETCH(QString, objectName);
        QFETCH(QString, title);
        QFETCH(bool, inShell);
        AppWindow app(who);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        app.router.go(location);
        QVERIFY(app.page());
        QCOMPARE(app.page()->objectName(), objectName);
        QCOMPARE(app.pageTitle(), title);
        QVERIFY(app.page()->isVisible());
        QCOMPARE(app.shell() != nullptr, inShell);
        if (inShell)
            QVERIFY(app.shell()->isAncestorOf(app.page()));
        QVERIFY(app.appRoot->isAncestorOf(app.page()));
    }

    void theScreenGetsItsMatch()
    {
        AppWindow app(Who::buyer);
        // The escaped slash keeps a%2Fb one path segment, so the route still matches; the
        // parameter is decoded afterwards and reaches the screen as a/b.
        app.router.go("/admin/admin-video-tooltip-screens/a%2Fb/hotspots");
        QCOMPARE(app.page()->objectName(), QStringLiteral("hotspotsScreen"));
        QCOMPARE(static_cast<QLabel*>(app.page())->text(), QStringLiteral("a/b"));
        QCOMPARE(app.built.last().name(), QStringLiteral("admin-video-tooltip-hotspots"));
    }

    void aScreenThatNavigatesWhileBuiltEndsOnTheNewPage()
    {
        AppWindow app(Who::buyer);
        app.registry.registerScreen("bom-upload", [](const RouteMatch&, const ScreenContext& context) {
            // This runs inside the outer go(), before the extractor label exists. The label is
            // returned after the router has already moved on, and it must not replace the page of
            // the inner navigation.
            context.router.go("/create-po");
            return new QLabel("extractor");
        });
        app.router.go("/bom-upload");
        QCOMPARE(app.router.location(), QStringLiteral("/create-po"));
        QCOMPARE(app.pageTitle(), QStringLiteral("Purchasing"));
        QVERIFY(app.page()->isVisible());
    }

    void aHelpVideoRouteTagsItsPage()
    {
        AppWindow app(Who::seller);
        app.router.go("/preview-order");
        QCOMPARE(app.page()->property("hoverVideoTarget").toString(), QStringLiteral("preview-order-page"));
        app.router.go("/delete-order");
        // property() gives an invalid QVariant for a name that was not set, so this shows that no
        // tag is carried over from the page before.
        QVERIFY(!app.page()->property("hoverVideoTarget").isValid());
    }

    void aPushKeepsTheCoveredPageAndClosesKitMenus()
    {
        AppWindow app(Who::buyer);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        app.router.go("/quote");
        QPointer<QWidget> quote = app.page();
        QPointer<TestShell> shell = app.shell();
        shell->openMenu();

        // The tick is one shared counter that earlier tests may have moved, so it is compared with
        // its value just before the push, not with a fixed number.
        const int tick = RoutePushTick::instance().value();
        app.router.push("/create-po");
        QVERIFY(RoutePushTick::instance().value() > tick);
        QCOMPARE(app.pageTitle(), QStringLiteral("Purchasing"));
        QTRY_VERIFY(!shell->menuOpen()); // closed after the frame of the push
        // Runs deferred deletes first: a page dropped by the push would be gone by now and the
        // QPointer null.
        settle();
        QVERIFY(quote); // kept, hidden under the new page
        QVERIFY(!quote->isVisible());
        QCOMPARE(app.shell(), shell.data()); // one shell frame for both pages

        shell->openMenu();
        const int beforePop = RoutePushTick::instance().value();
        app.router.pop();
        QCOMPARE(RoutePushTick::instance().value(), beforePop);
        QCOMPARE(app.page(), quote.data()); // the same widget, with its state
        QVERIFY(quote->isVisible());
        // A push closes menus only after its frame, so a check made at once would pass even if the
        // pop had asked for a close too.
        QTest::qWait(20);
        QVERIFY(shell->menuOpen()); // a pop closes nothing
    }

    // A placeholder is no dead end: its Back returns to the page it covers,
    // or, when it is the only page, to the user's home.
    void aPlaceholderLeadsBack_data()
    {
        QTest::addColumn<Who>("who");
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QString>("expected");
        QTest::addRow("pushed over a page") << Who::buyer << true << "/quote";
        QTest::addRow("the only page, buyer") << Who::buyer << false << "/home";
        QTest::addRow("the only page, seller") << Who::seller << false << "/preview-order";
    }
    void aPlaceholderLeadsBack()
    {
        QFETCH(Who, who);
        QFETCH(bool, pushed);
        QFETCH(QString, expected);
        AppWindow app(who);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        if (pushed) {
            app.router.go("/quote");
            // push leaves /quote beneath the placeholder, so Back returns to it. go() in the other
            // branch makes the placeholder the only page, and Back leads to the home of the user's
            // type.
            app.router.push("/create-po");
        } else {
            app.router.go(who == Who::seller ? "/claim-order" : "/create-po");
        }
        auto* placeholder = qobject_cast<RoutePlaceholderPage*>(app.page());
        QVERIFY(placeholder);
        QVERIFY(app.shell()->isAncestorOf(placeholder));
        QPushButton* back = placeholder->backButton();
        QVERIFY2(back && back->isVisible(), "the placeholder offers a way back");
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(app.router.location(), expected);
    }

    void leavingTheShellDisposesItAndItsPages()
    {
        AppWindow app(Who::buyer);
        app.router.go("/quote");
        QPointer<QWidget> quote = app.page();
        QPointer<QWidget> shell = app.shell();
        // The router reads this input again on refresh(). Without a user the redirect leads to the
        // login page, a route outside the shell, so the frame and the pages in it have no further
        // use.
        app.input.user.reset();
        app.router.refresh();
        QCOMPARE(app.router.location(), QStringLiteral("/login"));
        QCOMPARE(app.pageTitle(), QStringLiteral("Log In"));
        QVERIFY(!app.navigator->shellFrame());
        settle();
        QVERIFY(shell.isNull());
        QVERIFY(quote.isNull());
    }

    // An unknown location shows the error page, logs it, and goes "/home" after a
    // frame; logged out, the redirect sends it to the login page before matching.
    void anUnknownLocation_data()
    {
        QTest::addColumn<Who>("who");
        QTest::addColumn<bool>("errorPage");
        QTest::addColumn<QString>("ends");
        QTest::addRow("a buyer ends on /home") << Who::buyer << true << "/home";
        QTest::addRow("a seller ends on the seller home") << Who::seller << true << "/preview-order";
        QTest::addRow("nobody logged in ends on the login page") << Who::nobody << false << "/login";
    }
    void anUnknownLocation()
    {
        QFETCH(Who, who);
        QFETCH(bool, errorPage);
        QFETCH(QString, ends);
        AppWindow app(who);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        // Started once the window is up, so lines logged while it was being built are not counted.
        test::LogCapture log;
        app.router.go("/nowhere?x=1");
        // Checked before the event loop runs again, while the error page is still up; its jump
        // home comes a frame later.
        QCOMPARE(app.page()->objectName() == QLatin1String("routeNotFoundPage"), errorPage);
        if (errorPage) {
            QCOMPARE(log.count(QStringLiteral("[Router] no route for \"/nowhere?x=1\" (error: ")), 1);
            QVERIFY(log.contains(QStringLiteral(") — redirecting to home")));
        }
        QTRY_COMPARE(app.router.location(), ends);
        // Counted again at the end, since the jump home must not log a second unmatched route.
        QCOMPARE(log.count(QStringLiteral("[Router] no route for")), errorPage ? 1 : 0);
    }

    void theErrorPageLeftBeforeItsFrameDoesNotNavigate()
    {
        AppWindow app(Who::buyer);
        // This go() plans a jump home after a frame. Leaving the error page at once must call that
        // jump off, and the 20 ms wait gives a late one time to show itself.
        app.router.go("/nowhere");
        app.router.go("/create-po");
        QTest::qWait(20);
        QCOMPARE(app.router.location(), QStringLiteral("/create-po"));
    }
};

FERROLYN_TEST_MAIN(TestAppNavigator)
#include "tst_app_navigator.moc"
