#pragma once

// Shows the router's stack: top-level pages directly, the shell's pages in
// the shell frame's child host. Pages below the top stay alive (hidden), so
// they keep their state; pages that leave the stack are deleted.

#include "core/router/route_table.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace ferrolyn {

class AppRouter;
class ProviderContainer;
class ScreenRegistry;

class AppNavigatorView : public QWidget {
    Q_OBJECT
public:
    // `later`: the first page waits for startRouter(), so a view that is
    // wrapped (reparented) several times is still empty while it moves.
    enum class Start { now, later };

    // Starts the router when it shows nothing yet (unless `later`). `registry`
    // and `router` must outlive the view.
    AppNavigatorView(AppRouter& router, const ScreenRegistry& registry, ProviderContainer* container,
                     QWidget* parent = nullptr, Start start = Start::now);

    // Shows the router's first page when it shows nothing yet.
    void startRouter();

    // The widget of the top page (the screen, or its help-video region).
    QWidget* currentPage() const;
    // The widget of a page in the stack, none when it is not shown.
    QWidget* pageFor(quint64 pageId) const;
    // The shell frame while a shell page is in the stack.
    QWidget* shellFrame() const { return m_shellFrame; }

private:
    void sync();
    void syncOnce();
    QWidget* buildPage(const RouteMatch& match);

    AppRouter& m_router;
    const ScreenRegistry& m_registry;
    ProviderContainer* m_container;
    QStackedWidget* m_root;
    QPointer<QWidget> m_shellFrame;
    QPointer<QStackedWidget> m_shellHost;
    QHash<quint64, QPointer<QWidget>> m_pages;
    bool m_syncing = false;
    bool m_syncAgain = false;
};

// The navigator over the container's router (appRouterProvider) and screen registry (screenRegistryProvider).
AppNavigatorView* createAppNavigatorView(ProviderContainer& container, QWidget* parent = nullptr,
                                         AppNavigatorView::Start start = AppNavigatorView::Start::now);

} // namespace ferrolyn
