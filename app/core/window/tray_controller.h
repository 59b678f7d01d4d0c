#pragma once

// The notification-area icon and its menu, kept in step with the active
// client: window title, tray icon, tooltip and menu, window icon. Once started,
// closing the window hides it (the tray icon stays and brings it back); only
// the tray's "Quit" (or an update restarting the app) closes it for good,
// after which the runner ends the process. Where the desktop has no tray,
// closing quits: a hidden window could not be brought back.

#include "core/config/client_config.h"
#include "core/window/client_icons.h"

#include <QCoroTask>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class TrayController : public QObject {
    Q_OBJECT
public:
    // The process-wide controller (lives as long as the application object).
    static TrayController& instance();

    // Remembers config and env, hooks the listeners on the first call only,
    // then refreshes. Never fails to its caller.
    void start(const ClientConfig& config, AppEnv env);
    // Removes the tray icon and closes the window for good (queued, so the
    // caller returns before the runner stops the app).
    void quit();
    // Awaited by `quit` before the window closes, so open editors can save first;
    // without a tray, closing the window quits through it as well.
    void setBeforeQuit(std::function<QCoro::Task<void>()> hook) { m_beforeQuit = std::move(hook); }

    // The platform's brightness; a change swaps the light and dark icons.
    void setAppearance(Appearance appearance);
    Appearance appearance() const { return m_appearance; }

    // Whether the desktop shows tray icons; replaceable for tests.
    void setTrayAvailability(std::function<bool()> available) { m_trayAvailable = std::move(available); }

    bool started() const { return m_started; }
    bool quitting() const { return m_quitting; }
    QSystemTrayIcon* systemTrayIcon() const { return m_tray.get(); }
    QMenu* menu() const { return m_menu.get(); }

private:
    explicit TrayController(QObject* parent);
    void refresh();
    void rebuildMenu(const QString& clientName);
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    bool trayAvailable() const;
    void closeForQuit();

    bool m_started = false;
    bool m_quitting = false;
    std::optional<ClientConfig> m_config;
    std::optional<AppEnv> m_env;
    Appearance m_appearance = Appearance::light;
    std::function<bool()> m_trayAvailable;
    std::function<QCoro::Task<void>()> m_beforeQuit;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};

} // namespace ferrolyn
