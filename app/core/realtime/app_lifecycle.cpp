/*
 * Forwards Qt's application state to registered listeners through one process-wide object.
 */
#include "core/realtime/app_lifecycle.h"

#include <QGuiApplication>

namespace ferrolyn {

AppLifecycle& AppLifecycle::instance()
{
    // Built on the first call and never deleted, so listeners can still use it while the process
    // shuts down.
    static AppLifecycle* lifecycle = [] {
        auto* l = new AppLifecycle();
        // This test runs once, so the first call must come after the QGuiApplication is
        // constructed; otherwise Qt's states are not forwarded and just direct report() calls
        // reach listeners.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(app, &QGuiApplication::applicationStateChanged, l, [l](Qt::ApplicationState state) {
                switch (state) {
                case Qt::ApplicationActive: l->report(AppLifecycleState::resumed); break;
                case Qt::ApplicationInactive: l->report(AppLifecycleState::inactive); break;
                case Qt::ApplicationHidden: l->report(AppLifecycleState::hidden); break;
                case Qt::ApplicationSuspended: l->report(AppLifecycleState::paused); break;
                }
            });
        }
        return l;
    }();
    return *lifecycle;
}

AppLifecycle::AppLifecycle() = default;
AppLifecycle::~AppLifecycle() = default;

void AppLifecycle::report(AppLifecycleState state)
{
    m_listeners.notify(state);
}

ListenerHandle AppLifecycle::listen(Listener listener)
{
    return m_listeners.add(std::move(listener));
}

} // namespace ferrolyn
