/*
 * Keeps one tray icon, its menu and the main window's title and icon in line with the active
 * client and the desktop's appearance. start() and setAppearance() store their input and go
 * through refresh(), which rebuilds the visible parts from that stored state. The close check
 * installed on AppWindow decides at each close request whether to hide, close or quit, and quit()
 * runs the optional save hook before closeForQuit(). Once m_quitting is set it stays set, and
 * refresh() does nothing from then on.
 */
#include "core/window/tray_controller.h"

#include "core/async/async.h"

#include "core/window/app_window.h"
#include "core/window/platform_appearance.h"
#include "core/window/window_controls.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTray, "ferrolyn.window.tray")

namespace ferrolyn {

TrayController::TrayController(QObject* parent) : QObject(parent) {}

TrayController& TrayController::instance()
{
    static QPointer<TrayController> controller;
    if (!controller)
        controller = new TrayController(QCoreApplication::instance());
    return *controller;
}

bool TrayController::trayAvailable() const
{
    return m_trayAvailable ? m_trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayController::start(const ClientConfig& config, AppEnv env)
{
    m_config = config;
    m_env = env;
    if (!m_started) {
        m_started = true;
        m_menu = std::make_unique<QMenu>();
        m_tray = std::make_unique<QSystemTrayIcon>();
        // The icon does not take ownership of the menu. m_tray is declared after m_menu, so it is
        // destroyed first and never points to a deleted menu; keep that member order.
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray.get(), &QSystemTrayIcon::activated, this, &TrayController::onActivated);
        // A tray that appeared after the start (a panel started late) is used
        // from the next close on; one that went away no longer hides the window,
        // and the close quits as "Quit" does: after the save before quitting.
        AppWindow::instance().setCloseCheck([this] {
            if (!trayAvailable()) {
                // With no hook there is nothing to save, so the window may close directly. A
                // further close during a running save also gets `later`, because quit() returns
                // early the second time.
                if (!m_beforeQuit && !m_quitting)
                    return AppWindow::CloseRequest::close;
                quit();
                return AppWindow::CloseRequest::later;
            }
            if (m_tray && !m_tray->isVisible())
                m_tray->show();
            return AppWindow::CloseRequest::hide;
        });
        PlatformAppearance& platform = PlatformAppearance::instance();
        // Copied first because `changed` reports only later flips; connecting before watch() lets
        // the first read's answer reach setAppearance().
        m_appearance = platform.current();
        connect(&platform, &PlatformAppearance::changed, this, &TrayController::setAppearance);
        platform.watch();
    }
    refresh();
}

void TrayController::setAppearance(Appearance appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    refresh();
}

void TrayController::rebuildMenu(const QString& clientName)
{
    // Clearing deletes the menu's own actions and with them their connections, so repeated
    // refreshes leave no duplicate entries or handlers.
    m_menu->clear();
    QAction* show = m_menu->addAction(QStringLiteral("Open ") + clientName);
    show->setObjectName(QStringLiteral("tray_show_window"));
    connect(show, &QAction::triggered, this, [] { bringAppToFront(); });
    QAction* separator = m_menu->addSeparator();
    separator->setEnabled(false);
    QAction* quitAction = m_menu->addAction(QStringLiteral("Quit"));
    quitAction->setObjectName(QStringLiteral("tray_quit_app"));
    connect(quitAction, &QAction::triggered, this, [this] { quit(); });
}

void TrayController::refresh()
{
    // Also keeps a late appearance change from showing the icon again after closeForQuit() has
    // hidden it.
    if (!m_config || !m_env || !m_started || m_quitting)
        return;
    const QString displayName = m_config->displayName(*m_env);
    QWidget* window = AppWindow::instance().window();
    if (window)
        window->setWindowTitle(displayName);
    else
        qCWarning(lcTray).noquote() << "[TrayController] window title refresh failed: no window";

    const QString iconAsset = trayIcon(m_appearance);
    const QString iconFile = absoluteAssetPath(iconAsset);
    const QIcon icon = loadAppIcon(iconFile, m_appearance);
    m_tray->setIcon(icon);
    m_tray->setToolTip(displayName);
    rebuildMenu(m_config->name);
    // Without a tray a hidden window could not be brought back: closing quits.
    AppWindow::instance().setCloseHides(true);
    if (trayAvailable())
        m_tray->show();
    else
        qCWarning(lcTray).noquote() << "[TrayController] no system tray; closing the window quits";
    qCInfo(lcTray).noquote() << "[TrayController] tray ready for \"" + m_config->id + "\" (" + iconAsset + ")";

    if (window)
        window->setWindowIcon(icon);
    else
        qCWarning(lcTray).noquote() << "[TrayController] window icon refresh failed: no window";
}

void TrayController::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        bringAppToFront();
}

void TrayController::quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    if (!m_beforeQuit) {
        closeForQuit();
        return;
    }
    // The coroutine works on its own copy of the hook and a guarded pointer, so the controller may
    // be replaced or deleted while the save is still running.
    const std::function<QCoro::Task<void>()> hook = m_beforeQuit;
    const QPointer<TrayController> self(this);
    launch(QStringLiteral("trayQuitFlush"), [hook, self]() -> QCoro::Task<void> {
        try {
            co_await hook();
        } catch (const std::exception& error) {
            // A failed save is only logged; quitting goes on.
            qCWarning(lcTray).noquote() << "[TrayController] save before quit failed:" << error.what();
        }
        if (self)
            self->closeForQuit();
    });
}

void TrayController::closeForQuit()
{
    AppWindow& window = AppWindow::instance();
    // Comes before close(), since the check installed by start() answers `hide` while a tray is
    // available.
    window.closeForGood();
    // Null when quit() is called without an earlier start().
    if (m_tray)
        m_tray->hide();
    window.close();
}

} // namespace ferrolyn
