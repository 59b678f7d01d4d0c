/*
 * Turns a route match into a widget through factories registered at run time. Each build method
 * tries its factory first and falls back to something usable when there is none or it returns
 * null, so callers get a widget either way.
 */
#include "ui/desktop/router/screen_registry.h"

#include "core/router/app_router.h"
#include "ui/desktop/router/route_placeholder_page.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ferrolyn {

void ScreenRegistry::registerScreen(const QString& routeName, ScreenFactory factory)
{
    m_screens.insert(routeName, std::move(factory));
}

QWidget* ScreenRegistry::buildScreen(const RouteMatch& match, const ScreenContext& context) const
{
    if (match.route) {
        const auto it = m_screens.constFind(match.route->name);
        // The second test skips an empty factory, which would throw when called.
        if (it != m_screens.constEnd() && *it) {
            if (QWidget* screen = (*it)(match, context))
                return screen;
            qCWarning(lcRouter).noquote() << "[Router] the screen of" << match.route->name << "built nothing";
        }
    }
    // Back to the previous page, else to the user's home (the redirect
    // picks the role's home, or the login before one).
    QPointer<AppRouter> router(&context.router);
    auto back = [router] {
        if (!router)
            return;
        if (router->canPop())
            router->pop();
        else
            router->go(QStringLiteral("/home"));
    };
    // A match without a route gets an empty title.
    return new RoutePlaceholderPage(match.route ? match.route->title : QString(), std::move(back));
}

QWidget* ScreenRegistry::buildShellFrame(AppRouter& router, QWidget* childHost) const
{
    // A factory that returns null must leave childHost alive and unplaced, because the plain frame
    // below then takes it over.
    if (m_shellFrame) {
        if (QWidget* frame = m_shellFrame(router, childHost))
            return frame;
    }
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("shellFrame"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(childHost);
    return frame;
}

QWidget* ScreenRegistry::wrapInHoverVideoTarget(QWidget* page, const QString& targetId) const
{
    if (targetId.isEmpty())
        return page;
    // Here too a null result means that the page is still used as it was, tagged instead of
    // wrapped.
    if (m_hoverVideoTarget) {
        if (QWidget* wrapped = m_hoverVideoTarget(page, targetId))
            return wrapped;
    }
    page->setProperty("hoverVideoTarget", targetId);
    return page;
}

const Provider<ScreenRegistry> screenRegistryProvider("screenRegistry",
                                                      [](Ref&) { return std::make_shared<ScreenRegistry>(); });

} // namespace ferrolyn
