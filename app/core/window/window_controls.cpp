/*
 * Forwards each window operation to the single AppWindow, so callers such as the drag region and
 * the tray need not include or know that class.
 */
#include "core/window/window_controls.h"

#include "core/window/app_window.h"

namespace ferrolyn {

void bringAppToFront()
{
    AppWindow::instance().bringToFront();
}

void minimizeAppWindow()
{
    AppWindow::instance().minimize();
}

void toggleMaximizeAppWindow()
{
    AppWindow::instance().toggleMaximize();
}

void closeAppWindow()
{
    AppWindow::instance().close();
}

void hideAppWindow()
{
    AppWindow::instance().hide();
}

void startAppWindowMove()
{
    AppWindow::instance().startMove();
}

} // namespace ferrolyn
