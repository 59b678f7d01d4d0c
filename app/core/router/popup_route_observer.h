#pragma once

// The process-wide route push counter and the navigator observer that raises
// it. Floating layers (menus, pickers, bubbles) listen to the counter and
// close after the frame in which a route was pushed or replaced.

#include <QObject>

namespace ferrolyn {

class RoutePushTick : public QObject {
    Q_OBJECT
public:
    // Created on first use with the value 0.
    static RoutePushTick& instance();

    int value() const { return m_value; }
    void bump();

signals:
    // Listeners run synchronously, in the order they connected.
    void changed(int value);

private:
    RoutePushTick() = default;
    int m_value = 0;
};

// Registered on the root navigator and on the shell's nested navigator.
class PopupRouteObserver {
public:
    void didPush() { RoutePushTick::instance().bump(); }
    void didReplace() { RoutePushTick::instance().bump(); }
    void didPop() {}
    void didRemove() {}
};

} // namespace ferrolyn
