#pragma once

// The application's lifecycle as the app sees it: hidden (window closed to
// the tray or minimised), paused, resumed. The window code reports its own
// changes through `report`; the Qt application state is forwarded as well.

#include "core/providers/provider.h"
#include "core/realtime/listener_list.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace ferrolyn {

enum class AppLifecycleState { resumed, inactive, hidden, paused };

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(AppLifecycleState)>;

    // The process-wide instance; it follows QGuiApplication's state when one exists.
    static AppLifecycle& instance();

    AppLifecycle();
    ~AppLifecycle() override;

    // Tells every listener about a change (repeats included).
    void report(AppLifecycleState state);
    [[nodiscard]] ListenerHandle listen(Listener listener);

private:
    ListenerList<AppLifecycleState> m_listeners;
};

} // namespace ferrolyn
