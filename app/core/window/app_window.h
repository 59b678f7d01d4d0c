#pragma once

// The app's side of the main window: the runner creates the window, the app
// adopts it here. The window is frameless (the shell header draws the title
// bar and its buttons and calls these operations), its minimum size is kept
// on screen, and the app lifecycle follows it: hidden or minimised is paused,
// shown or restored is resumed.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

enum class AppLifecycleState;

// The smallest window the layout is made for.
inline constexpr QSize kMinimumWindowSize{1440, 800};

// `wanted` clamped to the available screen area (an empty area clamps nothing).
QSize clampedMinimumSize(QSize wanted, QRect availableArea);

// `window` moved (and, when larger, shrunk) to lie inside the available
// screen area; an empty area changes nothing.
QRect placedInside(QRect window, QRect availableArea);

class AppWindow : public QObject {
    Q_OBJECT
public:
    // The process-wide service (lives as long as the application object).
    static AppWindow& instance();

    // Adopts the top-level window: frameless, the clamped minimum size, close
    // handling and the lifecycle. Attaching another window releases the first.
    void attach(QWidget* window);
    void detach();
    QWidget* window() const { return m_window.data(); }

    void minimize();
    // Maximises, or restores a maximised window.
    void toggleMaximize();
    // Asks the window to close, as the system close command does, at the next
    // turn of the event loop.
    void close();
    void hide();
    // Visible, restored (then maximised) when minimised, focused.
    void bringToFront();
    // A native move of the window, following the pointer; false when the
    // platform cannot move it.
    bool startMove();

    // While on, a close request hides the window instead of closing it.
    void setCloseHides(bool on) { m_closeHides = on; }
    bool closeHides() const { return m_closeHides; }
    // What a close request does while closeHides is on.
    enum class CloseRequest {
        hide,  // the window hides
        close, // the window closes (the tray went away, so it could not come back)
        later, // refused now: the checker closes the window itself when it is ready
    };
    // Asked at each close request while closeHides is on; without one, the window hides.
    void setCloseCheck(std::function<CloseRequest()> check) { m_closeCheck = std::move(check); }
    // Lets the next close request through once, whatever closeHides says.
    void closeForGood();

Q_SIGNALS:
    // A close request was turned into hiding.
    void hiddenOnClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AppWindow(QObject* parent);
    void applyMinimumSize();
    void reportLifecycle(AppLifecycleState state);

    QPointer<QWidget> m_window;
    bool m_closeHides = false;
    std::function<CloseRequest()> m_closeCheck;
    bool m_closingForGood = false;
    std::optional<AppLifecycleState> m_reported;
};

} // namespace ferrolyn
