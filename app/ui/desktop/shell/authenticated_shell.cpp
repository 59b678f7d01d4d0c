/*
 * Lays out the logged-in frame and keeps it in step with the context. User, client, route and
 * similar signals lead to a refresh that feeds the controller's inputs to the navigation and
 * header, then updates the banner and ends in a layout pass; a size or metrics change goes
 * straight to the layout pass. While there is no user, an opaque spinner page replaces the grid
 * and a jump to the login route is queued. The page host and the layers are held through QPointer,
 * so deleting them elsewhere leaves null instead of a dangling pointer.
 */
#include "ui/desktop/shell/authenticated_shell.h"

#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/desktop/chrome/app_side_nav.h"
#include "ui/desktop/chrome/status_overlays.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/shell/shell_controller.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace ferrolyn {

namespace {

class FilledPage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(0xFF0F0F14)); }
};

// The shell's page inside the grid; lays the shell out whenever its size changes.
class ShellView : public FilledPage {
public:
    using FilledPage::FilledPage;
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (onResize)
            onResize();
    }
};

// Keeps its child and its layers at its own size.
class PageArea : public QWidget {
public:
    using QWidget::QWidget;
    QPointer<QWidget> child;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (child)
            child->setGeometry(rect());
    }
};

} // namespace

AuthenticatedShell::AuthenticatedShell(ShellContext& context, QWidget* childHost, ShellLayers layers, QWidget* parent)
    : QWidget(parent), m_ctx(context), m_controller(new ShellController(context, this)),
      m_layout(new LockedDesktopLayout(this)), m_child(childHost)
{
    setObjectName(QStringLiteral("authenticatedShell"));
    auto* view = new ShellView;
    view->onResize = [this] { relayout(); };
    m_view = view;
    m_view->setObjectName(QStringLiteral("appShell"));
    m_layout->setContent(m_view);
    auto* page = new PageArea(m_view);
    page->setObjectName(QStringLiteral("shellPageArea"));
    m_pageArea = page;
    if (childHost) {
        childHost->setParent(page);
        page->child = childHost;
        // setParent hides a widget, so it has to be shown again.
        childHost->show();
    }
    m_sideNav = new AppSideNav(m_view);
    m_header = new AppHeader(m_view);
    m_banner = new ImpersonationBanner(m_view);

    m_spinnerPage = new FilledPage(this);
    m_spinnerPage->setObjectName(QStringLiteral("shellSpinnerPage"));
    auto* spinner = new CircularSpinner(36, 3.5, Qt::white, m_spinnerPage);
    spinner->setObjectName(QStringLiteral("shellSpinner"));
    m_spinnerPage->hide();

    for (const auto& make : layers.pageOverlays) {
        // An empty factory, or one that returns null, adds no layer. The others keep their list
        // order, which the layout pass turns into stacking order from bottom to top.
        if (QWidget* w = make ? make(m_pageArea, context) : nullptr)
            m_pageLayers.emplace_back(w);
    }
    for (const auto& make : layers.panels) {
        if (QWidget* w = make ? make(this, context) : nullptr)
            m_panels.emplace_back(w);
    }

    connect(m_layout->scope(), &DesktopLayoutScope::metricsChanged, this, [this] { relayout(); });
    connect(&context, &ShellContext::locationChanged, this, [this] {
        refresh();
        m_controller->routeChanged();
    });
    for (auto signal : {&ShellContext::userChanged, &ShellContext::clientChanged, &ShellContext::countsChanged,
                        &ShellContext::panelsChanged, &ShellContext::searchChanged})
        connect(&context, signal, this, [this] { refresh(); });
    connect(&context, &ShellContext::statusChanged, this, [this] { refreshStatus(); });

    m_controller->start();
    refresh();
}

AuthenticatedShell::~AuthenticatedShell() = default;

// In the view's coordinates. With a header of 60 px, an impersonated session and a view 900 px
// high, top is 80 and the body is 820 px high; a view shorter than top gives height 0, not a
// negative one.
QRect AuthenticatedShell::bodyRect() const
{
    const int top = int(std::lround(appHeaderHeight(this))) + (m_controller->impersonating() ? 20 : 0);
    return QRect(0, top, m_view->width(), std::max(0, m_view->height() - top));
}

void AuthenticatedShell::refresh()
{
    const bool loggedIn = m_ctx.user().has_value();
    m_spinnerPage->setVisible(!loggedIn);
    m_layout->setVisible(loggedIn);
    if (!loggedIn) {
        m_spinnerPage->raise();
        // One jump is queued per logged-out spell: repeated signals find the flag set, and it is
        // cleared once a user is there. The zero timer lets the current signal handler finish
        // before the route changes, and it is dropped if the shell is destroyed first.
        if (!m_leavingForLogin) {
            m_leavingForLogin = true;
            // Not once the navigator has let the shell go (hidden, deleted
            // later): the user may already be somewhere else.
            QTimer::singleShot(0, this, [this] {
                if (!m_ctx.user() && isVisible())
                    m_ctx.go(QStringLiteral("/login"));
            });
        }
        relayout();
        return;
    }
    m_leavingForLogin = false;
    m_sideNav->setInputs(m_controller->sideNavInputs());
    refreshHeader();
    refreshStatus();
}

void AuthenticatedShell::refreshHeader() { m_header->setInputs(m_controller->headerInputs()); }

// Header inputs are rebuilt here only when the header's form no longer fits the overlays. The
// banner can change without that, so the layout pass runs each time.
void AuthenticatedShell::refreshStatus()
{
    const ShellStatus s = m_ctx.status();
    ShellContext* ctx = &m_ctx;
    m_banner->setState(s.impersonatedEmail, s.impersonatedNeedsTnc, [ctx] { ctx->exitImpersonation(); });
    // The header's full form only while neither overlay covers the body.
    if (m_header->isFullForm() != (!s.noInternetVisible && !s.maintenanceVisible))
        refreshHeader();
    relayout();
}

void AuthenticatedShell::resizeEvent(QResizeEvent*)
{
    m_layout->setGeometry(rect());
    m_spinnerPage->setGeometry(rect());
    if (auto* spinner = m_spinnerPage->findChild<QWidget*>(QStringLiteral("shellSpinner"))) {
        const QSize s = spinner->sizeHint();
        spinner->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    }
    relayout();
}

void AuthenticatedShell::relayout()
{
    // The constructor wires onResize before the header, navigation, banner and spinner page exist,
    // so a resize during construction can arrive here with null members.
    if (!m_header || !m_sideNav || !m_banner || !m_spinnerPage)
        return; // still being built
    const DesktopLayoutMetrics m = m_layout->metrics();
    const int headerH = int(std::lround(appHeaderHeight(this)));
    const QRect body = bodyRect();
    const int navW = int(std::lround(m.sideNavWidth));
    m_sideNav->setGeometry(body.x(), body.y(), navW, body.height());
    m_pageArea->setGeometry(body.x() + navW, body.y(), std::max(0, body.width() - navW), body.height());
    m_header->setGeometry(0, 0, m_view->width(), headerH);
    const double f = UiScale::of(this);
    if (m_banner->isVisible()) {
        const QSize bs = m_banner->sizeHint();
        m_banner->setGeometry(scaledPx(31, f), headerH - 4, bs.width(), bs.height());
        m_banner->raise();
    }
    // Each raise puts a widget on top of its siblings, so order matters: the last panel ends up
    // above the earlier ones, and a visible spinner page, raised after them, covers them all.
    for (const auto& w : m_pageLayers) {
        if (w)
            w->raise();
    }
    for (const auto& w : m_panels) {
        if (w)
            w->raise();
    }
    if (m_spinnerPage->isVisible())
        m_spinnerPage->raise();
}

AuthenticatedShellFrameFactory authenticatedShellFrame(ShellContext& context, ShellLayers layers)
{
    // The context is captured by reference and must outlive the factory and its shells. The layers
    // are captured by value, so each call can build a shell with layers of its own.
    return [&context, layers](QWidget* childHost) -> QWidget* {
        return new AuthenticatedShell(context, childHost, layers);
    };
}

} // namespace ferrolyn
