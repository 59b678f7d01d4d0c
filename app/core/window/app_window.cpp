/*
 * Holds one top-level window and ties its events to the app lifecycle. attach prepares the window
 * and installs an event filter; the operations only ask the window to change, and the events that
 * follow come back through eventFilter, which reports the lifecycle state. Close requests pass
 * there too, where they are let through, turned into hiding or refused. The window is held by a
 * QPointer, so operations check for one that is gone.
 */
#include "core/window/app_window.h"

#include "core/realtime/app_lifecycle.h"

#include <QCloseEvent>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAppWindow, "ferrolyn.window")

namespace ferrolyn {

QSize clampedMinimumSize(QSize wanted, QRect availableArea)
{
    // An empty area means the screen is unknown. On an available area of 1366 x 728, a wanted 1440
    // x 800 becomes 1366 x 728.
    if (availableArea.isEmpty())
        return wanted;
    return QSize(std::min(wanted.width(), availableArea.width()), std::min(wanted.height(), availableArea.height()));
}

QRect placedInside(QRect window, QRect availableArea)
{
    if (availableArea.isEmpty() || window.isEmpty())
        return window;
    // Shrinking comes first: std::clamp needs its upper bound not below the lower one, which holds
    // only when the window fits. The + 1 is there because QRect::right() is left + width - 1. With
    // 1920 available from 0, a window 1440 wide at 1000 moves to 480.
    window.setWidth(std::min(window.width(), availableArea.width()));
    window.setHeight(std::min(window.height(), availableArea.height()));
    window.moveLeft(std::clamp(window.left(), availableArea.left(), availableArea.right() - window.width() + 1));
    window.moveTop(std::clamp(window.top(), availableArea.top(), availableArea.bottom() - window.height() + 1));
    return window;
}

AppWindow::AppWindow(QObject* parent) : QObject(parent) {}

AppWindow& AppWindow::instance()
{
    // The application object owns the service; the pointer goes null when it is deleted, so no
    // dangling reference is returned.
    static QPointer<AppWindow> service;
    if (!service)
        service = new AppWindow(QCoreApplication::instance());
    return *service;
}

void AppWindow::attach(QWidget* window)
{
    // Runs before the null test, so attaching null also releases the current window.
    detach();
    if (!window)
        return;
    m_window = window->window();
    // Read before the flag changes, because the change hides a visible window.
    const bool wasVisible = m_window->isVisible();
    m_window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (wasVisible)
        m_window->show(); // changing the flags hid it
    applyMinimumSize();
    // Installed after the window is shown again, so the hide and show caused by the flag change
    // are not reported as lifecycle changes.
    m_window->installEventFilter(this);
    if (QWindow* handle = m_window->windowHandle())
        connect(handle, &QWindow::screenChanged, this, [this] { applyMinimumSize(); });
}

void AppWindow::detach()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
    // Forgotten so that the next window's first state is reported even when it equals the last
    // one.
    m_reported.reset();
}

void AppWindow::applyMinimumSize()
{
    if (!m_window)
        return;
    QScreen* screen = m_window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    m_window->setMinimumSize(clampedMinimumSize(kMinimumWindowSize, available));
    // The minimum can push a window placed near the edge past the screen.
    if (!(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QRect inside = placedInside(m_window->geometry(), available);
        if (inside != m_window->geometry())
            m_window->setGeometry(inside);
    }
}

void AppWindow::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void AppWindow::toggleMaximize()
{
    if (!m_window)
        return;
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

void AppWindow::close()
{
    // Queued: the request comes from a control inside the window, and closing
    // stops the app, which deletes that control while its handler still runs.
    if (!m_window)
        return;
    // The window may be destroyed before the queued call runs. The close it makes still passes
    // eventFilter, so it can end in hiding.
    QPointer<QWidget> target = m_window;
    QMetaObject::invokeMethod(
        target.data(),
        [target] {
            if (target)
                target->close();
        },
        Qt::QueuedConnection);
}

void AppWindow::hide()
{
    if (m_window)
        m_window->hide();
}

void AppWindow::bringToFront()
{
    if (!m_window) {
        qCWarning(lcAppWindow).noquote() << "[WindowControls] bring-to-front failed: no window";
        return;
    }
    if (m_window->isMinimized()) {
        // The minimised bit is cleared first, then the window comes back maximised whatever its
        // size was before.
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->showMaximized();
    }
    if (!m_window->isVisible())
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool AppWindow::startMove()
{
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}

void AppWindow::closeForGood()
{
    // Closes nothing itself; it makes eventFilter let a close through without asking m_closeCheck.
    m_closingForGood = true;
}

void AppWindow::reportLifecycle(AppLifecycleState state)
{
    // An empty m_reported equals no state, so the first report goes out. Later repeats are
    // dropped: minimising and then hiding reports paused once.
    if (m_reported == state)
        return;
    m_reported = state;
    AppLifecycle::instance().report(state);
}

bool AppWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        if (m_closeHides && !m_closingForGood) {
            const CloseRequest request = m_closeCheck ? m_closeCheck() : CloseRequest::hide;
            // Leaves the switch, so the window handles the event and closes normally.
            if (request == CloseRequest::close)
                break;
            // Ignoring the event keeps the window open, and returning true keeps the event from
            // it. For `later` nothing else happens; for `hide`, the Hide event has reported paused
            // before hiddenOnClose is emitted.
            event->ignore();
            if (request == CloseRequest::hide) {
                m_window->hide();
                Q_EMIT hiddenOnClose();
            }
            return true;
        }
        break;
    case QEvent::Hide:
        reportLifecycle(AppLifecycleState::paused);
        break;
    case QEvent::Show:
        // A window shown minimised is not in use yet; the state change on restoring it reports
        // resumed.
        if (!m_window->isMinimized())
            reportLifecycle(AppLifecycleState::resumed);
        break;
    case QEvent::WindowStateChange:
        if (m_window->isMinimized())
            reportLifecycle(AppLifecycleState::paused);
        else if (m_window->isVisible())
            reportLifecycle(AppLifecycleState::resumed);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ferrolyn
