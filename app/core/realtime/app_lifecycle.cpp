#include "core/realtime/app_lifecycle.h"

#include <QGuiApplication>

namespace ferrolyn {

AppLifecycle& AppLifecycle::instance()
{
    static AppLifecycle* lifecycle = [] {
        auto* l = new AppLifecycle();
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
    const auto snapshot = *m_listeners;
    for (const auto& entry : snapshot) {
        if (entry->active)
            entry->fn(state);
    }
}

ListenerHandle AppLifecycle::listen(Listener listener)
{
    auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
    m_listeners->push_back(entry);
    std::weak_ptr<std::vector<std::shared_ptr<Entry>>> weak = m_listeners;
    return ListenerHandle([weak, entry] {
        entry->active = false;
        if (auto list = weak.lock())
            std::erase(*list, entry);
    });
}

} // namespace ferrolyn
