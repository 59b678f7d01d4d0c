// The real app's parts in a RestartWidget inside the runner's window: the
// authenticated shell around the logged-in pages, the desktop chrome's
// overlays over every page, and the platform start-up.

#include "wiring/app.h"
#include "wiring/app_shell_context.h"
#include "ui/desktop/instant_price_search/instant_price_search_view.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/onboarding/complete_account_setup_card.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/auth_onboarding/catalogue_service.h"
#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/controller/po_controller_seams.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/hover_video/hover_video_session.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "features/invite_team/invite_team.h"
#include "features/notifications/in_app_notifications.h"
#include "ui/desktop/notifications/in_app_notification_panel.h"
#include "wiring/app_wiring.h"
#include "core/config/runtime_client.h"
#include "core/loading/global_loader.h"
#include "core/network/connectivity_signals.h"
#include "core/providers/core_providers.h"
#include "core/router/router_providers.h"
#include "core/storage/app_paths.h"
#include "core/storage/preferences.h"
#include "core/supabase/supabase_auth_client.h"
#include "core/supabase/supabase_http.h"
#include "core/supabase/supabase_session.h"
#include "core/theme/app_theme.h"
#include "core/window/app_window.h"
#include "core/window/tray_controller.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/app_status/app_status.h"
#include "features/auth_onboarding/auth_credential_store.h"
#include "features/auth_onboarding/auth_service.h"
#include "features/auth_onboarding/credential_file_store.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/global_search/global_search.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/chrome/app_side_nav.h"
#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/desktop/chrome/side_nav_rules.h"
#include "ui/desktop/invite_team/invite_team_panel.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/notifications/notification_toast.h"
#include "features/client_branding/client_logo.h"
#include "features/client_branding/branding_client.h"
#include "ui/desktop/chrome/global_search_widgets.h"
#include "ui/desktop/login/login_screen.h"
#include "ui/desktop/router/app_navigator_view.h"
#include "ui/desktop/router/route_placeholder_page.h"
#include "ui/desktop/shell/authenticated_shell.h"
#include "ui/desktop/shell/desktop_chrome.h"
#include "ui/desktop/shell/restart_flush.h"
#include "ui/responsive/ui_scale.h"

#include "support/async_test.h"
#include "support/backend_memory_secret_store.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/sessionless_auth.h"
#include "support/widget_clicks.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The login holder with a way to put a user in, as a finished login does.
class TestLogin : public LoginAuthNotifier {
public:
    using LoginAuthNotifier::LoginAuthNotifier;
    // Publishes the finished state in one setState call, with no credentials checked and no
    // request sent. It leaves the route to the caller: openHome and the tests that log in by hand
    // call router().go("/home") right after it.
    void logIn(const PostLoginUser& user)
    {
        LoginAuthState s;
        s.status = LoginAuthStatus::success;
        s.user = user;
        s.sessionReady = true;
        setState(s);
    }
};

class OnlineSource : public ConnectivitySource {
public:
    // Reports one connected network without awaiting anything, so the app starts online whatever
    // the machine running the test is connected to. The no-internet test therefore has to report a
    // connection error itself.
    QCoro::Task<QStringList> checkConnectivity() override { co_return QStringList{QStringLiteral("wifi")}; }
};

// The one user the tests log in with. shellUserAndCategories compares "Ann", the e-mail address
// and "Acme Steel" with what is written here, so a change to those fields has to be made there
// too. The current and accepted tnc versions are kept equal.
PostLoginUser buyer()
{
    return PostLoginUser::fromJson(Json{{"id", 7},
                                        {"email_id", "ann@acme.io"},
                                        {"first_name", "Ann"},
                                        {"last_name", "Lee"},
                                        {"type", "BUYER"},
                                        {"company_name", "Acme Steel"},
                                        {"current_tnc_version", "3"},
                                        {"accepted_tnc_version", "3"},
                                        {"is_migrated_to_password", 2}});
}

// The pointer reaching and leaving a widget, as the window system reports it.
void shellWiringHover(QWidget* widget, bool entered)
{
    // sendEvent delivers the event before it returns, so a test can check the hover's effect on
    // the next line without waiting.
    if (entered) {
        const QPointF centre = QRectF(widget->rect()).center();
        // An enter event carries the same point three times: in the widget's, the window's and the
        // screen's coordinates. A leave event has no position, so a plain QEvent is enough for it.
        QEnterEvent enter(centre, widget->mapTo(widget->window(), centre), widget->mapToGlobal(centre));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// The cached logo as the branding cache would report it, settable by the test.
class TestClientLogo : public ClientLogoNotifier {
public:
    using ClientLogoNotifier::ClientLogoNotifier;
    // Replaces the state with the given path and does not look at the file. A test that expects
    // the picture to be drawn must save it before calling this.
    void put(const QString& file) { setState({false, file}); }
};

// The account-setup card shown in the window, or null.
CompleteAccountSetupCard* shownSetupCard(QWidget& window)
{
    // isVisible() is true only when every ancestor is shown as well, so a card left on a hidden
    // page is passed over.
    for (auto* card : window.findChildren<CompleteAccountSetupCard*>())
        if (card->isVisible())
            return card;
    return nullptr;
}

// Lets pending deletions and posted events finish. It runs a fixed number of rounds and does not
// wait for time to pass, so anything driven by a timer still needs a QTRY check.
void settle()
{
    // processEvents() alone does not promise to carry out a deleteLater() posted at this loop
    // level, so deferred deletions are sent by hand first. The rounds repeat because handling one
    // event can post others, such as a layout request after a child has gone.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The app as the engine builds it, with the backend replaced: an auth service
// over a loopback project (no session, so a logout needs no backend), a fixed
// key bundle, a settable maintenance answer and an online connection.
struct RunningApp {
    // The overrides capture this or refer to these members, so a RunningApp has to stay where it
    // was built and outlive its container. The destructor keeps to that by deleting root before
    // any member goes.
    FakeClock clock;
    QTemporaryDir dir;
    // One store for both the auth session and the app's preference provider, so each sees what the
    // other writes. It must be declared before session, which takes the raw pointer when it is
    // constructed.
    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();
    SessionlessAuth session{preferences.get()};
    // What the next maintenance check answers. answer() reads it when a check runs, so a test can
    // change it between two checks.
    AppStatus maintenance;
    // One entry for each search that reached the source, written as the text, " in " and the
    // label, for example "beam in All". An empty list proves that the debounce held the search
    // back.
    QStringList searches;

    QWidget window;
    QWidget* view = nullptr;
    RestartWidget* root = nullptr;

    // Builds the whole app inside the constructor. With shown set to false the window stays
    // hidden, so a test can look at the first screen before any show event.
    explicit RunningApp(bool shown = true)
    {
        // The size is set before the app is built because the scale is worked out from the
        // window's width. Sizing the window later would change the scale of widgets that already
        // exist.
        window.resize(1440, 900);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new QWidget;
        view->setObjectName(QStringLiteral("appRoot"));
        // The scale object is a child of view, which owns it. Tests get it back with
        // UiScale::find(view), and the chrome is expected to use this same object.
        new UiScale(view);
        layout->addWidget(view);
        auto* viewLayout = new QVBoxLayout(view);
        viewLayout->setContentsMargins(0, 0, 0, 0);

        // The first callable makes the content for a container and the second gives the overrides
        // that container starts with. The overrides are made anew at each call, while the
        // preferences, session and clocks they hand out are the members above, shared between
        // builds.
        root = new RestartWidget(
            [this](ProviderContainer& c, QWidget* parent) -> QWidget* {
                // The environment goes in before VelkApp is constructed, so the first widgets
                // already know it. "qa" is what makes the environment badge appear, and "Mardex"
                // is the name the tray tooltip is checked for.
                c.read(runtimeClientProvider)
                    .applyFullEnv(Json::parse(R"({"clientId":"mardex","appEnv":"qa","appName":"Mardex"})"));
                return new VelkApp(c, appParts(view), parent);
            },
            [this] { return overrides(); }, view);
        viewLayout->addWidget(root);
        if (shown)
            window.show();
    }

    ~RunningApp()
    {
        // The app goes first, while the window, the clock and the session it uses still exist.
        // Deleting root also takes it out of view's children, so the window's destructor does not
        // delete it again. Detaching then frees the process-wide AppWindow for the next test's
        // window.
        delete root;
        AppWindow::instance().detach();
    }

    // A static coroutine taking a pointer: parameters are copied into the coroutine's frame, so
    // the pointer stays valid after the lambda that made the call has returned.
    static QCoro::Task<AppStatus> answer(const RunningApp* app) { co_return app->maintenance; }

    std::vector<ProviderOverride> overrides()
    {
        // Starts from the app's own overrides and appends the replacements, so a provider not
        // named below is wired as in the app.
        std::vector<ProviderOverride> o = appProviderOverrides(nullptr);
        // login() casts the provider's value to TestLogin without a check, so this override has to
        // stay for that cast to be valid.
        o.push_back(loginAuthProvider.overrideWith([](Ref& ref) { return std::make_shared<TestLogin>(ref.container()); }));
        o.push_back(authServiceProvider.overrideWithValue(session.service));
        o.push_back(preferenceStoreProvider.overrideWithValue(preferences));
        // The app's own files (the logo cache among them) stay in the test's folder.
        o.push_back(appPathsProvider.overrideWith([this](Ref&) {
            // The paths all lie under the "app" folder of this app's temporary directory, and the
            // folders are created before anyone receives them.
            auto paths = std::make_shared<AppPaths>(AppPaths::under(dir.filePath(QStringLiteral("app"))));
            paths->ensureExists();
            return paths;
        }));
        // cachedTenantLogoShowsInTheHeader casts this provider's value to TestClientLogo to call
        // put(), which is only valid with this override in place.
        o.push_back(clientLogoProvider.overrideWith([](Ref& ref) {
            return std::make_shared<TestClientLogo>(ref.read(clientLogoCacheProvider), ref.watch(brandingClientProvider));
        }));
        o.push_back(connectivitySourceProvider.overrideWith([](Ref&) { return std::make_shared<OnlineSource>(); }));
        o.push_back(decryptionEntityStateProvider.overrideWith([](Ref&) {
            // Gives the same entity whatever argument it gets, with no request, so the key is
            // there as soon as it is asked for.
            return std::make_shared<DecryptionEntityNotifier>([](QString) -> QCoro::Task<DecryptionEntity> {
                DecryptionEntity e;
                e.decryption_key = QStringLiteral("tenant-key");
                co_return e;
            });
        }));
        // The search finds one quote and one order for any text, on the test's clock.
        o.push_back(globalSearchSourceProvider.overrideWith([this](Ref&) {
            auto source = std::make_shared<GlobalSearchSource>();
            source->search = [this](QString text, QString label) -> QCoro::Task<GlobalSearchResults> {
                // The text is recorded as it arrives, which lets searchAndPanels see that " beam "
                // was trimmed to "beam" on the way here.
                searches << text + QStringLiteral(" in ") + label;
                GlobalSearchResults r;
                // The order is put in before the quote, yet searchAndPanels expects the Quoting
                // group in front. The display order is therefore not the order of these two lines.
                r.categories[GlobalSearchCategory::order] = {{"o1", GlobalSearchCategory::order, "PO 1", "07-04-2025"}};
                r.categories[GlobalSearchCategory::quote] = {{"q1", GlobalSearchCategory::quote, "Quote 1", {}}};
                co_return r;
            };
            return source;
        }));
        // The fake clock is passed for both time arguments, so the debounce runs out only when a
        // test advances the clock and never because the machine is slow.
        o.push_back(globalSearchProvider.overrideWith(
            [this](Ref& ref) { return createGlobalSearchNotifier(ref.container(), clock, clock); }));
        o.push_back(appStatusProvider.overrideWith([this](Ref&) {
            return std::make_shared<AppStatusNotifier>([this] { return answer(this); }, clock, clock, nullptr);
        }));
        return o;
    }

    // Asked of root at every call and not kept, so after a restart the accessors below reach the
    // current build. A reference a test took earlier belongs to the build it was taken from.
    ProviderContainer& container() const { return root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }
    TestLogin& login() const { return static_cast<TestLogin&>(container().read(loginAuthProvider)); }
    DesktopChrome* chrome() const
    {
        // qobject_cast gives null for a null or different object, so this returns null while the
        // content is not a VelkApp or its routed app is not a DesktopChrome.
        auto* app = qobject_cast<VelkApp*>(root->content());
        return app ? qobject_cast<DesktopChrome*>(app->routedApp()) : nullptr;
    }
    AppNavigatorView* navigator() const { return chrome() ? chrome()->findChild<AppNavigatorView*>() : nullptr; }
    // The shell inside the frame (the panel layers wrap it).
    AuthenticatedShell* shell() const
    {
        // Needs a navigator, so the chrome must exist. The frame is null when no logged-in page is
        // shown, as on the login screen, and then the result is null too.
        QWidget* frame = navigator()->shellFrame();
        // The frame can be the shell itself or a panel layer around it. The cast covers the first
        // case and the recursive findChild below covers the second.
        if (auto* shell = qobject_cast<AuthenticatedShell*>(frame))
            return shell;
        return frame ? frame->findChild<AuthenticatedShell*>() : nullptr;
    }

    // Clicks the widget's centre in window coordinates. mapTo needs the window to be an ancestor
    // of w, so w must be a non-null widget somewhere inside this app's window.
    void click(QWidget* w) { clickAt(&window, w->mapTo(&window, w->rect().center())); }

    // Logged in as a buyer on the home page.
    void openHome()
    {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The start-up makes its own move to /login. Waiting for it keeps that move from arriving
        // after the test's and replacing /home.
        QTRY_COMPARE(router().location(), QStringLiteral("/login"));
        login().logIn(buyer());
        router().go(QStringLiteral("/home"));
        QTRY_COMPARE(router().location(), QStringLiteral("/home"));
        // The route can change before the page and its frame are in place, so the shell is waited
        // for separately. settle() then clears what the login screen left to be deleted.
        QTRY_VERIFY(shell());
        settle();
    }
};

} // namespace

// Each test that needs the app builds its own RunningApp, so state does not carry over through the
// container. The theme, the tray controller, AppWindow and the environment variables are shared by
// the whole process.
class TestShellWiring : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before any app exists, so that config and data lookups go to the temporary folder.
        // The platform start-up test later expects m_home to be empty, so no test may create a
        // file in it.
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        AppTheme::install(*qApp, AppTheme::dark());
        // As the engine does: the help videos play through FFmpeg.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        // Pretends that a system tray exists, so the tray controller can start on a machine
        // without one. platformStartUpAdoptsTheWindowAndTheTrayFollowsBranding checks that it did
        // start.
        TrayController::instance().setTrayAvailability([] { return true; });
    }

    // The first screen is built before the window shows, at the scale it
    // shows at (the window's, as the platform start-up sized it): the first
    // show re-scales nothing and measures nothing anew, and the header places
    // the badge after the logo from its first layout on.
    void theFirstScreenIsBuiltAtTheScaleItShowsAt()
    {
        // Built but not shown, so everything read before show() below comes from construction
        // alone.
        RunningApp app(false);
        QWidget* first = app.navigator()->currentPage();
        QVERIFY(first);
        auto* header = first->findChild<AppHeader*>();
        QVERIFY(header);
        auto* badge = header->findChild<QWidget*>(QStringLiteral("envBadge"));
        QVERIFY2(badge, "the qa build shows its badge");
        UiScale* scale = UiScale::find(app.view);
        // The expected factor comes from the app's own width rule. At the default 1440 width it is
        // 0.875, the number panelsSitOnTheGridAt1440 states outright.
        const double f = uiScaleForWidth(false, app.window.width());
        QCOMPARE(scale->factor(), f);
        QCOMPARE(UiScale::of(header), f);
        // Kept from before the show and compared after it. Equal sizes mean that neither the logo
        // nor the badge was measured again at another scale.
        const QSize logoSize = header->logo()->sizeHint();
        const QSize badgeSize = badge->sizeHint();

        // The spy is attached before show(), so a scale change sent while the window is being
        // shown is counted as well.
        QSignalSpy rescaled(scale, &UiScale::factorChanged);
        app.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        QCOMPARE(rescaled.count(), 0);
        QCOMPARE(app.navigator()->currentPage(), first);
        // The header's height follows the window's height, not its width. It is rounded because
        // the rule gives a fraction and widgets have whole-pixel heights.
        QCOMPARE(header->height(), int(std::lround(appHeaderHeightFor(app.window.height()))));
        QCOMPARE(header->logo()->sizeHint(), logoSize);
        QCOMPARE(badge->sizeHint(), badgeSize);
        QVERIFY(badge->isVisible());
        // QRect::right() is the last pixel inside the rectangle, so "greater than" lets the two
        // touch but not overlap. A logo at 0 that is 80 wide ends at 79, and a badge at 80 passes.
        QVERIFY2(badge->geometry().left() > header->logo()->geometry().right(),
                 qPrintable(QStringLiteral("badge at %1, logo ends at %2")
                                .arg(badge->geometry().left())
                                .arg(header->logo()->geometry().right())));
    }

    void shellFramesTheLoggedInPages()
    {
        RunningApp app;
        app.openHome();
        QVERIFY2(app.chrome(), "the routed app sits in the desktop chrome");
        // Compares addresses: the chrome must use the one scale object on the app's root, since a
        // second one could hold a different factor.
        QVERIFY(app.chrome()->uiScale() == UiScale::find(app.view));

        AuthenticatedShell* shell = app.shell();
        QVERIFY(shell->isVisible());
        QVERIFY(shell->header()->isVisible());
        QVERIFY(shell->sideNav()->isVisible());
        QVERIFY(!shell->spinnerPage()->isVisible());
        QWidget* page = app.navigator()->currentPage();
        // Accepts the home screen either as the routed page itself or somewhere inside it, so a
        // wrapper around the page does not fail the test.
        QVERIFY2(qobject_cast<InstantPriceSearchHomeScreen*>(page) || (page && page->findChild<InstantPriceSearchHomeScreen*>()),
                 "the home page is the instant price search");
        QVERIFY(page->isVisible());
        QVERIFY(shell->pageArea()->isAncestorOf(page));

        const AppHeaderInputs& header = shell->header()->inputs();
        QVERIFY(header.showControls);
        const AppEnv env = app.container().read(appEnvProvider).state();
        // The expected name is worked out from the same config and environment the header has, so
        // the test does not depend on how a display name is put together.
        QCOMPARE(header.brandName, app.container().read(clientConfigProvider).state().displayName(env));
        QCOMPARE(header.selectedCategoryLabel, QStringLiteral("All"));
        QCOMPARE(header.categoryLabels, (QStringList{"All", "Instant Price Search", "Quoting", "Purchasing",
                                                     "Order Management"}));
        QCOMPARE(shell->sideNav()->inputs().selected, std::optional<AppSideNavItem>(AppSideNavItem::instantPrice));

        // A side-navigation click moves the router; the shell stays and follows.
        app.click(shell->sideNav()->button(AppSideNavItem::quotes));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/quote"));
        // The same pointer as before the click: moving between logged-in pages swaps the page and
        // keeps the shell, with its header and side navigation.
        QCOMPARE(app.shell(), shell);
        QTRY_COMPARE(shell->sideNav()->inputs().selected, std::optional<AppSideNavItem>(AppSideNavItem::quotes));
        QTRY_COMPARE(shell->header()->inputs().selectedCategoryLabel, QStringLiteral("Quoting"));
        QCOMPARE(app.container().read(lastNonHeaderRouteProvider).state(), std::optional<QString>("/quote"));
    }

    // The header follows the app-wide search holder: warm-up, the debounced
    // search, the highlight, and a close that keeps the hits; the panel
    // buttons flip their flags.
    void searchAndPanels()
    {
        RunningApp app;
        app.openHome();
        // Only direct children of the chrome are searched, so the test also fixes where the
        // context sits in the object tree.
        auto* ctx = app.chrome()->findChild<AppShellContext*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(ctx);
        AppHeader* header = app.shell()->header();

        // Text made only of spaces counts as no search and must not open the dropdown.
        ctx->searchTextChanged(QStringLiteral("  "));
        QVERIFY(!ctx->search().isDropdownOpen);
        ctx->searchTextChanged(QStringLiteral(" beam "));
        // The header keeps the text exactly as typed, spaces included. Trimming it here would move
        // the text under the user's cursor; only the search itself gets the trimmed form.
        QCOMPARE(header->inputs().searchText, QStringLiteral(" beam "));
        QVERIFY(header->inputs().isDropdownOpen);
        QVERIFY2(header->inputs().isSearchLoading, "the warm-up shows the loading look");
        // Nothing may reach the source before the debounce is over, although the header already
        // shows its loading look.
        QVERIFY(app.searches.isEmpty());
        // Moves the fake time by exactly the debounce, which is enough to send the one search.
        app.clock.advance(GlobalSearchNotifier::kDebounceMs);
        QCOMPARE(app.searches, QStringList{"beam in All"});
        app.clock.runDue();
        QVERIFY(!header->inputs().isSearchLoading);
        QVERIFY(header->inputs().resultGroups);
        // Two groups, because the fake source returns one hit in each of two categories.
        QCOMPARE(header->inputs().resultGroups->size(), std::size_t(2));
        QCOMPARE(header->inputs().resultGroups->front().first, QStringLiteral("Quoting"));

        // Going up with nothing highlighted wraps to the end. The two hits have index 0 (the
        // quote) and 1 (the order), so -1 lands on 1, which is "o1".
        ctx->moveSearchSelection(-1);
        QCOMPARE(header->inputs().selectedIndex, std::optional<int>(1));
        QCOMPARE(ctx->search().selectedItem->id, QStringLiteral("o1"));
        ctx->storeSearchSelection(*ctx->search().selectedItem);
        QCOMPARE(app.container().read(globalSearchSelectionProvider).state()->id, QStringLiteral("o1"));

        // Closing clears the text, the highlight and the open flag. The two hits stay in
        // visibleItems, as the last check shows.
        ctx->closeSearchDropdown();
        QVERIFY(header->inputs().searchText.isEmpty());
        QVERIFY(!header->inputs().isDropdownOpen);
        QVERIFY(!header->inputs().selectedIndex);
        QCOMPARE(ctx->search().visibleItems.size(), std::size_t(2));

        // The bell opens the notification panel that wraps the shell, and the
        // header follows the panel's own holder.
        ProviderContainer& c = app.container();
        app.click(header->iconButton(QStringLiteral("Notifications")));
        // The open flag and the header's copy of it change within the click, so they are checked
        // directly. The panel widget is only made afterwards and is waited for.
        QVERIFY(c.read(inAppNotificationPanelOpenProvider).state());
        QVERIFY(header->inputs().notificationsOpen);
        QTRY_VERIFY(app.window.findChild<InAppNotificationPanel*>());
        // Closed through the provider and not through the bell, which shows that the header
        // listens to the holder and does not keep a flag of its own.
        c.read(inAppNotificationPanelOpenProvider).close();
        QVERIFY(!header->inputs().notificationsOpen);

        ctx->toggleInvitePanel();
        QVERIFY(c.read(inviteTeamPanelOpenProvider).state());
        QVERIFY(ctx->panels().inviteOpen);
        ctx->toggleInvitePanel();
        QVERIFY(!ctx->panels().inviteOpen);
    }

    // The header's Help button switches help videos on: the session follows,
    // the panel shows over the page area only, and a second click hides it.
    void helpVideosShowTheirPanelOverThePage()
    {
        RunningApp app;
        app.openHome();
        ProviderContainer& c = app.container();
        AppHeader* header = app.shell()->header();
        // The overlay is already there, hidden, before Help is used. The click only has to show
        // it, so the same pointer serves for the whole test.
        auto* overlay = app.shell()->pageArea()->findChild<HoverVideoOverlay*>();
        QVERIFY2(overlay, "the help-video panel is a layer of the page area");
        QVERIFY(!overlay->isVisible());

        app.click(header->iconButton(QStringLiteral("Help")));
        QVERIFY(c.read(hoverVideoSessionProvider).state().enabled);
        QVERIFY(header->inputs().helpVideosEnabled);
        QTRY_VERIFY(overlay->isVisible());
        // Containment in the page area's rectangle is what keeps the panel off the header and the
        // side navigation.
        QVERIFY(app.shell()->pageArea()->rect().contains(overlay->geometry()));

        app.click(header->iconButton(QStringLiteral("Help")));
        QVERIFY(!c.read(hoverVideoSessionProvider).state().enabled);
        QVERIFY(!header->inputs().helpVideosEnabled);
        QTRY_VERIFY(!overlay->isVisible());
    }

    // The header's and the side navigation's own targets play their videos
    // through the app's shell context, as the routed pages' targets do.
    void headerAndSideNavigationTargetsPlayTheirVideos_data()
    {
        // A row names its target in one of two ways: sideNavItem is a side navigation entry, or -1
        // when place names a header target. The other column is not used.
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("sideNavItem");
        QTest::newRow("header invite") << QStringLiteral("invite") << -1;
        QTest::newRow("header notifications") << QStringLiteral("Notifications") << -1;
        QTest::newRow("header search") << QStringLiteral("search") << -1;
        QTest::newRow("side navigation quotes") << QString() << int(AppSideNavItem::quotes);
        QTest::newRow("side navigation purchasing") << QString() << int(AppSideNavItem::purchasing);
    }

    void headerAndSideNavigationTargetsPlayTheirVideos()
    {
        QFETCH(QString, place);
        QFETCH(int, sideNavItem);
        RunningApp app;
        app.openHome();
        ProviderContainer& c = app.container();
        AuthenticatedShell* shell = app.shell();
        QWidget* target = nullptr;
        QString id;
        if (sideNavItem >= 0) {
            target = shell->sideNav()->button(AppSideNavItem(sideNavItem));
            // The id is looked up for the role the side navigation is showing, so the test follows
            // the navigation's own table and does not repeat its ids.
            id = sideNavSpecFor(AppSideNavItem(sideNavItem), shell->sideNav()->inputs().role).hoverVideoId;
        } else if (place == QLatin1String("invite")) {
            target = shell->header()->inviteButton();
            id = QStringLiteral("invite-user");
        } else if (place == QLatin1String("search")) {
            target = shell->header()->searchAnchor();
            id = QStringLiteral("global-search");
        } else {
            // The remaining header case: place goes to iconButton as it is, so it must be a
            // button's exact name, such as "Notifications".
            target = shell->header()->iconButton(place);
            id = QStringLiteral("notification");
        }
        QVERIFY(target && target->isVisible());
        QVERIFY2(!id.isEmpty(), "the target has a help video id");
        HoverVideoConfig config;
        // Gives only this target a video. The file is not created, because the test checks which
        // id is active and not whether anything plays.
        config.insert(id, HoverVideoEntry{QUrl::fromLocalFile(m_home.filePath(id + QStringLiteral(".mp4"))).toString(), std::nullopt,
                                          QStringLiteral("How it works"), QStringLiteral("A short tour")});
        c.read(hoverVideoConfigProvider).set(config);

        // Off: hovering plays nothing.
        shellWiringHover(target, true);
        QVERIFY(!c.read(hoverVideoSessionProvider).state().activeId);
        // The pointer leaves before help is switched on, so the next enter is a new hover and not
        // the continuation of an old one.
        shellWiringHover(target, false);

        app.click(shell->header()->iconButton(QStringLiteral("Help")));
        QVERIFY(c.read(hoverVideoSessionProvider).state().enabled);
        shellWiringHover(target, true);
        QCOMPARE(c.read(hoverVideoSessionProvider).state().activeId, std::optional<QString>(id));
        shellWiringHover(target, false);
        // Leaving clears the active id at once, although help videos are still switched on.
        QCOMPARE(c.read(hoverVideoSessionProvider).state().activeId, std::optional<QString>());
    }

    // The grid and the header height are window pixels: each panel lands on
    // its place once, not scaled a second time (1440 wide: factor 0.875).
    void panelsSitOnTheGridAt1440()
    {
        RunningApp app;
        app.window.resize(1440, 900);
        app.openHome();
        ProviderContainer& c = app.container();
        AuthenticatedShell* shell = app.shell();
        const double f = UiScale::of(shell);
        QVERIFY2(std::abs(f - 0.875) < 1e-9, qPrintable(QString::number(f)));
        const double header = appHeaderHeight(shell);
        // Widget positions and sizes are whole pixels while the grid gives fractions. 10 * 0.875
        // is 8.75, so a panel may sit at 8 or 9, and 1.5 leaves room for rounding both a position
        // and a size.
        const auto near = [](double a, double b) { return std::abs(a - b) <= 1.5; };

        // Help panel: its left edge on the right window's, below the header by 10.
        app.click(shell->header()->iconButton(QStringLiteral("Help")));
        auto* overlay = shell->pageArea()->findChild<HoverVideoOverlay*>();
        QTRY_VERIFY(overlay && overlay->isVisible());
        const DesktopLayoutMetrics grid = DesktopLayoutScope::of(shell->pageArea());
        // The right window starts after the left panel, a gap, the centre and another gap. With a
        // left panel of 300, gaps of 10 and a centre of 700, that is 300 + 2 * 10 + 700 = 1020.
        const double rightWindowX = grid.leftPanelWidth + 2 * grid.gapWidth + grid.centerWidth;
        QVERIFY2(near(overlay->x(), rightWindowX),
                 qPrintable(QStringLiteral("help panel at %1, right window at %2").arg(overlay->x()).arg(rightWindowX)));
        // The help panel lies in the page area, which already begins below the header, so only the
        // 10 is added. The invite panel and the toast are measured from further up and need the
        // header's height as well.
        QVERIFY(near(overlay->y(), 10 * f));
        // Closes the help panel so that the next one is measured with nothing else open.
        app.click(shell->header()->iconButton(QStringLiteral("Help")));

        // Invite panel: the right window's content width, its inset from the
        // shell's right edge, 10 below the header.
        c.read(inviteTeamPanelOpenProvider).toggle();
        auto* inviteOverlay = app.window.findChild<InviteTeamPanelOverlay*>();
        QVERIFY(inviteOverlay);
        QTRY_VERIFY(inviteOverlay->panel() && inviteOverlay->panel()->isVisible());
        const QRect invite = inviteOverlay->panel()->geometry();
        QVERIFY2(near(invite.width(), grid.rightWindowContentWidth()),
                 qPrintable(QStringLiteral("%1 vs %2").arg(invite.width()).arg(grid.rightWindowContentWidth())));
        // Uses x plus width because QRect::right() is one pixel less than the true edge. What
        // remains of the overlay's width is the gap to the shell's right side.
        QVERIFY(near(inviteOverlay->width() - (invite.x() + invite.width()), grid.rightWindowChrome()));
        QVERIFY(near(invite.y(), header + 10 * f));
        c.read(inviteTeamPanelOpenProvider).toggle();

        // Notification panel: 8 below the header.
        c.read(inAppNotificationPanelOpenProvider).toggle();
        InAppNotificationPanel* panel = nullptr;
        // The search is repeated on each try, since the panel may not exist yet when the first try
        // runs. 8 * 0.875 puts it 7 pixels below the header.
        QTRY_VERIFY((panel = app.window.findChild<InAppNotificationPanel*>()) && panel->isVisible());
        QVERIFY2(near(panel->mapTo(&app.window, QPoint()).y(), header + 8 * f),
                 qPrintable(QStringLiteral("%1 vs %2").arg(panel->mapTo(&app.window, QPoint()).y()).arg(header + 8 * f)));
        c.read(inAppNotificationPanelOpenProvider).close();

        // Toast: 16 below the header, centred.
        AppNotification n;
        n.notificationId = QStringLiteral("t1");
        n.title = QStringLiteral("Prices updated");
        c.read(notificationToastQueueProvider).show(n);
        NotificationToast* toast = nullptr;
        QTRY_VERIFY((toast = app.window.findChild<NotificationToast*>()) && toast->isVisible());
        // Mapped to the window because the toast's own position is relative to its parent. At this
        // scale it should sit 16 * 0.875 = 14 pixels below the header.
        const QPoint at = toast->mapTo(&app.window, QPoint());
        QVERIFY2(near(at.y(), header + 16 * f), qPrintable(QStringLiteral("%1 vs %2").arg(at.y()).arg(header + 16 * f)));
        QVERIFY(near(at.x() + toast->width() / 2.0, app.window.width() / 2.0));
    }

    // Toasts live in the chrome: one shows over the login screen, and the
    // layer that shows it is not the shell's (a logout keeps it).
    void toastsShowOverEveryScreen()
    {
        RunningApp app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/login"));
        ProviderContainer& c = app.container();
        auto* overlay = app.chrome()->findChild<NotificationToastOverlay*>();
        QVERIFY2(overlay, "the chrome holds the toast layer");
        // The toast layer wraps the navigator, so whatever page the navigator shows, the login
        // screen included, lies under it.
        QVERIFY(overlay->isAncestorOf(app.navigator()));

        AppNotification n;
        n.notificationId = QStringLiteral("boot-1");
        n.title = QStringLiteral("Scheduled maintenance tonight");
        c.read(notificationToastQueueProvider).show(n);
        QTRY_VERIFY(overlay->toast() && overlay->toast()->isVisible());
        QVERIFY(qobject_cast<LoginScreen*>(app.navigator()->currentPage()));
        // The toast keeps below the header on the login screen too, which leaves the header
        // uncovered.
        QVERIFY(overlay->toast()->y() >= appHeaderHeight(overlay));
        app.click(overlay->toast()->closeButton());
        QTRY_VERIFY(!overlay->toast());

        app.login().logIn(buyer());
        app.router().go(QStringLiteral("/home"));
        QTRY_VERIFY(app.shell());
        settle();
        // Logging in must not add a second layer, or one toast could be shown twice.
        QCOMPARE(app.chrome()->findChildren<NotificationToastOverlay*>().size(), qsizetype(1));
        QVERIFY2(!app.shell()->isAncestorOf(overlay), "the shell holds no toast layer of its own");
        app.click(app.shell()->sideNav()->logoutButton());
        QTRY_COMPARE(app.router().location(), QStringLiteral("/login"));
        QTRY_VERIFY(!app.navigator()->shellFrame());
        // The same pointer as before the login: the shell has gone with the logout and the toast
        // layer has stayed.
        QCOMPARE(app.chrome()->findChild<NotificationToastOverlay*>(), overlay);
    }

    // The cached tenant logo shows in the header, before login and in the shell.
    void cachedTenantLogoShowsInTheHeader()
    {
        RunningApp app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/login"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("mardex-0123456789abcdef.png"));
        // The picture's size decides the expected logo size: 320 by 160 at scale 4 is 80 by 40
        // base units. At factor 0.875 that makes 80 * 0.875 = 70 by 40 * 0.875 = 35 pixels.
        QImage picture(320, 160, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(file));

        auto* login = qobject_cast<LoginScreen*>(app.navigator()->currentPage());
        QVERIFY(login);
        AppHeader* loginHeader = login->findChild<AppHeader*>();
        QVERIFY(loginHeader);
        QCOMPARE(loginHeader->shownLogoFile(), std::optional<QString>());
        static_cast<TestClientLogo&>(app.container().read(clientLogoProvider)).put(file);
        // Checked without waiting: the header has to take the new file as soon as the notifier's
        // state changes.
        QCOMPARE(loginHeader->shownLogoFile(), std::optional<QString>(file));
        // Drawn at scale 4: 80 by 40 base units.
        const double f = UiScale::of(loginHeader);
        QCOMPARE(loginHeader->logo()->sizeHint(), QSize(scaledPx(80, f), scaledPx(40, f)));

        app.router().go(QStringLiteral("/forgot-password"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/forgot-password"));
        settle();
        // Looked up again because the forgot-password page has a header of its own. That header
        // was made after the logo arrived, so it must read the current state and not wait for a
        // change.
        AppHeader* forgotHeader = app.navigator()->currentPage()->findChild<AppHeader*>();
        QVERIFY(forgotHeader);
        QCOMPARE(forgotHeader->shownLogoFile(), std::optional<QString>(file));

        app.login().logIn(buyer());
        app.router().go(QStringLiteral("/home"));
        QTRY_VERIFY(app.shell());
        settle();
        QCOMPARE(app.shell()->header()->shownLogoFile(), std::optional<QString>(file));
        // A new shell's inputs keep it.
        app.click(app.shell()->sideNav()->button(AppSideNavItem::quotes));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/quote"));
        QCOMPARE(app.shell()->header()->shownLogoFile(), std::optional<QString>(file));
    }

    // With the box focused the category button shows beside it: neither may
    // cover the logo or the environment badge, at any common width.
    void searchBlockKeepsClearOfTheBadge_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1440") << 1440;
        QTest::newRow("1920") << 1920;
    }
    void searchBlockKeepsClearOfTheBadge()
    {
        QFETCH(int, width);
        RunningApp app;
        app.window.resize(width, 800);
        app.openHome();
        AppHeader* header = app.shell()->header();
        // The header spans the window, so this waits until the layout has reached the width under
        // test before anything is measured.
        QTRY_COMPARE(header->width(), width);
        auto* badge = header->findChild<QWidget*>(QStringLiteral("envBadge"));
        QVERIFY2(badge && badge->isVisible(), "the qa build shows its badge");
        // A widget gets keyboard focus only in the active window, and some test platforms have no
        // window manager to activate one. Without this the search box might never count as
        // focused.
        app.window.activateWindow();
        QApplication::setActiveWindow(&app.window);
        app.click(header->searchAnchor());
        QTRY_VERIFY(header->searchFocused());
        // The category button appears only once the box has focus, so its geometry is read after
        // this.
        QTRY_VERIFY(header->categoryButton()->isVisible());
        const QRect category = header->categoryButton()->geometry();
        const QRect box = header->searchAnchor()->geometry();
        QVERIFY2(category.left() > badge->geometry().right(),
                 qPrintable(QStringLiteral("category at %1, badge ends at %2").arg(category.left()).arg(badge->geometry().right())));
        QVERIFY(category.left() > header->logo()->geometry().right());
        QVERIFY(box.left() >= category.right());
        QVERIFY2(box.right() < header->inviteButton()->geometry().left(), "the box ends before INVITE TEAM");
    }

    // The saved-search list fills its column of the grid (once scaled): at
    // 1366 it was narrower (names cut short), at 1920 wider (the sort arrow cut).
    void savedSearchListFillsItsColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void savedSearchListFillsItsColumn()
    {
        QFETCH(int, width);
        RunningApp app;
        app.window.resize(width, 900);
        app.openHome();
        SavedSearchListPanel* list = nullptr;
        QTRY_VERIFY((list = app.window.findChild<SavedSearchListPanel*>()) && list->isVisible());
        const DesktopLayoutMetrics grid = DesktopLayoutScope::of(list);
        // The grid the list uses must be measured on the whole window. If it were measured on the
        // list's own column, the column width would come out wrong.
        QCOMPARE(grid.viewportWidth, double(width));
        QTRY_VERIFY2(std::abs(list->width() - grid.leftPanelWidth) <= 1.5,
                     qPrintable(QStringLiteral("list %1 wide, column %2").arg(list->width()).arg(grid.leftPanelWidth)));
        auto* sort = list->findChild<SortPillDropdown*>();
        QVERIFY(sort && sort->isVisible());
        // The control's rectangle in the list's coordinates, so it can be compared with the list
        // and with the parents in between.
        const QRect pill(sort->mapTo(list, QPoint()), sort->size());
        QVERIFY2(list->rect().contains(pill), "the sort control, arrow included, is inside the list");
        // A parent cuts off whatever its children paint outside it, so lying inside the list is
        // not enough. The walk checks each parent on the way up; it always ends, because sort was
        // found below list.
        for (QWidget* clip = sort->parentWidget(); clip != list; clip = clip->parentWidget())
            QVERIFY2(QRect(clip->mapTo(list, QPoint()), clip->size()).contains(pill), "no parent clips the sort control");
    }

    // By hand under Xvfb with FERROLYN_SHOT_DIR set: the panels at 1440 wide
    // and the price search page at 1366, for a person to look at.
    void panelScreenshots()
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("set FERROLYN_SHOT_DIR to write the screenshots");
        {
            // In a block of its own so that this app is gone before the next is built: the process
            // has a single AppWindow, which holds one window at a time.
            RunningApp app;
            app.window.resize(1366, 768);
            app.openHome();
            // A wait in real time, to let animations and loading come to rest before the picture
            // is taken.
            QTest::qWait(300);
            QVERIFY(app.window.grab().save(dir + QStringLiteral("/price_search_1366.png")));
            app.container().read(inviteTeamPanelOpenProvider).toggle();
            QTest::qWait(300);
            QVERIFY(app.window.grab().save(dir + QStringLiteral("/invite_panel_1366.png")));
        }
        // Setting the variable is enough, whatever its value. The test then stops after the two
        // 1366 pictures.
        if (qEnvironmentVariableIsSet("FERROLYN_SHOT_1366_ONLY"))
            return;
        RunningApp app;
        app.window.resize(1440, 900);
        app.openHome();
        ProviderContainer& c = app.container();
        app.click(app.shell()->header()->iconButton(QStringLiteral("Help")));
        QTest::qWait(300);
        QVERIFY(app.window.grab().save(dir + QStringLiteral("/help_panel_1440.png")));
        app.click(app.shell()->header()->iconButton(QStringLiteral("Help")));
        c.read(inAppNotificationPanelOpenProvider).toggle();
        QTest::qWait(300);
        QVERIFY(app.window.grab().save(dir + QStringLiteral("/notification_panel_1440.png")));
        c.read(inAppNotificationPanelOpenProvider).close();
        c.read(inviteTeamPanelOpenProvider).toggle();
        QTest::qWait(300);
        QVERIFY(app.window.grab().save(dir + QStringLiteral("/invite_panel_1440.png")));
        c.read(inviteTeamPanelOpenProvider).toggle();
        AppNotification n;
        n.notificationId = QStringLiteral("shot");
        n.title = QStringLiteral("Prices were updated. Refresh to see them.");
        n.action = QStringLiteral("REFRESH");
        c.read(notificationToastQueueProvider).show(n);
        QTest::qWait(300);
        QVERIFY(app.window.grab().save(dir + QStringLiteral("/toast_1440.png")));
    }

    // The app connects the order controllers: the catalogue's repricer and
    // the extractor's hand-off reach the mode's open draft.
    void orderControllersAreConnected()
    {
        RunningApp app;
        app.openHome();
        ProviderContainer& c = app.container();
        const auto repricer = c.read(openDraftRepricerProvider).state();
        // The repricer has to be there with both of its functions filled in, one for each kind of
        // draft.
        QVERIFY(repricer && repricer->repriceQuoteDraft && repricer->repricePurchaseDraft);

        BomDraftHandoff& handoff = c.read(bomDraftHandoffProvider);
        QVERIFY(handoff.addPricedItems && handoff.reselectAndPersist && handoff.loadHeaderFromDraft);
        // Logout saves the price search being built and the open drafts.
        const UserLogoutSteps& logout = installedUserLogoutSteps();
        QVERIFY(logout.flushPriceSearch && logout.flushPendingDraft);
        BomUploadContext context;
        context.orderType = PoDraftOrderType::Po;
        // Builds the value of selected_products: an array holding one product with its id and
        // description.
        auto product = [](int id, const char* description) {
            return Json::array({Json{{"Product_ID", id}, {"UI_Description", description}}});
        };
        // The item without a product gives no line.
        std::vector<Json> items{Json{{"selected_products", product(7, "W10X12 A992 20'")}, {"qty", 4}},
                                Json{{"description", "unmatched"}, {"selected_products", Json::array()}},
                                Json{{"selected_products", product(8, "PL 1/4 X 48 X 96")}, {"qty", "1"}}};
        // The last argument says whether the bill replaces the draft's lines; false adds to them.
        // runTask waits for the task to finish, so the lines can be read straight after it.
        runTask(handoff.addPricedItems(context, QStringLiteral("bom-1"), items, false));
        const PoLines lines = c.read(poLinesProviderFor(PoMode::Purchase)).state();
        QCOMPARE(lines->size(), std::size_t(2));
        QCOMPARE(lines->at(0).description, std::optional<QString>(QStringLiteral("W10X12 A992 20'")));
        // Adding the items also leaves a purchase draft selected, though the test never opened
        // one.
        QVERIFY(c.read(selectedDraftIdProviderFor(PoMode::Purchase)).state());
        // The context's order type picks the mode. Po goes to Purchase, and the quote's lines must
        // stay empty.
        QVERIFY(c.read(poLinesProviderFor(PoMode::Quote)).state()->empty());

        // A second bill the buyer did not let replace the lines comes after them;
        // one that replaced them is all the draft holds.
        std::vector<Json> more{Json{{"selected_products", product(9, "C6X8.2 A36 20'")}, {"qty", 2}}};
        runTask(handoff.addPricedItems(context, QStringLiteral("bom-2"), more, false));
        const PoLines added = c.read(poLinesProviderFor(PoMode::Purchase)).state();
        QCOMPARE(added->size(), std::size_t(3));
        QCOMPARE(added->at(0).description, std::optional<QString>(QStringLiteral("W10X12 A992 20'")));
        QCOMPARE(added->at(2).description, std::optional<QString>(QStringLiteral("C6X8.2 A36 20'")));
        // Numbering goes on from the lines already there: two from the first bill, so the new one
        // is number 3.
        QCOMPARE(added->at(2).lineNumber, 3);
        runTask(handoff.addPricedItems(context, QStringLiteral("bom-3"), more, true));
        const PoLines replaced = c.read(poLinesProviderFor(PoMode::Purchase)).state();
        QCOMPARE(replaced->size(), std::size_t(1));
        QCOMPARE(replaced->at(0).description, std::optional<QString>(QStringLiteral("C6X8.2 A36 20'")));

        // Back to Review loads the header with the draft's delivery date.
        PoDraftModel listed;
        listed.id = QStringLiteral("d-1");
        listed.orderType = PoDraftOrderType::Quote;
        listed.deliveryDate = QStringLiteral("3/14/2027");
        QCOMPARE(handoff.loadHeaderFromDraft(PoMode::Quote, listed).deliveryDate,
                 std::optional<QDate>(QDate(2027, 3, 14)));

        // The controllers' header is the order header form of the mode.
        c.read(headerFormProviderFor(PoMode::Quote)).setFreightTerm(QStringLiteral("Will Call"));
        QCOMPARE(c.read(poControllerHooksProvider).header(PoMode::Quote).freightTerm,
                 c.read(headerFormProviderFor(PoMode::Quote)).state().freightTerm);
        QCOMPARE(c.read(poControllerHooksProvider).header(PoMode::Quote).freightTerm, std::optional<QString>("Will Call"));
    }

    // The home page's right column carries the account-setup card while the
    // buyer's settings miss something, and follows the settings as they change.
    void accountSetupCardOnTheHomePage()
    {
        RunningApp app;
        app.openHome();
        ProviderContainer& c = app.container();
        // The app has to install a builder for the card; the home page's column gets the card
        // through it.
        QVERIFY(c.read(accountSetupCardSeamProvider).builder());
        // Nothing loaded yet: every section of the tenant is missing (the
        // build's own tenant asks for no resale certificate).
        QTRY_VERIFY(shownSetupCard(app.window));
        QStringList rows;
        for (AccountSetupStepRow* row : shownSetupCard(app.window)->stepRows())
            rows << row->text() + (row->isComplete() ? QStringLiteral(" done") : QString());
        QCOMPARE(rows, (QStringList{"Add Company Information", "Add User Information", "Add Shipments Details",
                                    "Add Payments"}));

        // Fills every section the card asks about, so setting it must make the card disappear. The
        // next step takes away one section only.
        Json settings = Json::parse(R"({
            "company": {"type": "Fabricator", "ap_contact_name": "Bo", "ap_email_id": "ap@acme.io",
                        "send_invoices_to": "inv@acme.io",
                        "address": {"line1": "1 Main", "city": "Austin", "state_code": "TX", "state_id": 44, "zip": "78701"}},
            "user": {"first_name": "Ann", "last_name": "Lee", "email_id": "ann@acme.io", "phone": "5551234567"},
            "shipments": [{"id": "s1"}], "resale_certs": [{"id": "r1"}], "payments": {"card": {"last4": "4242"}}
        })");
        c.read(priceSearchBuyerSettingsProvider).set(settings);
        QTRY_VERIFY(!shownSetupCard(app.window));

        // An empty list counts as a missing section, just as having no settings did.
        settings["shipments"] = Json::array();
        c.read(priceSearchBuyerSettingsProvider).set(settings);
        QTRY_VERIFY(shownSetupCard(app.window));
        settle();
        CompleteAccountSetupCard* card = shownSetupCard(app.window);
        // The column must give the card its full height; a squeezed card would cut off rows or the
        // button.
        QVERIFY(card->height() >= card->sizeHint().height());
        QStringList missing;
        // Finished steps can stay on the card with their mark, so only the open ones are
        // collected.
        for (AccountSetupStepRow* row : card->stepRows())
            if (!row->isComplete())
                missing << row->text();
        QCOMPARE(missing, QStringList{"Add Shipments Details"});
        // The button leads to the settings page of the section still missing, here the shipments.
        app.click(card->continueButton());
        QTRY_COMPARE(app.router().location(), QStringLiteral("/buyer-settings/shipments"));
        settle();
        QVERIFY(!shownSetupCard(app.window));
    }

    // The logout runs over several turns of the event loop, so the route, the user and the frame
    // are each waited for. The count of one shows that a single click ran a single logout.
    void logoutReturnsToLogin()
    {
        RunningApp app;
        app.openHome();
        app.click(app.shell()->sideNav()->logoutButton());
        QTRY_COMPARE(app.router().location(), QStringLiteral("/login"));
        QTRY_VERIFY(!app.login().state().user);
        QCOMPARE(app.login().completedLogouts(), std::uint64_t(1));
        QTRY_VERIFY(!app.navigator()->shellFrame());
        QVERIFY(qobject_cast<LoginScreen*>(app.navigator()->currentPage()));
    }

    void maintenanceCoversThePageUntilTheCheckComesBackClear()
    {
        RunningApp app;
        app.openHome();
        MaintenanceOverlay* overlay = app.chrome()->maintenanceOverlay();
        QVERIFY(!overlay->layerShown());

        app.maintenance = AppStatus{true, QStringLiteral("Scheduled upgrade"), QStringLiteral("Back by ten."), {}};
        // The check's result is true while the app is under maintenance. The overlay follows the
        // notifier's state afterwards, which is why it is waited for.
        QVERIFY(runTask(app.container().read(appStatusProvider).checkForBoot(QStringLiteral("Mardex"))));
        QTRY_VERIFY(overlay->layerShown());
        QVERIFY(overlay->card()->isVisible());
        QCOMPARE(overlay->card()->inputs().heading.isEmpty(), false);
        QCOMPARE(overlay->card()->inputs().message, QStringLiteral("Back by ten."));
        QVERIFY2(!app.shell()->header()->isFullForm(), "the header drops its controls under the overlay");

        // The answer is cleared before the click because the button asks again, and answer() reads
        // the value at that moment. In the other order the second check would still report the
        // maintenance.
        app.maintenance = AppStatus{};
        app.click(overlay->card()->button());
        QTRY_VERIFY(!overlay->layerShown());
        QTRY_VERIFY(app.shell()->header()->isFullForm());
    }

    // The loader counts its users. Two show() calls need two hide() calls: after the first the
    // count is 1 and the page stays blocked, after the second it is 0 and the layer goes.
    void globalLoaderBlocksThePageWhileWorkRuns()
    {
        RunningApp app;
        app.openHome();
        GlobalLoaderOverlay* loader = app.chrome()->loaderOverlay();
        QVERIFY(!loader->layerShown());
        GlobalLoaderNotifier& counter = app.container().read(globalLoaderProvider);
        counter.show();
        counter.show();
        QTRY_VERIFY(loader->layerShown());
        QVERIFY(loader->layer()->isVisible());
        QVERIFY(loader->layerRect().top() > 0); // the header stays usable
        counter.hide();
        QVERIFY(loader->layerShown());
        counter.hide();
        QTRY_VERIFY(!loader->layerShown());
    }

    // The flush has to come first because the rebuild throws away the editors' state, and with it
    // anything not yet saved.
    void noInternetRefreshFlushesEditorsThenRestarts()
    {
        RunningApp app;
        app.openHome();
        QStringList order;
        // The handle is kept until the end of the test, so the flusher is still registered when
        // the button is clicked.
        ListenerHandle flusher = app.container().read(restartFlushRegistryProvider).registerFlusher(
            QStringLiteral("draft"), [&order]() -> QCoro::Task<void> {
                order << QStringLiteral("flush");
                co_return;
            });
        // Connected after the first build, so only the restart adds an entry to the list.
        connect(app.root, &RestartWidget::rebuilt, this, [&order] { order << QStringLiteral("rebuilt"); });

        app.container().read(apiFailureDueToNoInternetProvider).reportConnectionError();
        NoInternetOverlay* overlay = app.chrome()->noInternetOverlay();
        QTRY_VERIFY(overlay->layerShown());
        QVERIFY(overlay->card()->isVisible());
        app.click(overlay->card()->button());
        // The first build is generation 1, so 2 means exactly one restart.
        QTRY_COMPARE(app.root->generation(), 2);
        QCOMPARE(order, (QStringList{"flush", "rebuilt"}));
        // The chrome is fetched again here, because the overlay pointer above belongs to the build
        // that was replaced.
        QVERIFY2(!app.chrome()->noInternetOverlay()->layerShown(), "the new build starts without the failure");
    }

    void platformStartUpAdoptsTheWindowAndTheTrayFollowsBranding()
    {
        RunningApp app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        // The start-up adopts the window that holds the app's root, and the checks below follow
        // from that: no system frame, and closing hides the window while the tray runs.
        QCOMPARE(AppWindow::instance().window(), &app.window);
        QVERIFY(app.window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(TrayController::instance().started());
        QVERIFY(AppWindow::instance().closeHides());
        const QString before = TrayController::instance().systemTrayIcon()->toolTip();
        QVERIFY(before.contains(QStringLiteral("Mardex")));

        // A new name arriving in the running app must reach the tooltip and the window title with
        // no restart.
        app.container().read(runtimeClientProvider)
            .applyFullEnv(Json::parse(R"({"clientId":"mardex","appEnv":"qa","appName":"Kestrom Steel"})"));
        QVERIFY(TrayController::instance().systemTrayIcon()->toolTip().contains(QStringLiteral("Kestrom Steel")));
        QVERIFY(app.window.windowTitle().contains(QStringLiteral("Kestrom Steel")));

        // m_home stands for the user's config and data folders, so an empty listing shows that the
        // start-up wrote nothing there. The listing covers files and folders alike.
        QVERIFY2(QDir(m_home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(),
                 "the test host writes no desktop entries");
        QVERIFY(!app.preferences->contains("launch_at_login_registered"));
    }

    void shellUserAndCategories_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("zdx");
        QTest::addColumn<bool>("seller");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("labels");
        // The seller's list has neither quoting nor purchasing; the buyer's list loses only
        // "Instant Price Search" when zdx is set.
        const QStringList sellerLabels{"All", "Preview Orders", "Claim Orders", "Order Management"};
        QTest::addRow("buyer") << "BUYER" << "buyer" << false << false << false
                               << QStringList{"All", "Instant Price Search", "Quoting", "Purchasing", "Order Management"};
        QTest::addRow("ZDX buyer has no instant price") << "buyer" << "buyer" << true << false << false
                                                        << QStringList{"All", "Quoting", "Purchasing", "Order Management"};
        // The lower-case type must still count as a seller. This row also sets admin, which goes
        // into canImpersonate, so the last two ShellUser fields are tried with other values than
        // in the buyer rows.
        QTest::addRow("seller in any case") << "seller" << "admin" << false << true << true << sellerLabels;
    }

    // Works on plain values and needs no running app: a login state goes into shellUserOf, and its
    // seller flag then picks the labels.
    void shellUserAndCategories()
    {
        QFETCH(QString, type);
        QFETCH(QString, role);
        QFETCH(bool, zdx);
        QFETCH(bool, seller);
        QFETCH(bool, admin);
        QFETCH(QStringList, labels);
        // A state without a user gives no shell user at all, so callers must check before reading
        // it.
        QVERIFY(!shellUserOf(LoginAuthState{}));
        LoginAuthState login;
        PostLoginUser user = buyer();
        user.type = type;
        user.role = role;
        user.canImpersonate = admin;
        login.user = user;
        const auto shellUser = shellUserOf(login);
        QVERIFY(shellUser);
        // The admin flag is taken from the user's own isAdmin() and not from the table, so this
        // checks that it is passed on, not how it is decided. The shown name is the first name
        // alone.
        QCOMPARE(*shellUser, (ShellUser{"Ann", "ann@acme.io", "Acme Steel", seller, user.isAdmin(), admin}));
        QCOMPARE(globalSearchCategoryLabels(shellUser->isSeller, zdx), labels);
    }
};

FERROLYN_TEST_MAIN(TestShellWiring)
#include "tst_shell_wiring.moc"
