#pragma once

// Screens of the routes, looked up by route name. Subsystems register their
// screen factories at start-up; a route without one shows a plain page with
// its title. The shell frame and the help-video region are seams too: the
// shell and the hover-video overlay are built elsewhere.

#include "core/providers/provider.h"
#include "core/router/route_table.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class AppRouter;

struct ScreenContext {
    AppRouter& router;
    ProviderContainer* container = nullptr; // none in views built without one
};

// Builds the screen of one matched page (parameters and extra in `match`).
using ScreenFactory = std::function<QWidget*(const RouteMatch& match, const ScreenContext& context)>;
// Builds the shell frame around `childHost`, the widget that shows the shell's pages.
using ShellFrameFactory = std::function<QWidget*(AppRouter& router, QWidget* childHost)>;
// Wraps a page in the help-video region `targetId`.
using HoverVideoTargetFactory = std::function<QWidget*(QWidget* page, const QString& targetId)>;

class ScreenRegistry {
public:
    // Replaces any factory registered for the route.
    void registerScreen(const QString& routeName, ScreenFactory factory);
    bool hasScreen(const QString& routeName) const { return m_screens.contains(routeName); }

    // The registered screen, or a placeholder page with the route's title.
    QWidget* buildScreen(const RouteMatch& match, const ScreenContext& context) const;

    void setShellFrame(ShellFrameFactory factory) { m_shellFrame = std::move(factory); }
    // The registered frame, or a plain container holding `childHost`.
    QWidget* buildShellFrame(AppRouter& router, QWidget* childHost) const;

    void setHoverVideoTarget(HoverVideoTargetFactory factory) { m_hoverVideoTarget = std::move(factory); }
    // The page in its help-video region; without a factory the page itself, tagged
    // with the id in its "hoverVideoTarget" property.
    QWidget* wrapInHoverVideoTarget(QWidget* page, const QString& targetId) const;

private:
    QHash<QString, ScreenFactory> m_screens;
    ShellFrameFactory m_shellFrame;
    HoverVideoTargetFactory m_hoverVideoTarget;
};

// One registry per container; filled at start-up, read by the navigator view.
extern const Provider<ScreenRegistry> screenRegistryProvider;

} // namespace ferrolyn
