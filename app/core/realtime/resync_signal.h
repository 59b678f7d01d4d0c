#pragma once

// The app-wide "re-fetch quietly" signal: requests to re-sync are coalesced
// for 2 s and then emitted once; `resyncSignalProvider` counts emissions and
// `listenForResync` calls a feature back on each new count.

#include "core/providers/provider.h"
#include "core/realtime/app_lifecycle.h"
#include "core/realtime/listener_list.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

enum class ResyncReason { backgroundReturn, reconnect };

QString resyncReasonName(ResyncReason reason);

class ResyncHub {
public:
    static ResyncHub& instance();

    ResyncHub(Clock& clock, Scheduler& scheduler);
    ~ResyncHub();

    void notify(ResyncReason reason);
    [[nodiscard]] ListenerHandle listen(std::function<void(ResyncReason)> listener);

    // Installs the lifecycle watch where it is enabled; not on the desktop.
    void ensureLifecycleWatch();
    QDateTime markAway();
    void markBack(ResyncReason reason);

    // For tests: time sources of the process-wide hub (drops a pending window).
    void setTime(Clock& clock, Scheduler& scheduler);

private:
    void fire();

    Clock* m_clock;
    Scheduler* m_scheduler;
    std::optional<QDateTime> m_awaySince;
    TimerHandle m_pending;
    std::optional<ResyncReason> m_pendingReason;
    ListenerHandle m_lifecycleWatch;
    bool m_lifecycleChecked = false;
    ListenerList<ResyncReason> m_listeners;
};

// Counts the hub's emissions; starts at 0.
class ResyncSignal : public Notifier<int> {
public:
    explicit ResyncSignal(ResyncHub& hub);

private:
    ListenerHandle m_watch;
};

extern const Provider<ResyncSignal> resyncSignalProvider;

// Calls `callback` each time the resync count moves on, for as long as the
// holder behind `ref` lives. The count already reached never calls it.
void listenForResync(Ref& ref, std::function<void()> callback);

// Calls `onResume` when the app comes back after it was hidden or paused.
class ResumeAfterBackground {
public:
    explicit ResumeAfterBackground(std::function<void()> onResume, AppLifecycle& lifecycle = AppLifecycle::instance());
    ResumeAfterBackground(const ResumeAfterBackground&) = delete;
    ResumeAfterBackground& operator=(const ResumeAfterBackground&) = delete;
    void dispose() { m_watch.reset(); }

private:
    std::function<void()> m_onResume;
    bool m_away = false;
    ListenerHandle m_watch;
};

} // namespace ferrolyn
