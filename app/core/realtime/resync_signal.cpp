/*
 * Merges resync requests into one delayed emission and hands it to features. notify() opens a
 * window, fire() tells the hub's listeners, ResyncSignal turns the emission into a higher count,
 * and listenForResync() runs a feature's callback on that change. ResumeAfterBackground stands
 * apart: it watches the lifecycle itself and calls back without the hub or its delay.
 */
#include "core/realtime/resync_signal.h"

#include "core/realtime/realtime_log.h"

namespace ferrolyn {

QString resyncReasonName(ResyncReason reason)
{
    return reason == ResyncReason::reconnect ? QStringLiteral("reconnect") : QStringLiteral("backgroundReturn");
}

ResyncHub& ResyncHub::instance()
{
    static ResyncHub hub(Clock::system(), Scheduler::system());
    return hub;
}

ResyncHub::ResyncHub(Clock& clock, Scheduler& scheduler) : m_clock(&clock), m_scheduler(&scheduler) {}

ResyncHub::~ResyncHub() = default;

void ResyncHub::setTime(Clock& clock, Scheduler& scheduler)
{
    // The open window belongs to the old scheduler and the away time to the old clock, so neither
    // may outlive the switch.
    m_pending.cancel();
    m_pendingReason.reset();
    m_awaySince.reset();
    m_clock = &clock;
    m_scheduler = &scheduler;
}

void ResyncHub::notify(ResyncReason reason)
{
    // The first reason wins and later requests do not extend the window: calls at 0 ms and 1500 ms
    // give one emission at 2000 ms.
    if (!m_pendingReason)
        m_pendingReason = reason;
    if (!m_pending.isActive())
        m_pending = m_scheduler->callLater(2000, [this] { fire(); });
}

void ResyncHub::fire()
{
    const auto reason = m_pendingReason.value_or(ResyncReason::reconnect);
    // Cleared before the listeners run, so a reason recorded by a listener's own notify() is not
    // wiped.
    m_pendingReason.reset();
    qCDebug(lcRealtime).noquote() << "[Resync] may have missed live updates (" + resyncReasonName(reason)
                                         + ") — re-fetching";
    m_listeners.notify(reason);
}

ListenerHandle ResyncHub::listen(std::function<void(ResyncReason)> listener)
{
    return m_listeners.add(std::move(listener));
}

void ResyncHub::ensureLifecycleWatch()
{
    // The desktop client raises no resync on a return from the background:
    // features that need one use ResumeAfterBackground.
    constexpr bool kWatchLifecycle = false;
    if (m_lifecycleChecked)
        return;
    m_lifecycleChecked = true;
    if (!kWatchLifecycle)
        return;
    m_lifecycleWatch = AppLifecycle::instance().listen([this](AppLifecycleState state) {
        if (state == AppLifecycleState::hidden || state == AppLifecycleState::paused)
            markAway();
        else if (state == AppLifecycleState::resumed)
            markBack(ResyncReason::backgroundReturn);
    });
}

QDateTime ResyncHub::markAway()
{
    // Keeps the earliest mark, so hidden followed by paused is measured from hidden.
    if (!m_awaySince)
        m_awaySince = m_clock->now();
    return *m_awaySince;
}

void ResyncHub::markBack(ResyncReason reason)
{
    // Takes the mark away even after a short absence, so a second call does nothing. An absence of
    // 9999 ms raises no resync, one of 10000 ms does.
    const auto since = std::exchange(m_awaySince, std::nullopt);
    if (!since)
        return;
    if (since->msecsTo(m_clock->now()) >= 10'000)
        notify(reason);
}

ResyncSignal::ResyncSignal(ResyncHub& hub) : Notifier<int>(0)
{
    hub.ensureLifecycleWatch();
    m_watch = hub.listen([this](ResyncReason) { setState(state() + 1); });
}

const Provider<ResyncSignal> resyncSignalProvider{
    "resyncSignalProvider", [](Ref&) { return std::make_shared<ResyncSignal>(ResyncHub::instance()); }};

void listenForResync(Ref& ref, std::function<void()> callback)
{
    ref.listen(resyncSignalProvider, [callback = std::move(callback)](const int& previous, const int& next) {
        if (previous != next)
            callback();
    });
}

ResumeAfterBackground::ResumeAfterBackground(std::function<void()> onResume, AppLifecycle& lifecycle)
    : m_onResume(std::move(onResume))
{
    m_watch = lifecycle.listen([this](AppLifecycleState state) {
        // Hidden and paused set the same flag, so passing through both still gives one callback on
        // return.
        if (state == AppLifecycleState::hidden || state == AppLifecycleState::paused) {
            m_away = true;
        } else if (state == AppLifecycleState::resumed && m_away) {
            m_away = false;
            m_onResume();
        }
    });
}

} // namespace ferrolyn
