/*
 * Wraps the app content in nested layers and runs the platform start-up. Each overlay reads the
 * context's status once when built and again on every status change, then shows or hides its
 * layer. The wrappers are built from the inside out, and the outermost one is sized to the chrome.
 * A scale is looked up above the chrome, or made here, and looked up again when the parent or the
 * client changes. The synchronous start-up steps run one after another, with exceptions turned
 * into warnings.
 */
#include "ui/desktop/shell/desktop_chrome.h"

#include "core/async/async.h"
#include "core/logging/logging.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/shell/restart_flush.h"
#include "ui/responsive/ui_scale.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcChrome, "ferrolyn.chrome")

namespace {

class LoaderPage : public QWidget {
public:
    explicit LoaderPage(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("globalLoaderLayer"));
        m_spinner = new CircularSpinner(40, 4, Qt::white, this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(0xFF0F0F14)); }
    void resizeEvent(QResizeEvent*) override
    {
        const QSize s = m_spinner->sizeHint();
        m_spinner->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    }
    // Accepting press and release keeps them from passing on to the parent widget, so the loader
    // swallows clicks.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    CircularSpinner* m_spinner;
};

// An absent wrapper and one that returns null both give the child back, so the next layer still
// has something to wrap.
QWidget* wrap(const ChromeWrapper& wrapper, QWidget* child)
{
    if (!wrapper)
        return child;
    QWidget* w = wrapper(child);
    return w ? w : child;
}

// Keeps one child at its own size.
class Fill : public QWidget {
public:
    Fill(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) { child->setParent(this); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (m_child)
            m_child->setGeometry(rect());
    }

private:
    QPointer<QWidget> m_child;
};

// An empty function is skipped without a log line. An exception ends here, so the caller goes on
// with its next step.
void bestEffort(const char* step, const std::function<void()>& fn)
{
    if (!fn)
        return;
    try {
        fn();
    } catch (...) {
        qCWarning(lcChrome).noquote() << "[platform]" << step << "failed:" << describeException(std::current_exception());
    }
}

} // namespace

GlobalLoaderOverlay::GlobalLoaderOverlay(ShellContext& context, QWidget* child, QWidget* parent)
    : ChromeLayer(child, new LoaderPage, parent)
{
    setObjectName(QStringLiteral("globalLoaderOverlay"));
    auto apply = [this, &context] { setLayerShown(context.status().globalLoading); };
    connect(&context, &ShellContext::statusChanged, this, apply);
    apply();
}

NoInternetOverlay::NoInternetOverlay(ShellContext& context, RestartFlushRegistry& flush, Scheduler& scheduler,
                                     std::int64_t flushTimeoutMs, QWidget* child, QWidget* parent)
    : ChromeLayer(child, new StatusCard, parent), m_ctx(context), m_flush(flush), m_scheduler(scheduler),
      m_timeoutMs(flushTimeoutMs)
{
    setObjectName(QStringLiteral("noInternetOverlay"));
    card()->setObjectName(QStringLiteral("noInternetCard"));
    auto apply = [this] {
        const ShellStatus s = m_ctx.status();
        if (s.noInternetVisible)
            card()->setInputs(noInternetCardInputs(s.noInternetClientName, s.noInternetAction, s.deviceOnline,
                                                     [this] { press(); }));
        setLayerShown(s.noInternetVisible);
    };
    connect(&context, &ShellContext::statusChanged, this, apply);
    apply();
}

StatusCard* NoInternetOverlay::card() const { return static_cast<StatusCard*>(layer()); }

// The action is read from the status at the time of the press. Only refresh goes on to the restart
// below; the other two return at once and leave m_restarting alone.
void NoInternetOverlay::press()
{
    switch (m_ctx.status().noInternetAction) {
    case NoInternetAction::retryBoot: m_ctx.retryBoot(); return;
    case NoInternetAction::reconnect: m_ctx.clearRealtimeGaveUp(); return;
    case NoInternetAction::refresh: break;
    }
    if (m_restarting)
        return; // one restart at a time
    m_restarting = true;
    // The flush can outlast this overlay, so the coroutine works with copied pointers and tests
    // the QPointer before touching m_restarting. The restart goes through the context and still
    // runs when the overlay is gone, which means the context, registry and scheduler have to
    // outlive the flush.
    ShellContext* ctx = &m_ctx;
    RestartFlushRegistry* flush = &m_flush;
    Scheduler* scheduler = &m_scheduler;
    const std::int64_t timeout = m_timeoutMs;
    QPointer<NoInternetOverlay> self(this);
    launch(QStringLiteral("no-internet refresh"), [ctx, flush, scheduler, timeout, self]() -> QCoro::Task<void> {
        // The restart discards what open editors hold: let them save first.
        co_await flush->flushAll(*scheduler, timeout);
        // Cleared before restartApp, so a later press can start another flush if the app is still
        // running.
        if (self)
            self->m_restarting = false;
        ctx->restartApp();
    });
}

MaintenanceOverlay::MaintenanceOverlay(ShellContext& context, QWidget* child, QWidget* parent)
    : ChromeLayer(child, new StatusCard, parent)
{
    setObjectName(QStringLiteral("maintenanceOverlay"));
    card()->setObjectName(QStringLiteral("maintenanceCard"));
    ShellContext* ctx = &context;
    auto apply = [this, ctx] {
        const ShellStatus s = ctx->status();
        if (s.maintenanceVisible)
            card()->setInputs(maintenanceCardInputs(s.maintenanceTitle, s.maintenanceMessage, s.statusChecking,
                                                    [ctx] { ctx->recheckAppStatus(); }));
        setLayerShown(s.maintenanceVisible);
    };
    connect(&context, &ShellContext::statusChanged, this, apply);
    apply();
}

StatusCard* MaintenanceOverlay::card() const { return static_cast<StatusCard*>(layer()); }

DesktopChrome::DesktopChrome(ShellContext& context, RestartFlushRegistry& flush, Scheduler& scheduler, QWidget* content,
                             DesktopChromeSeams seams, QWidget* parent)
    : QWidget(parent), m_ctx(context), m_content(content)
{
    setObjectName(QStringLiteral("desktopChrome"));
    // Inside out, each layer built before it has a parent: at the scale above.
    const UiScale::BuildScope scope(parent);
    // Nesting decides what covers what: each layer holds everything built before it, so the
    // no-internet overlay lies outside the maintenance overlay, and that one outside the loader.
    QWidget* w = wrap(seams.toastOverlay, content);
    m_loader = new GlobalLoaderOverlay(context, w);
    w = wrap(seams.legacyAppRemovalGate, m_loader);
    m_maintenance = new MaintenanceOverlay(context, w);
    w = wrap(seams.updateGate, m_maintenance);
    m_noInternet = new NoInternetOverlay(context, flush, scheduler, seams.flushTimeoutMs, w);
    // The mobile-web notice adds nothing on the desktop.
    w = wrap(seams.appWindowFrame, m_noInternet);
    m_outer = new Fill(w, this);
    connect(&context, &ShellContext::clientChanged, this, [this] { bindScale(); });
    bindScale();
}

// A chrome built without a parent has a scale of its own. Being placed under a parent later sends
// ParentChange, and this is where it can switch to a scale above.
bool DesktopChrome::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange)
        bindScale();
    return QWidget::event(e);
}

// An existing scale of its own is reused, so repeated calls don't stack up new ones. Once one is
// found above, the chrome's own is deleted, and the compact flag goes to the scale above.
void DesktopChrome::bindScale()
{
    UiScale* found = nullptr;
    if (parentWidget())
        found = UiScale::find(parentWidget());
    if (!found) {
        // No app root scale above: the chrome carries its own.
        found = findChild<UiScale*>(QString(), Qt::FindDirectChildrenOnly);
        if (!found)
            found = new UiScale(this);
    } else if (auto* own = findChild<UiScale*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete own;
    }
    m_scale = found;
    m_scale->setCompact(m_ctx.clientConfig().isZdx());
}

void DesktopChrome::resizeEvent(QResizeEvent*) { m_outer->setGeometry(rect()); }

ListenerHandle desktopPlatformInit(DesktopPlatformSeams seams)
{
    const AppEnv env = seams.env;
    bestEffort("URL scheme registration", [&] {
        if (seams.registerUrlScheme)
            seams.registerUrlScheme(env);
    });
    bestEffort("tray start", [&] {
        if (seams.startTray)
            seams.startTray(seams.currentBranding ? seams.currentBranding() : ClientConfig{}, env);
    });
    // Declared outside the step so that it can be returned; it stays default-constructed when
    // there is no listener seam or when subscribing throws.
    ListenerHandle handle;
    bestEffort("branding listener", [&] {
        if (!seams.listenBranding)
            return;
        // The seams parameter ends with this function while the listener lives on, so it takes
        // copies. The inner bestEffort is needed because later branding changes arrive after the
        // outer one has returned.
        auto startTray = seams.startTray;
        handle = seams.listenBranding([startTray, env](const ClientConfig& branding) {
            bestEffort("tray restart", [&] {
                if (startTray)
                    startTray(branding, env);
            });
        });
    });
    if (auto ensure = seams.ensureLaunchAtLoginRegistered)
        launch(QStringLiteral("launch at login registration"), ensure);
    return handle;
}

} // namespace ferrolyn
