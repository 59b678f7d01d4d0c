/*
 * Turns the shell context's state into plain input structs for the header and the side navigation,
 * and turns their callbacks into calls on the context. Inputs are rebuilt from the context on each
 * request, so the controller itself stores little beyond the survey state. User actions come back
 * through the callbacks to the action methods here, which navigate, start work or launch
 * coroutines. Those coroutines can outlast the controller, so they check a QPointer before
 * touching it after a wait.
 */
#include "ui/desktop/shell/shell_controller.h"

#include "core/async/async.h"
#include "core/logging/logging.h"
#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/desktop/shell/shell_rules.h"

#include <QPointer>
#include <QTimer>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcShell, "ferrolyn.shell")

ShellController::ShellController(ShellContext& context, QObject* parent) : QObject(parent), m_ctx(context)
{
    connect(&context, &ShellContext::surveyFlagChanged, this, &ShellController::onSurveyFlagChanged);
}

AppSideNavRole ShellController::role() const
{
    // With no user loaded the role falls back to buyer, which also decides the role home and the
    // selected item.
    const auto user = m_ctx.user();
    return user && user->isSeller ? AppSideNavRole::seller : AppSideNavRole::buyer;
}

bool ShellController::isZdx() const { return m_ctx.clientConfig().isZdx(); }

QString ShellController::roleHome() const { return shellRoleHome(role() == AppSideNavRole::seller, isZdx()); }

std::optional<AppSideNavItem> ShellController::selectedItem() const
{
    return selectedSideNavItem(m_ctx.location(), role(), isZdx());
}

bool ShellController::impersonating() const { return m_ctx.status().impersonatedEmail.has_value(); }

AppHeaderInputs ShellController::headerInputs() const
{
    AppHeaderInputs in;
    const QString path = m_ctx.location();
    const ClientConfig client = m_ctx.clientConfig();
    const ShellStatus status = m_ctx.status();
    const ShellPanelFlags panels = m_ctx.panels();
    const ShellSearchState search = m_ctx.search();
    in.appEnv = m_ctx.appEnv();
    in.envLabel = envLabelFor(in.appEnv);
    in.showControls = !status.noInternetVisible && !status.maintenanceVisible;
    in.helpVideosEnabled = panels.helpVideosEnabled;
    in.videoLibraryActive = isShellVideoPath(path);
    in.settingsActive = isShellSettingsPath(path);
    in.notificationsOpen = panels.notificationsOpen;
    in.unreadNotificationCount = panels.unreadNotificationCount;
    in.inviteOpen = panels.inviteOpen;
    in.searchText = search.searchText;
    in.selectedCategoryLabel = search.selectedCategoryLabel;
    in.categoryLabels = search.categoryLabels;
    in.isDropdownOpen = search.isDropdownOpen;
    in.isSearchLoading = search.isLoading;
    in.resultGroups = search.resultGroups;
    in.visibleItems = search.visibleItems;
    in.selectedIndex = search.selectedIndex;
    in.brandName = client.displayName(in.appEnv);
    in.logoAsset = client.logoAsset();

    // The callbacks hold plain pointers to the context and the controller, so the returned inputs
    // must not be invoked after either is destroyed. The const_cast is needed because building
    // inputs is const while the actions are not.
    ShellContext* ctx = &m_ctx;
    auto* me = const_cast<ShellController*>(this);
    in.onSearchChanged = [me](const QString& text) { me->searchChanged(text); };
    in.onCategorySelected = [me](const QString& label) { me->categorySelected(label); };
    in.onResultTap = [me](const GlobalSearchResultItem& item) { me->openSearchResult(item); };
    in.onSelectNext = [ctx] { ctx->moveSearchSelection(1); };
    in.onSelectPrevious = [ctx] { ctx->moveSearchSelection(-1); };
    in.onSubmitSelection = [me] { me->submitSelection(); };
    in.onCloseSearch = [ctx] { ctx->closeSearchDropdown(); };
    in.onInviteTeam = [ctx] { ctx->toggleInvitePanel(); };
    in.onNotificationsTap = [ctx] { ctx->toggleNotificationPanel(); };
    // The tap callback stays empty for other clients, and openVideoLibrary repeats the check
    // because it can also be called directly.
    in.showVideoLibrary = client.isMardex();
    if (in.showVideoLibrary)
        in.onVideoLibraryTap = [me] { me->openVideoLibrary(); };
    in.onSettingsTap = [me] { me->openSettings(); };
    in.onHelpToggled = [ctx](bool on) { ctx->setHelpVideosEnabled(on); };
    in.onHoverEnter = [ctx](const QString& id) { ctx->hoverTargetEntered(id); };
    in.onHoverExit = [ctx] { ctx->hoverTargetExited(); };
    in.onMinimize = [ctx] { ctx->minimizeWindow(); };
    in.onClose = [ctx] { ctx->closeWindow(); };
    in.onToggleMaximize = [ctx] { ctx->toggleMaximizeWindow(); };
    in.onStartMove = [ctx](const QPoint& p) { ctx->startWindowMove(p); };
    return in;
}

AppSideNavInputs ShellController::sideNavInputs() const
{
    AppSideNavInputs in;
    const auto user = m_ctx.user();
    in.role = role();
    in.selected = selectedItem();
    in.counts = m_ctx.sideNavCounts();
    // Matches the route rules, where a buyer's fallback item becomes quotes instead of instant
    // price under the same condition.
    in.flags.hideInstantPrice = isZdx();
    in.flags.showAdmin = user && user->isAdmin;
    in.flags.showImpersonate = user && user->canImpersonate;
    auto* me = const_cast<ShellController*>(this);
    ShellContext* ctx = &m_ctx;
    in.onSelect = [me](AppSideNavItem item) { me->sideNavSelected(item); };
    in.onLogout = [me] { me->logout(); };
    in.onHoverEnter = [ctx](const QString& id) { ctx->hoverTargetEntered(id); };
    in.onHoverExit = [ctx] { ctx->hoverTargetExited(); };
    return in;
}

void ShellController::start()
{
    const QString clientId = m_ctx.clientConfig().id;
    if (!clientId.isEmpty())
        m_ctx.startSecurityHeader(clientId);
    // Seeding the last seen value means a flag that is already up does not count as a rise later.
    // The deferred call below is what offers the survey in that case.
    m_surveyVisibility->set(m_ctx.surveyFlag());
    // Waits for the next turn of the event loop, and is dropped if the controller is destroyed
    // first because it is the timer's context object.
    QTimer::singleShot(0, this, [this] { maybeShowSurvey(); });
    routeChanged();
}

void ShellController::onSurveyFlagChanged()
{
    // The notifier doubles as the memory of the last flag value, so it must be read before it is
    // set. False to true offers the survey, true to true does nothing, and true to false only
    // lowers the visibility, which closes an open dialog.
    const bool previous = m_surveyVisibility->state();
    const bool next = m_ctx.surveyFlag();
    m_surveyVisibility->set(next);
    if (next && !previous)
        maybeShowSurvey();
}

void ShellController::maybeShowSurvey()
{
    if (!m_ctx.surveyFlag() || m_surveyShowing)
        return;
    const QStringList options = m_ctx.surveyOptions();
    // Lowering the flag when there is nothing to ask keeps it from staying up without a dialog; a
    // later rise is then seen as a new one.
    if (!m_ctx.shouldShowSurvey() || options.isEmpty()) {
        m_ctx.hideSurvey();
        return;
    }
    m_surveyShowing = true;
    // The dialog may stay open longer than the controller lives, so the task gets a guarded
    // pointer and its own share of the visibility notifier.
    QPointer<ShellController> self(this);
    ShellContext* ctx = &m_ctx;
    auto visibility = m_surveyVisibility;
    launch(QStringLiteral("onboarding survey"), [self, ctx, options, visibility]() -> QCoro::Task<void> {
        auto submit = [ctx](const QString& value) { ctx->submitOnboardSource(value); };
        try {
            co_await ctx->showSurvey(options, visibility, submit);
        } catch (...) {
            // Cleared on failure as well as on normal closing; otherwise the guard at the top of
            // maybeShowSurvey would block later offers from this controller. The rethrow passes
            // the error on to the launched task.
            if (self)
                self->m_surveyShowing = false;
            throw;
        }
        if (self)
            self->m_surveyShowing = false;
    });
}

void ShellController::searchChanged(const QString& text)
{
    m_ctx.searchTextChanged(text);
    // Blank text still reaches the search but does not change the page. Typing "a" on "/home" goes
    // to "/search-result"; typing "ab" there only updates the text.
    if (!text.trimmed().isEmpty() && m_ctx.location() != QLatin1String("/search-result"))
        m_ctx.go(QStringLiteral("/search-result"));
}

void ShellController::categorySelected(const QString& label)
{
    m_ctx.selectSearchCategory(label);
    // A label without a route changes the category and leaves the page as it is.
    if (const auto route = routeForCategoryLabel(label))
        m_ctx.go(*route);
}

void ShellController::openSearchResult(const GlobalSearchResultItem& item)
{
    m_ctx.closeSearchDropdown();
    m_ctx.storeSearchSelection(item);
    // By now the dropdown is closed and the hit is stored; only the navigation and the selection
    // in the feature are dropped.
    if (!m_ctx.hasNavigator()) {
        qCDebug(lcShell) << "[GlobalSearchClickHandler] no navigator context yet, dropping selection";
        return;
    }
    m_ctx.go(QStringLiteral("/search-result"));
    ShellContext* ctx = &m_ctx;
    // The feature selection follows once the results page is on its way. The
    // context outlives the shell, so this also runs when the shell went meanwhile.
    QTimer::singleShot(0, ctx, [ctx, item] { ctx->selectSearchHitInFeature(item); });
}

void ShellController::submitSelection()
{
    if (const auto item = m_ctx.search().selectedItem)
        openSearchResult(*item);
}

void ShellController::sideNavSelected(AppSideNavItem item)
{
    // Work marked before starts ahead of the route change and work marked after follows it,
    // neither being awaited. Quotes starts its draft flush and then goes to "/quote", while order
    // management goes first and then selects the most recent order.
    const SideNavAction action = sideNavAction(item, role());
    if (action.before)
        m_ctx.startWork(*action.before);
    m_ctx.go(action.route);
    if (action.after)
        m_ctx.startWork(*action.after);
}

void ShellController::openSettings()
{
    // A seller is sent to "/seller-settings/company" with "/preview-order" as the fallback.
    m_ctx.navigateHeaderDestination(shellSettingsDestination(role() == AppSideNavRole::seller), roleHome());
}

void ShellController::openVideoLibrary()
{
    if (!m_ctx.clientConfig().isMardex())
        return;
    m_ctx.navigateHeaderDestination(QStringLiteral("/video-library"), roleHome());
}

void ShellController::logout()
{
    launch(QStringLiteral("shell logout"), [this] { return runLogout(); });
}

QCoro::Task<void> ShellController::runLogout()
{
    // Everything needed after a wait is taken into locals first, since the controller may be gone
    // when the coroutine resumes. The path is also fixed here, so performLogout receives the page
    // where logout was requested even if the location changes during the confirmation.
    QPointer<ShellController> self(this);
    ShellContext* ctx = &m_ctx;
    const QString path = ctx->location();
    if (path == QLatin1String("/order-management")) {
        const bool leave = co_await ctx->confirmLeaveOrderManagement();
        if (!leave || !self)
            co_return;
    }
    // If this throws, the login navigation below is skipped.
    co_await ctx->performLogout(path);
    if (self)
        ctx->go(QStringLiteral("/login"));
}

void ShellController::routeChanged()
{
    // The location is read inside the callback, not when it is scheduled, so several calls in a
    // row all work with the page that is current when they run.
    QTimer::singleShot(0, this, [this] {
        const QString path = m_ctx.location();
        m_ctx.rememberNonHeaderRoute(path);
        m_ctx.syncSearchCategoryToRoute(path);
    });
}

} // namespace ferrolyn
