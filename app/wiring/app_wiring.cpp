/*
 * Joins the app's subsystems in one place. The provider overrides connect the router, the
 * deep-link stream and the notification hooks to their holders, and appParts returns the callbacks
 * that build and start the app over a container handed to them. buildRoutedApp registers the
 * screens and the shell frame, wraps the navigator view in the desktop chrome and only then starts
 * the router. State is shared through that ProviderContainer. Callbacks that run later hold it
 * either as a raw pointer or reference, which requires the container to outlive them, or as a
 * QPointer tested before use.
 */
#include "wiring/app_wiring.h"

#include "wiring/app_account_setup_wiring.h"
#include "wiring/app_order_wiring.h"
#include "wiring/app_shell_context.h"
#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/navigation/app_link_gate.h"
#include "core/navigation/app_link_handler.h"
#include "core/navigation/app_navigator_key.h"
#include "core/navigation/deep_link_listener.h"
#include "core/platform/native_plugins.h"
#include "core/providers/core_providers.h"
#include "core/router/router_providers.h"
#include "core/services/raygun_service.h"
#include "features/app_bootup/boot_notifier.h"
#include "features/admin/frame/admin_navigation.h"
#include "features/admin/users/impersonation.h"
#include "features/app_status/app_status.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/auth_startup.h"
#include "features/auth_onboarding/catalogue_bootstrap.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/client_branding/branding_client.h"
#include "features/notifications/notification_realtime_feed.h"
#include "features/notifications/notification_wiring.h"
#include "features/seller_orders/seller_order_groups.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "core/supabase/supabase_client.h"
#include "core/window/app_window.h"
#include "core/window/launch_at_login.h"
#include "wiring/app_restart.h"
#include "core/window/tray_controller.h"
#include "features/deep_linking/url_scheme.h"
#include "ui/desktop/admin/order_actions/admin_chat_screen.h"
#include "ui/desktop/admin/companies/update_security_screen.h"
#include "ui/desktop/admin/users/admin_grid_screens.h"
#include "ui/desktop/admin/invoicing/send_invoice_email_screen.h"
#include "ui/desktop/admin/order_actions/admin_order_action_screens.h"
#include "ui/desktop/admin/payments/admin_payments_screens.h"
#include "ui/desktop/admin/email/email_template_screen.h"
#include "ui/desktop/admin/email/email_tool_screens.h"
#include "ui/desktop/admin/video/admin_hotspot_screen.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/admin/video/admin_video_mappings_screen.h"
#include "ui/desktop/admin/video/admin_video_screens.h"
#include "ui/desktop/admin/companies/companies_screen.h"
#include "ui/desktop/admin/companies/tenants_screen.h"
#include "ui/desktop/admin/users/external_api_keys_screen.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/catalog/download_logs_screen.h"
#include "ui/desktop/admin/catalog/holiday_list_screen.h"
#include "ui/desktop/admin/catalog/checkout_config_screens.h"
#include "ui/desktop/admin/catalog/bundle_multiplier_screen.h"
#include "ui/desktop/admin/catalog/product_listing_screen.h"
#include "ui/desktop/admin/catalog/reference_data_upload_screen.h"
#include "ui/desktop/admin/catalog/revert_reference_data_screen.h"
#include "ui/desktop/admin/catalog/safe_imagekit_screen.h"
#include "ui/desktop/admin/catalog/order_cancellation_screen.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/desktop/common/app_update_dialog/app_update_dialog.h"
#include "ui/desktop/common/legacy_app_removal_dialog/legacy_app_removal_dialog.h"
#include "ui/desktop/forgot_password/account_screens.h"
#include "ui/desktop/deleted_items/deleted_items_screen.h"
#include "ui/desktop/global_search/search_result_screen.h"
#include "ui/desktop/onboarding/onboarding_screens.h"
#include "ui/desktop/video_library/video_library_screen.h"
#include "features/video_library/video_library_session.h"
#include "ui/desktop/instant_price_search/instant_price_search_view.h"
#include "ui/desktop/login/login_screen.h"
#include "ui/desktop/boot/boot_screen.h"
#include "ui/desktop/router/app_navigator_view.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "features/order_management/edit/order_edit_leave.h"
#include "features/order_management/providers/order_management_selection.h"
#include "ui/desktop/order_management/order_management_screen.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/desktop/bom_extractor/bom_pdf_extractor_screen.h"
#include "ui/desktop/seller_orders/seller_screens.h"
#include "ui/desktop/shell/restart_flush.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace ferrolyn {

namespace {

// The router's admin guard reads the admin navigation's own rules.
AdminNavLookup appAdminNavLookup()
{
    AdminNavLookup lookup;
    lookup.keyForRoute = [](const QString& route) { return adminNavKeyForRoute(route); };
    lookup.sectionKeyForRoute = [](const QString& route) { return adminNavSectionKeyForRoute(route); };
    lookup.isItemVisible = [](const QString& key, const QString& label, const QString& route, const QString& clientId,
                              bool externalApiEnabled, const QString& role, const std::optional<QString>& sectionKey) {
        // The three strings fill AdminNavItem by position. All are QStrings, so a changed order of
        // key, label and route would still compile and quietly test the wrong item.
        return isNavItemVisible(AdminNavItem{key, label, route}, clientId, externalApiEnabled, role, sectionKey);
    };
    return lookup;
}

// Starts from the default environment and replaces four hooks: reading the redirect input, running
// a router action, confirming a leave and listening for refreshes. Whatever else the default sets
// stays as it is.
RouterEnvironment appRouterEnvironment()
{
    RouterEnvironment env = defaultRouterEnvironment();
    // Builds a new snapshot on each call, so no redirect works from stored state. The boot, login
    // and impersonation providers read here are the ones listenRefreshSources watches below. A
    // value taken from a further provider would also need a listener there, or a change in it
    // would not by itself make the router look again.
    env.readInput = [](Ref& ref) {
        RedirectInput input = redirectInputFromRuntimeClient(ref);
        input.postApplyTarget = ref.read(bootProvider).resolvePostApplyTarget();
        const LoginAuthState& login = ref.read(loginAuthProvider).state();
        // With nobody logged in, input.user keeps whatever redirectInputFromRuntimeClient gave it.
        // With a user, only the fields the redirect rules need are copied, so the input holds no
        // reference into the login state.
        if (login.user) {
            RedirectUser user;
            user.type = login.user->type;
            user.role = login.user->role;
            user.migratedToPasswordLevel = static_cast<int>(login.user->isMigratedToPassword);
            user.canImpersonate = login.user->canImpersonate;
            user.needsTncAcceptance = login.user->needsTncAcceptance();
            input.user = user;
        }
        input.postLoginRoute = login.postLoginRoute;
        input.impersonatingOrStarting = ref.read(impersonationProvider).isImpersonatingOrStarting();
        input.adminNav = appAdminNavLookup();
        return input;
    };
    // The action is a variant and each branch returns after handling its kind, so the log line at
    // the end is reached only by a kind without a branch. Boot and the open PO are acted on at
    // once, while the seller PO and the video link wait for the next turn of the event loop.
    env.runAction = [](Ref& ref, const RouterAction& action) {
        if (const auto* boot = std::get_if<BootStartRequest>(&action)) {
            // Launched without waiting, so the redirect does not hold on for boot to finish.
            // afterFirstFrame in appParts makes the same call without a location, so ensureStarted
            // has to cope with being asked more than once.
            launchDetached(QStringLiteral("boot"), ref.read(bootProvider).ensureStarted(boot->resumeLocation));
            return;
        }
        if (const auto* open = std::get_if<PendingOpenPo>(&action)) {
            ref.read(pendingOpenPoProvider).set(open->poNumber);
            return;
        }
        if (const auto* seller = std::get_if<PendingSellerOrderPo>(&action)) {
            // Queued so the redirect that asked for it finishes first.
            QPointer<ProviderContainer> c = &ref.container();
            // Copied out because `action` is only a reference for the length of this call, while
            // the timer fires after it has returned. The container is held by QPointer for the
            // same reason: if it is gone by then, the hand-over is dropped.
            const QString po = seller->poNumber;
            QTimer::singleShot(0, [c, po] {
                if (c)
                    c->read(pendingSellerOrderPoProvider).set(po);
            });
            return;
        }
        if (const auto* video = std::get_if<PendingVideoDeepLink>(&action)) {
            // Queued so the redirect that asked for it finishes first.
            QPointer<ProviderContainer> c = &ref.container();
            // The id comes from a URL and is decoded before it is queued, so the session gets
            // plain text: "a%20b" becomes "a b". fromPercentEncoding takes bytes, hence the UTF-8
            // step.
            const QString id = QUrl::fromPercentEncoding(video->videoId.toUtf8());
            QTimer::singleShot(0, [c, id] {
                if (c)
                    c->read(videoLibrarySessionProvider).setPendingDeepLink(id);
            });
            return;
        }
        qCInfo(lcApp) << "[router] no handler yet for a mail-link hand-over";
    };
    // Leaving "/order-management" while an order is edited asks first.
    env.confirmLeave = [](Ref& ref, const RouteMatch&) { return confirmLeaveOrderManagementEditFor(ref.container()); };
    // The listeners ignore the old and new values and merely ask for a refresh, since readInput
    // fetches everything again. A login change thus also picks up the boot and impersonation state
    // of that moment.
    env.listenRefreshSources = [](Ref& ref, std::function<void()> refresh) {
        ref.listen(bootProvider, [refresh](const BootState&, const BootState&) { refresh(); });
        ref.listen(loginAuthProvider, [refresh](const LoginAuthState&, const LoginAuthState&) { refresh(); });
        ref.listen(impersonationProvider, [refresh](const std::optional<ImpersonationState>&,
                                                    const std::optional<ImpersonationState>&) { refresh(); });
    };
    return env;
}

} // namespace

// The hooks look up the feed at each call instead of storing it, so they work on whatever the
// container holds at that time. They keep a raw container pointer and must not be called once the
// container is destroyed.
std::shared_ptr<const NotificationChannelHooks> notificationChannelHooksFor(ProviderContainer& container)
{
    ProviderContainer* c = &container;
    auto hooks = std::make_shared<NotificationChannelHooks>();
    hooks->clear = [c] { c->read(notificationRealtimeFeedProvider).clear(); };
    // The hook takes the seller flag first and the feed takes the user id first. A bool and an
    // integer convert into each other silently, so passing them straight through in the same order
    // would compile and connect the wrong channel.
    hooks->connect = [c](bool isSeller, std::int64_t userId) {
        c->read(notificationRealtimeFeedProvider).connect(userId, isSeller);
    };
    hooks->awaitConnected = [c]() -> QCoro::Task<void> {
        co_await c->read(notificationRealtimeFeedProvider).awaitConnected(c->read(schedulerProvider), 3000);
    };
    return hooks;
}

std::vector<ProviderOverride> appProviderOverrides(platform::NativePlugins* plugins)
{
    std::vector<ProviderOverride> overrides;
    // Without plugins, or with plugins that offer no deep-link stream, no override is added and
    // deepLinkStreamProvider keeps its own default.
    if (plugins && plugins->deepLinks()) {
        platform::DeepLinkStream* stream = plugins->deepLinks();
        // The provider wants a shared_ptr, but the stream belongs to the plugins. The empty
        // deleter makes the last copy let go of the pointer without deleting the stream.
        overrides.push_back(deepLinkStreamProvider.overrideWithValue(
            std::shared_ptr<platform::DeepLinkStream>(stream, [](platform::DeepLinkStream*) {})));
    }
    // These overrides are factories because no container exists yet when the list is made. The
    // draft hand-off and the notification hooks are bound through Ref to the container that reads
    // them, so each container gets its own.
    overrides.push_back(routerEnvironmentProvider.overrideWith(
        [](Ref&) { return std::make_shared<RouterEnvironment>(appRouterEnvironment()); }));
    overrides.push_back(bomDraftHandoffProvider.overrideWith([](Ref& ref) { return appBomDraftHandoff(ref.container()); }));
    overrides.push_back(notificationChannelHooksProvider.overrideWith([](Ref& ref) {
        return std::make_shared<ValueNotifier<std::shared_ptr<const NotificationChannelHooks>>>(
            notificationChannelHooksFor(ref.container()));
    }));
    return overrides;
}

// The builders registered here run later, when a route is shown. They take the container and
// router from the ScreenContext they are given and capture nothing, so the registrations hold no
// pointer that could go stale.
void registerAppScreens(ProviderContainer& container)
{
    ScreenRegistry& screens = container.read(screenRegistryProvider);
    // A routed page with a help target plays its help video when hovered in help mode.
    const QPointer<ProviderContainer> hoverContainer = &container;
    screens.setHoverVideoTarget([hoverContainer](QWidget* page, const QString& id) -> QWidget* {
        // Once the container is gone there is nothing to read the video from, so the page gets no
        // hover target. Callers have to accept the null.
        return hoverContainer ? new HoverVideoTarget(*hoverContainer, id, page) : nullptr;
    });
    screens.registerScreen(QStringLiteral("boot"), [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
        return createBootScreen(*context.container);
    });
    screens.registerScreen(QStringLiteral("login"), [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
        return new LoginScreen(*context.container);
    });
    registerAccountScreens(screens);
    registerOnboardingScreens(screens);
    screens.registerScreen(QStringLiteral("home"), [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
        return createInstantPriceSearchScreen(*context.container);
    });
    screens.registerScreen(QStringLiteral("create-po"), [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
        return createPurchasingScreen(*context.container, context.router);
    });
    screens.registerScreen(QStringLiteral("quote"), [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
        return createQuotingScreen(*context.container, context.router);
    });
    // Among the screens registered inline here, this one alone uses the match: `extra` carries
    // data from the navigation into the extractor.
    screens.registerScreen(QStringLiteral("bom-upload"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        return createBomPdfExtractorScreen(*context.container, context.router, match.extra);
    });
    screens.registerScreen(QStringLiteral("order-management"),
                           [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
                               return createOrderManagementScreen(*context.container, context.router);
                           });
    registerSellerScreens(screens);
    registerBuyerSettingsScreens(screens);
    registerSearchResultScreen(screens);
    registerDeletedItemsScreen(screens);
    registerSellerSettingsScreens(screens);
    registerVideoLibraryScreens(screens);
    registerAdminGridScreens(screens);
    registerSendInvoiceEmailScreens(screens);
    registerAdminOrderActionScreens(screens);
    registerAdminPaymentsScreens(screens);
    registerEmailTemplateScreens(screens);
    registerEmailToolScreens(screens);
    registerReferenceDataScreens(screens);
    registerHolidayListScreens(screens);
    registerCheckoutConfigScreens(screens);
    registerBundleMultiplierScreen(screens);
    registerProductListingScreen(screens);
    registerRevertReferenceDataScreen(screens);
    registerOrderCancellationScreen(screens);
    registerDownloadLogsScreen(screens);
    registerSafeImageKitScreen(screens);
    registerAdminVideoScreens(screens);
    registerAdminTooltipScreens(screens);
    registerAdminVideoMappingsScreen(screens);
    registerAdminChatScreens(screens);
    registerUpdateSecurityScreen(screens);
    registerCompaniesScreens(screens);
    registerTenantsScreens(screens);
    registerExternalApiKeyScreens(screens);
    // Last: admin routes without a screen of their own show the admin placeholder.
    registerAdminFrameScreens(screens);
}

DesktopPlatformSeams appPlatformSeams(ProviderContainer& container)
{
    DesktopPlatformSeams seams;
    // Read once, so the seams keep the environment that was set when they were made. Branding is
    // handled differently below: it is read on demand and can be listened to.
    seams.env = container.read(appEnvProvider).state();
    seams.registerUrlScheme = [](AppEnv env) { registerUrlScheme(env); };
    seams.startTray = [](const ClientConfig& branding, AppEnv env) {
        // The flush is set before the tray starts, so the tray is never running without it and a
        // quit from there cannot skip it.
        TrayController::instance().setBeforeQuit(flushLiveAppBeforeQuit);
        TrayController::instance().start(branding, env);
    };
    ValueNotifier<ClientConfig>* branding = &container.read(brandingClientProvider);
    seams.currentBranding = [branding] { return branding->state(); };
    seams.listenBranding = [branding](std::function<void(const ClientConfig&)> onBranding) {
        // The notifier reports the old and the new value, while the platform side wants only the
        // new one. The handle is returned so that the caller decides how long the listener lives.
        return branding->listen([onBranding](const ClientConfig&, const ClientConfig& next) { onBranding(next); });
    };
    // The test host leaves the user's autostart entries alone.
    if (!isHeadlessTestHost()) {
        PreferenceStore* preferences = &container.read(preferenceStoreProvider);
        // In the test host this member stays unset, so the platform start must test it before
        // calling. The body awaits nothing; co_return is there to make the lambda a coroutine that
        // yields the Task the seam asks for.
        seams.ensureLaunchAtLoginRegistered = [preferences]() -> QCoro::Task<void> {
            ensureLaunchAtLoginRegistered(*preferences);
            co_return;
        };
    }
    return seams;
}

namespace {

// Both gates are passed as functions because each must wrap a child widget that the chrome
// supplies while it builds its layers. The toast overlay needs no child and is obtained up front.
DesktopChrome* wrapInDesktopChrome(ShellContext& context, ProviderContainer& container, QWidget* content,
                                   QWidget* parent)
{
    DesktopChromeSeams seams;
    ProviderContainer* c = &container;
    seams.updateGate = [c](QWidget* child) -> QWidget* { return new AppUpdateGate(child, *c); };
    seams.legacyAppRemovalGate = [c](QWidget* child) -> QWidget* { return new LegacyAppRemovalGate(child, *c); };
    seams.toastOverlay = appToastOverlay(container);
    return new DesktopChrome(context, container.read(restartFlushRegistryProvider), container.read(schedulerProvider),
                             content, std::move(seams), parent);
}

} // namespace

QWidget* buildRoutedApp(ProviderContainer& container, QWidget* parent)
{
    // Lives as long as the chrome (its last child), so it outlives the shell.
    auto context = std::make_unique<AppShellContext>(container);
    // Screens and shell frame must be in the registry before startRouter below, because starting
    // the router builds the first page from them.
    registerAppScreens(container);
    container.read(screenRegistryProvider).setShellFrame(appShellFrame(*context, &container));

    // The first page is built once the chrome's layers hold the view: each
    // layer reparents what it wraps, and with the page inside, every move
    // polished the page's whole widget tree again under the style sheet.
    AppNavigatorView* view = createAppNavigatorView(container, nullptr, AppNavigatorView::Start::later);
    auto* chrome = wrapInDesktopChrome(*context, container, view, parent);
    view->startRouter();
    AppRouter& router = container.read(appRouterProvider);
    // The view is the connection's context object, so recording stops by itself when the view is
    // destroyed, even if the router lives on.
    QObject::connect(&router, &AppRouter::locationChanged, view,
                     [](const QString& location) { RaygunService::recordScreen(location); });
    QPointer<AppNavigatorView> guard(view);
    QPointer<AppRouter> routerGuard(&router);
    // This callback is stored outside the widget tree and may be called after the tree is gone.
    // The guard then turns the call into nothing.
    setAuthNavigator([routerGuard](const QString& location) {
        if (routerGuard)
            routerGuard->go(location);
    });
    // The first callback tells whether a location matches a known route, so a caller can test it
    // without navigating. The second navigates only while the view exists and relies on the router
    // living at least as long as the view.
    appNavigatorKey().attach(view, AppNavigator{
        [](const QString& location) { return matchLocation(location).has_value(); },
        [&router, guard](const QString& location) {
            if (guard)
                router.go(location);
        },
    });

    // Up to here the unique_ptr frees the context if a step throws; now the chrome owns it.
    // QObject deletes its children in the order they were added, so anything parented to the
    // chrome after this line would be destroyed after the context and must not use it.
    context.release()->setParent(chrome);
    return chrome;
}

// Called for each build of the app, so every build gets its own platform and orders handles. The
// callbacks receive the container as a parameter, and only `appView` is shared between builds.
VelkAppParts appParts(QWidget* appView)
{
    VelkAppParts parts;
    parts.routedApp = [](ProviderContainer& container, QWidget* parent) -> QWidget* {
        return buildRoutedApp(container, parent);
    };
    // The tray follows branding changes while this build of the app lives.
    auto platform = std::make_shared<ListenerHandle>();
    // Starts empty and is filled by platformInit. The closure shares ownership, so the order
    // wiring stays installed as long as the parts hold that closure.
    auto orders = std::make_shared<std::vector<std::shared_ptr<void>>>();
    parts.platformInit = [appView, platform, orders](ProviderContainer& container) {
        if (appView)
            AppWindow::instance().attach(appView);
        *platform = desktopPlatformInit(appPlatformSeams(container));
        AppLinkGate& gate = container.read(appLinkGateProvider);
        // Gives the gate the state that already holds. Later changes reach it through the listener
        // that keepAlive sets up, and both are needed.
        gate.setMaintenanceVisible(container.read(maintenanceVisibleProvider).state());
        {
            QPointer<ProviderContainer> offered = &container;
            // The reader separates "not known" from "none": nullopt means the container is gone,
            // the seller orders were never created or they have no data yet, while an empty vector
            // means they are loaded and there are none. A caller must not treat the two alike.
            gate.setOfferedOrdersReader([offered]() -> std::optional<std::vector<OfferedOrderClaim>> {
                // `exists` is asked before `read`, so that a mere question about offered orders
                // does not itself bring the seller orders into being.
                if (!offered || !offered->exists(sellerOrdersProvider.key()))
                    return std::nullopt;
                const SellerOrdersState& s = offered->read(sellerOrdersProvider).state();
                if (!s.hasData())
                    return std::nullopt;
                std::vector<OfferedOrderClaim> out;
                out.reserve(s.orders.size());
                for (const SellerOrder& o : s.orders)
                    out.push_back({o.buyerPoNumber, o.isPending(), o.isReadyToClaim()});
                return out;
            });
        }

        // The login's loaders and recovery read this build of the container.
        ProviderContainer* c = &container;
        // The loaders are matched by position: product catalogue, tag mapping, reference data. All
        // three lambdas have the same signature, so the compiler would not notice a swap.
        installBootstrapDataLoaders(BootstrapDataLoaders{
            [c]() -> QCoro::Task<void> { co_await fetchProductCatalogStep(*c); },
            [c]() -> QCoro::Task<void> { co_await fetchProductTagMappingStep(*c); },
            [c]() -> QCoro::Task<void> { co_await fetchReferenceDataStep(*c); },
        });
        // Recovery depends on the Supabase client, so a run in which the client was not
        // initialised goes on without it.
        if (SupabaseClient::isInitialized())
            installAuthRecovery(container);
        installBeforeSessionRestore(endImpersonationLeftByRestart);
        *orders = installOrderWiring(container);
        installAccountSetupCard(container);
    };
    parts.afterFirstFrame = [](ProviderContainer& container) {
        launchDetached(QStringLiteral("boot"), container.read(bootProvider).ensureStarted());
    };
    // Returns handles of different types as shared_ptr<void>. Each still remembers its real
    // deleter, so dropping the vector ends every subscription properly. The listeners capture the
    // container by reference, so the vector has to be dropped before the container is destroyed.
    parts.keepAlive = [](ProviderContainer& container) {
        std::vector<std::shared_ptr<void>> held;
        // The value of the watched provider is not used here. Holding the subscription is the
        // point, as it keeps the drain, and likewise the deep-link listener below, in use without
        // any widget watching them.
        held.push_back(std::make_shared<ProviderSubscription<AppLinkDrain>>(container.watch(appLinkDrainProvider)));
        held.push_back(
            std::make_shared<ProviderSubscription<DeepLinkListener>>(container.watch(deepLinkListenerProvider)));
        held.push_back(installNotificationWiring(container));
        auto& maintenance = container.read(maintenanceVisibleProvider);
        auto link = std::make_shared<ListenerHandle>(maintenance.listen([&container](const bool&, const bool& now) {
            container.read(appLinkGateProvider).setMaintenanceVisible(now);
        }));
        held.push_back(link);
        auto& login = container.read(loginAuthProvider);
        held.push_back(std::make_shared<ListenerHandle>(login.listen(
            [&container](const LoginAuthState&, const LoginAuthState& now) {
                // A known user is not enough: with a user present but sessionReady still false,
                // the gate is told "not logged in". It is told again on the login change that
                // makes the session ready.
                container.read(appLinkGateProvider).setLoggedIn(now.user.has_value() && now.sessionReady);
            },
            true)));
        return held;
    };
    parts.title = [](ProviderContainer& container) {
        return container.read(brandingClientProvider).state().displayName(container.read(appEnvProvider).state());
    };
    return parts;
}

} // namespace ferrolyn
