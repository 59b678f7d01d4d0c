#pragma once

// The chrome around the whole routed app, built once, from the outside in:
// window frame, window-width scale (compact for the ZDX tenant), mobile-web
// notice (nothing on the desktop), no-internet overlay, update gate,
// maintenance overlay, older-app removal gate, global loader overlay, toast
// overlay, then the content. Also the platform start-up the app root runs once.

#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "ui/desktop/chrome/status_overlays.h"
#include "ui/desktop/shell/shell_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class RestartFlushRegistry;
class UiScale;

// Gates built by other parts of the app; each wraps its child and returns the
// wrapper. An absent one passes its child through unchanged.
using ChromeWrapper = std::function<QWidget*(QWidget* child)>;
struct DesktopChromeSeams {
    ChromeWrapper appWindowFrame;
    ChromeWrapper updateGate;
    ChromeWrapper legacyAppRemovalGate;
    ChromeWrapper toastOverlay;
    // How long "REFRESH" waits for open editors to save before restarting.
    std::int64_t flushTimeoutMs = 3000;
};

// The blocking loader: from the header's lower edge down, an opaque page with a spinner.
class GlobalLoaderOverlay : public ChromeLayer {
    Q_OBJECT
public:
    GlobalLoaderOverlay(ShellContext& context, QWidget* child, QWidget* parent = nullptr);
};

class NoInternetOverlay : public ChromeLayer {
    Q_OBJECT
public:
    NoInternetOverlay(ShellContext& context, RestartFlushRegistry& flush, Scheduler& scheduler, std::int64_t flushTimeoutMs,
                      QWidget* child, QWidget* parent = nullptr);
    StatusCard* card() const;
    bool restarting() const { return m_restarting; }

private:
    void press();
    ShellContext& m_ctx;
    RestartFlushRegistry& m_flush;
    Scheduler& m_scheduler;
    std::int64_t m_timeoutMs;
    bool m_restarting = false;
};

class MaintenanceOverlay : public ChromeLayer {
    Q_OBJECT
public:
    MaintenanceOverlay(ShellContext& context, QWidget* child, QWidget* parent = nullptr);
    StatusCard* card() const;
};

class DesktopChrome : public QWidget {
    Q_OBJECT
public:
    DesktopChrome(ShellContext& context, RestartFlushRegistry& flush, Scheduler& scheduler, QWidget* content,
                  DesktopChromeSeams seams, QWidget* parent = nullptr);

    NoInternetOverlay* noInternetOverlay() const { return m_noInternet; }
    MaintenanceOverlay* maintenanceOverlay() const { return m_maintenance; }
    GlobalLoaderOverlay* loaderOverlay() const { return m_loader; }
    QWidget* content() const { return m_content; }
    // The scale the chrome sets the compact flag on (the app root's, or its own).
    UiScale* uiScale() const { return m_scale; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void bindScale();

    ShellContext& m_ctx;
    QPointer<UiScale> m_scale;
    QWidget* m_outer;
    NoInternetOverlay* m_noInternet;
    MaintenanceOverlay* m_maintenance;
    GlobalLoaderOverlay* m_loader;
    QPointer<QWidget> m_content;
};

// What `desktopPlatformInit` reaches, each provided by the app's platform code.
struct DesktopPlatformSeams {
    AppEnv env = AppEnv::production;
    std::function<void(AppEnv)> registerUrlScheme;
    std::function<void(const ClientConfig& branding, AppEnv)> startTray;
    std::function<ClientConfig()> currentBranding;
    // Calls the listener with every new branding value until the handle goes.
    std::function<ListenerHandle(std::function<void(const ClientConfig&)>)> listenBranding;
    std::function<QCoro::Task<void>()> ensureLaunchAtLoginRegistered;
};

// URL scheme, tray with the current branding, the tray again on every
// branding change (while the returned handle lives: the app root keeps it),
// then the launch-at-login registration without waiting. Each step is best
// effort: a failure is logged and the next step still runs.
[[nodiscard]] ListenerHandle desktopPlatformInit(DesktopPlatformSeams seams);

} // namespace ferrolyn
