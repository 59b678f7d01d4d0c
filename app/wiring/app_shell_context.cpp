/*
 * Adapts the app's providers to the ShellContext interface and builds the frame in which the
 * desktop shell shows its pages. Changes arrive through container watches and leave as
 * ShellContext signals; login and panel changes first pass through followLogin() and
 * followPanels(), which keep a copy and signal only when it differs. Commands go the other way,
 * into the holders, and panel commands come back as such a change. Longer work is launched
 * detached, so the shell does not wait for it. The functions at the end wrap a page in the shell,
 * its panels and the toasts, with sizes read on demand.
 */
#include "wiring/app_shell_context.h"

#include "ui/desktop/chrome/header_client_logo.h"

#include "wiring/app_restart.h"
#include "features/seller_orders/viewed_orders_badge.h"
#include "features/hover_video/hover_video_session.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"
#include "features/invite_team/invite_team.h"
#include "features/onboarding/onboard_source_survey.h"
#include "ui/desktop/onboarding/how_did_you_hear_dialog.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/video_library/video_library_pip_overlay.h"
#include "features/notifications/in_app_notifications.h"
#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/desktop/invite_team/invite_team_panel.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/notifications/in_app_notification_panel.h"
#include "ui/desktop/notifications/notification_toast.h"
#include "ui/desktop/shell/desktop_chrome.h"
#include "ui/desktop/shell/restart_flush.h"
#include "ui/responsive/ui_scale.h"
#include "core/providers/core_providers.h"

#include "wiring/app.h"

#include <QApplication>
#include "core/async/async.h"
#include "core/logging/logging.h"
#include "core/navigation/app_navigator_key.h"
#include "core/network/connectivity_signals.h"
#include "core/router/router_providers.h"
#include "core/window/window_controls.h"
#include "features/app_bootup/boot_notifier.h"
#include "features/app_bootup/security_header_initializer.h"
#include "features/admin/users/impersonation.h"
#include "features/app_status/app_status.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/global_search/global_search.h"
#include "ui/desktop/global_search/global_search_open.h"
#include "features/order_management/edit/order_edit_leave.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/shell/authenticated_shell.h"
#include "ui/desktop/shell/shell_provider_feed.h"

namespace ferrolyn {

// Only the fields copied here reach the shell. followLogin() compares these copies, so a login
// change outside them does not count as a new user.
std::optional<ShellUser> shellUserOf(const LoginAuthState& login)
{
    if (!login.user)
        return std::nullopt;
    const PostLoginUser& u = *login.user;
    return ShellUser{u.firstName, u.emailId, u.companyName, u.isSeller(), u.isAdmin(), u.canImpersonate};
}

AppShellContext::AppShellContext(ProviderContainer& container, QObject* parent)
    : ShellContext(parent), m_container(container), m_router(&container.read(appRouterProvider)),
      m_feed(new ShellProviderFeed(container, this))
{
    // Signals are chained straight to signals where the context has nothing to compute; the shell
    // then reads the new value through the getters.
    connect(m_router, &AppRouter::locationChanged, this, &ShellContext::locationChanged);
    connect(m_feed, &ShellProviderFeed::statusChanged, this, &ShellContext::statusChanged);
    connect(m_feed, &ShellProviderFeed::clientChanged, this, &ShellContext::clientChanged);
    connect(&container.read(howDidYouHearSurveyVisibleProvider), &NotifierBase::changed, this,
            &ShellContext::surveyFlagChanged);

    // The watch callback receives the holder to connect to. The unique connection keeps a second
    // call with the same holder from delivering each change twice; Qt supports that only for
    // member functions, which is why the targets here are no lambdas.
    const auto status = [this](NotifierBase& holder) {
        connect(&holder, &NotifierBase::changed, this, &ShellContext::statusChanged, Qt::UniqueConnection);
    };
    // m_held keeps the subscriptions for the life of the context, and with them the watched
    // holders stay in use.
    m_held.push_back(std::make_shared<ProviderSubscription<AppStatusNotifier>>(container.watch(appStatusProvider, status)));
    m_held.push_back(
        std::make_shared<ProviderSubscription<ValueNotifier<bool>>>(container.watch(maintenanceVisibleProvider, status)));
    m_held.push_back(
        std::make_shared<ProviderSubscription<ImpersonationNotifier>>(container.watch(impersonationProvider, status)));
    // Login goes through followLogin() instead of directly to a signal, because the unread watch
    // and the invite sender have to be brought up to date with it.
    m_held.push_back(std::make_shared<ProviderSubscription<LoginAuthNotifier>>(
        container.watch(loginAuthProvider, [this](NotifierBase& holder) {
            connect(&holder, &NotifierBase::changed, this, &AppShellContext::followLogin, Qt::UniqueConnection);
        })));
    // Stored before followLogin() runs for the first time, so that call finds the user unchanged
    // and the constructor does not announce a new one.
    m_user = shellUserOf(container.read(loginAuthProvider).state());
    m_held.push_back(std::make_shared<ProviderSubscription<GlobalSearchNotifier>>(
        container.watch(globalSearchProvider, [this](NotifierBase& holder) {
            connect(&holder, &NotifierBase::changed, this, &ShellContext::searchChanged, Qt::UniqueConnection);
        })));

    // The panel flags and the bell's count follow the panels' own holders.
    const auto panels = [this](NotifierBase& holder) {
        connect(&holder, &NotifierBase::changed, this, &AppShellContext::followPanels, Qt::UniqueConnection);
    };
    // The three panel holders share one slot, which reads all of them again; it does not matter
    // which one changed.
    m_held.push_back(std::make_shared<ProviderSubscription<InAppNotificationPanelNotifier>>(
        container.watch(inAppNotificationPanelOpenProvider, panels)));
    m_held.push_back(std::make_shared<ProviderSubscription<InviteTeamPanelNotifier>>(
        container.watch(inviteTeamPanelOpenProvider, panels)));
    m_held.push_back(std::make_shared<ProviderSubscription<HoverVideoSessionNotifier>>(
        container.watch(hoverVideoSessionProvider, panels)));
    // The seller's preview and claim counts follow the offered orders and the viewed list.
    m_held.push_back(std::make_shared<ProviderSubscription<ValueNotifier<SellerBadgeCounts>>>(
        container.watch(sellerBadgeCountsProvider, [this](NotifierBase& holder) {
            connect(&holder, &NotifierBase::changed, this, &ShellContext::countsChanged, Qt::UniqueConnection);
        })));
    // The first call takes over the panel flags as they stand. followLogin() then adds the unread
    // watch if a session is already there, and runs followPanels() once more for the count.
    followPanels();
    followLogin();
    // The order-management badges follow the order cards.
    m_held.push_back(std::make_shared<ProviderSubscription<OrderManagementSideNavCountsNotifier>>(
        container.watch(orderManagementSideNavCountsProvider, [this](NotifierBase& holder) {
            connect(&holder, &NotifierBase::changed, this, &ShellContext::countsChanged, Qt::UniqueConnection);
        })));
}

// Nothing is cached here. The four counts are read from two holders at each call, and a change in
// either holder raises countsChanged.
SideNavCounts AppShellContext::sideNavCounts() const
{
    const OrderManagementSideNavCounts om = m_container.read(orderManagementSideNavCountsProvider).state();
    SideNavCounts counts;
    counts.disputes = om.ordersInDispute;
    counts.chats = om.ordersWithUnreadChat;
    const SellerBadgeCounts seller = m_container.read(sellerBadgeCountsProvider).state();
    counts.preview = seller.preview;
    counts.claims = seller.claim;
    return counts;
}

void AppShellContext::followPanels()
{
    // Starting from the current flags keeps any field that is not set below, and lets setPanels()
    // compare the whole set.
    ShellPanelFlags next = m_panels;
    next.notificationsOpen = m_container.read(inAppNotificationPanelOpenProvider).state();
    next.inviteOpen = m_container.read(inviteTeamPanelOpenProvider).state();
    next.helpVideosEnabled = m_container.read(hoverVideoSessionProvider).state().enabled;
    // The count (and the list behind it) exists only while a user is signed in.
    next.unreadNotificationCount = m_unreadWatch ? m_unreadWatch->get().state() : 0;
    setPanels(next);
}

AppShellContext::~AppShellContext() = default;

void AppShellContext::followLogin()
{
    // The notification list loads when it is first watched: only with a session.
    const LoginAuthState& login = m_container.read(loginAuthProvider).state();
    // A user alone is not enough: until the session is ready, the notification list must not start
    // to load.
    const bool signedIn = login.user.has_value() && login.sessionReady;
    // The watch itself marks the state, so repeated login changes within one session neither
    // create it again nor reload the list.
    if (signedIn && !m_unreadWatch) {
        m_unreadWatch = std::make_shared<ProviderSubscription<ValueNotifier<int>>>(
            m_container.watch(unreadInAppNotificationCountProvider, [this](NotifierBase& holder) {
                connect(&holder, &NotifierBase::changed, this, &AppShellContext::followPanels, Qt::UniqueConnection);
            }));
        followPanels();
    } else if (!signedIn && m_unreadWatch) {
        // The watch has to go first, because followPanels() takes the missing watch as a count of
        // 0. A signed-out shell therefore shows no old number.
        m_unreadWatch.reset();
        followPanels();
    }
    auto next = shellUserOf(m_container.read(loginAuthProvider).state());
    // The invite panel sends as the signed-in user.
    std::optional<QString> sender;
    // An empty address is passed on as no sender, the same as when nobody is signed in.
    if (next && !next->email.isEmpty())
        sender = next->email;
    // Written before the comparison below, since the first call from the constructor always finds
    // the user unchanged and would otherwise leave the sender unset.
    m_container.read(inviteSenderEmailProvider).set(sender);
    if (next == m_user)
        return;
    // Stored before the signal, so a listener that calls user() already gets the new one.
    m_user = std::move(next);
    Q_EMIT userChanged();
}

QString AppShellContext::location() const { return m_router ? m_router->location() : QString(); }

// Gives the copy followLogin() stored last, not the live login state, so the value and userChanged
// stay in step.
std::optional<ShellUser> AppShellContext::user() const { return m_user; }

ClientConfig AppShellContext::clientConfig() const { return m_feed->clientConfig(); }

AppEnv AppShellContext::appEnv() const { return m_feed->appEnv(); }

ShellStatus AppShellContext::status() const
{
    // The feed fills in its part first, and the app status, maintenance and impersonation fields
    // are then written over it. A field set in both places takes its value from here.
    ShellStatus s = m_feed->fill(ShellStatus{});
    const AppStatusState& app = m_container.read(appStatusProvider).state();
    s.maintenanceVisible = m_container.read(maintenanceVisibleProvider).state();
    s.maintenanceTitle = app.status.title;
    s.maintenanceMessage = app.status.message;
    s.statusChecking = app.checking;
    // The state is empty when nobody is being impersonated; the two fields below then stay as the
    // feed left them.
    if (const auto& impersonation = m_container.read(impersonationProvider).state()) {
        s.impersonatedEmail = impersonation->impersonatedEmail;
        const LoginAuthState& login = m_container.read(loginAuthProvider).state();
        // The terms are checked against the login's current user, and without a user the answer is
        // false.
        s.impersonatedNeedsTnc = login.user && login.user->needsTncAcceptance();
    }
    return s;
}

// --- navigation

void AppShellContext::go(const QString& location)
{
    if (m_router)
        m_router->go(location);
}

void AppShellContext::navigateHeaderDestination(const QString& destination, const QString& fallback)
{
    // The namespace is spelled out because the plain name would find this method and not the free
    // function. Note the order: the free function takes the fallback before the destination.
    ferrolyn::navigateHeaderDestination(m_container, fallback, destination);
}

bool AppShellContext::hasNavigator() const { return appNavigatorKey().currentContext() != nullptr; }

void AppShellContext::rememberNonHeaderRoute(const QString& path)
{
    m_container.read(lastNonHeaderRouteProvider).onRouteChanged(path);
}

// --- global search: the app-wide search holder, as the header shows it

ShellSearchState AppShellContext::search() const
{
    // Builds a fresh snapshot at each call. The category labels come from the holder itself, the
    // other fields from its state.
    GlobalSearchNotifier& holder = m_container.read(globalSearchProvider);
    const GlobalSearchState& state = holder.state();
    ShellSearchState s;
    s.searchText = state.searchText;
    s.selectedCategoryLabel = state.selectedCategoryLabel;
    s.categoryLabels = holder.categoryLabels();
    s.isDropdownOpen = state.isDropdownOpen();
    // The header shows one loading sign for two cases: the search is still warming up, or a query
    // is under way.
    s.isLoading = state.showWarmupLoading || state.isPending;
    s.resultGroups = state.results.groupsForDisplay();
    s.visibleItems = state.visibleItems();
    s.selectedIndex = state.selectedIndex;
    s.selectedItem = state.selectedItem();
    return s;
}

void AppShellContext::searchTextChanged(const QString& text)
{
    m_container.read(globalSearchProvider).onTextChanged(text);
}

void AppShellContext::selectSearchCategory(const QString& label)
{
    m_container.read(globalSearchProvider).selectCategory(label);
}

void AppShellContext::moveSearchSelection(int step) { m_container.read(globalSearchProvider).moveSelection(step); }

void AppShellContext::closeSearchDropdown() { m_container.read(globalSearchProvider).closeDropdown(); }

void AppShellContext::syncSearchCategoryToRoute(const QString& path)
{
    m_container.read(globalSearchProvider).syncCategoryToRoute(path);
}

void AppShellContext::storeSearchSelection(const GlobalSearchResultItem& item)
{
    m_container.read(globalSearchSelectionProvider).set(item);
}

void AppShellContext::selectSearchHitInFeature(const GlobalSearchResultItem& item)
{
    selectGlobalSearchHitInFeature(m_container, item);
}

// --- panels

void AppShellContext::setPanels(ShellPanelFlags next)
{
    // followPanels() runs for any change in the watched holders, including ones that leave the
    // flags alone; the comparison keeps those from redrawing the panels.
    if (next == m_panels)
        return;
    m_panels = next;
    Q_EMIT panelsChanged();
}

void AppShellContext::toggleNotificationPanel()
{
    // m_panels is not touched here. The holder's change comes back through followPanels(), so the
    // flag cannot drift from the holder that other code may also toggle.
    m_container.read(inAppNotificationPanelOpenProvider).toggle();
}

void AppShellContext::toggleInvitePanel()
{
    m_container.read(inviteTeamPanelOpenProvider).toggle();
}

void AppShellContext::setHelpVideosEnabled(bool on)
{
    // The flag follows the hover-video session (followPanels).
    m_container.read(hoverVideoSessionProvider).setEnabled(on);
}

void AppShellContext::hoverTargetEntered(const QString& elementId)
{
    // The header's and side navigation's targets play as the page's do.
    m_container.read(hoverVideoSessionProvider).onTargetEnter(elementId);
}

void AppShellContext::hoverTargetExited() { m_container.read(hoverVideoSessionProvider).onTargetExit(); }

// --- side navigation, logout

namespace {

// Leaving for an order screen starts it on a fresh draft; not awaited.
QCoro::Task<void> flushAndResetMode(QPointer<ProviderContainer> container, PoMode mode)
{
    // The task is launched detached and may find its container gone; it then ends without doing
    // anything.
    if (container)
        co_await container->read(purchaseOrderControllerProvider(mode)).flushAndReset();
}

QCoro::Task<void> resetPriceSearch(QPointer<ProviderContainer> container)
{
    if (container)
        co_await resetInstantPriceSearchToInitial(*container, true);
}

} // namespace

void AppShellContext::startWork(ShellWork work)
{
    // The flush and reset tasks get a guarded pointer, since they are not awaited and a restart
    // may remove the container.
    const QPointer<ProviderContainer> container = &m_container;
    // Each case returns, so the log line after the switch is reached only by a value that has no
    // case.
    switch (work) {
    case ShellWork::flushQuoteDraft:
        launchDetached(QStringLiteral("side navigation quote flush"), flushAndResetMode(container, PoMode::Quote));
        return;
    case ShellWork::flushPurchaseDraft:
        launchDetached(QStringLiteral("side navigation purchase flush"),
                       flushAndResetMode(container, PoMode::Purchase));
        return;
    case ShellWork::resetPriceSearch:
        launchDetached(QStringLiteral("side navigation price search reset"), resetPriceSearch(container));
        return;
    case ShellWork::selectMostRecentOrder:
        // With no order in the list there is no id, and nothing is launched.
        if (const std::optional<QString> id = mostRecentOrderId(m_container.read(orderManagementListItemsProvider).state()))
            launchDetached(QStringLiteral("side navigation most recent order"), selectOrderManagementOrder(m_container, *id));
        return;
    }
    qCInfo(lcApp).noquote() << "[shell] no feature takes side-navigation work" << int(work) << "yet";
}

QCoro::Task<bool> AppShellContext::confirmLeaveOrderManagement()
{
    return confirmLeaveOrderManagementEditFor(m_container);
}

QCoro::Task<void> AppShellContext::performLogout(QString path)
{
    return performUserLogout(m_container, std::move(path));
}

void AppShellContext::startSecurityHeader(const QString& clientId)
{
    launchDetached(QStringLiteral("security header"),
                   m_container.read(securityHeaderInitProvider).ensureReadyForClient(clientId));
}

bool AppShellContext::surveyFlag() const
{
    return m_container.read(howDidYouHearSurveyVisibleProvider).state();
}

QStringList AppShellContext::surveyOptions() const
{
    // Only the display texts are given out. showSurvey() reads the options again, because the
    // dialog takes whole options and not texts.
    QStringList shown;
    for (const OnboardSourceOption& option : onboardSourceOptions(m_container))
        shown << option.display;
    return shown;
}

bool AppShellContext::shouldShowSurvey() const
{
    return ferrolyn::shouldShowSurvey(m_container);
}

QCoro::Task<void> AppShellContext::showSurvey(QStringList, std::shared_ptr<ValueNotifier<bool>> visibility,
                                              std::function<void(const QString&)> onSubmit)
{
    // There is no active window while another application has the focus, so the fallback looks for
    // a visible top-level window that contains the widget named appRoot. If that fails too, the
    // dialog is given a null host.
    QWidget* host = QApplication::activeWindow();
    if (!host) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->findChild<QWidget*>(QStringLiteral("appRoot"))) {
                host = top;
                break;
            }
    }
    // The task ends only when the survey call has finished, so a caller that awaits showSurvey()
    // waits for it.
    co_await showHowDidYouHearSurvey(host, onboardSourceOptions(m_container), visibility, onSubmit);
}

void AppShellContext::submitOnboardSource(const QString& value)
{
    // Qualified with the namespace for the same reason as the header navigation: the free function
    // shares this method's name.
    launchDetached(QStringLiteral("onboard source"), ferrolyn::submitOnboardSource(m_container, value));
}

void AppShellContext::hideSurvey()
{
    // Hiding goes through the holder, whose change raises surveyFlagChanged, so surveyFlag() and
    // the signal agree.
    m_container.read(howDidYouHearSurveyVisibleProvider).hide();
}

// --- status overlays

void AppShellContext::restartApp() { RestartWidget::restartApp(); }

void AppShellContext::retryBoot() { launchDetached(QStringLiteral("boot retry"), m_container.read(bootProvider).retryBoot()); }

void AppShellContext::clearRealtimeGaveUp() { m_container.read(socketDisconnectAfterMaxRetriesProvider).clear(); }

void AppShellContext::recheckAppStatus()
{
    launchDetached(QStringLiteral("maintenance check"), m_container.read(appStatusProvider).recheck(true));
}

void AppShellContext::exitImpersonation()
{
    launchDetached(QStringLiteral("impersonation exit"), m_container.read(impersonationProvider).exit());
}

// --- window

void AppShellContext::minimizeWindow() { minimizeAppWindow(); }

void AppShellContext::closeWindow() { closeAppWindow(); }

void AppShellContext::toggleMaximizeWindow() { toggleMaximizeAppWindow(); }

void AppShellContext::startWindowMove(const QPoint&) { startAppWindowMove(); }

namespace app_shell_context_detail {

// The grid and the header height are window pixels; the panels place
// themselves in base units and scale once.
double toBaseUnits(const QWidget* widget, double pixels)
{
    // At a factor of 1.25, 250 window pixels become 200 base units. A factor of zero or less
    // leaves the pixels as they are, which also avoids a division by zero.
    const double f = UiScale::of(widget);
    return f > 0 ? pixels / f : pixels;
}

std::optional<DesktopLayoutMetrics> gridInBaseUnits(const QWidget* area)
{
    // A null area and an area without a layout grid both give no metrics. The widths are converted
    // in this function's own copy, so the grid of the layout keeps its pixels.
    std::optional<DesktopLayoutMetrics> grid = area ? DesktopLayoutScope::maybeOf(area) : std::nullopt;
    if (!grid)
        return std::nullopt;
    grid->leftPanelWidth = toBaseUnits(area, grid->leftPanelWidth);
    grid->gapWidth = toBaseUnits(area, grid->gapWidth);
    grid->centerWidth = toBaseUnits(area, grid->centerWidth);
    grid->rightPanelWidth = toBaseUnits(area, grid->rightPanelWidth);
    return grid;
}

} // namespace app_shell_context_detail

std::function<double()> appHeaderHeightInBaseUnits(QWidget* widget)
{
    // The returned function may be called long after this one and may outlive the widget, so it
    // holds a guarded pointer. It measures at each call and so follows a change of scale or
    // header.
    QPointer<QWidget> guard(widget);
    return [guard] { return app_shell_context_detail::toBaseUnits(guard.data(), appHeaderHeight(guard.data())); };
}

// Returns a function that frames a child host each time it is called. Without a container the
// result is the bare shell, with no floating overlays, logo or panels. The container is captured
// as a plain pointer here, so it must outlive the returned function and the widgets it makes.
std::function<QWidget*(AppRouter& router, QWidget* childHost)> appShellFrame(ShellContext& context,
                                                                          ProviderContainer* container)
{
    ShellLayers layers;
    if (container) {
        // The help-video panel floats over the page area only.
        layers.pageOverlays.push_back([container](QWidget* host, ShellContext&) -> QWidget* {
            // The overlay keeps the metrics function and asks it later, when the host may be gone;
            // a null area then yields no metrics.
            QPointer<QWidget> area(host);
            auto metrics = [area]() -> std::optional<HoverVideoLayoutMetrics> {
                const std::optional<DesktopLayoutMetrics> grid = app_shell_context_detail::gridInBaseUnits(area.data());
                if (!grid)
                    return std::nullopt;
                return HoverVideoLayoutMetrics{grid->leftPanelWidth, grid->gapWidth, grid->centerWidth,
                                               grid->rightPanelWidth};
            };
            return new HoverVideoOverlay(*container, std::move(metrics), host);
        });
        // The library's picture-in-picture card floats above it, over every page.
        layers.pageOverlays.push_back([container](QWidget* host, ShellContext&) -> QWidget* {
            QPointer<QWidget> area(host);
            auto metrics = [area]() -> std::optional<VideoLibraryPipMetrics> {
                const std::optional<DesktopLayoutMetrics> grid =
                    area ? DesktopLayoutScope::maybeOf(area.data()) : std::nullopt;
                if (!grid)
                    return std::nullopt;
                return VideoLibraryPipMetrics{grid->leftPanelWidth, grid->gapWidth, grid->centerWidth,
                                              grid->rightPanelWidth};
            };
            return new VideoLibraryPipOverlay(*container, std::move(metrics), host);
        });
    }
    auto frame = authenticatedShellFrame(context, std::move(layers));
    return [frame, container](AppRouter&, QWidget* childHost) -> QWidget* {
        QWidget* shell = frame(childHost);
        if (!container)
            return shell;
        // Only an AuthenticatedShell has the header that carries the logo; any other widget from
        // the frame goes on without it.
        if (auto* framed = qobject_cast<AuthenticatedShell*>(shell))
            followClientLogo(*framed->header(), *container);
        // The panels exist only around the logged-in shell: the invite panel,
        // then the notification panel. Toasts sit in the chrome, over every screen.
        QPointer<QWidget> guard(shell);
        // One height function, measured on the shell, serves both panels, so they start at the
        // same distance from the top.
        const auto headerHeight = appHeaderHeightInBaseUnits(shell);
        InviteTeamPanelPlacement placement;
        placement.headerHeight = headerHeight;
        // Width and inset are given as functions because they change with the window; each call
        // measures the shell again and converts the result to base units.
        placement.rightWindowContentWidth = [guard] {
            return app_shell_context_detail::toBaseUnits(guard.data(), rightWindowContentWidth(guard.data()));
        };
        placement.rightWindowContentInset = [guard] {
            return app_shell_context_detail::toBaseUnits(guard.data(), rightWindowContentInset(guard.data()));
        };
        // Each overlay takes the widget before it as its child: the shell goes into the invite
        // panel, and that into the notification panel. The outermost one is returned, so the
        // caller must place this widget and not the shell.
        QWidget* invite = new InviteTeamPanelOverlay(*container, shell, placement);
        return new InAppNotificationPanelOverlay(*container, invite, headerHeight);
    };
}

ChromeWrapper appToastOverlay(ProviderContainer& container)
{
    QPointer<ProviderContainer> guard(&container);
    return [guard](QWidget* child) -> QWidget* {
        // The wrapper can be called after its container has gone; the child then comes back
        // unwrapped, without toasts.
        if (!guard)
            return child;
        // A restart from a toast lets open editors save first, while restartApp() of the shell
        // context rebuilds without that flush.
        AppRestartCallback restart = [] { return restartLiveAppAfterFlush(); };
        // Below the header of whichever screen is shown: the login's or the shell's.
        return new NotificationToastOverlay(*guard, child, std::move(restart), appHeaderHeightInBaseUnits(child));
    };
}

} // namespace ferrolyn
