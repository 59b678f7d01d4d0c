/*
 * Keeps the stack of resolved pages and changes it in stages: navigate() resolves a location
 * through the redirect and builds the next stack, request() asks the exit guard if a guarded page
 * would leave, and commit() numbers new pages, tells the observers and emits the signals. pop()
 * needs no redirect and starts at request(). Two serials handle overlap: one drops a guarded
 * change that a later request overtook, the other ends a commit's reporting once a nested commit
 * has done its own.
 */
#include "core/router/app_router.h"

#include "core/async/async.h"

#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcRouter, "ferrolyn.router")

namespace ferrolyn {

namespace {

const RouteMatch& noPage()
{
    static const RouteMatch none;
    return none;
}

// Page ids are left out because a new page gets its id only in commit(); comparing them would make
// a repeated go() look like a change.
bool sameLocations(const QList<RouteMatch>& a, const QList<RouteMatch>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].location != b[i].location || a[i].route != b[i].route)
            return false;
    }
    return true;
}

bool containsPage(const QList<RouteMatch>& stack, quint64 pageId)
{
    for (const RouteMatch& m : stack) {
        if (m.pageId == pageId)
            return true;
    }
    return false;
}

bool hasShellPage(const QList<RouteMatch>& stack)
{
    for (const RouteMatch& m : stack) {
        if (m.inShell())
            return true;
    }
    return false;
}

} // namespace

AppRouter::AppRouter(InputReader readInput, QObject* parent) : QObject(parent), m_readInput(std::move(readInput)) {}

void AppRouter::start()
{
    if (m_stack.isEmpty())
        go(QStringLiteral("/"));
}

void AppRouter::go(const QString& location, const RouteExtra& extra)
{
    navigate(Change::go, location, extra);
}

void AppRouter::push(const QString& location, const RouteExtra& extra)
{
    navigate(Change::push, location, extra);
}

void AppRouter::pop()
{
    if (!canPop())
        return;
    QList<RouteMatch> next = m_stack;
    next.removeLast();
    request(Change::pop, std::move(next));
}

void AppRouter::refresh()
{
    // Also absorbs a queued refresh: its timer finds the flag cleared and does nothing.
    m_refreshQueued = false;
    if (m_stack.isEmpty())
        return;
    const RouteMatch& top = m_stack.last();
    navigate(Change::refresh, top.location, top.extra);
}

void AppRouter::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshQueued)
            refresh();
    });
}

QString AppRouter::location() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().location;
}

const RouteMatch& AppRouter::current() const
{
    return m_stack.isEmpty() ? noPage() : m_stack.last();
}

bool AppRouter::showsShell() const
{
    return !m_stack.isEmpty() && m_stack.last().inShell();
}

void AppRouter::navigate(Change change, const QString& location, const RouteExtra& extra)
{
    Resolution resolution = resolveNavigation(location, extra, m_readInput ? m_readInput() : RedirectInput{});
    // Queued before the change is decided, so the actions run even if the guard refuses it or the
    // stack stays as it is.
    runActions(resolution.actions);

    RouteMatch& match = resolution.match;

    QList<RouteMatch> next;
    if (change == Change::push) {
        // The copied pages keep their ids, which is how commit() tells them from the new one.
        next = m_stack;
        next.append(std::move(match));
    } else if (change == Change::refresh) {
        // A refresh that lets the current location stand keeps the stack as it is.
        if (!m_stack.isEmpty() && m_stack.last().location == match.location && m_stack.last().route == match.route)
            return;
        // A redirect to another page drops the whole stack: "/", "/a", "/b" refreshed into "/c"
        // leaves just "/c".
        next = {std::move(match)};
    } else {
        next = {std::move(match)};
    }
    request(change, std::move(next));
}

void AppRouter::request(Change change, QList<RouteMatch> next)
{
    // Raised before the comparison below, so even a go() to the page already shown overrides a
    // guard question still waiting. A refresh that changes nothing returns earlier and overrides
    // nothing.
    const quint64 serial = ++m_requestSerial;
    // The next stack of a go() has one page, so going to the top location of a deeper stack still
    // removes the pages below. A different extra alone does not count as a change.
    if (change == Change::go && sameLocations(m_stack, next))
        return;

    // Pages of guarded routes that this change removes.
    const RouteMatch* guarded = nullptr;
    if (m_exitGuard) {
        // Compares ids rather than locations, so a new page at the same location still counts as
        // the old one leaving. A push keeps the old ids and never asks.
        for (const RouteMatch& page : m_stack) {
            if (page.route && page.route->hasExitGuard && !containsPage(next, page.pageId)) {
                guarded = &page;
                break;
            }
        }
    }
    if (!guarded) {
        commit(change, std::move(next));
        return;
    }

    // The answer may come much later, so the task owns copies of the guard, the page and the next
    // stack, and its QPointer turns null if the router is destroyed meanwhile.
    launch(QStringLiteral("router exit guard"),
           [self = QPointer<AppRouter>(this), guard = m_exitGuard, leaving = *guarded, change, next = std::move(next),
            serial]() mutable -> QCoro::Task<void> {
               const bool leave = co_await guard(leaving);
               if (!self)
                   co_return;
               if (!leave) {
                   qCDebug(lcRouter).noquote() << "[Router] stays on" << leaving.location;
                   co_return;
               }
               // A later navigation has taken over.
               if (self->m_requestSerial != serial)
                   co_return;
               self->commit(change, std::move(next));
           });
}

void AppRouter::commit(Change change, QList<RouteMatch> next)
{
    const QString before = location();
    const bool shellBefore = hasShellPage(m_stack);

    // Id 0 means never committed; numbering starts at 1 and kept pages retain theirs.
    for (RouteMatch& page : next) {
        if (page.pageId == 0)
            page.pageId = m_nextPageId++;
    }

    // Observers: a page appearing is a push (or a replace when the stack was
    // replaced); the shell's navigator also tells the root's observers.
    if (change != Change::pop) {
        // The shell frame counts as a root page of its own. A go() from an empty stack to a shell
        // page therefore reports a root push, then a shell replace and a root replace.
        if (!shellBefore && hasShellPage(next))
            m_rootObserver.didPush();
        for (const RouteMatch& page : next) {
            if (containsPage(m_stack, page.pageId))
                continue;
            const bool replaced = change == Change::go || change == Change::refresh;
            if (page.inShell()) {
                replaced ? m_shellObserver.didReplace() : m_shellObserver.didPush();
            }
            replaced ? m_rootObserver.didReplace() : m_rootObserver.didPush();
        }
    } else if (!m_stack.isEmpty()) {
        if (m_stack.last().inShell())
            m_shellObserver.didPop();
        m_rootObserver.didPop();
    }

    // Must follow the observer calls, which compare against the old stack.
    m_stack = std::move(next);
    // A slot of stackChanged may navigate and commit before the emit returns, raising
    // m_commitSerial past this copy.
    const quint64 serial = ++m_commitSerial;
    emit stackChanged();
    if (serial != m_commitSerial)
        return; // a navigation made while handling the change has reported itself
    const QString after = location();
    if (after != before)
        emit locationChanged(after);
}

void AppRouter::runActions(const QList<RouterAction>& actions)
{
    if (actions.isEmpty())
        return;
    // Outside the redirect pass: no state changes while the router resolves.
    QTimer::singleShot(0, this, [this, actions] {
        for (const RouterAction& action : actions) {
            // The handler is looked up when the timer fires, so one set after start() but before
            // that turn still gets the actions.
            if (m_actionHandler)
                m_actionHandler(action);
        }
    });
}

} // namespace ferrolyn
