/*
 * Keeps one widget per page of the router's stack and brings the top one to the front. Each
 * stackChanged signal leads to sync, which compares page ids with m_pages, retires what has left,
 * creates or drops the shell frame, builds what is new and then selects the top. Shell pages go
 * into m_shellHost inside the frame, other pages straight into m_root. Navigation that happens
 * during a pass is only noted and handled by another pass.
 */
#include "ui/desktop/router/app_navigator_view.h"

#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "ui/desktop/router/route_not_found_redirect.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"

#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

// Hidden at once (covered pages close their layers), deleted outside the
// current event: the page may be the sender of the navigation.
void retire(QWidget* widget)
{
    // The tracked pointers clear themselves when a widget is destroyed elsewhere, so null is an
    // ordinary case here.
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

} // namespace

AppNavigatorView::AppNavigatorView(AppRouter& router, const ScreenRegistry& registry, ProviderContainer* container,
                                   QWidget* parent, Start start)
    : QWidget(parent), m_router(router), m_registry(registry), m_container(container)
{
    setObjectName(QStringLiteral("appNavigator"));
    m_root = new QStackedWidget(this);
    m_root->setObjectName(QStringLiteral("rootPageHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);

    // Connected before the router can be started, so its first stack change is seen; the direct
    // sync shows a stack that already exists.
    connect(&m_router, &AppRouter::stackChanged, this, &AppNavigatorView::sync);
    sync();
    if (start == Start::now)
        startRouter();
}

void AppNavigatorView::startRouter()
{
    m_router.start();
}

QWidget* AppNavigatorView::currentPage() const
{
    // A page id of 0 means that the router shows nothing.
    const RouteMatch& top = m_router.current();
    return top.pageId ? pageFor(top.pageId) : nullptr;
}

QWidget* AppNavigatorView::pageFor(quint64 pageId) const
{
    return m_pages.value(pageId).data();
}

// If a screen built for page 5 navigates to page 6, the nested call only sets m_syncAgain and
// returns; the loop then runs a second pass with the new stack. m_pages is therefore never changed
// by a nested pass while the outer one is working on it.
void AppNavigatorView::sync()
{
    // A screen built here may navigate at once; that change is shown after this one.
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    m_syncing = true;
    do {
        m_syncAgain = false;
        syncOnce();
    } while (m_syncAgain);
    m_syncing = false;
}

void AppNavigatorView::syncOnce()
{
    const QList<RouteMatch> stack = m_router.stack();
    QSet<quint64> shown;
    bool needsShell = false;
    for (const RouteMatch& page : stack) {
        shown.insert(page.pageId);
        needsShell = needsShell || page.inShell();
    }

    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (!shown.contains(it.key())) {
            retire(it.value());
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }

    // Both pointers are cleared by hand because deletion is deferred: until it happens they would
    // still point to the retired frame, and a following pass would reuse it.
    if (!needsShell && m_shellFrame) {
        retire(m_shellFrame);
        m_shellFrame = nullptr;
        m_shellHost = nullptr;
    }
    if (needsShell && !m_shellFrame) {
        // Like the pages, the frame is built before it has a place in the window, so the scope
        // supplies this view's scale.
        const UiScale::BuildScope scope(this);
        auto* host = new QStackedWidget;
        host->setObjectName(QStringLiteral("shellPageHost"));
        m_shellHost = host;
        m_shellFrame = m_registry.buildShellFrame(m_router, host);
        m_root->addWidget(m_shellFrame);
    }

    // Pages already known keep their widget and so their state; only new ids are built. The shell
    // host exists by now if any page needs it.
    for (const RouteMatch& page : stack) {
        if (m_pages.contains(page.pageId))
            continue;
        QWidget* widget = buildPage(page);
        if (page.inShell())
            m_shellHost->addWidget(widget);
        else
            m_root->addWidget(widget);
        m_pages.insert(page.pageId, widget);
    }

    if (stack.isEmpty())
        return;
    const RouteMatch& top = stack.last();
    QWidget* topWidget = pageFor(top.pageId);
    if (!topWidget)
        return;
    // Both levels are switched: the page within the shell host, then the frame within the root.
    if (top.inShell()) {
        m_shellHost->setCurrentWidget(topWidget);
        m_root->setCurrentWidget(m_shellFrame);
    } else {
        m_root->setCurrentWidget(topWidget);
    }
}

QWidget* AppNavigatorView::buildPage(const RouteMatch& match)
{
    // Error matches leave here first, since match.route is dereferenced below without a check.
    if (match.isError())
        return new RouteNotFoundRedirect(m_router, match);
    // Built before it is placed: at the factor it will be shown at.
    const UiScale::BuildScope scope(this);
    QWidget* screen = m_registry.buildScreen(match, ScreenContext{m_router, m_container});
    return m_registry.wrapInHoverVideoTarget(screen, match.route->hoverVideoTarget);
}

AppNavigatorView* createAppNavigatorView(ProviderContainer& container, QWidget* parent, AppNavigatorView::Start start)
{
    return new AppNavigatorView(container.read(appRouterProvider.key()), container.read(screenRegistryProvider.key()),
                                &container, parent, start);
}

} // namespace ferrolyn
