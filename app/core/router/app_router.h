#pragma once

// The app's router without widgets: the page stack of the root navigator and
// the shell's nested navigator, navigation ("go", "push", "pop"), the
// redirect on every navigation and refresh, the exit guard of guarded routes
// and the route push counter's observers. Navigator views render its stack.

#include "core/router/popup_route_observer.h"
#include "core/router/redirect_chain.h"
#include "core/router/route_table.h"

#include <QCoroTask>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcRouter)

namespace ferrolyn {

class AppRouter : public QObject {
    Q_OBJECT
public:
    // Reads the session and route state afresh for every redirect pass.
    using InputReader = std::function<RedirectInput()>;
    // Runs what a redirect pass asked for, after the pass.
    using ActionHandler = std::function<void(const RouterAction& action)>;
    // Asked before a page of a guarded route leaves the stack; false keeps it.
    using ExitGuard = std::function<QCoro::Task<bool>(const RouteMatch& leaving)>;

    explicit AppRouter(InputReader readInput, QObject* parent = nullptr);

    void setActionHandler(ActionHandler handler) { m_actionHandler = std::move(handler); }
    void setExitGuard(ExitGuard guard) { m_exitGuard = std::move(guard); }

    // Opens the initial location "/" when nothing is shown yet.
    void start();

    // Replaces the whole stack with the page of `location`.
    void go(const QString& location, const RouteExtra& extra = {});
    // Adds the page of `location` on top.
    void push(const QString& location, const RouteExtra& extra = {});
    bool canPop() const { return m_stack.size() > 1; }
    // Removes the top page; nothing when it is the only one.
    void pop();
    // Runs the redirect again for the current location now.
    void refresh();
    // The same at the next turn of the event loop; several requests in one turn make one pass.
    void scheduleRefresh();

    // The top page's location ("" before the first navigation).
    QString location() const;
    // The top page; an error match before the first navigation.
    const RouteMatch& current() const;
    // Bottom to top; shell children share one shell frame.
    const QList<RouteMatch>& stack() const { return m_stack; }
    bool showsShell() const;

signals:
    // After the stack changed (a page added, removed or replaced).
    void stackChanged();
    // After the top page's location changed; the crash reporter's breadcrumbs and the shell listen.
    void locationChanged(const QString& location);

private:
    enum class Change { go, push, pop, refresh };
    void navigate(Change change, const QString& location, const RouteExtra& extra);
    void request(Change change, QList<RouteMatch> next);
    void commit(Change change, QList<RouteMatch> next);
    void runActions(const QList<RouterAction>& actions);

    InputReader m_readInput;
    ActionHandler m_actionHandler;
    ExitGuard m_exitGuard;
    QList<RouteMatch> m_stack;
    PopupRouteObserver m_rootObserver;
    PopupRouteObserver m_shellObserver;
    quint64 m_nextPageId = 1;
    quint64 m_requestSerial = 0;
    quint64 m_commitSerial = 0;
    bool m_refreshQueued = false;
};

} // namespace ferrolyn
