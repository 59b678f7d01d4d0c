#pragma once

// The small window operations the rest of the app uses, on the adopted main
// window (AppWindow). Without a window each does nothing.

namespace ferrolyn {

void bringAppToFront();
void minimizeAppWindow();
void toggleMaximizeAppWindow();
// As the system close command: with the tray running this hides the window.
void closeAppWindow();
void hideAppWindow();
void startAppWindowMove();

} // namespace ferrolyn
